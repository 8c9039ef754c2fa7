#!/usr/bin/python3
"""The program started without a desktop it can reach ends at once with exit status 1 and one
line that names the display it could not open, not with Qt's abort (a core dump, status 134)
and its advice to reinstall. Where a platform does start after another failed, Qt's messages
about the failed one still reach stderr.

    missing_display_test.py PROGRAM
"""

import os
import select
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from desktop_session import in_own_pid_namespace  # noqa: E402

PROGRAM = None
# No X server has this display: Xvfb -displayfd, as the other suites start it, takes the
# lowest free number.
ABSENT_X_DISPLAY = ":9999"
WAIT_TIMEOUT = 120.0  # seconds for the program to say anything, on the busiest machine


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

    def run_program(self, env, timeout=WAIT_TIMEOUT):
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
        # The program runs on the second platform: its stderr is read until the first
        # platform's message comes, and the program must still be running then.
        message = 'Could not find the Qt platform plugin "absent-platform"'
        program = subprocess.Popen([PROGRAM], env={**self.env,
                                                   "QT_QPA_PLATFORM": "absent-platform;offscreen"},
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE)
        stderr = b""
        try:
            deadline = time.monotonic() + WAIT_TIMEOUT
            while message.encode() not in stderr and time.monotonic() < deadline:
                ready, _, _ = select.select([program.stderr], [], [], 0.2)
                if ready:
                    chunk = os.read(program.stderr.fileno(), 4096)
                    if not chunk:
                        break
                    stderr += chunk
            status = program.poll()
        finally:
            program.kill()
            program.wait()
            program.stderr.close()
        text = stderr.decode(errors="replace")
        self.assertIsNone(status, f"the program ended by itself: status {status}, stderr {text!r}")
        self.assertIn(message, text, f"nothing like it within {WAIT_TIMEOUT:g} s")
        self.assertNotIn("cannot open", text)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__.strip().splitlines()[-1].strip())
    in_own_pid_namespace(sys.argv)
    PROGRAM = sys.argv.pop(1)
    unittest.main()
