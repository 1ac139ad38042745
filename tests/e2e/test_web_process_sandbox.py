"""The web process runs in the engine's sandbox where the system allows one, and as
before, silently, where it does not."""
import os
import shutil
import subprocess
import tempfile
from pathlib import Path

import pytest

from harness.desktop.client import Client, Profile
from harness.desktop.wayland_session import WaylandSession
from harness.limits import COMMAND, PAGE_LOADED, PROMPT_EXIT
from harness.processes import BUBBLEWRAP, BUS_PROXY, process_tree

WEB_PROCESS = "WebKitWebProcess"


def _status(pid):
    return dict(line.split(":", 1) for line in
                Path(f"/proc/{pid}/status").read_text().splitlines() if ":" in line)


def _web_processes(client_pid):
    """The web processes started (directly or through the sandbox launcher) by the client."""
    def program(pid):
        try:
            return Path(f"/proc/{pid}/cmdline").read_bytes().split(b"\0")[0]
        except OSError:
            return b""  # gone meanwhile
    return [pid for pid in process_tree(client_pid)[1:]
            if program(pid).endswith(WEB_PROCESS.encode())]


def _namespaces_apart(pid, other):
    return {kind for kind in ("user", "mnt", "pid", "net")
            if os.readlink(f"/proc/{pid}/ns/{kind}") != os.readlink(f"/proc/{other}/ns/{kind}")}


def _seccomp(pid):
    return int(_status(pid)["Seccomp"])


def _close(x11, started):
    x11.request_close(started.window)
    assert started.client.wait(PROMPT_EXIT) == 0
    assert started.client.stderr == b"", started.client.stderr.decode(errors="replace")


def test_web_process_runs_in_the_sandbox(start_client, x11):
    started = start_client()  # returns once the page reported its load to the service
    client = started.client.pid
    web = _web_processes(client)
    assert web, "no web process below the client"
    for pid in web:
        apart = _namespaces_apart(pid, client)
        # Root needs no user namespace to build the sandbox, so it gets none.
        expected = {"mnt", "pid", "net"} | ({"user"} if os.getuid() != 0 else set())
        assert expected <= apart, (pid, apart)
        assert _seccomp(pid) == 2, pid
    _close(x11, started)


def _runtime_folder(parent, length):
    """A new folder whose path is `length` bytes long."""
    stem = str(parent / "runtime-")
    assert len(stem) < length, stem
    folder = Path(stem + "r" * (length - len(stem)))
    folder.mkdir(mode=0o700)
    return folder


@pytest.mark.parametrize("lacking", ["bubblewrap", "bus proxy", "short runtime folder"])
def test_without_a_way_to_sandbox_the_page_loads_unsandboxed(start_client, x11, unusable,
                                                            tmp_path, lacking):
    options = {}
    if lacking == "short runtime folder":
        # One byte more than the bus proxy's socket paths leave room for.
        runtime = _runtime_folder(tmp_path, 80)
        options["profile"] = Profile(tmp_path / "user", runtime=runtime)
    else:
        missing = {"bubblewrap": BUBBLEWRAP, "bus proxy": BUS_PROXY}[lacking]
        unusable(missing)
        assert not os.access(missing, os.X_OK)
    started = start_client(**options)
    client = started.client.pid
    web = _web_processes(client)
    assert web, "no web process below the client"
    for pid in web:
        assert _namespaces_apart(pid, client) == set(), pid
        assert _seccomp(pid) == 0, pid
    _close(x11, started)


def test_a_wayland_display_outside_the_runtime_folder_leaves_pages_unsandboxed(
        client_binary, standins, sandbox, tmp_path):
    """WAYLAND_DISPLAY may name a socket anywhere, but the sandbox only passes
    pages one from the runtime folder."""
    compositor_runtime = Path(tempfile.mkdtemp(prefix="wl", dir=sandbox.state))
    profile = Profile(tmp_path / "user")
    try:
        with WaylandSession(tmp_path / "wayland", compositor_runtime) as session:
            client = Client(client_binary, profile, session.env, logdir=tmp_path / "logs",
                            env={"WAYLAND_DISPLAY": str(session.socket),
                                 "XDG_RUNTIME_DIR": str(profile.runtime)})
            client.start()
            try:
                standins.wait_page_loaded(PAGE_LOADED, since=client.started_at,
                                          unless=client.gone)
                web = _web_processes(client.pid)
                assert web, "no web process below the client"
                for pid in web:
                    assert _namespaces_apart(pid, client.pid) == set(), pid
            except BaseException:
                print(client.diagnostics())
                raise
            finally:
                client.kill()
    finally:
        shutil.rmtree(compositor_runtime, ignore_errors=True)
