"""How soon the update prompt shows for a long changelog: the time from the update
request's arrival at the stand-in to the prompt's window being viewable, for a
few changelog sizes against a 10-line one, run for run.

The offer is answered at once, so the time is the reply's transfer, its reading
and the dialog's layout. Prints medians and each size's ratio to the 10-line
reference; the prompt is meant to show within a second whatever its size.

    tests/e2e/run-sandboxed /usr/bin/python3 bench/prompt_delay.py \
        --client build/dev/tarvik-orvela2 --runs 5
"""
import argparse
import sys
import time

import benchlib
from harness import sandbox, update_site
from harness.desktop.client import Client, Profile
from harness.desktop.x11 import X11
from harness.desktop.xsession import XSession
from harness.limits import PROMPT_SHOWN, UPDATE_REQUEST
from harness.standins import StandIns
from harness.update_cases import CHANGELOGS
from harness.update_check import PROMPT_TITLE

REFERENCE = "10 lines"
CHANGELOG_OF = {param.id: param.values[0].text for param in CHANGELOGS}


def measure(binary, root, session, x11, standins):
    """One start: {'shown' (s from the update request to the prompt viewable)}."""
    client = Client(binary, Profile(root / "user"), session.env, logdir=root / "logs").start()
    with benchlib.watched(client):
        main = x11.wait_for_client_window(client.pid, PROMPT_SHOWN, unless=client.gone)
        asked = standins.wait_for_request(update_site.HOST, "GET", update_site.QUERY_PATH,
                                          UPDATE_REQUEST, since=client.started_at,
                                          unless=client.gone)
        x11.wait_for_client_window(client.pid, PROMPT_SHOWN, unless=client.gone,
                                   title=PROMPT_TITLE, exclude=(main,), what="the prompt")
        return {"shown": time.monotonic() - asked.at}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--client", type=benchlib.executable, required=True)
    parser.add_argument("--runs", type=benchlib.positive_int, default=5,
                        help="counted runs of each size (default 5)")
    parser.add_argument("--warmup", type=int, default=1, help="uncounted runs of each first")
    parser.add_argument("--sizes", nargs="+", choices=sorted(CHANGELOG_OF),
                        default=["5000 lines", "60000 lines", "just under the limit"],
                        help="the changelogs measured against the 10-line one")
    parser.add_argument("--json", help="write every run's figures here")
    parser.add_argument("--keep", help="keep profiles and logs in this folder")
    args = parser.parse_args()

    work = benchlib.workdir(args.keep)
    kinds = [REFERENCE, *args.sizes]
    results = {kind: [] for kind in kinds}
    plan = benchlib.schedule(kinds, args.runs, args.warmup)
    with StandIns(sandbox.current().pki) as standins, XSession(work / "x") as session, \
            X11(session.display) as x11:
        for number, (kind, counted) in enumerate(plan):
            standins.reset()
            offer = update_site.offer(version="3.0.0", changelog=CHANGELOG_OF[kind])
            standins.update.scenario = update_site.json_reply(offer)
            figures = measure(args.client, work / f"{number:03d}", session, x11, standins)
            benchlib.note(f"{kind:22} {'run' if counted else 'warm-up':7} "
                          f"shown {figures['shown']:.3f}s after the request")
            if counted:
                results[kind].append(figures)

    reference = [r["shown"] for r in results[REFERENCE]]
    rows = []
    for kind in kinds:
        shown = [r["shown"] for r in results[kind]]
        rows.append((kind, [f"{benchlib.median(shown):.3f} s", f"±{benchlib.spread(shown):.0%}",
                            f"{benchlib.median(shown) / benchlib.median(reference):.2f}",
                            f"{benchlib.paired_ratio(shown, reference):.2f}"]))
    benchlib.print_table(f"update prompt, request to prompt shown, medians of {args.runs} "
                         f"interleaved runs", ["shown", "spread", f"/{REFERENCE}", "paired"], rows)
    benchlib.write_json(args.json, {"benchmark": "prompt_delay", "runs": results})
    return 0


if __name__ == "__main__":
    sys.exit(main())
