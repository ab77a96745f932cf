"""A private X display (Xvfb) with openbox as window manager, and the small
polling helpers a test needs to drive real windows on it.

Every wait is bounded; everything started here is stopped on exit, also after a
failure, so a broken run never leaves an X server behind."""

import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

TOOLS = ("Xvfb", "openbox", "xdotool", "xwininfo", "xprop", "import", "xclip", "wmctrl", "dbus-daemon")
POLL_SECONDS = 0.02


class TestFailure(Exception):
    pass


class TestSkipped(Exception):
    """The machine can't give what the test needs; the test exits with SKIP_CODE, which
    its CTest entry names as SKIP_RETURN_CODE."""


SKIP_CODE = 77


def check(condition, message):
    if not condition:
        raise TestFailure(message)


def check_saved(path, expected, shown=repr):
    """The file must hold exactly the expected bytes; a difference is shown with shown."""
    with open(path, "rb") as f:
        saved = f.read()
    check(saved == expected, f"saved bytes\n  {shown(saved)}\nexpected\n  {shown(expected)}")


def test_main(doc, arguments, run):
    """Calls run with the command line's arguments (as absolute paths) and reports as a
    test does; run returns what to print when all went well."""
    if len(sys.argv) != arguments + 1:
        sys.exit(doc)
    try:
        done = run(*(os.path.abspath(a) for a in sys.argv[1:]))
    except TestSkipped as reason:
        print(f"SKIP: {reason}")
        return SKIP_CODE
    except TestFailure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        return 1
    print(done)
    return 0


def require_tools():
    missing = [t for t in TOOLS if shutil.which(t) is None]
    if missing:
        raise TestFailure("missing tools: " + " ".join(missing)
                          + " (run scripts/install-deps.sh --test)")


def wait_for(what, seconds, probe):
    """Calls probe until it returns something truthy; returns that value."""
    deadline = time.monotonic() + seconds
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TestFailure(f"timed out after {seconds} s waiting for {what}")
        time.sleep(POLL_SECONDS)


def stop(process, seconds=5):
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(seconds)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait(seconds)


class XSession:
    """Use as a context manager; `env` is the environment for programs on the display."""

    def __init__(self, screen="1024x768x24"):
        self.screen = screen
        self.processes = []
        self.home = None
        self.env = None

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *_):
        for process in reversed(self.processes):
            stop(process)
        if self.home:
            shutil.rmtree(self.home, ignore_errors=True)
        return False

    def _start(self):
        require_tools()
        # A home of its own keeps openbox's and Qt's caches out of the user's.
        self.home = tempfile.mkdtemp(prefix="porlak-x-home-")
        runtime = os.path.join(self.home, "runtime")
        os.mkdir(runtime, 0o700)
        display = self._start_xvfb()
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "SESSION_MANAGER")}
        self.env.update(DISPLAY=f":{display}", HOME=self.home, XDG_RUNTIME_DIR=runtime,
                        XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                        XDG_CACHE_HOME=os.path.join(self.home, "cache"))
        # A session bus, as a desktop session has. Without one, the first program to ask for
        # it (Qt's accessibility bridge does, at the first control's text) forks to launch
        # one for the display, and under AddressSanitizer such a fork of a program with
        # threads can hang before it runs the launcher, and the program with it.
        bus = self.start(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1",
                          f"--address=unix:path={os.path.join(runtime, 'bus')}"], stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL)
        # Printed once the bus listens; nothing if the daemon fails.
        address = bus.stdout.readline().decode().strip()
        if not address:
            raise TestFailure("dbus-daemon did not start a session bus")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        self.start(["openbox", "--sm-disable"])
        wait_for("openbox to manage the screen", 15,
                 lambda: "window id" in self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]))

    def _start_xvfb(self):
        # -displayfd lets the server pick a free display and tell us when it is ready.
        read_end, write_end = os.pipe()
        try:
            self.processes.append(subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.screen,
                 "-nolisten", "tcp", "-noreset"],
                pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            os.close(write_end)
            write_end = -1
            number = b""
            deadline = time.monotonic() + 15
            while not number.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([read_end], [], [], left)[0]:
                    raise TestFailure("Xvfb did not report a display within 15 s")
                chunk = os.read(read_end, 16)
                if not chunk:
                    raise TestFailure("Xvfb exited before reporting a display")
                number += chunk
            return int(number)
        finally:
            os.close(read_end)
            if write_end >= 0:
                os.close(write_end)

    def start(self, argv, **kwargs):
        """Starts a program on the display; it is stopped when the session ends."""
        process = subprocess.Popen(argv, env=self.env, **kwargs)
        self.processes.append(process)
        return process

    def run(self, argv, input=None, check=False, seconds=10):
        """Runs a short command on the display and returns its stdout as text."""
        result = subprocess.run(argv, env=self.env, input=input, capture_output=True,
                                timeout=seconds)
        if check and result.returncode != 0:
            raise TestFailure(f"{' '.join(argv)} failed: {result.stderr.decode(errors='replace')}")
        return result.stdout.decode(errors="replace")

    def xdotool(self, *args):
        return self.run(["xdotool", *args], check=True)

    def visible_windows(self, title):
        """Ids of the mapped windows whose title is exactly `title`."""
        out = self.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"])
        return [int(w) for w in out.split()]

    def window_info(self, window):
        """xwininfo's fields of one window, keyed by their labels."""
        info = {}
        for line in self.run(["xwininfo", "-id", str(window)], check=True).splitlines():
            key, sep, value = line.strip().partition(": ")
            if sep:
                info[key] = value
        return info

    def activate(self, window):
        def active():
            if self.active_window() == window:
                return True
            self.run(["xdotool", "windowactivate", str(window)])
            return False
        wait_for(f"window {window} to take the focus", 10, active)

    def click(self, window, point, button="1"):
        """Clicks at a point in a window's client coordinates."""
        self.xdotool("mousemove", "--window", str(window), str(point[0]), str(point[1]), "click", button)

    def save_question(self):
        """Waits for porlak's "save" question; returns its window."""
        boxes = wait_for('the "save" question', 10, lambda: self.visible_windows("save"))
        check(len(boxes) == 1, f"{len(boxes)} question boxes")
        return boxes[0]

    def answer_ok(self, box, app):
        """Answers the question with OK and waits for porlak to end well."""
        self.activate(box)
        self.xdotool("key", "Return")
        try:
            code = app.wait(10)
        except subprocess.TimeoutExpired:
            raise TestFailure("porlak still runs 10 s after OK to the save question")
        check(code == 0, f"porlak ended with exit code {code}")

    def active_window(self):
        out = self.run(["xdotool", "getactivewindow"]).strip()
        return int(out) if out.isdigit() else None

    def cardinals(self, window, prop):
        """The 32-bit values of a window property (empty when it is not set)."""
        out = self.run(["xprop", "-id", str(window), "-f", prop, "32c", " = $0+\n", prop])
        _, sep, values = out.partition(" = ")
        return [int(v) for v in values.replace(",", " ").split()] if sep else []

    def screenshot(self, path):
        self.run(["import", "-window", "root", path], check=True, seconds=30)

    def clipboard(self):
        result = subprocess.run(["xclip", "-o", "-selection", "clipboard", "-target", "UTF8_STRING"],
                                env=self.env, capture_output=True, timeout=10)
        return result.stdout.decode("utf-8", errors="replace") if result.returncode == 0 else None

    def set_clipboard(self, text):
        """Offers `text` on the clipboard until another program takes it over."""
        owner = self.start(["xclip", "-quiet", "-i", "-selection", "clipboard",
                            "-target", "UTF8_STRING"],
                           stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
        owner.stdin.write(text.encode("utf-8"))
        owner.stdin.close()
        wait_for("the clipboard to hold the new text", 10, lambda: self.clipboard() == text)
