"""Whether the update check holds up the window: the client's start-up with an
update service that answers at once against one that never answers.

Both sides are the same client; only the update stand-in differs, run for run.
Prints the medians of window-mapped and page-loaded times and the ratio
never/at-once; goal: <= 1.02 for both.

    tests/e2e/run-sandboxed /usr/bin/python3 bench/update_delay.py \
        --client build/dev/tarvik-orvela2 --runs 10
"""
import argparse
import sys

import benchlib
from harness import sandbox, update_site
from harness.desktop.client import Client, Profile
from harness.desktop.x11 import X11
from harness.desktop.xsession import XSession
from harness.limits import UPDATE_ASKED
from harness.standins import StandIns

GOAL = 1.02

ANSWERS = {
    "not-found": update_site.not_found,                       # 404 with {}
    "no-offer": lambda: update_site.json_reply({"data": {"has_update": False}}),
}


def measure(binary, root, session, x11, standins):
    """One start: {'mapped', 'loaded' (s), 'asked' (the update request arrived)}."""
    client = Client(binary, Profile(root / "user"), session.env, logdir=root / "logs").start()
    with benchlib.watched(client):
        mapped, loaded, report = benchlib.window_times(client, x11, standins)
        # A run in which the client never asked says nothing about the check.
        try:
            standins.wait_for_request(update_site.HOST, None, None, UPDATE_ASKED,
                                      since=client.started_at, unless=client.gone)
            asked = True
        except AssertionError:
            asked = False
        return {"mapped": mapped, "loaded": loaded, "asked": asked}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--client", type=benchlib.executable, required=True)
    parser.add_argument("--runs", type=benchlib.positive_int, default=10,
                        help="counted runs with each update stand-in (default 10)")
    parser.add_argument("--warmup", type=int, default=1, help="uncounted runs of each first")
    parser.add_argument("--answer", choices=sorted(ANSWERS), default="not-found",
                        help="what the answering stand-in replies (default not-found)")
    parser.add_argument("--json", help="write every run's figures here")
    parser.add_argument("--keep", help="keep profiles and logs in this folder")
    args = parser.parse_args()

    work = benchlib.workdir(args.keep)
    scenarios = {"at-once": ANSWERS[args.answer], "never": update_site.never_answers}
    results = {"at-once": [], "never": []}
    plan = benchlib.schedule(["at-once", "never"], args.runs, args.warmup)
    with StandIns(sandbox.current().pki) as standins, XSession(work / "x") as session, \
            X11(session.display) as x11:
        for number, (kind, counted) in enumerate(plan):
            standins.reset()
            standins.update.scenario = scenarios[kind]()
            figures = measure(args.client, work / f"{number:03d}-{kind}", session, x11, standins)
            benchlib.note(f"{kind:7} {'run' if counted else 'warm-up':7} "
                          f"mapped {figures['mapped']:.3f}s  loaded {figures['loaded']:.3f}s"
                          + ("" if figures["asked"] else "  (no update request seen)"))
            if counted:
                results[kind].append(figures)

    rows = []
    for key, label in (("mapped", "window mapped"), ("loaded", "page loaded")):
        at_once = [r[key] for r in results["at-once"]]
        never = [r[key] for r in results["never"]]
        ratio = benchlib.median(never) / benchlib.median(at_once)
        rows.append((label, [f"{benchlib.median(at_once):.3f} s", f"±{benchlib.spread(at_once):.0%}",
                             f"{benchlib.median(never):.3f} s", f"±{benchlib.spread(never):.0%}",
                             f"{ratio:.3f}", f"{benchlib.paired_ratio(never, at_once):.3f}",
                             f"<= {GOAL}", benchlib.verdict(ratio, GOAL)]))
    benchlib.print_table(f"update check vs window, medians of {args.runs} interleaved runs "
                         f"(answering stand-in: {args.answer})",
                         ["at once", "spread", "never", "spread", "never/at-once", "paired", "goal",
                          ""],
                         rows)
    unasked = sum(not r["asked"] for kind in results for r in results[kind])
    if unasked:
        print(f"warning: {unasked} run(s) without an update request: the check did not run there")
    benchlib.write_json(args.json, {"benchmark": "update_delay", "answer": args.answer,
                                    "runs": results})
    return 0


if __name__ == "__main__":
    sys.exit(main())
