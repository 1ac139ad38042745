"""A stand-in default web browser: records every link the desktop asks it to open.

It is a desktop entry in the profile's XDG_DATA_HOME, made the default for
http and https links (or the given schemes, e.g. mailto and tel too, and any
file types given) in the profile's mimeapps.list; what it is started with goes to a file, one JSON
list of arguments per start.
"""
import json
import subprocess
from pathlib import Path

from ..limits import COMMAND
from ..waiting import wait_until

DESKTOP_ID = "orvela-e2e-browser.desktop"
SCHEMES = ("http", "https")

_RECORDER = """#!/usr/bin/python3 -I
import json, os, sys
line = (json.dumps(sys.argv[1:]) + "\\n").encode()
fd = os.open({record!r}, os.O_WRONLY | os.O_APPEND | os.O_CREAT, 0o600)
os.write(fd, line)  # one write per start: a reader never sees half a line
"""


class FakeBrowser:
    """Installs itself into `profile` (a client.Profile); files live in `folder`."""

    def __init__(self, profile, folder: Path, schemes=SCHEMES, types=()):
        folder.mkdir(parents=True, exist_ok=True)
        self.record = folder / "opened.jsonl"
        recorder = folder / "browser"
        recorder.write_text(_RECORDER.format(record=str(self.record)))
        recorder.chmod(0o755)
        kinds = [f"x-scheme-handler/{s}" for s in schemes] + list(types)
        handlers = "".join(f"{kind};" for kind in kinds)
        applications = profile.data / "applications"
        applications.mkdir(parents=True, exist_ok=True)
        (applications / DESKTOP_ID).write_text(
            "[Desktop Entry]\nType=Application\nName=Orvela e2e browser\n"
            f'Exec="{recorder}" %u\nMimeType={handlers}\nNoDisplay=true\n')
        defaults = "".join(f"{kind}={DESKTOP_ID}\n" for kind in kinds)
        (profile.config / "mimeapps.list").write_text(
            f"[Default Applications]\n{defaults}\n[Added Associations]\n"
            + defaults.replace(DESKTOP_ID, DESKTOP_ID + ";"))
        self._check_default(profile, kinds)

    @staticmethod
    def _check_default(profile, kinds):
        # Otherwise "nothing was opened" would prove nothing.
        env = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", **profile.env}
        for kind in kinds:
            shown = subprocess.run(["gio", "mime", kind], env=env,
                                   capture_output=True, text=True, timeout=COMMAND).stdout
            first = shown.splitlines()[0] if shown else ""
            if not first.endswith(f": {DESKTOP_ID}"):
                raise RuntimeError(f"the stand-in browser is not the {kind} default: {shown!r}")

    def opened(self):
        """Argument lists of every start so far, in order."""
        if not self.record.exists():
            return []
        return [json.loads(line) for line in self.record.read_text().splitlines()]

    def wait_opened(self, timeout, unless=None):
        """Waits for the first start; returns every start recorded by then."""
        return wait_until(self.opened, timeout, "the browser to be started", unless=unless)
