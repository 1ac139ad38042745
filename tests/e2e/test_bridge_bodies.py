"""Bridge requests from pages that may not use the bridge stop in the page's own
process: a 256 MiB body from the service page, from a frame of another origin or
two at once leave the client's peak memory (VmHWM) where it was. The app's own
page keeps its bridge. So it is when the profile cannot take the rules (a file
in their folder's place, a read-only cache): they go to a private folder, which
goes with the client.

The page first sends small requests until the engine stops one by itself (its
rules are compiled as the client starts; until then the bridge refuses them),
then waits for the test to read the client's memory, then sends the bodies.
"""
import contextlib
import json
import re
import subprocess
import threading
from pathlib import Path

import pytest

from harness import bridge_probe, service_site, update_site
from harness.desktop import client as client_mod
from harness.limits import COMMAND, PROBE_DONE, WINDOW_MAPPED
from harness.tls_server import Reply

MIB = 1 << 20
BODY = 256 * MIB
SLACK = 32 * MIB
GO = "/__go"  # answered once the test has read the client's memory
FRAME = "/frame"
RULES_PROBE = "/rules-probe"
SERVICE = f"https://{service_site.HOST}"

# Sends small requests until the engine stops one, then reports "ready".
_UNTIL_STOPPED = """
  const endpoint = "orvela-ipc://localhost/" + encodeURIComponent("plugin:path|join");
  const report = (kind, facts) => fetch("__SERVICE____REPORT__", {
      method: "POST", mode: "no-cors", body: JSON.stringify(Object.assign({kind}, facts))});
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  async function post(body) {
    try {
      const response = await fetch(endpoint, {method: "POST", headers: {"Content-Type": "text/plain"}, body});
      return {status: response.status};
    } catch (error) {
      return {stopped: String(error)};
    }
  }
  let first;
  let tries = 0;
  for (; tries < 100; tries++) {
    first = await post("{}");
    if (first.stopped) break;
    await pause(100);
  }
  await report("ready", {first, tries});
"""

# Then waits for the test and sends the bodies.
_FLOOD = """
  await fetch("__SERVICE____GO__", {mode: "no-cors", cache: "no-store"});
  const body = "a".repeat(__BODY__);
  const results = await Promise.all(Array.from({length: __COUNT__}, () => post(body)));
  report("flooded", {results});
"""


def page_script(body):
    script = f"<script>(async () => {{{body}}})();</script>"
    return (script.replace("__SERVICE__", SERVICE).replace("__REPORT__", service_site.PROBE_REPORT)
            .replace("__GO__", GO).replace("__BODY__", str(BODY)))


def flood_script(count):
    return page_script(_UNTIL_STOPPED + _FLOOD.replace("__COUNT__", str(count)))


def wait_rules_in_place(standins, process):
    """Returns once a page's request was stopped by the engine's rules."""
    ready = bridge_probe.wait_report(standins, PROBE_DONE, since=process.started_at,
                                     unless=process.gone, kind="ready")
    assert "stopped" in ready["first"], f"the engine let the request through: {ready}"
    # No page loads before the rules are in: the page's very first request is stopped.
    assert ready["tries"] == 0, f"the page ran before the rules were in: {ready}"


def peak(pid):
    """VmHWM of a process, in bytes."""
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        name, _, value = line.partition(":")
        if name == "VmHWM":
            return int(value.split()[0]) * 1024
    raise AssertionError(f"no VmHWM for {pid}")


def hold_the_flood(standins):
    """The gate that the page's flood waits behind: its GO request is held until set."""
    gate = threading.Event()

    def answer_go(_request):
        gate.wait(PROBE_DONE)
        return Reply(204, headers=(("Cache-Control", "no-store"),))
    standins.service.serve(GO, answer_go)
    return gate


def flood_measured(gate, x11, standins, client):
    """(report, peak before, peak after) of the page's flood, let through once the
    service's page loaded with its first bridge request stopped."""
    try:
        x11.wait_for_client_window(client.pid, WINDOW_MAPPED, unless=client.gone)
        wait_rules_in_place(standins, client)
        standins.wait_for_request(service_site.HOST, "GET", GO, PROBE_DONE,
                                  since=client.started_at, unless=client.gone)
        before = peak(client.pid)
        gate.set()
        flooded = bridge_probe.wait_report(standins, PROBE_DONE, since=client.started_at,
                                           unless=client.gone, kind="flooded")
        return flooded, before, peak(client.pid)
    finally:
        gate.set()


CASES = {"service page": (False, 1), "frame of another origin": (True, 1), "two at once": (False, 2)}


@pytest.mark.parametrize("case", CASES)
def test_bodies_stop_in_the_page(case, launch, x11, standins):
    in_frame, count = CASES[case]
    script = flood_script(count)
    if in_frame:
        frame = f"<!doctype html><meta charset=utf-8><body>{script}</body>".encode()
        standins.update.scenario = update_site.by_path({FRAME: update_site.raw_reply(
            frame, content_type="text/html; charset=utf-8")})
        standins.service.use_page(service_site.with_body(
            f'<iframe src="{update_site.ORIGIN}{FRAME}"></iframe>'))
    else:
        standins.service.use_page(service_site.with_body(script))
    gate = hold_the_flood(standins)
    client = launch()
    flooded, before, after = flood_measured(gate, x11, standins, client)
    assert all("stopped" in result for result in flooded["results"]), flooded
    assert after - before < SLACK, {"before": before, "after": after, "sent": BODY * count}
    assert client.running()


def _file_in_its_place(cache, _temp):
    (cache / "bridge-rules").write_text("not the rules\n")
    return contextlib.nullcontext()


@contextlib.contextmanager
def _read_only(folder, _temp=None):
    subprocess.run(["mount", "--bind", str(folder), str(folder)], check=True, timeout=COMMAND)
    try:
        subprocess.run(["mount", "-o", "remount,bind,ro", str(folder)], check=True, timeout=COMMAND)
        yield
    finally:
        subprocess.run(["umount", str(folder)], check=True, timeout=COMMAND)


@contextlib.contextmanager
def _nowhere(cache, temp):
    """A file in the store's place, and a read-only temporary folder."""
    _file_in_its_place(cache, temp)
    with _read_only(temp):
        yield


STORES = {"writable": None, "a file in its place": _file_in_its_place, "read-only cache": _read_only,
          "nowhere to write": _nowhere}
# The engine's network process warns once that it cannot keep its HSTS list in
# a read-only cache.
_HSTS_WARNING = re.compile(
    rb"\n?\(process:\d+\): libsoup-WARNING \*\*: [0-9:.]+: Can't open [^\n]*/cache/hsts-storage\.sqlite\n")


def engine_noise(store):
    """What the engine writes to stderr about a cache it cannot write (for Program.end())."""
    return (lambda stderr: _HSTS_WARNING.sub(b"", stderr)) if store == "read-only cache" else (lambda stderr: stderr)


@contextlib.contextmanager
def rules_store(profile, temp, store):
    """The profile's folder for the rules, and the client's TMPDIR `temp`, as `store` leaves them."""
    cache = profile.client_folder / "cache"
    cache.mkdir(parents=True, exist_ok=True)
    with STORES[store](cache, temp) if STORES[store] else contextlib.nullcontext():
        yield


@pytest.fixture
def temp_folder(tmp_path):
    """The client's TMPDIR, which it leaves as it found it."""
    folder = tmp_path / "tmp"
    folder.mkdir()
    yield folder
    assert sorted(folder.rglob("*")) == [], "the client left its private rules behind"


@pytest.mark.parametrize("store", [store for store in STORES if STORES[store]])
def test_a_store_that_cannot_be_written_is_replaced(store, launch, x11, standins, profile, temp_folder):
    standins.service.use_page(service_site.with_body(flood_script(1)))
    gate = hold_the_flood(standins)
    with rules_store(profile, temp_folder, store):
        client = launch(env={"TMPDIR": str(temp_folder)})
        flooded, before, after = flood_measured(gate, x11, standins, client)
        assert all("stopped" in result for result in flooded["results"]), flooded
        assert after - before < SLACK, {"before": before, "after": after, "sent": BODY}
        client.end(unexpected=engine_noise(store))


@pytest.mark.parametrize("store", STORES)
def test_the_apps_own_page_keeps_its_bridge(store, bridge_host_binary, xsession, profile, standins, tmp_path,
                                           temp_folder):
    """The same rules in the test host, whose "main" shows the app's page: it is answered,
    once a frame of the service in that page had its request stopped by them."""
    standins.service.serve(RULES_PROBE, update_site.raw_reply(
        f"<!doctype html><body>{page_script(_UNTIL_STOPPED)}</body>".encode(),
        content_type="text/html; charset=utf-8"))
    gate = threading.Event()

    def answer_go(_request):
        gate.wait(PROBE_DONE)
        return Reply(204, headers=(("Access-Control-Allow-Origin", "*"), ("Cache-Control", "no-store")))
    standins.service.serve(GO, answer_go)
    steps = [["embed", f"{SERVICE}{RULES_PROBE}"], ["await", f"{SERVICE}{GO}"],
             ["invoke", "plugin:app|name", {}],
             ["sized", "plugin:path|join", 64 * 1024]]
    host = client_mod.Client(bridge_host_binary, profile, xsession.env, logdir=tmp_path / "logs",
                             args=bridge_probe.host_args("main", bridge_probe.probe_url(steps)),
                             env={"TMPDIR": str(temp_folder)})
    with rules_store(profile, temp_folder, store):
        host.start()
        try:
            wait_rules_in_place(standins, host)
            gate.set()
            results = bridge_probe.wait_report(standins, PROBE_DONE, since=host.started_at,
                                               unless=host.gone, where=lambda r: isinstance(r, list))
        except BaseException:
            host.kill()
            raise
        finally:
            gate.set()
        host.end(unexpected=engine_noise(store))
    assert results[2:] == [{"ok": True, "value": "TarvikOrvela2.0"},
                           {"ok": True, "length": 64 * 1024 - len('{"paths":[""]}')}]
