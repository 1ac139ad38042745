"""What every end-to-end stage's conftest shares: test files on the sandbox's
private tmpfs, each test's reports kept on its node, the sandbox and the TLS
stand-ins for the whole run."""
import pytest

from . import sandbox as sandbox_mod
from .standins import StandIns


def pytest_configure(config):
    # Other pytest runs on this machine prune the shared /tmp/pytest-of-<user>;
    # keep ours on the sandbox's private tmpfs unless --basetemp says otherwise.
    if config.option.basetemp is None:
        try:
            config.option.basetemp = str(sandbox_mod.current().state / "pytest")
        except RuntimeError:
            pass  # reported by the sandbox fixture


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    report = outcome.get_result()
    setattr(item, f"report_{report.when}", report)


def failed(request):
    """Whether the test of fixture `request` failed in its setup or its call."""
    return any(getattr(request.node, f"report_{when}", None) is not None
               and getattr(request.node, f"report_{when}").failed for when in ("setup", "call"))


def finish_all(clients, request):
    """After a test: each client is finished (a running one closed as its user would,
    its status and output checked), or, if the test failed, killed."""
    faults = []
    for client in clients:
        if failed(request):
            client.kill()
            continue
        try:
            client.finish()
        except AssertionError as fault:
            faults.append(str(fault))
    assert not faults, "\n\n".join(faults)


@pytest.fixture(scope="session")
def sandbox():
    try:
        return sandbox_mod.current()
    except RuntimeError as error:
        pytest.exit(str(error), returncode=4)


@pytest.fixture(scope="session")
def running_standins(sandbox):
    with StandIns(sandbox.pki) as standins:
        yield standins
