#!/usr/bin/env python3
"""porlak as a screen reader sees it, through AT-SPI on a private session bus: the
controls' names, the picked file's text as it looks (a mark alone, a duplicate code's
character alone), and a caret set through AT-SPI, as Braille routing keys do, that lands
between whole characters, so what is typed there saves as the right bytes.

usage: screen_reader.py PORLAK_BINARY"""

import os
import shutil
import subprocess
import sys
import tempfile

import dbus

from x_session import XSession, check, check_saved, test_main, wait_for

FIRST_FILE_ROW = (60, 141)  # client coordinates in the window as it first opens
# A, the byte 0x80 (no character), B, then ≒ of 0x8790, 纊 of 0xED40 and Ⅰ of 0xFA4A, whose
# characters have other, preferred codes.
ORIGINAL = b"A\x80B\x87\x90\xED\x40\xFA\x4A\r\n"
AS_IT_LOOKS = "A\ufffdB\u2252\u7e8a\u2160\n"
# "k" typed with the caret set at offset 2, before B.
SAVED = b"A\x80kB\x87\x90\xED\x40\xFA\x4A\r\n"

ACCESSIBLE = "org.a11y.atspi.Accessible"
TEXT = "org.a11y.atspi.Text"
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
    a11y = dbus.bus.BusConnection(wait_for("the AT-SPI bus", 15, a11y_address))
    x.start(["/usr/libexec/at-spi2-registryd"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return a11y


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
            a11y = start_bus(x, x.home)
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


def main():
    return test_main(__doc__, 1, lambda porlak: run(porlak) or "ok")


if __name__ == "__main__":
    sys.exit(main())
