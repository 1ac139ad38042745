"""Windows that pages open, played by the stand-in runtime: the app's page
(in the test host, tests/e2e/host, as only a window opened at it shows it)
opens one of its own and asks for another without the user's gesture; the
one it got opens another, and both close themselves; then the service's
page, in the client, asks for 20, of which 16
open, each a window of the client's that refuses the bridge and downloads;
one of them closes itself and another may open in its place, and so may one
after a popup's page process went. One start of
each plays its steps; the checks read the outcomes and the windows left."""
import json
from contextlib import contextmanager
from dataclasses import dataclass
from urllib.parse import quote

import pytest

from harness import bridge_probe, service_site
from harness.limits import PROBE_DONE, WINDOW_CLOSED, WINDOW_MAPPED
from harness.permission_catalog import refused
from harness.waiting import wait_until
from wine import win32
from wine.prefix import windows_path
from wine.runtime_log import PLAY_ENV, S_OK, RuntimeLog

SERVICE = f"https://{service_site.HOST}"
APP = "orvela://localhost"
BRIDGE = "orvela-ipc://localhost/"
NAME = "plugin:app|name"
ASKED = 20
OPEN_AT_ONCE = 16
ASKED_SIZE = (480, 360)
DEFAULT_SIZE = (800, 600)  # a popup that asks for no size, as on Linux
NAVIGATE = "ICoreWebView2::Navigate"
ADD_SCRIPT = "ICoreWebView2::AddScriptToExecuteOnDocumentCreated"
PUT_NEW_WINDOW = "ICoreWebView2NewWindowRequestedEventArgs::put_NewWindow"
CREATE_CONTROLLER = "ICoreWebView2Environment::CreateCoreWebView2Controller"
RUNTIME_POPUP_CLASS = "OrvelaStandinPopup"


def popup(n):
    """The n-th of the service's requests; every other one names a size."""
    return f"{SERVICE}/popup?{n}", ASKED_SIZE if n % 2 else None


class Script:
    """Steps for the stand-in to play, each with a name to find its outcome by."""
    def __init__(self):
        self.lines, self.names = [], {}

    def add(self, name, *fields, within=None):
        self.names[name] = len(self.lines)
        prefix = ("in", str(self.names[within])) if within is not None else ()
        self.lines.append("\t".join(prefix + fields))

    def window(self, name, uri, size=None, *options, within=None):
        opts = list(options) + ([f"size={size[0]}x{size[1]}"] if size else [])
        self.add(name, "window", uri, ",".join(opts), within=within)

    def invoke(self, name, wire, within=None):
        """A bridge request from the document of the page it plays in."""
        self.add(name, "request", "POST", BRIDGE + quote(wire, safe=""), "-", "{}", within=within)


def app_script():
    s = Script()
    s.window(("app", "popup"), f"{APP}/")
    s.invoke(("app", "popup", NAME), NAME, within=("app", "popup"))
    s.invoke(("app", "main", NAME), NAME)
    s.window(("app", "unprompted"), f"{APP}/", None, "unprompted")
    s.window(("app", "nested"), f"{APP}/nested", within=("app", "popup"))
    s.add(("app", "nested", "close"), "close", within=("app", "nested"))
    s.add(("app", "close"), "close", within=("app", "popup"))
    return s


def service_script():
    s = Script()
    for n in range(1, ASKED + 1):
        uri, size = popup(n)
        s.window(("service", n), uri, size)
    for n in range(1, ASKED + 1):
        s.invoke(("bridge", n), NAME, within=("service", n))
        s.add(("download", n), "download", f"{SERVICE}/files/report.pdf", within=("service", n))
    s.add(("close", 1), "close", within=("service", 1))
    s.window("after the close", f"{SERVICE}/popup?again")
    s.window("over the limit again", f"{SERVICE}/popup?over")
    s.add("page process gone", "process", "render-exited", within="after the close")
    s.window("after the page process", f"{SERVICE}/popup?after-process")
    return s


@dataclass
class Played:
    outcomes: dict
    log: RuntimeLog
    main: win32.Window
    windows: dict  # what Win32 showed by the end, by window handle

    def __getitem__(self, name):
        return self.outcomes[name]


@contextmanager
def playing(wine_desktop, tmp_path_factory, name, s, closing, exe, args=()):
    """`exe` running, with the stand-in having played `s` and the windows of
    the steps `closing` gone."""
    play = tmp_path_factory.mktemp("play") / f"{name}.tsv"
    play.write_text("\n".join(s.lines) + "\n")
    log = wine_desktop.new_log(name)
    with wine_desktop.client(exe, log, env={PLAY_ENV: windows_path(play)}, args=args) as client:
        wine_desktop.x11.wait_for_client_window(client.pid, WINDOW_MAPPED, unless=client.gone)
        by_step = wait_until(lambda: (lambda p: p if len(p) == len(s.lines) else None)(log.played()),
                             PROBE_DONE, f"every step's outcome ({name})", unless=client.gone)
        outcomes = {step_name: by_step.get(step) for step_name, step in s.names.items()}
        main_hwnd = log.calls(CREATE_CONTROLLER)[0]["args"]["parentWindow"]
        closed = {outcomes[step_name]["window"] for step_name in closing}
        # The windows that closed themselves go; all else stays.
        shown = wait_until(lambda: (lambda w: w if not closed & w.keys() else None)(
            {w.hwnd: w for w in win32.windows(wine_desktop.prefix)}),
            WINDOW_CLOSED, f"the closed popups gone ({name})", unless=client.gone)
        yield Played(outcomes, log, shown[main_hwnd], shown)
        assert not client.gone(), f"the client ended while pages played ({name})"


@pytest.fixture(scope="module")
def app_played(wine_desktop, tmp_path_factory):
    """The test host's window at the app's page; ended."""
    with playing(wine_desktop, tmp_path_factory, "popups-app", app_script(), (("app", "popup"), ("app", "nested")),
                 wine_desktop.install_host_with_standin(), bridge_probe.host_args("main", f"{APP}/")) as outcomes:
        pass
    return outcomes


@pytest.fixture(scope="module")
def played(wine_desktop, tmp_path_factory, app_played):
    """The client at the service, started once the host has ended."""
    with playing(wine_desktop, tmp_path_factory, "popups", service_script(), (("service", 1), "after the close"),
                 wine_desktop.install_with_standin()) as outcomes:
        yield outcomes


def answer(outcome):
    return outcome["status"], json.loads(outcome["body"]) if outcome["body"] else None


def opened(played, name):
    return played[name]["opened"], played[name]["cancelled"]


@pytest.mark.parametrize("n", range(1, ASKED + 1))
def test_sixteen_of_twenty_open_as_the_clients_windows(played, n):
    if n <= OPEN_AT_ONCE:
        assert opened(played, ("service", n)) == ("client", False)
    else:
        # Handled: no window of the runtime's either.
        assert opened(played, ("service", n)) == ("none", True)
        assert played[("bridge", n)]["noWindow"] is True


@pytest.mark.parametrize("n", range(2, OPEN_AT_ONCE + 1))
def test_each_popup_is_a_window_of_the_client(played, n):
    uri, size = popup(n)
    window = played.windows[played[("service", n)]["window"]]
    assert window.cls == played.main.cls
    assert window.text == uri
    assert (window.client.width, window.client.height) == (size or DEFAULT_SIZE)
    # Centred on its opener, which fills the work area.
    assert abs(window.rect.centre[0] - played.main.rect.centre[0]) <= 1
    assert abs(window.rect.centre[1] - played.main.rect.centre[1]) <= 1


@pytest.mark.parametrize("n", range(1, OPEN_AT_ONCE + 1))
def test_each_popup_refuses_the_bridge_and_downloads(played, n):
    assert answer(played[("bridge", n)]) == (400, refused(NAME)["error"])
    assert played[("download", n)]["cancelled"] is True


def test_the_apps_page_in_a_popup_is_refused_what_main_may_run(app_played):
    assert opened(app_played, ("app", "popup")) == ("client", False)
    assert answer(app_played[("app", "main", NAME)]) == (200, "TarvikOrvela2.0")
    assert answer(app_played[("app", "popup", NAME)]) == (400, refused(NAME)["error"])


def test_a_window_not_asked_by_the_users_gesture_opens_nothing(app_played):
    assert opened(app_played, ("app", "unprompted")) == ("none", True)


def test_a_popup_may_open_one_of_its_own(app_played):
    assert opened(app_played, ("app", "nested")) == ("client", False)


# The app's two in the host; in the client, the service's 16, the one after a
# close and the one after a popup's page process went.
@pytest.mark.parametrize("which, count", [("app_played", 2), ("played", OPEN_AT_ONCE + 2)])
def test_every_popup_gets_the_page_scripts_before_its_view_is_handed_over(request, which, count):
    run = request.getfixturevalue(which)
    # The main window's, added before its first page.
    first_page = run.log.calls(NAVIGATE)[0]["seq"]
    scripts = len([c for c in run.log.calls(ADD_SCRIPT) if c["seq"] < first_page])
    handed = run.log.calls(PUT_NEW_WINDOW)
    assert len(handed) == count
    for call in handed:
        assert call["result"] == S_OK
        assert call["args"]["scriptsApplied"] == call["args"]["scriptsAdded"] == scripts > 0


@pytest.mark.parametrize("name", [("app", "nested", "close"), ("app", "close"), ("close", 1)])
def test_a_popup_closes_itself(app_played, played, name):
    assert (app_played.outcomes.get(name) or played[name])["handlers"] == 1
    # Its window went (the fixture waited for it), and the shell forgot it.
    assert played["after the close"]["opened"] == "client"
    assert played["over the limit again"]["opened"] == "none"


def test_a_popup_whose_page_process_went_closes(played):
    """A popup shares its opener's page process: it is not loaded again, as
    the main window is, but closes, and the shell forgets it."""
    assert played["page process gone"]["failure"] == "render-exited"
    # Its window went (the fixture waited for it), so another may open.
    assert played["after the page process"]["opened"] == "client"


def test_the_runtime_opens_no_window_of_its_own(app_played, played):
    for run in (app_played, played):
        assert [n for n, o in run.outcomes.items() if o and o.get("opened") == "runtime"] == []
    assert [w for w in played.windows.values() if w.cls == RUNTIME_POPUP_CLASS] == []
    # What is left: the main window and the popups still open.
    assert len(played.windows) == 1 + OPEN_AT_ONCE
