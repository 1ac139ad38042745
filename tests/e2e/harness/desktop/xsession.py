"""A private desktop: Xvfb, openbox and a session bus, started and stopped together."""
import subprocess
from pathlib import Path

from Xlib import display as xdisplay

from ..limits import COMMAND, X_START
from ..waiting import wait_until
from .session import DesktopSession

SCREEN = (1920, 1080)

# Placement must not centre on its own, or a client that fails to centre
# itself would still look centred.
_OPENBOX_RC = """<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <placement><policy>Smart</policy><center>no</center></placement>
  <desktops><number>1</number></desktops>
  <margins><top>{top}</top><bottom>{bottom}</bottom>
           <left>{left}</left><right>{right}</right></margins>
  <focus><focusNew>yes</focusNew></focus>
</openbox_config>
"""


NO_MARGINS = {"top": 0, "bottom": 0, "left": 0, "right": 0}


class XSession(DesktopSession):
    """Context manager; `display` is ":N", `env` what a client needs to join.

    `margins` (top, bottom, left, right: pixels) keep the window manager's work
    area off the screen's edges, as panels would.
    """

    def __init__(self, workdir: Path, screen=SCREEN, margins=NO_MARGINS):
        super().__init__(workdir)
        self.screen = screen
        self.margins = dict(margins)
        self.display = None

    @property
    def env(self):
        return {"DISPLAY": self.display, "DBUS_SESSION_BUS_ADDRESS": self.bus_address}

    def _start(self):
        self._start_x()
        self._start_bus(env=dict(self._private_env(), DISPLAY=self.display))
        self._start_window_manager()

    def screenshot(self, path: Path):
        """Saves the whole screen as PNG (for diagnosing failures)."""
        subprocess.run(["import", "-display", self.display, "-window", "root", str(path)],
                       check=True, timeout=COMMAND, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)

    def print_screenshot(self, path: Path):
        """For a failed test: saves the screen and says where, or why not."""
        try:
            self.screenshot(path)
            print(f"screenshot: {path}")
        except Exception as error:  # diagnostics only
            print(f"no screenshot: {error}")

    def _private_env(self):
        home = self.workdir / "home"
        home.mkdir(exist_ok=True)
        return {"PATH": "/usr/bin:/bin", "HOME": str(home), "LANG": "C.UTF-8",
                "XDG_CONFIG_HOME": str(home / ".config"), "XDG_CACHE_HOME": str(home / ".cache"),
                "XDG_DATA_HOME": str(home / ".local/share")}

    def _start_x(self):
        width, height = self.screen
        line = self._spawn_reporting(
            lambda fd: ["Xvfb", "-displayfd", str(fd), "-screen", "0", f"{width}x{height}x24",
                        "-nolisten", "tcp", "-noreset"], "Xvfb display number", env=None)
        self.display = f":{int(line)}"

    def _start_window_manager(self):
        rc = self.workdir / "openbox-rc.xml"
        rc.write_text(_OPENBOX_RC.format(**self.margins))
        env = dict(self._private_env(), DISPLAY=self.display)
        process = self._spawn(["openbox", "--sm-disable", "--config-file", str(rc)], env=env)
        connection = xdisplay.Display(self.display)
        try:
            root = connection.screen().root
            check = connection.intern_atom("_NET_SUPPORTING_WM_CHECK")

            def managed():
                if process.poll() is not None:
                    raise RuntimeError(f"openbox exited with {process.returncode}")
                return root.get_full_property(check, 0) is not None

            wait_until(managed, X_START, "openbox to manage the screen")
        finally:
            connection.close()
