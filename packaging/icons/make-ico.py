#!/usr/bin/env python3
"""Packs the committed icon pictures into one Windows icon file:

    python3 make-ico.py OUT.ico PICTURE.png ...

The 16-colour indexed picture (32 x 32) becomes a classic 16-colour (4 bits per pixel) bitmap
entry, which every Windows shows, with a transparency mask from its palette's alpha. True-colour
pictures smaller than 48 x 48 (the title bar's, the taskbar's and the lists' sizes) become
32-bit bitmap entries with their alpha, which every reader of icons takes; larger ones are stored
as they are, as PNG entries (Windows Vista and later). Only the standard library is used.
"""

import struct
import sys

# No byte code beside the sources, which the build reads in place.
sys.dont_write_bytecode = True
from png_file import read_png  # noqa: E402


def sixteen_colour_entry(png_data):
    width, height, depth, colour_type, palette, alpha, rows = read_png(png_data)
    if colour_type != 3 or depth != 4 or len(palette) > 16:
        raise ValueError("the small picture must be a 16-colour indexed PNG")
    palette = palette + [(0, 0, 0)] * (16 - len(palette))
    opaque = [i >= len(alpha) or alpha[i] >= 128 for i in range(16)]
    # Transparent pixels take one transparent entry, made black: under a set mask bit the
    # screen shows through.
    clear = opaque.index(False) if False in opaque else 0
    palette[clear] = (0, 0, 0)
    # Rows bottom up; colour rows and mask rows each padded to four bytes.
    colour_rows, mask_rows = [], []
    for row in reversed(rows):
        indices = [(row[x // 2] >> (4 if x % 2 == 0 else 0)) & 0x0F for x in range(width)]
        indices = [i if opaque[i] else clear for i in indices]
        packed = bytes((indices[x] << 4) | indices[x + 1] for x in range(0, width, 2))
        colour_rows.append(packed + b"\x00" * (-len(packed) % 4))
        bits = 0
        mask = bytearray()
        for x, i in enumerate(indices):
            bits = (bits << 1) | (0 if opaque[i] else 1)
            if x % 8 == 7:
                mask.append(bits)
                bits = 0
        mask_rows.append(bytes(mask) + b"\x00" * (-len(mask) % 4))
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    colours = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    image = header + colours + b"".join(colour_rows) + b"".join(mask_rows)
    return width, height, 16, 4, image


def truecolour_entry(png_data):
    width, height, depth, colour_type, _, _, rows = read_png(png_data)
    if colour_type != 6 or depth != 8:
        raise ValueError("a small true-colour picture must be 8-bit RGBA")
    # Rows bottom up, BGRA; the mask (all zero: the alpha decides) padded to four bytes a row.
    pixels = b"".join(
        bytes(row[x + i] for x in range(0, 4 * width, 4) for i in (2, 1, 0, 3))
        for row in reversed(rows)
    )
    mask = b"\x00" * (((width + 31) // 32) * 4 * height)
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    return width, height, 0, 32, header + pixels + mask


def png_entry(png_data):
    width, height = struct.unpack(">II", png_data[16:24])
    return width, height, 0, 32, png_data


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    out, entries = sys.argv[1], []
    for path in sys.argv[2:]:
        data = open(path, "rb").read()
        width, colour_type = struct.unpack(">I", data[16:20])[0], data[25]
        if colour_type == 3:
            entries.append(sixteen_colour_entry(data))
        elif width < 48:
            entries.append(truecolour_entry(data))
        else:
            entries.append(png_entry(data))
    entries.sort(key=lambda entry: (entry[0], entry[3]))

    directory = struct.pack("<HHH", 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    images = b""
    for width, height, colours, bits, image in entries:
        directory += struct.pack(
            "<BBBBHHII", width % 256, height % 256, colours, 0, 1, bits, len(image), offset
        )
        offset += len(image)
        images += image
    with open(out, "wb") as f:
        f.write(directory + images)
    return 0


if __name__ == "__main__":
    sys.exit(main())
