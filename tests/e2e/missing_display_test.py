#!/usr/bin/python3
"""The program started without a desktop it can reach ends at once with exit status 1 and one
line that names the display it could not open, not with Qt's abort (a core dump, status 134)
and its advice to reinstall. Where a platform does start after another failed, Qt's messages
about the failed one still reach stderr.

    missing_display_test.py PROGRAM
"""

import os
import subprocess
import sys
import tempfile
import unittest

PROGRAM = None
# No X server has this display: Xvfb -displayfd, as the other suites start it, takes the
# lowest free number.
ABSENT_X_DISPLAY = ":9999"


class MissingDisplay(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory(prefix="ddt-no-display-")
        runtime = os.path.join(self.directory.name, "runtime")
        os.makedirs(runtime, mode=0o700)
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.directory.name,
            "XDG_RUNTIME_DIR": runtime,
            "LANG": "C.UTF-8",
        }

    def tearDown(self):
        self.directory.cleanup()

    def run_program(self, env, timeout=20):
        return subprocess.run([PROGRAM], env={**self.env, **env}, stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=timeout)

    def test_names_the_display_and_ends_with_status_1(self):
        self.assertFalse(os.path.exists("/tmp/.X11-unix/X" + ABSENT_X_DISPLAY[1:]),
                         f"an X server runs on {ABSENT_X_DISPLAY}; the test needs it absent")
        cases = [
            # name, environment, what the line must name
            ("wrong DISPLAY, Qt's default platform", {"DISPLAY": ABSENT_X_DISPLAY},
             [f'the X display "{ABSENT_X_DISPLAY}"']),
            ("wrong DISPLAY, xcb asked for", {"DISPLAY": ABSENT_X_DISPLAY,
                                              "QT_QPA_PLATFORM": "xcb"},
             [f'the X display "{ABSENT_X_DISPLAY}"']),
            ("DISPLAY unset", {}, ["an X display (DISPLAY is not set)"]),
            ("DISPLAY empty", {"DISPLAY": ""}, ["an X display (DISPLAY is not set)"]),
            ("no Wayland compositor", {"QT_QPA_PLATFORM": "wayland",
                                       "WAYLAND_DISPLAY": "wayland-absent"},
             ['the Wayland display "wayland-absent"']),
            # A Wayland session tries Wayland first, then X.
            ("Wayland session, neither display", {"XDG_SESSION_TYPE": "wayland",
                                                  "DISPLAY": ABSENT_X_DISPLAY},
             ['the Wayland display "wayland-0"', f'the X display "{ABSENT_X_DISPLAY}"']),
        ]
        for name, env, named in cases:
            with self.subTest(name):
                result = self.run_program(env)
                what = f"status {result.returncode}, stderr {result.stderr!r}"
                self.assertEqual(result.returncode, 1, what)
                lines = result.stderr.splitlines()
                self.assertEqual(len(lines), 1, what)
                self.assertTrue(lines[0].startswith("decimal-division-test: cannot open "), what)
                for display in named:
                    self.assertIn(display, lines[0])
                self.assertNotIn("Reinstalling", result.stderr)
                self.assertEqual(result.stdout, "")

    def test_messages_of_a_platform_that_failed_before_another_started_are_kept(self):
        try:
            result = self.run_program({"QT_QPA_PLATFORM": "absent-platform;offscreen"},
                                      timeout=2)
            self.fail(f"the program ended by itself: status {result.returncode}, "
                      f"stderr {result.stderr!r}")
        except subprocess.TimeoutExpired as running:
            stderr = (running.stderr or b"").decode(errors="replace")
        self.assertIn('Could not find the Qt platform plugin "absent-platform"', stderr)
        self.assertNotIn("cannot open", stderr)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__.strip().splitlines()[-1].strip())
    PROGRAM = sys.argv.pop(1)
    unittest.main()
