#!/usr/bin/env python3
"""Draws the program's icon (resource MAINICON of utimport.exe) and writes it
as a Windows .ico file: a green arrow going down into a blue database
cylinder, in 16x16, 32x32 and 48x48 pixels, 32 bits per pixel with alpha.

    python3 scripts/make_icon.py app/utimport.ico [preview.png]

app/utimport.ico is made by this script and kept in the repository, so that
building needs no Python; run it again after changing the drawing. The
optional PNG shows the 48x48 picture for a look without Windows.
"""
import struct
import sys
import zlib

SIZES = (16, 32, 48)
SAMPLES = 4  # per pixel and axis: edges are smoothed by averaging

OUTLINE = (20, 40, 80)
BODY = (40, 100, 190)
TOP = (120, 170, 235)
BAND = (30, 80, 160)
ARROW = (40, 170, 70)
ARROW_OUTLINE = (15, 80, 30)


def in_ellipse(u, v, cu, cv, ru, rv):
    return ((u - cu) / ru) ** 2 + ((v - cv) / rv) ** 2 <= 1.0


def in_cylinder(u, v, grow=0.0):
    left, right, top, bottom, rv = 0.14 - grow, 0.86 + grow, 0.50, 0.84, 0.10 + grow
    cu, ru = 0.5, 0.36 + grow
    return ((left <= u <= right and top <= v <= bottom)
            or in_ellipse(u, v, cu, top, ru, rv)
            or in_ellipse(u, v, cu, bottom, ru, rv))


def in_arrow(u, v, grow=0.0):
    shaft = 0.40 - grow <= u <= 0.60 + grow and 0.02 - grow <= v <= 0.36
    # The head: a triangle with its point at (0.5, 0.62), 0.48 wide at v = 0.32.
    head_top, tip = 0.32 - grow, 0.62 + grow * 1.5
    if head_top <= v <= tip:
        half = (0.24 + grow * 1.5) * (tip - v) / (tip - head_top)
        if abs(u - 0.5) <= half:
            return True
    return shaft


def colour_at(u, v):
    """The colour at a point of the unit square, or None where transparent."""
    if in_arrow(u, v):
        return ARROW
    if in_arrow(u, v, 0.05):
        return ARROW_OUTLINE
    if in_cylinder(u, v):
        if in_ellipse(u, v, 0.5, 0.50, 0.36, 0.10):
            return TOP
        if abs(v - 0.67) < 0.025 and not in_ellipse(u, v, 0.5, 0.50, 0.36, 0.10):
            return BAND
        return BODY
    if in_cylinder(u, v, 0.045):
        return OUTLINE
    return None


def render(size):
    """Rows top to bottom of (r, g, b, a) pixels."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            r = g = b = covered = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    u = (x + (sx + 0.5) / SAMPLES) / size
                    v = (y + (sy + 0.5) / SAMPLES) / size
                    c = colour_at(u, v)
                    if c:
                        r, g, b, covered = r + c[0], g + c[1], b + c[2], covered + 1
            if covered:
                row.append((r // covered, g // covered, b // covered,
                            255 * covered // (SAMPLES * SAMPLES)))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def dib(rows):
    """The icon image as the .ico format keeps it: a BITMAPINFOHEADER of
    twice the height, the BGRA pixels bottom up, then the 1-bit AND mask
    (1: transparent), each mask row padded to 32 bits."""
    size = len(rows)
    mask_row_bytes = ((size + 31) // 32) * 4
    pixels = bytearray()
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_row_bytes)
        for x, (r, g, b, a) in enumerate(row):
            pixels += bytes((b, g, r, a))
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0,
                         len(pixels) + len(mask), 0, 0, 0, 0)
    return header + bytes(pixels) + bytes(mask)


def ico(images):
    directory = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b''
    data = b''
    for size, image in images:
        entries += struct.pack('<BBBBHHII', size % 256, size % 256, 0, 0, 1, 32,
                               len(image), offset + len(data))
        data += image
    return directory + entries + data


def png(rows):
    def chunk(kind, body):
        return (struct.pack('>I', len(body)) + kind + body
                + struct.pack('>I', zlib.crc32(kind + body) & 0xFFFFFFFF))
    raw = b''.join(b'\0' + bytes(c for p in row for c in p) for row in rows)
    size = len(rows)
    return (b'\x89PNG\r\n\x1a\n'
            + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def main(argv):
    if len(argv) not in (2, 3):
        sys.exit(__doc__)
    pictures = {size: render(size) for size in SIZES}
    with open(argv[1], 'wb') as out:
        out.write(ico([(size, dib(pictures[size])) for size in SIZES]))
    if len(argv) == 3:
        with open(argv[2], 'wb') as out:
            out.write(png(pictures[max(SIZES)]))


if __name__ == '__main__':
    main(sys.argv)
