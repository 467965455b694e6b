"""The program-pictures tool's conversion of an xwd dump into PNG, on small made-up dumps."""

import importlib.util
import struct
import unittest
import zlib
from pathlib import Path

TOOL = Path(__file__).resolve().parents[2] / "tools" / "program-pictures.py"
spec = importlib.util.spec_from_file_location("program_pictures", TOOL)
program_pictures = importlib.util.module_from_spec(spec)
spec.loader.exec_module(program_pictures)


def make_xwd(pixels, width, byte_order=0, bits_per_pixel=32, visual_class=4, colours=0, pad=0):
    """A version-7 ZPixmap dump of the rows of (r, g, b) pixels, as xwd writes it."""
    step = bits_per_pixel // 8
    bytes_per_line = width * step + pad
    name = b"VornNet Linkora\0"
    header_size = 100 + len(name)
    fields = [header_size, 7, 2, 24, width, len(pixels), 0, byte_order, 32, byte_order, 32, bits_per_pixel,
              bytes_per_line, visual_class, 0xFF0000, 0x00FF00, 0x0000FF, 8, 256, colours, width, len(pixels), 0, 0, 0]
    data = bytearray()
    for row in pixels:
        for r, g, b in row:
            value = ((r << 16) | (g << 8) | b) & ((1 << bits_per_pixel) - 1)
            data += value.to_bytes(step, "little" if byte_order == 0 else "big")
        data += b"\0" * pad
    return struct.pack(">25I", *fields) + name + b"\0" * (12 * colours) + bytes(data)


def read_png(png):
    """(width, height, rows of RGB bytes) of an unfiltered 8-bit RGB PNG, checking every CRC."""
    assert png[:8] == b"\x89PNG\r\n\x1a\n"
    at, chunks = 8, {}
    while at < len(png):
        length = struct.unpack(">I", png[at:at + 4])[0]
        kind, data = png[at + 4:at + 8], png[at + 8:at + 8 + length]
        crc = struct.unpack(">I", png[at + 8 + length:at + 12 + length])[0]
        assert crc == zlib.crc32(kind + data) & 0xFFFFFFFF, kind
        chunks[kind] = chunks.get(kind, b"") + data
        at += 12 + length
    width, height, depth, colour_type = struct.unpack(">IIBB", chunks[b"IHDR"][:10])
    assert (depth, colour_type) == (8, 2)
    raw = zlib.decompress(chunks[b"IDAT"])
    stride = 1 + 3 * width
    rows = [raw[y * stride:(y + 1) * stride] for y in range(height)]
    assert all(row[0] == 0 for row in rows)
    return width, height, [row[1:] for row in rows]


class XwdToPng(unittest.TestCase):
    PIXELS = [[(255, 0, 0), (0, 255, 0), (0, 0, 255)],
              [(1, 2, 3), (250, 128, 7), (255, 255, 255)]]

    def test_true_colour_dumps_keep_every_pixel(self):
        expected = [bytes(channel for pixel in row for channel in pixel) for row in self.PIXELS]
        for name, options in [("32 bits, LSB first", {}), ("32 bits, MSB first", {"byte_order": 1}),
                              ("24 bits", {"bits_per_pixel": 24}), ("padded lines", {"pad": 4}),
                              ("a colour map before the pixels", {"colours": 3}),
                              ("direct colour", {"visual_class": 5})]:
            with self.subTest(name):
                png = program_pictures.xwd_to_png(make_xwd(self.PIXELS, 3, **options))
                self.assertEqual(read_png(png), (3, 2, expected))

    def test_a_dump_it_cannot_read_is_refused(self):
        for name, options in [("pseudo colour", {"visual_class": 3}), ("16 bits", {"bits_per_pixel": 16})]:
            with self.subTest(name):
                with self.assertRaises(ValueError):
                    program_pictures.xwd_to_png(make_xwd(self.PIXELS, 3, **options))


if __name__ == "__main__":
    unittest.main()
