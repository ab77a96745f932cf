#!/usr/bin/env python3
"""porlak on a real X display with a window manager: start it in a folder that holds
one Shift-JIS file, pick the file, edit it, close the window, answer "save file?" with
OK, and check the bytes that reach the disk. Then start it again, go to the second line
with Ctrl+G, type there, save with Ctrl+S, check the disk, and close: no question comes.

usage: edit_save_close.py PORLAK_BINARY SCREENSHOT_PNG"""

import os
import shutil
import sys
import tempfile
import time

from x_session import XSession, check, check_saved, test_main, wait_for

SCREEN_W, SCREEN_H = 1024, 768
# Client coordinates of the controls in the window as it first opens (737 x 460).
FIRST_FILE_ROW = (60, 141)
MEMO_POINT = (240, 60)  # clear of the question box, which opens over the middle
SEAL_RED = (0xC8, 0x10, 0x2E)

# LF-only breaks on disk; ～ and ① are CP932 codes (0x8160, 0x8740) that plain Shift_JIS
# maps elsewhere or lacks, 表 ends in 0x5C, ｶﾅ are single-byte kana.
ORIGINAL_TEXT = "日本語の表～①ｶﾅ\n二行目\n"
TYPED_TEXT = "added line"
PASTED_TEXT = "追加ソ表"
SAVED_TEXT = ORIGINAL_TEXT + TYPED_TEXT + "\n" + PASTED_TEXT
# Typed at the start of the second line.
KEY_SAVED_TEXT = SAVED_TEXT.replace("\n", "\nok", 1)


def icon_red_share(cardinals):
    """Share of seal-red pixels in the largest image of a _NET_WM_ICON property."""
    best, i = [], 0
    while i + 2 <= len(cardinals):
        width, height = cardinals[i], cardinals[i + 1]
        pixels = cardinals[i + 2:i + 2 + width * height]
        if len(pixels) > len(best):
            best = pixels
        i += 2 + width * height
    if not best:
        return 0.0
    red = sum(1 for p in best
              if p >> 24 > 200 and all(abs(((p >> s) & 0xFF) - c) < 40
                                       for s, c in zip((16, 8, 0), SEAL_RED)))
    return red / len(best)


def check_window_placement(x, window):
    info = x.window_info(window)
    size = (int(info["Width"]), int(info["Height"]))
    check(size == (737, 460), f"client area is {size[0]} x {size[1]}, not 737 x 460")
    left, right, top, bottom = (x.cardinals(window, "_NET_FRAME_EXTENTS") or [0, 0, 0, 0])[:4]
    outer_x = int(info["Absolute upper-left X"]) - left
    outer_y = int(info["Absolute upper-left Y"]) - top
    outer_w, outer_h = size[0] + left + right, size[1] + top + bottom
    # The frame openbox draws is not the one the window guessed before it was mapped,
    # so allow a few pixels around the exact centre.
    off_x = outer_x + outer_w / 2 - SCREEN_W / 2
    off_y = outer_y + outer_h / 2 - SCREEN_H / 2
    check(abs(off_x) <= 8 and abs(off_y) <= 8,
          f"window is not centred: its centre is off by {off_x:+.0f}, {off_y:+.0f}")


def start_porlak(x, porlak, folder):
    """Starts porlak in the folder; returns the process and its one mapped window."""
    started = time.monotonic()
    app = x.start([porlak], cwd=folder)

    def mapped():
        check(app.poll() is None, f"porlak exited at start with code {app.returncode}")
        windows = x.visible_windows("porlak")
        return windows if windows and all(
            x.window_info(w).get("Map State") == "IsViewable" for w in windows) else None
    windows = wait_for("the porlak window", 20, mapped)
    print(f"window mapped {1000 * (time.monotonic() - started):.0f} ms after start")
    check(len(windows) == 1, f"{len(windows)} windows titled porlak")
    return app, windows[0]


def save_with_ctrl_s(x, porlak, folder, path):
    """Ctrl+G's window takes the number and gives the memo the focus back at that line;
    Ctrl+S writes at once and leaves nothing to ask: the close that follows ends porlak."""
    app, window = start_porlak(x, porlak, folder)
    x.click(window, FIRST_FILE_ROW)
    x.click(window, MEMO_POINT)
    x.xdotool("key", "ctrl+End", "ctrl+g")
    asked = wait_for("the go-to-line window", 10, lambda: x.visible_windows("Go To Line"))
    wait_for("the go-to-line window to take the focus", 10, lambda: x.active_window() == asked[0])
    x.xdotool("type", "2")
    x.xdotool("key", "Return")
    wait_for("the go-to-line window to close", 10, lambda: x.active_window() == window)
    x.xdotool("type", "--delay", "20", "ok")
    x.xdotool("key", "ctrl+s")
    expected = KEY_SAVED_TEXT.replace("\n", "\r\n").encode("cp932")

    def saved():
        with open(path, "rb") as f:
            return f.read() == expected
    wait_for("Ctrl+S to write the file", 10, saved)
    x.run(["wmctrl", "-i", "-c", str(window)], check=True)

    def ended():
        check(not x.visible_windows("save"), '"save file?" came after Ctrl+S')
        return app.poll() is not None
    wait_for("porlak to end after the close", 10, ended)
    check(app.returncode == 0, f"porlak ended with exit code {app.returncode}")
    check_saved(path, expected)


def run(porlak, screenshot):
    folder = tempfile.mkdtemp(prefix="porlak-e2e-")
    try:
        path = os.path.join(folder, "memo.txt")
        original = ORIGINAL_TEXT.encode("cp932")
        with open(path, "wb") as f:
            f.write(original)
        # Files the list must not offer, so the first row is memo.txt.
        for name in ("notes.dat", ".hidden.txt"):
            with open(os.path.join(folder, name), "wb") as f:
                f.write(b"x")

        with XSession(f"{SCREEN_W}x{SCREEN_H}x24") as x:
            app, window = start_porlak(x, porlak, folder)
            check_window_placement(x, window)
            share = icon_red_share(x.cardinals(window, "_NET_WM_ICON"))
            check(share > 0.05, f"window icon is not porlak's (seal red share {share:.3f})")

            x.click(window, FIRST_FILE_ROW)
            x.click(window, MEMO_POINT)
            x.xdotool("key", "ctrl+a", "ctrl+c")
            shown = wait_for("the memo's text on the clipboard", 10, x.clipboard)
            check(shown.replace("\r\n", "\n") == ORIGINAL_TEXT,
                  f"memo shows {shown!r}, not the file's text {ORIGINAL_TEXT!r}")

            x.xdotool("key", "ctrl+End")
            x.xdotool("type", "--delay", "20", TYPED_TEXT)
            x.xdotool("key", "Return")
            x.set_clipboard(PASTED_TEXT)
            x.xdotool("key", "ctrl+v")

            x.run(["wmctrl", "-i", "-c", str(window)], check=True)
            box = x.save_question()
            check(app.poll() is None, "porlak ended before the question was answered")
            with open(path, "rb") as f:
                check(f.read() == original, "the file changed before the question was answered")
            x.screenshot(screenshot)
            # The question is modal: a click and a key aimed at the memo must not reach it.
            x.click(window, MEMO_POINT)
            x.xdotool("type", "Z")
            x.answer_ok(box, app)
            check_saved(path, SAVED_TEXT.replace("\n", "\r\n").encode("cp932"))

            save_with_ctrl_s(x, porlak, folder, path)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    def run_and_tell(porlak, screenshot):
        run(porlak, screenshot)
        return f"ok; screenshot in {screenshot}"
    return test_main(__doc__, 2, run_and_tell)


if __name__ == "__main__":
    sys.exit(main())
