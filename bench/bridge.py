"""Bridge round trips per second from a page of the application's own origin.

The test host (tests/e2e/host/bridge_host) opens a window labelled "main" on
orvela://localhost/bench.html, which runs sequential invokes of an allowed
command ("plugin:app|version") and of one the permission set refuses
("plugin:window|set_title"), each for a fixed time, then POSTs its figures
to the service stand-in. As a reference it also times plain GETs over the app
scheme: the engine's round trip with no bridge work. Each run is a fresh host
process; the order of the kinds rotates from run to run. Prints medians.

    tests/e2e/run-sandboxed /usr/bin/python3 bench/bridge.py \
        --host build/dev/tests/e2e/host/bridge_host --runs 5
"""
import argparse
import json
import sys
from urllib.parse import quote

import benchlib
from harness import sandbox, service_site
from harness.desktop.client import Client, Profile
from harness.desktop.xsession import XSession
from harness.limits import BRIDGE_PHASE, PAGE_LOADED
from harness.standins import StandIns

KINDS = ["allowed", "refused", "scheme"]
COMMANDS = {"allowed": "plugin:app|version", "refused": "plugin:window|set_title",
            "scheme": "GET orvela://localhost/bench.html"}


def check(kind, phase):
    """Raises unless every call ended as that kind must: a broken bridge is not a fast one."""
    first = phase["first"] or {}
    if kind == "refused":
        if phase["resolved"]:
            raise RuntimeError(f"{phase['resolved']} refused call(s) went through: {first}")
        # Refused for another reason (origin, malformed request) is another code path.
        if "not allowed" not in str(first.get("value")):
            raise RuntimeError(f"refused, but not by the permission set: {first}")
    elif phase["resolved"] != phase["calls"]:
        raise RuntimeError(f"{phase['calls'] - phase['resolved']} {kind} call(s) failed: {first}")
    elif kind == "allowed" and not str(first.get("value", "")).count("."):
        raise RuntimeError(f"the version command answered {first}")


def measure(binary, root, session, standins, order, ms, warmup):
    params = quote(json.dumps({"order": order, "ms": ms, "warmup": warmup}))
    url = f"orvela://localhost/bench.html#{params}"
    client = Client(binary, Profile(root / "user"), session.env, args=["main", url, "800", "600"],
                    logdir=root / "logs").start()
    with benchlib.watched(client):
        limit = PAGE_LOADED + len(order) * (ms / 1000 * 2 + BRIDGE_PHASE)
        report = standins.wait_for_request(service_site.HOST, "POST", service_site.PROBE_REPORT,
                                           limit, since=client.started_at, unless=client.gone)
        figures = json.loads(report.body)
        if figures.get("bench") != "bridge":
            raise RuntimeError(f"unexpected report: {report.body[:500]!r}")
        if "error" in figures:
            raise RuntimeError(f"the page failed: {figures['error']}")
        for kind, phase in figures["phases"].items():
            check(kind, phase)
        return figures["phases"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--host", type=benchlib.executable, required=True,
                        help="the bridge_host test program")
    parser.add_argument("--runs", type=benchlib.positive_int, default=5,
                        help="host processes, each timing every kind once (default 5)")
    parser.add_argument("--seconds", type=float, default=3.0,
                        help="length of each timed phase (default 3)")
    parser.add_argument("--warmup", type=int, default=200,
                        help="uncounted calls before each phase (default 200)")
    parser.add_argument("--json", help="write every run's figures here")
    parser.add_argument("--keep", help="keep profiles and logs in this folder")
    args = parser.parse_args()

    work = benchlib.workdir(args.keep)
    results = {kind: [] for kind in KINDS}
    with StandIns(sandbox.current().pki) as standins, XSession(work / "x") as session:
        for number in range(args.runs):
            order = KINDS[number % len(KINDS):] + KINDS[:number % len(KINDS)]
            standins.reset()
            phases = measure(args.host, work / f"{number:03d}", session, standins, order,
                             int(args.seconds * 1000), args.warmup)
            line = []
            for kind in order:
                phase = phases[kind]
                phase["per_second"] = phase["calls"] / (phase["ms"] / 1000)
                results[kind].append(phase)
                line.append(f"{kind} {phase['per_second']:.0f}/s")
            benchlib.note(f"run {number + 1}: " + ", ".join(line))

    rows = []
    reference = benchlib.median([p["per_second"] for p in results["scheme"]])
    for kind in KINDS:
        rates = [p["per_second"] for p in results[kind]]
        rate = benchlib.median(rates)
        rows.append((kind, [COMMANDS[kind], f"{rate:.0f}", f"±{benchlib.spread(rates):.0%}",
                            f"{1000 / rate:.3f}", f"{reference / rate:.2f}"]))
    benchlib.print_table(f"bridge round trips, medians of {args.runs} runs "
                         f"({args.seconds:g}s per phase, sequential)",
                         ["call", "per second", "spread", "ms per call", "time vs scheme"],
                         rows)
    benchlib.write_json(args.json, {"benchmark": "bridge", "seconds": args.seconds,
                                    "runs": results})
    return 0


if __name__ == "__main__":
    sys.exit(main())
