#!/usr/bin/env python3
"""Japanese typed through a real input method (ibus with anthy) into porlak on an X display:
the text being composed stays in the memo, scrolled to (item "1") or wrapped with its row
(item "3"), the candidate list opens under the clause being converted, one Ctrl+Z takes back
one conversion, and what is committed is saved as the right Shift-JIS bytes. Then, in porlak
started again, a reading composed and not committed is what a close by keyboard asks about
and OK saves.

usage: input_method.py PORLAK_BINARY SCREENSHOT_PNG

Exits with 77 (a skip) when ibus, anthy or a session bus can't be had on this machine."""

import contextlib
import glob
import os
import pwd
import re
import shutil
import subprocess
import sys
import tempfile
import time

from x_session import TestFailure, TestSkipped, XSession, check, check_saved, test_main, wait_for

SCREEN_W, SCREEN_H = 1024, 768
# Client coordinates in the window as it first opens (737 x 460).
FIRST_FILE_ROW = (60, 141)
MEMO = (165, 5, 517, 450)        # the memo's bounds
MEMO_POINT = (240, 12)           # on the memo's first row
ITEM_3 = (708, 68)               # the selector's item "3"

FIRST_LINE = "abcdefghij" * 4
READING_KEYS = "nihongo"
READING = "にほんご"
CONVERTED = "日本語"             # anthy's first candidate for にほんご



def ibus_names(x):
    """The names on ibus's own bus, where each engine's component registers once it runs."""
    found = glob.glob(os.path.join(x.env["XDG_CONFIG_HOME"], "ibus", "bus", "*"))
    if not found:
        return ""
    with open(found[0]) as f:
        address = next((line.split("=", 1)[1].strip() for line in f if line.startswith("IBUS_ADDRESS=")), "")
    if not address:
        return ""
    result = subprocess.run(["dbus-send", f"--address={address}", "--print-reply", "--dest=org.freedesktop.DBus",
                             "/org/freedesktop/DBus", "org.freedesktop.DBus.ListNames"],
                            env=x.env, capture_output=True, text=True, timeout=10)
    return result.stdout


@contextlib.contextmanager
def anthy_record_aside():
    """libanthy keeps what it learns in ~/.anthy of the account's home from the password
    database, whatever HOME says. That is moved aside for the run, so anthy starts from
    nothing and its first candidates are the dictionary's, and put back afterwards."""
    record = os.path.join(pwd.getpwuid(os.getuid()).pw_dir, ".anthy")
    aside = None
    if os.path.lexists(record):
        aside = tempfile.mkdtemp(prefix=".anthy-aside-", dir=os.path.dirname(record))
        os.rename(record, os.path.join(aside, ".anthy"))
    try:
        yield
    finally:
        shutil.rmtree(record, ignore_errors=True)
        if aside:
            os.rename(os.path.join(aside, ".anthy"), record)
            os.rmdir(aside)


def start_input_method(x):
    """A private session bus and ibus on it with anthy as the engine."""
    for tool in ("dbus-daemon", "dbus-send", "ibus-daemon", "ibus"):
        if shutil.which(tool) is None:
            raise TestSkipped(f"{tool} is not installed (run scripts/install-deps.sh --test)")
    if not os.path.exists("/usr/share/ibus/component/anthy.xml"):
        raise TestSkipped("ibus-anthy is not installed (run scripts/install-deps.sh --test)")
    bus = x.start(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    address = bus.stdout.readline().decode().strip()
    if not address:
        raise TestSkipped("dbus-daemon gave no session bus address")
    # anthy's engine is a Python program that needs the system's Python with its gi module.
    # Settings go to a file in the session's own home, where ibus, its panel and anthy all
    # read them: anthy is the one engine, so the panel starts with it rather than switching
    # to its own default while the test picks anthy.
    x.env.update(DBUS_SESSION_BUS_ADDRESS=address, GSETTINGS_BACKEND="keyfile", QT_IM_MODULE="ibus",
                 PATH="/usr/bin:/bin:" + x.env.get("PATH", ""))
    for key, value in (("preload-engines", "['anthy']"), ("engines-order", "['anthy']")):
        x.run(["gsettings", "set", "org.freedesktop.ibus.general", key, value], check=True)
    x.start(["ibus-daemon", "--replace"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait_for("ibus's panel and anthy's engine to run", 20,
                 lambda: all(f'"{name}"' in ibus_names(x)
                             for name in ("org.freedesktop.IBus.Panel", "org.freedesktop.IBus.Anthy")))
        wait_for("ibus to take anthy", 20, lambda: x.run(["ibus", "engine"]).strip() == "anthy")
    except TestFailure as failure:
        raise TestSkipped(f"ibus with anthy did not start under Xvfb: {failure}")


def screen_pixels(x):
    """The screen as rows of (r, g, b)."""
    raw = subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:-"], env=x.env,
                         capture_output=True, timeout=30, check=True).stdout
    check(len(raw) == SCREEN_W * SCREEN_H * 3, f"screenshot has {len(raw)} bytes")
    return raw


def pixel(raw, px, py):
    i = (py * SCREEN_W + px) * 3
    return raw[i], raw[i + 1], raw[i + 2]


def coloured_box(raw, area, besides):
    """Bounds (left, top, right, bottom) of the coloured pixels in an area but for the
    rectangle `besides`: the clause the input method marks with a background, in a memo that
    is otherwise black on white."""
    left, top, width, height = area
    found = None
    for py in range(top, top + height):
        for px in range(left, left + width):
            if besides[0] <= px < besides[0] + besides[2] and besides[1] <= py < besides[1] + besides[3]:
                continue
            r, g, b = pixel(raw, px, py)
            if max(r, g, b) - min(r, g, b) > 24:
                if found is None:
                    found = [px, py, px + 1, py + 1]
                else:
                    found = [min(found[0], px), min(found[1], py), max(found[2], px + 1), max(found[3], py + 1)]
    return found


def changed_box(before, after, area):
    """Bounds (left, top, right, bottom) of what changed between two screens in an area."""
    left, top, width, height = area
    found = None
    for py in range(top, top + height):
        for px in range(left, left + width):
            if pixel(before, px, py) != pixel(after, px, py):
                if found is None:
                    found = [px, py, px + 1, py + 1]
                else:
                    found = [min(found[0], px), min(found[1], py), max(found[2], px + 1), max(found[3], py + 1)]
    return found


def candidate_window(x):
    """Bounds of the shown candidate list (ibus's panel keeps 10 x 10 windows besides)."""
    for line in x.run(["xwininfo", "-root", "-tree"]).splitlines():
        m = re.search(r'^\s*(0x[0-9a-f]+) "ibus-ui-gtk3".*?(\d+)x(\d+)\+(-?\d+)\+(-?\d+)', line)
        if m and int(m.group(2)) > 20 and int(m.group(3)) > 20:
            if x.window_info(int(m.group(1), 16)).get("Map State") == "IsViewable":
                return int(m.group(4)), int(m.group(5)), int(m.group(2)), int(m.group(3))
    return None


def client_origin(x, window):
    info = x.window_info(window)
    return int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"])


# A quick typist's pace. ibus answers keys one by one, and a key it lets through reaches the
# memo only when its answer comes; xdotool's own pace would put keys out of turn.
PACE = 0.15


def press(x, *keys):
    for key in keys:
        x.xdotool("key", key)
        time.sleep(PACE)


def type_keys(x, text):
    x.xdotool("type", "--delay", "60", text)
    time.sleep(PACE)




def wait_for_kana(x):
    """Turns anthy's kana on (it starts with Latin letters) and waits until a typed reading
    reaches the memo: keys typed while the engine still starts up can get lost."""
    press(x, "ctrl+j")
    for _ in range(10):
        type_keys(x, "ka")
        press(x, "Return", "shift+Home", "ctrl+c")
        line = wait_for("the line on the clipboard", 10, x.clipboard)
        press(x, "End")
        if line.endswith("ka"):
            raise TestFailure("typed letters reach the memo as they are, not through the input method")
        if line.endswith("か"):
            press(x, "BackSpace")
            return
        time.sleep(0.5)
    raise TestFailure("anthy composed nothing for ten readings typed")


def convert_and_check_candidates(x, memo_area, what):
    """Converts the reading being composed and opens the candidate list; it must sit under the
    clause being converted, which must be in the memo. Returns the clause's bounds."""
    press(x, "space", "space")
    wait_for(f"the candidate list ({what})", 10, lambda: candidate_window(x))
    # It may be mapped before it is moved into place.
    def settled():
        now = candidate_window(x)
        time.sleep(0.2)
        return now if now and now == candidate_window(x) else None
    shown = wait_for(f"the candidate list to settle ({what})", 10, settled)
    raw = screen_pixels(x)
    clause = coloured_box(raw, memo_area, shown)
    check(clause is not None, f"{what}: no clause is marked inside the memo")
    left, top = shown[0], shown[1]
    check(abs(left - clause[0]) <= 3 and clause[3] - 2 <= top <= clause[3] + 8,
          f"{what}: the candidate list opens at {left}, {top}, not under the clause at "
          f"{clause[0]}..{clause[2]}, {clause[1]}..{clause[3]}")
    print(f"{what}: clause at {clause}, candidate list at {left}, {top}")
    return clause


def run(porlak, screenshot):
    folder = tempfile.mkdtemp(prefix="porlak-ime-")
    try:
        path = os.path.join(folder, "memo.txt")
        with open(path, "wb") as f:
            f.write((FIRST_LINE + "\n").encode("cp932"))

        with anthy_record_aside(), XSession(f"{SCREEN_W}x{SCREEN_H}x24") as x:
            start_input_method(x)
            app = x.start([porlak], cwd=folder)
            window = wait_for("the porlak window", 20, lambda: x.visible_windows("porlak"))[0]
            wait_for("the window to be viewable", 10,
                     lambda: x.window_info(window).get("Map State") == "IsViewable")
            origin = client_origin(x, window)
            memo_area = (origin[0] + MEMO[0] + 2, origin[1] + MEMO[1] + 2, MEMO[2] - 24, MEMO[3] - 24)

            x.activate(window)
            x.click(window, FIRST_FILE_ROW)
            x.click(window, MEMO_POINT)
            press(x, "End")
            wait_for_kana(x)

            # A conversion committed as converted, while anthy has learnt nothing yet.
            type_keys(x, READING_KEYS)
            press(x, "space")
            press(x, "Return")

            # Item "1": no wrapping. The reading runs past the right edge, so the view moves
            # sideways to keep the composition's cursor in sight.
            before = screen_pixels(x)
            type_keys(x, READING_KEYS * 6)
            row_start = (memo_area[0], memo_area[1], 60, 12)
            check(changed_box(before, screen_pixels(x), row_start) is not None,
                  'item "1": the row did not move sideways to show the end of the reading')
            clause = convert_and_check_candidates(x, memo_area, 'item "1"')
            press(x, "Escape")   # back to the reading
            press(x, "Return")   # typed as it reads

            # Item "3": wrapping. A reading longer than a row wraps into the next one.
            x.click(window, ITEM_3)
            x.click(window, MEMO_POINT)
            press(x, "ctrl+End")
            before = screen_pixels(x)
            type_keys(x, READING_KEYS * 12)
            composed = changed_box(before, screen_pixels(x), memo_area)
            row = clause[3] - clause[1]
            check(composed is not None and composed[3] - composed[1] > row + row // 2,
                  f'item "3": the reading takes {composed} in the memo, not two rows')
            convert_and_check_candidates(x, memo_area, 'item "3"')
            x.screenshot(screenshot)
            press(x, "Escape")
            press(x, "Return")

            # Three conversions on a line of their own: one Ctrl+Z takes back only the last.
            press(x, "Return")
            for _ in range(3):
                type_keys(x, READING_KEYS)
                press(x, "space", "Return")
            x.set_clipboard("-")
            press(x, "ctrl+z", "shift+Home", "ctrl+c")
            try:
                line = wait_for("the line on the clipboard", 5,
                                lambda: x.clipboard() not in (None, "-") and x.clipboard())
            except TestFailure:
                line = ""   # an empty line: nothing was selected to copy
            check(line == CONVERTED * 2, f"one Ctrl+Z after three conversions leaves {line!r}, not {CONVERTED * 2!r}")
            press(x, "End")

            x.run(["wmctrl", "-i", "-c", str(window)], check=True)
            x.answer_ok(x.save_question(), app)

            text = FIRST_LINE + CONVERTED + READING * 6 + "\r\n" + READING * 12 + "\r\n" + CONVERTED * 2
            check_saved(path, text.encode("cp932"), shown=lambda b: repr(b.decode("cp932", "replace")))

            # Tab into the memo touches nothing; the reading being composed does. Alt+F4
            # closes while it is composed, and OK saves it where the caret was. anthy still
            # types kana: ibus shares one engine among all programs.
            app = x.start([porlak], cwd=folder)
            window = wait_for("porlak started again", 20, lambda: x.visible_windows("porlak"))[0]
            wait_for("the window to be viewable", 10,
                     lambda: x.window_info(window).get("Map State") == "IsViewable")
            x.activate(window)
            x.click(window, FIRST_FILE_ROW)
            press(x, "Tab")
            type_keys(x, READING_KEYS)
            press(x, "alt+F4")
            x.answer_ok(x.save_question(), app)

        check_saved(path, (READING + text).encode("cp932"), shown=lambda b: repr(b.decode("cp932", "replace")))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    def run_and_tell(porlak, screenshot):
        run(porlak, screenshot)
        return f"ok; screenshot in {screenshot}"
    return test_main(__doc__, 2, run_and_tell)


if __name__ == "__main__":
    sys.exit(main())
