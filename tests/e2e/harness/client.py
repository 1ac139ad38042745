"""Fresh user folders and runs of the unchanged client binary."""
import os
import re
import signal
import subprocess
import tempfile
import time
from pathlib import Path

from . import sandbox
from .limits import TEARDOWN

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


def executable_from_env(variable, name) -> Path:
    """The program `name` from $`variable`, which must hold its absolute path."""
    value = os.environ.get(variable, "")
    path = Path(value)
    if not value or not path.is_absolute():
        raise RuntimeError(f"set {variable} to the absolute path of {name}")
    if not os.access(path, os.X_OK):
        raise RuntimeError(f"{variable}={value} is not an executable file")
    return path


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


class Client:
    """One client process with a clean environment.

    Output goes to files in `logdir` (see stdout/stderr), or to ours with capture=False;
    `env` adds to the environment.
    """

    def __init__(self, binary: Path, profile: Profile, session_env, args=(), logdir=None,
                 tuning=DISPLAY_TUNING, capture=True, env=None):
        self.binary = Path(binary)
        self.profile = profile
        self.args = list(args)
        self.env = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", **tuning, **profile.env,
                    **{k: v for k, v in session_env.items() if v is not None}, **(env or {})}
        self.logdir = Path(logdir or profile.root)
        self.capture = capture
        self.process = None
        self.started_at = None

    def start(self):
        self.logdir.mkdir(parents=True, exist_ok=True)
        name = f"client-{len(list(self.logdir.glob('client-*.stdout')))}"
        self.stdout_path = self.logdir / f"{name}.stdout"
        self.stderr_path = self.logdir / f"{name}.stderr"
        with open(self.stdout_path, "wb") as out, open(self.stderr_path, "wb") as err:
            self.started_at = time.monotonic()
            # Own process group, so kill() also catches the web view's helpers.
            self.process = subprocess.Popen(
                [str(self.binary), *self.args], env=self.env, cwd=self.profile.home,
                stdin=subprocess.DEVNULL, stdout=out if self.capture else None,
                stderr=err if self.capture else None, start_new_session=True)
        return self

    @property
    def pid(self):
        return self.process.pid

    def running(self):
        return self.process.poll() is None

    def gone(self):
        """Why waiting for this client is pointless (it exited), or None."""
        status = self.process.poll()
        return None if status is None else f"the client exited with status {status}"

    def wait(self, timeout):
        """Exit status; raises subprocess.TimeoutExpired if still running after `timeout`."""
        return self.process.wait(timeout)

    @property
    def stdout(self) -> bytes:
        return self.stdout_path.read_bytes()

    @property
    def stderr(self) -> bytes:
        """What the client wrote to stderr, without the sandbox bus proxy's warnings."""
        return _SANDBOX_PROXY_WARNING.sub(b"", self.stderr_path.read_bytes())

    def diagnostics(self, limit=3000):
        """Exit status and the tail of the captured output, for failure reports."""
        status = self.process.poll() if self.process else None
        return (f"client {self.args} exit status {status}\n"
                f"stdout: {self.stdout.decode(errors='replace')[-limit:]}\n"
                f"stderr: {self.stderr.decode(errors='replace')[-limit:]}")

    def kill(self):
        """Ends the client and anything left in its process group."""
        if self.process is None:
            return
        try:
            os.killpg(self.process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        try:
            self.process.wait(TEARDOWN)
        except subprocess.TimeoutExpired:
            pass
