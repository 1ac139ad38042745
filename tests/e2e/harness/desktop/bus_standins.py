"""Stand-ins for the desktop's notification service and file manager on a test's session bus.

An agent process (this module run with -m) owns org.freedesktop.Notifications
and org.freedesktop.FileManager1 on the X session's bus and records every
call to them, one JSON line per call; told so on its stdin, it emits
ActionInvoked as if the user had clicked a notice's action. Without it the
bus has no notification service at all (none is installed to be started).
"""
import json
import os
import select
import subprocess
import sys
import time
from dataclasses import dataclass
from pathlib import Path

from ..limits import COMMAND, TEARDOWN
from ..waiting import wait_until

_HARNESS_PARENT = Path(__file__).resolve().parents[2]
NOTIFICATIONS = "org.freedesktop.Notifications"
FILE_MANAGER = "org.freedesktop.FileManager1"


@dataclass(frozen=True)
class Notice:
    """One Notify call, with the id the stand-in answered."""
    id: int
    app_name: str
    replaces_id: int
    app_icon: str
    summary: str
    body: str
    actions: tuple  # (key, caption) pairs
    hints: dict
    timeout: int


class DesktopBus:
    """Agent on the session bus of `session_env` (XSession.env); files live in `folder`.

    `markup` says whether the stand-in claims the "body-markup" capability,
    under which a client must escape "&" and "<" in a notice's body.
    """

    def __init__(self, session_env, folder: Path, markup=True):
        folder.mkdir(parents=True, exist_ok=True)
        self.record = folder / "calls.jsonl"
        self._log = folder / "agent.log"
        env = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", "PYTHONPATH": str(_HARNESS_PARENT),
               "PYTHONDONTWRITEBYTECODE": "1", "PYTHONUNBUFFERED": "1",
               **{k: v for k, v in session_env.items() if v is not None}}
        with open(self._log, "wb") as log:
            self._agent = subprocess.Popen(
                [sys.executable, "-m", __name__, str(self.record),
                 "markup" if markup else "plain"],
                env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=log)

    def __enter__(self):
        try:
            self._wait_ready()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *_exc):
        self.close()

    def close(self):
        if self._agent.poll() is None:
            self._agent.stdin.close()  # the agent ends at the end of its input
            try:
                self._agent.wait(TEARDOWN)
            except subprocess.TimeoutExpired:
                self._agent.kill()
                self._agent.wait(TEARDOWN)

    def _wait_ready(self):
        deadline = time.monotonic() + COMMAND
        line = b""
        while not line.endswith(b"\n"):
            remaining = deadline - time.monotonic()
            if remaining <= 0 or not select.select([self._agent.stdout], [], [], remaining)[0]:
                raise TimeoutError(f"the desktop stand-ins did not start in {COMMAND}s")
            chunk = os.read(self._agent.stdout.fileno(), 256)
            if not chunk:
                raise RuntimeError(f"the desktop stand-ins exited: {self._log.read_text()}")
            line += chunk
        if line.strip() != b"ready":
            raise RuntimeError(f"the desktop stand-ins said {line!r}: {self._log.read_text()}")

    def calls(self):
        if not self.record.exists():
            return []
        return [json.loads(line) for line in self.record.read_text().splitlines()]

    def notices(self, summary=None):
        """Every Notify call so far, in order; only those with `summary` if given."""
        found = []
        for call in self.calls():
            if call["method"] != "Notify":
                continue
            app_name, replaces_id, icon, title, body, actions, hints, timeout = call["args"]
            notice = Notice(call["id"], app_name, replaces_id, icon, title, body,
                            tuple(zip(actions[::2], actions[1::2])), hints, timeout)
            if summary is None or notice.summary == summary:
                found.append(notice)
        return found

    def wait_notices(self, summary, count, timeout, unless=None):
        """Waits until `count` notices with `summary` arrived; returns them."""
        def arrived():
            found = self.notices(summary)
            return found if len(found) >= count else None
        return wait_until(arrived, timeout, f"{count} notice(s) {summary!r}", unless=unless)

    def shown_items(self):
        """The URI lists of every ShowItems call so far."""
        return [call["args"][0] for call in self.calls() if call["method"] == "ShowItems"]

    def invoke(self, notice_id, action):
        """Emits ActionInvoked, as a click on the notice's action would."""
        self._agent.stdin.write((json.dumps([notice_id, action]) + "\n").encode())
        self._agent.stdin.flush()


# The agent: runs in its own process with the session bus in its environment.

_INTERFACES = {
    NOTIFICATIONS: ("/org/freedesktop/Notifications", """
<node><interface name="org.freedesktop.Notifications">
  <method name="GetCapabilities"><arg type="as" direction="out"/></method>
  <method name="Notify">
    <arg type="s"/><arg type="u"/><arg type="s"/><arg type="s"/><arg type="s"/>
    <arg type="as"/><arg type="a{sv}"/><arg type="i"/><arg type="u" direction="out"/>
  </method>
  <method name="CloseNotification"><arg type="u"/></method>
  <method name="GetServerInformation">
    <arg type="s" direction="out"/><arg type="s" direction="out"/>
    <arg type="s" direction="out"/><arg type="s" direction="out"/>
  </method>
  <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
</interface></node>"""),
    FILE_MANAGER: ("/org/freedesktop/FileManager1", """
<node><interface name="org.freedesktop.FileManager1">
  <method name="ShowFolders"><arg type="as"/><arg type="s"/></method>
  <method name="ShowItems"><arg type="as"/><arg type="s"/></method>
  <method name="ShowItemProperties"><arg type="as"/><arg type="s"/></method>
</interface></node>"""),
}


def _agent(record, markup):
    from gi.repository import Gio, GLib

    bus = Gio.DBusConnection.new_for_address_sync(
        os.environ["DBUS_SESSION_BUS_ADDRESS"],
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
        | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
    capabilities = ["body", "actions"] + (["body-markup"] if markup else [])
    last_id = 0

    def write(entry):
        fd = os.open(record, os.O_WRONLY | os.O_APPEND | os.O_CREAT, 0o600)
        try:
            os.write(fd, (json.dumps(entry, ensure_ascii=False) + "\n").encode())
        finally:
            os.close(fd)

    def on_call(_bus, _sender, _path, _interface, method, parameters, invocation):
        nonlocal last_id
        args = parameters.unpack()
        if method == "GetCapabilities":
            return invocation.return_value(GLib.Variant("(as)", (capabilities,)))
        if method == "GetServerInformation":
            return invocation.return_value(GLib.Variant("(ssss)", ("stand-in", "e2e", "0", "1.2")))
        entry = {"method": method, "args": list(args)}
        reply = None
        if method == "Notify":
            if args[1]:
                entry["id"] = args[1]
            else:
                last_id += 1
                entry["id"] = last_id
            reply = GLib.Variant("(u)", (entry["id"],))
        write(entry)
        invocation.return_value(reply)

    for name, (path, xml) in _INTERFACES.items():
        bus.register_object(path, Gio.DBusNodeInfo.new_for_xml(xml).interfaces[0], on_call, None, None)
        owned = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                              "RequestName", GLib.Variant("(su)", (name, 4)),  # 4: do not queue
                              GLib.VariantType("(u)"), Gio.DBusCallFlags.NONE, -1, None).unpack()[0]
        if owned != 1:  # 1: primary owner
            print(f"cannot own {name}: {owned}", flush=True)
            return 1

    loop = GLib.MainLoop()

    def on_input(_fd, _condition):
        line = sys.stdin.buffer.readline()
        if not line:
            loop.quit()
            return False
        notice_id, action = json.loads(line)
        bus.emit_signal(None, "/org/freedesktop/Notifications", NOTIFICATIONS, "ActionInvoked",
                        GLib.Variant("(us)", (notice_id, action)))
        return True

    GLib.io_add_watch(sys.stdin.fileno(), GLib.PRIORITY_DEFAULT, GLib.IOCondition.IN | GLib.IOCondition.HUP,
                      on_input)
    print("ready", flush=True)
    loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(_agent(sys.argv[1], sys.argv[2] == "markup"))
