"""Files for people to look at: screenshots kept from a run, and what a failed run shows.

Kept files go to $ORVELA_ARTIFACTS if set, else to artifacts/ in the build
tree's tests/e2e folder (next to host/bridge_host, from $ORVELA_BRIDGE_HOST).
"""
import os
from pathlib import Path

from . import bridge_probe

ENV = "ORVELA_ARTIFACTS"


def folder() -> Path:
    value = os.environ.get(ENV)
    path = Path(value) if value else bridge_probe.host_binary_from_env().parent.parent / "artifacts"
    path.mkdir(parents=True, exist_ok=True)
    return path


def print_diagnostics(process, session, workdir):
    """For a failed run: the process's status and output, and a screenshot of the session."""
    print(process.diagnostics())
    session.print_screenshot(workdir / "screen.png")
