"""The update prompt: what it tells the user, and what each way of answering it does."""
import time

import pytest

from harness import service_site
from harness.desktop import update_prompt, user_input
from harness.desktop.accessibility import Accessibility
from harness.desktop.x11 import X11, Rect
from harness.desktop.xsession import XSession
from harness.limits import BROWSER_STARTED, PROMPT_SHOWN, WM_REACTION
from harness.update_cases import CHANGELOGS, Changelog
from harness.update_check import ACCEPT, DECLINE, PROMPT_TITLE, prompt_message
from harness.update_site import ABSENT, json_reply, offer
from harness.waiting import wait_until

MAIN_TITLE = "TarvikOrvela2.0"
# Line breaks, blank lines, indents and markup-like text must reach the user as sent.
CHANGELOG = ("1. 修复登录后偶尔白屏的问题\n\n2. 新增 <b>批量导出</b> & 5 < 6\n"
             "\t缩进的一行\n   末尾有空格   \n")
# Reports presses of the page's pointer to the stand-in.
POINTER_PROBE = """<script>
addEventListener("mousedown", function () {
  fetch("%s", {method: "POST", cache: "no-store", body: "mousedown"});
});
</script>""" % service_site.PROBE_REPORT
# Reports the keys the page receives.
KEY_PROBE = """<script>
addEventListener("keydown", function (event) {
  fetch("%s", {method: "POST", cache: "no-store", body: "keydown " + event.key});
});
</script>""" % service_site.PROBE_REPORT


def test_prompt_shows_the_offer(start_update_check, x11, browser):
    run = start_update_check(json_reply(offer(version="2.3.1-beta.2", changelog=CHANGELOG)))
    prompt = run.prompt()
    dialog = prompt.accessible
    message = "发现新版本 v2.3.1-beta.2，是否立即下载更新？\n\n更新说明：\n" + CHANGELOG
    # An alert, so a screen reader reads its message unasked, as it does the system's.
    assert (dialog.role, dialog.name) == ("alert", PROMPT_TITLE)
    assert dialog.description == message
    assert [(node.role, node.text) for node in dialog.described_by] == [("label", message)]
    assert x11.title(prompt.window) == PROMPT_TITLE
    assert [label.text for label in dialog.labels] == [message]
    # A short message shows whole, with no scroll bar.
    assert not any("showing" in node.states for node in dialog.nodes if node.role == "scroll bar")
    # Later first, then the offer, as GTK's own dialogs order cancel and OK.
    assert dialog.buttons == [DECLINE, ACCEPT]
    assert dialog.names("icon") == ["Information"]  # GTK's name for the standard info icon
    # A window of its own, not one tied to the main window.
    assert x11.transient_for(prompt.window) is None
    assert x11.title(run.window) == MAIN_TITLE
    # Read once the client and whatever it started have ended: a browser it
    # had started by itself would show by then.
    run.close_and_wait_for_its_programs()
    assert browser.opened() == []


@pytest.mark.parametrize("members", [
    pytest.param({"version": 210, "changelog": ["修复"]}, id="number and list"),
    pytest.param({"version": ABSENT, "changelog": None}, id="absent and null"),
])
def test_version_and_changelog_that_are_not_text_show_as_empty(start_update_check, members):
    run = start_update_check(json_reply(offer(**members)))
    [label] = run.prompt().accessible.labels
    assert label.text == prompt_message("", "")
    run.close_quietly()


@pytest.mark.parametrize("url, opened", [
    pytest.param("/download/setup.exe", "https://www.tarvik.com/download/setup.exe",
                 id="path on the update site"),
    pytest.param("https://cdn.tarvik.com/orvela/TarvikOrvela2.0%202.1.0.exe?sig=a%2Fb&t=1#x",
                 "https://cdn.tarvik.com/orvela/TarvikOrvela2.0%202.1.0.exe?sig=a%2Fb&t=1#x",
                 id="https link"),
    pytest.param("http://dl.tarvik.com/setup.exe", "http://dl.tarvik.com/setup.exe",
                 id="http link"),
    # The browser gets the link's normal form.
    pytest.param("HTTPS://CDN.tarvik.com:443/新版.exe", "https://cdn.tarvik.com/%E6%96%B0%E7%89%88.exe",
                 id="uppercase scheme"),
])
def test_accepting_opens_the_link_in_the_default_browser(start_update_check, x11, browser,
                                                          url, opened):
    run = start_update_check(json_reply(offer(url=url)))
    prompt = run.prompt()
    run.press(prompt, ACCEPT)
    assert browser.wait_opened(BROWSER_STARTED, unless=run.client.gone) == [[opened]]
    run.wait_prompt_gone(prompt)
    assert run.client.running() and x11.client_windows() == [run.window]
    run.close_and_wait_for_its_programs()
    assert browser.opened() == [[opened]], "opened more than once"


def _press_decline(run, prompt):
    run.press(prompt, DECLINE)


def _press_escape(run, prompt):
    run.x11.activate(prompt.window)
    run.x11.wait_for(lambda: run.x11.active_window() == prompt.window, WM_REACTION,
                     "the prompt to have the keyboard")
    user_input.press_key(run.x11.display.get_display_name(), "Escape")


def _close_window(run, prompt):
    run.x11.request_close(prompt.window)


@pytest.mark.parametrize("answer", [
    pytest.param(_press_decline, id=DECLINE),
    pytest.param(_press_escape, id="Escape"),
    pytest.param(_close_window, id="close button"),
])
def test_refusing_opens_nothing(start_update_check, x11, browser, answer):
    run = start_update_check(json_reply(offer()))
    prompt = run.prompt()
    answer(run, prompt)
    run.wait_prompt_gone(prompt)
    assert run.client.running() and x11.client_windows() == [run.window]
    run.close_and_wait_for_its_programs()
    assert browser.opened() == []


def test_main_window_stays_usable_and_closes_while_prompting(start_update_check, standins,
                                                             xsession, x11, browser):
    standins.service.use_page(service_site.with_body(POINTER_PROBE))
    run = start_update_check(json_reply(offer()))
    standins.wait_page_loaded(since=run.client.started_at, unless=run.client.gone)
    prompt = run.prompt()

    # Press the page away from the centred prompt.
    page = x11.geometry(run.window)
    box = x11.geometry(prompt.window)
    point = (page.x + 40, page.y + 40)
    assert not (box.x - 50 <= point[0] <= box.x + box.width + 50
                and box.y - 80 <= point[1] <= box.y + box.height + 50), (point, box)
    since = time.monotonic()
    user_input.click(xsession.display, *point)
    standins.wait_for_request(service_site.HOST, "POST", service_site.PROBE_REPORT, WM_REACTION,
                              since=since, unless=run.client.gone)
    assert prompt.window in x11.client_windows(), "the prompt went away"

    run.close_and_wait_for_its_programs()
    assert browser.opened() == []


@pytest.mark.parametrize("key, page_key", [("Return", "Enter"), ("space", " ")])
def test_keys_typed_for_the_page_never_answer(start_update_check, standins, xsession, x11,
                                               accessibility, browser, key, page_key):
    standins.service.use_page(service_site.with_body(KEY_PROBE))
    run = start_update_check(json_reply(offer()))
    standins.wait_page_loaded(since=run.client.started_at, unless=run.client.gone)
    prompt = run.prompt()

    # It comes unasked, so the keyboard stays with the page...
    x11.wait_for(lambda: x11.active_window() == run.window, WM_REACTION,
                 "the main window to keep the keyboard", unless=run.client.gone)
    since = time.monotonic()
    user_input.press_key(xsession.display, key)
    typed = standins.wait_for_request(service_site.HOST, "POST", service_site.PROBE_REPORT,
                                      WM_REACTION, since=since, unless=run.client.gone)
    assert typed.body == f"keydown {page_key}".encode()
    assert x11.active_window() == run.window
    assert prompt.window in x11.client_windows()

    # ...and once the user turns to it, Later is the button the key presses.
    x11.activate(prompt.window)
    x11.wait_for(lambda: x11.active_window() == prompt.window, WM_REACTION,
                 "the prompt to have the keyboard", unless=run.client.gone)

    def buttons():
        [alert] = [w for w in accessibility.windows(run.client.pid) if w.role == "alert"]
        found = {name: alert.node("push button", name).states for name in (DECLINE, ACCEPT)}
        return found if "focused" in found[DECLINE] else None
    states = wait_until(buttons, PROMPT_SHOWN, "Later to have the focus", unless=run.client.gone)
    assert {"is-default", "focused"} <= states[DECLINE]
    assert not {"is-default", "focused"} & states[ACCEPT]
    user_input.press_key(xsession.display, key)
    run.wait_prompt_gone(prompt)
    run.close_and_wait_for_its_programs()
    assert browser.opened() == []


# The most characters of a line that the prompt lays out; it ends a longer one there.
LONGEST_LINE = 1 << 16
SHORTENED_MARK = "…\n（内容过长，其余部分未显示）"


def shown_whole_or_cut(message):
    """`message` as the prompt shows it: whole, or up to its first line that is too long."""
    start = 0
    for line in message.split("\n"):
        if len(line) > LONGEST_LINE:
            return message[:start + LONGEST_LINE] + SHORTENED_MARK
        start += len(line) + 1
    return message


# Panels on every side, so that the work area is smaller than the screen each way.
PANELS = {"top": 120, "bottom": 80, "left": 200, "right": 60}


@pytest.mark.parametrize("changelog", [
    pytest.param(Changelog("".join(f"{n}. 修复了一个问题\n" for n in range(1, 5001)), False),
                 id="5000 lines of 5 digits at most"),
    pytest.param(Changelog("说明" + "x" * 20000, False), id="one line of 20000 characters"),
    *CHANGELOGS,
])
def test_changelog_of_any_length_shows_at_once_within_the_work_area(
        launch, standins, browser, tmp_path, changelog):
    with XSession(tmp_path / "panels", margins=PANELS) as session, \
            X11(session.display) as x11, \
            Accessibility(session.env, tmp_path / "panels-accessibility.log") as accessibility:
        standins.service.use_page(service_site.with_body(POINTER_PROBE))
        run = update_prompt.start(
            json_reply(offer(version="3.0.0", changelog=changelog.text)),
            lambda **options: launch(session_env=session.env, **options),
            x11, standins, accessibility)
        prompt = run.prompt()

        # The window's loop is free while the prompt shows: the page loads,
        # and a press on it reaches it.
        standins.wait_page_loaded(since=run.client.started_at, unless=run.client.gone)
        page = x11.geometry(run.window)
        point = (page.x + 40, page.y + 40)
        since = time.monotonic()
        user_input.click(session.display, *point)
        standins.wait_for_request(service_site.HOST, "POST", service_site.PROBE_REPORT,
                                  WM_REACTION, since=since, unless=run.client.gone)

        work = x11.work_area()
        screen = x11.screen_size()
        assert work.width < screen[0] and work.height < screen[1], "the margins were ignored"
        content = x11.geometry(prompt.window)
        assert not (content.x <= point[0] <= content.x + content.width
                    and content.y <= point[1] <= content.y + content.height), (point, content)
        left, right, top, bottom = x11.frame_extents(prompt.window)
        frame = Rect(content.x - left, content.y - top,
                     content.width + left + right, content.height + top + bottom)
        assert (work.x <= frame.x and frame.x + frame.width <= work.x + work.width
                and work.y <= frame.y and frame.y + frame.height <= work.y + work.height), \
            (frame, work)

        # All of the message is there to scroll through, and both buttons to press.
        dialog = prompt.accessible
        shown = shown_whole_or_cut(prompt_message("3.0.0", changelog.text))
        assert [label.text for label in dialog.labels] == [shown]
        assert dialog.description == shown
        scrolls = any("showing" in node.states for node in dialog.nodes if node.role == "scroll bar")
        # The panels leave less room than a bare screen: only a short changelog fits unscrolled.
        assert scrolls != changelog.fits, "scroll bar" if scrolls else "no scroll bar"
        for name in (DECLINE, ACCEPT):
            assert "showing" in dialog.node("push button", name).states, name
        run.press(prompt, DECLINE)
        run.wait_prompt_gone(prompt)
        assert browser.opened() == []
        run.close_quietly()
