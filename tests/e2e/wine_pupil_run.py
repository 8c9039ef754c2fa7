#!/usr/bin/python3
"""A pupil's run of the Windows program under Wine, from the outside.

Starts PROGRAM (decimal-division-test.exe) with Wine on the X display in DISPLAY under a
Russian locale, and works its window with real pointer clicks and key presses (xdotool):
presses "Начать", types an answer into every row, presses "Готово!", copies the message box's
text (Ctrl+C, which a Windows message box offers) and reads it from the X clipboard, closes the
box with Enter, checks that every row's verdict shows in red, and closes the window with Alt+F4.
Wine's own settings (WINEPREFIX, WINEDEBUG, WINEPATH …) come from the environment.

The answers are ones that no quotient of the test can have, so the mark must be 2; the marks
for right answers are checked by the window suites, which know their problems.

    /usr/bin/python3 wine_pupil_run.py PROGRAM [--screenshots DIR]

Exits 0 when the window did everything right, 1 with what was expected and what was seen.
"""

import argparse
import ctypes
import os
import re
import signal
import subprocess
import sys
import time

PR_SET_PDEATHSIG = 1
CLIENT_SIZE = (553, 489)
START_BUTTON = (248, 136, 75, 25)
DONE_BUTTON = (256, 456, 75, 25)
PANEL = (40, 168)
ENTRY_LEFT, ENTRY_SIZE = 168, (121, 21)
VERDICT_LEFT = 312
ROWS = 10
# Never a quotient: the window writes no "0,0", no zero and no negative number for a problem.
ANSWERS = ["0", "0,0", "-3,5", "00", "0", "0,0", "-1", "0", "00", "0,0"]
MESSAGE = "Ваша оценка 2"
# Seconds for Wine and the window to do any one thing: far beyond what the slowest, busiest
# machine needs, for a wait that passes it has found a fault and says what it saw last.
STEP_TIMEOUT = 120.0


class RunError(Exception):
    pass


def wait_for(what, probe, timeout=STEP_TIMEOUT, interval=0.2, seen=None):
    """Calls probe() until it returns something true, and returns that; after `timeout` seconds
    fails, naming what seen() (or probe itself) last gave."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            last = seen() if seen else value
            raise RunError(f"timed out after {timeout:.0f} s waiting for {what}; last seen: "
                           f"{last!r}")
        time.sleep(interval)


def xdotool(*args):
    return subprocess.run(
        ["xdotool", *map(str, args)], capture_output=True, text=True, timeout=STEP_TIMEOUT
    ).stdout


def windows_of(pid):
    return [int(w) for w in xdotool("search", "--onlyvisible", "--pid", pid).split()]


def geometry(window):
    values = dict(
        line.split("=", 1) for line in xdotool("getwindowgeometry", "--shell", window).split()
    )
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


class Window:
    """The test window; Wine draws its frame inside the X window, so the client area is found
    from the frame's sizes: equal borders, and the caption above."""

    def __init__(self, x_window):
        self.x_window = x_window
        x, y, width, height = geometry(x_window)
        border = (width - CLIENT_SIZE[0]) // 2
        if border < 0 or height - CLIENT_SIZE[1] - border < 0:
            raise RunError(f"the window is {width} x {height}, smaller than its client area")
        self.left = x + border
        self.top = y + height - CLIENT_SIZE[1] - border

    def click(self, x, y):
        xdotool("mousemove", "--sync", self.left + x, self.top + y)
        xdotool("click", 1)

    def click_centre(self, rect):
        self.click(rect[0] + rect[2] // 2, rect[1] + rect[3] // 2)


def screenshot(directory, name):
    if directory:
        path = os.path.join(directory, f"{name}.png")
        subprocess.run(["import", "-window", "root", path], check=True, timeout=60)
        print(f"screenshot {path}")


def clipboard_text():
    result = subprocess.run(
        ["xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING"],
        capture_output=True,
        timeout=10,
    )
    return result.stdout.decode("utf-8", "replace") if result.returncode == 0 else ""


def histogram(window, rect):
    x, y, width, height = rect
    crop = f"{width}x{height}+{window.left + x}+{window.top + y}"
    return subprocess.run(
        ["import", "-window", "root", "-crop", crop, "-format", "%c", "histogram:info:-"],
        capture_output=True,
        text=True,
        timeout=60,
        check=True,
    ).stdout


def colour_count(window, rect):
    """How many colours the screen shows in a rectangle of the client area."""
    return len(re.findall(r"^\s*\d+:", histogram(window, rect), re.M))


def red_pixels(window, rect):
    """How many red pixels (red over 200, green and blue under 100: the verdict's red, however
    its edges are smoothed) the screen shows in a rectangle of the client area."""
    count = 0
    for m in re.finditer(r"^\s*(\d+):\s*\(\s*(\d+),\s*(\d+),\s*(\d+)", histogram(window, rect),
                         re.M):
        pixels, r, g, b = map(int, m.groups())
        if r > 200 and g < 100 and b < 100:
            count += pixels
    return count


def run(program, screenshots):
    env = dict(os.environ, LANG="ru_RU.UTF-8", LC_ALL="ru_RU.UTF-8")
    # The program ends with this run, even when the run is killed.
    libc = ctypes.CDLL(None, use_errno=True)
    process = subprocess.Popen(
        ["wine", program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        preexec_fn=lambda: libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0),
    )
    try:
        def started():
            status = process.poll()
            shown = xdotool("search", "--onlyvisible", "--name", ".").split()
            return (f"wine {'runs' if status is None else f'ended with status {status}'}; "
                    f"windows shown on the display: {shown}")

        # A new prefix's first start sets it up first, which takes longer.
        main = wait_for("the test window", lambda: windows_of(process.pid),
                        timeout=2 * STEP_TIMEOUT, seen=started)[0]

        def drawn():
            window = Window(main)
            return window if colour_count(window, START_BUTTON) > 1 else None

        window = wait_for("the start button to be drawn", drawn,
                          seen=lambda: f"{colour_count(Window(main), START_BUTTON)} colours there")
        screenshot(screenshots, "1-start")

        window.click_centre(START_BUTTON)
        for row, answer in enumerate(ANSWERS):
            top = PANEL[1] + 24 * (row + 1)
            window.click(PANEL[0] + ENTRY_LEFT + ENTRY_SIZE[0] // 2, top + ENTRY_SIZE[1] // 2)
            xdotool("type", "--delay", 20, "--", answer)
        time.sleep(0.5)  # for the screenshot alone: the window takes keys and clicks in order
        screenshot(screenshots, "2-answers")

        window.click_centre(DONE_BUTTON)
        wait_for("the message box", lambda: len(windows_of(process.pid)) >= 2,
                 seen=lambda: f"windows of the program: {windows_of(process.pid)}")
        subprocess.run(["xclip", "-selection", "clipboard", "-i", "/dev/null"], timeout=10)

        # Ctrl+C copies the box's text once the box has the keyboard focus: pressed until then.
        def copied():
            xdotool("key", "ctrl+c")
            return clipboard_text()

        text = wait_for("the message box's text on the clipboard", copied, interval=1.0,
                        seen=lambda: f"windows of the program: {windows_of(process.pid)}")
        screenshot(screenshots, "3-message")
        if MESSAGE not in text:
            raise RunError(f"the message box says {text!r}, expected {MESSAGE!r}")

        xdotool("key", "Return")
        wait_for("the message box to close", lambda: len(windows_of(process.pid)) == 1,
                 seen=lambda: f"windows of the program: {windows_of(process.pid)}")

        def rows_without_red():
            return [row + 1 for row in range(ROWS)
                    if red_pixels(window, (PANEL[0] + VERDICT_LEFT, PANEL[1] + 24 * (row + 1),
                                           80, 20)) == 0]

        wait_for("every row's verdict in red", lambda: not rows_without_red(),
                 seen=lambda: f"rows without red: {rows_without_red()}")
        screenshot(screenshots, "4-graded")

        xdotool("windowfocus", "--sync", main)
        xdotool("key", "alt+F4")
        code = process.wait(timeout=STEP_TIMEOUT)
        if code != 0:
            raise RunError(f"the program ended with exit code {code}")
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    print(f"the pupil's run went through to the mark: {MESSAGE}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program")
    parser.add_argument("--screenshots", help="save screenshots of each step here")
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        print("DISPLAY is not set: run on an X server (scripts/windows starts Xvfb)")
        return 1
    if args.screenshots:
        os.makedirs(args.screenshots, exist_ok=True)
    try:
        run(args.program, args.screenshots)
    except (RunError, subprocess.TimeoutExpired) as error:
        print(f"FAIL: {error}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
