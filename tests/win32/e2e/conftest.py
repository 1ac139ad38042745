"""Fixtures of the Wine stage: per module one X session (Xvfb + openbox + bus),
one fresh Wine prefix and one stand-in xdg-open; the TLS stand-ins for the
whole run. The namespace and the stand-ins are tests/e2e/harness's."""
import os
import sys
from dataclasses import dataclass
from pathlib import Path

import pytest

# The icon files' readers, shared with the resource tests.
sys.path.append(str(Path(__file__).resolve().parents[2] / "resources"))

# The hooks and session fixtures every stage shares.
from harness.pytest_base import pytest_configure, pytest_runtest_makereport, running_standins, sandbox  # noqa: F401
from harness.desktop.x11 import X11
from harness.desktop.xsession import SCREEN, XSession
from harness.program import Program
from harness.standins import StandIns
from wine import install as install_mod
from wine.opener import FakeOpener
from wine.prefix import WinePrefix, windows_path
from wine.runtime_log import FAIL_ENV, LOG_ENV, RuntimeLog

ARTIFACTS_ENV = "ORVELA_ARTIFACTS"


@dataclass
class WineDesktop:
    """One module's desktop: the X session, a connection to it, the prefix,
    the stand-in xdg-open and the TLS stand-ins."""
    root: Path
    session: XSession
    x11: X11
    prefix: WinePrefix
    opener: FakeOpener
    standins: StandIns

    def install(self, folder, loader: Path) -> Path:
        return install_mod.install(self.prefix, folder, loader)

    def install_with_standin(self) -> Path:
        return self.install("standin", install_mod.file_from_env(install_mod.STANDIN_RUNTIME_ENV))

    def install_host_with_standin(self) -> Path:
        """The test host (tests/e2e/host), which opens a window at the address it is given."""
        return install_mod.install(self.prefix, "standin-host",
                                   install_mod.file_from_env(install_mod.STANDIN_RUNTIME_ENV), install_mod.HOST_ENV)

    def install_with_real_loader(self) -> Path:
        return self.install("real-loader", install_mod.file_from_env(install_mod.REAL_LOADER_ENV))

    def new_log(self, name) -> RuntimeLog:
        return RuntimeLog(self.root / "runtime" / f"{name}.jsonl")

    def client(self, exe: Path, log: RuntimeLog | None = None, fail=(), env=None, args=()) -> Program:
        """A run of the client (not started); with `log`, the stand-in records its calls there."""
        extra = dict(env or {})
        if log is not None:
            log.path.parent.mkdir(parents=True, exist_ok=True)
            extra[LOG_ENV] = windows_path(log.path)
        if fail:
            extra[FAIL_ENV] = ",".join(fail)
        return self.prefix.program([windows_path(exe), *args], self.root / "logs", env=extra,
                                   cwd=exe.parent)

    def keep_screenshot(self, name):
        """Saves the screen as an artifact of a passing run."""
        value = os.environ.get(ARTIFACTS_ENV)
        folder = Path(value) if value else self.root / "artifacts"
        folder.mkdir(parents=True, exist_ok=True)
        self.session.screenshot(folder / name)
        return folder / name


@pytest.fixture(scope="module")
def wine_desktop(running_standins, tmp_path_factory, request):
    """The module's desktop; a module may ask for another screen size with SCREEN."""
    root = tmp_path_factory.mktemp(request.module.__name__.removeprefix("test_"))
    running_standins.reset()
    opener = FakeOpener(root / "opener")
    screen = getattr(request.module, "SCREEN", SCREEN)
    with XSession(root / "x", screen=screen) as session, X11(session.display) as x11, \
            WinePrefix(root / "wine", session.env, opener.bin) as prefix:
        yield WineDesktop(root, session, x11, prefix, opener, running_standins)


@pytest.fixture(autouse=True)
def screenshot_on_failure(request):
    yield
    failed = any(getattr(request.node, f"report_{when}", None) is not None
                 and getattr(request.node, f"report_{when}").failed for when in ("setup", "call"))
    if failed and "wine_desktop" in request.fixturenames:
        desktop = request.getfixturevalue("wine_desktop")
        desktop.session.print_screenshot(desktop.root / f"{request.node.name}.png")
