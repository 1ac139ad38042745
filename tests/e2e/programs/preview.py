"""Runs the client on the caller's display against the stand-ins; used by scripts/preview.sh.

Usage (inside run-sandboxed, which puts the harness on PYTHONPATH):
    python3 tests/e2e/programs/preview.py CLIENT_BINARY
The client gets a throw-away profile; requests are listed as they arrive.
"""
import os
import subprocess
import sys
import tempfile
from pathlib import Path

from harness import sandbox
from harness.desktop.client import Client, Profile
from harness.standins import StandIns

_POLL = 0.5


def main(argv) -> int:
    if len(argv) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    if not os.environ.get("DISPLAY"):
        print("preview: DISPLAY is not set", file=sys.stderr)
        return 2
    session_env = {name: os.environ.get(name) for name in ("DISPLAY", "XAUTHORITY")}
    with tempfile.TemporaryDirectory(prefix="orvela-preview-") as root, \
            StandIns(sandbox.current().pki) as standins:
        client = Client(Path(argv[0]).resolve(), Profile(Path(root)), session_env,
                        capture=False).start()
        print(f"preview: client pid {client.pid} on {session_env['DISPLAY']}; "
              "close its window or press Ctrl-C to stop", file=sys.stderr)
        shown = 0
        try:
            while True:
                try:
                    status = client.wait(_POLL)
                except subprocess.TimeoutExpired:
                    status = None
                shown = _show_requests(standins, shown)
                if status is not None:
                    print(f"preview: client exited with status {status}", file=sys.stderr)
                    return status
        except KeyboardInterrupt:
            print("preview: interrupted", file=sys.stderr)
            return 130
        finally:
            client.kill()


def _show_requests(standins, shown):
    seen = standins.requests.snapshot()
    for request in seen[shown:]:
        print(f"preview: {request.host}: {request.request_line}", file=sys.stderr)
    return len(seen)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
