// Packed device-independent bitmaps held in global memory: a BITMAPINFOHEADER, its colour
// table, then the rows.
#pragma once

#include <windows.h>

// Draws the whole DIB stretched into (x, y, width, height) with the raster operation. 0, and
// nothing drawn, for a null handle or a block too short for the header, colours and rows it
// describes.
BOOL DrawDib(HDC dc, int x, int y, int width, int height, HGLOBAL dib, DWORD rop);
