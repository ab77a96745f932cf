#!/usr/bin/env python3
"""Where porlak's window first opens on a real X display with a window manager, at the scale
factors of high-resolution screens: the form's client size where it fits the screen's work
area, smaller where it doesn't, and centred in that area.

usage: window_placement.py PORLAK_BINARY"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

from x_session import TestFailure, XSession, check, test_main, wait_for

SCREEN_W, SCREEN_H = 1280, 1024
FORM_W, FORM_H = 737, 460
SCALES = ("1", "1.25", "1.5", "2")



def placement(x, window):
    """Client size and outer bounds in screen pixels, once the window manager has framed it."""
    info = x.window_info(window)
    extents = x.cardinals(window, "_NET_FRAME_EXTENTS")
    if len(extents) < 4 or info.get("Map State") != "IsViewable":
        return None
    left, right, top, bottom = extents[:4]
    width, height = int(info["Width"]), int(info["Height"])
    outer = (int(info["Absolute upper-left X"]) - left, int(info["Absolute upper-left Y"]) - top,
             width + left + right, height + top + bottom)
    return (width, height), outer


def settled_placement(x, window):
    """The placement once it has stopped changing: the window is placed again when the
    window manager reports its frame."""
    last = [None]

    def steady():
        now = placement(x, window)
        same = now is not None and now == last[0]
        last[0] = now
        time.sleep(0.1)
        return now if same else None
    return wait_for("the window to settle", 15, steady)


def run(porlak):
    folder = tempfile.mkdtemp(prefix="porlak-placement-")
    try:
        with XSession(f"{SCREEN_W}x{SCREEN_H}x24") as x:
            for scale in SCALES:
                x.env["QT_SCALE_FACTOR"] = scale
                app = x.start([porlak], cwd=folder)
                window = wait_for(f"the window at scale {scale}", 20, lambda: x.visible_windows("porlak"))[0]
                client, outer = settled_placement(x, window)
                factor = float(scale)
                print(f"scale {scale}: client {client[0]} x {client[1]}, outer {outer[2]} x {outer[3]} "
                      f"at {outer[0]}, {outer[1]}")
                check(outer[0] >= 0 and outer[1] >= 0 and outer[0] + outer[2] <= SCREEN_W
                      and outer[1] + outer[3] <= SCREEN_H,
                      f"scale {scale}: the window {outer} runs off the {SCREEN_W} x {SCREEN_H} screen")
                frame_w, frame_h = outer[2] - client[0], outer[3] - client[1]
                for name, size, form, frame, screen in (("width", client[0], FORM_W, frame_w, SCREEN_W),
                                                        ("height", client[1], FORM_H, frame_h, SCREEN_H)):
                    if form * factor + frame <= screen:
                        check(abs(size - form * factor) <= 2,
                              f"scale {scale}: the client's {name} is {size}, not the form's {form * factor:.0f}")
                    else:
                        check(screen - (size + frame) <= 2 * factor + 1,
                              f"scale {scale}: the window's {name} {size + frame} leaves the screen's {screen} unused")
                off_x = outer[0] + outer[2] / 2 - SCREEN_W / 2
                off_y = outer[1] + outer[3] / 2 - SCREEN_H / 2
                check(abs(off_x) <= 8 and abs(off_y) <= 8,
                      f"scale {scale}: the window is not centred: off by {off_x:+.0f}, {off_y:+.0f}")
                x.run(["wmctrl", "-i", "-c", str(window)], check=True)
                try:
                    app.wait(10)
                except subprocess.TimeoutExpired:
                    raise TestFailure(f"scale {scale}: porlak still runs 10 s after its window was closed")
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return "ok"


if __name__ == "__main__":
    sys.exit(test_main(__doc__, 1, run))
