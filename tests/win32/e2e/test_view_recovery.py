"""The web view's start and its runtime's failures, as the stand-in plays
them (ORVELA_STANDIN_FAIL): the window closed while its view is being made,
a controller made again, a browser or page process that goes. Each case
starts a client of its own."""
import subprocess

import pytest

from harness import service_site, update_check
from harness.limits import PAGE_LOADED, QUIET, STARTUP_FAILURE, WINDOW_MAPPED
from harness.waiting import wait_until
from wine import win32
from wine.prefix import windows_path
from wine.runtime_log import PLAY_ENV, S_OK

CREATE_ENVIRONMENT = "CreateCoreWebView2EnvironmentWithOptions"
CREATE_CONTROLLER = "ICoreWebView2Environment::CreateCoreWebView2Controller"
CONTROLLER_CREATED = "ICoreWebView2CreateCoreWebView2ControllerCompletedHandler::Invoke"
PROCESS_FAILED = "ICoreWebView2ProcessFailedEventHandler::Invoke"
NAVIGATE = "ICoreWebView2::Navigate"
VIEW_CLASS = "OrvelaStandinWebView"
E_ABORT = "0x80004004"
E_FAIL = "0x80004005"
SERVICE = f"https://{service_site.HOST}/"


def service_address(uri):
    return uri.split("?")[0].split("#")[0] == SERVICE


def views_of(wine_desktop, window):
    return win32.window_of(wine_desktop.prefix, window).controls(VIEW_CLASS)


def wait_for_navigations(log, count, client):
    return wait_until(lambda: (lambda found: found if len(found) >= count else None)(log.calls(NAVIGATE)),
                      PAGE_LOADED, f"{count} loads of the service", unless=client.gone)


def test_closing_the_window_while_its_view_is_made_ends_quietly(wine_desktop):
    wine_desktop.standins.reset()
    log = wine_desktop.new_log("closed-while-made")
    # The creation stays pending until the window goes.
    with wine_desktop.client(wine_desktop.install_with_standin(), log, fail=("controller:pending",)) as client:
        wine_desktop.x11.wait_for_client_window(client.pid, WINDOW_MAPPED, unless=client.gone)
        log.wait_for_call(CREATE_CONTROLLER, WINDOW_MAPPED, unless=client.gone)
        client.end()  # the title bar's button: status 0, nothing on stderr
    # Answered inside the window's DestroyWindow, as the IDL says.
    assert [e["args"]["errorCode"] for e in log.callbacks(CONTROLLER_CREATED)] == [E_ABORT]
    assert log.calls(NAVIGATE) == []
    assert update_check.update_requests(wine_desktop.standins, since=client.started_at) == []


def test_a_controller_that_failed_once_is_made_from_a_new_environment(wine_desktop):
    log = wine_desktop.new_log("controller-once")
    with wine_desktop.client(wine_desktop.install_with_standin(), log, fail=("controller:once",)) as client:
        window = wine_desktop.x11.wait_for_client_window(client.pid, WINDOW_MAPPED, unless=client.gone)
        [navigate] = wait_for_navigations(log, 1, client)
        assert service_address(navigate["args"]["uri"])
        names = [e.get("call") or e.get("callback") for e in log.entries()]
        made = [n for n in names if n in (CREATE_ENVIRONMENT, CREATE_CONTROLLER, CONTROLLER_CREATED)]
        assert made == [CREATE_ENVIRONMENT, CREATE_CONTROLLER, CONTROLLER_CREATED] * 2
        assert [e["args"]["errorCode"] for e in log.callbacks(CONTROLLER_CREATED)] == [E_FAIL, S_OK]
        assert len({e["args"]["parentWindow"] for e in log.calls(CREATE_CONTROLLER)}) == 1
        [view] = views_of(wine_desktop, window)
        assert view.text == navigate["args"]["uri"]
        client.end()


def test_an_exited_browser_gives_the_window_a_new_view_of_the_service(wine_desktop):
    log = wine_desktop.new_log("browser-exited")
    with wine_desktop.client(wine_desktop.install_with_standin(), log,
                             fail=("browser-exited:once",)) as client:
        window = wine_desktop.x11.wait_for_client_window(client.pid, WINDOW_MAPPED, unless=client.gone)
        first, again = wait_for_navigations(log, 2, client)
        assert service_address(first["args"]["uri"]) and service_address(again["args"]["uri"])
        assert [e["args"]["kind"] for e in log.callbacks(PROCESS_FAILED)] == ["browser-exited"]
        # A new environment and controller, in the same window.
        assert len(log.calls(CREATE_ENVIRONMENT)) == 2
        assert len({e["args"]["parentWindow"] for e in log.calls(CREATE_CONTROLLER)}) == 1
        assert len(log.calls(CREATE_CONTROLLER)) == 2
        [view] = views_of(wine_desktop, window)
        assert view.text == again["args"]["uri"]
        assert [w for w in wine_desktop.x11.client_windows()
                if wine_desktop.x11.pid_of(w) == client.pid] == [window]
        client.end()


@pytest.mark.parametrize("kind", ["render-exited", "render-unresponsive"])
def test_a_page_whose_process_went_is_loaded_again(wine_desktop, kind):
    log = wine_desktop.new_log(f"{kind}-once")
    with wine_desktop.client(wine_desktop.install_with_standin(), log, fail=(f"{kind}:once",)) as client:
        window = wine_desktop.x11.wait_for_client_window(client.pid, WINDOW_MAPPED, unless=client.gone)
        first, again = wait_for_navigations(log, 2, client)
        assert again["args"]["uri"] == first["args"]["uri"]
        assert [e["args"]["kind"] for e in log.callbacks(PROCESS_FAILED)] == [kind]
        # The same view: only the page went.
        assert len(log.calls(CREATE_CONTROLLER)) == 1
        [view] = views_of(wine_desktop, window)
        assert view.text == again["args"]["uri"]
        client.end()


def test_what_the_shell_held_for_a_dead_page_goes_with_it(wine_desktop, tmp_path):
    """The service's download, allowed while its page is there, is refused
    once the page's process has gone. The page's third death leaves the
    runtime's error page, with no reload: each earlier death's reload
    commits before the page's next step."""
    download = f"{SERVICE}files/report.pdf"
    play = tmp_path / "pages.tsv"
    deaths = "process\trender-exited\n" * 3
    play.write_text(f"download\t{download}\n{deaths}download\t{download}\n")
    log = wine_desktop.new_log("dead-page-forgotten")
    with wine_desktop.client(wine_desktop.install_with_standin(), log,
                             env={PLAY_ENV: windows_path(play)}) as client:
        wine_desktop.x11.wait_for_client_window(client.pid, WINDOW_MAPPED, unless=client.gone)
        played = wait_until(lambda: (lambda p: p if len(p) == 5 else None)(log.played()), PAGE_LOADED,
                            "every step's outcome", unless=client.gone)
        assert [played[0]["cancelled"], played[4]["cancelled"]] == [False, True]
        first, *again = wait_for_navigations(log, 3, client)
        assert [n["args"]["uri"] for n in again] == [first["args"]["uri"]] * 2
        client.end()


def test_a_page_that_keeps_dying_is_left_on_the_runtimes_error_page(wine_desktop):
    log = wine_desktop.new_log("render-exited-always")
    with wine_desktop.client(wine_desktop.install_with_standin(), log, fail=("render-exited",)) as client:
        window = wine_desktop.x11.wait_for_client_window(client.pid, WINDOW_MAPPED, unless=client.gone)
        wait_until(lambda: len(log.callbacks(PROCESS_FAILED)) >= 3, PAGE_LOADED, "the page's third death",
                   unless=client.gone)
        # The first load and two more; nothing loads it after the third death,
        # and the client stays.
        with pytest.raises(subprocess.TimeoutExpired):
            client.wait(QUIET)
        assert len(log.calls(NAVIGATE)) == 3
        assert len(log.callbacks(PROCESS_FAILED)) == 3
        [view] = views_of(wine_desktop, window)
        assert view.text.startswith("error page")
        client.end()


def test_a_browser_that_keeps_exiting_ends_the_start(wine_desktop):
    wine_desktop.standins.reset()
    log = wine_desktop.new_log("browser-exited-always")
    with wine_desktop.client(wine_desktop.install_with_standin(), log, fail=("browser-exited",)) as client:
        try:
            status = client.wait(STARTUP_FAILURE + PAGE_LOADED)
        except subprocess.TimeoutExpired:
            raise AssertionError("still running while its browser keeps exiting")
        assert status == 101
        lines = client.stderr.decode("utf-8").splitlines()
        assert len(lines) == 1 and "browser process" in lines[0], client.stderr
        # Three exits in a minute: the first view and two new ones.
        assert len(log.callbacks(PROCESS_FAILED)) == 3
        assert len(log.calls(CREATE_ENVIRONMENT)) == 3
