"""One client start seen through its update check: the query, the prompt, the quiet end.

Clients start with the accessibility bridge on and the stand-in browser as
the desktop's default; `UpdateRun` waits for what a user would see.
"""
import subprocess
import time
from dataclasses import dataclass

from .. import update_site
from ..limits import PROMPT_EXIT, PROMPT_SHOWN, QUIET, UPDATE_REQUEST, WINDOW_MAPPED
from ..standins import StandIns
from ..waiting import WaitTimeout
from .accessibility import Accessibility, Window
from .client import Client
from .x11 import X11

PROMPT_TITLE = "TarvikOrvela2.0 升级提醒"
ACCEPT = "立即下载"
DECLINE = "稍后"


def prompt_message(version, changelog):
    return f"发现新版本 v{version}，是否立即下载更新？\n\n更新说明：\n{changelog}"


@dataclass(frozen=True)
class Prompt:
    window: int          # X window id
    accessible: Window   # as AT-SPI shows it when it appeared


@dataclass
class UpdateRun:
    client: Client
    window: int          # the main window
    query: object        # tls_server.Request, or None if not waited for
    x11: X11
    accessibility: Accessibility
    standins: StandIns

    def other_windows(self):
        """The client's managed windows besides the main one."""
        return [w for w in self.x11.client_windows()
                if w != self.window and self.x11.pid_of(w) == self.client.pid]

    def prompt(self, timeout=PROMPT_SHOWN):
        """The update prompt once it shows, on screen and to assistive technology."""
        windows = self.x11.wait_for(self.other_windows, timeout, "the update prompt",
                                    unless=self.client.gone)
        assert len(windows) == 1, f"several windows: {[self.x11.title(w) for w in windows]}"
        [window] = windows
        self.x11.wait_for(lambda: self.x11.is_viewable(window), timeout,
                          "the update prompt to be viewable", unless=self.client.gone)
        accessible = self.accessibility.wait_for_window(self.client.pid, "alert", timeout,
                                                        unless=self.client.gone)
        return Prompt(window, accessible)

    def press(self, prompt, button):
        assert self.accessibility.press(self.client.pid, prompt.accessible, button), \
            f"{button!r} refused its click action"

    def wait_prompt_gone(self, prompt, timeout=PROMPT_SHOWN):
        self.x11.wait_for(lambda: prompt.window not in self.x11.client_windows(), timeout,
                          "the update prompt to go away", unless=self.client.gone)

    def assert_no_prompt(self, after=None):
        """No other window shows up until QUIET seconds after `after` (default: the query)."""
        quiet_until = (after if after is not None else self.query.at) + QUIET
        try:
            extra = self.x11.wait_for(self.other_windows, max(0.0, quiet_until - time.monotonic()),
                                      "a window besides the main one", unless=self.client.gone)
        except WaitTimeout:
            return
        raise AssertionError(f"unexpected window {[self.x11.title(w) for w in extra]}")

    def close_quietly(self):
        """Closes the main window: the process ends promptly with 0, having printed nothing."""
        self.x11.request_close(self.window)
        try:
            status = self.client.wait(PROMPT_EXIT)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"still running {PROMPT_EXIT}s after closing the main window")
        assert status == 0
        assert self.client.stderr == b"", self.client.stderr.decode(errors="replace")
        assert self.client.stdout == b"", self.client.stdout.decode(errors="replace")


def start(scenario, launch, x11, standins, accessibility, wait_for_query=True):
    """Starts a client whose update query `scenario` answers, with launch(tuning={});
    waits for its main window and (unless told not to) for the query."""
    standins.update.scenario = scenario
    client = launch(tuning={})
    window = x11.wait_for_client_window(client.pid, WINDOW_MAPPED, unless=client.gone)
    query = None
    if wait_for_query:
        query = standins.wait_for_request(update_site.HOST, None, None, UPDATE_REQUEST,
                                          since=client.started_at, unless=client.gone)
    return UpdateRun(client, window, query, x11, accessibility, standins)

