// Packed device-independent bitmaps held in global memory: a BITMAPINFOHEADER, its colour
// table, then the rows.
#pragma once

#include <windows.h>

// Draws the whole DIB stretched into (x, y, width, height) with the raster operation. 0, and
// nothing drawn, for a null handle or a block too short for the header, colours and rows it
// describes.
BOOL DrawDib(HDC dc, int x, int y, int width, int height, HGLOBAL dib, DWORD rop);

class DrawingObject;
struct DrawSettings;

// A packed DIB of the bitmap: `bitsPerPixel` bits a pixel (0: the bitmap's own), the image
// size taken from the driver (or worked out, times 3/2 with `oneAndHalf`), through `palette`
// (0: the default one). 0 for a null bitmap or when memory or GetDIBits fails.
HGLOBAL DibFromBitmap(HBITMAP bitmap, bool oneAndHalf, int bitsPerPixel, HPALETTE palette);

// The object drawn on white into width x height pixels of a bitmap like the display's, as a
// packed DIB; 0 on failure.
HGLOBAL RenderObjectToDib(DrawingObject& object, int width, int height,
                          const DrawSettings& settings);

// A packed 24-bit DIB of width x height pixels, `pixels` row by row from the top; 0 when memory
// fails or the counts do not match.
HGLOBAL DibFromPixels(const COLORREF* pixels, int width, int height);
// The DIB stretched over width x height pixels, read back row by row from the top into
// `pixels`; false (nothing written) for a DIB that cannot be drawn.
bool DibToPixels(HGLOBAL dib, int width, int height, COLORREF* pixels);
