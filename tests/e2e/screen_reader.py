#!/usr/bin/env python3
"""porlak as a screen reader sees it, through AT-SPI on a private session bus: the
controls' names, the picked file's text as it looks (a mark alone, a duplicate code's
character alone), and a caret set through AT-SPI, as Braille routing keys do, that lands
between whole characters, so what is typed there saves as the right bytes. Then control
characters as their pictures, screen rows and the memo's words as the text's lines and
words, the drive box's name and value and its changes told without a focus event from
the folder list, and the whole text of a 100 MB file asked for with porlak staying on
the bus.

usage: screen_reader.py PORLAK_BINARY"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import dbus

from x_session import TestFailure, XSession, check, check_saved, test_main, wait_for

FIRST_FILE_ROW = (60, 141)  # client coordinates in the window as it first opens
# A, the byte 0x80 (no character), B, then ≒ of 0x8790, 纊 of 0xED40 and Ⅰ of 0xFA4A, whose
# characters have other, preferred codes.
ORIGINAL = b"A\x80B\x87\x90\xED\x40\xFA\x4A\r\n"
AS_IT_LOOKS = "A\ufffdB\u2252\u7e8a\u2160\n"
# "k" typed with the caret set at offset 2, before B.
SAVED = b"A\x80kB\x87\x90\xED\x40\xFA\x4A\r\n"

ACCESSIBLE = "org.a11y.atspi.Accessible"
TEXT = "org.a11y.atspi.Text"
COMPONENT = "org.a11y.atspi.Component"
ACTION = "org.a11y.atspi.Action"
BOUNDARY_WORD_START, BOUNDARY_LINE_START = 1, 5  # AtspiTextBoundaryType
STATE_CHECKED, STATE_FOCUSED, STATE_SELECTED = 4, 12, 23  # AtspiStateType
RELATION_LABELLED_BY = 2  # ATSPI_RELATION_LABELLED_BY


class Node:
    """One accessible object on the AT-SPI bus."""

    def __init__(self, bus, name, path):
        self.bus, self.name, self.path = bus, name, path
        self.proxy = bus.get_object(name, path, introspect=False)

    def prop(self, interface, prop):
        return self.proxy.Get(interface, prop, dbus_interface="org.freedesktop.DBus.Properties")

    def call(self, interface, method, *args):
        return getattr(self.proxy, method)(*args, dbus_interface=interface)

    @property
    def label(self):
        return str(self.prop(ACCESSIBLE, "Name"))

    @property
    def description(self):
        return str(self.prop(ACCESSIBLE, "Description"))

    @property
    def role(self):
        return str(self.call(ACCESSIBLE, "GetRoleName"))

    def focus(self):
        """Gives the object the focus and waits until it has it."""
        self.call(COMPONENT, "GrabFocus")
        wait_for(f"{self.label!r} to take the focus", 10, lambda: self.has(STATE_FOCUSED))

    def act(self, name):
        """Does the object's action of that name, as a screen reader's command would."""
        names = [str(self.call(ACTION, "GetName", i)) for i in range(int(self.prop(ACTION, "NActions")))]
        check(name in names, f"{self.label!r} has no action {name!r}: {names}")
        self.call(ACTION, "DoAction", names.index(name))

    def has(self, state):
        return bool(int(self.call(ACCESSIBLE, "GetState")[0]) & (1 << state))

    def children(self):
        return [Node(self.bus, str(n), p) for n, p in self.call(ACCESSIBLE, "GetChildren")]

    def labelled_by(self):
        for kind, targets in self.call(ACCESSIBLE, "GetRelationSet"):
            if kind == RELATION_LABELLED_BY:
                return [Node(self.bus, str(n), p).label for n, p in targets]
        return []

    def walk(self, depth=0):
        # The lists' entries are many and are not what this test reads.
        yield self
        if depth < 12 and self.role not in ("list", "table", "combo box"):
            for child in self.children():
                yield from child.walk(depth + 1)


def start_bus(x, home):
    """A private session bus with the AT-SPI bus and registry on it; returns its address
    and the AT-SPI bus connection."""
    socket = os.path.join(home, "session-bus")
    address = f"unix:path={socket}"
    x.start(["dbus-daemon", "--session", "--nofork", "--nopidfile", f"--address={address}"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_for("the session bus", 10, lambda: os.path.exists(socket))
    x.env.update(DBUS_SESSION_BUS_ADDRESS=address, GSETTINGS_BACKEND="memory")
    x.start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    session = dbus.bus.BusConnection(address)

    def a11y_address():
        try:
            return str(session.get_object("org.a11y.Bus", "/org/a11y/bus", introspect=False)
                       .GetAddress(dbus_interface="org.a11y.Bus"))
        except dbus.DBusException:
            return None
    address = wait_for("the AT-SPI bus", 15, a11y_address)
    a11y = dbus.bus.BusConnection(address)
    x.start(["/usr/libexec/at-spi2-registryd"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return a11y, address


class EventLog:
    """The AT-SPI events on the bus, as dbus-monitor sees them: each one the path of its
    source, its kind (say "Object.TextChanged insert" or "Object.StateChanged focused"),
    its two numbers and its text."""

    def __init__(self, x, a11y, a11y_address, path):
        # porlak sends only the events that a client asked the registry for.
        registry = a11y.get_object("org.a11y.atspi.Registry", "/org/a11y/atspi/registry", introspect=False)
        for kind in ("object:", "focus:"):
            registry.RegisterEvent(kind, dbus_interface="org.a11y.atspi.Registry")
        self.path = path
        self.out = open(path, "w")
        x.start(["dbus-monitor", "--address", a11y_address,
                 "type='signal',interface='org.a11y.atspi.Event.Object'",
                 "type='signal',interface='org.a11y.atspi.Event.Focus'"], stdout=self.out,
                stderr=subprocess.DEVNULL)

    def events(self):
        self.out.flush()
        found = []
        with open(self.path, encoding="utf-8", errors="replace") as f:
            blocks = re.split(r"^(?=signal )", f.read(), flags=re.M)
        for block in blocks:
            head = re.match(r"signal time=([\d.]+).*path=([^;]+); "
                            r"interface=org\.a11y\.atspi\.Event\.(\w+); member=(\w+)", block)
            if not head:
                continue
            strings = re.findall(r'^\s+(?:variant\s+)?string "(.*)"$', block, flags=re.M) + ["", ""]
            numbers = [int(n) for n in re.findall(r"^\s+int32 (-?\d+)$", block, flags=re.M)]
            found.append({"time": float(head[1]), "path": head[2], "kind": f"{head[3]}.{head[4]} {strings[0]}",
                          "numbers": numbers[:2], "text": strings[1]})
        return found

    def last_time(self):
        events = self.events()
        return events[-1]["time"] if events else 0

    def since(self, moment, kind=None):
        return [e for e in self.events() if e["time"] > moment and (kind is None or e["kind"] == kind)]

    def focused_since(self, moment):
        """The events that told something focused after that moment."""
        return [e for e in self.since(moment, "Object.StateChanged focused") if e["numbers"][:1] == [1]]


def find_application(a11y, app):
    root = Node(a11y, "org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")

    def porlak():
        check(app.poll() is None, f"porlak exited with code {app.returncode}")
        try:
            return next((c for c in root.children() if c.label == "porlak"), None)
        except dbus.DBusException:
            return None
    return wait_for("porlak on the AT-SPI bus", 20, porlak)


def run(porlak):
    folder = tempfile.mkdtemp(prefix="porlak-a11y-")
    try:
        path = os.path.join(folder, "marks.txt")
        with open(path, "wb") as f:
            f.write(ORIGINAL)
        with XSession() as x:
            a11y, _ = start_bus(x, x.home)
            x.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
            app = x.start([porlak], cwd=folder)
            application = find_application(a11y, app)
            window = wait_for("the porlak window", 20, lambda: x.visible_windows("porlak"))[0]

            nodes = list(application.walk())
            named = {n.label: n for n in nodes}
            for name, role in (("Folders", "list"), ("Files", "list"), ("Memo", "text"),
                               ("Scroll bars", "panel")):
                check(name in named, f"no control named {name!r}; names: {sorted(named)}")
                check(named[name].role == role, f"{name!r} is a {named[name].role}, not a {role}")
                check(named[name].description, f"{name!r} has no description")
            drive = [n for n in nodes if n.role == "combo box"]
            check(len(drive) == 1 and drive[0].labelled_by() == ["Drive"],
                  f"the drive box is not labelled \"Drive\": {[d.call(ACCESSIBLE, 'GetRelationSet') for d in drive]}")
            radios = {n.label: n.description for n in nodes if n.role == "radio button"}
            check(radios.get("1") == "Both scroll bars" and radios.get("3") == "No scroll bars, lines wrap",
                  f"the radio items don't say what they choose: {radios}")
            folders = named["Folders"].children()
            check(folders and folders[0].label == "/" and folders[-1].description.endswith(os.path.basename(folder)),
                  "the folder list's entries don't tell their paths")

            x.click(window, FIRST_FILE_ROW)
            memo = named["Memo"]
            shown = wait_for("the file in the memo", 10,
                             lambda: (lambda t: t if t == AS_IT_LOOKS else None)(str(memo.call(TEXT, "GetText", 0, -1))))
            check(int(memo.prop(TEXT, "CharacterCount")) == len(AS_IT_LOOKS),
                  f"the memo counts {memo.prop(TEXT, 'CharacterCount')} characters for {shown!r}")

            memo.call("org.a11y.atspi.Component", "GrabFocus")
            memo.call(TEXT, "SetCaretOffset", 2)
            check(int(memo.prop(TEXT, "CaretOffset")) == 2, "the caret did not go to offset 2")
            x.xdotool("type", "k")
            wait_for("the typed k", 10, lambda: str(memo.call(TEXT, "GetText", 0, -1)) == "A\ufffdkB\u2252\u7e8a\u2160\n")

            x.run(["wmctrl", "-i", "-c", str(window)], check=True)
            x.answer_ok(x.save_question(), app)
        check_saved(path, SAVED)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


# A paragraph that wraps into several rows, then a line of Japanese words.
PARAGRAPH = " ".join(f"word{i}" for i in range(100))
JAPANESE = "日本語のテキストです"
BIG_MB = 100


def poll(seconds, probe):
    """probe's first truthy value within that time, or None."""
    deadline = time.monotonic() + seconds
    while not (value := probe()) and time.monotonic() < deadline:
        time.sleep(0.05)
    return value or None


def run_units(porlak):
    folder = tempfile.mkdtemp(prefix="porlak-a11y-units-")
    try:
        with open(os.path.join(folder, "a.txt"), "wb") as f:
            f.write(b"x\x00y\x1bz\tw\r\n")
        with open(os.path.join(folder, "b.txt"), "wb") as f:
            f.write((PARAGRAPH + "\r\n" + JAPANESE + "\r\n").encode("cp932"))
        line = ("日本語のテキスト" * 60 + "\r\n").encode("cp932")
        with open(os.path.join(folder, "c.txt"), "wb") as f:
            f.write(line * (BIG_MB * 1_000_000 // len(line)))
        with XSession() as x:
            a11y, address = start_bus(x, x.home)
            log = EventLog(x, a11y, address, os.path.join(x.home, "events.log"))
            x.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
            app = x.start([porlak], cwd=folder)
            application = find_application(a11y, app)
            window = wait_for("the porlak window", 20, lambda: x.visible_windows("porlak"))[0]
            x.activate(window)
            nodes = list(application.walk())
            named = {n.label: n for n in nodes}
            memo = named["Memo"]

            # Rows wrap from the start; the first file is clicked, the others picked with Down.
            three = next(n for n in nodes if n.role == "radio button" and n.label == "3")
            three.act("SetFocus")
            x.xdotool("key", "space")
            wait_for("rows to wrap", 10, lambda: three.has(STATE_CHECKED))
            x.click(window, FIRST_FILE_ROW)
            controls = "x\u2400y\u241bz\tw\n"
            shown = wait_for("the first file", 10, lambda: str(memo.call(TEXT, "GetText", 0, -1)))
            check(shown == controls, f"the control characters read {shown!r}")

            x.xdotool("key", "Down")
            wait_for("the paragraph", 10, lambda: str(memo.call(TEXT, "GetText", 0, 9)) == PARAGRAPH[:9])
            row, start, end = memo.call(TEXT, "GetTextAtOffset", 0, BOUNDARY_LINE_START)
            check(start == 0 and 0 < end < len(PARAGRAPH) and PARAGRAPH.startswith(str(row)),
                  f"the first row of a wrapped line reads {row!r} ({start}, {end})")
            after, start, _ = memo.call(TEXT, "GetTextAtOffset", end, BOUNDARY_LINE_START)
            check(start == end and PARAGRAPH[end:].startswith(str(after)), f"the second row reads {after!r}")
            japanese_at = len(PARAGRAPH) + 1
            word, start, end = memo.call(TEXT, "GetTextAtOffset", japanese_at + 1, BOUNDARY_WORD_START)
            check((str(word), start - japanese_at) == ("日本語", 0), f"the first word reads {word!r}")

            before = len(log.events())
            x.xdotool("key", "Down")
            wait_for("the big file", 60, lambda: int(memo.prop(TEXT, "CharacterCount")) > 40_000_000)
            try:
                whole = str(memo.call(TEXT, "GetText", 0, -1))
            except dbus.DBusException as e:
                raise TestFailure(f"asked for the whole text, porlak left the bus: {e.get_dbus_message()}")
            check(len(whole) == 1 << 20 and whole.startswith("日本語"),
                  f"the whole text read {len(whole)} characters")
            told = log.events()[before:]
            check(max(len(e["text"]) for e in told) <= 4096, "an event told more than 4096 characters")
            check(find_application(a11y, app).label == "porlak", "porlak left the bus")
            line_start = 481 * 90_000  # a line of the file, far past the first million characters
            far = str(memo.call(TEXT, "GetText", line_start, line_start + 3))
            check(far == "日本語", f"the text far into the file reads {far!r}")

            # The drive box reads as the drive it shows and tells a change of it, while the
            # folder list that follows it tells no focus; Tab into the list names its folder.
            drive = next(n for n in nodes if n.role == "combo box")
            drive_text = lambda: str(drive.call(TEXT, "GetText", 0, -1))  # noqa: E731
            shown = drive.label
            check(shown and drive_text() == shown, f"the drive box reads {drive_text()!r}, not {shown!r}")
            drive.focus()
            moment = log.last_time()
            for key in ("Home", "End"):
                x.xdotool("key", key)
                if poll(5, lambda: drive_text() != shown):
                    break
            now = drive_text()
            check(now != shown, f"Home and End left the drive box on {shown!r}")
            check(poll(5, lambda: [e for e in log.since(moment, "Object.TextChanged insert")
                                   if e["path"] == drive.path and e["text"] == now]),
                  f"the change to {now!r} was not told")
            strays = [Node(a11y, application.name, e["path"]).label for e in log.focused_since(moment)
                      if e["path"] != drive.path]
            check(not strays, f"focus told from outside the drive box: {strays}")
            moment = log.last_time()
            x.xdotool("key", "Tab")
            told = wait_for("an entry told focused", 5, lambda: [
                Node(a11y, application.name, e["path"]) for e in log.focused_since(moment)
                if Node(a11y, application.name, e["path"]).role == "list item"])[-1]
            check(told.has(STATE_SELECTED), f"Tab into the folder list told {told.label!r}, not the current folder")

            memo.focus()
            moment = log.last_time()
            x.xdotool("key", "shift+F10")
            wait_for("the memo's menu told", 5, lambda: [
                e for e in log.focused_since(moment) if Node(a11y, application.name, e["path"]).role == "menu item"])
            x.xdotool("key", "Escape")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    return test_main(__doc__, 1, lambda porlak: run(porlak) or run_units(porlak) or "ok")


if __name__ == "__main__":
    sys.exit(main())
