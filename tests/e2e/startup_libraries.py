#!/usr/bin/env python3
"""What porlak loads to show its window on a real X display with a window manager that names
no icon theme, in a folder whose lists show folders and files: no image plugin (the first
image Qt reads loads every one of them, with the libraries of SVG and JPEG, a millisecond
before the window is drawn).

usage: startup_libraries.py PORLAK_BINARY"""

import os
import sys
import tempfile
import time

from x_session import XSession, check, require_tools, test_main, wait_for

# What an image read brings in; none of it is porlak's own.
IMAGE_LIBRARIES = ("/qt6/plugins/imageformats/", "libQt6Svg")


def mapped_files(pid):
    with open(f"/proc/{pid}/maps") as maps:
        fields = (line.split(None, 5) for line in maps)
        return {f[5].strip() for f in fields if len(f) == 6}


def run(porlak):
    require_tools()
    with tempfile.TemporaryDirectory(prefix="porlak-startup-") as folder, XSession() as x:
        os.mkdir(os.path.join(folder, "sub"))
        with open(os.path.join(folder, "note.txt"), "wb") as note:
            note.write(b"text\r\n")
        process = x.start([porlak], cwd=folder)
        wait_for("porlak's window", 20, lambda: x.visible_windows("porlak"))
        # The window is drawn right after it is mapped; let that happen.
        time.sleep(1)
        check(process.poll() is None, f"porlak ended with {process.returncode}")
        loaded = sorted(f for f in mapped_files(process.pid) if any(part in f for part in IMAGE_LIBRARIES))
        check(not loaded, "image libraries loaded to show the window: " + ", ".join(loaded))
    return "the window was shown without loading an image library"


if __name__ == "__main__":
    sys.exit(test_main(__doc__, 1, run))
