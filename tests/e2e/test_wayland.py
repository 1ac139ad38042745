"""The client on a Wayland session (weston, headless) with no X server at all.

GTK picks the backend itself. What the window asked of the compositor comes
from weston's protocol log; the page, the update prompt and closing go through
the stand-ins and accessibility, as there is no input seat to drive.
"""
from dataclasses import dataclass

import pytest

from harness import service_site, update_site
from harness.desktop.accessibility import Accessibility
from harness.desktop.browser import FakeBrowser
from harness.desktop.wayland_session import WaylandSession, program_warnings, toplevels
from harness.limits import BROWSER_STARTED, PAGE_LOADED, PROMPT_SHOWN, WINDOW_MAPPED
from harness.update_check import ACCEPT

TITLE = "TarvikOrvela2.0"
APP_ID = "com.tarvik.orvela2"
CLOSE = "Close"  # GTK's name for the close button of the title bar it draws
DOWNLOAD = "https://www.tarvik.com/download/setup.exe"


@dataclass
class Run:
    load_report: object
    main: object          # accessibility.Window of the main window
    prompt: object        # accessibility.Window of the update prompt
    opened: list          # what the stand-in browser was asked to open
    ending: str | None    # what went wrong when its close button was pressed (client.end())
    compositor_log: str
    output: tuple


@pytest.fixture(scope="module")
def run(one_start):
    """One start on Wayland: page, update prompt accepted, main window closed."""
    root, profile, standins = one_start.root, one_start.profile, one_start.standins
    standins.update.scenario = update_site.json_reply(update_site.offer())
    browser = FakeBrowser(profile, root / "browser")
    # As in a login, the compositor's socket is in the client's runtime folder.
    with WaylandSession(root / "wayland", profile.runtime) as session, \
            Accessibility(session.env, root / "accessibility.log") as accessibility:
        try:
            with one_start.client(session.env, tuning={}) as client:
                load = standins.wait_page_loaded(PAGE_LOADED, since=client.started_at,
                                                 unless=client.gone)
                main = accessibility.wait_for_window(client.pid, "frame", WINDOW_MAPPED,
                                                     unless=client.gone)
                prompt = accessibility.wait_for_window(client.pid, "alert", PROMPT_SHOWN,
                                                       unless=client.gone)
                assert accessibility.press(client.pid, prompt, ACCEPT)
                opened = browser.wait_opened(BROWSER_STARTED, unless=client.gone)

                def close():
                    assert accessibility.press(client.pid, main, CLOSE), "the close button refused"
                try:
                    client.end(close=close, unexpected=lambda stderr: program_warnings(
                        stderr.decode(errors="replace")))
                    ending = None
                except AssertionError as fault:
                    ending = str(fault)
        except BaseException:
            print(f"compositor: {session.compositor_log(3000)}")
            raise
        yield Run(load, main, prompt, opened, ending,
                  session.compositor_log(), session.output)


def main_toplevel(run):
    titled = [t for t in toplevels(run.compositor_log) if f'"{TITLE}"' in t.arguments("set_title")]
    assert len(titled) == 1, toplevels(run.compositor_log)
    return titled[0]


def test_window_is_titled_and_named_after_the_desktop_entry(run):
    toplevel = main_toplevel(run)
    assert toplevel.arguments("set_title") == [f'"{TITLE}"']
    assert toplevel.arguments("set_app_id") == [f'"{APP_ID}"']
    assert run.main.name == TITLE


def test_window_is_maximized(run):
    toplevel = main_toplevel(run)
    assert "set_maximized" in [name for name, _ in toplevel.requests]
    assert "unset_maximized" not in [name for name, _ in toplevel.requests]
    # The compositor sized it to the whole output width (below its panel); the
    # page fills that width, which is more than the unmaximized 1500.
    width = run.output[0]
    assert any(w == width for w, _ in toplevel.configures), toplevel.configures
    assert service_site.viewport(run.load_report)[0] == width


def test_update_prompt_answers(run):
    assert ACCEPT in run.prompt.buttons
    assert run.opened == [[DOWNLOAD]]


def test_closing_the_window_ends_the_program_quietly(run):
    assert run.ending is None, run.ending
