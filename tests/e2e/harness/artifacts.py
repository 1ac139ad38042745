"""Where tests keep files for people to look at after the run, e.g. screenshots.

$ORVELA_ARTIFACTS if set, else artifacts/ in the build tree's tests/e2e
folder (next to host/bridge_host, from $ORVELA_BRIDGE_HOST).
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
