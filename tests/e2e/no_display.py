#!/usr/bin/env python3
"""Started where there is no display, porlak must say so and exit with an error code
of its own, not hang and not die of a signal.

usage: no_display.py PORLAK_BINARY"""

import os
import subprocess
import sys
import tempfile


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    with tempfile.TemporaryDirectory(prefix="porlak-no-display-") as folder:
        try:
            result = subprocess.run([os.path.abspath(sys.argv[1])], cwd=folder, env=env,
                                    stdin=subprocess.DEVNULL, capture_output=True, timeout=15)
        except subprocess.TimeoutExpired:
            print("FAIL: porlak still runs 15 s after a start without display", file=sys.stderr)
            return 1
    message = result.stderr.decode(errors="replace").strip()
    failures = []
    if result.returncode <= 0:
        failures.append(f"exit code {result.returncode} (a signal is negative), "
                        "expected an error code above 0")
    if "display" not in message.lower():
        failures.append(f"stderr does not speak of the display: {message!r}")
    for failure in failures:
        print("FAIL: " + failure, file=sys.stderr)
    if not failures:
        print(f"ok: exit code {result.returncode}, message {message!r}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
