"""A start where the web view's runtime cannot serve: none installed, as under
Wine with the SDK's real loader, or one older than the client needs, as the
stand-in plays it. The shell's own notice, its download link, then the fatal
end. One start per case; the checks follow it in order."""
import subprocess
from dataclasses import dataclass
from urllib.parse import urlsplit

import pytest

from harness.limits import BROWSER_STARTED, DIALOG_SHOWN, PROMPT_EXIT, QUIET
from harness.program import Program
from harness.update_check import update_requests
from wine import task_dialog, win32
from wine.runtime_log import VERSION_ENV

PRODUCT = "TarvikOrvela2.0"
DOWNLOAD_PAGE = "https://developer.microsoft.com/microsoft-edge/webview2/"
LINK = f'<a href="{DOWNLOAD_PAGE}">{DOWNLOAD_PAGE}</a>'
OLD_VERSION = "89.0.774.77"  # the stand-in's runtime from before ICoreWebView2_4
CLOSE = "关闭"


@dataclass(frozen=True)
class Case:
    name: str
    heading: str
    message: str
    standin_version: str | None  # None: the SDK's real loader, which finds no runtime


CASES = [
    Case("missing", "未找到 Microsoft Edge WebView2 运行时",
         f"{PRODUCT} 需要 WebView2 运行时才能显示页面。请从下载页面安装后再启动：\n{LINK}", None),
    Case("too-old", "Microsoft Edge WebView2 运行时版本过旧",
         f"{PRODUCT} 需要更新版本的 WebView2 运行时才能显示页面，已安装的版本为 {OLD_VERSION}。"
         f"请从下载页面安装最新版本后再启动：\n{LINK}", OLD_VERSION),
]


@dataclass
class Notice:
    case: Case
    client: Program
    dialog: task_dialog.TaskDialog


@pytest.fixture(scope="module", params=CASES, ids=[case.name for case in CASES])
def notice(wine_desktop, request):
    case = request.param
    wine_desktop.opener.clear()
    if case.standin_version is None:
        run = wine_desktop.client(wine_desktop.install_with_real_loader())
    else:
        run = wine_desktop.client(wine_desktop.install_with_standin(),
                                  env={VERSION_ENV: case.standin_version})
    with run as client:
        dialog = task_dialog.wait_for(wine_desktop.prefix, DIALOG_SHOWN, title=PRODUCT,
                                      unless=client.gone)
        wine_desktop.x11.wait_for(lambda: wine_desktop.x11.is_viewable(dialog.window.x11),
                                  DIALOG_SHOWN, "the notice to be viewable", unless=client.gone)
        wine_desktop.keep_screenshot(f"wine-{case.name}-runtime.png")
        yield Notice(case, client, dialog)


def test_notice_says_what_is_missing_and_where_to_get_it(notice, wine_desktop):
    dialog = notice.dialog
    assert dialog.texts == [notice.case.heading, notice.case.message]
    assert dialog.links == [(DOWNLOAD_PAGE, DOWNLOAD_PAGE)]
    assert urlsplit(DOWNLOAD_PAGE).scheme == "https"
    # The close role, so Escape and the title bar's button answer as it does.
    assert dialog.buttons == [CLOSE] and dialog.button(CLOSE).id == win32.IDCLOSE
    assert dialog.has_icon
    # The notice is all there is: no main window behind it.
    x11 = wine_desktop.x11
    assert [w for w in x11.client_windows() if x11.pid_of(w) == notice.client.pid] == \
        [dialog.window.x11]
    assert x11.title(dialog.window.x11) == PRODUCT


def test_link_opens_the_download_page_in_the_browser(notice, wine_desktop):
    x11 = wine_desktop.x11
    x11.activate(notice.dialog.window.x11)
    x11.wait_for(lambda: x11.active_window() == notice.dialog.window.x11, DIALOG_SHOWN,
                 "the notice to have the keyboard", unless=notice.client.gone)
    task_dialog.follow_link(wine_desktop.prefix, wine_desktop.session.display, notice.dialog,
                            unless=notice.client.gone)
    assert wine_desktop.opener.wait_opened(BROWSER_STARTED, unless=notice.client.gone) == \
        [[DOWNLOAD_PAGE]]
    assert notice.client.running(), "the notice closed with its link"


def test_closing_it_ends_the_start_with_one_report(notice, wine_desktop):
    task_dialog.press(wine_desktop.session.display, notice.dialog, CLOSE)
    try:
        status = notice.client.wait(QUIET + PROMPT_EXIT)
    except subprocess.TimeoutExpired:
        raise AssertionError("still running after its notice was closed")
    assert status == 101
    lines = notice.client.stderr.decode("utf-8").splitlines()
    assert len(lines) == 1 and "WebView2" in lines[0], notice.client.stderr
    assert notice.client.stdout == b""
    # Without a web view there is no update check.
    assert update_requests(wine_desktop.standins, since=notice.client.started_at) == []
    assert wine_desktop.opener.opened() == [[DOWNLOAD_PAGE]], "opened again"
