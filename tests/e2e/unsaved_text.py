#!/usr/bin/env python3
"""Typed text outlives a kill: porlak on a real X display picks a Shift-JIS file, types
into it and is killed (kill -9 two and a half seconds after the last key, SIGTERM and
SIGHUP at once, the X server killed); the next start offers the text back. OK gives back
exactly what was typed, as the file's, touched (the close asks "save file?" and saves it);
Cancel discards the copy. Also: kill -9 at random moments while typing gives back the text
as it was two seconds before the kill or later; a file changed or gone since its load is
still given back; two windows killed are offered one after the other; SIGTERM at the
question keeps the copy; Ctrl+S removes it. The copies live in
$XDG_CACHE_HOME/porlak/unsaved.

usage: unsaved_text.py PORLAK_BINARY"""

import contextlib
import os
import random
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
# What the random kills type: letters and now and then a Backspace.
LETTERS = "abcdefghijklmnopqrstuvwxyz"
RANDOM_KILLS = 3


@contextlib.contextmanager
def session(cache):
    """A display whose programs keep their copies in cache, which outlives the display."""
    with XSession() as x:
        x.env["XDG_CACHE_HOME"] = cache
        yield x


def start(x, porlak, folder):
    return x.start([porlak], cwd=folder)


def porlak_window(x, app, others=()):
    """The window of app: the one titled porlak that is none of others."""
    def mapped():
        check(app.poll() is None, f"porlak exited with code {app.returncode}")
        return [w for w in x.visible_windows("porlak") if w not in others]
    return wait_for("the porlak window", 20, mapped)[0]


def copies_in(cache):
    folder = os.path.join(cache, "porlak", "unsaved")
    return sorted(os.listdir(folder)) if os.path.isdir(folder) else []


def copies(x):
    return copies_in(x.env["XDG_CACHE_HOME"])


def open_first_file(x, window):
    """Picks the folder's first file and puts the caret at the end of its text."""
    x.click(window, FIRST_FILE_ROW)
    x.click(window, MEMO_POINT)
    x.xdotool("key", "ctrl+End")


def answer_question(x, key, answered=()):
    """Waits for an unsaved-text question that is none of the boxes answered, answers it
    with key and returns its window."""
    box = wait_for("the unsaved text question", 20,
                   lambda: [b for b in x.visible_windows("unsaved text") if b not in answered])[0]
    x.activate(box)
    x.xdotool("key", key)
    return box


def close_and_save(x, app, window):
    x.run(["wmctrl", "-i", "-c", str(window)], check=True)
    x.answer_ok(x.save_question(), app)


def end(x, app, how):
    """Ends porlak by a signal, or by killing the X server for how None."""
    if how is None:
        x.processes[0].kill()
        app.wait(10)
        return
    os.kill(app.pid, how)
    code = app.wait(10)
    if how != signal.SIGKILL:
        check(code == 0, f"porlak ended with {code} after {how.name}")


def type_and_end(x, porlak, folder, how):
    app = start(x, porlak, folder)
    open_first_file(x, porlak_window(x, app))
    x.xdotool("type", "--delay", "20", TYPED)
    if how == signal.SIGKILL:
        time.sleep(2.5)
    end(x, app, how)
    name = how.name if how else "the X server's end"
    check(len(copies(x)) == 2, f"after {name} the cache holds {copies(x)}")


def ok_and_cancel(porlak, folder, cache):
    """Each way of ending gives the whole text back at OK and nothing after Cancel."""
    path = os.path.join(folder, "memo.txt")
    original = ORIGINAL_TEXT.encode("cp932")
    for how in (signal.SIGKILL, signal.SIGTERM, signal.SIGHUP, None):
        # OK: the text comes back touched, and the close saves it.
        with open(path, "wb") as f:
            f.write(original)
        with session(cache) as x:
            type_and_end(x, porlak, folder, how)
        with session(cache) as x:
            app = start(x, porlak, folder)
            answer_question(x, "Return")
            close_and_save(x, app, porlak_window(x, app))
            check_saved(path, (ORIGINAL_TEXT + TYPED).replace("\n", "\r\n").encode("cp932"))
            check(copies(x) == [], f"after the save the cache holds {copies(x)}")

        # Cancel: the copy goes, and nothing is offered or asked again.
        with open(path, "wb") as f:
            f.write(original)
        with session(cache) as x:
            type_and_end(x, porlak, folder, how)
        with session(cache) as x:
            app = start(x, porlak, folder)
            answer_question(x, "Escape")
            window = porlak_window(x, app)
            check(copies(x) == [], f"after Cancel the cache holds {copies(x)}")
            x.run(["wmctrl", "-i", "-c", str(window)], check=True)
            check(app.wait(10) == 0, "porlak did not end at once after Cancel")
            check_saved(path, original)


def file_changed_or_gone(porlak, folder, cache):
    """The kept text comes back over a file that changed or went since its load (the
    question's words are checked in the window's tests)."""
    path = os.path.join(folder, "memo.txt")
    original = ORIGINAL_TEXT.encode("cp932")
    for after_kill in (lambda: open(path, "wb").write(b"changed\r\n"), lambda: os.remove(path)):
        with open(path, "wb") as f:
            f.write(original)
        with session(cache) as x:
            type_and_end(x, porlak, folder, signal.SIGKILL)
        after_kill()
        with session(cache) as x:
            app = start(x, porlak, folder)
            answer_question(x, "Return")
            close_and_save(x, app, porlak_window(x, app))
            check_saved(path, (ORIGINAL_TEXT + TYPED).replace("\n", "\r\n").encode("cp932"))


def two_windows(porlak, root, cache):
    """Two windows killed: both texts are offered, the older first; taking the second
    back asks to save the first."""
    texts = {"first.txt": "one ", "second.txt": "two "}
    folders = []
    for name in texts:
        folder = os.path.join(root, name.removesuffix(".txt"))
        os.mkdir(folder)
        with open(os.path.join(folder, name), "wb") as f:
            f.write(ORIGINAL_TEXT.encode("cp932"))
        folders.append(folder)
    with session(cache) as x:
        apps, windows = [], []
        for folder, typed in zip(folders, texts.values()):
            apps.append(start(x, porlak, folder))
            windows.append(porlak_window(x, apps[-1], windows))
            open_first_file(x, windows[-1])
            x.xdotool("type", "--delay", "20", typed)
        time.sleep(2.5)
        for app in apps:
            end(x, app, signal.SIGKILL)
        check(len(copies(x)) == 4, f"after two kills the cache holds {copies(x)}")
    with session(cache) as x:
        app = start(x, porlak, root)
        first = answer_question(x, "Return")
        answer_question(x, "Return", [first])
        box = x.save_question()
        x.activate(box)
        x.xdotool("key", "Return")
        close_and_save(x, app, porlak_window(x, app))
        check(copies(x) == [], f"after both saves the cache holds {copies(x)}")
    for folder, (name, typed) in zip(folders, texts.items()):
        check_saved(os.path.join(folder, name), (ORIGINAL_TEXT + typed).replace("\n", "\r\n").encode("cp932"))


def random_kills(porlak, folder, cache):
    """kill -9 while typing, at random moments: the text given back is the text as it was
    two seconds before the kill or later."""
    path = os.path.join(folder, "memo.txt")
    original = ORIGINAL_TEXT.encode("cp932")
    seed = random.randrange(1 << 32)
    rng = random.Random(seed)
    for _ in range(RANDOM_KILLS):
        with open(path, "wb") as f:
            f.write(original)
        # states[k]: the typed text after k keys; sent[k]: when key k had gone to the server.
        states, sent = [""], []
        with session(cache) as x:
            app = start(x, porlak, folder)
            open_first_file(x, porlak_window(x, app))
            kill_at = time.monotonic() + rng.uniform(2.2, 4.5)
            while time.monotonic() < kill_at:
                if states[-1] and rng.random() < 0.15:
                    x.xdotool("key", "BackSpace")
                    states.append(states[-1][:-1])
                else:
                    letter = LETTERS[len(states) % len(LETTERS)]
                    x.xdotool("key", letter)
                    states.append(states[-1] + letter)
                sent.append(time.monotonic())
            killed = time.monotonic()
            end(x, app, signal.SIGKILL)
        settled = sum(1 for t in sent if t <= killed - 2)
        with session(cache) as x:
            app = start(x, porlak, folder)
            answer_question(x, "Return")
            close_and_save(x, app, porlak_window(x, app))
        with open(path, "rb") as f:
            saved = f.read()
        loaded = original.replace(b"\n", b"\r\n")
        check(saved.startswith(loaded), f"seed {seed}: the loaded text is changed")
        typed = saved[len(loaded):].decode("cp932")
        check(typed in states[settled:],
              f"seed {seed}: gave back {typed!r}; 2 s before the kill it was {states[settled]!r}, "
              f"at the kill {states[-1]!r}")


def signal_at_the_question(porlak, folder, cache):
    """SIGTERM while the question is open ends porlak and leaves the copy for the next start."""
    path = os.path.join(folder, "memo.txt")
    with open(path, "wb") as f:
        f.write(ORIGINAL_TEXT.encode("cp932"))
    with session(cache) as x:
        type_and_end(x, porlak, folder, signal.SIGTERM)
    with session(cache) as x:
        app = start(x, porlak, folder)
        wait_for("the unsaved text question", 20, lambda: x.visible_windows("unsaved text"))
        end(x, app, signal.SIGTERM)
        check(len(copies(x)) == 2, f"after SIGTERM at the question the cache holds {copies(x)}")
    with session(cache) as x:
        app = start(x, porlak, folder)
        answer_question(x, "Return")
        close_and_save(x, app, porlak_window(x, app))
        check_saved(path, (ORIGINAL_TEXT + TYPED).replace("\n", "\r\n").encode("cp932"))


def saved_by_ctrl_s(porlak, folder, cache):
    """Ctrl+S saves the text, and its copy goes."""
    path = os.path.join(folder, "memo.txt")
    with open(path, "wb") as f:
        f.write(ORIGINAL_TEXT.encode("cp932"))
    with session(cache) as x:
        app = start(x, porlak, folder)
        window = porlak_window(x, app)
        open_first_file(x, window)
        x.xdotool("type", "--delay", "20", TYPED)
        wait_for("the copy of the typed text", 5, lambda: len(copies(x)) == 2)
        x.xdotool("key", "ctrl+s")
        wait_for("the copy to go after Ctrl+S", 5, lambda: copies(x) == [])
        check_saved(path, (ORIGINAL_TEXT + TYPED).replace("\n", "\r\n").encode("cp932"))
        x.run(["wmctrl", "-i", "-c", str(window)], check=True)
        check(app.wait(10) == 0, "porlak asked or failed at the close after Ctrl+S")


def run(porlak):
    root = tempfile.mkdtemp(prefix="porlak-e2e-")
    try:
        cache = os.path.join(root, "cache")
        folder = os.path.join(root, "file")
        os.mkdir(folder)
        for case in (ok_and_cancel, file_changed_or_gone, random_kills, signal_at_the_question, saved_by_ctrl_s):
            case(porlak, folder, cache)
            check(copies_in(cache) == [], f"{case.__name__} left {copies_in(cache)}")
        windows = os.path.join(root, "windows")
        os.mkdir(windows)
        two_windows(porlak, windows, cache)
    finally:
        shutil.rmtree(root, ignore_errors=True)


def main():
    def run_and_tell(porlak):
        run(porlak)
        return "ok"
    return test_main(__doc__, 1, run_and_tell)


if __name__ == "__main__":
    sys.exit(main())
