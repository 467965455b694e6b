"""Pictures as grim writes them (binary PPM, 8 bits a channel), read without any library."""

import re


def ppm_pixels(data):
    """(width, height, pixel(x, y) -> (r, g, b)) of a binary PPM of 8-bit channels."""
    magic, width, height, top, body = re.match(rb"(P6)\s+(\d+)\s+(\d+)\s+(\d+)\s(.*)", data, re.S).groups()
    width, height = int(width), int(height)
    if int(top) != 255 or len(body) < width * height * 3:
        raise ValueError("not a PPM of 8-bit channels")
    return width, height, lambda x, y: tuple(body[(y * width + x) * 3:(y * width + x) * 3 + 3])


def changed_area(before, after, area):
    """The bounds (left, top, right, bottom) of what differs between two pictures of one size
    inside `area` (left, top, right, bottom, right and bottom outside it), every other pixel
    looked at; None where nothing does."""
    _, _, old = before
    _, _, new = after
    left, top, right, bottom = area
    changed = [(x, y) for y in range(top, bottom, 2) for x in range(left, right, 2) if old(x, y) != new(x, y)]
    if not changed:
        return None
    return (min(x for x, _ in changed), min(y for _, y in changed), max(x for x, _ in changed),
            max(y for _, y in changed))


def differing_share(before, after, area):
    """The share of the pixels inside `area` (left, top, right, bottom, right and bottom
    included) that differ between two pictures of one size, every other one looked at."""
    _, _, old = before
    _, _, new = after
    left, top, right, bottom = area
    looked = [(x, y) for y in range(top, bottom + 1, 2) for x in range(left, right + 1, 2)]
    return sum(1 for x, y in looked if old(x, y) != new(x, y)) / max(1, len(looked))
