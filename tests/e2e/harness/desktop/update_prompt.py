"""The update prompt of a start seen through its update check, as a user meets it
on the desktop: found through X11 and AT-SPI, answered through AT-SPI.

Clients start with the accessibility bridge on and the stand-in browser as
the desktop's default; `UpdateRun` waits for what a user would see.
"""
import time
from dataclasses import dataclass

from .. import update_check
from ..limits import PROMPT_SHOWN, WINDOW_MAPPED
from ..waiting import WaitTimeout
from .accessibility import Accessibility, Window
from .x11 import X11


@dataclass(frozen=True)
class Prompt:
    window: int          # X window id
    accessible: Window   # as AT-SPI shows it when it appeared


@dataclass
class UpdateRun(update_check.UpdateCheck):
    x11: X11
    accessibility: Accessibility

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
        try:
            extra = self.x11.wait_for(self.other_windows,
                                      max(0.0, self.quiet_until(after) - time.monotonic()),
                                      "a window besides the main one", unless=self.client.gone)
        except WaitTimeout:
            return
        raise AssertionError(f"unexpected window {[self.x11.title(w) for w in extra]}")

    def close_quietly(self):
        """Closes the main window: the process ends promptly with 0, having printed nothing."""
        self.client.end(close=lambda: self.x11.request_close(self.window))


def start(scenario, launch, x11, standins, accessibility, wait_for_query=True):
    """Starts a client whose update query `scenario` answers, with launch(tuning={});
    waits for its main window and (unless told not to) for the query."""
    check = update_check.start(
        scenario, lambda: launch(tuning={}),
        lambda client: x11.wait_for_client_window(client.pid, WINDOW_MAPPED, unless=client.gone),
        standins, wait_for_query)
    return UpdateRun(check.client, check.window, check.query, check.standins, x11, accessibility)
