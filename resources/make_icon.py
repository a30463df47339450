#!/usr/bin/env python3
"""Draws the program icon (a shield with a check mark) and writes it as a multi-size .ico file."""

import math
import struct
import sys
import zlib

# Every image is drawn from the same outline in unit coordinates (y grows downwards).
SHIELD_TOP, SHIELD_WAIST, SHIELD_TIP = 0.06, 0.42, 0.95
SHIELD_HALF_WIDTH, SHIELD_CORNER = 0.40, 0.11
CHECK_POINTS = ((0.295, 0.495), (0.44, 0.64), (0.71, 0.355))

RIM = (9, 38, 84)
FILL_TOP, FILL_BOTTOM = (28, 92, 186), (10, 146, 140)
MARK = (255, 255, 255)

DIB_SIZES = (16, 32, 48)
PNG_SIZE = 256


def rounded_box(px, py, cx, cy, hx, hy, r):
    """Signed distance to an axis-aligned box with rounded corners."""
    qx, qy = abs(px - cx) - hx + r, abs(py - cy) - hy + r
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - r


def shield_outline(size):
    """Top, half width and tip of the shield, moved onto whole pixels so small images stay crisp."""
    def snap(v):
        return round(v * size) / size
    return snap(SHIELD_TOP), snap(0.5 + SHIELD_HALF_WIDTH) - 0.5, snap(SHIELD_TIP)


def shield(px, py, outline):
    """Signed distance (approximate away from the edge) to the shield outline."""
    top, half_width, tip = outline
    left, right = 0.5 - half_width, 0.5 + half_width
    # Each lower side is an arc that leaves the straight side tangentially and ends at the tip.
    drop = tip - SHIELD_WAIST
    radius = (half_width ** 2 + drop ** 2) / (2 * half_width)
    left_arc = math.hypot(px - (left + radius), py - SHIELD_WAIST) - radius
    right_arc = math.hypot(px - (right - radius), py - SHIELD_WAIST) - radius
    lower = max(left_arc, right_arc, SHIELD_WAIST - py)
    # The box reaches below the waist so its rounded lower corners hide inside the arcs.
    bottom = SHIELD_WAIST + SHIELD_CORNER
    upper = rounded_box(px, py, 0.5, (top + bottom) / 2, half_width, (bottom - top) / 2, SHIELD_CORNER)
    return min(upper, lower)


def segment(px, py, a, b):
    """Distance to the line segment a-b."""
    dx, dy = b[0] - a[0], b[1] - a[1]
    t = ((px - a[0]) * dx + (py - a[1]) * dy) / (dx * dx + dy * dy)
    t = min(max(t, 0.0), 1.0)
    return math.hypot(px - a[0] - t * dx, py - a[1] - t * dy)


def check_mark(px, py):
    """Distance to the centre line of the check mark."""
    a, b, c = CHECK_POINTS
    return min(segment(px, py, a, b), segment(px, py, b, c))


def coverage(distance_px):
    """Fraction of a pixel covered by a shape whose edge is distance_px from its centre."""
    return min(max(0.5 - distance_px, 0.0), 1.0)


def over(dst, colour, alpha):
    """Composites a straight colour over a pixel held as premultiplied 0-255 colour and 0-1 alpha."""
    keep = 1.0 - alpha
    return tuple(c * alpha + d * keep for c, d in zip(colour + (1.0,), dst))


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def render(size):
    """Rows of straight (R, G, B, A) byte tuples, top row first."""
    # Small images get a rim and stroke that never fall below about a pixel or two,
    # so the check still reads at 16 pixels.
    rim = max(1.0, 0.035 * size)
    half_stroke = max(1.35, 0.058 * size)
    outline = shield_outline(size)
    top, tip = outline[0], outline[2]
    rows = []
    for y in range(size):
        v = (y + 0.5) / size
        fill = mix(FILL_TOP, FILL_BOTTOM, min(max((v - top) / (tip - top), 0.0), 1.0))
        row = []
        for x in range(size):
            u = (x + 0.5) / size
            edge = shield(u, v, outline) * size
            pixel = (0.0, 0.0, 0.0, 0.0)
            pixel = over(pixel, RIM, coverage(edge))
            pixel = over(pixel, fill, coverage(edge + rim))
            pixel = over(pixel, MARK, coverage(check_mark(u, v) * size - half_stroke))
            row.append(unpremultiply(pixel))
        rows.append(row)
    return rows


def unpremultiply(pixel):
    alpha = pixel[3]
    if alpha <= 0.0:
        return (0, 0, 0, 0)
    return tuple(min(round(c / alpha), 255) for c in pixel[:3]) + (round(alpha * 255),)


def dib_image(rows):
    """32-bit BGRA bitmap with its 1-bit mask, as an icon directory entry stores it."""
    size = len(rows)
    mask_stride = (size + 31) // 32 * 4
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0,
                         size * size * 4 + size * mask_stride, 0, 0, 0, 0)
    colour, mask = bytearray(), bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x, (r, g, b, a) in enumerate(row):
            colour += bytes((b, g, r, a))
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + bytes(colour) + bytes(mask)


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png_image(rows):
    """RGBA PNG with unfiltered scanlines."""
    size = len(rows)
    raw = b"".join(b"\0" + bytes(c for pixel in row for c in pixel) for row in rows)
    return (b"\x89PNG\r\n\x1a\n"
            + png_chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + png_chunk(b"IDAT", zlib.compress(raw, 9))
            + png_chunk(b"IEND", b""))


def icon_file(images):
    """Icon directory followed by the images; a size of 256 is stored as 0."""
    offset = 6 + 16 * len(images)
    directory, data = struct.pack("<HHH", 0, 1, len(images)), b""
    for size, image in images:
        side = size % 256
        directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
        data += image
    return directory + data


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: make_icon.py OUT.ico\n")
        return 2
    images = [(size, dib_image(render(size))) for size in DIB_SIZES]
    images.append((PNG_SIZE, png_image(render(PNG_SIZE))))
    with open(argv[1], "wb") as out:
        out.write(icon_file(images))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
