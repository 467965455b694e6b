#!/usr/bin/env python3
"""How well text reads against what is behind it, measured on pictures of the running program.

The contrast of two colours is the ratio of their relative luminances (each plus 0.05), from 1:1
(the same) to 21:1 (black on white); ordinary text wants 4.5:1, large text (18 px bold and up) 3:1.
On a picture the text's colour is read from its ink: the background is the colour at the ends of
each row of the area, and the ink the colour of the text's fully covered pixels, which anti-aliased edges only
approach. A few stray pixels do not count as ink: the level taken is the one that the strongest
tenth of the pixels that differ from the background reach.

    tools/contrast.py PICTURE.png X Y WIDTH HEIGHT    prints ratio, ink and background of that area
"""

import struct
import sys
import zlib
from collections import Counter

NORMAL_TEXT = 4.5
LARGE_TEXT = 3.0


def _linear(channel):
    c = channel / 255.0
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def luminance(colour):
    """The relative luminance of an sRGB colour (r, g, b), 0 to 255 a channel: 0 black, 1 white."""
    r, g, b = (_linear(c) for c in colour[:3])
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def ratio(first, second):
    """The contrast ratio of two colours, 1.0 to 21.0, whichever is the lighter."""
    a, b = luminance(first), luminance(second)
    return (max(a, b) + 0.05) / (min(a, b) + 0.05)


class Reading:
    """What text_contrast read: the ratio, the ink and background colours, and how many pixels
    the ink took (0 when the area is blank)."""

    def __init__(self, value, ink, background, ink_pixels):
        self.ratio, self.ink, self.background, self.ink_pixels = value, ink, background, ink_pixels

    def __repr__(self):
        return "%.2f:1 (ink %s on %s, %d pixels)" % (self.ratio, self.ink, self.background, self.ink_pixels)


def text_contrast(pixel, box, background=None, least_difference=1.15):
    """Reads the text in `box` (x, y, width, height) of a picture given as pixel(x, y) -> (r, g, b).
    `background`: the colour behind the text when known; else, row by row, the commonest colour
    of the row's ends (three pixels each side), so that a face shaded from top to bottom counts
    as background all the way down, and large text filling most of a row is still ink: the box
    should leave a margin free of text at its left and right. Pixels within `least_difference`
    of their background (as a ratio) are background too."""
    x0, y0, width, height = box
    ink = []
    for y in range(y0, y0 + height):
        row = [pixel(x, y) for x in range(x0, x0 + width)]
        behind = background if background is not None else Counter(row[:3] + row[-3:]).most_common(1)[0][0]
        ink.extend((ratio(c, behind), c, behind) for c in row if ratio(c, behind) >= least_difference)
    if not ink:
        behind = background if background is not None else pixel(x0, y0)
        return Reading(1.0, behind, behind, 0)
    ink.sort(reverse=True)
    value, colour, behind = ink[min(len(ink) - 1, max(3, len(ink) // 10))]
    return Reading(value, colour, behind, len(ink))


def ink_extent(pixel, box, least_difference=1.15):
    """(left, top, right, bottom), inclusive, of the pixels in `box` that text_contrast() takes
    for ink (against each row's ends), or None when there are none: where a text's ink stands."""
    x0, y0, width, height = box
    columns, rows = [], []
    for y in range(y0, y0 + height):
        row = [pixel(x, y) for x in range(x0, x0 + width)]
        behind = Counter(row[:3] + row[-3:]).most_common(1)[0][0]
        inked = [x0 + i for i, c in enumerate(row) if ratio(c, behind) >= least_difference]
        if inked:
            columns += (inked[0], inked[-1])
            rows.append(y)
    return (min(columns), rows[0], max(columns), rows[-1]) if rows else None


def ink_rows(pixel, box, background=None, least_difference=1.5):
    """The rows of `box` that hold ink (pixels standing out from the background by that ratio),
    as (first, last) in picture coordinates, or None when there is none."""
    x0, y0, width, height = box
    if background is None:
        colours = Counter(pixel(x, y) for y in range(y0, y0 + height) for x in range(x0, x0 + width))
        background = colours.most_common(1)[0][0]
    rows = [y for y in range(y0, y0 + height)
            if any(ratio(pixel(x, y), background) >= least_difference for x in range(x0, x0 + width))]
    return (rows[0], rows[-1]) if rows else None


def png_pixels(data):
    """(width, height, pixel(x, y) -> (r, g, b)) of a PNG of 8-bit RGB or RGBA, not interlaced:
    the pictures tools' own and the program's snapshots."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    at, idat, header = 8, b"", None
    while at < len(data):
        (length,) = struct.unpack(">I", data[at:at + 4])
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour_type, _, _, interlace = header
    if depth != 8 or colour_type not in (2, 6) or interlace:
        raise ValueError("only 8-bit RGB or RGBA, not interlaced")
    step = 3 if colour_type == 2 else 4
    stride = width * step
    raw = zlib.decompress(idat)
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up, corner = previous[i], previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append(line)
        previous = line

    def pixel(x, y):
        offset = x * step
        return tuple(rows[y][offset:offset + 3])

    return width, height, pixel


def main(arguments):
    if len(arguments) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    with open(arguments[0], "rb") as f:
        _, _, pixel = png_pixels(f.read())
    print(text_contrast(pixel, tuple(int(a) for a in arguments[1:])))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
