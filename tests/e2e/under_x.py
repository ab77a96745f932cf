#!/usr/bin/env python3
"""Runs a test program on a private X display with a window manager, for the tests that
the offscreen platform can't run (the primary selection, dragging), and exits with its
status.

usage: under_x.py PROGRAM [ARGUMENT...]"""

import subprocess
import sys

from x_session import XSession


def main():
    with XSession() as x:
        env = dict(x.env, QT_QPA_PLATFORM="xcb")
        return subprocess.run(sys.argv[1:], env=env, timeout=300).returncode


if __name__ == "__main__":
    sys.exit(main())
