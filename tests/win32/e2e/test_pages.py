"""What pages meet in the Windows client, played by the stand-in runtime: bridge
requests from the service's page and from the app's own page, the app's page
itself, navigations, frames and windows toward the app's schemes, and
downloads, and last a page of another site, named above the view. One start
plays every step; the checks read the outcomes."""
import json
from dataclasses import dataclass
from pathlib import Path
from urllib.parse import quote

import pytest

from harness import service_site
from harness.bridge_cases import BODY_SIZES, TOO_LARGE
from harness.desktop import user_input
from harness.limits import BROWSER_STARTED, KEY_REACTION, PROBE_DONE, WINDOW_MAPPED
from harness.permission_catalog import granted_commands, refused
from harness.waiting import wait_until
from wine import win32
from wine.prefix import windows_path
from wine.runtime_log import PLAY_ENV, RuntimeLog

SERVICE = f"https://{service_site.HOST}"
APP = "orvela://localhost"
BRIDGE = "orvela-ipc://localhost/"
OTHER = "https://elsewhere.example"
DIST_PAGE = Path(__file__).resolve().parents[3] / "dist" / "index.html"
CHANNEL = "plugin:__bridge|fetch_response"
# They would show a dialog, which nothing here answers.
SHOWS_UI = {"plugin:dialog|save", "plugin:dialog|open"}
OPENED = "https://www.tarvik.com/opened-by-the-app"
NAVIGATE = "ICoreWebView2::Navigate"
PUT_BOUNDS = "ICoreWebView2Controller::put_Bounds"
MOVE_FOCUS = "ICoreWebView2Controller::MoveFocus"


class Script:
    """Steps for the stand-in to play, each with a name to find its outcome by."""
    def __init__(self):
        self.lines, self.names = [], {}

    def add(self, name, *fields):
        self.names[name] = len(self.lines)
        self.lines.append("\t".join(fields))

    def invoke(self, name, origin, wire, args=None):
        self.add(name, "request", "POST", BRIDGE + quote(wire, safe=""), origin, json.dumps(args or {}))


def script():
    s = Script()
    for wire in granted_commands() + [CHANNEL]:
        s.invoke(("service", wire), SERVICE, wire)
    s.invoke(("service", "open"), SERVICE, "plugin:opener|open_url", {"url": OPENED})
    for kind in ("navigate", "frame", "window"):
        for target in (f"{APP}/", f"{BRIDGE}plugin%3Aapp%7Cversion", f" ORVELA://localhost/"):
            s.add((kind, target), kind, target)
        s.add((kind, OTHER), kind, f"{OTHER}/")
    s.add(("download", "service"), "download", f"{SERVICE}/files/report.pdf")
    s.add(("download", "other"), "download", f"{OTHER}/files/report.pdf")
    s.invoke(("app frame in service", CHANNEL), APP, CHANNEL)
    # The service's page embedding the app's: refused, as Linux shows the
    # app's scheme only in its own pages.
    s.add(("embedded in service", "/index.html"), "request", "GET", f"{APP}/index.html", "-", "", "image")
    s.add("show", "show", f"{APP}/")
    s.add(("download", "service, no longer shown"), "download", f"{SERVICE}/files/report.pdf")
    for path in ("/", "/index.html", "/missing"):
        s.add(("asset", path), "request", "GET", APP + path, "-", "", "document")
    s.add(("embedded in app", "/index.html"), "request", "GET", f"{APP}/index.html", "-", "", "image")
    for wire in granted_commands() + [CHANNEL]:
        if wire not in SHOWS_UI:
            s.invoke(("app", wire), APP, wire)
    s.invoke(("app", "open"), APP, "plugin:opener|open_url", {"url": OPENED})
    s.invoke(("app", "open file"), APP, "plugin:opener|open_url", {"url": "file:///etc/hosts"})
    s.invoke(("service frame in app", "version"), SERVICE, "plugin:app|version")
    for size, _ in (case.values for case in BODY_SIZES):
        for sized in ("sized", "unsized"):
            s.add(("app", "body", size, sized), "request", "POST",
                  BRIDGE + quote("plugin:app|version", safe=""), APP, "{}" + " " * (size - 2), sized)
    s.add(("navigate from app", f"{APP}/"), "navigate", f"{APP}/")
    s.add("show other", "show", f"{OTHER}/")
    return s


@dataclass
class Played:
    outcomes: dict
    opened: list
    log: RuntimeLog
    window: int  # the X window

    def __getitem__(self, name):
        return self.outcomes[name]


@pytest.fixture(scope="module")
def played(wine_desktop, tmp_path_factory):
    s = script()
    play = tmp_path_factory.mktemp("play") / "pages.tsv"
    play.write_text("\n".join(s.lines) + "\n")
    log = wine_desktop.new_log("pages")
    with wine_desktop.client(wine_desktop.install_with_standin(), log,
                             env={PLAY_ENV: windows_path(play)}) as client:
        wine_desktop.x11.wait_for_client_window(client.pid, WINDOW_MAPPED, unless=client.gone)
        # Bridge answers may come after later steps: all of them, then.
        by_step = wait_until(lambda: (lambda p: p if len(p) == len(s.lines) else None)(log.played()),
                             PROBE_DONE, "every step's outcome", unless=client.gone)
        # The app's open_url went to the desktop's browser (through ShellExecute).
        opened = wine_desktop.opener.wait_opened(BROWSER_STARTED, unless=client.gone)
        window = wine_desktop.x11.wait_for_client_window(client.pid, WINDOW_MAPPED, unless=client.gone)
        yield Played({name: by_step.get(step) for name, step in s.names.items()}, opened, log, window)
        assert not client.gone(), "the client ended while pages played"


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


def test_the_app_is_granted_them(played):
    wrong = {wire: answer(played[("app", wire)]) for wire in granted_commands() + [CHANNEL]
             if wire not in SHOWS_UI
             and answer(played[("app", wire)])[1] == refused(wire)["error"]}
    assert wrong == {}
    assert answer(played[("app", CHANNEL)]) == (200, [])
    assert answer(played[("app", "plugin:app|name")]) == (200, "TarvikOrvela2.0")


def test_bridge_answers_carry_the_requesting_origin(played):
    assert "Access-Control-Allow-Origin: " + SERVICE in played[("service", "plugin:app|name")]["headers"]
    assert "Access-Control-Allow-Origin: " + APP in played[("app", "plugin:app|name")]["headers"]


def test_only_documents_of_their_top_level_origin_are_answered(played):
    # The service framed in the app, and the app framed in the service: the
    # app's events (the response channel) included.
    assert answer(played[("service frame in app", "version")]) == \
        (400, refused("plugin:app|version")["error"])
    assert answer(played[("app frame in service", CHANNEL)]) == (400, refused(CHANNEL)["error"])


@pytest.mark.parametrize("size, read", BODY_SIZES)
def test_the_body_limit(played, size, read):
    sized, unsized = played[("app", "body", size, "sized")], played[("app", "body", size, "unsized")]
    if read:
        assert answer(sized) == answer(unsized) == (200, "2.0.0")
        assert sized["bodyRead"] is True
    else:
        # A stated length over the limit is refused unread; an unstated one is
        # refused once the limit is passed.
        assert answer(sized) == answer(unsized) == (400, TOO_LARGE)
        assert sized["bodyRead"] is False


def test_the_opener_keeps_to_its_scope(played):
    assert answer(played[("app", "open")]) == (200, None)
    assert answer(played[("app", "open file")]) == (400, "Not allowed to open url file:///etc/hosts")
    # Only the app's: the service's request opened nothing.
    assert played.opened == [[OPENED]]


def test_the_app_serves_its_page(played):
    page = DIST_PAGE.read_bytes()
    for path in ("/", "/index.html"):
        outcome = played[("asset", path)]
        assert outcome["status"] == 200, path
        assert outcome["body"].encode("utf-8") == page, path
        headers = outcome["headers"].split("\r\n")
        assert headers == ["Content-Type: text/html; charset=utf-8"], path
    assert played[("asset", "/missing")]["status"] == 404
    assert played[("embedded in app", "/index.html")]["status"] == 200


def test_other_pages_cannot_embed_the_app(played):
    assert played[("embedded in service", "/index.html")]["status"] == 403


@pytest.mark.parametrize("kind", ["navigate", "frame", "window"])
def test_the_service_cannot_reach_the_app(played, kind):
    for target in (f"{APP}/", f"{BRIDGE}plugin%3Aapp%7Cversion", " ORVELA://localhost/"):
        assert played[(kind, target)]["cancelled"] is True, target
    # Everything else is the page's own business; a window opens as the client's.
    assert played[(kind, OTHER)]["cancelled"] is False
    if kind == "window":
        assert played[(kind, OTHER)]["opened"] == "client"


def test_the_app_may_go_to_its_own_pages(played):
    assert played[("navigate from app", f"{APP}/")]["cancelled"] is False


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
