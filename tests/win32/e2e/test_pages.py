"""What pages meet in the Windows client, played by the stand-in runtime: bridge
requests from the service's page, its frames and workers, and from the app's
own page; the app's page itself, and other pages framing it; navigations,
frames and windows toward the app's schemes; downloads; and last a page of
another site, named above the view. Every page is reached by navigation: the
client's own, toward the service, or the test host's (tests/e2e/host) toward
the app's page, which is the only way a window of the app's origin exists.
One start per runtime plays each script; the checks read the outcomes."""
import json
from contextlib import contextmanager
from dataclasses import dataclass
from pathlib import Path
from urllib.parse import quote

import pytest

from harness import bridge_probe, service_site
from harness.bridge_cases import BODY_SIZES, TOO_LARGE
from harness.desktop import user_input
from harness.limits import BROWSER_STARTED, KEY_REACTION, PROBE_DONE, WINDOW_MAPPED
from harness.permission_catalog import granted_commands, refused
from harness.waiting import wait_until
from wine import win32
from wine.prefix import windows_path
from wine.runtime_log import PLAY_ENV, VERSION_ENV, RuntimeLog

SERVICE = f"https://{service_site.HOST}"
APP = "orvela://localhost"
BRIDGE = "orvela-ipc://localhost/"
OTHER = "https://elsewhere.example"
DIST_PAGE = Path(__file__).resolve().parents[3] / "dist" / "index.html"
CHANNEL = "plugin:__bridge|fetch_response"
VERSION = "plugin:app|version"
# They would show a dialog, which nothing here answers.
SHOWS_UI = {"plugin:dialog|save", "plugin:dialog|open"}
OPENED = "https://www.tarvik.com/opened-by-the-app"
NAVIGATE = "ICoreWebView2::Navigate"
PUT_BOUNDS = "ICoreWebView2Controller::put_Bounds"
MOVE_FOCUS = "ICoreWebView2Controller::MoveFocus"
# A runtime from before ICoreWebView2_22: the client falls back to the deprecated filter.
OLD_RUNTIME = "120.0.2210.91"


class Script:
    """Steps for the stand-in to play, each with a name to find its outcome by."""
    def __init__(self):
        self.lines, self.names = [], {}

    def add(self, name, *fields):
        self.names[name] = len(self.lines)
        self.lines.append("\t".join(fields))

    def invoke(self, name, wire, args=None, source="-", options=""):
        """A bridge request from the main frame's document, or from the frame or worker at `source`."""
        fields = ["request", "POST", BRIDGE + quote(wire, safe=""), source, json.dumps(args or {})]
        self.add(name, *(fields + [options] if options else fields))


# Where a bridge request comes from in the service's page, and whether the
# deprecated filter lets the client see it: only the main frame's and frames
# of its origin reach the client there, the rest fail in the runtime.
SOURCES = [
    pytest.param("-", "", True, id="the page itself"),
    pytest.param(f"{SERVICE}/embedded", "", True, id="a frame of its origin"),
    pytest.param(f"{OTHER}/frame", "", False, id="a frame of another site"),
    pytest.param(f"{APP}/", "", False, id="a frame of the app's origin"),
    pytest.param(f"{SERVICE}/worker.js", "shared-worker", False, id="a shared worker"),
    pytest.param(f"{SERVICE}/sw.js", "service-worker", False, id="a service worker"),
]


def add_sources(s):
    for source, options, _ in (case.values for case in SOURCES):
        s.invoke(("source", source), VERSION, source=source, options=options)
    # Frames that raise no navigation event (<object>, <embed>) asking for the app's page.
    for path in ("/", "/index.html"):
        s.add(("object", path), "object", APP + path)


def service_script():
    s = Script()
    for wire in granted_commands() + [CHANNEL]:
        s.invoke(("service", wire), wire)
    s.invoke(("service", "open"), "plugin:opener|open_url", {"url": OPENED})
    add_sources(s)
    for kind in ("navigate", "frame", "window"):
        for target in (f"{APP}/", f"{BRIDGE}plugin%3Aapp%7Cversion", f" ORVELA://localhost/"):
            s.add((kind, target), kind, target)
    for kind in ("frame", "window"):
        s.add((kind, OTHER), kind, f"{OTHER}/")
    s.add(("download", "service"), "download", f"{SERVICE}/files/report.pdf")
    s.add(("download", "other"), "download", f"{OTHER}/files/report.pdf")
    # The service's page embedding the app's: refused, as Linux shows the
    # app's scheme only in its own pages.
    s.add(("embedded in service", "/index.html"), "request", "GET", f"{APP}/index.html", "-", "", "image")
    s.add(("document in service", "/index.html"), "request", "GET", f"{APP}/index.html", "-", "", "document")
    # Last, as it leaves the service: the page goes to another site.
    s.add(("navigate", OTHER), "navigate", f"{OTHER}/")
    s.add(("download", "service, no longer shown"), "download", f"{SERVICE}/files/report.pdf")
    return s


def old_runtime_script():
    s = Script()
    add_sources(s)
    return s


def app_script():
    s = Script()
    for path in ("/", "/index.html", "/missing"):
        s.add(("asset", path), "request", "GET", APP + path, "-", "", "document")
    s.add(("embedded in app", "/index.html"), "request", "GET", f"{APP}/index.html", "-", "", "image")
    s.add(("object in app", "/index.html"), "object", f"{APP}/index.html")
    for wire in granted_commands() + [CHANNEL]:
        if wire not in SHOWS_UI:
            s.invoke(("app", wire), wire)
    s.invoke(("app", "open"), "plugin:opener|open_url", {"url": OPENED})
    s.invoke(("app", "open file"), "plugin:opener|open_url", {"url": "file:///etc/hosts"})
    s.invoke(("service frame in app", "version"), VERSION, source=f"{SERVICE}/")
    for size, _ in (case.values for case in BODY_SIZES):
        for sized in ("sized", "unsized"):
            s.add(("app", "body", size, sized), "request", "POST",
                  BRIDGE + quote(VERSION, safe=""), "-", "{}" + " " * (size - 2), sized)
    s.add(("navigate from app", f"{APP}/"), "navigate", f"{APP}/")
    return s


@dataclass
class Played:
    outcomes: dict
    log: RuntimeLog
    window: int  # the X window
    opened: list | None = None  # what the desktop's browser was asked to open

    def __getitem__(self, name):
        return self.outcomes[name]


@contextmanager
def playing(wine_desktop, tmp_path_factory, name, s, exe, args=(), env=None, opened=False):
    """`exe` running, with the stand-in having played `s` once its first page
    committed: the outcomes, and what the desktop's browser was asked to open."""
    script = tmp_path_factory.mktemp("play") / f"{name}.tsv"
    script.write_text("\n".join(s.lines) + "\n")
    log = wine_desktop.new_log(name)
    with wine_desktop.client(exe, log, env={PLAY_ENV: windows_path(script), **(env or {})}, args=args) as client:
        wine_desktop.x11.wait_for_client_window(client.pid, WINDOW_MAPPED, unless=client.gone)
        # Bridge answers may come after later steps: all of them, then.
        by_step = wait_until(lambda: (lambda p: p if len(p) == len(s.lines) else None)(log.played()),
                             PROBE_DONE, f"every step's outcome ({name})", unless=client.gone)
        browser = wine_desktop.opener.wait_opened(BROWSER_STARTED, unless=client.gone) if opened else None
        window = wine_desktop.x11.wait_for_client_window(client.pid, WINDOW_MAPPED, unless=client.gone)
        yield Played({key: by_step.get(step) for key, step in s.names.items()}, log, window, browser)
        assert not client.gone(), f"the client ended while pages played ({name})"


@pytest.fixture(scope="module")
def played_old(wine_desktop, tmp_path_factory):
    """The client on a runtime without ICoreWebView2_22, at the service; ended."""
    with playing(wine_desktop, tmp_path_factory, "old-runtime", old_runtime_script(),
                 wine_desktop.install_with_standin(), env={VERSION_ENV: OLD_RUNTIME}) as outcomes:
        pass
    return outcomes


@pytest.fixture(scope="module")
def app_played(wine_desktop, tmp_path_factory):
    """The test host's window at the app's page; ended."""
    with playing(wine_desktop, tmp_path_factory, "app", app_script(), wine_desktop.install_host_with_standin(),
                 args=bridge_probe.host_args("main", f"{APP}/"), opened=True) as outcomes:
        pass
    return outcomes


@pytest.fixture(scope="module")
def played(wine_desktop, tmp_path_factory, played_old, app_played):
    """The client on the current runtime, at the service, running through the
    module; started once the other starts have ended. (That abort at the click
    on 返回, seen when it started first, was the old runtime's start installing
    the client over the running one's file: wine/install.py no longer does.)"""
    with playing(wine_desktop, tmp_path_factory, "service", service_script(),
                 wine_desktop.install_with_standin()) as outcomes:
        yield outcomes


def answer(outcome):
    return outcome["status"], json.loads(outcome["body"])


def test_the_service_is_refused_every_grant_with_the_exact_text(played):
    wrong = {}
    for wire in granted_commands() + [CHANNEL, "plugin:opener|open_url"]:
        name = ("service", "open") if wire == "plugin:opener|open_url" else ("service", wire)
        status, body = answer(played[name])
        if (status, body) != (400, refused(wire)["error"]):
            wrong[wire] = (status, body)
    assert wrong == {}


def test_the_app_is_granted_them(app_played):
    wrong = {wire: answer(app_played[("app", wire)]) for wire in granted_commands() + [CHANNEL]
             if wire not in SHOWS_UI
             and answer(app_played[("app", wire)])[1] == refused(wire)["error"]}
    assert wrong == {}
    assert answer(app_played[("app", CHANNEL)]) == (200, [])
    assert answer(app_played[("app", "plugin:app|name")]) == (200, "TarvikOrvela2.0")


def test_the_app_page_was_reached_by_navigation(app_played):
    """The host's own first navigation, answered by the app's scheme and committed
    as its page, not as the runtime's error page."""
    [navigate] = app_played.log.calls(NAVIGATE)
    assert navigate["args"]["uri"] == f"{APP}/"
    loading = [e["args"] for e in app_played.log.entries()
               if e.get("callback") == "ICoreWebView2ContentLoadingEventHandler::Invoke"]
    assert [(e["uri"], e["isErrorPage"]) for e in loading[:1]] == [(f"{APP}/", False)]


def test_bridge_answers_carry_the_requesting_origin(played, app_played):
    # Set by the runtime from the requesting document, and readable by it.
    for outcome, origin in ((played[("service", "plugin:app|name")], SERVICE),
                            (app_played[("app", "plugin:app|name")], APP)):
        assert outcome["origin"] == origin
        assert "Access-Control-Allow-Origin: " + origin in outcome["headers"]
        assert outcome["readable"] is True


def test_only_documents_of_their_top_level_origin_are_answered(played, app_played):
    # The service framed in the app, and the app framed in the service: the
    # app's events (the response channel) included.
    assert answer(app_played[("service frame in app", "version")]) == (400, refused(VERSION)["error"])
    assert answer(played[("source", f"{APP}/")]) == (400, refused(VERSION)["error"])


@pytest.mark.parametrize("source, options, deprecated_delivers", SOURCES)
def test_every_frame_and_worker_gets_the_bridges_answer(played, played_old, source, options, deprecated_delivers):
    """The current runtime's filter takes every frame and worker, so each gets the
    refusal as an answer it may read; the old runtime's takes the main frame and
    frames of its origin only, and the rest fail in the runtime, unanswered."""
    current, old = played[("source", source)], played_old[("source", source)]
    assert "refused" not in current
    assert answer(current) == (400, refused(VERSION)["error"])
    assert current["readable"] is True
    if deprecated_delivers:
        assert answer(old) == (400, refused(VERSION)["error"])
    else:
        assert (old.get("refused"), old["status"]) == ("filter", 0)


@pytest.mark.parametrize("path", ["/", "/index.html"])
def test_a_frame_without_navigation_events_gets_no_app_page(played, played_old, path):
    """<object> and <embed> raise no navigation event: the app's scheme itself refuses
    them in the service's page (the current runtime), or the runtime never asks (the old)."""
    assert played[("object", path)]["status"] == 403
    assert played_old[("object", path)]["status"] == 0


@pytest.mark.parametrize("size, read", BODY_SIZES)
def test_the_body_limit(app_played, size, read):
    sized, unsized = app_played[("app", "body", size, "sized")], app_played[("app", "body", size, "unsized")]
    if read:
        assert answer(sized) == answer(unsized) == (200, "2.0.0")
        assert sized["bodyRead"] is True
    else:
        # A stated length over the limit is refused unread; an unstated one is
        # refused once the limit is passed.
        assert answer(sized) == answer(unsized) == (400, TOO_LARGE)
        assert sized["bodyRead"] is False


def test_the_opener_keeps_to_its_scope(app_played, played, wine_desktop):
    assert answer(app_played[("app", "open")]) == (200, None)
    assert answer(app_played[("app", "open file")]) == (400, "Not allowed to open url file:///etc/hosts")
    assert app_played.opened == [[OPENED]]
    # The service's request, answered by now, opened nothing.
    assert answer(played[("service", "open")])[0] == 400
    assert wine_desktop.opener.opened() == [[OPENED]]


def test_the_app_serves_its_page(app_played):
    page = DIST_PAGE.read_bytes()
    for path in ("/", "/index.html"):
        outcome = app_played[("asset", path)]
        assert outcome["status"] == 200, path
        assert outcome["body"].encode("utf-8") == page, path
        headers = outcome["headers"].split("\r\n")
        assert headers == ["Content-Type: text/html; charset=utf-8"], path
    assert app_played[("asset", "/missing")]["status"] == 404
    assert app_played[("embedded in app", "/index.html")]["status"] == 200
    assert app_played[("object in app", "/index.html")]["status"] == 200


@pytest.mark.parametrize("kind", ["embedded in service", "document in service"])
def test_other_pages_cannot_embed_the_app(played, kind):
    assert played[(kind, "/index.html")]["status"] == 403


@pytest.mark.parametrize("kind", ["navigate", "frame", "window"])
def test_the_service_cannot_reach_the_app(played, kind):
    for target in (f"{APP}/", f"{BRIDGE}plugin%3Aapp%7Cversion", " ORVELA://localhost/"):
        assert played[(kind, target)]["cancelled"] is True, target
    # Everything else is the page's own business; a window opens as the client's.
    assert played[(kind, OTHER)]["cancelled"] is False
    if kind == "window":
        assert played[(kind, OTHER)]["opened"] == "client"


def test_the_app_may_go_to_its_own_pages(app_played):
    outcome = app_played[("navigate from app", f"{APP}/")]
    assert (outcome["cancelled"], outcome["status"]) == (False, 200)


def test_downloads_only_from_the_service_while_it_is_shown(played):
    assert played[("download", "service")]["cancelled"] is False
    assert played[("download", "other")]["cancelled"] is True
    assert played[("download", "service, no longer shown")]["cancelled"] is True


def test_another_site_is_named_above_the_view_and_back_goes_home(played, wine_desktop):
    """The last step left a page of another site: a strip above the view names its
    host and has 返回, which loads the service again; the strip then goes and the
    view has the whole client area."""
    def bounds():
        calls = played.log.calls(PUT_BOUNDS)
        return calls and calls[-1]["args"]["bounds"]

    def strip():
        window = win32.window_of(wine_desktop.prefix, played.window)
        shown = [c for c in window.children if c.visible and c.cls in ("Static", "Button")]
        return window, {c.cls: c for c in shown}

    window, shown = strip()
    site, back = shown["Static"], shown["Button"]
    assert (site.text, back.text) == ("elsewhere.example", "返回")
    top = site.rect.y + site.rect.height - window.client.y
    assert top > 0 and site.rect.y == window.client.y
    assert site.rect.y <= back.rect.y and back.rect.y + back.rect.height <= site.rect.y + site.rect.height
    wait_until(lambda: bounds() == {"left": 0, "top": top, "right": window.client.width,
                                    "bottom": window.client.height},
               KEY_REACTION, "the view below the strip")

    navigated, focused = len(played.log.calls(NAVIGATE)), len(played.log.calls(MOVE_FOCUS))
    user_input.click(wine_desktop.session.display, *back.rect.centre)
    home = wait_until(lambda: played.log.calls(NAVIGATE)[navigated:], KEY_REACTION, "a navigation after 返回")
    # Where the window first went.
    assert [e["args"]["uri"] for e in home] == [played.log.calls(NAVIGATE)[0]["args"]["uri"]]
    wait_until(lambda: bounds() == {"left": 0, "top": 0, "right": window.client.width,
                                    "bottom": window.client.height},
               KEY_REACTION, "the view over the whole client area again")
    assert strip()[1] == {}
    # The button took the keyboard when clicked; the page has it back.
    wait_until(lambda: played.log.calls(MOVE_FOCUS)[focused:], KEY_REACTION, "the keyboard back in the view")
