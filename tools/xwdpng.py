"""An xwd dump of a window turned into a PNG file, without an image library."""

import struct
import zlib


def xwd_to_png(xwd):
    """Converts a true-colour ZPixmap dump of xwd into PNG bytes (RGB, 8 bits a channel)."""
    fields = struct.unpack(">25I", xwd[:100])
    header_size, version, pixmap_format = fields[0], fields[1], fields[2]
    width, height, byte_order = fields[4], fields[5], fields[7]
    bits_per_pixel, bytes_per_line, visual_class = fields[11], fields[12], fields[13]
    masks = fields[14:17]
    colours = fields[19]
    if version != 7 or pixmap_format != 2 or visual_class not in (4, 5) or bits_per_pixel not in (24, 32):
        raise ValueError("not a true-colour ZPixmap dump (format %d, visual %d, %d bits)"
                         % (pixmap_format, visual_class, bits_per_pixel))
    pixels = xwd[header_size + 12 * colours:]
    step = bits_per_pixel // 8
    endian = "little" if byte_order == 0 else "big"
    shifts = [(mask & -mask).bit_length() - 1 for mask in masks]
    rows = bytearray()
    for y in range(height):
        line = pixels[y * bytes_per_line:(y + 1) * bytes_per_line]
        rows.append(0)  # no filter
        for x in range(width):
            value = int.from_bytes(line[x * step:(x + 1) * step], endian)
            rows.extend(((value & mask) >> shift) & 0xFF for mask, shift in zip(masks, shifts))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def xwd_pixels(xwd):
    """(width, height, pixel(x, y) -> (r, g, b)) of a true-colour ZPixmap dump of xwd."""
    fields = struct.unpack(">25I", xwd[:100])
    header_size, width, height, byte_order = fields[0], fields[4], fields[5], fields[7]
    bits_per_pixel, bytes_per_line, masks, colours = fields[11], fields[12], fields[14:17], fields[19]
    pixels = xwd[header_size + 12 * colours:]
    step = bits_per_pixel // 8
    endian = "little" if byte_order == 0 else "big"
    shifts = [(mask & -mask).bit_length() - 1 for mask in masks]

    def pixel(x, y):
        offset = y * bytes_per_line + x * step
        value = int.from_bytes(pixels[offset:offset + step], endian)
        return tuple(((value & mask) >> shift) & 0xFF for mask, shift in zip(masks, shifts))

    return width, height, pixel
