"""Fixtures for the e2e tests; see harness/ for the moving parts."""
import subprocess
from pathlib import Path
from typing import Callable, NamedTuple

import pytest

from harness import bridge_probe
# The hooks and session fixtures every stage shares.
from harness.pytest_base import pytest_configure, pytest_runtest_makereport, running_standins, sandbox  # noqa: F401
from harness.desktop import client as client_mod, update_prompt
from harness.desktop.accessibility import Accessibility
from harness.desktop.browser import FakeBrowser
from harness.desktop.x11 import X11
from harness.desktop.xsession import XSession
from harness.limits import COMMAND, PAGE_LOADED, WINDOW_MAPPED
from harness.standins import StandIns


def failed(request):
    return any(getattr(request.node, f"report_{when}", None) is not None
               and getattr(request.node, f"report_{when}").failed for when in ("setup", "call"))


@pytest.fixture(scope="session")
def client_binary():
    try:
        return client_mod.binary_from_env()
    except RuntimeError as error:
        pytest.exit(str(error), returncode=4)


@pytest.fixture(scope="session")
def bridge_host_binary():
    try:
        return bridge_probe.host_binary_from_env()
    except RuntimeError as error:
        pytest.exit(str(error), returncode=4)


@pytest.fixture
def standins(running_standins):
    """The stand-in services, reset to their defaults for this test."""
    running_standins.reset()
    return running_standins


@pytest.fixture
def xsession(tmp_path, request):
    """The test's X session; parametrize it indirectly with XSession options
    (screen, margins) for another desktop."""
    with XSession(tmp_path / "x", **getattr(request, "param", {})) as session:
        yield session
        if failed(request):
            session.print_screenshot(tmp_path / "screen.png")


@pytest.fixture
def x11(xsession):
    with X11(xsession.display) as connection:
        yield connection


@pytest.fixture
def profile(tmp_path):
    return client_mod.Profile(tmp_path / "user")


@pytest.fixture
def launch(client_binary, profile, xsession, tmp_path, request):
    """Starts clients: launch(args=(), profile=..., session_env=None, **Client options).

    Without session_env the client joins the test's X session. After a passing
    test each is finished: one still running is closed as a user would and
    must exit cleanly; a sanitizer report from any of them fails the test.
    (The X session is a dependency so that it outlives them.)
    """
    started = []

    def start(args=(), profile=profile, session_env=None, **options):
        client = client_mod.Client(client_binary, profile,
                                   xsession.env if session_env is None else session_env,
                                   args=args, logdir=tmp_path / "logs", **options)
        started.append(client.start())
        return client

    yield start
    if failed(request):
        for client in started:
            client.kill()
            print(client.diagnostics())
        return
    faults = []
    for client in started:
        try:
            client.finish()
        except AssertionError as fault:
            faults.append(str(fault))
    assert not faults, "\n\n".join(faults)


class Started(NamedTuple):
    client: client_mod.Client
    window: int
    load_report: object


@pytest.fixture
def start_client(launch, x11, standins):
    """Launches a client and waits for its window and its page's load report."""
    def start(args=(), **launch_options):
        client = launch(args=args, **launch_options)
        window = x11.wait_for_client_window(client.pid, WINDOW_MAPPED, unless=client.gone)
        load = standins.wait_page_loaded(PAGE_LOADED, since=client.started_at,
                                         unless=client.gone)
        return Started(client, window, load)
    return start


class OneStart(NamedTuple):
    root: Path
    profile: client_mod.Profile
    standins: StandIns
    client: Callable  # client(session_env, **Client options), to run with `with`


@pytest.fixture(scope="module")
def one_start(running_standins, client_binary, tmp_path_factory, request):
    """For a module whose checks all read one client start: the stand-ins reset,
    a fresh folder and profile, and the client to start in the module's session."""
    root = tmp_path_factory.mktemp(request.module.__name__.removeprefix("test_"))
    running_standins.reset()
    profile = client_mod.Profile(root / "user")

    def client(session_env, **options):
        return client_mod.Client(client_binary, profile, session_env, logdir=root / "logs",
                                 **options)
    return OneStart(root, profile, running_standins, client)


@pytest.fixture
def unusable():
    """Makes one program the sandbox needs absent: /dev/null, not executable, in its place."""
    masked = []

    def mask(path):
        subprocess.run(["mount", "--bind", "/dev/null", path], check=True, timeout=COMMAND)
        masked.append(path)
    yield mask
    for path in masked:
        subprocess.run(["umount", path], check=True, timeout=COMMAND)


@pytest.fixture
def accessibility(xsession, tmp_path):
    """AT-SPI view of the test's X session (start clients with tuning={})."""
    with Accessibility(xsession.env, tmp_path / "accessibility.log") as reader:
        yield reader


@pytest.fixture
def browser(profile, tmp_path):
    """The profile's default web browser: records the links it is asked to open."""
    return FakeBrowser(profile, tmp_path / "browser")


@pytest.fixture
def start_update_check(launch, x11, standins, accessibility, browser):
    """start(scenario, wait_for_query=True, session_env=None) -> update_prompt.UpdateRun."""
    def start(scenario, wait_for_query=True, session_env=None):
        return update_prompt.start(
            scenario,
            lambda **options: launch(session_env=session_env, **options),
            x11, standins, accessibility, wait_for_query)
    return start
