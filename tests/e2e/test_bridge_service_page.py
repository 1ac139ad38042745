"""The remote service page in the client's window gets the bridge but may run nothing through it.

One client run against a service page that tries the bridge, its dialogs and a
new-window link (clicked for real, then a button whose popup may open), compared
with the same page in a bare web view of the same engine. The desktop's default
browser is a recorder. And in the test host, a frame of the service in the
app's own page, whose about: child is let through to the bridge itself.
"""
import json
import sys
from dataclasses import dataclass
from pathlib import Path

import pytest

from harness import artifacts, bridge_probe, service_site, update_site
from harness.desktop import client as client_mod, user_input
from harness.desktop.browser import FakeBrowser
from harness.desktop.x11 import X11
from harness.desktop.xsession import XSession
from harness.limits import POPUP_SHOWN, PROBE_DONE, WINDOW_MAPPED
from harness.permission_catalog import (STOPPED, granted_commands, invoke_every_granted, kept_out,
                                        not_refused, refused)

PLAIN_VIEW = Path(__file__).resolve().parent / "programs" / "plain_view.py"
BRIDGE = "__ORVELA_BRIDGE__"
ELSEWHERE = "/elsewhere"
LINK = {"left": 120, "top": 120, "width": 360, "height": 160}  # CSS px in the viewport
CONTROL = {"left": 120, "top": 320, "width": 360, "height": 160}
CONTROL_PAGE = "/control"

_PROBE = """
<a id="away" href="https://{host}{elsewhere}" target="_blank"
   style="position: fixed; display: block; left: {left}px; top: {top}px; width: {width}px;
          height: {height}px; background: #fff; color: #000">opens a new window</a>
<button id="control" style="position: fixed; left: {control[left]}px; top: {control[top]}px;
        width: {control[width]}px; height: {control[height]}px">opens a popup</button>
<script>
(async () => {{
  const globals = Object.getOwnPropertyNames(window);  // before anything else runs
  const bridge = window.{bridge};
  async function settle(promise) {{
    try {{ return {{ok: true, value: await promise}}; }}
    catch (error) {{ return {{ok: false, error, type: typeof error}}; }}
  }}
  function report(kind, facts) {{
    return fetch("{probe}", {{method: "POST", cache: "no-store",
                             body: JSON.stringify(Object.assign({{kind}}, facts))}});
  }}

  // The control: a popup the page may open, clicked after the link.
  document.getElementById("control").addEventListener("click", (event) => {{
    event.stopPropagation();
    window.open("{control_page}", "_blank", "width=300,height=200");
  }});
  window.addEventListener("click", async (event) => {{
    // Registered after the injected scripts: sees whether they cancelled the click.
    const facts = {{trusted: event.isTrusted, prevented: event.defaultPrevented}};
    // Answered after the request the click may have caused.
    if (bridge) facts.later = await settle(bridge.invoke("plugin:path|join", {{paths: ["a"]}}));
    facts.location = location.href;
    report("clicked", facts);
  }});

  const facts = {{globals, bridge: typeof bridge, location: location.href}};
  if (bridge) {{
    facts.open_url = await settle(bridge.invoke("plugin:opener|open_url",
                                                {{url: "https://www.tarvik.com/download"}}));
    {invoke_every_granted}

    let started = performance.now();
    const returned = window.alert("alert from the service page");
    facts.alert = {{undefined: returned === undefined, ms: performance.now() - started}};
    const answer = window.confirm("confirm from the service page");
    facts.confirm = Object.assign({{promise: answer instanceof Promise}}, await settle(answer));

    // The Origin header is the engine's to set; a page's own value must not count.
    try {{
      const endpoint = "orvela-ipc://localhost/" + encodeURIComponent("plugin:path|join");
      const response = await fetch(endpoint, {{
          method: "POST", body: JSON.stringify({{paths: ["a", "b"]}}),
          headers: {{"Content-Type": "text/plain", "Origin": "orvela://localhost"}}}});
      facts.forged = {{status: response.status, body: await response.text()}};
    }} catch (error) {{
      facts.forged = {{failed: String(error)}};
    }}

    try {{ window.{bridge} = {{invoke: () => Promise.resolve("replaced")}}; }} catch (error) {{}}
    try {{ delete window.{bridge}; }} catch (error) {{}}
    try {{ bridge.invoke = () => Promise.resolve("replaced"); }} catch (error) {{}}
    facts.kept = window.{bridge} === bridge && typeof bridge.invoke === "function"
                 && (await settle(bridge.invoke("plugin:app|name", {{}}))).value !== "replaced";
  }}
  report("ready", facts);
}})();
</script>
"""


def probing_page():
    script = _PROBE.format(host=service_site.HOST, elsewhere=ELSEWHERE, bridge=BRIDGE,
                           probe=service_site.PROBE_REPORT, control=CONTROL, control_page=CONTROL_PAGE,
                           invoke_every_granted=invoke_every_granted(), **LINK)
    return service_site.with_body(script)


@dataclass
class Run:
    plain: dict      # what the page saw in a bare web view
    ready: dict      # what it saw in the client
    clicked: dict    # what its click listener saw after a real click on the link
    windows: list    # top-level windows once the control's popup opened after the click
    main_window: int
    opened: list     # argument lists the default browser was started with
    elsewhere: list  # requests for the link's address


@pytest.fixture(scope="module")
def run(running_standins, client_binary, tmp_path_factory):
    root = tmp_path_factory.mktemp("bridge-service-page")
    standins = running_standins
    standins.reset()
    standins.service.use_page(probing_page())
    standins.service.serve(CONTROL_PAGE, update_site.raw_reply(
        b"<!doctype html><title>control</title>", content_type="text/html"))
    try:
        with XSession(root / "x") as session, X11(session.display) as x11:
            plain = _plain_view_report(standins, session, root)

            profile = client_mod.Profile(root / "user")
            browser = FakeBrowser(profile, root / "browser")
            client = client_mod.Client(client_binary, profile, session.env, logdir=root / "logs")
            client.start()
            try:
                window = x11.wait_for_client_window(client.pid, WINDOW_MAPPED, unless=client.gone)
                ready = bridge_probe.wait_report(standins, PROBE_DONE, since=client.started_at,
                                                 unless=client.gone, kind="ready")
                content = x11.geometry(window)
                user_input.click(session.display, content.x + LINK["left"] + LINK["width"] // 2,
                                 content.y + LINK["top"] + LINK["height"] // 2)
                clicked = bridge_probe.wait_report(standins, PROBE_DONE, since=client.started_at,
                                                   unless=client.gone, kind="clicked")
                # A window the link opened, or the browser it started, would come first.
                user_input.click(session.display, content.x + CONTROL["left"] + CONTROL["width"] // 2,
                                 content.y + CONTROL["top"] + CONTROL["height"] // 2)
                x11.wait_for_client_window(client.pid, POPUP_SHOWN, client.gone, exclude={window},
                                           what="the control's popup")
                windows = x11.client_windows()
                client.finish()
            except BaseException:
                artifacts.print_diagnostics(client, session, root)
                client.kill()
                raise
            yield Run(plain, ready, clicked, windows, window, browser.opened(),
                      standins.service_requests(path=ELSEWHERE))
    finally:
        standins.reset()


def _plain_view_report(standins, session, root):
    viewer = client_mod.Client(Path(sys.executable),
                               client_mod.Profile(root / "plain"), session.env,
                               args=[str(PLAIN_VIEW), f"https://{service_site.HOST}/"],
                               logdir=root / "plain-logs")
    viewer.start()
    try:
        return bridge_probe.wait_report(standins, PROBE_DONE, since=viewer.started_at,
                                        unless=viewer.gone, kind="ready")
    except AssertionError:
        print(viewer.diagnostics())
        raise
    finally:
        viewer.kill()


def test_open_url_is_refused(run):
    assert kept_out(run.ready["open_url"], "plugin:opener|open_url"), run.ready["open_url"]


def test_every_granted_command_is_refused(run):
    assert len(granted_commands()) == 97
    assert not_refused(run.ready["granted"]) == {}


def test_alert_returns_at_once_and_shows_nothing(run):
    # An alert that blocked would have held back the ready report.
    assert run.ready["alert"]["undefined"] is True
    # The clicks and the control's popup all came after the alert: a dialog would be there.
    assert len(run.windows) == 2 and run.windows[0] == run.main_window, run.windows


def test_confirm_rejects(run):
    assert run.ready["confirm"] == {"promise": True, **refused("plugin:dialog|message")}


def test_page_cannot_claim_the_local_origin(run):
    assert run.ready["forged"] in ({"status": 400,
                                    "body": json.dumps(refused("plugin:path|join")["error"])},
                                   {"failed": STOPPED})


def test_bridge_cannot_be_replaced(run):
    assert run.ready["kept"] is True


def test_the_bridge_is_the_only_added_global(run):
    assert run.plain["bridge"] == "undefined", "the baseline view has the bridge"
    added = set(run.ready["globals"]) - set(run.plain["globals"])
    assert added == {BRIDGE}
    assert [n for n in run.ready["globals"] if n.startswith("__")] == [BRIDGE]


def test_new_window_link_opens_nothing(run):
    assert run.clicked["trusted"] is True, "not a real click"
    assert run.clicked["prevented"] is True, "the link's default action was not cancelled"
    assert kept_out(run.clicked["later"], "plugin:path|join"), run.clicked["later"]
    assert run.clicked["location"] == run.ready["location"] == f"https://{service_site.HOST}/"
    assert len(run.windows) == 2 and run.windows[0] == run.main_window, run.windows
    assert run.opened == [], "handed to the default browser"
    assert run.elsewhere == [], "the link's address was loaded"


# A frame of the service in the app's own page asks the bridge's scheme
# directly, as the bridge script would, for commands that the app's page may
# run (read-only ones, or refused for their empty arguments: a bridge that
# granted them must not block the report): from itself, and from an
# about:srcdoc child of its own origin. The content rules let about: frames
# through for the bridge to decide, so the child's requests reach the client
# with the service's origin.
_FRAME_DIRECT = """<!doctype html><body><script>
(async () => {{
  async function post(scope, wire) {{
    try {{
      const response = await scope.fetch("orvela-ipc://localhost/" + encodeURIComponent(wire),
          {{method: "POST", headers: {{"Content-Type": "text/plain"}}, body: "{{}}"}});
      return {{status: response.status, body: await response.text()}};
    }} catch (error) {{
      return {{failed: String(error)}};
    }}
  }}
  const child = document.createElement("iframe");
  child.srcdoc = "<!doctype html><title>child</title>";
  await new Promise((resolve) => {{ child.onload = resolve; document.body.append(child); }});
  const own = {{}}, from_child = {{}};
  for (const wire of {wires}) {{
    own[wire] = await post(window, wire);
    from_child[wire] = await post(child.contentWindow, wire);
  }}
  fetch("{probe}", {{method: "POST", mode: "no-cors", cache: "no-store",
                    body: JSON.stringify({{kind: "frame-direct", child_origin: child.contentWindow.origin,
                                          own, from_child}})}});
}})();
</script></body>
"""
FRAME_DIRECT = "/frame-direct"
LOCAL_ONLY = ["plugin:app|name", "plugin:window|title", "plugin:window|inner_size", "plugin:path|join",
              "plugin:event|listen", "plugin:dialog|message", "plugin:opener|open_url"]


def test_bridge_itself_refuses_the_services_origin(bridge_host_binary, xsession, profile, standins,
                                                   tmp_path):
    wires = LOCAL_ONLY
    assert set(wires) <= set(granted_commands())
    standins.service.serve(FRAME_DIRECT, update_site.raw_reply(
        _FRAME_DIRECT.format(wires=json.dumps(wires), probe=service_site.PROBE_REPORT).encode(),
        content_type="text/html; charset=utf-8"))
    steps = [["embed", f"https://{service_site.HOST}{FRAME_DIRECT}"]]
    host = client_mod.Client(bridge_host_binary, profile, xsession.env, logdir=tmp_path / "logs",
                             args=bridge_probe.host_args("main", bridge_probe.probe_url(steps)))
    host.start()
    try:
        report = bridge_probe.wait_report(standins, PROBE_DONE, since=host.started_at,
                                          unless=host.gone, kind="frame-direct")
    except BaseException:
        print(host.diagnostics())
        host.kill()
        raise
    host.finish()
    assert report["child_origin"] == f"https://{service_site.HOST}"
    assert report["own"] == {wire: {"failed": STOPPED} for wire in wires}, "not stopped in the page"
    # The bridge's own answer, which the page script would have turned into the
    # same text as a stop: here it is an HTTP refusal with a JSON body.
    assert report["from_child"] == {wire: {"status": 400, "body": json.dumps(refused(wire)["error"])}
                                    for wire in wires}
