"""Strict readers for the icon files: PNG (header and 8-bit RGBA pixels) and ICO.

The PNG reader checks chunk CRCs and the zlib stream, so a truncated or
corrupted image fails here rather than in a file manager."""
import struct
import zlib
from typing import NamedTuple

SIGNATURE = b"\x89PNG\r\n\x1a\n"


class Png(NamedTuple):
    width: int
    height: int
    bit_depth: int
    colour_type: int
    interlace: int
    rgba: bytes  # rows top to bottom, 4 bytes per pixel; empty unless 8-bit RGBA

    def pixel(self, x, y):
        i = (y * self.width + x) * 4
        return tuple(self.rgba[i:i + 4])


def chunks(data):
    if data[:8] != SIGNATURE:
        raise ValueError("no PNG signature")
    pos = 8
    while pos < len(data):
        if pos + 12 > len(data):
            raise ValueError("truncated chunk")
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        if len(body) != length or zlib.crc32(kind + body) != crc:
            raise ValueError(f"bad chunk {kind!r}")
        yield kind, body
        pos += 12 + length
        if kind == b"IEND":
            if pos != len(data):
                raise ValueError("data after IEND")
            return
    raise ValueError("no IEND")


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def _unfilter(raw, width, height, bpp):
    stride = width * bpp
    out = bytearray()
    prev = bytearray(stride)
    pos = 0
    for _ in range(height):
        kind = raw[pos]
        line = bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                line[i] = (line[i] + _paeth(a, b, c)) & 0xFF
            elif kind != 0:
                raise ValueError(f"unknown filter {kind}")
        out += line
        prev = line
    if pos != len(raw):
        raise ValueError("image data longer than the image")
    return bytes(out)


def decode(data: bytes) -> Png:
    parts = list(chunks(data))
    if not parts or parts[0][0] != b"IHDR":
        raise ValueError("IHDR is not the first chunk")
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", parts[0][1])
    rgba = b""
    if depth == 8 and colour == 6 and interlace == 0:
        raw = zlib.decompress(b"".join(body for kind, body in parts if kind == b"IDAT"))
        rgba = _unfilter(raw, width, height, 4)
    return Png(width, height, depth, colour, interlace, rgba)


def read(path) -> Png:
    with open(path, "rb") as f:
        return decode(f.read())


class IcoEntry(NamedTuple):
    width: int  # as stored: 0 means 256
    height: int
    colour_count: int
    reserved: int
    planes: int
    bit_count: int
    size: int
    offset: int
    image: bytes


def read_ico(data: bytes):
    """(reserved, type, entries) of an ICO file; every entry's image must lie inside it."""
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    entries = []
    for i in range(count):
        fields = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        size, offset = fields[6], fields[7]
        if offset + size > len(data):
            raise ValueError(f"entry {i} reaches past the end of the file")
        entries.append(IcoEntry(*fields, data[offset:offset + size]))
    return reserved, kind, entries
