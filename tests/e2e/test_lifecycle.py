"""Starting, failing to start and closing, as seen from outside the process."""
import os
import subprocess
import time

import pytest

from harness import service_site, update_site
from harness.limits import (PAGE_LOADED, SECOND_START, STARTUP_FAILURE, UPDATE_REQUEST,
                            WINDOW_CLOSED, WINDOW_MAPPED, WM_REACTION)
from harness.desktop.x11 import Rect
from harness.update_check import update_requests

TITLE = "TarvikOrvela2.0"
FAILURE_PREFIX = "TarvikOrvela2.0 启动失败: "
NO_DISPLAY_STATUS = 101
NORMAL_SIZE = (1500, 900)
MIN_SIZE = (720, 520)
# A link the namespace resolves to a stand-in that journals: loading it would show.
ARGUMENT_PATH = "/from-the-command-line"
ARGUMENT_LINK = f"https://{update_site.HOST}{ARGUMENT_PATH}"
IGNORED_ARGS = ["--help", "--version", "--display=:77", ARGUMENT_LINK, "foo"]


def close_and_wait(x11, window, client):
    """Closes `window` as the title-bar button does: the client exits promptly with 0
    and prints nothing."""
    client.end(close=lambda: x11.request_close(window))


def test_close_exits_promptly_while_update_check_hangs(standins, start_client, x11):
    standins.update.scenario = update_site.never_answers()
    client, window, _ = start_client()
    standins.wait_for_request(update_site.HOST, None, None, UPDATE_REQUEST,
                              since=client.started_at, unless=client.gone)
    assert client.running()
    close_and_wait(x11, window, client)


def test_arguments_change_nothing(standins, start_client, x11):
    client, window, _ = start_client(args=IGNORED_ARGS)
    assert x11.title(window) == TITLE
    assert x11.is_maximized(window)
    assert x11.client_windows() == [window]
    close_and_wait(x11, window, client)  # no output either, e.g. usage or version text
    # Read once the client has ended, so nothing it might still have asked is missed.
    navigations = [r.path for r in standins.service_requests("GET")]
    assert navigations and set(navigations) == {"/"}
    assert {r.host for r in standins.requests.snapshot()} <= {service_site.HOST,
                                                               update_site.HOST}
    assert ARGUMENT_PATH not in [r.path for r in standins.requests.snapshot()], \
        "loaded the link of its arguments"


def _dead_display():
    number = next(n for n in range(200, 300) if not os.path.exists(f"/tmp/.X11-unix/X{n}")
                  and not os.path.exists(f"/tmp/.X{n}-lock"))
    return f":{number}"


@pytest.mark.parametrize("session_env", [
    pytest.param({}, id="DISPLAY unset"),
    pytest.param({"DISPLAY": ""}, id="DISPLAY empty"),
    pytest.param({"DISPLAY": _dead_display()}, id="dead display"),
])
def test_no_display_fails_with_one_line_report(launch, session_env):
    client = launch(session_env=session_env)
    try:
        status = client.wait(STARTUP_FAILURE)
    except subprocess.TimeoutExpired:
        pytest.fail(f"still running {STARTUP_FAILURE}s after start without a display")
    assert status == NO_DISPLAY_STATUS
    assert client.stdout == b""
    report = client.stderr.decode("utf-8")
    assert report.endswith("\n") and report.count("\n") == 1, repr(report)
    assert report.startswith(FAILURE_PREFIX), repr(report)
    assert report[len(FAILURE_PREFIX):].strip(), "the report gives no reason"


def wait_exit(client, timeout, what):
    try:
        return client.wait(timeout)
    except subprocess.TimeoutExpired:
        pytest.fail(f"still running {timeout}s after {what}")


def test_a_second_start_opens_its_window_in_the_running_client(standins, start_client, launch,
                                                                 x11):
    """The second start hands over and ends; the one client opens the start's own
    window, a main window like the first, and runs its update check. Each window
    closes on its own, and the program ends with the last."""
    first = start_client()
    standins.wait_for_request(update_site.HOST, None, None, UPDATE_REQUEST,
                              since=first.client.started_at, unless=first.client.gone)
    # Another application has the screen and the keyboard meanwhile.
    cover = x11.open_window("another application", Rect(0, 0, *x11.screen_size()))
    x11.wait_for(lambda: x11.active_window() == cover, WM_REACTION, "the other window's focus")

    second = launch()
    assert wait_exit(second, SECOND_START, "a second start") == 0
    assert (second.stdout, second.stderr) == (b"", b"")
    window = x11.wait_for_client_window(first.client.pid, WINDOW_MAPPED, unless=first.client.gone,
                                        exclude=[first.window], what="the second start's window")
    standins.wait_page_loaded(PAGE_LOADED, since=second.started_at, unless=first.client.gone)
    standins.wait_for_request(update_site.HOST, None, None, UPDATE_REQUEST,
                              since=second.started_at, unless=first.client.gone)
    x11.wait_for(lambda: x11.active_window() == window and x11.stacking()[-1] == window,
                 WM_REACTION, "the new window to be raised and focused")
    assert x11.title(window) == TITLE
    assert x11.min_size(window) == MIN_SIZE
    x11.wait_for(lambda: x11.is_maximized(window), WM_REACTION, "the maximized state")

    x11.request_close(first.window)
    x11.wait_for(lambda: first.window not in x11.client_windows(), WINDOW_CLOSED,
                 "the first window to close")
    # The page in the window left answers as the window is restored.
    restored_at = time.monotonic()
    x11.set_maximized(window, False)
    standins.wait_viewport(NORMAL_SIZE, WM_REACTION, since=restored_at)
    content = x11.geometry(window)
    left, right, top, bottom = x11.frame_extents(window)
    screen_width, screen_height = x11.screen_size()
    assert abs(content.centre[0] - screen_width / 2) <= left + right + 1, content
    assert abs(content.centre[1] - screen_height / 2) <= top + bottom + 1, content

    close_and_wait(x11, window, first.client)
    assert len(standins.service_requests("POST", service_site.LOAD_REPORT)) == 2
    updates = update_requests(standins)
    assert len(updates) == 2, updates


def test_without_a_session_bus_every_start_runs_alone_and_quietly(standins, start_client, x11,
                                                                    xsession, profile):
    """Nothing to hold the name on: two starts are two windows, as before, and
    neither says so."""
    display_only = {"DISPLAY": xsession.display}
    assert not (profile.runtime / "bus").exists()
    first = start_client(session_env=display_only)
    second = start_client(session_env=display_only)
    assert first.window != second.window
    assert sorted(x11.client_windows()) == sorted([first.window, second.window])
    close_and_wait(x11, second.window, second.client)
    close_and_wait(x11, first.window, first.client)
