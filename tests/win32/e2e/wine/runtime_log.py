"""The stand-in web view runtime's call log: one JSON object per line.

Each entry has `seq`, `thread` (the Win32 thread id), `args` and either
`call` (a method or export the client called, with its `result` HRESULT
as "0x%08x"), `callback` (a handler of the client's, logged just before it
is invoked), `play` (the outcome of a step that a page played, with its
`step` number) or `input` (a key or click of the user's in the view, with
what came of it). Methods are named "Interface::Method".
"""
import json
from pathlib import Path

from harness.waiting import wait_until

LOG_ENV = "ORVELA_STANDIN_LOG"     # where the stand-in appends its log
FAIL_ENV = "ORVELA_STANDIN_FAIL"   # steps that fail, and how: "controller:once", "browser-exited"
PLAY_ENV = "ORVELA_STANDIN_PLAY"   # what pages do, once the first page has committed
VERSION_ENV = "ORVELA_STANDIN_VERSION"  # the runtime installed, by its version; else the current one
S_OK = "0x00000000"


class RuntimeLog:
    def __init__(self, path: Path):
        self.path = Path(path)

    def entries(self):
        if not self.path.exists():
            return []
        lines = self.path.read_text(encoding="utf-8").splitlines()
        return [json.loads(line) for line in lines if line.endswith("}")]

    def calls(self, name=None):
        return [e for e in self.entries() if "call" in e and (name is None or e["call"] == name)]

    def callbacks(self, name):
        return [e for e in self.entries() if e.get("callback") == name]

    def played(self):
        """Outcomes of the played steps, by step number."""
        return {e["args"]["step"]: {"kind": e["play"], **e["args"]} for e in self.entries() if "play" in e}

    def wait_for_call(self, name, timeout, unless=None):
        """The first call of `name`, once it is logged."""
        return wait_until(lambda: next(iter(self.calls(name)), None), timeout,
                          f"the client's call of {name}", unless=unless)

    def wait_for(self, predicate, timeout, what, unless=None):
        """The first entry for which predicate(entry) holds."""
        return wait_until(lambda: next((e for e in self.entries() if predicate(e)), None),
                          timeout, what, unless=unless)
