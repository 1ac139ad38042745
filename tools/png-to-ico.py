#!/usr/bin/python3
"""Wraps PNG images into an ICO file, one directory entry per image.

Windows reads PNG-compressed icon images directly; storing the PNG keeps the
file small and the pixels exactly as rendered. Only 8-bit RGBA, non-interlaced
PNGs of at most 256 x 256 are accepted, so every entry can say 32 bits per pixel.

usage: png-to-ico.py OUTPUT.ico INPUT.png [INPUT.png ...]
"""
import struct
import sys

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def png_header(data, name):
    if data[:8] != PNG_SIGNATURE or data[12:16] != b"IHDR":
        sys.exit(f"{name}: not a PNG image")
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", data[16:29])
    if depth != 8 or colour != 6 or interlace != 0:
        sys.exit(f"{name}: expected 8-bit RGBA, non-interlaced (got depth {depth}, "
                 f"colour type {colour}, interlace {interlace})")
    if not (1 <= width <= 256 and 1 <= height <= 256):
        sys.exit(f"{name}: {width} x {height} is too large for an icon entry")
    return width, height


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__.strip().splitlines()[-1])
    images = []
    for name in argv[2:]:
        with open(name, "rb") as f:
            data = f.read()
        images.append((png_header(data, name), data))

    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for (width, height), data in images:
        # 256 is written as 0 in the one-byte size fields.
        out += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, data in images:
        out += data
    with open(argv[1], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main(sys.argv)
