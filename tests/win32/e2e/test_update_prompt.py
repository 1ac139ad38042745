"""The update prompt under Wine: a task dialog offering the release that the
update stand-in reports, and what each answer does. Each test starts its own
client, with the stand-in web view runtime."""
import time
from dataclasses import dataclass

import pytest

from harness import update_check
from harness.desktop import user_input
from harness.limits import BROWSER_STARTED, PROMPT_SHOWN, QUIET, WINDOW_MAPPED, WM_REACTION
from harness.program import Program
from harness.pytest_base import finish_all
from harness.update_cases import CHANGELOGS
from harness.update_check import ACCEPT, DECLINE, PROMPT_TITLE, prompt_message
from harness.update_site import json_reply, offer
from wine import task_dialog

MAIN_TITLE = "TarvikOrvela2.0"
DOWNLOAD = "https://www.tarvik.com/download/setup.exe"
# Line breaks, blank lines and ampersands (no mnemonics) must reach the user
# as sent.
CHANGELOG = "1. 修复登录后偶尔白屏的问题\n\n2. 新增批量导出 & 5 < 6\n3. R&D && Q&&A&"


@dataclass
class Prompting:
    client: Program
    window: int           # the main window (X)
    dialog: task_dialog.TaskDialog


@pytest.fixture
def prompting(wine_desktop, request):
    """start(document) -> Prompting: a client whose update query gets `document`,
    once its prompt shows."""
    desktop = wine_desktop
    started = []

    def start(document):
        desktop.standins.reset()
        desktop.opener.clear()
        desktop.standins.update.scenario = json_reply(document)
        client = desktop.client(desktop.install_with_standin()).start()
        started.append(client)
        window = desktop.x11.wait_for_client_window(client.pid, WINDOW_MAPPED, title=MAIN_TITLE,
                                                    unless=client.gone)
        update_check.await_query(desktop.standins, client)
        dialog = task_dialog.wait_for(desktop.prefix, PROMPT_SHOWN, title=PROMPT_TITLE,
                                      unless=client.gone)
        desktop.x11.wait_for(lambda: desktop.x11.is_viewable(dialog.window.x11), PROMPT_SHOWN,
                             "the prompt to be viewable", unless=client.gone)
        return Prompting(client, window, dialog)

    yield start
    finish_all(started, request)


def test_prompt_shows_the_offer(prompting, wine_desktop):
    run = prompting(offer(version="2.3.1-beta.2", changelog=CHANGELOG))
    dialog = run.dialog
    assert dialog.texts == [prompt_message("2.3.1-beta.2", CHANGELOG)]
    assert dialog.buttons == [ACCEPT, DECLINE]
    # Enter answers "later": nothing opens by a key meant for the page.
    assert dialog.default_button == DECLINE
    assert dialog.has_icon
    x11 = wine_desktop.x11
    assert x11.title(dialog.window.x11) == PROMPT_TITLE
    # A window of its own, not one tied to the main window.
    assert dialog.window.owner == 0 and x11.transient_for(dialog.window.x11) is None
    assert x11.title(run.window) == MAIN_TITLE
    assert wine_desktop.opener.opened() == []
    wine_desktop.keep_screenshot("wine-update-prompt.png")


def test_accepting_opens_the_link_in_the_browser(prompting, wine_desktop):
    run = prompting(offer())
    task_dialog.press(wine_desktop.session.display, run.dialog, ACCEPT)
    opener = wine_desktop.opener
    assert opener.wait_opened(BROWSER_STARTED, unless=run.client.gone) == [[DOWNLOAD]]
    _wait_gone(wine_desktop, run)
    _sit_out_a_late_open()
    assert opener.opened() == [[DOWNLOAD]], "opened more than once"
    _assert_still_running(wine_desktop, run)


def _press_later(desktop, run):
    task_dialog.press(desktop.session.display, run.dialog, DECLINE)


def _press_enter(desktop, run):
    x11 = desktop.x11
    x11.activate(run.dialog.window.x11)
    x11.wait_for(lambda: x11.active_window() == run.dialog.window.x11, WM_REACTION,
                 "the prompt to have the keyboard", unless=run.client.gone)
    user_input.press_key(desktop.session.display, "Return")


def _close_window(desktop, run):
    desktop.x11.request_close(run.dialog.window.x11)


@pytest.mark.parametrize("answer", [
    pytest.param(_press_later, id=DECLINE),
    pytest.param(_press_enter, id="Enter"),
    pytest.param(_close_window, id="close button"),
])
def test_refusing_opens_nothing(prompting, wine_desktop, answer):
    run = prompting(offer())
    answer(wine_desktop, run)
    _wait_gone(wine_desktop, run)
    _sit_out_a_late_open()
    assert wine_desktop.opener.opened() == []
    _assert_still_running(wine_desktop, run)


def _sit_out_a_late_open():
    """Wine starts the browser it is asked for in a session of its own, which
    nothing here can wait for, as the Linux stage waits for the client's
    process group: an open that was to come has QUIET seconds to show."""
    time.sleep(QUIET)


def _wait_gone(desktop, run):
    desktop.x11.wait_for(lambda: run.dialog.window.x11 not in desktop.x11.client_windows(),
                         PROMPT_SHOWN, "the prompt to go away", unless=run.client.gone)


def _assert_still_running(desktop, run):
    assert run.client.running()
    x11 = desktop.x11
    assert [w for w in x11.client_windows() if x11.pid_of(w) == run.client.pid] == [run.window]


SHORTENED_MARK = "…\n（内容过长，其余部分未显示）"


@pytest.mark.parametrize("changelog", CHANGELOGS)
def test_changelog_of_any_length_shows_at_once_within_the_work_area(prompting, wine_desktop,
                                                                    changelog):
    """A task dialog cannot scroll: a message taller than the work area is cut
    to what fits, at a line's end where it can be, and says so."""
    run = prompting(offer(version="3.0.0", changelog=changelog.text))
    message = prompt_message("3.0.0", changelog.text)
    [text] = run.dialog.texts
    if changelog.fits:
        assert text == message
    else:
        assert text.endswith(SHORTENED_MARK), text[-200:]
        kept = text[:-len(SHORTENED_MARK)]
        assert kept and message.startswith(kept), kept[-200:]
        assert len(kept) < len(message)
    work = wine_desktop.x11.work_area()
    for box in [run.dialog.window.rect] + [c.rect for c in run.dialog.window.controls("Button") if c.visible]:
        assert (work.x <= box.x and box.x + box.width <= work.x + work.width
                and work.y <= box.y and box.y + box.height <= work.y + work.height), (box, work)
    assert run.dialog.buttons == [ACCEPT, DECLINE]
    _press_later(wine_desktop, run)
    _wait_gone(wine_desktop, run)
    _sit_out_a_late_open()
    assert wine_desktop.opener.opened() == []
    _assert_still_running(wine_desktop, run)
