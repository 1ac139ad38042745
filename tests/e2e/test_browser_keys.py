"""The browser keys of the main window: real key presses and clicks, seen by the page,
by the service stand-in and by assistive technology.

One client serves the tests that share a page, in file order (each leaves the
page as it found it, but the last navigates away); the page that keeps Ctrl+F
for itself gets its own client.
"""
import json
import time
from dataclasses import dataclass

import pytest

from harness import artifacts, service_site
from harness.desktop import client as client_mod, user_input
from harness.desktop.accessibility import Accessibility, AccessibilityError
from harness.desktop.x11 import X11
from harness.desktop.xsession import XSession
from harness.limits import KEY_REACTION, PAGE_LOADED, WINDOW_MAPPED, WM_REACTION
from harness.standins import StandIns
from harness.waiting import WaitTimeout, wait_until

HOST = service_site.HOST
FIND = "查找"           # the find entry's accessible name
NO_MATCHES = "无匹配"
WORDS = "apple Apple APPLE"  # three matches for "apple", whatever the case

# Reports what the page sees of keys, of the wheel and of its showing (loads
# and history steps alike); "n" follows a link to the second page. A page
# that keeps Ctrl+F, Ctrl+wheel, Alt+arrows and the mouse's back and forward
# buttons prevents their default.
_SCRIPT = """<p>{words}</p>
<script>
(function () {{
  var keeps = {keeps};
  function probe(facts) {{
    fetch("{probe}", {{method: "POST", cache: "no-store", keepalive: true,
                      headers: {{"Content-Type": "application/json"}},
                      body: JSON.stringify(facts)}}).catch(function () {{}});
  }}
  window.addEventListener("pageshow", function () {{
    probe({{kind: "shown", path: location.pathname}});
  }});
  window.addEventListener("keydown", function (event) {{
    var find = event.ctrlKey && event.key.toLowerCase() === "f";
    var step = event.altKey && (event.key === "ArrowLeft" || event.key === "ArrowRight");
    if (keeps && (find || step)) event.preventDefault();
    probe({{kind: "key", key: event.key, ctrl: event.ctrlKey, kept: keeps && (find || step)}});
    if (event.key === "n" && !event.ctrlKey) location.href = "/two";
  }});
  ["mousedown", "mouseup", "auxclick"].forEach(function (type) {{
    window.addEventListener(type, function (event) {{
      if (keeps && (event.button === 3 || event.button === 4)) event.preventDefault();
    }});
  }});
  window.addEventListener("wheel", function (event) {{
    var kept = keeps && event.ctrlKey;
    if (kept) event.preventDefault();
    probe({{kind: "wheel", ctrl: event.ctrlKey, kept: kept}});
  }}, {{passive: false}});
}})();
</script>
"""


def page(keeps=False):
    return service_site.with_body(_SCRIPT.format(words=WORDS, probe=service_site.PROBE_REPORT,
                                                 keeps=json.dumps(keeps)))


@dataclass
class Run:
    client: client_mod.Client
    session: XSession
    x11: X11
    accessibility: Accessibility
    standins: StandIns
    window: int
    width: int  # the page's innerWidth at 100 %

    def press(self, *keys):
        for key in keys:
            user_input.press_key(self.session.display, key)

    def click(self, button, holding=()):
        """Clicks (or turns the wheel) in the middle of the window."""
        area = self.x11.geometry(self.window)
        user_input.click(self.session.display, area.x + area.width // 2, area.y + area.height // 2,
                         button, holding)

    def probe(self, kind, since, where=lambda facts: True, what=None, timeout=KEY_REACTION):
        """The page's first report of `kind` after `since` that `where` accepts."""
        def match(request):
            if (request.host != HOST or request.method != "POST" or request.at < since
                    or request.path.split("?")[0] != service_site.PROBE_REPORT):
                return False
            facts = json.loads(request.body)
            return facts.get("kind") == kind and where(facts)
        found = self.standins.requests.wait_for(match, timeout, what or f"a {kind} report",
                                                self.client.gone)
        return json.loads(found.body)

    def wheel_until_seen(self, since, turns=5):
        """Turns the wheel, with no key held, until the page reports a turn. Soon after
        a start the engine handles turns by itself, before the page's wheel listener is
        in place; from the first turn the page sees, it sees them all. Those turns
        scroll at most, where a Ctrl+wheel turn would zoom."""
        for turn in range(1, turns + 1):
            self.click(4)
            try:
                return self.probe("wheel", since, lambda facts: not facts["ctrl"],
                                  timeout=KEY_REACTION / turns)
            except WaitTimeout:
                if turn == turns:
                    raise

    def ctrl_wheel(self, since):
        """The page's report of a Ctrl+wheel turn; one the client takes for itself never
        reaches the page at all."""
        self.click(4, holding=("ctrl",))
        return self.probe("wheel", since, lambda facts: facts["ctrl"], "a Ctrl+wheel report")

    def frame(self):
        """The main window as assistive technology sees it. A read can fail while the
        tree changes under it: it is tried again, and a read that keeps failing fails."""
        frames = [w for w in self.accessibility.whole_windows(self.client.pid, KEY_REACTION,
                                                               unless=self.client.gone)
                  if w.role == "frame"]
        assert frames, "the main window is gone"
        return frames[0]

    def end(self):
        self.client.end(unexpected=client_mod.without_print_dialog_noise)

    def find_bar(self):
        """(the entry's text, the count's text) while the find bar shows, else None."""
        frame = self.frame()
        entries = [n for n in frame.nodes if n.name == FIND and n.text is not None]
        if not entries:
            return None
        labels = [n.name for n in frame.nodes if n.role == "label"]
        return entries[0].text, labels[-1] if labels else None

    def wait_find_bar(self, expected, what):
        seen = []

        def showing():
            seen.append(self.find_bar())
            return seen[-1] == expected
        try:
            wait_until(showing, KEY_REACTION, what, interval=0.2, unless=self.client.gone)
        except AssertionError as error:
            raise AssertionError(f"{error}; last seen: {seen[-1] if seen else None}") from None


def _activate(x11, window):
    x11.activate(window)
    x11.wait_for(lambda: x11.active_window() == window, WM_REACTION, "the main window to have focus")


@pytest.fixture(scope="module")
def run(running_standins, client_binary, tmp_path_factory):
    root = tmp_path_factory.mktemp("browser-keys")
    standins = running_standins
    standins.reset()
    standins.service.use_page(page())
    standins.service.use_page(page(), "/two")
    with XSession(root / "x") as session, X11(session.display) as x11, \
            Accessibility(session.env, root / "accessibility.log") as accessibility:
        client = client_mod.Client(client_binary, client_mod.Profile(root / "user"),
                                   session.env, logdir=root / "logs", tuning={})
        client.start()
        try:
            window = x11.wait_for_client_window(client.pid, WINDOW_MAPPED, unless=client.gone)
            load = standins.wait_page_loaded(PAGE_LOADED, since=client.started_at,
                                             unless=client.gone)
            _activate(x11, window)
            width = service_site.report_facts(load)["width"]
            run = Run(client, session, x11, accessibility, standins, window, width)
            yield run
        except BaseException:
            artifacts.print_diagnostics(client, session, root)
            client.kill()
            raise
        run.end()


def test_find_bar(run):
    assert run.find_bar() is None
    since = time.monotonic()
    run.press("ctrl+f")
    run.wait_find_bar(("", ""), "the find bar to open")
    # A page that leaves Ctrl+F alone still sees it, as in a browser.
    assert run.probe("key", since, lambda f: f["key"].lower() == "f")["kept"] is False

    run.press(*"apple")
    run.wait_find_bar(("apple", "1/3"), "three matches, whatever their case")
    for keys, position in [(["Return"], "2/3"), (["Return", "Return"], "1/3"), (["shift+Return"], "3/3")]:
        run.press(*keys)
        run.wait_find_bar(("apple", position), f"match {position} after {keys}")

    run.press("Escape")
    run.wait_find_bar(None, "the find bar to close")
    since = time.monotonic()
    run.press("x")
    run.probe("key", since, lambda f: f["key"] == "x", "the page to get the keys again")

    # Opened again with its text selected, searched again: typing replaces it.
    run.press("ctrl+f")
    run.wait_find_bar(("apple", "1/3"), "the find bar with its text")
    run.press("z", "z")
    run.wait_find_bar(("zz", NO_MATCHES), "no matches")
    run.press("Escape")
    run.wait_find_bar(None, "the find bar to close")


def test_print_dialog(run):
    pid = run.client.pid
    run.press("ctrl+p")
    dialog = run.accessibility.wait_for_window(pid, "dialog", KEY_REACTION, unless=run.client.gone)
    assert {"Print", "Cancel"} <= set(dialog.buttons), dialog.buttons
    assert run.accessibility.press(pid, dialog, "Cancel")

    def closed():
        try:
            return not [w for w in run.accessibility.windows(pid) if w.role == "dialog"]
        except AccessibilityError:
            return False
    wait_until(closed, KEY_REACTION, "the print dialog to close", interval=0.2, unless=run.client.gone)
    _activate(run.x11, run.window)


ZOOM_STEPS = [  # what to do, the zoom level it leads to from the one before
    ("ctrl+plus", 1.1),
    ("ctrl+equal", 1.25),
    ("ctrl+KP_Add", 1.5),
    ("ctrl+minus", 1.25),
    ("ctrl+KP_Subtract", 1.1),
    ("ctrl+0", 1.0),
    ("ctrl+minus", 0.9),
    ("ctrl+0", 1.0),
    ("ctrl+wheel up", 1.1),
    ("ctrl+wheel up", 1.25),
    ("ctrl+wheel down", 1.1),
    ("ctrl+0", 1.0),
]


def test_zoom(run):
    """Page zoom: the page's CSS viewport shrinks as the zoom grows."""
    for step, level in ZOOM_STEPS:
        expected = run.width / level
        since = time.monotonic()
        if step.startswith("ctrl+wheel"):
            run.click(4 if step.endswith("up") else 5, holding=("ctrl",))
        else:
            run.press(step)
        widths = {}

        def resized(request):
            if (request.host != HOST or request.at < since
                    or request.path != service_site.VIEWPORT_REPORT):
                return False
            widths[request.at] = service_site.report_facts(request)["width"]
            return abs(widths[request.at] - expected) <= 1
        try:
            run.standins.requests.wait_for(resized, KEY_REACTION, f"innerWidth {expected:.0f}",
                                           run.client.gone)
        except AssertionError as error:
            raise AssertionError(f"{step} -> {level}: {error}; widths seen: {list(widths.values())}") from None


RELOADS = [  # key, whether the reload bypasses the cache
    ("F5", False),
    ("ctrl+r", False),
    ("ctrl+shift+r", True),
    ("ctrl+F5", True),
    ("shift+F5", True),
]


@pytest.mark.parametrize("key, bypass", RELOADS)
def test_reload(run, key, bypass):
    since = time.monotonic()
    run.press(key)
    request = run.standins.wait_for_request(HOST, "GET", "/", KEY_REACTION, since, run.client.gone)
    run.standins.wait_page_loaded(PAGE_LOADED, since, run.client.gone)
    if bypass:
        assert request.header("Cache-Control") == "no-cache", request.headers
    else:
        assert "no-cache" not in (request.header("Cache-Control") or ""), request.headers
        assert request.header("Pragma") is None, request.headers


def test_back_and_forward(run):
    since = time.monotonic()
    run.press("n")
    run.probe("shown", since, lambda f: f["path"] == "/two", "the second page")
    steps = [("alt+Left", "/"), ("alt+Right", "/two"), (8, "/"), (9, "/two")]
    for step, path in steps:
        since = time.monotonic()
        if isinstance(step, int):
            run.click(step)
        else:
            run.press(step)
        run.probe("shown", since, lambda f, path=path: f["path"] == path, f"{step} to show {path}")


def test_page_keeps_what_it_consumes(run, launch, x11, running_standins, accessibility,
                                     xsession):
    """A page whose keydown or wheel handler prevents the default keeps Ctrl+F and Ctrl+wheel."""
    run.end()  # the shared client is done: the stand-ins change under no one
    standins = running_standins
    standins.reset()
    standins.service.use_page(page(keeps=True))
    standins.service.use_page(page(keeps=True), "/two")
    client = launch(tuning={})
    window = x11.wait_for_client_window(client.pid, WINDOW_MAPPED, unless=client.gone)
    load = standins.wait_page_loaded(PAGE_LOADED, since=client.started_at, unless=client.gone)
    _activate(x11, window)
    view = Run(client, xsession, x11, accessibility, standins, window,
               service_site.report_facts(load)["width"])

    since = time.monotonic()
    view.press("ctrl+f")
    assert view.probe("key", since, lambda f: f["key"].lower() == "f")["kept"] is True
    view.wheel_until_seen(since)
    assert view.ctrl_wheel(since)["kept"] is True
    # An open find bar would have taken the keyboard: the page gets the next key.
    view.press("x")
    view.probe("key", since, lambda f: f["key"] == "x", "the page to keep the keyboard")
    assert view.find_bar() is None

    # Keys the page leaves alone still work; the page it reloads shows at 100 %.
    kept, since = since, time.monotonic()
    view.press("F5")
    standins.wait_for_request(HOST, "GET", "/", KEY_REACTION, since, client.gone)
    reloaded = standins.wait_page_loaded(PAGE_LOADED, since, client.gone)
    assert service_site.report_facts(reloaded)["width"] == view.width, "zoomed"
    assert standins.service_requests("POST", service_site.VIEWPORT_REPORT, kept) == [], "zoomed"

    # The history keys and buttons go back and forward all the same.
    since = time.monotonic()
    view.press("n")
    view.probe("shown", since, lambda f: f["path"] == "/two", "the second page")
    for step, path in [("alt+Left", "/"), ("alt+Right", "/two"), (8, "/"), (9, "/two")]:
        since = time.monotonic()
        if isinstance(step, int):
            view.click(step)
        else:
            view.press(step)
        view.probe("shown", since, lambda f, path=path: f["path"] == path, f"{step} to show {path}")
