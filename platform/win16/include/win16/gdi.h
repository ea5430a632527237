// GDI of our Windows 3.0 layer: device contexts, mapping, pens, brushes, regions, bitmaps and
// the drawing primitives, with Windows' pixel rules.
//
// Every device draws into a device-independent surface in memory: the screen is 24-bit RGB,
// bitmaps are 1, 4, 8 or 24 bits per pixel. The rules the program relies on:
// - Rectangles leave out their right and bottom edges; LineTo leaves out its end point.
// - Brush patterns (hatches and 8x8 pattern brushes) are aligned to the device origin of the DC:
//   device pixel (x, y) takes pattern cell ((x - orgX) & 7, (y - orgY) & 7).
// - The same call with the same state always sets the same pixels, and each primitive touches
//   each pixel once per part (fill, outline), so drawing twice with R2_NOTXORPEN or R2_XORPEN
//   restores what was there.
// - Logical coordinates are 16 bits. Logical to device: d = vOrg + (l - wOrg) * vExt / wExt and
//   device to logical: l = wOrg + (d - vOrg) * wExt / vExt, each quotient rounded to the nearest
//   integer with halves away from zero, the result truncated to 16 bits.
// Failures are status results (0, null handles), never exceptions.
#pragma once

#include <win16/types.h>

// ---- Colours -------------------------------------------------------------------------------

constexpr COLORREF PALETTERGB(BYTE r, BYTE g, BYTE b) {
    return 0x02000000u | RGB(r, g, b);
}
constexpr COLORREF PALETTEINDEX(WORD i) {
    return 0x01000000u | i;
}

// ---- Device capabilities (GetDeviceCaps indexes) -------------------------------------------

inline constexpr int DRIVERVERSION = 0;
inline constexpr int TECHNOLOGY = 2;
inline constexpr int HORZSIZE = 4;
inline constexpr int VERTSIZE = 6;
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;
inline constexpr int PLANES = 14;
inline constexpr int NUMBRUSHES = 16;
inline constexpr int NUMPENS = 18;
inline constexpr int NUMMARKERS = 20;
inline constexpr int NUMFONTS = 22;
inline constexpr int NUMCOLORS = 24;
inline constexpr int PDEVICESIZE = 26;
inline constexpr int CURVECAPS = 28;
inline constexpr int LINECAPS = 30;
inline constexpr int POLYGONALCAPS = 32;
inline constexpr int TEXTCAPS = 34;
inline constexpr int CLIPCAPS = 36;
inline constexpr int RASTERCAPS = 38;
inline constexpr int ASPECTX = 40;
inline constexpr int ASPECTY = 42;
inline constexpr int ASPECTXY = 44;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;
inline constexpr int SIZEPALETTE = 104;
inline constexpr int NUMRESERVED = 106;
inline constexpr int COLORRES = 108;

inline constexpr int DT_PLOTTER = 0;
inline constexpr int DT_RASDISPLAY = 1;
inline constexpr int DT_RASPRINTER = 2;
inline constexpr int DT_METAFILE = 5;

inline constexpr int RC_BITBLT = 0x0001;
inline constexpr int RC_BANDING = 0x0002;
inline constexpr int RC_SCALING = 0x0004;
inline constexpr int RC_BITMAP64 = 0x0008;
inline constexpr int RC_GDI20_OUTPUT = 0x0010;
inline constexpr int RC_DI_BITMAP = 0x0080;
inline constexpr int RC_PALETTE = 0x0100;
inline constexpr int RC_DIBTODEV = 0x0200;
inline constexpr int RC_BIGFONT = 0x0400;
inline constexpr int RC_STRETCHBLT = 0x0800;
inline constexpr int RC_FLOODFILL = 0x1000;
inline constexpr int RC_STRETCHDIB = 0x2000;

// ---- Mapping modes -------------------------------------------------------------------------

inline constexpr int MM_TEXT = 1;
inline constexpr int MM_LOMETRIC = 2;
inline constexpr int MM_HIMETRIC = 3;
inline constexpr int MM_LOENGLISH = 4;
inline constexpr int MM_HIENGLISH = 5;
inline constexpr int MM_TWIPS = 6;
inline constexpr int MM_ISOTROPIC = 7;
inline constexpr int MM_ANISOTROPIC = 8;

// ---- Raster operations ---------------------------------------------------------------------

inline constexpr int R2_BLACK = 1;
inline constexpr int R2_NOTMERGEPEN = 2;
inline constexpr int R2_MASKNOTPEN = 3;
inline constexpr int R2_NOTCOPYPEN = 4;
inline constexpr int R2_MASKPENNOT = 5;
inline constexpr int R2_NOT = 6;
inline constexpr int R2_XORPEN = 7;
inline constexpr int R2_NOTMASKPEN = 8;
inline constexpr int R2_MASKPEN = 9;
inline constexpr int R2_NOTXORPEN = 10;
inline constexpr int R2_NOP = 11;
inline constexpr int R2_MERGENOTPEN = 12;
inline constexpr int R2_COPYPEN = 13;
inline constexpr int R2_MERGEPENNOT = 14;
inline constexpr int R2_MERGEPEN = 15;
inline constexpr int R2_WHITE = 16;

// Ternary raster operations: bits 16..23 are the truth table over pattern (0xF0), source
// (0xCC) and destination (0xAA); every one of the 256 tables works.
inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr DWORD SRCPAINT = 0x00EE0086;
inline constexpr DWORD SRCAND = 0x008800C6;
inline constexpr DWORD SRCINVERT = 0x00660046;
inline constexpr DWORD SRCERASE = 0x00440328;
inline constexpr DWORD NOTSRCCOPY = 0x00330008;
inline constexpr DWORD NOTSRCERASE = 0x001100A6;
inline constexpr DWORD MERGECOPY = 0x00C000CA;
inline constexpr DWORD MERGEPAINT = 0x00BB0226;
inline constexpr DWORD PATCOPY = 0x00F00021;
inline constexpr DWORD PATPAINT = 0x00FB0A09;
inline constexpr DWORD PATINVERT = 0x005A0049;
inline constexpr DWORD DSTINVERT = 0x00550009;
inline constexpr DWORD BLACKNESS = 0x00000042;
inline constexpr DWORD WHITENESS = 0x00FF0062;

// ---- Modes ---------------------------------------------------------------------------------

inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;
inline constexpr int ALTERNATE = 1;
inline constexpr int WINDING = 2;
inline constexpr int BLACKONWHITE = 1;
inline constexpr int WHITEONBLACK = 2;
inline constexpr int COLORONCOLOR = 3;

// ---- Objects -------------------------------------------------------------------------------

inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DASH = 1;
inline constexpr int PS_DOT = 2;
inline constexpr int PS_DASHDOT = 3;
inline constexpr int PS_DASHDOTDOT = 4;
inline constexpr int PS_NULL = 5;
inline constexpr int PS_INSIDEFRAME = 6;

inline constexpr int BS_SOLID = 0;
inline constexpr int BS_NULL = 1;
inline constexpr int BS_HOLLOW = BS_NULL;
inline constexpr int BS_HATCHED = 2;
inline constexpr int BS_PATTERN = 3;
inline constexpr int BS_DIBPATTERN = 5;

inline constexpr int HS_HORIZONTAL = 0;  // -----
inline constexpr int HS_VERTICAL = 1;    // |||||
inline constexpr int HS_FDIAGONAL = 2;   // \\\\\ (top left to bottom right)
inline constexpr int HS_BDIAGONAL = 3;   // ///// (bottom left to top right)
inline constexpr int HS_CROSS = 4;       // +++++
inline constexpr int HS_DIAGCROSS = 5;   // xxxxx

inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int HOLLOW_BRUSH = NULL_BRUSH;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;
inline constexpr int OEM_FIXED_FONT = 10;
inline constexpr int ANSI_FIXED_FONT = 11;
inline constexpr int ANSI_VAR_FONT = 12;
inline constexpr int SYSTEM_FONT = 13;
inline constexpr int DEVICE_DEFAULT_FONT = 14;
inline constexpr int DEFAULT_PALETTE = 15;
inline constexpr int SYSTEM_FIXED_FONT = 16;

// GetObject records with the fields of Windows 3.0; GetObject copies at most `size` bytes.
struct LOGPEN {
    WORD lopnStyle = 0;
    POINT lopnWidth;
    COLORREF lopnColor = 0;
};
struct LOGBRUSH {
    WORD lbStyle = 0;
    COLORREF lbColor = 0;
    // The hatch style for BS_HATCHED; the bitmap handle's value for BS_PATTERN.
    DWORD lbHatch = 0;
};
struct BITMAP {
    std::int16_t bmType = 0;
    std::int16_t bmWidth = 0;
    std::int16_t bmHeight = 0;
    std::int16_t bmWidthBytes = 0;  // bytes per row of the device-dependent bits, even
    BYTE bmPlanes = 1;
    BYTE bmBitsPixel = 1;
    void* bmBits = nullptr;
};
using LPLOGPEN = LOGPEN*;
using LPLOGBRUSH = LOGBRUSH*;

inline constexpr int OBJ_PEN = 1;
inline constexpr int OBJ_BRUSH = 2;
inline constexpr int OBJ_DC = 3;
inline constexpr int OBJ_METADC = 4;
inline constexpr int OBJ_PAL = 5;
inline constexpr int OBJ_FONT = 6;
inline constexpr int OBJ_BITMAP = 7;
inline constexpr int OBJ_REGION = 8;
inline constexpr int OBJ_METAFILE = 9;
inline constexpr int OBJ_MEMDC = 10;

// ---- Regions -------------------------------------------------------------------------------

inline constexpr int ERROR = 0;
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;
inline constexpr int COMPLEXREGION = 3;

inline constexpr int RGN_AND = 1;
inline constexpr int RGN_OR = 2;
inline constexpr int RGN_XOR = 3;
inline constexpr int RGN_DIFF = 4;
inline constexpr int RGN_COPY = 5;

// ---- Device contexts -----------------------------------------------------------------------

// CreateDC/CreateIC know the driver "DISPLAY"; a printer driver comes with the printing service.
HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* init_data);
HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* init_data);
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
int SaveDC(HDC dc);
// A negative level counts back from the newest saved state (-1 is the last SaveDC).
BOOL RestoreDC(HDC dc, int saved);
int GetDeviceCaps(HDC dc, int index);

HGDIOBJ GetStockObject(int index);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
int GetObject(HGDIOBJ object, int size, void* out);
BOOL UnrealizeObject(HGDIOBJ object);

// ---- Attributes ----------------------------------------------------------------------------

int SetROP2(HDC dc, int mode);
int GetROP2(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
int SetPolyFillMode(HDC dc, int mode);
int GetPolyFillMode(HDC dc);
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);
DWORD SetBrushOrg(HDC dc, int x, int y);
DWORD GetBrushOrg(HDC dc);
COLORREF GetNearestColor(HDC dc, COLORREF color);

// ---- Mapping -------------------------------------------------------------------------------
// The Set/Offset/Scale forms return the previous value packed as MAKELONG(x, y).

int SetMapMode(HDC dc, int mode);
int GetMapMode(HDC dc);
DWORD SetWindowOrg(HDC dc, int x, int y);
DWORD GetWindowOrg(HDC dc);
DWORD SetWindowExt(HDC dc, int x, int y);
DWORD GetWindowExt(HDC dc);
DWORD SetViewportOrg(HDC dc, int x, int y);
DWORD GetViewportOrg(HDC dc);
DWORD SetViewportExt(HDC dc, int x, int y);
DWORD GetViewportExt(HDC dc);
DWORD OffsetWindowOrg(HDC dc, int dx, int dy);
DWORD OffsetViewportOrg(HDC dc, int dx, int dy);
DWORD ScaleWindowExt(HDC dc, int xnum, int xdenom, int ynum, int ydenom);
DWORD ScaleViewportExt(HDC dc, int xnum, int xdenom, int ynum, int ydenom);
BOOL LPtoDP(HDC dc, LPPOINT points, int count);
BOOL DPtoLP(HDC dc, LPPOINT points, int count);

// ---- Pens and brushes ----------------------------------------------------------------------

// Widths are logical units along x; styled pens (dash, dot) are drawn only at width 0 or 1,
// wider styled pens are solid. Wide pens have round ends and joins.
HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* pen);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int style, COLORREF color);
// The brush keeps its own copy of the first 8x8 pixels; GetObject gives back the bitmap handle.
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);

// ---- Drawing -------------------------------------------------------------------------------

DWORD MoveTo(HDC dc, int x, int y);
DWORD GetCurrentPosition(HDC dc);
BOOL LineTo(HDC dc, int x, int y);
BOOL Polyline(HDC dc, const POINT* points, int count);
BOOL Polygon(HDC dc, const POINT* points, int count);
BOOL PolyPolygon(HDC dc, const POINT* points, const int* counts, int polygons);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
// Arcs run counter-clockwise (as seen on the device) from the ray through (x3, y3) to the ray
// through (x4, y4), both from the centre of the bounding rectangle.
BOOL Arc(HDC dc, int left, int top, int right, int bottom, int x3, int y3, int x4, int y4);
BOOL Pie(HDC dc, int left, int top, int right, int bottom, int x3, int y3, int x4, int y4);
BOOL Chord(HDC dc, int left, int top, int right, int bottom, int x3, int y3, int x4, int y4);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
// CLR_INVALID outside the surface or the clipping region.
COLORREF GetPixel(HDC dc, int x, int y);
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
void InvertRect(HDC dc, const RECT* rect);

// ---- Regions and clipping ------------------------------------------------------------------
// Regions hold device coordinates. Clip regions are relative to the DC's device origin.

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
HRGN CreateEllipticRgnIndirect(const RECT* rect);
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height);
HRGN CreatePolygonRgn(const POINT* points, int count, int fill_mode);
HRGN CreatePolyPolygonRgn(const POINT* points, const int* counts, int polygons, int fill_mode);
void SetRectRgn(HRGN rgn, int left, int top, int right, int bottom);
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
int OffsetRgn(HRGN rgn, int dx, int dy);
int GetRgnBox(HRGN rgn, LPRECT rect);
BOOL EqualRgn(HRGN a, HRGN b);
BOOL PtInRegion(HRGN rgn, int x, int y);
BOOL RectInRegion(HRGN rgn, const RECT* rect);
BOOL FillRgn(HDC dc, HRGN rgn, HBRUSH brush);
BOOL PaintRgn(HDC dc, HRGN rgn);
BOOL FrameRgn(HDC dc, HRGN rgn, HBRUSH brush, int width, int height);
BOOL InvertRgn(HDC dc, HRGN rgn);

// A copy of the region becomes the clip region; null removes the clip region.
int SelectClipRgn(HDC dc, HRGN rgn);
// Rectangles in logical coordinates.
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int OffsetClipRgn(HDC dc, int dx, int dy);
// The smallest rectangle around what can be drawn, in logical coordinates.
int GetClipBox(HDC dc, LPRECT rect);
BOOL PtVisible(HDC dc, int x, int y);
BOOL RectVisible(HDC dc, const RECT* rect);

// ---- Bitmaps -------------------------------------------------------------------------------

// Bits are rows of bmWidthBytes (even) bytes, top row first; 1 or 24 bits per pixel (and the
// 4 and 8 bits of palettized bitmaps, with the default palette).
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits);
HBITMAP CreateBitmapIndirect(const BITMAP* bitmap);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
HBITMAP CreateDiscardableBitmap(HDC dc, int width, int height);
LONG SetBitmapBits(HBITMAP bitmap, DWORD count, const void* bits);
LONG GetBitmapBits(HBITMAP bitmap, LONG count, void* bits);
DWORD SetBitmapDimension(HBITMAP bitmap, int x, int y);
DWORD GetBitmapDimension(HBITMAP bitmap);

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xsrc, int ysrc, DWORD rop);
// Stretching repeats the nearest source pixels; shrinking keeps the nearest in COLORONCOLOR
// mode and combines the pixels it drops with AND (BLACKONWHITE, the default) or OR
// (WHITEONBLACK), in the destination's pixel values.
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int xsrc, int ysrc,
                int src_width, int src_height, DWORD rop);

// Device-independent bitmaps: a BITMAPINFOHEADER (40 bytes), the colour table, then rows
// padded to four bytes, bottom row first (top row first when biHeight is negative).
struct BITMAPINFOHEADER {
    DWORD biSize = 40;
    LONG biWidth = 0;
    LONG biHeight = 0;
    WORD biPlanes = 1;
    WORD biBitCount = 0;
    DWORD biCompression = 0;
    DWORD biSizeImage = 0;
    LONG biXPelsPerMeter = 0;
    LONG biYPelsPerMeter = 0;
    DWORD biClrUsed = 0;
    DWORD biClrImportant = 0;
};
struct RGBQUAD {
    BYTE rgbBlue = 0;
    BYTE rgbGreen = 0;
    BYTE rgbRed = 0;
    BYTE rgbReserved = 0;
};
// A header followed in memory by its colour table (as many entries as the caller allocated).
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};
inline constexpr DWORD BI_RGB = 0;
inline constexpr UINT DIB_RGB_COLORS = 0;
inline constexpr UINT DIB_PAL_COLORS = 1;
inline constexpr DWORD CBM_INIT = 4;

HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage);
// Lines start_scan .. start_scan + scans - 1 counted from the bottom of the bitmap. With bits
// null, GetDIBits only fills in the header (biSizeImage included) and the colour table.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start_scan, UINT scans, void* bits, BITMAPINFO* info,
              UINT usage);
int SetDIBits(HDC dc, HBITMAP bitmap, UINT start_scan, UINT scans, const void* bits,
              const BITMAPINFO* info, UINT usage);
int SetDIBitsToDevice(HDC dc, int x, int y, int width, int height, int xsrc, int ysrc,
                      UINT start_scan, UINT scans, const void* bits, const BITMAPINFO* info,
                      UINT usage);
// A bitmap for the screen (24 bits) from an RT_BITMAP resource (a packed DIB) of the module;
// null when there is none or it is malformed.
HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name);
int StretchDIBits(HDC dc, int x, int y, int width, int height, int xsrc, int ysrc, int src_width,
                  int src_height, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);

// ---- Palettes (accepted; the screen is true-colour) ----------------------------------------

struct PALETTEENTRY {
    BYTE peRed = 0;
    BYTE peGreen = 0;
    BYTE peBlue = 0;
    BYTE peFlags = 0;
};
struct LOGPALETTE {
    WORD palVersion = 0x300;
    WORD palNumEntries = 0;
    PALETTEENTRY palPalEntry[1];
};
HPALETTE CreatePalette(const LOGPALETTE* palette);
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL background);
UINT RealizePalette(HDC dc);
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color);

// ---- Metafile record numbers ---------------------------------------------------------------

inline constexpr WORD META_SETBKCOLOR = 0x0201;
inline constexpr WORD META_SETBKMODE = 0x0102;
inline constexpr WORD META_SETMAPMODE = 0x0103;
inline constexpr WORD META_SETROP2 = 0x0104;
inline constexpr WORD META_SETRELABS = 0x0105;
inline constexpr WORD META_SETPOLYFILLMODE = 0x0106;
inline constexpr WORD META_SETSTRETCHBLTMODE = 0x0107;
inline constexpr WORD META_SETTEXTCHAREXTRA = 0x0108;
inline constexpr WORD META_SETTEXTCOLOR = 0x0209;
inline constexpr WORD META_SETTEXTJUSTIFICATION = 0x020A;
inline constexpr WORD META_SETWINDOWORG = 0x020B;
inline constexpr WORD META_SETWINDOWEXT = 0x020C;
inline constexpr WORD META_SETVIEWPORTORG = 0x020D;
inline constexpr WORD META_SETVIEWPORTEXT = 0x020E;
inline constexpr WORD META_OFFSETWINDOWORG = 0x020F;
inline constexpr WORD META_SCALEWINDOWEXT = 0x0410;
inline constexpr WORD META_OFFSETVIEWPORTORG = 0x0211;
inline constexpr WORD META_SCALEVIEWPORTEXT = 0x0412;
inline constexpr WORD META_LINETO = 0x0213;
inline constexpr WORD META_MOVETO = 0x0214;
inline constexpr WORD META_EXCLUDECLIPRECT = 0x0415;
inline constexpr WORD META_INTERSECTCLIPRECT = 0x0416;
inline constexpr WORD META_ARC = 0x0817;
inline constexpr WORD META_ELLIPSE = 0x0418;
inline constexpr WORD META_FLOODFILL = 0x0419;
inline constexpr WORD META_PIE = 0x081A;
inline constexpr WORD META_RECTANGLE = 0x041B;
inline constexpr WORD META_ROUNDRECT = 0x061C;
inline constexpr WORD META_PATBLT = 0x061D;
inline constexpr WORD META_SAVEDC = 0x001E;
inline constexpr WORD META_SETPIXEL = 0x041F;
inline constexpr WORD META_OFFSETCLIPRGN = 0x0220;
inline constexpr WORD META_TEXTOUT = 0x0521;
inline constexpr WORD META_BITBLT = 0x0922;
inline constexpr WORD META_STRETCHBLT = 0x0B23;
inline constexpr WORD META_POLYGON = 0x0324;
inline constexpr WORD META_POLYLINE = 0x0325;
inline constexpr WORD META_ESCAPE = 0x0626;
inline constexpr WORD META_RESTOREDC = 0x0127;
inline constexpr WORD META_FILLREGION = 0x0228;
inline constexpr WORD META_FRAMEREGION = 0x0429;
inline constexpr WORD META_INVERTREGION = 0x012A;
inline constexpr WORD META_PAINTREGION = 0x012B;
inline constexpr WORD META_SELECTCLIPREGION = 0x012C;
inline constexpr WORD META_SELECTOBJECT = 0x012D;
inline constexpr WORD META_SETTEXTALIGN = 0x012E;
inline constexpr WORD META_CHORD = 0x0830;
inline constexpr WORD META_SETMAPPERFLAGS = 0x0231;
inline constexpr WORD META_EXTTEXTOUT = 0x0A32;
inline constexpr WORD META_SETDIBTODEV = 0x0D33;
inline constexpr WORD META_SELECTPALETTE = 0x0234;
inline constexpr WORD META_REALIZEPALETTE = 0x0035;
inline constexpr WORD META_ANIMATEPALETTE = 0x0436;
inline constexpr WORD META_SETPALENTRIES = 0x0037;
inline constexpr WORD META_POLYPOLYGON = 0x0538;
inline constexpr WORD META_RESIZEPALETTE = 0x0139;
inline constexpr WORD META_DIBBITBLT = 0x0940;
inline constexpr WORD META_DIBSTRETCHBLT = 0x0B41;
inline constexpr WORD META_DIBCREATEPATTERNBRUSH = 0x0142;
inline constexpr WORD META_STRETCHDIB = 0x0F43;
inline constexpr WORD META_DELETEOBJECT = 0x01F0;
inline constexpr WORD META_CREATEPALETTE = 0x00F7;
inline constexpr WORD META_CREATEPATTERNBRUSH = 0x01F9;
inline constexpr WORD META_CREATEPENINDIRECT = 0x02FA;
inline constexpr WORD META_CREATEFONTINDIRECT = 0x02FB;
inline constexpr WORD META_CREATEBRUSHINDIRECT = 0x02FC;
inline constexpr WORD META_CREATEREGION = 0x06FF;

// ---- Fonts and text ------------------------------------------------------------------------
// Faces come from FreeType without anti-aliasing. Raster faces (font type RASTER_FONTTYPE):
// "System", "Fixedsys", "Courier", "Helv" (also "MS Sans Serif") and "Small Fonts", in their
// sizes. Scalable faces (font type 0): "Arial", "Times New Roman", "Courier New", "Modern",
// "Roman", "Script" and "Tms Rmn". The mapper takes the named face when it exists, else the
// face of the family asked for; raster faces come in the nearest size, and a font with an
// escapement always gets a scalable face, which is rotated. Scalable sizes stop at 2048 pixels
// an em.

inline constexpr int LF_FACESIZE = 32;

struct LOGFONT {
    std::int16_t lfHeight = 0;  // < 0: character height, > 0: cell height, 0: default
    std::int16_t lfWidth = 0;
    std::int16_t lfEscapement = 0;  // tenths of a degree, counter-clockwise
    std::int16_t lfOrientation = 0;
    std::int16_t lfWeight = 0;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    char lfFaceName[LF_FACESIZE] = {};
};
using LPLOGFONT = LOGFONT*;

struct TEXTMETRIC {
    std::int16_t tmHeight = 0;
    std::int16_t tmAscent = 0;
    std::int16_t tmDescent = 0;
    std::int16_t tmInternalLeading = 0;
    std::int16_t tmExternalLeading = 0;
    std::int16_t tmAveCharWidth = 0;
    std::int16_t tmMaxCharWidth = 0;
    std::int16_t tmWeight = 0;
    BYTE tmItalic = 0;
    BYTE tmUnderlined = 0;
    BYTE tmStruckOut = 0;
    BYTE tmFirstChar = 0;
    BYTE tmLastChar = 0;
    BYTE tmDefaultChar = 0;
    BYTE tmBreakChar = 0;
    BYTE tmPitchAndFamily = 0;  // bit 0 set: variable pitch; bit 1: vector face
    BYTE tmCharSet = 0;
    std::int16_t tmOverhang = 0;
    std::int16_t tmDigitizedAspectX = 0;
    std::int16_t tmDigitizedAspectY = 0;
};
using LPTEXTMETRIC = TEXTMETRIC*;

inline constexpr int FW_DONTCARE = 0;
inline constexpr int FW_THIN = 100;
inline constexpr int FW_LIGHT = 300;
inline constexpr int FW_NORMAL = 400;
inline constexpr int FW_MEDIUM = 500;
inline constexpr int FW_SEMIBOLD = 600;
inline constexpr int FW_BOLD = 700;
inline constexpr int FW_HEAVY = 900;

inline constexpr BYTE ANSI_CHARSET = 0;
inline constexpr BYTE DEFAULT_CHARSET = 1;
inline constexpr BYTE SYMBOL_CHARSET = 2;
inline constexpr BYTE OEM_CHARSET = 255;

inline constexpr BYTE OUT_DEFAULT_PRECIS = 0;
inline constexpr BYTE OUT_STRING_PRECIS = 1;
inline constexpr BYTE OUT_CHARACTER_PRECIS = 2;
inline constexpr BYTE OUT_STROKE_PRECIS = 3;
inline constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
inline constexpr BYTE CLIP_CHARACTER_PRECIS = 1;
inline constexpr BYTE CLIP_STROKE_PRECIS = 2;
inline constexpr BYTE DEFAULT_QUALITY = 0;
inline constexpr BYTE DRAFT_QUALITY = 1;
inline constexpr BYTE PROOF_QUALITY = 2;

inline constexpr BYTE DEFAULT_PITCH = 0;
inline constexpr BYTE FIXED_PITCH = 1;
inline constexpr BYTE VARIABLE_PITCH = 2;
inline constexpr BYTE FF_DONTCARE = 0x00;
inline constexpr BYTE FF_ROMAN = 0x10;
inline constexpr BYTE FF_SWISS = 0x20;
inline constexpr BYTE FF_MODERN = 0x30;
inline constexpr BYTE FF_SCRIPT = 0x40;
inline constexpr BYTE FF_DECORATIVE = 0x50;

inline constexpr int RASTER_FONTTYPE = 0x0001;
inline constexpr int DEVICE_FONTTYPE = 0x0002;

HFONT CreateFontIndirect(const LOGFONT* font);
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                 BYTE underline, BYTE strike_out, BYTE charset, BYTE out_precision,
                 BYTE clip_precision, BYTE quality, BYTE pitch_and_family, LPCSTR face);

// Called once per face (face null) or once per size of the named face; enumeration stops when
// the procedure returns 0, and EnumFonts returns the last value it returned.
using FONTENUMPROC = int (*)(const LOGFONT* font, const TEXTMETRIC* metrics, int font_type,
                             LPARAM data);
int EnumFonts(HDC dc, LPCSTR face, FONTENUMPROC proc, LPARAM data);

BOOL GetTextMetrics(HDC dc, LPTEXTMETRIC metrics);
int GetTextFace(HDC dc, int size, LPSTR face);
// MAKELONG(width, height) in logical units, the character extra included.
DWORD GetTextExtent(HDC dc, LPCSTR text, int count);
int SetTextCharacterExtra(HDC dc, int extra);
int GetTextCharacterExtra(HDC dc);

inline constexpr UINT TA_NOUPDATECP = 0;
inline constexpr UINT TA_UPDATECP = 1;
inline constexpr UINT TA_LEFT = 0;
inline constexpr UINT TA_RIGHT = 2;
inline constexpr UINT TA_CENTER = 6;
inline constexpr UINT TA_TOP = 0;
inline constexpr UINT TA_BOTTOM = 8;
inline constexpr UINT TA_BASELINE = 24;
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);

// The reference point (x, y) is placed by the text alignment (top left by default); in OPAQUE
// mode the character cells are filled with the background colour first.
BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count);
inline constexpr UINT ETO_OPAQUE = 0x0002;
inline constexpr UINT ETO_CLIPPED = 0x0004;
// dx, when given, holds the advance of each character in logical units.
BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                const int* dx);

inline constexpr UINT DT_TOP = 0x0000;
inline constexpr UINT DT_LEFT = 0x0000;
inline constexpr UINT DT_CENTER = 0x0001;
inline constexpr UINT DT_RIGHT = 0x0002;
inline constexpr UINT DT_VCENTER = 0x0004;
inline constexpr UINT DT_BOTTOM = 0x0008;
inline constexpr UINT DT_WORDBREAK = 0x0010;
inline constexpr UINT DT_SINGLELINE = 0x0020;
inline constexpr UINT DT_EXPANDTABS = 0x0040;
inline constexpr UINT DT_NOCLIP = 0x0100;
inline constexpr UINT DT_EXTERNALLEADING = 0x0200;
inline constexpr UINT DT_CALCRECT = 0x0400;
inline constexpr UINT DT_NOPREFIX = 0x0800;
// Draws lines of text in the rectangle (count -1: up to the terminating 0) and returns the
// height drawn. DT_CALCRECT only widens or narrows rect->right and sets rect->bottom.
int DrawText(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format);

// ---- Metafiles -----------------------------------------------------------------------------
// Windows 3.0 metafiles: a header of 9 words (type 1 in memory, 2 on disk; version 0x300), the
// records (a size in words, a function number, parameters) and an end record. Objects selected
// into a metafile DC are created in its object table (a deleted object frees its slot, which
// the next object reuses).

// A metafile DC recording into memory (file null) or into a file (a DOS name) written when
// the metafile is closed.
HDC CreateMetaFile(LPCSTR file);
// Ends the recording; null when the file cannot be written.
HMETAFILE CloseMetaFile(HDC dc);
// Plays the records into a DC; objects the metafile made are deleted afterwards, the DC's own
// objects selected again. 0 for a malformed metafile (records up to the fault are played).
BOOL PlayMetaFile(HDC dc, HMETAFILE metafile);
// A copy in memory (file null) or in a file.
HMETAFILE CopyMetaFile(HMETAFILE metafile, LPCSTR file);
// Reads a metafile file; null when it is missing or malformed.
HMETAFILE GetMetaFile(LPCSTR file);
BOOL DeleteMetaFile(HMETAFILE metafile);
// The metafile's bytes in a new global block; the metafile handle is no longer valid.
HGLOBAL GetMetaFileBits(HMETAFILE metafile);
// A metafile made from the bytes of a global block, which it takes over (the block is freed);
// null, the block left alone, when the bytes are not a metafile.
HMETAFILE SetMetaFileBits(HGLOBAL bits);

// ---- Printing ------------------------------------------------------------------------------
// The layer's printer driver is "KORVAPDF" (module KORVAPDF.DRV), named in WIN.INI like any
// Windows driver: [windows] device=Korva PDF,KORVAPDF,LPT1: and [devices] Korva PDF=KORVAPDF,LPT1:.
// CreateDC("KORVAPDF", device, port, devmode) makes a 300 dpi printer DC; its pages go into a
// PDF file written at ENDDOC (none for a job without pages): the port itself when it is a file
// name ending in ".PDF", else the DOS name in WIN.INI [<device>] Output=, by default KORVA.PDF
// in the Windows directory. Each page is one picture with its texts beneath it. Paper
// (DMPAPER_LETTER or DMPAPER_A4) and orientation come from the devmode, else from WIN.INI
// [<device>] PaperSize= and Orientation=. The printable area leaves a quarter inch all round.

inline constexpr int NEWFRAME = 1;
inline constexpr int ABORTDOC = 2;
inline constexpr int NEXTBAND = 3;
inline constexpr int DRAFTMODE = 7;
inline constexpr int QUERYESCSUPPORT = 8;
inline constexpr int SETABORTPROC = 9;
inline constexpr int STARTDOC = 10;
inline constexpr int ENDDOC = 11;
inline constexpr int GETPHYSPAGESIZE = 12;
inline constexpr int GETPRINTINGOFFSET = 13;

inline constexpr int SP_ERROR = -1;
inline constexpr int SP_APPABORT = -2;
inline constexpr int SP_USERABORT = -3;
inline constexpr int SP_OUTOFDISK = -4;

// Called by the driver at NEWFRAME and NEXTBAND; returning 0 aborts the job.
using ABORTPROC = BOOL (*)(HDC dc, int code);

// Printer escapes. SETABORTPROC takes the ABORTPROC itself as `in_data`; STARTDOC `count`
// bytes of document name; DRAFTMODE and QUERYESCSUPPORT an int; NEXTBAND fills a RECT (an
// empty one when the page is done); GETPHYSPAGESIZE and GETPRINTINGOFFSET fill a POINT.
// Returns > 0 on success, 0 for an escape the device does not have, SP_* on failure.
int Escape(HDC dc, int escape, int count, LPCSTR in_data, void* out_data);

inline constexpr int CCHDEVICENAME = 32;
struct DEVMODE {
    char dmDeviceName[CCHDEVICENAME] = {};
    WORD dmSpecVersion = 0x300;
    WORD dmDriverVersion = 0x100;
    WORD dmSize = 0;
    WORD dmDriverExtra = 0;
    DWORD dmFields = 0;
    std::int16_t dmOrientation = 1;
    std::int16_t dmPaperSize = 1;
    std::int16_t dmPaperLength = 0;  // tenths of a millimetre
    std::int16_t dmPaperWidth = 0;
    std::int16_t dmScale = 100;
    std::int16_t dmCopies = 1;
    std::int16_t dmDefaultSource = 0;
    std::int16_t dmPrintQuality = 300;
    std::int16_t dmColor = 2;
    std::int16_t dmDuplex = 1;
};
using LPDEVMODE = DEVMODE*;

inline constexpr DWORD DM_ORIENTATION = 0x0001;
inline constexpr DWORD DM_PAPERSIZE = 0x0002;
inline constexpr DWORD DM_PAPERLENGTH = 0x0004;
inline constexpr DWORD DM_PAPERWIDTH = 0x0008;
inline constexpr std::int16_t DMORIENT_PORTRAIT = 1;
inline constexpr std::int16_t DMORIENT_LANDSCAPE = 2;
inline constexpr std::int16_t DMPAPER_LETTER = 1;
inline constexpr std::int16_t DMPAPER_A4 = 9;
inline constexpr WORD DM_UPDATE = 1;
inline constexpr WORD DM_COPY = 2;
inline constexpr WORD DM_PROMPT = 4;
inline constexpr WORD DM_MODIFY = 8;

// The driver's EXTDEVICEMODE (ordinal 90 of KORVAPDF.DRV). Mode 0 returns the size of its
// DEVMODE; DM_MODIFY merges `in` into the settings, DM_COPY copies them to `out`, DM_UPDATE
// writes them to WIN.INI; returns IDOK (1). DM_PROMPT needs the set-up dialog, which this
// driver does not have: it returns IDCANCEL (2) and changes nothing.
using LPFNDEVMODE = int (*)(HWND window, HINSTANCE driver, LPDEVMODE out, LPSTR device, LPSTR port,
                            LPDEVMODE in, LPSTR profile, WORD mode);

#include <win16/gdi_screen.h>
