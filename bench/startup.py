"""Start-up and memory of the client against the floor program, run for run.

For each run: a fresh profile, exec, then the time until the main window is
viewable (X), the time until the service page reports its load event (to the
stand-in), and after a settle the summed PSS of the process and all its
descendants (the web engine's helpers). The floor (bench/floor/floor.cpp)
shows the same page with the same window and storage settings and nothing
else. Prints medians and client/floor ratios; goal: every ratio <= 1.05.

    tests/e2e/run-sandboxed /usr/bin/python3 bench/startup.py \
        --client build/dev/tarvik-orvela2 --floor build/dev/bench/bench_floor --runs 10
"""
import argparse
import sys
import time

import benchlib
from harness import sandbox
from harness.desktop.client import Client, Profile
from harness.desktop.x11 import X11
from harness.desktop.xsession import XSession
from harness.standins import StandIns

GOAL = 1.05


def measure(binary, root, session, x11, standins, settle):
    """One start: {'mapped', 'loaded' (s), 'pss', 'pss_own' (bytes), 'processes'}."""
    client = Client(binary, Profile(root / "user"), session.env, logdir=root / "logs").start()
    with benchlib.watched(client):
        mapped, loaded, report = benchlib.window_times(client, x11, standins)
        # Same settle for both, counted from the load report.
        time.sleep(max(0.0, report.at + settle - time.monotonic()))
        memory = benchlib.tree_memory(client.pid)
        if client.gone():
            raise RuntimeError(f"{binary.name} exited during the settle:\n{client.diagnostics()}")
        return {"mapped": mapped, "loaded": loaded, **memory}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--client", type=benchlib.executable, required=True)
    parser.add_argument("--floor", type=benchlib.executable, required=True)
    parser.add_argument("--runs", type=benchlib.positive_int, default=10,
                        help="counted runs of each program (default 10)")
    parser.add_argument("--warmup", type=int, default=1,
                        help="uncounted runs of each first, to fill the page cache (default 1)")
    parser.add_argument("--settle", type=float, default=3.0,
                        help="seconds after the load report before memory is read (default 3)")
    parser.add_argument("--json", help="write every run's figures here")
    parser.add_argument("--svg", help="draw the medians and every run as an SVG chart here")
    parser.add_argument("--keep", help="keep profiles and logs in this folder")
    args = parser.parse_args()

    work = benchlib.workdir(args.keep)
    binaries = {"client": args.client, "floor": args.floor}
    results = {"client": [], "floor": []}
    plan = benchlib.schedule(["client", "floor"], args.runs, args.warmup)
    with StandIns(sandbox.current().pki) as standins, XSession(work / "x") as session, \
            X11(session.display) as x11:
        for number, (kind, counted) in enumerate(plan):
            standins.reset()
            figures = measure(binaries[kind], work / f"{number:03d}-{kind}", session, x11,
                              standins, args.settle)
            benchlib.note(f"{kind:6} {'run' if counted else 'warm-up':7} "
                          f"mapped {figures['mapped']:.3f}s  loaded {figures['loaded']:.3f}s  "
                          f"pss {figures['pss'] / benchlib.MIB:.1f} MiB "
                          f"({figures['processes']} processes)")
            if counted:
                results[kind].append(figures)

    rows, charted = [], []
    for key, label, unit, scale, goal in (
            ("mapped", "window mapped", "s", 1, GOAL),
            ("loaded", "page loaded", "s", 1, GOAL),
            ("pss", "memory (PSS)", "MiB", benchlib.MIB, GOAL),
            ("pss_own", "  anon+shmem", "MiB", benchlib.MIB, None)):
        client = [r[key] / scale for r in results["client"]]
        floor = [r[key] / scale for r in results["floor"]]
        ratio = benchlib.median(client) / benchlib.median(floor)
        paired = benchlib.paired_ratio(client, floor)
        rows.append((label, [f"{benchlib.median(client):.3f} {unit}",
                             f"±{benchlib.spread(client):.0%}",
                             f"{benchlib.median(floor):.3f} {unit}",
                             f"±{benchlib.spread(floor):.0%}",
                             f"{ratio:.3f}",
                             f"{paired:.3f}",
                             f"<= {goal}" if goal else "(info)",
                             benchlib.verdict(ratio, goal) if goal else ""]))
        charted.append({"label": label.strip(), "unit": unit, "client": client, "floor": floor,
                        "client_median": benchlib.median(client),
                        "floor_median": benchlib.median(floor),
                        "ratio": ratio, "paired": paired, "goal": goal})
    benchlib.print_table(f"start-up, medians of {args.runs} interleaved runs "
                         f"(settle {args.settle:g}s)",
                         ["client", "spread", "floor", "spread", "client/floor", "paired",
                          "goal", ""], rows)
    benchlib.write_json(args.json, {"benchmark": "startup", "settle": args.settle,
                                    "runs": results})
    if args.svg:
        # Only now: loading matplotlib (and its font cache) never competes with a run.
        import chart
        chart.startup_chart(args.svg, charted, args.runs, args.settle)
        print(f"chart: {args.svg}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
