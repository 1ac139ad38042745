"""The main window as a user first sees it: one run, inspected from outside."""
import configparser
from dataclasses import dataclass
from pathlib import Path

import pytest

from harness import service_site
from harness.desktop import client as client_mod
from harness.desktop.x11 import X11, Rect
from harness.desktop.xsession import XSession
from harness.limits import PAGE_LOADED, WINDOW_MAPPED, WM_REACTION
from harness.standins import StandIns

TITLE = "TarvikOrvela2.0"
DESKTOP_ENTRY = Path(__file__).resolve().parents[2] / "packaging" / "com.tarvik.orvela2.desktop"


@dataclass
class Run:
    client: client_mod.Client
    x11: X11
    window: int
    standins: StandIns
    load_report: object


@pytest.fixture(scope="module")
def run(one_start):
    """One client start, shared by the read-only checks below."""
    with XSession(one_start.root / "x") as session, X11(session.display) as x11, \
            one_start.client(session.env) as client:
        window = x11.wait_for_client_window(client.pid, WINDOW_MAPPED, unless=client.gone)
        load = one_start.standins.wait_page_loaded(PAGE_LOADED, unless=client.gone)
        yield Run(client, x11, window, one_start.standins, load)


def test_title(run):
    assert run.x11.title(run.window) == TITLE
    assert run.x11.legacy_title(run.window) == TITLE


def test_window_class_names_the_desktop_entry(run):
    """Docks group the window under the menu entry by WM_CLASS (and, on Wayland, by
    the app id, which is the entry's name)."""
    entry = configparser.ConfigParser(interpolation=None, delimiters=("=",))
    entry.read(DESKTOP_ENTRY, encoding="utf-8")
    wm_class = entry["Desktop Entry"]["StartupWMClass"]
    assert wm_class == DESKTOP_ENTRY.stem
    assert run.x11.wm_class(run.window) == (wm_class, wm_class)


def test_icon_is_16x16_with_transparent_corners(run):
    icons, cardinals = run.x11.icons(run.window)
    assert [(icon.width, icon.height) for icon in icons] == [(16, 16)]
    assert cardinals == 2 + 16 * 16
    icon = icons[0]
    corners = {(x, y): icon.alpha(x, y) for x in (0, 15) for y in (0, 15)}
    assert corners == dict.fromkeys(corners, 0)
    assert any(pixel >> 24 for pixel in icon.argb), "icon is entirely transparent"


def test_opens_maximized(run):
    assert run.x11.is_maximized(run.window), run.x11.wm_state(run.window)
    geometry = run.x11.geometry(run.window)
    left, right, top, bottom = run.x11.frame_extents(run.window)
    screen_width, screen_height = run.x11.screen_size()
    assert geometry.width + left + right == screen_width
    assert geometry.height + top + bottom == screen_height


def test_minimum_size_hint(run):
    assert run.x11.min_size(run.window) == (720, 520)


def test_exactly_one_top_level_window(run):
    assert run.x11.client_windows() == [run.window]
    assert run.x11.pid_of(run.window) == run.client.pid


def test_service_page_fetched_over_verified_tls(run):
    page = run.standins.service_requests("GET", "/")
    assert len(page) >= 1
    assert page[0].sni == service_site.HOST
    assert page[0].path == "/"
    assert page[0].at < run.load_report.at
    assert run.standins.tls_failures.snapshot(lambda f: f.sni == service_site.HOST) == []


def test_page_fills_the_window(run):
    """The web view is the whole content: the page's viewport is the window's size."""
    geometry = run.x11.geometry(run.window)
    run.standins.wait_viewport((geometry.width, geometry.height), WM_REACTION)


def test_page_is_rendered(run):
    """The page's own background is what the window shows."""
    geometry = run.x11.geometry(run.window)
    patch = Rect(geometry.width // 2 - 16, geometry.height // 2 - 16, 32, 32)
    run.x11.wait_for(
        lambda: set(run.x11.pixels(run.window, patch)) == {service_site.PAGE_COLOUR},
        WM_REACTION, f"the page colour {service_site.PAGE_COLOUR} in the window")
