#!/usr/bin/env python3
"""Turns a BDF bitmap font into a CMF font (version 2), optionally inside a FILE record.

    bdf_to_cmf.py SOURCE.bdf OUTPUT.cmf --name NAME --height ROWS --ascent ROWS
                  [--first 9] [--last 255] [--bold] [--italic] [--point-size N]
                  [--file-name PALM_05.CMF] [--advance CHAR=WIDTH ...]

Every character code first..last gets a table entry. Codes 0x80-0x9F take the
glyphs of the Unicode characters that Windows-1252 places there, every other
code the glyph of the same Unicode code point (a BDF in ISO 10646 encoding
serves best; an ISO 8859-1 one lacks the 0x80-0x9F glyphs). A code with no
glyph in the source gets width 0, which the CMF reader treats as "no glyph".

Each glyph cell is --height rows; the baseline lies --ascent rows below the
top. A glyph's advance is its BDF DWIDTH, widened where the ink reaches past it
(CMF glyphs never overlap); --advance overrides it, e.g. W=8, to match metrics
that laid-out forms rely on. Ink outside the cell (right of an overridden
advance, above the top or below the bottom) is cut, and the tool says how many
pixels it cut.
"""
import argparse
import struct
import sys

CP1252_HIGH = [0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
               0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
               0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178]


def read_bdf(path):
    """Glyphs by encoding: (advance, width, height, xoff, yoff, rows as (bits, bit count))."""
    glyphs = {}
    with open(path, encoding="latin-1") as f:
        lines = iter(f.read().splitlines())
    for line in lines:
        if not line.startswith("STARTCHAR"):
            continue
        encoding, advance, bbx, rows = -1, 0, (0, 0, 0, 0), []
        for line in lines:
            words = line.split()
            if not words:
                continue
            if words[0] == "ENCODING":
                encoding = int(words[1])
            elif words[0] == "DWIDTH":
                advance = int(words[1])
            elif words[0] == "BBX":
                bbx = tuple(int(w) for w in words[1:5])
            elif words[0] == "BITMAP":
                for line in lines:
                    if line.startswith("ENDCHAR"):
                        break
                    digits = line.strip() or "00"
                    rows.append((int(digits, 16), len(digits) * 4))
                break
        if encoding >= 0:
            w, h, xoff, yoff = bbx
            glyphs[encoding] = (advance, w, h, xoff, yoff, rows)
    return glyphs


def source_code(code):
    if 0x80 <= code <= 0x9F:
        return CP1252_HIGH[code - 0x80]
    return code


def render(glyph, advance, height, ascent, cut):
    """The glyph as `height` rows of `advance` booleans."""
    _, w, h, xoff, yoff, rows = glyph
    cell = [[False] * advance for _ in range(height)]
    top = ascent - (yoff + h)
    xoff = max(xoff, 0) if xoff >= 0 else 0
    for r in range(h):
        bits, row_bits = rows[r] if r < len(rows) else (0, 8)
        for c in range(w):
            if not bits >> (row_bits - 1 - c) & 1:
                continue
            x, y = xoff + c, top + r
            if 0 <= x < advance and 0 <= y < height:
                cell[y][x] = True
            else:
                cut[0] += 1
    return cell


def pack(cell, advance):
    data = bytearray()
    for row in cell:
        value = 0
        for x, ink in enumerate(row):
            if ink:
                value |= 1 << (7 - x % 8) << 8 * ((advance + 7) // 8 - 1 - x // 8)
        data += value.to_bytes((advance + 7) // 8, "big")
    return bytes(data)


def build_cmf(glyphs, args):
    count = args.last - args.first + 1
    overrides = {}
    for item in args.advance:
        char, width = item.rsplit("=", 1)
        overrides[ord(char) if len(char) == 1 else int(char, 0)] = int(width)
    table, bitmaps, cut = [], bytearray(), [0]
    for code in range(args.first, args.last + 1):
        glyph = glyphs.get(source_code(code)) if source_code(code) else None
        if glyph is None:
            table.append(0)
            continue
        # CMF glyphs cannot overlap their neighbours: the cell grows to hold all ink.
        advance = overrides.get(code, max(glyph[0], glyph[3] + glyph[1]) - min(glyph[3], 0))
        if not 0 < advance < 256:
            table.append(0)
            continue
        table.append(advance << 24 | len(bitmaps))
        bitmaps += pack(render(glyph, advance, args.height, args.ascent, cut), advance)
    if cut[0]:
        print(f"{args.output}: {cut[0]} ink pixels lay outside their cells and were cut", file=sys.stderr)
    style = (1 if args.bold else 0) | (2 if args.italic else 0)
    name = args.name.encode("latin-1")[:31].ljust(32, b"\0")
    header = struct.pack("<BBBBB3xIIII", 2, args.height, 0, args.point_size, style, count, args.first,
                         56, 56 + 4 * count) + name
    return header + b"".join(struct.pack("<I", e) for e in table) + bytes(bitmaps)


def wrap_file(cmf, file_name):
    name = file_name.encode("latin-1") + b"\0"
    name += b"\0" * (-len(name) % 4)
    if len(name) > 255:
        sys.exit("file name too long")
    total = 36 + len(name) + len(cmf)
    header = b"FILE" + bytes(8) + struct.pack("<IBBH", total, len(name), 0, 1) + bytes(16)
    return header + name + cmf


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("source")
    parser.add_argument("output")
    parser.add_argument("--name", required=True)
    parser.add_argument("--height", type=int, required=True)
    parser.add_argument("--ascent", type=int, required=True)
    parser.add_argument("--first", type=int, default=9)
    parser.add_argument("--last", type=int, default=255)
    parser.add_argument("--point-size", type=int, default=0)
    parser.add_argument("--bold", action="store_true")
    parser.add_argument("--italic", action="store_true")
    parser.add_argument("--file-name")
    parser.add_argument("--advance", action="append", default=[])
    args = parser.parse_args()
    if not 0 < args.height < 256 or not 0 <= args.ascent <= args.height:
        sys.exit("height must be 1..255 and ascent 0..height")
    if not 0 <= args.first <= args.last <= 0xFFFF:
        sys.exit("first and last must be character codes with first <= last")
    data = build_cmf(read_bdf(args.source), args)
    if args.file_name:
        data = wrap_file(data, args.file_name)
    with open(args.output, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
