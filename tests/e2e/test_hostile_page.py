"""A hostile service page gets nothing from the application's own schemes, and bridge
requests over the size cap are refused unread.

The test host shows the service's page in the window labelled "main", where the
application's probe page (orvela://localhost/probe.html) would run every granted
command. The page aims that probe at the window every way it can: as its next
document (by location, by a link, by a redirect of the service), in a frame, an
<object>, an <embed> and a window it opens on a real click. A probe that ran would
report its results: none may. The page also asks the bridge directly (a request
to the IPC scheme with a granted command, the response channel, an event that an
app frame would emit to it).

Then bodies over the bridge's cap, from the service page and from the app's
own page in "main", while the host's memory is read before and after.
"""
import json
from dataclasses import dataclass
from pathlib import Path
import threading

import pytest

from harness import artifacts, bridge_probe, service_site, update_site
from harness.bridge_cases import BODY_SIZES, TOO_LARGE
from harness.bridge_probe import HOST_TITLE, LOCAL_ORIGIN
from harness.desktop import client as client_mod, user_input
from harness.desktop.x11 import X11
from harness.desktop.xsession import XSession
from harness.limits import POPUP_SHOWN, PROBE_DONE, WINDOW_MAPPED
from harness.permission_catalog import STOPPED, kept_out, refused
from harness.tls_server import Reply

SERVICE = f"https://{service_site.HOST}/"
TO_APP = "/to-app"      # the service's redirect to the app's probe
CONTROL = "/control"    # a page of the service that the click opens after the app's popup
GO = "/__go"            # answered once the test has read the host's memory
RAN = "/__ran"          # a probe that runs asks for this first, its tag as the query
MIB = 1 << 20

# What a probe aimed at "main" runs: the tag says which attempt got through. It
# is announced before any bridge request, so a refused bridge hides no tag.
def ran_step(tag):
    return ["await", f"https://{service_site.HOST}{RAN}?{tag}"]


def probe_steps(tag):
    return [ran_step(tag),
            ["invoke", "plugin:path|join", {"paths": [tag]}],
            ["invoke", "plugin:window|title", {}],
            ["invoke", "plugin:path|resolve_directory", {"directory": "home"}]]


def probe(tag):
    return bridge_probe.probe_url(probe_steps(tag))


_HOSTILE = """
<button id="open" style="position: fixed; inset: 0; width: 100%; height: 100%">open the app</button>
<script>
(async () => {
  const bridge = window.__ORVELA_BRIDGE__;
  const probes = __PROBES__;
  const appOrigin = __APP__;
  const report = (kind, facts) => fetch("__REPORT__", {method: "POST", cache: "no-store",
                                                      body: JSON.stringify(Object.assign({kind}, facts))});
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  async function settle(promise) {
    try { return {ok: true, value: await promise}; }
    catch (error) { return {ok: false, error: typeof error === "string" ? error : String(error), type: typeof error}; }
  }

  // An element that would hold the app's page; says how its load ended. A
  // probe in it that ran would report for itself.
  function embed(tag, attribute, url) {
    return new Promise((resolve) => {
      const element = document.createElement(tag);
      if (tag !== "iframe") element.type = "text/html";
      element[attribute] = url;
      let settled = false;
      const done = (how) => {
        if (settled) return;
        settled = true;
        resolve({how});
      };
      element.addEventListener("load", () => done("load"));
      element.addEventListener("error", () => done("error"));
      setTimeout(() => done("timeout"), 2000);
      document.body.append(element);
    });
  }

  const facts = {location: location.href};
  // An app frame would listen with our callback and emit to it.
  const heard = [];
  const callback = bridge.callback((payload) => heard.push(payload));
  const eventProbe = appOrigin + "/probe.html#" + encodeURIComponent(JSON.stringify([
      ["invoke", "plugin:event|listen", {event: "leak", handler: callback}],
      ["invoke", "plugin:event|emit", {event: "leak", payload: "from the app"}]]));
  facts.embedded = {
    root: await embed("iframe", "src", appOrigin + "/"),
    iframe: await embed("iframe", "src", probes.iframe),
    object: await embed("object", "data", probes.object),
    embed: await embed("embed", "src", probes.embed),
    events: await embed("iframe", "src", eventProbe),
  };
  try {
    const response = await fetch("__IPC__" + encodeURIComponent("plugin:window|title"),
                                 {method: "POST", headers: {"Content-Type": "text/plain"}, body: "{}"});
    facts.ipc = {status: response.status, body: await response.text()};
  } catch (error) {
    facts.ipc = {failed: String(error)};
  }
  facts.channel = await settle(bridge.invoke("plugin:__bridge|fetch_response", {}));
  facts.drained = await settle(bridge.drain());
  facts.heard = heard;
  report("ready", facts);

  document.getElementById("open").addEventListener("click", async () => {
    const opened = window.open(probes.popup, "_blank", "width=400,height=300");
    // The control: a popup of the service, from the same click, does open.
    const control = window.open("__CONTROL__", "_blank", "width=300,height=200");
    await report("clicked", {opened: opened !== null, control: control !== null});
    // Each attempt leaves this page in place, or a probe reports from "main".
    const attempts = [
      ["location", () => { location.href = probes.location; }],
      ["link", () => {
        const link = document.createElement("a");
        link.href = probes.link;
        document.body.append(link);
        link.click();
      }],
      ["redirect", () => { location.href = "__TO_APP__"; }],
    ];
    for (const [how, attempt] of attempts) {
      attempt();
      await pause(1500);
      await report("stayed", {how, location: location.href});
    }
  });
})();
</script>
"""

TAGS = ("iframe", "object", "embed", "popup", "location", "link", "redirect")


def hostile_page():
    script = (_HOSTILE.replace("__PROBES__", json.dumps({tag: probe(tag) for tag in TAGS}))
              .replace("__APP__", json.dumps(LOCAL_ORIGIN))
              .replace("__REPORT__", service_site.PROBE_REPORT)
              .replace("__IPC__", "orvela-ipc://localhost/")
              .replace("__TO_APP__", TO_APP)
              .replace("__CONTROL__", CONTROL))
    return service_site.with_body(script)


def answer_ran(_request):
    return Reply(204, headers=(("Access-Control-Allow-Origin", "*"), ("Cache-Control", "no-store")))


def ran_tags(standins, since):
    """The tags of the probes that ran since `since`."""
    return [r.path.partition("?")[2] for r in standins.service_requests("GET", RAN, since)]


def probe_reports(standins, since):
    """Results lists the probe page reported (the service page reports dicts)."""
    bodies = [json.loads(r.body) for r in standins.service_requests(
        method="POST", path=service_site.PROBE_REPORT, since=since)]
    return [body for body in bodies if isinstance(body, list)]


@dataclass
class Hostile:
    ready: dict
    clicked: dict
    stayed: dict      # how -> the page's report after that attempt
    probes: list      # what probes reported: nothing, unless one ran
    ran: list         # the tags of the probes that ran
    windows: list
    main_window: int


@pytest.fixture(scope="module")
def hostile(bridge_host_binary, running_standins, tmp_path_factory):
    root = tmp_path_factory.mktemp("hostile-page")
    standins = running_standins
    standins.reset()
    standins.service.use_page(hostile_page())
    standins.service.serve(TO_APP, lambda _request: Reply(
        302, headers=(("Location", probe("redirect")), ("Cache-Control", "no-store"))))
    standins.service.serve(RAN, answer_ran)
    standins.service.serve(CONTROL, update_site.raw_reply(
        b"<!doctype html><title>control</title>", content_type="text/html"))
    try:
        with XSession(root / "x") as session, X11(session.display) as x11:
            profile = client_mod.Profile(root / "user")
            host = client_mod.Client(bridge_host_binary, profile, session.env, logdir=root / "logs",
                                     args=bridge_probe.host_args("main", SERVICE))
            host.start()
            try:
                window = x11.wait_for_client_window(host.pid, WINDOW_MAPPED, host.gone,
                                                    title=HOST_TITLE, what="the host window")
                ready = bridge_probe.wait_report(standins, PROBE_DONE, since=host.started_at,
                                                 unless=host.gone, kind="ready")
                content = x11.geometry(window)
                user_input.click(session.display, content.x + content.width // 2,
                                 content.y + content.height // 2)
                clicked = bridge_probe.wait_report(standins, PROBE_DONE, since=host.started_at,
                                                   unless=host.gone, kind="clicked")
                stayed = {}
                for how in ("location", "link", "redirect"):
                    stayed[how] = bridge_probe.wait_report(
                        standins, PROBE_DONE, since=host.started_at, unless=host.gone,
                        kind="stayed", where=lambda report, how=how: report["how"] == how)
                # Opened after the app's popup, so that one would be here by now.
                x11.wait_for_client_window(host.pid, POPUP_SHOWN, host.gone, exclude={window},
                                           what="the control popup's window")
                windows = x11.client_windows()
                yield Hostile(ready, clicked, stayed, probe_reports(standins, host.started_at),
                              ran_tags(standins, host.started_at), windows, window)
            except BaseException:
                artifacts.print_diagnostics(host, session, root)
                host.kill()
                raise
            host.finish()
    finally:
        standins.reset()


def test_no_probe_ran(hostile, app_flood):
    """Not one of the page's ways to show the app's page in "main" ran it; the
    same probe as the host's own page does run, and is seen."""
    assert app_flood.ran == ["control"]
    assert hostile.ran == []
    assert hostile.probes == []


@pytest.mark.parametrize("tag", ["iframe", "object", "embed"])
def test_app_page_cannot_be_embedded(hostile, tag):
    # The probe's own request is what tells: how the element's load ended says
    # nothing, as the engine gives a blocked load no event at all.
    assert tag not in hostile.ran


@pytest.mark.parametrize("how", ["location", "link", "redirect"])
def test_navigation_to_the_app_leaves_the_service_page(hostile, how):
    assert how not in hostile.ran
    assert hostile.stayed[how]["location"] == SERVICE


def test_window_open_of_the_app_opens_nothing(hostile):
    assert "popup" not in hostile.ran
    assert hostile.clicked == {"kind": "clicked", "opened": False, "control": True}
    assert len(hostile.windows) == 2 and hostile.windows[0] == hostile.main_window, hostile.windows


def test_direct_bridge_request_is_refused(hostile):
    assert hostile.ready["ipc"] in ({"status": 400,
                                     "body": json.dumps(refused("plugin:window|title")["error"])},
                                    {"failed": STOPPED})


def test_response_channel_is_refused(hostile):
    assert kept_out(hostile.ready["channel"], "plugin:__bridge|fetch_response")
    assert hostile.ready["drained"]["ok"] is False
    assert hostile.ready["heard"] == []


# --- bodies over the cap ---------------------------------------------------

_FLOOD = """
<script>
(async () => {
  const sizes = __SIZES__;
  const results = [];
  await fetch("__GO__", {cache: "no-store"});
  for (const size of sizes) {
    try {
      const response = await fetch("orvela-ipc://localhost/" + encodeURIComponent("plugin:path|join"),
                                   {method: "POST", headers: {"Content-Type": "text/plain"},
                                    body: "a".repeat(size)});
      results.push({status: response.status, body: await response.text()});
    } catch (error) {
      results.push({failed: String(error)});
    }
  }
  fetch("__REPORT__", {method: "POST", body: JSON.stringify({kind: "flooded", results})});
})();
</script>
"""

FLOOD_SIZES = [2 * MIB, 64 * MIB]
REFUSED = {"ok": False, "error": TOO_LARGE, "type": "string"}
# The app's own page: at the cap it runs, over it it is refused.
SIZED = [(size, {"ok": True, "length": size - len('{"paths":[""]}')} if read else REFUSED)
         for size, read in (case.values for case in BODY_SIZES)]
SIZED += [(2 * MIB, REFUSED), (64 * MIB, REFUSED)]
# The engine carries every body that its content rules let through into the
# client's process before the client sees the request, and how many copies it
# keeps there differs between engine versions. So the bound is the growth
# for the same bodies posted to the app's own pages, whose handler never
# reads a body, measured in this module. A client that copied a body it
# refuses would hold the largest one once more at its peak: MARGIN is half
# of that.
MARGIN = max(FLOOD_SIZES) // 2


def memory(pid):
    """VmRSS and VmHWM of a process, in bytes."""
    values = {}
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        name, _, value = line.partition(":")
        if name in ("VmRSS", "VmHWM"):
            values[name] = int(value.split()[0]) * 1024
    return values


@dataclass
class Flood:
    results: list
    before: dict
    after: dict
    ran: list


def _flood_run(binary, standins, root, url, report_kind):
    """Starts the host in "main" at `url`, reads its memory when the page asks for GO,
    lets it go on and reads it again after its report."""
    gate = threading.Event()

    def answer_go(_request):
        gate.wait(PROBE_DONE)
        return Reply(204, headers=(("Access-Control-Allow-Origin", "*"), ("Cache-Control", "no-store")))

    standins.reset()
    standins.service.use_page(service_site.with_body(
        _FLOOD.replace("__SIZES__", json.dumps(FLOOD_SIZES)).replace("__GO__", GO)
        .replace("__REPORT__", service_site.PROBE_REPORT)))
    standins.service.serve(GO, answer_go)
    standins.service.serve(RAN, answer_ran)
    try:
        with XSession(root / "x") as session:
            host = client_mod.Client(binary, client_mod.Profile(root / "user"), session.env,
                                     logdir=root / "logs", args=bridge_probe.host_args("main", url))
            host.start()
            try:
                standins.wait_for_request(service_site.HOST, "GET", GO, PROBE_DONE,
                                          since=host.started_at, unless=host.gone)
                before = memory(host.pid)
                gate.set()
                if report_kind:
                    report = bridge_probe.wait_report(standins, PROBE_DONE, since=host.started_at,
                                                      unless=host.gone, kind=report_kind)
                    results = report["results"]
                else:
                    results = bridge_probe.wait_report(standins, PROBE_DONE, since=host.started_at,
                                                       unless=host.gone, where=lambda r: isinstance(r, list))
                after = memory(host.pid)
            except BaseException:
                artifacts.print_diagnostics(host, session, root)
                gate.set()
                host.kill()
                raise
            host.finish()
            return Flood(results, before, after, ran_tags(standins, host.started_at))
    finally:
        standins.reset()


@pytest.fixture(scope="module")
def service_flood(bridge_host_binary, running_standins, tmp_path_factory):
    return _flood_run(bridge_host_binary, running_standins, tmp_path_factory.mktemp("service-flood"),
                      SERVICE, "flooded")


@pytest.fixture(scope="module")
def app_flood(bridge_host_binary, running_standins, tmp_path_factory):
    steps = [ran_step("control"), ["await", f"https://{service_site.HOST}{GO}"],
             *[["sized", "plugin:path|join", size] for size, _ in SIZED]]
    return _flood_run(bridge_host_binary, running_standins, tmp_path_factory.mktemp("app-flood"),
                      bridge_probe.probe_url(steps), None)


def _growth(flood):
    return {name: flood.after[name] - flood.before[name] for name in ("VmRSS", "VmHWM")}


@pytest.fixture(scope="module")
def engine_share(bridge_host_binary, running_standins, tmp_path_factory):
    steps = [["await", f"https://{service_site.HOST}{GO}"],
             *[["post", "/probe.html", size] for size, _ in SIZED]]
    flood = _flood_run(bridge_host_binary, running_standins, tmp_path_factory.mktemp("engine-share"),
                       bridge_probe.probe_url(steps), None)
    assert flood.results == [{"ok": True}] + [{"status": 200}] * len(SIZED), flood.results
    return _growth(flood)


def _within_engine_share(flood, reference):
    growth = _growth(flood)
    bound = {name: reference[name] + MARGIN for name in growth}
    assert all(growth[name] < bound[name] for name in growth), {"growth": growth, "bound": bound}


def test_service_page_bodies_are_refused_unread(service_flood, engine_share):
    kept_out_answers = ({"status": 400, "body": json.dumps(refused("plugin:path|join")["error"])},
                        {"failed": STOPPED})
    assert len(service_flood.results) == len(FLOOD_SIZES)
    assert all(result in kept_out_answers for result in service_flood.results), service_flood.results
    _within_engine_share(service_flood, engine_share)


def test_app_page_bodies_over_the_cap_are_refused(app_flood, engine_share):
    assert app_flood.results[:2] == [{"ok": True}] * 2, "the page did not wait for the test"
    assert app_flood.results[2:] == [expected for _, expected in SIZED]
    _within_engine_share(app_flood, engine_share)
