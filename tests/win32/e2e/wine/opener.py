"""A stand-in xdg-open, first on Wine's PATH: winebrowser hands every URL that
a Windows program opens with ShellExecute to it. It records its arguments,
one JSON list per start, and opens nothing."""
import json
from pathlib import Path

from harness.waiting import wait_until

_RECORDER = """#!/usr/bin/python3 -I
import json, os, sys
line = (json.dumps(sys.argv[1:]) + "\\n").encode()
fd = os.open({record!r}, os.O_WRONLY | os.O_APPEND | os.O_CREAT, 0o600)
os.write(fd, line)  # one write per start: a reader never sees half a line
"""


class FakeOpener:
    def __init__(self, folder: Path):
        self.bin = Path(folder) / "bin"
        self.bin.mkdir(parents=True, exist_ok=True)
        self.record = Path(folder) / "opened.jsonl"
        script = self.bin / "xdg-open"
        script.write_text(_RECORDER.format(record=str(self.record)))
        script.chmod(0o755)

    def opened(self):
        """Argument lists of every start so far, in order."""
        if not self.record.exists():
            return []
        return [json.loads(line) for line in self.record.read_text().splitlines()]

    def clear(self):
        self.record.unlink(missing_ok=True)

    def wait_opened(self, timeout, unless=None):
        """Waits for the first start; returns every start recorded by then."""
        return wait_until(self.opened, timeout, "xdg-open to be started", unless=unless)
