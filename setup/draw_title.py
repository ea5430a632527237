#!/usr/bin/env python3
"""Draws the installer's title picture and writes it as a Windows 3.0 bitmap file.

    python3 setup/draw_title.py      (writes korvabit.bmp beside itself)

350 x 150 pixels, 4 bits a pixel with the 16-colour VGA palette: the word KORVA in block
letters over a band, on the black of the installer's window. Written field by field,
little-endian: BITMAPFILEHEADER, BITMAPINFOHEADER, the colour table, rows bottom-up padded to
four bytes.
"""

import pathlib
import struct

W, H = 350, 150
VGA = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
       (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
       (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
BLACK, BLUE, CYAN, YELLOW, WHITE = 0, 4, 14, 11, 15

LETTERS = {
    "K": ["#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "V": ["#...#", "#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."],
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
}

pixels = [[BLACK] * W for _ in range(H)]
for y in range(100, 112):
    for x in range(10, W - 10):
        pixels[y][x] = BLUE if (x // 6 + y // 6) % 2 else CYAN
scale, x0, y0 = 10, 25, 20
for i, ch in enumerate("KORVA"):
    for row, line in enumerate(LETTERS[ch]):
        for col, c in enumerate(line):
            if c == "#":
                for dy in range(scale):
                    for dx in range(scale - 1):
                        pixels[y0 + row * scale + dy][x0 + i * 62 + col * scale + dx] = YELLOW
for y in range(120, 124):
    for x in range(25, 325):
        pixels[y][x] = WHITE

stride = ((W * 4 + 31) // 32) * 4
rows = b""
for y in reversed(range(H)):
    row = bytearray()
    for x in range(0, W, 2):
        hi = pixels[y][x]
        lo = pixels[y][x + 1] if x + 1 < W else 0
        row.append((hi << 4) | lo)
    rows += bytes(row) + bytes(stride - len(row))
palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in VGA)
info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 4, 0, len(rows), 0, 0, 16, 0)
offset = 14 + len(info) + len(palette)
header = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
pathlib.Path(__file__).with_name("korvabit.bmp").write_bytes(header + info + palette + rows)
