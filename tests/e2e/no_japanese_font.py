#!/usr/bin/env python3
"""Without a Japanese font, Japanese text shows as boxes: porlak must say so once on
standard error, and say nothing of the kind when one is there. Each run gets a font
configuration of its own holding one font file.

usage: no_japanese_font.py PORLAK_BINARY"""

import os
import shutil
import subprocess
import sys
import tempfile

HINT = "no Japanese font is installed"
SKIP = 77


def font_files(pattern):
    listed = subprocess.run(["fc-list", "--format", "%{file}\n", pattern],
                            capture_output=True, text=True, check=True).stdout
    return {line for line in listed.splitlines() if line}


def stderr_of_run(porlak, font, folder):
    """porlak's standard error over its first three seconds, with only the font."""
    fonts = os.path.join(folder, "fonts")
    os.makedirs(fonts)
    shutil.copy(font, fonts)
    config = os.path.join(folder, "fonts.conf")
    with open(config, "w") as out:
        out.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n'
                  f"<fontconfig><dir>{fonts}</dir><cachedir>{folder}/cache</cachedir></fontconfig>\n")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", FONTCONFIG_FILE=config, HOME=folder)
    env.pop("FONTCONFIG_PATH", None)
    process = subprocess.Popen([porlak], cwd=folder, env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        _, err = process.communicate(timeout=3)
        return f"(ended early with {process.returncode}) " + err.decode(errors="replace")
    except subprocess.TimeoutExpired:
        process.kill()
        _, err = process.communicate()
        return err.decode(errors="replace")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    porlak = os.path.abspath(sys.argv[1])
    if not shutil.which("fc-list"):
        print("SKIPPED: fc-list (fontconfig) is not installed")
        return SKIP
    japanese = sorted(font_files(":lang=ja"))
    latin = sorted(font_files(":lang=en") - set(japanese))
    if not japanese or not latin:
        print("SKIPPED: needs an installed font with Japanese characters and one without")
        return SKIP
    failures = []
    with tempfile.TemporaryDirectory(prefix="porlak-fonts-") as folder:
        without = stderr_of_run(porlak, latin[0], os.path.join(folder, "latin"))
        with_japanese = stderr_of_run(porlak, japanese[0], os.path.join(folder, "japanese"))
    if without.count(HINT) != 1:
        failures.append(f"with only {latin[0]}, stderr holds the hint {without.count(HINT)} times: {without!r}")
    if "(ended early" in without or "(ended early" in with_japanese:
        failures.append(f"porlak did not keep running: {without!r} / {with_japanese!r}")
    if HINT in with_japanese:
        failures.append(f"with {japanese[0]}, stderr still gives the hint: {with_japanese!r}")
    for failure in failures:
        print("FAIL: " + failure, file=sys.stderr)
    if not failures:
        print(f"ok: the hint comes once without a Japanese font: {without.strip()!r}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
