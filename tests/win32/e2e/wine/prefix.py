"""A fresh Wine prefix per module, with its wineserver started in the test's namespace."""
import os
import pwd
import re
import shutil
import subprocess
import tempfile
from pathlib import Path, PureWindowsPath

from harness.desktop.x11 import X11
from harness.limits import COMMAND, TEARDOWN
from harness.program import Program

PREFIXES_ENV = "ORVELA_WINE_PREFIXES"
# A prefix holds ~700 MB of the system's DLLs: more than the sandbox's tmpfs.
DEFAULT_PREFIXES = Path("/var/tmp")
BOOT = 120  # a new prefix is ready (3-10 s usually)

# No Mono or Gecko installer prompts; Wine's own debug output off.
BASE_ENV = {"WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml="}


# Wine's own report when a process ends while another of its threads is
# talking to the wineserver (the update check's, say); Windows has no such line.
# The process may die halfway through the line.
_WINE_EXIT_RACE = re.compile(rb"^wine client error:[0-9a-f]+:[^\n]*(?:\n|$)", re.M)
# Wine's TLS (its schannel on GnuTLS) on a handshake it refuses, past WINEDEBUG:
# the client has no GnuTLS of its own.
_WINE_TLS_ERROR = re.compile(rb"^GnuTLS error: [^\n]*\n", re.M)


class WineProgram(Program):
    """A program run through /usr/bin/wine; `stderr` leaves out Wine's own exit-race
    and TLS lines. With WINEDEBUG=-all Wine writes nothing else there: the rest is
    the program's."""

    @property
    def stderr(self) -> bytes:
        return _WINE_TLS_ERROR.sub(b"", _WINE_EXIT_RACE.sub(b"", super().stderr))

    def can_close(self):
        return bool(self.env.get("DISPLAY"))

    def ask_to_close(self):
        """The title-bar button of each of its windows, newest (a dialog) first: the
        window manager asks, Wine turns it into WM_CLOSE."""
        with X11(self.env["DISPLAY"]) as x11:
            for window in reversed(x11.client_windows()):
                if x11.pid_of(window) == self.pid:
                    x11.request_close(window)


def windows_path(path: Path) -> str:
    """The path as Wine's programs see it through the Z: drive."""
    return str(PureWindowsPath("Z:\\", *Path(path).resolve().parts[1:]))


class WinePrefix:
    """Context manager: a new prefix booted for `session_env` (DISPLAY and bus),
    its wineserver kept running until exit, then everything deleted.

    Wine's programs get `env` with PATH starting at `path_first` (where a
    stand-in xdg-open lives), LANG zh_CN.UTF-8 (so its dialogs pick CJK
    fonts) and a HOME of their own.
    """

    def __init__(self, workdir: Path, session_env, path_first: Path):
        self.workdir = Path(workdir)
        self.session_env = dict(session_env)
        self.path_first = Path(path_first)
        self.root = None
        self._server = None

    @property
    def user(self):
        return pwd.getpwuid(os.getuid()).pw_name

    @property
    def drive_c(self) -> Path:
        return self.root / "drive_c"

    @property
    def local_app_data(self) -> str:
        """FOLDERID_LocalAppData as the client sees it."""
        return f"C:\\users\\{self.user}\\AppData\\Local"

    def local_app_data_folder(self, name) -> Path:
        return self.drive_c / "users" / self.user / "AppData" / "Local" / name

    @property
    def env(self):
        home = self.workdir / "home"
        home.mkdir(parents=True, exist_ok=True)
        return {**BASE_ENV, "WINEPREFIX": str(self.root), "HOME": str(home),
                "PATH": f"{self.path_first}:/usr/bin:/bin", "LANG": "zh_CN.UTF-8",
                **{k: v for k, v in self.session_env.items() if v is not None}}

    def __enter__(self):
        self.workdir.mkdir(parents=True, exist_ok=True)
        base = Path(os.environ.get(PREFIXES_ENV) or DEFAULT_PREFIXES)
        base.mkdir(parents=True, exist_ok=True)
        self.root = Path(tempfile.mkdtemp(prefix="orvela-wine-", dir=base))
        try:
            self._boot()
        except BaseException:
            self._remove()
            raise
        return self

    def __exit__(self, *_exc):
        self._remove()

    def program(self, argv, logdir: Path, env=None, cwd=None) -> WineProgram:
        """A run of `wine ARGV...` in this prefix (not started), output to files."""
        return WineProgram(Path("/usr/bin/wine"), {**self.env, **(env or {})}, cwd or self.workdir,
                       logdir, args=[str(a) for a in argv])

    def run(self, argv, timeout=COMMAND) -> bytes:
        """Runs a console program to its end; its stdout. Wine's output goes to
        files: a pipe would wait on the lingering wineserver."""
        out_path = self.workdir / "run.stdout"
        with open(out_path, "wb") as out, open(self.workdir / "run.stderr", "wb") as err:
            subprocess.run(["/usr/bin/wine", *map(str, argv)], env=self.env, cwd=self.workdir,
                           stdin=subprocess.DEVNULL, stdout=out, stderr=err, check=True,
                           timeout=timeout)
        return out_path.read_bytes()

    def set_dpi(self, dpi):
        """The screen's DPI for programs started from now on (96 is a scale of 1)."""
        self.run(["reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels",
                  "/t", "REG_DWORD", "/d", str(dpi), "/f"])

    def _boot(self):
        log = open(self.workdir / "wineserver.log", "wb")
        with log:
            # In the foreground, so that it is ours to end; persistent between programs.
            self._server = subprocess.Popen(["wineserver", "--foreground", "--persistent"],
                                            env=self.env, stdin=subprocess.DEVNULL, stdout=log,
                                            stderr=subprocess.STDOUT)
        with open(self.workdir / "wineboot.log", "wb") as out:
            subprocess.run(["/usr/bin/wine", "wineboot", "--init"], env=self.env, cwd=self.workdir,
                           stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                           check=True, timeout=BOOT)

    def _remove(self):
        if self._server is not None:
            subprocess.run(["wineserver", "--kill"], env=self.env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=COMMAND)
            try:
                self._server.wait(TEARDOWN)
            except subprocess.TimeoutExpired:
                self._server.kill()
                self._server.wait(TEARDOWN)
            self._server = None
        shutil.rmtree(self.root, ignore_errors=True)
