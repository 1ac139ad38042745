"""Programs under test: where to find them, and one run of one of them."""
import os
import re
import signal
import subprocess
import time
from pathlib import Path

from .limits import PROMPT_EXIT, TEARDOWN

# What the address, leak, undefined-behaviour and thread sanitizers write
# when they find a fault: in any test, that fails it.
SANITIZER_REPORT = re.compile(
    rb"==[0-9]+==(?:ERROR|WARNING): \w*Sanitizer|^SUMMARY: \w*Sanitizer|: runtime error: ", re.M)


def executable_from_env(variable, name) -> Path:
    """The program `name` from $`variable`, which must hold its absolute path."""
    value = os.environ.get(variable, "")
    path = Path(value)
    if not value or not path.is_absolute():
        raise RuntimeError(f"set {variable} to the absolute path of {name}")
    if not os.access(path, os.X_OK):
        raise RuntimeError(f"{variable}={value} is not an executable file")
    return path


class Program:
    """One run of `binary` with exactly the environment `env`, started in `cwd`.

    Output goes to files in `logdir` (see stdout/stderr), or to ours with capture=False.
    As a context manager it starts on entry; on leaving the block it is finished
    (finish()), or killed after printing its diagnostics if the block failed.
    """

    def __init__(self, binary: Path, env, cwd: Path, logdir: Path, args=(), capture=True):
        self.binary = Path(binary)
        self.args = list(args)
        self.env = env
        self.cwd = cwd
        self.logdir = Path(logdir)
        self.capture = capture
        self.process = None
        self.started_at = None

    def start(self):
        self.logdir.mkdir(parents=True, exist_ok=True)
        name = f"client-{len(list(self.logdir.glob('client-*.stdout')))}"
        self.stdout_path = self.logdir / f"{name}.stdout"
        self.stderr_path = self.logdir / f"{name}.stderr"
        with open(self.stdout_path, "wb") as out, open(self.stderr_path, "wb") as err:
            self.started_at = time.monotonic()
            # Own process group, so kill() also catches the helpers it starts.
            self.process = subprocess.Popen(
                [str(self.binary), *self.args], env=self.env, cwd=self.cwd,
                stdin=subprocess.DEVNULL, stdout=out if self.capture else None,
                stderr=err if self.capture else None, start_new_session=True)
        return self

    def __enter__(self):
        return self.start()

    def __exit__(self, failure, *_):
        if failure is not None:
            print(self.diagnostics())
            self.kill()
            return
        self.finish()

    @property
    def pid(self):
        return self.process.pid

    def running(self):
        return self.process.poll() is None

    def gone(self):
        """Why waiting for this client is pointless (it exited), or None."""
        status = self.process.poll()
        return None if status is None else f"the client exited with status {status}"

    def wait(self, timeout):
        """Exit status; raises subprocess.TimeoutExpired if still running after `timeout`."""
        return self.process.wait(timeout)

    @property
    def stdout(self) -> bytes:
        return self.stdout_path.read_bytes()

    @property
    def stderr(self) -> bytes:
        return self.stderr_path.read_bytes()

    def diagnostics(self, limit=3000):
        """Exit status and the tail of the captured output, for failure reports."""
        status = self.process.poll() if self.process else None
        return (f"client {self.args} exit status {status}\n"
                f"stdout: {self.stdout.decode(errors='replace')[-limit:]}\n"
                f"stderr: {self.stderr.decode(errors='replace')[-limit:]}")

    def can_close(self):
        """Whether ask_to_close() knows how; subclasses that do say so."""
        return False

    def ask_to_close(self):
        """Asks the program to end as its user would; subclasses know how."""
        raise AssertionError(f"no way to close {self.binary.name}: pass close= to end()")

    def end(self, close=None, status=0, stdout=b"", unexpected=lambda stderr: stderr):
        """Ends the run as its user would: close() (default ask_to_close()), then a
        bounded wait for the exit. Fails if it stays (it is then killed), on another
        exit status, on other output than `stdout`, on any sanitizer report, and
        on any stderr left by unexpected(stderr)."""
        if self.running():
            try:
                (close or self.ask_to_close)()
                self.process.wait(PROMPT_EXIT)
            except subprocess.TimeoutExpired:
                self.kill()
                raise AssertionError(f"still running {PROMPT_EXIT}s after being asked to close, "
                                     f"killed\n{self.diagnostics()}") from None
            except BaseException:
                self.kill()
                raise
        self.assert_no_sanitizer_report()
        assert self.process.returncode == status, self.diagnostics()
        assert self.stdout == stdout, self.diagnostics()
        left = unexpected(self.stderr)
        assert not left, f"unexpected stderr: {left!r}\n{self.diagnostics()}"

    def finish(self):
        """At the end of a test: a run still going is ended as its user would, with
        end()'s checks (or killed, if nothing here knows how to close it); one that
        already exited was checked by its test, so only a sanitizer report can
        fail it here."""
        if self.process is None:
            return
        if self.running() and self.can_close():
            self.end()
            return
        self.kill()  # nothing to close it with: as before, but its report still counts
        self.assert_no_sanitizer_report()

    def assert_no_sanitizer_report(self):
        if self.capture:
            assert not SANITIZER_REPORT.search(self.stderr), self.diagnostics(limit=20000)

    def kill(self):
        """Ends the client and anything left in its process group at once: for a
        run already failed, or as end()'s last resort."""
        if self.process is None:
            return
        try:
            os.killpg(self.process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        try:
            self.process.wait(TEARDOWN)
        except subprocess.TimeoutExpired:
            pass
