"""Shared parts of the benchmarks: interleaved runs, process-tree memory, summaries.

Runs inside tests/e2e/run-sandboxed, which puts the e2e harness on PYTHONPATH.
Every figure is compared with a reference measured in the same session, run
for run, so that load on the machine weighs on both sides alike.
"""
import argparse
import contextlib
import json
import os
import signal
import statistics
import sys
import tempfile
import time
from pathlib import Path

from harness import sandbox
from harness.limits import PAGE_LOADED, TEARDOWN, WINDOW_MAPPED
from harness.processes import process_tree
from harness.waiting import WaitTimeout, wait_until

REPO = Path(__file__).resolve().parent.parent
MIB = 1024 * 1024


def executable(value):
    path = Path(value).resolve()
    if not os.access(path, os.X_OK) or not path.is_file():
        raise argparse.ArgumentTypeError(f"{value} is not an executable file")
    return path


def positive_int(value):
    number = int(value)
    if number < 1:
        raise argparse.ArgumentTypeError("must be at least 1")
    return number


def workdir(keep=None):
    """Where profiles and logs go: `keep` if given, else the sandbox's tmpfs."""
    if keep:
        path = Path(keep).resolve()
        path.mkdir(parents=True, exist_ok=True)
        return path
    return Path(tempfile.mkdtemp(prefix="bench-", dir=sandbox.current().state))


def schedule(kinds, runs, warmup):
    """(kind, counted) in ABBA order: neither side always goes first or second."""
    plan = []
    for index in range(warmup + runs):
        order = kinds if index % 2 == 0 else list(reversed(kinds))
        plan += [(kind, index >= warmup) for kind in order]
    return plan


# --- memory ------------------------------------------------------------------

def _rollup(pid):
    fields = {}
    try:
        text = Path(f"/proc/{pid}/smaps_rollup").read_text()
    except OSError:
        return None  # ended meanwhile
    for line in text.splitlines():
        name, _, rest = line.partition(":")
        parts = rest.split()
        if len(parts) == 2 and parts[1] == "kB":
            fields[name] = int(parts[0]) * 1024
    return fields


def tree_memory(root):
    """Bytes summed over the process tree of `root`: {'pss', 'pss_own', 'processes'}.

    PSS is the figure. It splits each library page among all processes on the
    machine that map it, so other web-engine processes running meanwhile lower
    it. 'pss_own' (anonymous and shared-memory PSS, no file pages) does not
    depend on them, which helps on a busy machine.
    """
    pss = own = count = 0
    for pid in process_tree(root):
        fields = _rollup(pid)
        if fields is None:
            continue
        count += 1
        pss += fields.get("Pss", 0)
        own += fields.get("Pss_Anon", 0) + fields.get("Pss_Shmem", 0)
    return {"pss": pss, "pss_own": own, "processes": count}


def end_tree(client):
    """Kills the client and waits (bounded) until none of its processes is left.

    Leftovers would share pages with the next run and lower its PSS.
    """
    tree = process_tree(client.pid) if client.running() else []
    client.kill()
    for pid in tree:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    try:
        wait_until(lambda: not any(Path(f"/proc/{pid}").exists() for pid in tree),
                   TEARDOWN, "the benchmarked processes to end")
    except WaitTimeout as error:
        print(f"warning: {error}", file=sys.stderr)


# --- summaries -----------------------------------------------------------------

def window_times(client, x11, standins):
    """(mapped, loaded, report): seconds from exec to the main window being
    viewable and to the page's load report, and that report."""
    x11.wait_for_client_window(client.pid, WINDOW_MAPPED, unless=client.gone)
    mapped = time.monotonic() - client.started_at
    report = standins.wait_page_loaded(PAGE_LOADED, since=client.started_at, unless=client.gone)
    return mapped, report.at - client.started_at, report


@contextlib.contextmanager
def watched(client):
    """Ends the client's whole process tree afterwards; on failure, first notes
    what it printed."""
    try:
        yield client
    except BaseException:
        note(client.diagnostics())
        raise
    finally:
        end_tree(client)


def median(values):
    return statistics.median(values) if values else float("nan")


def paired_ratio(values, references):
    """Median of run-by-run ratios; each pair ran back to back, under similar load."""
    return median([v / r for v, r in zip(values, references)])


def spread(values):
    """Relative half-range around the median, a rough noise gauge."""
    if len(values) < 2:
        return 0.0
    middle = statistics.median(values)
    return (max(values) - min(values)) / 2 / middle if middle else float("nan")


def print_table(title, columns, rows):
    """rows: (label, [cells...]); cells already formatted."""
    widths = [max(len(str(c)) for c in column)
              for column in zip(("", *columns), *((label, *cells) for label, cells in rows))]
    print(title)
    line = lambda cells: "  ".join(str(c).rjust(w) if i else str(c).ljust(w)  # noqa: E731
                                   for i, (c, w) in enumerate(zip(cells, widths)))
    print(line(("", *columns)))
    for label, cells in rows:
        print(line((label, *cells)))


def verdict(ratio, goal):
    return "ok" if ratio <= goal else "over"


def write_json(path, document):
    if path:
        Path(path).write_text(json.dumps(document, indent=2) + "\n")
        print(f"raw figures: {path}")


def note(message):
    print(message, file=sys.stderr, flush=True)
