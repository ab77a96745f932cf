"""Launch to the first drawn window: porlak against a bare Qt window with the same controls.

    startup_bench.py PORLAK BARE_WINDOW FIRST_PAINT [RUNS]

Both start on one private X display with openbox, in one folder of a few text files and
folders, taking turns (RUNS each, default 11, after one warm-up of each that is not
counted). first_paint times each start from the X server's events: the window's map and
the program's first drawing into it. Prints the medians and porlak's ratio to the bare
window."""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
from x_session import XSession  # noqa: E402


def make_folder():
    folder = tempfile.mkdtemp(prefix="porlak-startup-")
    for i in range(8):
        os.mkdir(os.path.join(folder, f"folder {i}"))
    for i in range(30):
        with open(os.path.join(folder, f"note {i:02}.txt"), "wb") as f:
            f.write(b"text\r\n" * (i + 1))
    return folder


def timed_start(session, first_paint, program, folder):
    result = subprocess.run([first_paint, program], env=session.env, cwd=folder,
                            capture_output=True, timeout=60)
    words = result.stdout.decode().split()
    if result.returncode != 0 or len(words) != 4:
        sys.exit(f"{program} did not start: {result.stderr.decode(errors='replace')}")
    return float(words[1]), float(words[3])


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)
    porlak, bare, first_paint = (os.path.abspath(a) for a in sys.argv[1:4])
    runs = int(sys.argv[4]) if len(sys.argv) == 5 else 11
    folder = make_folder()
    times = {porlak: [], bare: []}
    try:
        with XSession() as session:
            for program in times:
                timed_start(session, first_paint, program, folder)
            for _ in range(runs):
                for program in times:
                    times[program].append(timed_start(session, first_paint, program, folder))
    finally:
        shutil.rmtree(folder, ignore_errors=True)

    def median(program, which):
        return statistics.median(t[which] for t in times[program])

    print(f"{'':14}{'map ms':>10}{'paint ms':>10}   (median of {runs})")
    for name, program in (("bare window", bare), ("porlak", porlak)):
        print(f"{name:14}{median(program, 0):10.1f}{median(program, 1):10.1f}")
    print(f"{'ratio':14}{median(porlak, 0) / median(bare, 0):10.2f}"
          f"{median(porlak, 1) / median(bare, 1):10.2f}")


if __name__ == "__main__":
    main()
