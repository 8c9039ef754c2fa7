#!/usr/bin/env python3
"""Draws the program's icon: a squared exercise sheet with a folded corner, a large
division sign and a red decimal comma.

One description of the picture, on a 32 x 32 grid, gives every rendering:

  ui/icons/decimal-division-test.png        32 x 32, indexed colour, 16-colour palette
  ui/icons/program_icon.h                   the same 32 x 32 pixels as C++ data, built into the
                                            program so that start-up decodes no image
  ui/icons/decimal-division-test.svg        the same shapes as SVG
  packaging/icons/decimal-division-test-N.png  N = 16, 24, 48, 64, 128, 256, true colour with
                                            alpha

Only the standard library is used, so the files can be made again anywhere:

  python3 packaging/icons/make-icons.py            write the files
  python3 packaging/icons/make-icons.py --check    compare the committed files with what
                                                   this script draws; exit 1 on a difference
"""

import argparse
import math
import struct
import sys
import zlib
from pathlib import Path

# No byte code beside the sources, which the build reads in place.
sys.dont_write_bytecode = True
import png_file  # noqa: E402

ROOT = Path(__file__).resolve().parents[2]
NAME = "decimal-division-test"
LARGE_SIZES = (16, 24, 48, 64, 128, 256)

# Colours of the picture (RGB).
OUTLINE = (0x4A, 0x5A, 0x70)
PAPER = (0xFF, 0xFF, 0xFF)
GRID = (0xB4, 0xCE, 0xEC)
FOLD = (0xD8, 0xE0, 0xEA)
INK = (0x1B, 0x3C, 0x8E)
RED = (0xD3, 0x22, 0x2A)

# The 32 x 32 rendering's palette: the picture's colours, a few blends that smooth the round
# edges, and full transparency. The smoothing samples are mapped to the nearest entry.
PALETTE = [
    (0, 0, 0, 0),
    OUTLINE + (255,),
    PAPER + (255,),
    GRID + (255,),
    FOLD + (255,),
    INK + (255,),
    RED + (255,),
    (0x8D, 0x9D, 0xC6, 255),  # ink on paper, half
    (0x55, 0x6F, 0xAE, 255),  # ink on paper, three quarters
    (0xC6, 0xCE, 0xE3, 255),  # ink on paper, quarter
    (0xE9, 0x90, 0x94, 255),  # red on paper, half
    (0xDD, 0x59, 0x5F, 255),  # red on paper, three quarters
    (0xF4, 0xC8, 0xCA, 255),  # red on paper, quarter
    (0x4A, 0x5A, 0x70, 128),  # outline, half covered (round corners)
]
assert len(PALETTE) <= 16


# --- shapes, in the 32 x 32 grid; each can tell whether a point lies inside it and write
# itself as SVG --------------------------------------------------------------------------


class Rect:
    def __init__(self, x0, y0, x1, y1, radius=0.0):
        self.x0, self.y0, self.x1, self.y1, self.r = x0, y0, x1, y1, radius

    def contains(self, x, y):
        if not (self.x0 <= x < self.x1 and self.y0 <= y < self.y1):
            return False
        r = self.r
        if r <= 0:
            return True
        cx = min(max(x, self.x0 + r), self.x1 - r)
        cy = min(max(y, self.y0 + r), self.y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r

    def svg(self):
        rounding = f' rx="{fmt(self.r)}"' if self.r > 0 else ""
        return (
            f'<rect x="{fmt(self.x0)}" y="{fmt(self.y0)}" width="{fmt(self.x1 - self.x0)}" '
            f'height="{fmt(self.y1 - self.y0)}"{rounding}'
        )


class Circle:
    def __init__(self, cx, cy, r):
        self.cx, self.cy, self.r = cx, cy, r

    def contains(self, x, y):
        return (x - self.cx) ** 2 + (y - self.cy) ** 2 <= self.r * self.r

    def svg(self):
        return f'<circle cx="{fmt(self.cx)}" cy="{fmt(self.cy)}" r="{fmt(self.r)}"'


class Polygon:
    def __init__(self, *points):
        self.points = points

    def contains(self, x, y):
        inside = False
        pts = self.points
        for i, (xa, ya) in enumerate(pts):
            xb, yb = pts[i - 1]
            if (ya > y) != (yb > y) and x < xa + (y - ya) * (xb - xa) / (yb - ya):
                inside = not inside
        return inside

    def svg(self):
        return '<polygon points="' + " ".join(f"{fmt(x)},{fmt(y)}" for x, y in self.points) + '"'


class Clipped:
    """The union of some shapes, cut to the inside of another."""

    def __init__(self, clip, clip_id, *parts):
        self.clip, self.clip_id, self.parts = clip, clip_id, parts

    def contains(self, x, y):
        return self.clip.contains(x, y) and any(p.contains(x, y) for p in self.parts)


def fmt(value):
    text = f"{value:.3f}".rstrip("0").rstrip(".")
    return text if text != "-0" else "0"


# The sheet: its outline, with the top right corner folded down.
SQRT2 = math.sqrt(2.0)
SHEET = Polygon((4, 2), (22, 2), (28, 8), (28, 30), (4, 30))
PAGE = Polygon((5, 3), (23 - SQRT2, 3), (27, 7 + SQRT2), (27, 29), (5, 29))
GRID_LINES = Clipped(
    PAGE,
    "page",
    *[Rect(x, 3, x + 1, 29) for x in (9, 13, 17, 21, 25)],
    *[Rect(5, y, 27, y + 1) for y in (6, 10, 14, 18, 22, 26)],
)
FOLD_FILL = Polygon((23, 3 + SQRT2), (23, 8), (28 - SQRT2, 8))

PICTURE = [
    (SHEET, OUTLINE),
    (PAGE, PAPER),
    (GRID_LINES, GRID),
    (FOLD_FILL, FOLD),
    (Rect(22, 2, 23, 9), OUTLINE),
    (Rect(22, 8, 28, 9), OUTLINE),
    # The division sign.
    (Circle(15, 9, 2.3), INK),
    (Rect(7, 14, 23, 17, 0.5), INK),
    (Circle(15, 22, 2.3), INK),
    # The decimal comma.
    (Circle(23, 23.5, 2.1), RED),
    (Polygon((22.6, 25.4), (25.1, 23.9), (23.0, 28.8), (20.8, 28.8)), RED),
]


# --- drawing --------------------------------------------------------------------------------


def render(size, samples):
    """Returns rows of (r, g, b, a) floats in 0..1 for a size x size picture."""
    scale = 32.0 / size
    offsets = [(i + 0.5) / samples for i in range(samples)]
    weight = 1.0 / (samples * samples)
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for oy in offsets:
                y = (py + oy) * scale
                for ox in offsets:
                    x = (px + ox) * scale
                    colour = None
                    for shape, fill in PICTURE:
                        if shape.contains(x, y):
                            colour = fill
                    if colour is not None:
                        acc[0] += colour[0] / 255.0 * weight
                        acc[1] += colour[1] / 255.0 * weight
                        acc[2] += colour[2] / 255.0 * weight
                        acc[3] += weight
            row.append(acc)
        rows.append(row)
    return rows


def nearest_entry(pixel):
    r, g, b, a = pixel
    if a < 0.25:
        return 0
    # Compare premultiplied colours, so that a half-covered corner finds the half-transparent
    # entry.
    best, best_distance = 0, None
    for index, (pr, pg, pb, pa) in enumerate(PALETTE):
        pa_f = pa / 255.0
        distance = (
            (r - pr / 255.0 * pa_f) ** 2
            + (g - pg / 255.0 * pa_f) ** 2
            + (b - pb / 255.0 * pa_f) ** 2
            + 2.0 * (a - pa_f) ** 2
        )
        if best_distance is None or distance < best_distance:
            best, best_distance = index, distance
    return best


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(width, height, colour_type, bit_depth, raw_rows, extra=b""):
    header = struct.pack(">IIBBBBB", width, height, bit_depth, colour_type, 0, 0, 0)
    raw = b"".join(b"\x00" + row for row in raw_rows)
    return (
        b"\x89PNG\r\n\x1a\n"
        + chunk(b"IHDR", header)
        + extra
        + chunk(b"IDAT", zlib.compress(raw, 9))
        + chunk(b"IEND", b"")
    )


def indexed_rows():
    """The 32 x 32 rendering as rows of palette indices."""
    return [[nearest_entry(p) for p in row] for row in render(32, 4)]


def indexed_png():
    raw_rows = []
    for indices in indexed_rows():
        raw_rows.append(bytes((indices[i] << 4) | indices[i + 1] for i in range(0, 32, 2)))
    palette = b"".join(bytes(entry[:3]) for entry in PALETTE)
    alpha = bytes(entry[3] for entry in PALETTE)
    alpha = alpha.rstrip(b"\xff")
    extra = chunk(b"PLTE", palette) + chunk(b"tRNS", alpha)
    return png(32, 32, 3, 4, raw_rows, extra)


def truecolour_png(size):
    rows = render(size, 4)
    raw_rows = []
    for row in rows:
        out = bytearray()
        for r, g, b, a in row:
            if a <= 0.0:
                out += b"\x00\x00\x00\x00"
                continue
            out += bytes(round(min(1.0, c / a) * 255) for c in (r, g, b)) + bytes((round(a * 255),))
        raw_rows.append(bytes(out))
    return png(size, size, 6, 8, raw_rows)


def cpp_header():
    """The 32 x 32 rendering as a palette and rows of hexadecimal palette indices."""
    lines = [
        "// Written by packaging/icons/make-icons.py from its drawing of the icon: edit that, not",
        "// this file. The same pixels as ui/icons/decimal-division-test.png.",
        "#pragma once",
        "",
        "#include <cstdint>",
        "",
        "namespace ProgramIcon {",
        "",
        "inline constexpr int Size = 32;",
        "",
        "// Straight (not premultiplied) ARGB.",
        "// clang-format off",
        "inline constexpr std::uint32_t Palette[16] = {",
    ]
    entries = PALETTE + [(0, 0, 0, 0)] * (16 - len(PALETTE))
    words = ["0x%02x%02x%02x%02x" % (a, r, g, b) for r, g, b, a in entries]
    for i in range(0, 16, 4):
        lines.append("    " + ", ".join(words[i : i + 4]) + ",")
    lines.append("};")
    lines.append("")
    lines.append("// Row by row from the top, one hexadecimal digit (an index into Palette) a pixel.")
    lines.append("inline constexpr char Rows[Size][Size + 1] = {")
    for indices in indexed_rows():
        lines.append('    "' + "".join("%x" % i for i in indices) + '",')
    lines.append("};")
    lines.append("// clang-format on")
    lines.append("")
    lines.append("} // namespace ProgramIcon")
    return ("\n".join(lines) + "\n").encode("utf-8")


def svg():
    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">',
        "  <title>Деление десятичных дробей</title>",
        "  <defs>",
        f'    <clipPath id="{GRID_LINES.clip_id}">{GRID_LINES.clip.svg()}/></clipPath>',
        "  </defs>",
    ]
    for shape, fill in PICTURE:
        colour = "#%02x%02x%02x" % fill
        if isinstance(shape, Clipped):
            lines.append(f'  <g clip-path="url(#{shape.clip_id})" fill="{colour}">')
            lines += [f"    {part.svg()}/>" for part in shape.parts]
            lines.append("  </g>")
        else:
            lines.append(f'  {shape.svg()} fill="{colour}"/>')
    lines.append("</svg>")
    return ("\n".join(lines) + "\n").encode("utf-8")


def outputs():
    yield ROOT / "ui" / "icons" / f"{NAME}.png", indexed_png
    yield ROOT / "ui" / "icons" / "program_icon.h", cpp_header
    yield ROOT / "ui" / "icons" / f"{NAME}.svg", svg
    for size in LARGE_SIZES:
        yield ROOT / "packaging" / "icons" / f"{NAME}-{size}.png", lambda s=size: truecolour_png(s)


# --- comparing ------------------------------------------------------------------------------


def png_content(data):
    """The chunks that decide what a PNG shows, with the pixel data decompressed, so that two
    builds of zlib that compress differently still compare equal."""
    if not data.startswith(png_file.SIGNATURE):
        return None
    content, idat = [], b""
    for kind, body in png_file.chunks(data):
        if kind == b"IDAT":
            idat += body
        elif kind in (b"IHDR", b"PLTE", b"tRNS"):
            content.append((kind, body))
    content.append((b"IDAT", zlib.decompress(idat)))
    return content


def same(path, expected):
    if not path.exists():
        return False
    actual = path.read_bytes()
    if path.suffix == ".png":
        return png_content(actual) == png_content(expected)
    return actual == expected


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="compare instead of writing")
    args = parser.parse_args()

    stale = []
    for path, make in outputs():
        data = make()
        if args.check:
            if not same(path, data):
                stale.append(path)
        else:
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_bytes(data)
            print(f"wrote {path.relative_to(ROOT)}")
    if stale:
        for path in stale:
            print(
                f"{path.relative_to(ROOT)} differs from what make-icons.py draws; "
                "run python3 packaging/icons/make-icons.py and commit the result",
                file=sys.stderr,
            )
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
