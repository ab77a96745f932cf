#!/usr/bin/env python3
"""Typed text outlives a kill: porlak on a real X display picks a Shift-JIS file, types
into it and is killed (kill -9 two and a half seconds after the last key, SIGTERM and
SIGHUP at once); the next start offers the text back. OK gives back exactly what was
typed, as the file's, touched (the close asks "save file?" and saves it); Cancel discards
the copy. The copies live in $XDG_CACHE_HOME/porlak/unsaved.

usage: unsaved_text.py PORLAK_BINARY"""

import os
import shutil
import signal
import sys
import tempfile
import time

from x_session import XSession, check, check_saved, test_main, wait_for

FIRST_FILE_ROW = (60, 141)
MEMO_POINT = (240, 60)
ORIGINAL_TEXT = "日本語の表～①ｶﾅ\n"
TYPED = "typed"


def start(x, porlak, folder):
    app = x.start([porlak], cwd=folder)
    return app


def porlak_window(x, app):
    def mapped():
        check(app.poll() is None, f"porlak exited with code {app.returncode}")
        return x.visible_windows("porlak")
    return wait_for("the porlak window", 20, mapped)[0]


def copies(x):
    folder = os.path.join(x.home, "cache", "porlak", "unsaved")
    return sorted(os.listdir(folder)) if os.path.isdir(folder) else []


def type_and_end(x, porlak, folder, how):
    app = start(x, porlak, folder)
    window = porlak_window(x, app)
    x.click(window, FIRST_FILE_ROW)
    x.click(window, MEMO_POINT)
    x.xdotool("key", "ctrl+End")
    x.xdotool("type", "--delay", "20", TYPED)
    if how == signal.SIGKILL:
        time.sleep(2.5)
    os.kill(app.pid, how)
    code = app.wait(10)
    if how != signal.SIGKILL:
        check(code == 0, f"porlak ended with {code} after {how.name}")
    check(len(copies(x)) == 2, f"after {how.name} the cache holds {copies(x)}")


def run(porlak):
    folder = tempfile.mkdtemp(prefix="porlak-e2e-")
    try:
        path = os.path.join(folder, "memo.txt")
        original = ORIGINAL_TEXT.encode("cp932")
        for how in (signal.SIGKILL, signal.SIGTERM, signal.SIGHUP):
            with open(path, "wb") as f:
                f.write(original)
            with XSession() as x:
                type_and_end(x, porlak, folder, how)
                # OK: the text comes back touched, and the close saves it.
                app = start(x, porlak, folder)
                box = wait_for("the unsaved text question", 20, lambda: x.visible_windows("unsaved text"))[0]
                x.activate(box)
                x.xdotool("key", "Return")
                window = porlak_window(x, app)
                x.run(["wmctrl", "-i", "-c", str(window)], check=True)
                x.answer_ok(x.save_question(), app)
                check_saved(path, (ORIGINAL_TEXT + TYPED).replace("\n", "\r\n").encode("cp932"))
                check(copies(x) == [], f"after the save the cache holds {copies(x)}")

                # Cancel: the copy goes, and nothing is offered or asked again.
                with open(path, "wb") as f:
                    f.write(original)
                type_and_end(x, porlak, folder, how)
                app = start(x, porlak, folder)
                box = wait_for("the unsaved text question", 20, lambda: x.visible_windows("unsaved text"))[0]
                x.activate(box)
                x.xdotool("key", "Escape")
                window = porlak_window(x, app)
                check(copies(x) == [], f"after Cancel the cache holds {copies(x)}")
                x.run(["wmctrl", "-i", "-c", str(window)], check=True)
                check(app.wait(10) == 0, "porlak did not end at once after Cancel")
                check_saved(path, original)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    def run_and_tell(porlak):
        run(porlak)
        return "ok"
    return test_main(__doc__, 1, run_and_tell)


if __name__ == "__main__":
    sys.exit(main())
