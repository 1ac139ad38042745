"""A private Wayland desktop: weston's headless backend and a session bus.

No X server: a client started with `env` (no DISPLAY) can only reach the
compositor. Headless weston has no input seat, so there is no keyboard or
pointer to drive; accessibility (AT-SPI over the session bus) is the way in.
"""
import re
from dataclasses import dataclass, field
from pathlib import Path

from ..limits import X_START
from ..waiting import wait_until
from .session import DesktopSession

OUTPUT = (1920, 1080)
SOCKET = "wayland-e2e"

# The compositor's protocol log (scope "proto"), one message a line:
# "[2026-01-01 12:00:00.000][proto] client 0x5581 rq xdg_toplevel@14.set_title("x")".
_MESSAGE = re.compile(r"^\[[^\]]*\]\[proto\] client (\S+) (rq|ev) (\w+)@(\d+)\.(\w+)\((.*)\)$")
# Criticals that GTK (in the client and the web process) prints on a display
# without an input seat, whatever the program does.
_NO_SEAT_CRITICAL = re.compile(
    r"^\(\S+:\d+\): Gdk-CRITICAL \*\*: [\d:.]+: gdk_(?:seat|device)_\w+: assertion '.*' failed$")
# GTK in a sandboxed page's process asks the desktop portal for its settings,
# as sandboxed GTK programs do; this session runs no portal.
_NO_PORTAL_WARNING = re.compile(
    r"^\(WebKitWebProcess:2\): Gdk-WARNING \*\*: [\d:.]+: Failed to read portal settings: "
    r"GDBus\.Error:org\.freedesktop\.DBus\.Error\.ServiceUnknown: .*$")


class WaylandSession(DesktopSession):
    """Context manager; `env` is what a client needs to join.

    `runtime` is the session's XDG_RUNTIME_DIR, weston's and its clients' as
    in a login, where clients find the display by its socket's name; the
    socket's path must stay under 108 bytes, so pass a short folder.
    """

    def __init__(self, workdir: Path, runtime: Path, output=OUTPUT):
        super().__init__(workdir)
        self.runtime = Path(runtime)
        self.output = output
        self.socket = self.runtime / SOCKET

    @property
    def env(self):
        return {"WAYLAND_DISPLAY": SOCKET, "XDG_RUNTIME_DIR": str(self.runtime),
                "DBUS_SESSION_BUS_ADDRESS": self.bus_address}

    def _start(self):
        self.runtime.mkdir(mode=0o700, parents=True, exist_ok=True)
        self.runtime.chmod(0o700)
        self._start_compositor()
        self._start_bus(env=self._private_env())

    def _private_env(self):
        home = self.workdir / "home"
        home.mkdir(exist_ok=True)
        return {"PATH": "/usr/bin:/bin", "HOME": str(home), "LANG": "C.UTF-8",
                "XDG_RUNTIME_DIR": str(self.runtime), "XDG_CONFIG_HOME": str(home / ".config")}

    def _start_compositor(self):
        width, height = self.output
        process = self._spawn(["weston", "--backend=headless-backend.so", f"--socket={SOCKET}",
                               f"--width={width}", f"--height={height}", "--idle-time=0",
                               "--no-config", "--logger-scopes=log,proto",
                               f"--log={self.log_path}"],
                              env=self._private_env())

        # The socket is made once the compositor listens; clients wait for
        # the shell on their own.
        def listening():
            if process.poll() is not None:
                raise RuntimeError(f"weston exited with {process.returncode}: "
                                   f"{self.compositor_log(3000)}")
            return self.socket.is_socket()

        wait_until(listening, X_START, "weston's socket")

    @property
    def log_path(self):
        return self.workdir / "compositor.log"

    def compositor_log(self, limit=None):
        """weston's log with its protocol messages (all of it, or the tail)."""
        text = self.log_path.read_text(errors="replace") if self.log_path.exists() else ""
        return text if limit is None else text[-limit:]


@dataclass
class Toplevel:
    """One xdg_toplevel as the compositor saw it."""
    client: str
    requests: list = field(default_factory=list)    # (name, arguments), in order
    configures: list = field(default_factory=list)  # (width, height) the compositor asked for

    def arguments(self, request):
        return [arguments for name, arguments in self.requests if name == request]


def toplevels(log: str):
    """Every xdg_toplevel in the compositor's protocol log, in order of creation."""
    found = []
    live = {}  # (client, object id) -> Toplevel; ids are reused after a destroy
    for line in log.splitlines():
        match = _MESSAGE.match(line)
        if not match:
            continue
        client, direction, interface, object_id, message, arguments = match.groups()
        if interface != "xdg_toplevel":
            continue
        key = (client, object_id)
        if key not in live:
            live[key] = Toplevel(client)
            found.append(live[key])
        toplevel = live[key]
        if direction == "rq":
            toplevel.requests.append((message, arguments))
            if message == "destroy":
                del live[key]
        elif message == "configure":
            width, height = (int(v) for v in arguments.split(",")[:2])
            toplevel.configures.append((width, height))
    return found


def program_warnings(stderr: str):
    """Lines of a client's stderr besides the no-seat criticals, the no-portal
    warning (and GLib's blank line before each)."""
    return [line for line in stderr.splitlines()
            if line.strip() and not any(known.match(line)
                                        for known in (_NO_SEAT_CRITICAL, _NO_PORTAL_WARNING))]
