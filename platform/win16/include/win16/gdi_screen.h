// The screen of our Windows 3.0 layer and the GDI services USER and the display backends use.
//
// There is one screen: a 24-bit framebuffer for the whole desktop (1024 x 768 until
// SetScreenSize changes it). USER makes a DC for a window's area with CreateScreenDC: device
// coordinates of that DC start at the window's client origin on the screen, and drawing is
// clipped to the visible region USER gives (and to the DC's own clip region on top of it).
// Backends and the testing API read the pixels with ScreenPixel or ScreenRow and learn what
// changed from TakeScreenDirty.
#pragma once

#include <win16/types.h>

#include <span>

namespace win16::gdi {

// Resizes the screen and clears it to black; the whole screen becomes dirty. 0 for sizes
// outside 1..4096.
BOOL SetScreenSize(int width, int height);
SIZE GetScreenSize();

// The screen's colour at (x, y), CLR_INVALID outside.
COLORREF ScreenPixel(int x, int y);
// One row of the screen, one COLORREF (0x00BBGGRR) per pixel; empty outside.
std::span<const DWORD> ScreenRow(int y);
// The bounding rectangle of everything drawn on the screen since the last call (empty when
// nothing was), and starts a new record.
RECT TakeScreenDirty();

// A DC on the screen whose device origin is `origin` (screen coordinates) and whose drawing is
// limited to `visible` (a region in screen coordinates; copied; null means the whole screen).
// Released with DeleteDC.
HDC CreateScreenDC(POINT origin, HRGN visible);
// Moves a screen DC's device origin or replaces its visible region (for the paint update
// region, or when windows move); 0 for a DC that is not on the screen.
BOOL SetScreenDCOrigin(HDC dc, POINT origin);
BOOL SetScreenDCVisibleRegion(HDC dc, HRGN visible);

}  // namespace win16::gdi
