"""Private namespaces in which the stand-in hosts are the whole network.

`main` re-executes a command under `unshare --mount --net --pid`; inside, it
brings up loopback, points the service names at 127.0.0.1, makes fresh CAs
on a tmpfs and trusts the test CA through a bind-mounted copy of the system's
certificate folder. Ending the namespace's first process ends every process
in it.

A file replaced by rename on the host (update-ca-certificates does so with
the bundle, as apt runs it) takes a bind mount on that file with it in every
namespace: the sandbox would see the host's file again. Hence the folder for
the certificates; /etc/hosts has none of its own, and `isolation_lost` says
when it went.
"""
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
from contextlib import contextmanager
from dataclasses import dataclass
from pathlib import Path

from . import pki
from .limits import COMMAND

HOSTS = ("orvela.tarvik.com", "www.tarvik.com")
SYSTEM_CERTS = Path("/etc/ssl/certs")
SYSTEM_BUNDLE = SYSTEM_CERTS / "ca-certificates.crt"
HOSTS_FILE = Path("/etc/hosts")
X11_SOCKETS = Path("/tmp/.X11-unix")
STATE_ENV = "ORVELA_E2E_SANDBOX"
_INSIDE = "--inside-namespace"
_HARNESS_PARENT = Path(__file__).resolve().parent.parent


@dataclass(frozen=True)
class Sandbox:
    """The prepared namespace this process runs in."""
    state: Path

    @property
    def pki(self) -> pki.Pki:
        return pki.Pki(self.state / "pki")

    @contextmanager
    def resolving(self, host, address):
        """/etc/hosts maps `host` to `address` (None: to nothing) until the block ends.

        Nothing else resolves in the namespace, so without an entry the name
        fails to resolve. The file is rewritten in place: /etc/hosts is a bind
        mount of it.
        """
        hosts = self.state / "hosts"
        original = hosts.read_text()
        lines = [line for line in original.splitlines() if host not in line.split()[1:]]
        if address is not None:
            lines.append(f"{address} {host}")
        hosts.write_text("\n".join(lines) + "\n")
        try:
            yield
        finally:
            hosts.write_text(original)

    def isolation_lost(self):
        """The sandbox's files that the host has replaced since it started (see above)."""
        return [str(path) for path, ours in ((HOSTS_FILE, self.state / "hosts"),
                                             (SYSTEM_CERTS, self.state / "certs"))
                if not path.samefile(ours)]


@contextmanager
def default_route():
    """A default route (through loopback) until the block ends: to the system's
    network monitor, the network has come up. The namespace has none otherwise."""
    _run("ip", "route", "add", "default", "dev", "lo")
    try:
        yield
    finally:
        _run("ip", "route", "del", "default", "dev", "lo")


def current() -> Sandbox:
    """The sandbox this process runs in; raises RuntimeError outside one."""
    state = os.environ.get(STATE_ENV)
    if not state or not Path(state, "pki").is_dir():
        raise RuntimeError("not inside the e2e sandbox: run through tests/e2e/run-sandboxed")
    for host in HOSTS:
        found = {info[4][0] for info in socket.getaddrinfo(host, 443, type=socket.SOCK_STREAM)}
        if found != {"127.0.0.1"}:
            raise RuntimeError(f"{host} resolves to {sorted(found)} inside the sandbox")
    return Sandbox(Path(state))


def main(script: str, argv) -> int:
    """Entry point of run-sandboxed: `script` is its own path, argv the command."""
    if argv[:1] == [_INSIDE]:
        return _inside(argv[1:])
    if not argv:
        print("usage: run-sandboxed COMMAND [ARG...]", file=sys.stderr)
        return 2
    if os.geteuid() != 0:
        print("run-sandboxed: needs root to create namespaces (use sudo)", file=sys.stderr)
        return 1
    os.execvp("unshare", ["unshare", "--mount", "--net", "--pid", "--fork", "--kill-child",
                          "--mount-proc", "--", sys.executable, os.path.abspath(script),
                          _INSIDE, *argv])


def _inside(command) -> int:
    _run("ip", "link", "set", "lo", "up")
    # glibc's AI_ADDRCONFIG ignores loopback: without a second address nothing resolves.
    _run("ip", "addr", "add", "127.0.0.2/8", "dev", "lo")
    state = Path(tempfile.mkdtemp(prefix="orvela-e2e-"))
    try:
        # Keys live on a tmpfs that disappears with the namespace.
        _run("mount", "-t", "tmpfs", "-o", "mode=0700,size=512m", "orvela-e2e", str(state))
        _private_x11_sockets(state)
        made = pki.create(state / "pki", HOSTS)
        hosts = state / "hosts"
        hosts.write_text("127.0.0.1 localhost\n::1 localhost\n"
                         + "".join(f"127.0.0.1 {host}\n" for host in HOSTS))
        certs = state / "certs"
        shutil.copytree(SYSTEM_CERTS, certs, symlinks=True)
        bundle = certs / SYSTEM_BUNDLE.name
        bundle.write_bytes(bundle.read_bytes().rstrip(b"\n") + b"\n"
                           + made.trusted.ca_cert.read_bytes())
        for path in (hosts, bundle):
            path.chmod(0o644)
        _run("mount", "--bind", str(hosts), str(HOSTS_FILE))
        _run("mount", "--bind", str(certs), str(SYSTEM_CERTS))
        env = dict(os.environ, PYTHONDONTWRITEBYTECODE="1")
        env[STATE_ENV] = str(state)
        env["PYTHONPATH"] = os.pathsep.join(
            p for p in (str(_HARNESS_PARENT), os.environ.get("PYTHONPATH")) if p)
        return _run_as_init(command, env)
    finally:
        subprocess.run(["umount", "--lazy", str(state)], stderr=subprocess.DEVNULL,
                       timeout=COMMAND)
        os.rmdir(state)


def _private_x11_sockets(state):
    """Gives the namespace its own X socket folder; the caller's display stays reachable.

    Xvfb takes other namespaces' lock files for stale (their PIDs are not
    ours), so parallel runs can pick the same display number; python-xlib
    prefers the shared socket file to the per-namespace abstract socket and
    would then talk to the other run's server.
    """
    caller = _display_socket(os.environ.get("DISPLAY", ""))
    kept = None
    if caller is not None and caller.exists():
        kept = state / "caller-x-socket"
        kept.touch()
        _run("mount", "--bind", str(caller), str(kept))
    X11_SOCKETS.mkdir(mode=0o1777, exist_ok=True)
    _run("mount", "-t", "tmpfs", "-o", "mode=1777,size=1m", "orvela-e2e-x11", str(X11_SOCKETS))
    if kept is not None:
        caller.touch()
        _run("mount", "--bind", str(kept), str(caller))


def _display_socket(display):
    """The socket file of a local display name like ":0" or ":87.0"; None for others."""
    host, _, rest = display.partition(":")
    number = rest.split(".")[0]
    if host not in ("", "unix") or not number.isdigit():
        return None
    return X11_SOCKETS / f"X{number}"


def _run_as_init(command, env) -> int:
    """Runs the command as our only child and reaps every orphan until it ends."""
    child = subprocess.Popen(command, env=env)
    reaped = False

    def forward(signum, _frame):
        if not reaped:
            os.kill(child.pid, signum)

    for signum in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT):
        signal.signal(signum, forward)
    while True:
        pid, status = os.waitpid(-1, 0)
        if pid == child.pid:
            reaped = True
            code = os.waitstatus_to_exitcode(status)
            return code if code >= 0 else 128 - code


def _run(*args):
    subprocess.run(args, check=True, timeout=COMMAND)
