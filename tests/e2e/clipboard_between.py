#!/usr/bin/env python3
"""Copy and paste between two porlak processes on a real X display: other programs
(xclip here) get the text as it looks, without the codec's invisible selectors, on the
clipboard and the primary selection; the other porlak gets the exact text through
porlak's own type, so a mark and a duplicate code save as the bytes they were.

usage: clipboard_between.py PORLAK_BINARY"""

import os
import shutil
import subprocess
import sys
import tempfile

from x_session import XSession, check, check_saved, test_main, wait_for

FIRST_FILE_ROW = (60, 141)  # client coordinates in the window as it first opens
MEMO_POINT = (240, 60)
MEMO_BOTTOM_RIGHT = (600, 420)  # below the text: the end of its last line
EXACT_TYPE = "application/x-porlak-text"
# A, the byte 0x80 (no character), B, ≒ of 0x8790 and 纊 of 0xED40, whose characters
# have other, preferred codes.
COPIED = b"A\x80B\x87\x90\xED\x40"
AS_IT_LOOKS = "A\ufffdB\u2252\u7e8a"
TARGET = b"X\r\n"
# The clipboard pasted at the end, then the primary selection by a middle click.
SAVED = TARGET + COPIED + COPIED


def xclip(x, selection, target):
    result = subprocess.run(["xclip", "-o", "-selection", selection, "-target", target],
                            env=x.env, capture_output=True, timeout=10)
    return result.stdout if result.returncode == 0 else None


def window_of(x, app):
    def mapped():
        check(app.poll() is None, f"porlak exited with code {app.returncode}")
        out = x.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(app.pid), "--name", "^porlak$"])
        windows = [int(w) for w in out.split()]
        return windows if windows and all(
            x.window_info(w).get("Map State") == "IsViewable" for w in windows) else None
    return wait_for("a porlak window", 20, mapped)[0]


def place(x, window, left):
    """Moves a window to its own part of the screen, so that clicks meant for it reach it."""
    def there():
        x.run(["xdotool", "windowmove", str(window), str(left), "0"])
        return abs(int(x.window_info(window)["Absolute upper-left X"]) - left) < 40
    wait_for(f"window {window} at x = {left}", 10, there)


def click(x, window, point, button="1"):
    x.activate(window)
    x.click(window, point, button)


def run(porlak):
    root = tempfile.mkdtemp(prefix="porlak-clip-")
    try:
        source, target = os.path.join(root, "source"), os.path.join(root, "target")
        os.mkdir(source)
        os.mkdir(target)
        with open(os.path.join(source, "from.txt"), "wb") as f:
            f.write(COPIED)
        target_file = os.path.join(target, "to.txt")
        with open(target_file, "wb") as f:
            f.write(TARGET)

        with XSession("1700x900x24") as x:
            first = x.start([porlak], cwd=source)
            first_window = window_of(x, first)
            place(x, first_window, 0)
            click(x, first_window, FIRST_FILE_ROW)
            click(x, first_window, MEMO_POINT)
            x.xdotool("key", "ctrl+a", "ctrl+c")

            for selection in ("clipboard", "primary"):
                plain = wait_for(f"the {selection}'s plain text", 10,
                                 lambda: xclip(x, selection, "UTF8_STRING"))
                check(plain.decode("utf-8") == AS_IT_LOOKS,
                      f"other programs get {plain!r} from the {selection}, not {AS_IT_LOOKS!r}")
                targets = xclip(x, selection, "TARGETS").decode().split()
                check(EXACT_TYPE in targets, f"the {selection} offers {targets}, not {EXACT_TYPE}")

            second = x.start([porlak], cwd=target)
            second_window = window_of(x, second)
            place(x, second_window, 850)
            click(x, second_window, FIRST_FILE_ROW)
            click(x, second_window, MEMO_POINT)
            x.xdotool("key", "ctrl+End", "ctrl+v")
            click(x, second_window, MEMO_BOTTOM_RIGHT, button="2")

            x.run(["wmctrl", "-i", "-c", str(second_window)], check=True)
            x.answer_ok(x.save_question(), second)

        check_saved(target_file, SAVED)
    finally:
        shutil.rmtree(root, ignore_errors=True)


def main():
    return test_main(__doc__, 1, lambda porlak: run(porlak) or "ok")


if __name__ == "__main__":
    sys.exit(main())
