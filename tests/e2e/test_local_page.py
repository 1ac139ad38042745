"""The application's own page (orvela://localhost/) as a user sees it, kept as a screenshot.

The test host shows it in a window labelled "main" at 1500 x 900; the capture
of that window is written to the artifacts folder (see harness/artifacts.py)
and checked for what survives any font or anti-aliasing change: its size, the
dark navy background and the cyan of the logo.
"""
import struct
import subprocess

import pytest

from harness import artifacts, bridge_probe
from harness.bridge_probe import HOST_TITLE
from harness.desktop import client as client_mod
from harness.desktop.x11 import Rect
from harness.limits import COMMAND, PROBE_DONE, WINDOW_MAPPED
from harness.waiting import wait_until

SIZE = (1500, 900)
SHOT = "local-page-1500x900.png"
CYAN = (0x3D, 0xD6, 0xF0)
CENTRE = Rect(SIZE[0] // 2 - 300, SIZE[1] // 2 - 150, 600, 300)  # logo and tip line
MIN_CYAN_PIXELS = 200


def is_navy(rgb):
    red, green, blue = rgb
    return max(rgb) <= 0x50 and blue > red and blue >= green


def is_cyan(rgb, tolerance=40):
    return all(abs(have - want) <= tolerance for have, want in zip(rgb, CYAN))


def region(rows, rect):
    """Pixels of `rect` from rows of (r, g, b)."""
    return [pixel for row in rows[rect.y:rect.y + rect.height]
            for pixel in row[rect.x:rect.x + rect.width]]


def png_size(path):
    header = path.read_bytes()[:24]
    assert header[:8] == b"\x89PNG\r\n\x1a\n" and header[12:16] == b"IHDR", "not a PNG"
    return struct.unpack(">II", header[16:24])


def png_rows(path, width, height):
    raw = subprocess.run(["convert", str(path), "-depth", "8", "rgb:-"], check=True,
                         capture_output=True, timeout=COMMAND).stdout
    assert len(raw) == width * height * 3
    return [[tuple(raw[at:at + 3]) for at in range(start, start + width * 3, 3)]
            for start in range(0, len(raw), width * 3)]


@pytest.fixture
def screenshot(bridge_host_binary, xsession, x11, profile, tmp_path):
    """Shows the page, waits until it is painted and captures the window; returns the PNG path."""
    host = client_mod.Client(bridge_host_binary, profile, xsession.env, logdir=tmp_path / "logs",
                             args=bridge_probe.host_args("main", f"{bridge_probe.LOCAL_ORIGIN}/",
                                                         SIZE)).start()
    try:
        window = x11.wait_for_client_window(host.pid, WINDOW_MAPPED, host.gone, title=HOST_TITLE,
                                            what="the host window")
        geometry = x11.geometry(window)
        assert (geometry.width, geometry.height) == SIZE
        wait_until(lambda: any(map(is_cyan, x11.pixels(window, CENTRE))), PROBE_DONE,
                   "the logo to be painted", interval=0.25, unless=host.gone)
        path = artifacts.folder() / SHOT
        subprocess.run(["import", "-display", xsession.display, "-window", str(window), str(path)],
                       check=True, timeout=COMMAND, stdout=subprocess.DEVNULL)
        print(f"local page screenshot: {path}")
    except BaseException:
        print(host.diagnostics())
        host.kill()
        raise
    host.finish()
    return path


def test_screenshot_of_the_local_page(screenshot):
    assert png_size(screenshot) == SIZE
    rows = png_rows(screenshot, *SIZE)
    centre = region(rows, CENTRE)
    navy = sum(map(is_navy, centre)) / len(centre)
    assert navy >= 0.8, f"only {navy:.0%} of the centre is dark navy"
    cyan = sum(map(is_cyan, centre))
    assert cyan >= MIN_CYAN_PIXELS, f"{cyan} cyan pixels in the centre"
    corners = [rows[y][x] for x in (0, SIZE[0] - 1) for y in (0, SIZE[1] - 1)]
    assert all(map(is_navy, corners)), corners
