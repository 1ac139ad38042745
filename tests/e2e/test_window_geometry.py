"""The window's restored size, placement and minimum size, as the window manager applies them."""
import pytest

from harness.desktop.client import DISPLAY_TUNING
from harness.desktop.x11 import X11, Rect
from harness.desktop.xsession import SCREEN, XSession
from harness.limits import WINDOW_MAPPED, WM_REACTION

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


def test_restored_size_and_placement(restored, x11, standins):
    x11.wait_for(lambda: (x11.geometry(restored).width, x11.geometry(restored).height)
                 == NORMAL_SIZE, WM_REACTION, f"content size {NORMAL_SIZE}")
    standins.wait_viewport(NORMAL_SIZE, WM_REACTION)

    content = x11.geometry(restored)
    left, right, top, bottom = x11.frame_extents(restored)
    screen_width, screen_height = x11.screen_size()
    centre_x, centre_y = content.centre
    # Centring the frame or the content are both fine: allow the decorations.
    assert abs(centre_x - screen_width / 2) <= left + right + 1, content
    assert abs(centre_y - screen_height / 2) <= top + bottom + 1, content


def test_cannot_be_shrunk_below_minimum(restored, x11, standins):
    x11.request_size(restored, 300, 200)
    x11.wait_for(lambda: x11.geometry(restored).width < NORMAL_SIZE[0], WM_REACTION,
                 "the window to shrink")
    content = x11.geometry(restored)
    assert (content.width, content.height) == MIN_SIZE
    standins.wait_viewport(MIN_SIZE, WM_REACTION)


@pytest.mark.parametrize("scale", [1, 2], ids=["scale 1", "scale 2"])
def test_restored_window_is_centred_on_the_work_area(scale, launch, tmp_path):
    """The work area is off-centre on the screen; at scale 2 the window is twice as large
    on a screen twice as large, and still in the middle of what the panels leave."""
    screen = (SCREEN[0] * scale, SCREEN[1] * scale)
    with XSession(tmp_path / "panels", screen=screen, margins=PANELS) as session, \
            X11(session.display) as x11:
        client = launch(session_env=session.env,
                        tuning={**DISPLAY_TUNING, "GDK_SCALE": str(scale)})
        window = x11.wait_for_client_window(client.pid, WINDOW_MAPPED, unless=client.gone)
        x11.wait_for(lambda: x11.is_maximized(window), WM_REACTION, "the maximized state")
        x11.set_maximized(window, False)
        size = (NORMAL_SIZE[0] * scale, NORMAL_SIZE[1] * scale)
        x11.wait_for(lambda: (x11.geometry(window).width, x11.geometry(window).height) == size,
                     WM_REACTION, f"the restored content size {size}")

        work = x11.work_area()
        assert work == Rect(PANELS["left"], PANELS["top"], screen[0] - PANELS["left"],
                            screen[1] - PANELS["top"]), "the window manager ignored the margins"
        content = x11.geometry(window)
        left, right, top, bottom = x11.frame_extents(window)
        centre_x, centre_y = content.centre
        work_x, work_y = work.centre
        # Centring the frame or the content are both fine: allow the decorations.
        assert abs(centre_x - work_x) <= left + right + 1, (content, work)
        assert abs(centre_y - work_y) <= top + bottom + 1, (content, work)
