"""Fresh user folders and runs of the unchanged client binary on a Linux desktop."""
import re
import tempfile
from pathlib import Path

from .. import sandbox
from ..program import Program, executable_from_env
from .x11 import X11

BINARY_ENV = "ORVELA_CLIENT"
PROFILE_FOLDER = "com.tarvik.orvela2"

# Read by GTK, not by the client: the accessibility bridge stays off unless a
# test needs it (pass tuning={}); it only adds start-up work here.
DISPLAY_TUNING = {"NO_AT_BRIDGE": "1"}

# The bus proxy that the engine starts beside sandboxed pages writes to the
# client's stderr, and warns when a page's process hangs up on it mid-message,
# as one may when the client ends just after a page connected. It is always
# process 2 of its own sandbox, which the client never is.
_SANDBOX_PROXY_WARNING = re.compile(
    rb"\n?(?:\*\* \(process:2\): WARNING \*\*: [0-9:.]+: Error writing credentials to socket: [^\n]*"
    rb"|\(process:2\): GLib-GIO-WARNING \*\*: [0-9:.]+: Socket check failed)\n")


# The toolkit's print dialog looks for printers on the system bus, which the
# sandbox has none of, and warns when assistive technology reads its tabs.
_PRINT_DIALOG_NOISE = re.compile(
    rb"\n?(?:\*\* )?\([^)]*\): (?:WARNING \*\*: [0-9:.]+: Couldn't connect to D-Bus system bus[^\n]*"
    rb"|Gtk-CRITICAL \*\*: [0-9:.]+: gtk_notebook_get_tab_label: assertion 'list != NULL' failed)\n")


def without_print_dialog_noise(stderr: bytes) -> bytes:
    """A client's stderr without what the print dialog writes (for Program.end())."""
    return _PRINT_DIALOG_NOISE.sub(b"", stderr)


def binary_from_env() -> Path:
    """The client under test, from $ORVELA_CLIENT."""
    return executable_from_env(BINARY_ENV, "tarvik-orvela2")


class Profile:
    """A new user's HOME and XDG folders; XDG_DATA_HOME is deliberately not under HOME.

    XDG_RUNTIME_DIR is a new folder on the sandbox's own file system, whose
    path is as short as a login's /run/user/UID is: the accessibility bridge
    and the sandboxed pages' bus proxy make sockets there, and a socket's path
    has at most 107 bytes. `runtime` names another folder.
    """

    def __init__(self, root: Path, runtime: Path | None = None):
        self.root = Path(root)
        self.home = self.root / "home"
        self.data = self.root / "xdg-data"
        self.config = self.root / "xdg-config"
        self.cache = self.root / "xdg-cache"
        self.runtime = Path(runtime) if runtime else \
            Path(tempfile.mkdtemp(prefix="rt", dir=sandbox.current().state))
        for folder in (self.home, self.data, self.config, self.cache):
            folder.mkdir(parents=True, exist_ok=True)
        self.runtime.mkdir(mode=0o700, parents=True, exist_ok=True)
        self.runtime.chmod(0o700)

    @property
    def client_folder(self) -> Path:
        """Where the client keeps its web-view profile."""
        return self.data / PROFILE_FOLDER

    @property
    def env(self):
        return {"HOME": str(self.home), "XDG_DATA_HOME": str(self.data),
                "XDG_CONFIG_HOME": str(self.config), "XDG_CACHE_HOME": str(self.cache),
                "XDG_RUNTIME_DIR": str(self.runtime)}


class Client(Program):
    """One client process with a clean environment: the profile's folders, the
    session's variables, `tuning`, and `env` on top.

    Output goes to files in `logdir` (default: the profile's root folder), or
    to ours with capture=False.
    """

    def __init__(self, binary: Path, profile: Profile, session_env, args=(), logdir=None,
                 tuning=DISPLAY_TUNING, capture=True, env=None):
        super().__init__(
            binary, {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", **tuning, **profile.env,
                     **{k: v for k, v in session_env.items() if v is not None}, **(env or {})},
            profile.home, logdir or profile.root, args, capture)
        self.profile = profile

    @property
    def stderr(self) -> bytes:
        """What the client wrote to stderr, without the sandbox bus proxy's warnings."""
        return _SANDBOX_PROXY_WARNING.sub(b"", super().stderr)

    def can_close(self):
        return bool(self.env.get("DISPLAY"))

    def ask_to_close(self):
        """What a user does on its X display: closes each of its windows with the
        title-bar button, the newest (a dialog, a popup) first."""
        display = self.env.get("DISPLAY")
        if not display:
            raise AssertionError("not on an X display: pass close= to end()")
        with X11(display) as x11:
            for window in reversed(x11.client_windows()):
                if x11.pid_of(window) == self.pid:
                    x11.request_close(window)
