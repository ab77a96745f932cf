#!/usr/bin/env python3
"""A whole session of the real window under LeakSanitizer: porlak (built with
-DPORLAK_SANITIZE=ON) on a private X display with openbox, driven by the keyboard:
pick a file, edit it, pick another and save on the question, edit again, change
folder and cancel the question, edit once more, close and save. Then no leak that
LeakSanitizer reports may have a frame in porlak's own sources.

usage: leak_session.py PORLAK_BINARY SOURCE_DIR SUPPRESSIONS"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from x_session import TestFailure, XSession, wait_for  # noqa: E402

FIRST = "一行目の表～\n二行目\n"
SECOND = "別のファイル①\n"
INNER = "下のフォルダ\n"
# Time for a key to reach the window and its handler to run in the slow sanitizer build.
SETTLE_SECONDS = 0.4


def check(condition, message):
    if not condition:
        raise TestFailure(message)


def leaks_of_ours(report, source_dir):
    """The leak blocks of a LeakSanitizer report that have a frame in source_dir."""
    blocks = re.split(r"\n(?=(?:Direct|Indirect) leak of )", report)
    ours = [b for b in blocks if re.match(r"(?:Direct|Indirect) leak of ", b)
            and source_dir in b]
    return ours


class Session:
    def __init__(self, x, window):
        self.x = x
        self.window = window

    def keys(self, *keys):
        self.x.xdotool("key", "--delay", "30", *keys)
        time.sleep(SETTLE_SECONDS)

    def type(self, text):
        self.x.xdotool("type", "--delay", "30", text)
        time.sleep(SETTLE_SECONDS)

    def answer_question(self, key):
        boxes = wait_for('the "save" question', 20, lambda: self.x.visible_windows("save"))
        check(len(boxes) == 1, f"{len(boxes)} question boxes")
        wait_for("the question to take the focus", 10,
                 lambda: self.x.active_window() == boxes[0]
                 or self.x.run(["xdotool", "windowactivate", str(boxes[0])]) and False)
        self.keys(key)
        wait_for("the question to close", 20, lambda: not self.x.visible_windows("save"))
        time.sleep(SETTLE_SECONDS)


def write(path, text):
    with open(path, "wb") as f:
        f.write(text.encode("cp932"))


def read(path):
    with open(path, "rb") as f:
        return f.read().decode("cp932")


def run(porlak, source_dir, suppressions):
    folder = tempfile.mkdtemp(prefix="porlak-leak-")
    try:
        write(os.path.join(folder, "a.txt"), FIRST)
        write(os.path.join(folder, "b.txt"), SECOND)
        os.mkdir(os.path.join(folder, "sub"))
        write(os.path.join(folder, "sub", "c.txt"), INNER)

        with XSession() as x:
            x.env["LSAN_OPTIONS"] = f"suppressions={suppressions}:print_suppressions=0"
            x.env["ASAN_OPTIONS"] = "detect_leaks=1"
            app = x.start([porlak], cwd=folder, stderr=subprocess.PIPE)

            def mapped():
                check(app.poll() is None, f"porlak exited at start with code {app.returncode}")
                return x.visible_windows("porlak")
            window = wait_for("the porlak window", 60, mapped)[0]
            wait_for("porlak to take the focus", 20,
                     lambda: x.active_window() == window
                     or x.run(["xdotool", "windowactivate", str(window)]) and False)
            s = Session(x, window)

            # Focus starts on the drive box: Tab to the folder list, the file list, the memo.
            s.keys("Tab", "Tab", "Down")          # a.txt loads
            s.keys("Tab", "ctrl+Home")
            s.type("edit ")
            s.keys("shift+Tab", "Down")           # b.txt: save a.txt first
            s.answer_question("Return")
            check(read(os.path.join(folder, "a.txt")) == ("edit " + FIRST).replace("\n", "\r\n"),
                  f"a.txt holds {read(os.path.join(folder, 'a.txt'))!r}")

            s.keys("Tab", "ctrl+Home")
            s.type("more ")
            s.keys("shift+Tab", "shift+Tab", "Down", "Return")  # into sub, touched: asks
            s.answer_question("Escape")
            check(read(os.path.join(folder, "b.txt")) == SECOND, "b.txt changed after Cancel")

            s.keys("Tab", "Down")                 # c.txt loads
            s.keys("Tab", "ctrl+Home")
            s.type("last ")
            x.run(["wmctrl", "-i", "-c", str(window)], check=True)
            s.answer_question("Return")
            try:
                _, err = app.communicate(timeout=60)
            except subprocess.TimeoutExpired:
                raise TestFailure("porlak still runs 60 s after the close was answered")
            report = err.decode(errors="replace")
            code = app.returncode

        check(read(os.path.join(folder, "sub", "c.txt")) == ("last " + INNER).replace("\n", "\r\n"),
              f"sub/c.txt holds {read(os.path.join(folder, 'sub', 'c.txt'))!r}")
        ours = leaks_of_ours(report, source_dir)
        if ours:
            raise TestFailure("leaks with frames in porlak's sources:\n\n" + "\n\n".join(ours))
        if "ERROR: LeakSanitizer" in report:
            print("leaks only in system libraries (not ours):\n" + report, file=sys.stderr)
        elif code != 0:
            raise TestFailure(f"porlak ended with exit code {code}:\n{report}")
        check("ERROR: AddressSanitizer" not in report and "runtime error:" not in report,
              f"sanitizer report:\n{report}")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    try:
        run(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]) + os.sep,
            os.path.abspath(sys.argv[3]))
    except TestFailure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        return 1
    print("ok: a whole session, no leak of ours")
    return 0


if __name__ == "__main__":
    sys.exit(main())
