"""What the window shows beyond its page, and the print dialog: real clicks and keys,
seen by the pages, by the stand-ins and by assistive technology.

One client, in file order: its service page prints from a timer, from a click and
around Ctrl+P; then the user follows a link to another site (the update stand-in's
host plays it) and comes back with "返回"; then a click opens a popup of that site.
"""
import time
from dataclasses import dataclass

import pytest

from harness import artifacts, bridge_probe, service_site, update_site
from harness.desktop import client as client_mod, user_input
from harness.desktop.accessibility import Accessibility, AccessibilityError
from harness.desktop.x11 import X11
from harness.desktop.xsession import XSession
from harness.limits import KEY_REACTION, PAGE_LOADED, WINDOW_MAPPED, WM_REACTION
from harness.tls_server import Reply
from harness.waiting import wait_until

FOREIGN = update_site.HOST
BACK = "返回"
MAIN_TITLE = "TarvikOrvela2.0"
POPUP_TITLE = "foreign popup"
# In CSS px of the service page's viewport.
LINK = {"left": 40, "top": 60, "width": 240, "height": 80}
POPUP = {"left": 40, "top": 180, "width": 240, "height": 80}
PRINT = {"left": 40, "top": 300, "width": 240, "height": 80}

# Resolves once the report is sent and answered, so nothing of it still loads.
_REPORT = """
  function send(url, facts) {{
    return fetch(url, {{method: "POST", cache: "no-store", body: JSON.stringify(facts)}})
      .then((reply) => reply.text()).catch(() => {{}});
  }}
  function report(kind, facts) {{
    return send("https://{service}{probe}",
                Object.assign({{kind, height: innerHeight, at: location.href}}, facts || {{}}));
  }}
""".format(service=service_site.HOST, probe=service_site.PROBE_REPORT)


def _box(area):
    return ("position: fixed; display: block; left: {left}px; top: {top}px; width: {width}px; "
            "height: {height}px; background: #fff").format(**area)


# print() returns once its dialog has closed, or at once when none opens; the
# report after it says which print() returned. The engine holds back a print()
# while anything of the page still loads, and asks for it once nothing does:
# asked for then, after a click that came meanwhile, it would take that click
# for its own. So each print() waits until none of the page's reports is on
# its way (the window's resizes send theirs unasked).
_SERVICE = """<!doctype html>
<html><head><meta charset="utf-8"><title>service</title>
<style>html, body {{ margin: 0; height: 100%; overflow: hidden; }}</style></head>
<body>
<a id="away" href="https://{foreign}/sign-in" style="{link}">sign in elsewhere</a>
<button id="popup" style="{popup}">open a popup</button>
<button id="print" style="{print_}">print</button>
<script>
(() => {{
  {report}
  const viewport = () => ({{width: innerWidth, height: innerHeight}});
  let resizes = Promise.resolve();
  window.addEventListener("load", async () => {{
    await send("{loaded}", viewport());
    await resizes;
    print();
    await report("printed", {{by: "timer"}});
  }});
  window.addEventListener("resize", () => {{
    resizes = Promise.all([resizes, send("{resized}", viewport())]);
  }});
  document.getElementById("print").addEventListener("click", async () => {{
    await resizes;
    print();
    await report("printed", {{by: "click"}});
    print();
    await report("printed", {{by: "click, again"}});
  }});
  document.getElementById("popup").addEventListener("click", () => {{
    window.open("https://{foreign}/popup", "_blank", "width=480,height=360");
  }});
  window.addEventListener("keydown", (event) => {{
    if (!event.ctrlKey || event.key !== "p") return;
    // Once the dialog has the focus: a print() while it is open.
    window.addEventListener("blur", async () => {{
      await resizes;
      print();
      report("printed", {{by: "while open"}});
    }}, {{once: true}});
  }});
}})();
</script></body></html>
"""

_FOREIGN = """<!doctype html>
<html><head><meta charset="utf-8"><title>{title}</title></head>
<body><p>another site</p>
<script>
(() => {{
  {report}
  window.addEventListener("load", () => report("foreign"));
  window.addEventListener("resize", () => report("foreign"));
}})();
</script></body></html>
"""


def _foreign_page(title):
    body = _FOREIGN.format(title=title, report=_REPORT).encode()
    return lambda _request: Reply(200, body, (("Content-Type", "text/html; charset=utf-8"),
                                              ("Cache-Control", "no-store")))


@dataclass
class Run:
    client: client_mod.Client
    session: XSession
    x11: X11
    accessibility: Accessibility
    standins: object
    window: int
    size: tuple  # the service page's viewport (width, height), with the whole window

    @property
    def height(self):
        return self.size[1]

    def click(self, area):
        content = self.x11.geometry(self.window)
        user_input.click(self.session.display, content.x + area["left"] + area["width"] // 2,
                         content.y + area["top"] + area["height"] // 2)

    def report(self, kind, since, where=None):
        return bridge_probe.wait_report(self.standins, KEY_REACTION, since=since,
                                        unless=self.client.gone, kind=kind, where=where)

    def printed(self, by, since):
        return self.report("printed", since, lambda r: r["by"] == by)

    def windows(self, role):
        """The client's showing windows of `role`; None while the tree changes under the walk."""
        try:
            return [w for w in self.accessibility.windows(self.client.pid) if w.role == role]
        except AccessibilityError as error:
            self.last_error = error
            return None

    def wait_windows(self, role, test, what):
        """The client's `role` windows, once `test` holds for them."""
        seen = []

        def found():
            seen.append(self.windows(role))
            return seen[-1] is not None and test(seen[-1])
        try:
            wait_until(found, KEY_REACTION, what, interval=0.2, unless=self.client.gone)
        except AssertionError as error:
            raise AssertionError(f"{error}; last seen: {seen[-1] if seen else None}"
                                 f" {getattr(self, 'last_error', None)}") from None
        return seen[-1]

    def main_frame(self, test, what):
        frames = self.wait_windows(
            "frame", lambda ws: any(w.name == MAIN_TITLE and test(w) for w in ws), what)
        return next(w for w in frames if w.name == MAIN_TITLE)

    def dialogs(self):
        """The client's windows beside the main one. Through X, not assistive
        technology: a page waits in print() while its dialog is open, and so does
        the walk into it."""
        return [w for w in self.x11.client_windows()
                if w != self.window and self.x11.pid_of(w) == self.client.pid
                and self.x11.is_viewable(w)]

    def cancel_dialog(self):
        self.x11.wait_for(lambda: len(self.dialogs()) == 1, KEY_REACTION, "the print dialog",
                          unless=self.client.gone)
        [dialog] = self.dialogs()
        self.x11.request_close(dialog)
        self.x11.wait_for(lambda: not self.dialogs(), KEY_REACTION, "the print dialog to close",
                          unless=self.client.gone)
        self.x11.activate(self.window)
        self.x11.wait_for(lambda: self.x11.active_window() == self.window, WM_REACTION,
                          "the main window to have focus")


def site_bars(window):
    return [node.name for node in window.nodes if node.role == "info bar"]


@pytest.fixture(scope="module")
def run(running_standins, client_binary, tmp_path_factory):
    root = tmp_path_factory.mktemp("site-bar")
    standins = running_standins
    standins.reset()
    standins.service.use_page(_SERVICE.format(
        foreign=FOREIGN, link=_box(LINK), popup=_box(POPUP), print_=_box(PRINT), report=_REPORT,
        loaded=service_site.LOAD_REPORT, resized=service_site.VIEWPORT_REPORT).encode())
    standins.update.scenario = update_site.by_path({"/sign-in": _foreign_page("sign-in page"),
                                                    "/popup": _foreign_page(POPUP_TITLE)})
    try:
        with XSession(root / "x") as session, X11(session.display) as x11, \
                Accessibility(session.env, root / "accessibility.log") as accessibility:
            client = client_mod.Client(client_binary, client_mod.Profile(root / "user"),
                                       session.env, logdir=root / "logs", tuning={})
            client.start()
            try:
                window = x11.wait_for_client_window(client.pid, WINDOW_MAPPED, unless=client.gone)
                load = standins.wait_page_loaded(PAGE_LOADED, since=client.started_at,
                                                 unless=client.gone)
                x11.activate(window)
                x11.wait_for(lambda: x11.active_window() == window, WM_REACTION,
                             "the main window to have focus")
                yield Run(client, session, x11, accessibility, standins, window,
                          service_site.viewport(load))
            except BaseException:
                artifacts.print_diagnostics(client, session, root)
                client.kill()
                raise
            client.end(unexpected=client_mod.without_print_dialog_noise)
    finally:
        standins.reset()


@pytest.fixture(autouse=True)
def diagnostics_on_failure(request, run, tmp_path):
    """The module's one client outlives a failed test: what it shows then."""
    yield
    report = getattr(request.node, "report_call", None)
    if report is not None and report.failed:
        print("windows:", [(w, run.x11.title(w)) for w in run.x11.client_windows()])
        artifacts.print_diagnostics(run.client, run.session, tmp_path)


def test_print_needs_the_users_gesture_and_opens_one_dialog_at_a_time(run):
    started = run.client.started_at
    # The page's print() without any input returned with no dialog.
    run.printed("timer", started)
    assert run.dialogs() == []

    # A click lets it open one dialog; the same click's second print() opens none.
    since = time.monotonic()
    run.click(PRINT)
    run.cancel_dialog()
    run.printed("click", since)
    run.printed("click, again", since)
    assert run.dialogs() == []

    # Ctrl+P always opens it; the page's print() while it is open opens no second.
    since = time.monotonic()
    user_input.press_key(run.session.display, "ctrl+p")
    run.printed("while open", since)
    assert len(run.dialogs()) == 1
    run.cancel_dialog()


def test_another_site_is_named_above_the_page_until_back(run):
    frame = run.main_frame(lambda w: True, "the main window")
    assert site_bars(frame) == [] and BACK not in frame.buttons

    since = time.monotonic()
    run.click(LINK)
    foreign = run.report("foreign", since)
    assert foreign["at"] == f"https://{FOREIGN}/sign-in"
    frame = run.main_frame(lambda w: site_bars(w) == [FOREIGN] and BACK in w.buttons,
                           f"a bar naming {FOREIGN} with {BACK}")
    # The bar sits above the page, not over it.
    run.report("foreign", since, lambda r: r["height"] < run.height)

    since = time.monotonic()
    assert run.accessibility.press(run.client.pid, frame, BACK)
    run.standins.wait_page_loaded(PAGE_LOADED, since=since, unless=run.client.gone)
    # Its print() on load has returned, with no dialog: a click from here is not
    # the input that lets that print() open one.
    run.printed("timer", since)
    assert run.dialogs() == []
    run.main_frame(lambda w: site_bars(w) == [] and BACK not in w.buttons, "the bar to go")
    # The page has the whole window again: the bar went, not just its text.
    run.standins.wait_viewport(run.size, KEY_REACTION, since=since)


def test_a_popup_names_its_site_with_no_way_back(run):
    # Whatever ran before: the service page in the main window, its print() on
    # load returned, so that the click is the popup's and not a late print()'s.
    run.main_frame(lambda w: site_bars(w) == [], "the service page, with no bar")
    run.printed("timer", run.client.started_at)
    since = time.monotonic()
    run.click(POPUP)
    popup = run.report("foreign", since)
    assert popup["at"] == f"https://{FOREIGN}/popup"
    frames = run.wait_windows("frame", lambda ws: any(site_bars(w) == [FOREIGN] for w in ws),
                              f"a popup naming {FOREIGN}")
    [window] = [w for w in frames if w.name != MAIN_TITLE]
    assert window.name == POPUP_TITLE and BACK not in window.buttons
