#!/usr/bin/env python3
"""How soon a screen reader hears of a picked file: the time from the click or key that
picks it in the file list to the first focus or caret event on the AT-SPI bus, and to the
memo's caret event that follows the load, for a 100 MB file against a file of one line
picked in the same run, with porlak under Xvfb on a private session bus. Each is picked
three times; the best time counts.

usage: load_to_speech.py PORLAK_BINARY"""

import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))

from screen_reader import FIRST_FILE_ROW, TEXT, EventLog, find_application, start_bus  # noqa: E402
from x_session import XSession, check, wait_for  # noqa: E402

BIG_MB = 100
HEARD = ("Object.StateChanged focused", "Object.TextCaretMoved ")


def times_to_events(x, log, memo, pick, characters):
    """Seconds from the pick (a click or key in the file list) to the first focus or caret
    event, and to the memo's caret event."""
    time.sleep(0.5)
    before = len(log.events())
    pressed = time.time()
    x.xdotool(*pick)
    wait_for("the file in the memo", 120, lambda: int(memo.prop(TEXT, "CharacterCount")) == characters or None)
    heard = wait_for("an event", 120, lambda: [e for e in log.events()[before:] if e["kind"] in HEARD] or None)
    caret = wait_for("the caret event", 120, lambda: [e for e in log.events()[before:]
                                                      if e["kind"] == HEARD[1] and e["path"] == memo.path] or None)
    return heard[0]["time"] - pressed, caret[0]["time"] - pressed


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    folder = tempfile.mkdtemp(prefix="porlak-load-to-speech-")
    try:
        line = ("日本語のテキスト" * 60 + "\r\n").encode("cp932")
        lines = BIG_MB * 1_000_000 // len(line)
        with open(os.path.join(folder, "a.txt"), "wb") as f:
            f.write(line)
        with open(os.path.join(folder, "b.txt"), "wb") as f:
            f.write(line * lines)
        with XSession() as x:
            a11y, address = start_bus(x, x.home)
            log = EventLog(x, a11y, address, os.path.join(x.home, "events.log"))
            x.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
            app = x.start([sys.argv[1]], cwd=folder)
            application = find_application(a11y, app)
            window = wait_for("the porlak window", 20, lambda: x.visible_windows("porlak"))[0]
            x.activate(window)
            named = {n.label: n for n in application.walk()}
            memo = named["Memo"]
            click = ("mousemove", "--window", str(window), *map(str, FIRST_FILE_ROW), "click", "1")
            small, big = [], []
            for _ in range(3):
                small.append(times_to_events(x, log, memo, ("key", "Up") if big else click, 481))
                big.append(times_to_events(x, log, memo, ("key", "Down"), 481 * lines))
            check(find_application(a11y, app).label == "porlak", "porlak left the bus")
        for what, k in (("the first focus or caret event", 0), ("the memo's caret event", 1)):
            one, hundred = min(t[k] for t in small), min(t[k] for t in big)
            print(f"to {what}: one line {one * 1000:.0f} ms, {BIG_MB} MB {hundred * 1000:.0f} ms "
                  f"({hundred / one:.1f} times one line)")
        return 0
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
