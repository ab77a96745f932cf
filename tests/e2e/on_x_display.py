"""Runs a test program on a private X display with a window manager, for widget tests
that need a real window system: the offscreen platform drags nothing.

Usage: on_x_display.py PROGRAM [ARGUMENTS...]; the exit status is the program's."""

import subprocess
import sys

from x_session import TestFailure, XSession


def main():
    try:
        with XSession() as session:
            env = dict(session.env, QT_QPA_PLATFORM="xcb")
            return subprocess.run(sys.argv[1:], env=env, timeout=300).returncode
    except TestFailure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
