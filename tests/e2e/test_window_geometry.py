"""The window's restored size, placement and minimum size, as the window manager applies them."""
import pytest

from harness.limits import WM_REACTION

NORMAL_SIZE = (1500, 900)
MIN_SIZE = (720, 520)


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
