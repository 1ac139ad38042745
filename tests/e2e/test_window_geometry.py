"""The window's restored size, placement and minimum size, as the window manager applies them."""
import pytest

from harness.desktop.client import DISPLAY_TUNING
from harness.desktop.x11 import Rect
from harness.desktop.xsession import SCREEN
from harness.limits import WM_REACTION

NORMAL_SIZE = (1500, 900)
MIN_SIZE = (720, 520)
# Screen pixels kept from windows, as panels on the left and at the top would.
PANELS = {"top": 40, "bottom": 0, "left": 300, "right": 0}


@pytest.fixture
def restored(start_client, x11):
    """A started client whose window the user has un-maximized; returns its window id."""
    window = start_client().window
    x11.wait_for(lambda: x11.is_maximized(window), WM_REACTION, "the maximized state")
    x11.set_maximized(window, False)
    x11.wait_for(lambda: not x11.is_maximized(window), WM_REACTION, "the window to be restored")
    return window


# The X session (screen, panels' margins) and the desktop's scale; the work area
# is what the panels leave, off-centre on the screen when there are any. At
# scale 2 the window is twice as large on a screen twice as large.
DESKTOPS = [
    pytest.param({}, 1, id="whole screen"),
    pytest.param({"margins": PANELS}, 1, id="panels"),
    pytest.param({"screen": (SCREEN[0] * 2, SCREEN[1] * 2), "margins": PANELS}, 2,
                 id="panels, scale 2"),
]


@pytest.mark.parametrize("xsession, scale", DESKTOPS, indirect=["xsession"])
def test_restored_window_is_centred_on_the_work_area(xsession, scale, start_client, x11,
                                                     standins):
    window = start_client(tuning={**DISPLAY_TUNING, "GDK_SCALE": str(scale)}).window
    x11.wait_for(lambda: x11.is_maximized(window), WM_REACTION, "the maximized state")
    x11.set_maximized(window, False)
    size = (NORMAL_SIZE[0] * scale, NORMAL_SIZE[1] * scale)
    x11.wait_for(lambda: (x11.geometry(window).width, x11.geometry(window).height) == size,
                 WM_REACTION, f"the restored content size {size}")
    standins.wait_viewport(NORMAL_SIZE, WM_REACTION)

    width, height = xsession.screen
    m = xsession.margins
    work = x11.work_area()
    assert work == Rect(m["left"], m["top"], width - m["left"] - m["right"],
                        height - m["top"] - m["bottom"]), "the window manager ignored the margins"
    content = x11.geometry(window)
    left, right, top, bottom = x11.frame_extents(window)
    centre_x, centre_y = content.centre
    work_x, work_y = work.centre
    # Centring the frame or the content are both fine: allow the decorations.
    assert abs(centre_x - work_x) <= left + right + 1, (content, work)
    assert abs(centre_y - work_y) <= top + bottom + 1, (content, work)


def test_cannot_be_shrunk_below_minimum(restored, x11, standins):
    x11.request_size(restored, 300, 200)
    x11.wait_for(lambda: x11.geometry(restored).width < NORMAL_SIZE[0], WM_REACTION,
                 "the window to shrink")
    content = x11.geometry(restored)
    assert (content.width, content.height) == MIN_SIZE
    standins.wait_viewport(MIN_SIZE, WM_REACTION)
