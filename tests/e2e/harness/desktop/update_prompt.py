"""The update prompt of a start seen through its update check, as a user meets it
on the desktop: found through X11 and AT-SPI, answered through AT-SPI.

Clients start with the accessibility bridge on and the stand-in browser as
the desktop's default; `UpdateRun` waits for what a user would see.
"""
from dataclasses import dataclass

from .. import update_check
from ..limits import ACCESSIBILITY_REPLY, PROMPT_SHOWN, TEARDOWN, WINDOW_MAPPED
from ..processes import group_members
from ..waiting import wait_until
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

    def assert_no_prompt(self):
        """The check ends and shows nothing. Once its thread has ended, a prompt
        it found is waiting in the window's loop, which shows it before it
        answers the several calls of a read by assistive technology."""
        self.wait_check_ended()
        roles = [window.role for window in self.accessibility.whole_windows(
            self.client.pid, ACCESSIBILITY_REPLY, unless=self.client.gone)]
        assert "alert" not in roles, f"a prompt showed: {roles}"
        assert self.other_windows() == [], [self.x11.title(w) for w in self.other_windows()]

    def close_quietly(self):
        """Closes the main window: the process ends promptly with 0, having printed nothing."""
        self.client.end(close=lambda: self.x11.request_close(self.window))

    def close_and_wait_for_its_programs(self):
        """close_quietly(), then waits until every program the client started (a browser)
        has ended too: all they did is done."""
        group = self.client.pid
        self.close_quietly()
        wait_until(lambda: not group_members(group), TEARDOWN,
                   "the programs the client started to end")


def start(scenario, launch, x11, standins, accessibility, wait_for_query=True):
    """Starts a client whose update query `scenario` answers, with launch(tuning={});
    waits for its main window and (unless told not to) for the query."""
    check = update_check.start(
        scenario, lambda: launch(tuning={}),
        lambda client: x11.wait_for_client_window(client.pid, WINDOW_MAPPED, unless=client.gone),
        standins, wait_for_query)
    return UpdateRun(check.client, check.window, check.query, check.standins, check.seen, x11,
                     accessibility)
