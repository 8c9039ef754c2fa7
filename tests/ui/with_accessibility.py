"""Runs a command on a private X desktop with the AT-SPI accessibility bus, so that Qt's
accessibility bridge is active in it, and exits with the command's status.

    /usr/bin/python3 with_accessibility.py COMMAND [ARGUMENT...]
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from desktop_session import DesktopSession, in_own_pid_namespace  # noqa: E402

RUN_TIMEOUT = 480.0  # seconds for the whole suite, on the busiest machine


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    in_own_pid_namespace(argv)
    with DesktopSession() as session:
        env = dict(session.env)
        env.update({"QT_QPA_PLATFORM": "xcb", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
        try:
            return subprocess.run(argv[1:], env=env, timeout=RUN_TIMEOUT).returncode
        except subprocess.TimeoutExpired:
            print(f"{argv[1]} did not end within {RUN_TIMEOUT:g} s", file=sys.stderr)
            return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
