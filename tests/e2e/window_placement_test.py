#!/usr/bin/python3
"""Where the real window lands on small and scaled screens, under a real window manager.

For each screen a private Xvfb of that size runs openbox, which frames the window and says how
(_NET_FRAME_EXTENTS); the program starts there, scaled by QT_SCALE_FACTOR or by the X resource
Xft.dpi, as a desktop scales it. The whole frame must lie on the screen; along an axis on
which the frame fits at the window's own place (331, 164) it stays there, along one on which it
does not it stands against the screen's far edge. After «Начать» a screenshot of every screen
is written to the folder given, as PNG.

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
    # name, screen size, environment, X resources, scale, axes on which the window must move
    ("1024x600 netbook", (1024, 600), {}, None, 1.0, "y"),
    ("1366x768 at 1.25", (1366, 768), {"QT_SCALE_FACTOR": "1.25"}, None, 1.25, "y"),
    ("1280x1024 at Xft.dpi 144", (1280, 1024), {}, "Xft.dpi:\t144\n", 1.5, "x"),
    ("1920x1080 at 2", (1920, 1080), {"QT_SCALE_FACTOR": "2"}, None, 2.0, "y"),
    ("1280x1024", (1280, 1024), {}, None, 1.0, ""),
    ("1920x1080", (1920, 1080), {}, None, 1.0, ""),
]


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
        for name, size, env, resources, scale, moves in SCREENS:
            with self.subTest(name):
                self.check_screen(name, size, env, resources, scale, moves)

    def check_screen(self, name, size, env, resources, scale, moves):
        with DesktopSession(screen_size=size) as session:
            openbox = session.launch(["openbox", "--sm-disable"])
            wait_for("openbox to manage the screen", lambda: session.check_running(openbox) and
                     "window id" in run(session, "xprop", "-root", "_NET_SUPPORTING_WM_CHECK"),
                     STEP_TIMEOUT)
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
            report = (f"{name}: frame at ({x}, {y}), {width} x {height}, on a screen of "
                      f"{size[0]} x {size[1]}")
            print(report, flush=True)
            self.assertEqual((width - left - right, height - top - bottom),
                             (round(553 * scale), round(489 * scale)), report)
            self.assertTrue(0 <= x and x + width <= size[0], report)
            self.assertTrue(0 <= y and y + height <= size[1], report)
            for axis, start, length, room in (("x", x, width, size[0]), ("y", y, height, size[1])):
                own = PLACE[0 if axis == "x" else 1] * scale
                if axis in moves:
                    # Moved just so far: against the far edge, or the near one if too large.
                    self.assertTrue(own + length > room, f"{report}: the test expects no move")
                    edge = 0 if length > room else room - length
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
