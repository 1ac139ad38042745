"""Windows that pages open with window.open, clicked for real.

One client run: the service page tries to open a window without a click, and
the user middle-clicks a link that asks for a new one; then the page opens a
popup that closes itself, then one for a click that asks for three, then
another that opens one of its own before its opener closes it, then a third; then the program is started again, and the
user closes the main window, the third popup's opener, and then the second
start's window while those popups are still open. And the test host: a popup
of the application's own page, opened from the window labelled "main", is
refused what that window may run.
"""
import time
from dataclasses import dataclass

import pytest

from harness import artifacts, bridge_probe, service_site
from harness.bridge_probe import HOST_TITLE
from harness.desktop import client as client_mod, user_input
from harness.limits import (DOWNLOADS_DONE, PAGE_LOADED, POPUP_SHOWN, PROBE_DONE, SECOND_START,
                            WINDOW_CLOSED, WINDOW_MAPPED, WM_REACTION)
from harness.desktop.x11 import X11, Rect
from harness.desktop.xsession import XSession
from harness.permission_catalog import invoke_every_granted, not_refused, refused
from harness.tls_server import Reply
from harness.waiting import wait_until

SERVICE = f"https://{service_site.HOST}/"
BRIDGE = "__ORVELA_BRIDGE__"
POPUP_TITLE = "popup page"
NESTED_TITLE = "nested popup"
POPUP_SIZE = (480, 360)  # the features window.open asks for
DEFAULT_SIZE = (800, 600)  # what a popup that asks for no size gets
# Buttons of the opener, in CSS px of its viewport: clear of the popups, which
# open centred on it.
OPEN = {"left": 40, "top": 60, "width": 240, "height": 100}
CLOSE_POPUP = {"left": 40, "top": 200, "width": 240, "height": 100}
LINK = {"left": 40, "top": 340, "width": 240, "height": 100}  # target="_blank"
SEVERAL = {"left": 320, "top": 60, "width": 240, "height": 100}  # three window.open, one click
ELSEWHERE = "/elsewhere"
MIDDLE_BUTTON = 2

_REPORT = """
  function report(kind, facts) {{
    return fetch("{probe}", {{method: "POST", cache: "no-store",
                             body: JSON.stringify(Object.assign({{kind}}, facts))}});
  }}
""".format(probe=service_site.PROBE_REPORT)

_OPENER = """
<button id="open" style="position: fixed; left: {open[left]}px; top: {open[top]}px;
        width: {open[width]}px; height: {open[height]}px">open a popup</button>
<button id="close-popup" style="position: fixed; left: {close[left]}px; top: {close[top]}px;
        width: {close[width]}px; height: {close[height]}px">close the popup</button>
<button id="several" style="position: fixed; left: {several[left]}px; top: {several[top]}px;
        width: {several[width]}px; height: {several[height]}px">open three popups</button>
<a href="{elsewhere}" target="_blank" style="position: fixed; display: block; left: {link[left]}px;
   top: {link[top]}px; width: {link[width]}px; height: {link[height]}px; background: #fff">a link
   to a new window</a>
<script>
(() => {{
  {report}
  // Not started by a click: the engine's popup blocker answers null.
  report("unprompted", {{returned: window.open("/popup?unprompted", "_blank") !== null}});
  let popup = null;
  document.getElementById("open").addEventListener("click", () => {{
    popup = window.open("/popup", "_blank", "width={size[0]},height={size[1]}");
    report("opened", {{returned: popup !== null}});
  }});
  document.getElementById("close-popup").addEventListener("click", () => popup.close());
  // One click, one window: the two after the first answer null.
  document.getElementById("several").addEventListener("click", () => {{
    const returned = [1, 2, 3].map(() => window.open("/popup?several", "_blank",
                                                     "width={size[0]},height={size[1]}") !== null);
    report("several", {{returned}});
  }});
  window.addEventListener("message", (event) => {{
    report("message", {{data: event.data, from_popup: event.source === popup}});
  }});
}})();
</script>
"""

# The top half closes the popup, the bottom half opens another from it.
_POPUP = """<!doctype html>
<html><head><meta charset="utf-8"><title>{title}</title>
<style>
html, body {{ margin: 0; height: 100%; }}
button {{ position: fixed; left: 0; width: 100%; height: 50%; }}
</style></head>
<body>
<button id="close" style="top: 0">close</button>
<button id="open" style="top: 50%">open another</button>
<script>
(async () => {{
  {report}
  async function settle(promise) {{
    try {{ return {{ok: true, value: await promise}}; }}
    catch (error) {{ return {{ok: false, error, type: typeof error}}; }}
  }}
  // Named by script: the window's title must follow the page's.
  if (location.search === "?nested") document.title = "{nested}";
  document.getElementById("close").addEventListener("click", () => window.close());
  document.getElementById("open").addEventListener("click", () => {{
    window.open("/popup?nested", "_blank", "width=300,height=200");
  }});

  const facts = {{location: location.href, opener: window.opener !== null}};
  try {{
    facts.opener_location = window.opener.location.href;
  }} catch (error) {{
    facts.opener_location = String(error);
  }}
  window.opener.postMessage("hello from " + location.href, location.origin);
  const bridge = window.{bridge};
  facts.bridge = typeof bridge;
  if (bridge) {{
    {invoke_every_granted}
  }}
  report("popup-ready", facts);
}})();
</script></body></html>
"""


def opener_page():
    return service_site.with_body(_OPENER.format(open=OPEN, close=CLOSE_POPUP, link=LINK, several=SEVERAL,
                                                 elsewhere=ELSEWHERE, size=POPUP_SIZE,
                                                 report=_REPORT))


def popup_page():
    return _POPUP.format(title=POPUP_TITLE, nested=NESTED_TITLE, report=_REPORT,
                         bridge=BRIDGE,
                         invoke_every_granted=invoke_every_granted()).encode()


OPENER_PANEL = {"top": 0, "bottom": 0, "left": 400, "right": 0}


@dataclass(frozen=True)
class Popup:
    window: int
    title: str
    size: tuple     # content size as the window manager shows it
    ready: dict     # what its page reported


@dataclass
class Run:
    main: int
    unprompted: dict        # the opener's report of a window.open without a click
    after_middle_click: list  # the client's windows after a middle click on a _blank link
    elsewhere: list         # requests for that link's address
    opened: dict            # the opener's report of its first window.open
    first: Popup            # the popup that closes itself
    placed: tuple           # (popup, opener, screen) Rects once the popup has its size (the
                            # windows' content), and the popup's frame extents
    message: dict           # what the opener heard from it
    popup_cookie: str       # the cookie the first popup's page was fetched with
    issued: list            # every cookie the service handed out
    after_self_close: list  # the client's windows once the first popup closed itself
    several: dict           # the opener's report of three window.open in one click
    after_several: list     # the client's windows once that click's popup showed
    second: Popup           # the popup its opener closes
    nested: Popup           # opened by the second popup
    after_opener_close: list
    third: Popup            # opened by the main window, which then closes
    later_start: int        # the window of a second start of the program
    after_main_close: list  # the client's windows once the main window closed
    ending: str | None      # what went wrong when the user closed the last program window,
                            # popups still open (client.end()'s failure)


class Scenario:
    """Clicks and waits of one client run."""

    def __init__(self, standins, session, x11, client):
        self.standins, self.session, self.x11, self.client = standins, session, x11, client

    def click(self, window, x, y, button=1):
        content = self.x11.geometry(window)
        user_input.click(self.session.display, content.x + x, content.y + y, button)

    def click_button(self, window, area, button=1):
        self.click(window, area["left"] + area["width"] // 2, area["top"] + area["height"] // 2,
                   button)

    def report(self, kind, since, where=None):
        return bridge_probe.wait_report(self.standins, POPUP_SHOWN, since=since,
                                        unless=self.client.gone, kind=kind, where=where)

    def popup(self, title, known, since, location):
        window = self.x11.wait_for_client_window(self.client.pid, POPUP_SHOWN,
                                                 unless=self.client.gone, title=title,
                                                 exclude=known, what=f"a popup titled {title!r}")
        ready = self.report("popup-ready", since, lambda r: r["location"] == location)
        geometry = self.x11.geometry(window)
        return Popup(window, self.x11.title(window), (geometry.width, geometry.height), ready)

    def start_again(self, known):
        """Starts the program again; returns the window it opens in the running client."""
        again = client_mod.Client(self.client.binary, self.client.profile, self.session.env,
                                  logdir=self.client.logdir)
        again.start()
        try:
            assert again.wait(SECOND_START) == 0
        finally:
            again.kill()
        return self.x11.wait_for_client_window(self.client.pid, WINDOW_MAPPED,
                                               unless=self.client.gone, exclude=known,
                                               what="the second start's window")

    def wait_gone(self, window):
        self.x11.wait_for(lambda: window not in self.x11.client_windows(), WINDOW_CLOSED,
                          f"window {window:#x} to close", unless=self.client.gone)
        return self.x11.client_windows()


@pytest.fixture(scope="module")
def run(running_standins, client_binary, tmp_path_factory):
    root = tmp_path_factory.mktemp("popups")
    standins = running_standins
    standins.reset()
    standins.service.use_page(opener_page())
    standins.service.use_page(popup_page(), path="/popup")
    try:
        # A panel on the left: the maximized opener is off the screen's centre.
        with XSession(root / "x", margins=OPENER_PANEL) as session, X11(session.display) as x11:
            client = client_mod.Client(client_binary, client_mod.Profile(root / "user"),
                                       session.env, logdir=root / "logs")
            client.start()
            try:
                yield _play(Scenario(standins, session, x11, client))
            except BaseException:
                artifacts.print_diagnostics(client, session, root)
                client.kill()
                raise
            client.finish()
    finally:
        standins.reset()


def _play(s):
    x11, client, standins = s.x11, s.client, s.standins
    main = x11.wait_for_client_window(client.pid, WINDOW_MAPPED, unless=client.gone)
    standins.wait_page_loaded(PAGE_LOADED, since=client.started_at, unless=client.gone)
    unprompted = s.report("unprompted", client.started_at)
    s.click_button(main, LINK, MIDDLE_BUTTON)

    since = time.monotonic()
    s.click_button(main, OPEN)
    opened = s.report("opened", since)
    first = s.popup(POPUP_TITLE, {main}, since, SERVICE + "popup")
    # The next click's popup is there, so a window for the middle click would be too.
    after_middle_click = [w for w in x11.client_windows() if w != first.window]
    x11.wait_for(lambda: _content_size(x11, first.window) == POPUP_SIZE, WM_REACTION,
                 f"the popup's content size {POPUP_SIZE}", unless=client.gone)
    first = Popup(first.window, first.title, _content_size(x11, first.window), first.ready)
    placed = (x11.geometry(first.window), x11.geometry(main), Rect(0, 0, *x11.screen_size()),
              x11.frame_extents(first.window))
    message = s.report("message", since)
    [popup_request] = standins.service_requests("GET", "/popup")

    s.click(first.window, POPUP_SIZE[0] // 2, POPUP_SIZE[1] // 4)
    after_self_close = s.wait_gone(first.window)

    since = time.monotonic()
    s.click_button(main, SEVERAL)
    several = s.report("several", since)
    one = s.popup(POPUP_TITLE, {main}, since, SERVICE + "popup?several")
    after_several = x11.client_windows()
    s.click(one.window, POPUP_SIZE[0] // 2, POPUP_SIZE[1] // 4)
    s.wait_gone(one.window)

    since = time.monotonic()
    s.click_button(main, OPEN)
    second = s.popup(POPUP_TITLE, {main}, since, SERVICE + "popup")
    s.click(second.window, second.size[0] // 2, second.size[1] * 3 // 4)
    nested = s.popup(NESTED_TITLE, {main, second.window}, since, SERVICE + "popup?nested")

    s.click_button(main, CLOSE_POPUP)
    after_opener_close = s.wait_gone(second.window)

    since = time.monotonic()
    s.click_button(main, OPEN)
    third = s.popup(POPUP_TITLE, {main, nested.window}, since, SERVICE + "popup")
    later_start = s.start_again({main, nested.window, third.window})
    x11.request_close(main)
    after_main_close = s.wait_gone(main)

    try:
        client.end(close=lambda: x11.request_close(later_start))
        ending = None
    except AssertionError as fault:
        ending = str(fault)
    return Run(main, unprompted, after_middle_click, standins.service_requests(path=ELSEWHERE),
               opened, first, placed, message, service_site.cookie_value(popup_request),
               standins.service.issued_cookies, after_self_close, several, after_several,
               second, nested,
               after_opener_close, third, later_start, after_main_close, ending)


def _content_size(x11, window):
    geometry = x11.geometry(window)
    return (geometry.width, geometry.height)


def test_window_open_needs_a_click(run):
    assert run.unprompted == {"kind": "unprompted", "returned": False}


def test_one_click_opens_one_window(run):
    assert run.several == {"kind": "several", "returned": [True, False, False]}
    assert len(run.after_several) == 2 and run.main in run.after_several, run.after_several


def test_a_link_asking_for_a_new_window_opens_none(run):
    assert run.after_middle_click == [run.main]
    assert run.elsewhere == []


def test_window_open_opens_a_popup_titled_by_its_page(run):
    assert run.opened == {"kind": "opened", "returned": True}
    assert run.first.title == POPUP_TITLE
    assert run.first.size == POPUP_SIZE


def test_popup_is_centred_on_its_opener_within_the_screen(run):
    popup, opener, screen, (left, right, top, bottom) = run.placed
    assert abs(opener.centre[0] - screen.centre[0]) > left + right + 1, "the opener is centred"
    # Centring the frame or the content are both fine: allow the decorations.
    assert abs(popup.centre[0] - opener.centre[0]) <= left + right + 1, run.placed
    assert abs(popup.centre[1] - opener.centre[1]) <= top + bottom + 1, run.placed
    assert screen.x <= popup.x - left and popup.x + popup.width + right <= screen.width, run.placed
    assert screen.y <= popup.y - top and popup.y + popup.height + bottom <= screen.height, run.placed


def test_popup_shares_the_profile(run):
    assert len(run.issued) == 1, "the popup's page got a cookie of its own"
    assert run.popup_cookie == run.issued[0]


def test_popup_and_opener_reach_each_other(run):
    ready = run.first.ready
    assert ready["opener"] is True
    assert ready["opener_location"] == SERVICE
    assert run.message == {"kind": "message", "data": f"hello from {SERVICE}popup",
                           "from_popup": True}


def test_popup_may_run_no_command(run):
    ready = run.first.ready
    assert ready["bridge"] == "object"
    assert not_refused(ready["granted"]) == {}


def test_window_close_closes_the_popup(run):
    assert run.after_self_close == [run.main]


def test_opener_closes_its_popup_and_the_popups_own_stays(run):
    assert run.nested.title == NESTED_TITLE
    assert run.nested.ready["opener_location"] == f"{SERVICE}popup"
    assert sorted(run.after_opener_close) == sorted([run.main, run.nested.window])


def test_popups_stay_while_their_program_runs_and_end_with_it(run):
    assert sorted(run.after_main_close) == sorted([run.nested.window, run.third.window,
                                                   run.later_start])
    assert run.ending is None, run.ending


def test_popup_of_the_apps_own_page_is_refused_what_main_may_run(
        bridge_host_binary, standins, xsession, x11, profile, tmp_path):
    name = ["invoke", "plugin:app|name", {}]  # granted to the local origin in "main"
    steps = [name, ["popup", bridge_probe.probe_url([name])]]
    host = client_mod.Client(bridge_host_binary, profile, xsession.env, logdir=tmp_path / "logs",
                             args=bridge_probe.host_args("main", bridge_probe.probe_url(steps)))
    host.start()
    try:
        window = x11.wait_for_client_window(host.pid, WINDOW_MAPPED, host.gone, title=HOST_TITLE,
                                            what="the host window")
        bridge_probe.wait_report(standins, PROBE_DONE, since=host.started_at, unless=host.gone,
                                 where=lambda r: r == {"waiting": "click"})
        x, y = x11.geometry(window).centre
        user_input.click(xsession.display, x, y)
        # The opener reports both steps' results, the popup its one.
        def results(count):
            return lambda report: isinstance(report, list) and len(report) == count
        opener = bridge_probe.wait_report(standins, PROBE_DONE, since=host.started_at,
                                          unless=host.gone, where=results(len(steps)))
        popup = bridge_probe.wait_report(standins, PROBE_DONE, since=host.started_at,
                                         unless=host.gone, where=results(1))
    except BaseException:
        print(host.diagnostics())
        host.kill()
        raise
    host.finish()
    assert opener[0]["ok"] is True, opener
    assert opener[1] == {"opened": True}
    assert popup == [refused("plugin:app|name")]


_UNSIZED_OPENER = """
<button id="go" style="position: fixed; inset: 0; width: 100%; height: 100%">go</button>
<script>
document.getElementById("go").addEventListener("click", () => window.open("/unsized", "_blank"));
</script>"""


def test_popup_asking_for_no_size_gets_the_default(start_client, standins, xsession, x11):
    standins.service.use_page(service_site.with_body(_UNSIZED_OPENER))
    standins.service.use_page(service_site.with_body("no size asked"), path="/unsized")
    client, main, _ = start_client()
    content = x11.geometry(main)
    user_input.click(xsession.display, content.x + 20, content.y + 20)
    popup = x11.wait_for_client_window(client.pid, POPUP_SHOWN, unless=client.gone,
                                       exclude={main}, what="the popup")
    x11.wait_for(lambda: _content_size(x11, popup) == DEFAULT_SIZE, WM_REACTION,
                 f"the popup's content size {DEFAULT_SIZE}", unless=client.gone)


# A first click opens a popup whose page goes to an attachment; a second click
# sends the opener itself to one.
_DOWNLOAD_OPENER = """
<button id="go" style="position: fixed; inset: 0; width: 100%; height: 100%">go</button>
<script>
let clicks = 0;
document.getElementById("go").addEventListener("click", () => {
  if (clicks++ === 0) window.open("/popup-download", "_blank", "width=400,height=300");
  else location.href = "/export/main";
});
</script>"""


def test_nothing_is_downloaded_from_a_popup(start_client, standins, profile, xsession, x11):
    def attachment(name):
        return Reply(200, f"{name}\n".encode(), (("Content-Type", "application/octet-stream"),
                     ("Content-Disposition", f'attachment; filename="{name}"')))
    standins.service.use_page(service_site.with_body(_DOWNLOAD_OPENER))
    standins.service.use_page(service_site.with_body(
        '<script>location.href = "/export/popup";</script>'), path="/popup-download")
    standins.service.use_reply("/export/popup", attachment("popup.txt"))
    standins.service.use_reply("/export/main", attachment("main.txt"))
    client, main, _ = start_client()

    def click_main():
        content = x11.geometry(main)  # a corner, clear of the popup centred on it
        user_input.click(xsession.display, content.x + 20, content.y + 20)
    click_main()
    x11.wait_for_client_window(client.pid, POPUP_SHOWN, unless=client.gone, exclude={main},
                               what="the popup")
    standins.wait_for_request(service_site.HOST, "GET", "/export/popup", POPUP_SHOWN,
                              unless=client.gone)
    # The same answer, asked for by the opener, is saved: and only that one.
    click_main()
    downloads = profile.home / "Downloads"
    wait_until(lambda: downloads.is_dir() and sorted(p.name for p in downloads.iterdir())
               == ["main.txt"], DOWNLOADS_DONE, "main.txt alone saved", unless=client.gone)
    assert (downloads / "main.txt").read_bytes() == b"main.txt\n"
