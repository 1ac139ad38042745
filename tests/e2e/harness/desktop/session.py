"""What every private desktop session is made of: daemons started together and
stopped together, each logging to a file in the session's folder, and a
session bus."""
import os
import select
import subprocess
import time
from pathlib import Path

from ..limits import TEARDOWN, X_START


class DesktopSession:
    """Context manager. A subclass starts its daemons in `_start`; if one fails,
    those already running are stopped."""

    def __init__(self, workdir: Path):
        self.workdir = Path(workdir)
        self.bus_address = None
        self._processes = []

    def __enter__(self):
        self.workdir.mkdir(parents=True, exist_ok=True)
        try:
            self._start()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, *_exc):
        self.stop()

    def _start(self):
        raise NotImplementedError

    def stop(self):
        for process in reversed(self._processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(TEARDOWN)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait(TEARDOWN)
        self._processes.clear()

    def _spawn(self, argv, env, pass_fds=()):
        log = open(self.workdir / f"{Path(argv[0]).name}.log", "wb")
        with log:
            process = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=log,
                                       stderr=subprocess.STDOUT, pass_fds=pass_fds)
        self._processes.append(process)
        return process

    def _spawn_reporting(self, make_argv, what, env):
        """Starts a daemon that writes one line to a pipe when ready; returns the line."""
        read_end, write_end = os.pipe()
        try:
            process = self._spawn(make_argv(write_end), env=env, pass_fds=(write_end,))
            os.close(write_end)
            write_end = None
            line = _read_line(read_end, X_START, what)
        finally:
            os.close(read_end)
            if write_end is not None:
                os.close(write_end)
        if not line:
            raise RuntimeError(f"no {what}: {make_argv(0)[0]} exited with {process.poll()}")
        return line

    def _start_bus(self, env):
        socket_path = self.workdir / "bus"
        self.bus_address = self._spawn_reporting(
            lambda fd: ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                        f"--address=unix:path={socket_path}", f"--print-address={fd}"],
            "session bus address", env=env)


def _read_line(fd, timeout, what):
    deadline = time.monotonic() + timeout
    data = b""
    while not data.endswith(b"\n"):
        remaining = deadline - time.monotonic()
        if remaining <= 0 or not select.select([fd], [], [], remaining)[0]:
            raise TimeoutError(f"timed out after {timeout:g}s waiting for {what}")
        chunk = os.read(fd, 256)
        if not chunk:
            break
        data += chunk
    return data.decode().strip()
