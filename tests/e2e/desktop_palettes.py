#!/usr/bin/env python3
"""porlak on a real X display under a dark and a high-contrast desktop, with the colours
handed over as those desktops do: Qt's GTK platform theme with GTK_THEME=Adwaita:dark, and
qt6ct with a white-on-black colour scheme. On each it loads a Shift-JIS file and checks the
screen: the memo's text and the file list's names read well on their backgrounds, the
selector's unchecked circles show on the window, and so does the "save" question's text.

usage: desktop_palettes.py PORLAK_BINARY SCREENSHOT_PREFIX
(the screenshots go to SCREENSHOT_PREFIX-dark.png and SCREENSHOT_PREFIX-high-contrast.png,
those with the question to SCREENSHOT_PREFIX-dark-question.png and
SCREENSHOT_PREFIX-high-contrast-question.png)"""

import os
import shutil
import subprocess
import sys
import tempfile
from collections import Counter

from x_session import TestFailure, XSession, check, test_main, wait_for

# Client coordinates of the window as it first opens (737 x 460), see Treadmain::FormResize.
FIRST_FILE_ROW = (60, 141)
MEMO_POINT = (240, 60)
TEXT = "日本語のテキスト Shift-JIS text\n" * 8

# The colour roles in the order qt6ct's colour schemes list them (QPalette::ColorRole).
ROLES = ("WindowText", "Button", "Light", "Midlight", "Dark", "Mid", "Text", "BrightText",
         "ButtonText", "Base", "Window", "Shadow", "Highlight", "HighlightedText", "Link",
         "LinkVisited", "AlternateBase", "NoRole", "ToolTipBase", "ToolTipText", "PlaceholderText")
# White on black with a cyan selection, as high-contrast desktops have it.
HIGH_CONTRAST = dict(WindowText="#ffffff", Button="#000000", Light="#ffffff", Midlight="#c0c0c0",
                     Dark="#808080", Mid="#a0a0a0", Text="#ffffff", BrightText="#ffffff",
                     ButtonText="#ffffff", Base="#000000", Window="#000000", Shadow="#ffffff",
                     Highlight="#1aebff", HighlightedText="#000000", Link="#ffff00",
                     LinkVisited="#c0c0ff", AlternateBase="#000000", NoRole="#000000",
                     ToolTipBase="#000000", ToolTipText="#ffffff", PlaceholderText="#c0c0c0")
DISABLED_TEXT = "#3ff23f"


def luminance(rgb):
    def linear(c):
        c /= 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(one, other):
    a, b = sorted((luminance(one), luminance(other)))
    return (b + 0.05) / (a + 0.05)


def hex_of(rgb):
    return "#%02x%02x%02x" % rgb


class Screen:
    """A screenshot's pixels, read through ImageMagick as a binary PPM."""

    def __init__(self, path):
        data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], capture_output=True,
                              check=True, timeout=30).stdout
        fields = data.split(maxsplit=4)
        check(fields[0] == b"P6" and fields[3] == b"255", f"{path} did not convert to an 8-bit PPM")
        self.width, self.height, self.data = int(fields[1]), int(fields[2]), fields[4]

    def pixel(self, x, y):
        at = 3 * (y * self.width + x)
        return tuple(self.data[at:at + 3])

    def pixels(self, left, top, width, height):
        return [self.pixel(x, y) for y in range(top, top + height) for x in range(left, left + width)]


def commonest(pixels):
    return [colour for colour, _ in Counter(pixels).most_common()]


def check_readable(what, pixels):
    """What is written reads well on the commonest colour, the background. Glyphs are
    antialiased, so few of their pixels have the ink's own colour: the strongest tenth of
    the pixels that differ from the background stand for it."""
    background = commonest(pixels)[0]
    ink = sorted(contrast(p, background) for p in pixels if p != background)
    check(len(ink) >= 50, f"{what}: nothing is written on {hex_of(background)}")
    ratio = ink[len(ink) * 9 // 10]
    print(f"  {what}: written on {hex_of(background)} at {ratio:.1f}:1")
    check(ratio >= 4.5, f"{what}: the text on {hex_of(background)} reads at {ratio:.2f}:1, below 4.5:1")
    return background


def client_area(x, window):
    """Left, top, width and height of a window's client area on the screen."""
    info = x.window_info(window)
    return (int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"]),
            int(info["Width"]), int(info["Height"]))


def set_up_high_contrast(env):
    """A qt6ct configuration in the session's own config folder, as its settings tool writes it."""
    config = os.path.join(env["XDG_CONFIG_HOME"], "qt6ct")
    os.makedirs(config, exist_ok=True)
    scheme = os.path.join(config, "high-contrast.conf")
    active = [HIGH_CONTRAST[role] for role in ROLES]
    disabled = [DISABLED_TEXT if role in ("WindowText", "Text", "ButtonText") else HIGH_CONTRAST[role]
                for role in ROLES]

    def argb(colours):
        return ", ".join("#ff" + c[1:] for c in colours)
    with open(scheme, "w") as f:
        f.write(f"[ColorScheme]\nactive_colors={argb(active)}\ninactive_colors={argb(active)}\n"
                f"disabled_colors={argb(disabled)}\n")
    with open(os.path.join(config, "qt6ct.conf"), "w") as f:
        f.write(f"[Appearance]\ncustom_palette=true\ncolor_scheme_path={scheme}\nstyle=Fusion\n")
    return {"QT_QPA_PLATFORMTHEME": "qt6ct"}


DESKTOPS = (
    # GTK's accessibility bridge keeps a few strings to the end, which the leak checker of
    # the sanitizer build would report; this window's accessibility is tested elsewhere.
    ("dark", lambda env: {"QT_QPA_PLATFORMTHEME": "gtk3", "GTK_THEME": "Adwaita:dark", "NO_AT_BRIDGE": "1"}),
    ("high-contrast", set_up_high_contrast),
)


def check_desktop(x, porlak, folder, name, screenshot):
    app = x.start([porlak], cwd=folder)
    window = wait_for("the porlak window", 20, lambda: x.visible_windows("porlak"))[0]
    wait_for("the window to be mapped", 10, lambda: x.window_info(window).get("Map State") == "IsViewable")
    # The controls' places inside the window, see Treadmain::FormResize; each inside its frame.
    left, top, width, height = client_area(x, window)
    memo = (left + 165 + 3, top + 5 + 3, width - 220 - 24, height - 10 - 24)
    names = (left + 5 + 25, top + 133 + 3, 150 - 25 - 3, height - 138 - 6)  # right of the glyphs
    selector = (left + width - 45, top + 5, 40, 105)

    def shot(path=screenshot):
        x.screenshot(path)
        return Screen(path)

    def settled():
        first, second = shot(), shot()
        return second if first.data == second.data else None
    screen = wait_for("the window to be drawn", 10, settled)

    window_colour = commonest(screen.pixels(*selector))[0]
    check(luminance(window_colour) < 0.1,
          f"the window is {hex_of(window_colour)}: the {name} desktop's colours did not reach porlak "
          f"(run scripts/install-deps.sh --test)")
    # Each item is a quarter of the group's height inside its frame; its circle is at its left,
    # before the label.
    item_height = (selector[3] - 8) // 4
    for item in (1, 2, 3):
        circle = screen.pixels(selector[0] + 3, selector[1] + 4 + item * item_height, 20, item_height)
        showing = sum(1 for p in circle if contrast(p, window_colour) >= 3)
        check(showing >= 20, f"unchecked item {item + 1}: {showing} pixels of its circle stand out "
                             f"from the window's {hex_of(window_colour)}")
    print(f"  selector: the unchecked circles show on {hex_of(window_colour)}")
    unpicked = screen.pixels(*names)
    check_readable("file list", unpicked)

    x.click(window, FIRST_FILE_ROW)

    def picked():
        now = shot()
        return now if now.pixels(*names) != unpicked else None
    wait_for("the file list to show the file picked", 10, picked)
    # The file is loaded as it is picked; text that doesn't show fails here.
    check_readable("memo", shot().pixels(*memo))

    x.click(window, MEMO_POINT)
    x.run(["wmctrl", "-i", "-c", str(window)], check=True)
    box = x.save_question()
    # The question's text is in the upper part of the box, above the buttons.
    box_left, box_top, box_width, box_height = client_area(x, box)
    check_readable("question", shot(screenshot.replace(".png", "-question.png")).pixels(
        box_left, box_top, box_width, box_height * 2 // 5))

    # Cancel at a close leaves without saving.
    x.activate(box)
    x.xdotool("key", "Escape")
    try:
        code = app.wait(10)
    except subprocess.TimeoutExpired:
        raise TestFailure("porlak still runs 10 s after Cancel to the save question")
    check(code == 0, f"porlak ended with exit code {code}")


def run(porlak, prefix):
    folder = tempfile.mkdtemp(prefix="porlak-palette-")
    shots = []
    try:
        with open(os.path.join(folder, "text.txt"), "wb") as f:
            f.write(TEXT.replace("\n", "\r\n").encode("cp932"))
        for name, desktop in DESKTOPS:
            with XSession("1024x768x24") as x:
                x.env.update(desktop(x.env))
                print(f"{name}:")
                shots.append(f"{prefix}-{name}.png")
                check_desktop(x, porlak, folder, name, shots[-1])
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return "ok; screenshots in " + ", ".join(shots)


if __name__ == "__main__":
    sys.exit(test_main(__doc__, 2, run))
