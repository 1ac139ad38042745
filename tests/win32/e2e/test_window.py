"""The main window under Wine, read from X as the window manager shows it:
one start with the stand-in web view runtime per scale factor (the screen's
DPI over 96), shared by the checks below, which run in order (the later ones
restore and resize the window)."""
from dataclasses import dataclass
from pathlib import Path

import imagefiles
import pytest

from harness import service_site
from harness.desktop.x11 import X11, Rect
from harness.limits import WINDOW_MAPPED, WM_REACTION
from harness.program import Program
from harness.waiting import wait_until
from wine import win32
from wine.runtime_log import RuntimeLog

TITLE = "TarvikOrvela2.0"
NORMAL_SIZE = (1500, 900)
MINIMUM_SIZE = (720, 520)
# Room for the restored window at a scale of 1.5.
SCREEN = (2560, 1600)
NAVIGATED = "ICoreWebView2::Navigate"
PUT_BOUNDS = "ICoreWebView2Controller::put_Bounds"
CREATE_CONTROLLER = "ICoreWebView2Environment::CreateCoreWebView2Controller"
MOVE_FOCUS = "ICoreWebView2Controller::MoveFocus"
# The default window icon that the build compiles into the context; the file
# icon among the resources (icons/icon.ico) is another picture.
WINDOW_ICON = Path(__file__).resolve().parents[3] / "icons" / "window-icon.png"


@dataclass
class Run:
    client: Program
    x11: X11
    window: int
    log: RuntimeLog
    scale: float

    def scaled(self, size):
        return tuple(round(n * self.scale) for n in size)


@pytest.fixture(scope="module", params=[96, 144], ids=["scale 1", "scale 1.5"])
def run(wine_desktop, request):
    dpi = request.param
    wine_desktop.prefix.set_dpi(dpi)
    log = wine_desktop.new_log(f"window-{dpi}")
    with wine_desktop.client(wine_desktop.install_with_standin(), log) as client:
        window = wine_desktop.x11.wait_for_client_window(client.pid, WINDOW_MAPPED,
                                                         unless=client.gone)
        log.wait_for_call(NAVIGATED, WINDOW_MAPPED, unless=client.gone)
        yield Run(client, wine_desktop.x11, window, log, dpi / 96)


def _fills_the_screen(run):
    geometry = run.x11.geometry(run.window)
    left, right, top, bottom = run.x11.frame_extents(run.window)
    return (geometry.width + left + right, geometry.height + top + bottom)


@pytest.mark.parametrize("read, expected", [
    pytest.param(lambda run: run.x11.title(run.window), TITLE, id="title"),
    pytest.param(lambda run: run.x11.legacy_title(run.window), TITLE, id="WM_NAME title"),
    pytest.param(lambda run: run.x11.is_maximized(run.window), True, id="maximized"),
    pytest.param(_fills_the_screen, SCREEN, id="maximized over the whole screen"),
    pytest.param(lambda run: [w for w in run.x11.client_windows()
                              if run.x11.pid_of(w) == run.client.pid] == [run.window], True,
                 id="the process's only window"),
])
def test_as_opened(run, read, expected):
    assert read(run) == expected


def _win32_small_icon(run):
    """Win32's small icon of the window, as the stand-in read it in the client's
    process (Wine lets no other process read an icon's pixels)."""
    [created] = run.log.calls(CREATE_CONTROLLER)
    icon = created["args"]["parentSmallIcon"]
    assert icon is not None, "the window has no small icon"
    return icon["width"], icon["height"], tuple(int(word, 16) for word in icon["argb"])


def _x_small_icon(run):
    if run.scale != 1:
        pytest.skip("Wine scales the icons it hands to X with the screen")
    icons, _ = run.x11.icons(run.window)
    [small] = [icon for icon in icons if (icon.width, icon.height) == (16, 16)]
    return small.width, small.height, small.argb


@pytest.mark.parametrize("read", [
    pytest.param(_win32_small_icon, id="Win32's small icon"),
    pytest.param(_x_small_icon, id="the 16 x 16 icon Wine hands to X"),
])
def test_title_bar_icon_is_the_default_window_icon(run, read):
    """The title bar shows the context's 16 x 16 window icon, pixel for pixel,
    not the executable's file icon."""
    image = imagefiles.read(WINDOW_ICON)
    expected = tuple((a << 24) | (r << 16) | (g << 8) | b
                     for r, g, b, a in (image.pixel(x, y) for y in range(16) for x in range(16)))
    assert read(run) == (16, 16, expected)


def test_the_frame_does_not_paint_under_the_view(run, wine_desktop):
    """WS_CLIPCHILDREN: a resize erases only around the view, with no flash of white."""
    window = win32.window_of(wine_desktop.prefix, run.window)
    assert window.style & win32.WS_CLIPCHILDREN


def test_web_view_fills_the_maximized_window(run, wine_desktop):
    """The view's bounds are the window's client area as Win32 has it (scaled,
    Wine's caption and the window manager's may differ by a few pixels)."""
    client = _win32_client_size(wine_desktop, run)

    def latest():
        calls = run.log.calls(PUT_BOUNDS)
        return calls and calls[-1]["args"]["bounds"]
    wait_until(lambda: latest() == {"left": 0, "top": 0, "right": client[0], "bottom": client[1]},
               WM_REACTION, f"the web view's bounds to be the client area {client}")


def test_web_view_is_drawn_in_the_window(run, wine_desktop):
    """The stand-in's view paints the page colour where the client put it."""
    geometry = run.x11.geometry(run.window)
    patch = Rect(geometry.width // 2 - 16, geometry.height // 2 - 16, 32, 32)
    run.x11.wait_for(lambda: set(run.x11.pixels(run.window, patch)) == {service_site.PAGE_COLOUR},
                     WM_REACTION, f"the view's colour {service_site.PAGE_COLOUR} in the window")
    if run.scale == 1:
        wine_desktop.keep_screenshot("wine-main-window.png")


def test_normal_placement_is_centred_on_the_work_area(run):
    """Where restoring puts the window is the window manager's choice under Wine
    (openbox here places it by itself), so the client's centring is read where
    it keeps it: the maximized window's normal placement, which the stand-in
    logs from inside the process along with the web view's bounds."""
    maximized = [e["args"]["parentPlacement"] for e in run.log.calls(PUT_BOUNDS)
                 if e["args"]["parentPlacement"]["show"] == win32.SW_SHOWMAXIMIZED]
    assert maximized, run.log.calls(PUT_BOUNDS)
    normal = maximized[-1]["normal"]
    work = run.x11.work_area()
    centre = ((normal["left"] + normal["right"]) / 2, (normal["top"] + normal["bottom"]) / 2)
    # The frame's rectangle: Win32 counts the frame in the normal placement.
    assert abs(centre[0] - work.centre[0]) <= 1 and abs(centre[1] - work.centre[1]) <= 1, \
        (normal, work)


def test_restores_to_the_normal_size(run):
    x11 = run.x11
    normal = run.scaled(NORMAL_SIZE)
    x11.set_maximized(run.window, False)
    x11.wait_for(lambda: _content_size(x11, run.window) == normal, WM_REACTION,
                 f"the restored content size {normal}")
    assert not x11.is_maximized(run.window)
    # The web view follows.
    run.log.wait_for(lambda e: e.get("call") == PUT_BOUNDS and _size(e["args"]["bounds"]) == normal,
                     WM_REACTION, f"the web view's bounds to be {normal}")


def test_cannot_be_made_smaller_than_the_minimum(run, wine_desktop):
    """Wine 8 tells the window manager no minimum for a resizable window, so X
    takes any size; the client's minimum shows in the size Win32 gives the window."""
    minimum = run.scaled(MINIMUM_SIZE)
    run.x11.request_size(run.window, 400, 300)
    wait_until(lambda: _win32_client_size(wine_desktop, run) == minimum, WM_REACTION,
               f"Win32's client size to stop at {minimum}", interval=0.2)
    run.x11.request_size(run.window, 1200, 900)
    wait_until(lambda: _win32_client_size(wine_desktop, run) == (1200, 900), WM_REACTION,
               "a larger size to be taken", interval=0.2)


def test_win32_agrees_with_x(run, wine_desktop):
    """The Win32 side of the same window: its client area is what X shows, at a
    size of its own, from whatever state the checks before left."""
    x11 = run.x11
    x11.set_maximized(run.window, False)
    x11.wait_for(lambda: not x11.is_maximized(run.window), WM_REACTION, "the restored state")
    x11.request_size(run.window, 1200, 900)
    x11.wait_for(lambda: _content_size(x11, run.window) == (1200, 900), WM_REACTION,
                 "X's content size 1200 x 900")
    wait_until(lambda: _win32_client_size(wine_desktop, run) == (1200, 900), WM_REACTION,
               "Win32's client size 1200 x 900", interval=0.2)
    window = win32.window_of(wine_desktop.prefix, run.window)
    assert window is not None and window.text == TITLE
    content = run.x11.geometry(run.window)
    assert (content.width, content.height) == (1200, 900)
    assert (window.client.x, window.client.y, window.client.width, window.client.height) == \
        (content.x, content.y, content.width, content.height)


def test_web_view_gets_the_keyboard_with_the_window(run):
    x11 = run.x11
    cover = x11.open_window("cover", Rect(0, 0, 300, 200))
    try:
        x11.activate(cover)
        x11.wait_for(lambda: x11.active_window() == cover, WM_REACTION, "the cover to be active")
        since = max((e["seq"] for e in run.log.entries()), default=0)
        x11.activate(run.window)
        run.log.wait_for(lambda e: e.get("call") == MOVE_FOCUS and e["seq"] > since, WM_REACTION,
                         "the web view to be given the focus again", unless=run.client.gone)
    finally:
        x11.display.create_resource_object("window", cover).destroy()
        x11.display.sync()


def _win32_client_size(wine_desktop, run):
    window = win32.window_of(wine_desktop.prefix, run.window)
    return (window.client.width, window.client.height) if window is not None else None


def _size(bounds):
    return (bounds["right"] - bounds["left"], bounds["bottom"] - bounds["top"])


def _content_size(x11, window):
    geometry = x11.geometry(window)
    return (geometry.width, geometry.height)
