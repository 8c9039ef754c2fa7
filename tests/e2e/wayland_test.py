#!/usr/bin/python3
"""The program on a Wayland desktop, natively through Qt's Wayland platform plugin (qt6-wayland,
which the Debian package recommends): in a private headless Weston it makes its top-level
window, named and identified as the desktop entry says, and draws into it. What it says to the
compositor is read from the Wayland library's own trace (WAYLAND_DEBUG=client).

    wayland_test.py PROGRAM
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from desktop_session import in_own_pid_namespace  # noqa: E402

PROGRAM = None
STEP_TIMEOUT = 120.0
APP_ID = "ru.school.DecimalDivisionTest"
TITLE = "Деление десятичных дробей"
CLIENT_SIZE = (553, 489)
# The trace names an object by its interface and id: "wl_buffer@12" up to libwayland 1.22
# (Debian 12), "wl_buffer#12" from 1.23 on (Debian 13). The trace's first object, the display,
# shows which; every pattern then takes only that one.
DISPLAY = re.compile(r"wl_display([@#])1\.")


def buffer_pattern(mark):
    return re.compile(rf"wl_shm_pool{mark}\d+\.create_buffer\(new id wl_buffer{mark}(\d+), \d+, "
                      r"(\d+), (\d+),")


def end(process):
    """Ends a process this test started, and the group it leads, by its id."""
    if process.poll() is None:
        os.killpg(process.pid, signal.SIGTERM)
        try:
            process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait(timeout=5)


class Wayland(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.mkdtemp(prefix="ddt-wayland-")
        self.runtime = os.path.join(self.directory, "runtime")
        os.makedirs(self.runtime, mode=0o700)
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.directory,
            "XDG_RUNTIME_DIR": self.runtime,
            "LANG": "C.UTF-8",
        }
        self.started = []
        self.logs = []

    def tearDown(self):
        for process in reversed(self.started):
            end(process)
        for log in self.logs:
            log.close()
        shutil.rmtree(self.directory, ignore_errors=True)

    def start(self, argv, env, log_name):
        log = open(os.path.join(self.directory, log_name), "wb")
        self.logs.append(log)
        process = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL,
                                   stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
        self.started.append(process)
        return process

    def wait_for(self, what, probe, *processes):
        deadline = time.monotonic() + STEP_TIMEOUT
        while time.monotonic() < deadline:
            result = probe()
            if result:
                return result
            for process in processes:
                if process.poll() is not None:
                    self.fail(f"{process.args[0]} ended (status {process.returncode}) while "
                              f"waiting for {what}")
            time.sleep(0.05)
        self.fail(f"waited {STEP_TIMEOUT:g} s for {what}; last seen in the logs:\n"
                  f"{self.log_tails()}")

    def log_tails(self):
        tails = []
        for log in self.logs:
            log.flush()
            with open(log.name, encoding="utf-8", errors="replace") as text:
                tails.append(f"{os.path.basename(log.name)}: …{text.read()[-1500:]}")
        return "\n".join(tails)

    def test_the_window_is_a_wayland_toplevel_and_drawn(self):
        socket = "ddt-wayland"
        weston = self.start(["weston", "--backend=headless-backend.so", f"--socket={socket}",
                             "--width=1024", "--height=600", "--idle-time=0", "--no-config"],
                            self.env, "weston.log")
        self.wait_for("Weston's socket",
                      lambda: os.path.exists(os.path.join(self.runtime, socket)), weston)

        trace_path = os.path.join(self.directory, "program.log")
        program = self.start([PROGRAM], {**self.env, "WAYLAND_DISPLAY": socket,
                                         "QT_QPA_PLATFORM": "wayland", "LC_ALL": "ru_RU.UTF-8",
                                         "WAYLAND_DEBUG": "client"},
                             "program.log")

        def trace():
            with open(trace_path, encoding="utf-8", errors="replace") as log:
                return log.read()

        def object_mark():
            found = DISPLAY.search(trace())
            return found and re.escape(found.group(1))

        mark = self.wait_for("the Wayland library's trace of the display", object_mark, program,
                             weston)

        def drawn():
            text = trace()
            for buffer, width, height in buffer_pattern(mark).findall(text):
                if (int(width) >= CLIENT_SIZE[0] and int(height) >= CLIENT_SIZE[1] and
                        re.search(rf"wl_surface{mark}\d+\.attach\(wl_buffer{mark}{buffer}, ", text)):
                    return text
            return None

        text = self.wait_for("the window to be drawn into a buffer of at least "
                             f"{CLIENT_SIZE[0]} x {CLIENT_SIZE[1]}", drawn, program, weston)
        self.assertRegex(text, rf"xdg_toplevel{mark}\d+")
        self.assertIn(f'.set_app_id("{APP_ID}")', text)
        self.assertIn(f'.set_title("{TITLE}")', text)
        self.assertRegex(text, rf"xdg_surface{mark}\d+\.ack_configure\(")
        time.sleep(1.0)
        self.assertIsNone(program.poll(), f"the program ended: {trace()[-2000:]}")
        self.assertNotIn("Could not load the Qt platform plugin", text)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__.strip().splitlines()[-1].strip())
    in_own_pid_namespace(sys.argv)
    PROGRAM = sys.argv.pop(1)
    unittest.main()
