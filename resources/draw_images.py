#!/usr/bin/env python3
"""Draws Korva's icon and cursors and writes them as Windows 3.0 .ico and .cur files.

    python3 resources/draw_images.py      (writes korva.ico, zoom.cur and help.cur beside itself)

Each picture is a 32 x 32 grid of characters, one per pixel. Icon pixels are colour letters of the
16-colour VGA palette below, '.' transparent; cursor pixels are '#' black, 'o' white,
'.' transparent. The files are written field by field, little-endian: the directory, then one
uncompressed DIB per image (BITMAPINFOHEADER with twice the height, colour table, XOR bits and
the AND mask, rows bottom-up and padded to four bytes).
"""

import pathlib
import struct

# The 16 colours of the Windows 3.0 VGA palette, by letter.
PALETTE = [
    ("k", (0x00, 0x00, 0x00)),  # black
    ("r", (0x80, 0x00, 0x00)),  # dark red
    ("g", (0x00, 0x80, 0x00)),  # dark green
    ("y", (0x80, 0x80, 0x00)),  # dark yellow
    ("b", (0x00, 0x00, 0x80)),  # dark blue
    ("m", (0x80, 0x00, 0x80)),  # dark magenta
    ("c", (0x00, 0x80, 0x80)),  # dark cyan
    ("s", (0xC0, 0xC0, 0xC0)),  # light grey
    ("d", (0x80, 0x80, 0x80)),  # dark grey
    ("R", (0xFF, 0x00, 0x00)),  # red
    ("G", (0x00, 0xFF, 0x00)),  # green
    ("Y", (0xFF, 0xFF, 0x00)),  # yellow
    ("B", (0x00, 0x00, 0xFF)),  # blue
    ("M", (0xFF, 0x00, 0xFF)),  # magenta
    ("C", (0x00, 0xFF, 0xFF)),  # cyan
    ("w", (0xFF, 0xFF, 0xFF)),  # white
]
INDEX = {letter: i for i, (letter, _) in enumerate(PALETTE)}

# The program's icon: a drawing sheet with a rectangle, a circle and a line joined to a small
# table of records.
KORVA_ICON = [
    "................................",
    "..kkkkkkkkkkkkkkkkkkkkkkkkkkkk..",
    "..kwwwwwwwwwwwwwwwwwwwwwwwwwwk..",
    "..kwwwwwwwwwwwwwwwwwwwwwwwwwwk..",
    "..kwwBBBBBBBBBBwwwwwRRRRwwwwwk..",
    "..kwwBCCCCCCCCBwwwRRwwwwRRwwwk..",
    "..kwwBCCCCCCCCBwwRwwwwwwwwRwwk..",
    "..kwwBCCCCCCCCBwRwwwwwwwwwwRwk..",
    "..kwwBCCCCCCCCBwRwwwwwwwwwwRwk..",
    "..kwwBCCCCCCCCBwRwwwwwwwwwwRwk..",
    "..kwwBCCCCCCCCBwRwwwwwwwwwwRwk..",
    "..kwwBBBBBBBBBBwwRwwwwwwwwRwwk..",
    "..kwwwwwwdwwwwwwwwRRwwwwRRwwwk..",
    "..kwwwwwwdwwwwwwwwwwRRRRwwwwwk..",
    "..kwwwwwwdwwwwwwwwwwwwdwwwwwwk..",
    "..kwwwwwwdwwwwwwwwwwwwdwwwwwwk..",
    "..kwwwwwwddddddddddddddwwwwwwk..",
    "..kwwwwwwwwwwwwdwwwwwwwwwwwwwk..",
    "..kwwwwwwwwwwwwdwwwwwwwwwwwwwk..",
    "..kwwkkkkkkkkkkkkkkkkkkkkkwwwk..",
    "..kwwkbbbbbbbbbbbbbbbbbbbkwwwk..",
    "..kwwkkkkkkkkkkkkkkkkkkkkkwwwk..",
    "..kwwkYYYYYkwwwwwwkwwwwwwkwwwk..",
    "..kwwkkkkkkkkkkkkkkkkkkkkkwwwk..",
    "..kwwkYYYYYkwwwwwwkwwwwwwkwwwk..",
    "..kwwkkkkkkkkkkkkkkkkkkkkkwwwk..",
    "..kwwkYYYYYkwwwwwwkwwwwwwkwwwk..",
    "..kwwkkkkkkkkkkkkkkkkkkkkkwwwk..",
    "..kwwwwwwwwwwwwwwwwwwwwwwwwwwk..",
    "..kwwwwwwwwwwwwwwwwwwwwwwwwwwk..",
    "..kkkkkkkkkkkkkkkkkkkkkkkkkkkk..",
    "................................",
]

# The Zoom Area cursor: a magnifying glass; the hotspot is the centre of the lens.
ZOOM_CURSOR = [
    "......#####.....................",
    "....##ooooo##...................",
    "...#ooooooooo#..................",
    "..#ooooooooooo#.................",
    "..#ooooo#ooooo#.................",
    ".#oooooo#oooooo#................",
    ".#oooooo#oooooo#................",
    ".#ooo#######ooo#................",
    ".#oooooo#oooooo#................",
    ".#oooooo#oooooo#................",
    "..#ooooo#ooooo#.................",
    "..#ooooooooooo###...............",
    "...#ooooooooo#o##...............",
    "....##ooooo##ooo##..............",
    "......#####...#ooo##............",
    "...............#ooo##...........",
    "................#ooo##..........",
    ".................#ooo##.........",
    "..................#ooo#.........",
    "...................#o#..........",
    "....................#...........",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
]
ZOOM_HOTSPOT = (8, 7)

# The help-mode cursor: the arrow with a question mark; the hotspot is the arrow's tip.
HELP_CURSOR = [
    "#...............................",
    "##..............................",
    "#o#.............................",
    "#oo#............................",
    "#ooo#...........................",
    "#oooo#..........................",
    "#ooooo#.........................",
    "#oooooo#........................",
    "#ooooooo#..........#####........",
    "#oooooooo#........#ooooo#.......",
    "#ooooo#####......#oo###oo#......",
    "#oo#oo#..........#o#...#o#......",
    "#o#.#oo#..........#....#o#......",
    "##..#oo#..............#oo#......",
    "#....#oo#............#oo#.......",
    ".....#oo#...........#oo#........",
    "......#oo#..........#o#.........",
    "......#oo#..........#o#.........",
    ".......##...........###.........",
    "....................#o#.........",
    "....................###.........",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
]
HELP_HOTSPOT = (0, 0)

SIZE = 32


def row_bytes(width, bits):
    return ((width * bits + 31) // 32) * 4


def pack_rows(picture, bits, value_of):
    """The rows of the picture bottom-up, `bits` per pixel, each padded to four bytes."""
    out = bytearray()
    for line in reversed(picture):
        row = bytearray(row_bytes(SIZE, bits))
        for x, ch in enumerate(line):
            value = value_of(ch)
            bit = x * bits
            row[bit // 8] |= value << (8 - bits - bit % 8)
        out += row
    return bytes(out)


def dib(picture, bits, colours, value_of):
    header = struct.pack(
        "<IiiHHIIiiII",
        40,  # header size
        SIZE,  # width
        SIZE * 2,  # height: XOR image and AND mask stacked
        1,  # planes
        bits,
        0,  # uncompressed
        row_bytes(SIZE, bits) * SIZE + row_bytes(SIZE, 1) * SIZE,
        0,
        0,
        0,
        0,
    )
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in colours)
    xor_bits = pack_rows(picture, bits, value_of)
    and_bits = pack_rows(picture, 1, lambda ch: 1 if ch == "." else 0)
    return header + table + xor_bits + and_bits


def check(picture, alphabet):
    assert len(picture) == SIZE, len(picture)
    for line in picture:
        assert len(line) == SIZE, line
        assert set(line) <= set(alphabet), line


def icon_file(picture):
    check(picture, "." + "".join(letter for letter, _ in PALETTE))
    image = dib(picture, 4, [rgb for _, rgb in PALETTE], lambda ch: 0 if ch == "." else INDEX[ch])
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def cursor_file(picture, hotspot):
    check(picture, ".#o")
    # XOR bit 1 is white (colour 1), 0 black; transparent pixels keep XOR 0 under AND 1.
    image = dib(picture, 1, [(0, 0, 0), (0xFF, 0xFF, 0xFF)], lambda ch: 1 if ch == "o" else 0)
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, hotspot[0], hotspot[1], len(image), 6 + 16)
    return directory + entry + image


def main():
    here = pathlib.Path(__file__).resolve().parent
    (here / "korva.ico").write_bytes(icon_file(KORVA_ICON))
    (here / "zoom.cur").write_bytes(cursor_file(ZOOM_CURSOR, ZOOM_HOTSPOT))
    (here / "help.cur").write_bytes(cursor_file(HELP_CURSOR, HELP_HOTSPOT))


if __name__ == "__main__":
    main()
