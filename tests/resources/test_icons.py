"""The committed icon files: formats, sizes, and agreement with their drawing."""
import json
import os
import shutil
import subprocess
from pathlib import Path

import pytest

import imagefiles
import required

SOURCE = Path(os.environ.get("ORVELA_SOURCE_DIR", Path(__file__).resolve().parents[2]))
ICONS = SOURCE / "icons"
RGBA8, NOT_INTERLACED = (8, 6), 0


def file_icon_png():
    _, _, entries = imagefiles.read_ico((ICONS / "icon.ico").read_bytes())
    return entries[0].image


def test_ico_is_one_16px_png_entry():
    data = (ICONS / "icon.ico").read_bytes()
    reserved, kind, entries = imagefiles.read_ico(data)
    assert (reserved, kind, len(entries)) == (0, 1, 1)
    entry = entries[0]
    assert (entry.width, entry.height, entry.colour_count, entry.reserved) == (16, 16, 0, 0)
    assert (entry.planes, entry.bit_count) == (1, 32)
    # The image is the whole rest of the file, nothing before or after it.
    assert entry.offset == 6 + 16
    assert entry.offset + entry.size == len(data)
    png = imagefiles.decode(entry.image)
    assert (png.width, png.height) == (16, 16)
    assert (png.bit_depth, png.colour_type, png.interlace) == (*RGBA8, NOT_INTERLACED)


@pytest.mark.parametrize("name, size", [
    ("32x32.png", 32),
    ("128x128.png", 128),
    ("128x128@2x.png", 256),
])
def test_package_icons_have_their_sizes(name, size):
    png = imagefiles.read(ICONS / name)
    assert (png.width, png.height) == (size, size)
    assert (png.bit_depth, png.colour_type, png.interlace) == (*RGBA8, NOT_INTERLACED)
    assert len(png.rgba) == size * size * 4


def test_file_icon_is_a_different_picture_from_window_icon():
    window = imagefiles.read(ICONS / "window-icon.png")
    file_icon = imagefiles.decode(file_icon_png())
    assert (window.width, window.height) == (file_icon.width, file_icon.height) == (16, 16)
    clearly_different = sum(
        1 for y in range(16) for x in range(16)
        if max(abs(a - b) for a, b in zip(window.pixel(x, y), file_icon.pixel(x, y))) > 48)
    # A recoloured or slightly touched-up copy of the window icon would not reach this.
    assert clearly_different >= 32, f"only {clearly_different} of 256 pixels differ clearly"


def test_settings_list_the_committed_icon_files():
    settings = json.loads((SOURCE / "config" / "app.json").read_text(encoding="utf-8"))
    icons = settings["bundle"]["icons"]
    assert icons == ["icons/icon.ico", "icons/32x32.png", "icons/128x128.png",
                     "icons/128x128@2x.png"]
    for name in icons:
        assert (SOURCE / name).is_file(), name


def test_committed_icons_are_rendered_from_the_drawing(tmp_path):
    required.tool(shutil.which("rsvg-convert"), "librsvg2-bin", "rendering the icons (rsvg-convert)")
    subprocess.run([str(SOURCE / "tools" / "render-icons.sh"), str(tmp_path)], check=True,
                   timeout=60)
    rendered = {p.name for p in tmp_path.iterdir()}
    assert rendered == {"icon.ico", "32x32.png", "128x128.png", "128x128@2x.png"}

    def pixels(folder, name):
        if name == "icon.ico":
            _, _, entries = imagefiles.read_ico((folder / name).read_bytes())
            return imagefiles.decode(entries[0].image)
        return imagefiles.read(folder / name)

    for name in sorted(rendered):
        fresh, committed = pixels(tmp_path, name), pixels(ICONS, name)
        assert (fresh.width, fresh.height) == (committed.width, committed.height), name
        # Another renderer release may anti-alias a little differently; a changed
        # drawing that was not rendered again moves far more than this.
        worst = max(abs(a - b) for a, b in zip(fresh.rgba, committed.rgba))
        assert worst <= 24, f"{name} is stale: run tools/render-icons.sh (max difference {worst})"
