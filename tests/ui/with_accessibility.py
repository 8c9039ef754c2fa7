"""Runs a command on a private X desktop with the AT-SPI accessibility bus, so that Qt's
accessibility bridge is active in it, and exits with the command's status.

    /usr/bin/python3 with_accessibility.py COMMAND [ARGUMENT...]
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from desktop_session import DesktopSession  # noqa: E402


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    with DesktopSession() as session:
        env = dict(session.env)
        env.update({"QT_QPA_PLATFORM": "xcb", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
        try:
            return subprocess.run(argv[1:], env=env, timeout=120).returncode
        except subprocess.TimeoutExpired:
            print(f"{argv[1]} did not end within 120 s", file=sys.stderr)
            return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
