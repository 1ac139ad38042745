"""The web view as the stand-in runtime saw the client ask for it: where its
profile goes, what it loads, and in what order and on which thread it asks.
One start shared by the read-only checks; the failure paths start their own."""
import re
import subprocess
from dataclasses import dataclass
from pathlib import Path
from urllib.parse import urlsplit

import pytest

from harness import service_site, update_check
from harness.limits import STARTUP_FAILURE, WINDOW_MAPPED
from harness.program import Program
from wine import install, win32
from wine.runtime_log import S_OK, RuntimeLog

SCRIPTS = Path(__file__).resolve().parents[3] / "src" / "shell" / "js"
PROFILE_FOLDER = "com.tarvik.orvela2"
VERSION_QUERY = "GetAvailableCoreWebView2BrowserVersionString"
CREATE_ENVIRONMENT = "CreateCoreWebView2EnvironmentWithOptions"
CREATE_CONTROLLER = "ICoreWebView2Environment::CreateCoreWebView2Controller"
NAVIGATE = "ICoreWebView2::Navigate"
ENVIRONMENT_CREATED = "ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler::Invoke"
CONTROLLER_CREATED = "ICoreWebView2CreateCoreWebView2ControllerCompletedHandler::Invoke"
ADD_SCRIPT = "ICoreWebView2::AddScriptToExecuteOnDocumentCreated"
SCRIPT_ADDED = "ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler::Invoke"


def sdk_target_version():
    """The runtime version the SDK beside the real loader was built against."""
    header = Path(install.file_from_env(install.REAL_LOADER_ENV)).parents[1] / "include" / \
        "WebView2EnvironmentOptions.h"
    [version] = re.findall(r'#define CORE_WEBVIEW_TARGET_PRODUCT_VERSION L"([0-9.]+)"', header.read_text())
    return version


@dataclass
class Started:
    client: Program
    window: int
    log: RuntimeLog


@pytest.fixture(scope="module")
def started(wine_desktop):
    log = wine_desktop.new_log("web-view")
    with wine_desktop.client(wine_desktop.install_with_standin(), log) as client:
        window = wine_desktop.x11.wait_for_client_window(client.pid, WINDOW_MAPPED,
                                                         unless=client.gone)
        log.wait_for_call(NAVIGATE, WINDOW_MAPPED, unless=client.gone)
        # Its update query, which follows the view, is in before any later
        # start of this module is judged by the queries it makes.
        update_check.await_query(wine_desktop.standins, client)
        yield Started(client, window, log)


def test_profile_is_the_identifier_under_local_app_data(started, wine_desktop):
    [created] = started.log.calls(CREATE_ENVIRONMENT)
    assert created["args"]["userDataFolder"] == \
        f"{wine_desktop.prefix.local_app_data}\\{PROFILE_FOLDER}"
    assert wine_desktop.prefix.local_app_data_folder(PROFILE_FOLDER).is_dir()
    # The installed runtime, with nothing of the client's own but the app's
    # schemes and the SDK's target version: no arguments, no language.
    assert created["args"]["browserExecutableFolder"] is None
    assert {key: created["args"][key] for key in ("additionalBrowserArguments", "language",
                                                  "targetCompatibleBrowserVersion")} == \
        {"additionalBrowserArguments": None, "language": None,
         "targetCompatibleBrowserVersion": sdk_target_version()}
    # The app's page is fetched by its own origin only; the bridge by any, to refuse it.
    assert created["args"]["customSchemes"] == (
        "orvela secure=true authority=true origins=;"
        "orvela-ipc secure=true authority=true origins=*")


def test_the_runtime_keeps_its_own_defaults_but_devtools_keys(started):
    """Error page, keys, zoom, find and print stay the runtime's: only the keys and
    menu to DevTools are turned off (test_page_defaults)."""
    touched = [(e["call"], e["args"]) for e in started.log.calls()
               if e["call"].startswith("ICoreWebView2Settings::put_")
               or e["call"].split("::")[-1] in ("add_AcceleratorKeyPressed", "put_ZoomFactor",
                                                "add_ZoomFactorChanged", "add_ScriptDialogOpening")]
    assert touched == [("ICoreWebView2Settings::put_AreDevToolsEnabled", {"value": False})]


def test_loads_the_service_and_lets_its_navigation_through(started, wine_desktop):
    [navigate] = started.log.calls(NAVIGATE)
    address = urlsplit(navigate["args"]["uri"])
    assert (address.scheme, address.netloc, address.path, address.query) == \
        ("https", service_site.HOST, "/", "")
    assert [e for e in started.log.calls("ICoreWebView2NavigationStartingEventArgs::put_Cancel")
            if e["args"]["cancel"]] == []
    # The stand-in's view shows the address it went on to.
    window = win32.window_of(wine_desktop.prefix, started.window)
    [view] = window.controls("OrvelaStandinWebView")
    assert view.text == navigate["args"]["uri"]


def test_every_document_gets_the_page_scripts_in_order(started):
    # As on Linux: the bridge first, which the others use, then the
    # plugins' in the order they were registered.
    sources = [(SCRIPTS / f"{name}.js").read_text().strip() for name in ("bridge", "opener", "dialog")]
    added = [e["args"]["script"] for e in started.log.calls(ADD_SCRIPT)]
    assert len(added) == len(sources)
    for script, source in zip(added, sources):
        assert script.startswith("(" + source), script[:80]


def test_asks_in_order_on_one_thread_and_is_answered_later(started):
    entries = started.log.entries()
    names = [e.get("call") or e.get("callback") for e in entries]
    # The runtime is looked for first, the documented way; each step waits for the last.
    order = [VERSION_QUERY, CREATE_ENVIRONMENT, ENVIRONMENT_CREATED, CREATE_CONTROLLER,
             CONTROLLER_CREATED, NAVIGATE]
    assert [n for n in names if n in order] == order
    # The page scripts before the first page, so that it has them too.
    assert names.index(SCRIPT_ADDED) < names.index(NAVIGATE)
    assert {e["thread"] for e in entries} == {entries[0]["thread"]}, "calls off the UI thread"
    assert all(e["result"] == S_OK for e in entries if "result" in e), \
        [e for e in entries if e.get("result") not in (None, S_OK)]


# (switch, environments made): the environment's failures end the start at
# once; a controller's is tried again from a new environment, but not for
# options that clash with the running browser's (ERROR_INVALID_STATE).
FAILURES = [
    ("environment", 1),                 # E_ACCESSDENIED: the profile folder is unusable
    ("environment:invalid-state", 1),
    ("environment:disk-full", 1),
    ("controller", 2),                  # E_FAIL
    ("controller:unexpected", 2),
    ("controller:invalid-state", 1),
]


@pytest.mark.parametrize("switch, environments", FAILURES)
def test_a_web_view_that_cannot_be_made_ends_the_start(wine_desktop, switch, environments):
    standins = wine_desktop.standins
    standins.reset()
    log = wine_desktop.new_log(f"fail-{switch.replace(':', '-')}")
    with wine_desktop.client(wine_desktop.install_with_standin(), log, fail=(switch,)) as client:
        try:
            status = client.wait(STARTUP_FAILURE)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"still running {STARTUP_FAILURE}s after {switch} failed")
        assert status == 101
        lines = client.stderr.decode("utf-8").splitlines()
        assert len(lines) == 1 and lines[0].strip(), client.stderr
        assert len(log.calls(CREATE_ENVIRONMENT)) == environments
        assert log.calls(NAVIGATE) == []
        # The process is gone; Wine's windows with it.
        assert [w for w in wine_desktop.x11.client_windows()
                if wine_desktop.x11.pid_of(w) == client.pid] == []
        # Nothing else follows a fatal start: no update query either.
        assert update_check.update_requests(standins, since=client.started_at) == []
