"""The PNG writer of the resource-drawing scripts: 8-bit RGBA, one filter byte a row."""
import struct
import zlib


def write_png(path, width, height, pixel, centres=True):
    """Writes pixel(x, y) -> (r, g, b, a) for every pixel, asked at the pixel's centre or, with
    centres False, at its top-left corner."""
    offset = 0.5 if centres else 0
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows += bytes(pixel(x + offset, y + offset))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)
