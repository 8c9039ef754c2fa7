#!/usr/bin/python3
"""Where the real window lands on small and scaled screens, under a real window manager.

For each screen a private Xvfb of that size runs openbox, which frames the window and says how
(_NET_FRAME_EXTENTS), and on some a task bar (task_bar.py), which leaves openbox's work area
(_NET_WORKAREA) smaller than the screen; the program starts there, scaled by QT_SCALE_FACTOR or
by the X resource Xft.dpi, as a desktop scales it. The whole frame must lie in the work area;
along an axis on which the frame fits at the window's own place (331, 164) it stays there,
along one on which it does not it stands against the work area's far edge. After «Начать» a
screenshot of every screen is written to the folder given, as PNG.

    window_placement_test.py PROGRAM SCREENSHOT_FOLDER
"""

import os
import struct
import subprocess
import sys
import time
import unittest
import warnings
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from desktop_session import (DesktopSession, SessionError, in_own_pid_namespace,  # noqa: E402
                             wait_for)

PROGRAM = None
SCREENSHOTS = None
PLACE = (331, 164)  # the frame's top-left, in pixels at 96 dots per inch
START_BUTTON = (248, 136, 75, 25)  # inside the window, likewise
STEP_TIMEOUT = 120.0
# Fractional scales round the frame's place and size by up to a pixel either way.
ROUNDING = 1

SCREENS = [
    # name, screen size, task bar (edge, thickness), environment, X resources, scale, axes on
    # which the window must move
    ("1024x600 netbook", (1024, 600), None, {}, None, 1.0, "y"),
    ("1024x600 netbook with a task bar", (1024, 600), ("bottom", 32), {}, None, 1.0, "y"),
    ("1366x768 at 1.25", (1366, 768), None, {"QT_SCALE_FACTOR": "1.25"}, None, 1.25, "y"),
    ("1280x1024 at Xft.dpi 144", (1280, 1024), None, {}, "Xft.dpi:\t144\n", 1.5, "x"),
    ("1280x1024 at Xft.dpi 144 with a task bar on the right", (1280, 1024), ("right", 48), {},
     "Xft.dpi:\t144\n", 1.5, "x"),
    ("1920x1080 at 2", (1920, 1080), None, {"QT_SCALE_FACTOR": "2"}, None, 2.0, "y"),
    ("1280x1024", (1280, 1024), None, {}, None, 1.0, ""),
    ("1280x1024 with a task bar on top", (1280, 1024), ("top", 40), {}, None, 1.0, ""),
    ("1920x1080", (1920, 1080), None, {}, None, 1.0, ""),
]
TASK_BAR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "task_bar.py")


def run(session, *argv):
    result = subprocess.run(argv, env=session.env, capture_output=True, text=True, timeout=60)
    if result.returncode != 0:
        raise SessionError(f"{' '.join(argv)} failed: {result.stderr.strip()}")
    return result.stdout


def frame_extents(session, window):
    """left, right, top, bottom, as the window manager has set them on the window."""
    text = run(session, "xprop", "-id", window, "_NET_FRAME_EXTENTS")
    if "=" not in text:
        return None
    return tuple(int(part) for part in text.split("=", 1)[1].split(","))


def work_area(session):
    """x, y, width and height of the root window's work area (of the first desktop)."""
    text = run(session, "xprop", "-root", "_NET_WORKAREA")
    if "=" not in text:
        return None
    return tuple(int(part) for part in text.split("=", 1)[1].split(",")[:4])


def client_geometry(session, window):
    """x, y, width and height of the window's own area on the screen."""
    fields = {}
    for line in run(session, "xwininfo", "-id", window).splitlines():
        key, _, value = line.strip().partition(":")
        fields[key] = value.strip()
    return (int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]),
            int(fields["Width"]), int(fields["Height"]))


def write_png(screenshot, path):
    """The screen as an 8-bit RGB PNG."""
    width, height = screenshot.width, screenshot.height
    (red, red_shift), (green, green_shift), (blue, blue_shift) = screenshot.masks
    fast = (screenshot.order == "<" and (red, green, blue) == (0xFF0000, 0xFF00, 0xFF))
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        if fast:
            start = screenshot.offset + y * screenshot.bytes_per_line
            line = screenshot.data[start:start + 4 * width]
            rgb = bytearray(3 * width)
            rgb[0::3], rgb[1::3], rgb[2::3] = line[2::4], line[1::4], line[0::4]
            rows += rgb
        else:
            for x in range(width):
                rows += bytes(screenshot.pixel(x, y))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    with open(path, "wb") as png:
        png.write(b"\x89PNG\r\n\x1a\n")
        png.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        png.write(chunk(b"IDAT", zlib.compress(bytes(rows), 6)))
        png.write(chunk(b"IEND", b""))


class WindowPlacement(unittest.TestCase):
    def setUp(self):
        # The session's pipes are closed when its processes end, not by their objects.
        warnings.simplefilter("ignore", ResourceWarning)

    def test_the_whole_frame_is_on_every_screen(self):
        for name, size, task_bar, env, resources, scale, moves in SCREENS:
            with self.subTest(name):
                self.check_screen(name, size, task_bar, env, resources, scale, moves)

    def check_screen(self, name, size, task_bar, env, resources, scale, moves):
        with DesktopSession(screen_size=size) as session:
            openbox = session.start_openbox(STEP_TIMEOUT)
            area = (0, 0) + size
            if task_bar:
                edge, thickness = task_bar
                bar = session.launch([sys.executable, TASK_BAR, edge, str(thickness)])
                area = {"left": (thickness, 0, size[0] - thickness, size[1]),
                        "right": (0, 0, size[0] - thickness, size[1]),
                        "top": (0, thickness, size[0], size[1] - thickness),
                        "bottom": (0, 0, size[0], size[1] - thickness)}[edge]
            wait_for("openbox's work area to leave out the task bar",
                     lambda: session.check_running(openbox) and
                     (task_bar is None or session.check_running(bar)) and
                     (work_area(session) == area or (None, work_area(session))), STEP_TIMEOUT)
            if resources:
                run(session, "xprop", "-root", "-format", "RESOURCE_MANAGER", "8s", "-set",
                    "RESOURCE_MANAGER", resources)
            program = session.launch([PROGRAM], {"QT_QPA_PLATFORM": "xcb", "LC_ALL": "ru_RU.UTF-8",
                                                 **env})

            def framed_window():
                session.check_running(program)
                found = run(session, "xdotool", "search", "--onlyvisible", "--pid",
                            str(program.process.pid)).split()
                return found[0] if found and frame_extents(session, found[0]) else None

            window = wait_for("the window, framed by openbox", framed_window, STEP_TIMEOUT)
            left, right, top, bottom = frame_extents(session, window)

            def frame():
                x, y, width, height = client_geometry(session, window)
                return x - left, y - top, width + left + right, height + top + bottom

            # The window is drawn first and placed just after: wait until it stands still.
            def settled():
                first = frame()
                time.sleep(0.3)
                return first if frame() == first else None

            x, y, width, height = wait_for("the window to stand still", settled, STEP_TIMEOUT)
            area_x, area_y, area_width, area_height = area
            report = (f"{name}: frame at ({x}, {y}), {width} x {height}, on a screen of "
                      f"{size[0]} x {size[1]} with the work area at ({area_x}, {area_y}), "
                      f"{area_width} x {area_height}")
            print(report, flush=True)
            self.assertEqual((width - left - right, height - top - bottom),
                             (round(553 * scale), round(489 * scale)), report)
            self.assertTrue(area_x <= x and x + width <= area_x + area_width,
                            f"{report}: the frame is not within the work area from side to side")
            self.assertTrue(area_y <= y and y + height <= area_y + area_height,
                            f"{report}: the frame is not within the work area from top to bottom")
            for axis, start, length, low, room in (("x", x, width, area_x, area_width),
                                                   ("y", y, height, area_y, area_height)):
                own = PLACE[0 if axis == "x" else 1] * scale
                if axis in moves:
                    # Moved just so far: against the far edge, or the near one if too large.
                    self.assertTrue(own + length > low + room,
                                    f"{report}: the test expects no move")
                    edge = low if length > room else low + room - length
                    self.assertLessEqual(abs(start - edge), ROUNDING, f"{report}, along {axis}")
                else:
                    self.assertLessEqual(abs(start - own), ROUNDING, f"{report}, along {axis}")
            if not moves and scale == 1.0:
                self.assertEqual((x, y), PLACE, report)

            # «Начать» shows the problems, the grade label's place and «Готово!»: all on screen.
            client_x, client_y = x + left, y + top
            bx, by, bw, bh = START_BUTTON
            session.click(round(client_x + (bx + bw / 2) * scale),
                          round(client_y + (by + bh / 2) * scale))
            time.sleep(1.0)
            session.check_running(program)
            self.assertEqual(frame(), (x, y, width, height), f"{report}: it moved on «Начать»")
            write_png(session.screen(),
                      os.path.join(SCREENSHOTS, name.replace(" ", "_").replace(".", "_") + ".png"))


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__.strip().splitlines()[-1].strip())
    in_own_pid_namespace(sys.argv)
    PROGRAM = sys.argv.pop(1)
    SCREENSHOTS = sys.argv.pop(1)
    os.makedirs(SCREENSHOTS, exist_ok=True)
    unittest.main()
