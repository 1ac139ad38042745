"""The compiled Windows resources (.res), read back field by field.

A .res file is a sequence of entries, each a RESOURCEHEADER followed by its
data, both padded to a DWORD boundary; the first entry is an empty marker."""
import os
import struct
from pathlib import Path
from typing import NamedTuple

import pytest

import imagefiles
import required
import windows_manifest

SOURCE = Path(os.environ.get("ORVELA_SOURCE_DIR", Path(__file__).resolve().parents[2]))
RES = os.environ.get("ORVELA_WINDOWS_RES", "")

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
EN_US = 1033
VOS_NT_WINDOWS32, VFT_APP = 0x00040004, 1



@pytest.fixture(scope="module", autouse=True)
def _compiled():
    required.tool(RES, "binutils-mingw-w64-x86-64", "the Windows resources (built with its windres)")


def align4(n):
    return (n + 3) & ~3


class Resource(NamedTuple):
    type: object  # int for numeric IDs, str for named ones
    name: object
    language: int
    data: bytes


def _id_or_name(data, pos):
    (first,) = struct.unpack_from("<H", data, pos)
    if first == 0xFFFF:
        return struct.unpack_from("<H", data, pos + 2)[0], pos + 4
    end = pos
    while struct.unpack_from("<H", data, end)[0] != 0:
        end += 2
    return data[pos:end].decode("utf-16-le"), end + 2


def read_res(data):
    resources, pos = [], 0
    while pos < len(data):
        data_size, header_size = struct.unpack_from("<II", data, pos)
        kind, p = _id_or_name(data, pos + 8)
        name, p = _id_or_name(data, p)
        p = align4(p)
        _data_version, _flags, language, _version, _characteristics = struct.unpack_from(
            "<IHHII", data, p)
        assert p + 16 == pos + header_size, "header size disagrees with its fields"
        body = data[pos + header_size:pos + header_size + data_size]
        assert len(body) == data_size, "resource data cut short"
        resources.append(Resource(kind, name, language, body))
        pos = align4(pos + header_size + data_size)
    marker = resources.pop(0)
    assert (marker.type, marker.name, marker.data) == (0, 0, b""), "no empty first entry"
    return resources


@pytest.fixture(scope="module")
def resources():
    by_key = {}
    for r in read_res(Path(RES).read_bytes()):
        assert (r.type, r.name) not in by_key, f"duplicate resource {r.type}/{r.name}"
        by_key[(r.type, r.name)] = r
    return by_key


def test_holds_exactly_the_four_resources_in_us_english(resources):
    assert set(resources) == {(RT_ICON, 1), (RT_GROUP_ICON, 32512), (RT_VERSION, 1),
                              (RT_MANIFEST, 1)}
    assert {r.language for r in resources.values()} == {EN_US}


# ---- file icon ---------------------------------------------------------------

def test_icon_group_has_one_entry_pointing_at_icon_1(resources):
    group = resources[(RT_GROUP_ICON, 32512)].data
    assert len(group) == 6 + 14
    assert struct.unpack_from("<HHH", group, 0) == (0, 1, 1)
    width, height, colours, reserved, planes, bits, size, icon_id = struct.unpack_from(
        "<BBBBHHIH", group, 6)
    assert (width, height, colours, reserved, planes, bits) == (16, 16, 0, 0, 1, 32)
    assert icon_id == 1
    assert size == len(resources[(RT_ICON, 1)].data), "entry size differs from the image"


def test_icon_image_is_16px_rgba_png_of_the_icon_file(resources):
    image = resources[(RT_ICON, 1)].data
    png = imagefiles.decode(image)
    assert (png.width, png.height) == (16, 16)
    assert (png.bit_depth, png.colour_type, png.interlace) == (8, 6, 0)
    _, _, entries = imagefiles.read_ico((SOURCE / "icons" / "icon.ico").read_bytes())
    assert image == entries[0].image


# ---- version block -----------------------------------------------------------

class Node(NamedTuple):
    key: str
    text: bool  # wType 1: the value is text
    value: bytes
    children: list


def read_node(data, pos=0):
    """One VS_VERSIONINFO-style block: length, value length, type, key, value, children."""
    length, value_length, kind = struct.unpack_from("<HHH", data, pos)
    assert kind in (0, 1), f"block type {kind}"
    end = pos + length
    assert end <= len(data), "block runs past its parent"
    p = pos + 6
    key_end = p
    while struct.unpack_from("<H", data, key_end)[0] != 0:
        key_end += 2
    key = data[p:key_end].decode("utf-16-le")
    p = align4(key_end + 2)
    value_bytes = value_length * 2 if kind == 1 else value_length
    value = data[p:p + value_bytes]
    assert p + value_bytes <= end, f"value of {key!r} runs past its block"
    p = align4(p + value_bytes)
    children = []
    while p < end:
        child, p = read_node(data, p)
        children.append(child)
    assert p in (end, align4(end)), f"children of {key!r} overrun it"
    return Node(key, kind == 1, value, children), align4(end)


@pytest.fixture(scope="module")
def version(resources):
    data = resources[(RT_VERSION, 1)].data
    root, end = read_node(data)
    assert end >= len(data)
    return root


def test_version_fixed_part(version):
    assert version.key == "VS_VERSION_INFO"
    assert not version.text and len(version.value) == 52
    (signature, struct_version, file_ms, file_ls, product_ms, product_ls, flags_mask, flags,
     os_, file_type, subtype, date_ms, date_ls) = struct.unpack("<13I", version.value)
    assert (signature, struct_version) == (0xFEEF04BD, 0x00010000)
    assert (file_ms, file_ls) == ((2 << 16) | 0, (0 << 16) | 0), "file version 2.0.0.0"
    assert (product_ms, product_ls) == ((2 << 16) | 0, (0 << 16) | 0), "product version 2.0.0.0"
    assert (flags_mask, flags) == (0x3F, 0)
    assert (os_, file_type, subtype) == (VOS_NT_WINDOWS32, VFT_APP, 0)
    assert (date_ms, date_ls) == (0, 0)


def _text(node):
    assert node.text, f"{node.key} is not text"
    text = node.value.decode("utf-16-le")
    assert text.endswith("\0") and "\0" not in text[:-1], f"{node.key}: {text!r}"
    return text[:-1]


def test_version_strings_are_the_five_keys_in_order(version):
    assert [c.key for c in version.children] == ["StringFileInfo", "VarFileInfo"]
    string_info = version.children[0]
    assert string_info.value == b""
    assert [t.key for t in string_info.children] == ["000004b0"]
    table = string_info.children[0]
    assert [(s.key, _text(s)) for s in table.children] == [
        ("CompanyName", "tarvik"),
        ("FileDescription", "TarvikOrvela2.0"),
        ("FileVersion", "2.0.0"),
        ("ProductName", "TarvikOrvela2.0"),
        ("ProductVersion", "2.0.0"),
    ]
    assert all(not s.children for s in table.children)


def test_version_translation_is_neutral_unicode(version):
    var_info = version.children[1]
    assert var_info.value == b""
    assert [v.key for v in var_info.children] == ["Translation"]
    translation = var_info.children[0]
    assert not translation.text and not translation.children
    assert struct.unpack("<HH", translation.value) == (0x0000, 0x04B0)


# ---- manifest ----------------------------------------------------------------

def test_manifest_is_the_common_controls_dependency_alone(resources):
    data = resources[(RT_MANIFEST, 1)].data
    windows_manifest.check(data)
    assert data == (SOURCE / "windows" / "tarvik-orvela2.manifest").read_bytes()
