"""The installed package starts from its menu entry: the desktop entry's command,
looked up where the package put it, opens the client's window.

Runs inside the e2e sandbox (tests/e2e/run-sandboxed), whose harness supplies the
X session and the stand-ins of the web services; nothing leaves loopback."""
import shlex

from Xlib import display as xdisplay

from harness import sandbox
from harness.desktop.client import Client, Profile
from harness.desktop.x11 import X11
from harness.desktop.xsession import XSession
from harness.limits import PAGE_LOADED, WINDOW_MAPPED
from harness.standins import StandIns

import packaged
from packaged import APP_ID

# Where a launcher looks the command up on the installed system.
PATH_DIRS = ("usr/local/bin", "usr/bin", "bin")


def wm_class(display_name, window_id):
    connection = xdisplay.Display(display_name)
    try:
        return connection.create_resource_object("window", window_id).get_wm_class()
    finally:
        connection.close()


def test_menu_entry_command_opens_the_window(tmp_path):
    root = packaged.install_deb(packaged.make_deb(tmp_path / "cpack"), tmp_path / "root")
    entry = packaged.desktop_entry(root / "usr" / "share" / "applications" / f"{APP_ID}.desktop")
    command, *args = shlex.split(entry["Exec"])
    found = [root / d / command for d in PATH_DIRS if (root / d / command).is_file()]
    assert found, f"{command} is not on the installed PATH"

    with StandIns(sandbox.current().pki) as standins, XSession(tmp_path / "x") as session, \
            X11(session.display) as x11:
        client = Client(found[0], Profile(tmp_path / "user"), session.env, args=args,
                        logdir=tmp_path / "logs")
        client.start()
        try:
            window = x11.wait_for_client_window(client.pid, WINDOW_MAPPED, unless=client.gone)
            assert x11.title(window) == entry["Name"]
            # Launchers match the running window to the entry by this class.
            assert wm_class(session.display, window) == (entry["StartupWMClass"],) * 2
            standins.wait_page_loaded(PAGE_LOADED, since=client.started_at, unless=client.gone)
        except BaseException:
            print(client.diagnostics())  # shown with the failure
            raise
        finally:
            client.kill()
