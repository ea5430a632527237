/*
 * Moves pictures between packed DIBs, GDI bitmaps, pixel arrays and drawn objects. Drawing a DIB
 * first checks its header against the size of the block, and reading pixels back goes through that
 * same drawing step on a memory bitmap. Rendering an object also paints a memory bitmap, which is
 * then converted to a DIB. Handles returned here are unlocked and become the caller's to free,
 * while a DIB passed in is only locked for the duration of the call.
 */
#include "draw/dib.h"

#include <algorithm>
#include <cstdlib>

#include "draw/geometry.h"
#include "draw/render.h"

namespace {

// Builds the value byte by byte, low byte first, so the pointer needs no alignment.
DWORD Get32(const BYTE* p) {
    return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24;
}

WORD Get16(const BYTE* p) {
    return WORD(p[0] | p[1] << 8);
}

// The offset of the rows, or 0 when the block cannot hold what its header describes.
DWORD BitsOffset(const BYTE* b, DWORD size, int& width, int& height) {
    // Must come before the reads below, which reach up to byte 35 of the header.
    if (size < 40) {
        return 0;
    }
    const DWORD headerSize = Get32(b);
    width = std::int32_t(Get32(b + 4));
    height = std::int32_t(Get32(b + 8));
    const WORD bitCount = Get16(b + 14);
    const DWORD compression = Get32(b + 16);
    const DWORD used = Get32(b + 32);
    // Only uncompressed DIBs with the 40-byte header go on. A negative height marks rows stored
    // from the top and is accepted; its absolute value counts as the number of rows.
    if (headerSize != 40 || compression != 0 || width <= 0 || height == 0 || width > 0x7FFF ||
        std::abs(height) > 0x7FFF ||
        (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24)) {
        return 0;
    }
    // A zero count means the full table for the depth, so 4 bits give 16 colours, while 24 bits
    // need none.
    const DWORD colors = used ? used : bitCount <= 8 ? DWORD(1) << bitCount : 0;
    if (colors > 256) {
        return 0;
    }
    // Rows are padded to whole 32-bit units: 10 pixels of 24 bits are 240 bits, which take 8 units
    // or 32 bytes.
    const DWORD stride = (DWORD(width) * bitCount + 31) / 32 * 4;
    const DWORD offset = headerSize + 4 * colors;
    // Ten such rows without a colour table need 40 + 320 = 360 bytes; a block of 359 is refused.
    const unsigned long long need =
        offset + static_cast<unsigned long long>(stride) * DWORD(std::abs(height));
    return need <= size ? offset : 0;
}

}  // namespace

BOOL DrawDib(HDC dc, int x, int y, int width, int height, HGLOBAL dib, DWORD rop) {
    if (!dib) {
        return FALSE;
    }
    const auto* bytes = static_cast<const BYTE*>(GlobalLock(dib));
    if (!bytes) {
        return FALSE;
    }
    int dibWidth = 0, dibHeight = 0;
    const DWORD offset = BitsOffset(bytes, GlobalSize(dib), dibWidth, dibHeight);
    BOOL drawn = FALSE;
    if (offset != 0) {
        // The DC's own palette is put back after drawing, so the caller finds its selection
        // unchanged.
        HPALETTE old = SelectPalette(dc, HPALETTE(GetStockObject(DEFAULT_PALETTE)), FALSE);
        RealizePalette(dc);
        // The source height is passed as a positive number even for a top-down DIB; the sign in
        // the header tells GDI the row order.
        drawn = StretchDIBits(dc, x, y, width, height, 0, 0, dibWidth, std::abs(dibHeight),
                              bytes + offset, reinterpret_cast<const BITMAPINFO*>(bytes),
                              DIB_RGB_COLORS, rop) != 0;
        if (old) {
            SelectPalette(dc, old, FALSE);
        }
    }
    GlobalUnlock(dib);
    return drawn;
}

namespace {

void Put32(BYTE* p, DWORD v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = BYTE(v >> (8 * i));
    }
}

void Put16(BYTE* p, WORD v) {
    p[0] = BYTE(v);
    p[1] = BYTE(v >> 8);
}

// A BITMAPINFOHEADER of an uncompressed bottom-up DIB.
void PutHeader(BYTE* b, int width, int height, int bitCount, DWORD imageSize) {
    std::fill(b, b + 40, BYTE{0});
    Put32(b, 40);
    Put32(b + 4, DWORD(width));
    Put32(b + 8, DWORD(height));
    Put16(b + 12, 1);
    Put16(b + 14, WORD(bitCount));
    Put32(b + 20, imageSize);
}

// Four bytes for each of 2^bitCount colours: 64 at 4 bits, 1024 at 8, none above 8.
DWORD ColorTableBytes(int bitCount) {
    return bitCount <= 8 ? 4u << bitCount : 0u;
}

// The display's information context and a memory DC made on it, deleted with the holder.
struct DisplayDCs {
    // Members are initialised in order of declaration, so info has to stay before memory, which is
    // made from it.
    HDC info = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    HDC memory = info ? CreateCompatibleDC(info) : HDC{};
    ~DisplayDCs() {
        if (memory) {
            DeleteDC(memory);
        }
        if (info) {
            DeleteDC(info);
        }
    }
};

}  // namespace

HGLOBAL DibFromBitmap(HBITMAP bitmap, bool oneAndHalf, int bitsPerPixel, HPALETTE palette) {
    if (!bitmap) {
        return HGLOBAL{};
    }
    if (!palette) {
        palette = HPALETTE(GetStockObject(DEFAULT_PALETTE));
    }
    BITMAP info{};
    if (!GetObject(bitmap, sizeof info, &info)) {
        return HGLOBAL{};
    }
    const int bits = bitsPerPixel ? bitsPerPixel : info.bmPlanes * info.bmBitsPixel;
    const DWORD colors = ColorTableBytes(bits);
    HDC screen = GetDC(HWND{});
    HPALETTE old = SelectPalette(screen, palette, FALSE);
    RealizePalette(screen);
    // Room for the header and colours only; the image size is not known until GetDIBits has been
    // asked.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 40 + colors);
    bool ok = false;
    if (auto* b = block ? static_cast<BYTE*>(GlobalLock(block)) : nullptr) {
        PutHeader(b, info.bmWidth, info.bmHeight, bits, 0);
        // With null bits this call copies no rows; it only fills in the header, including the
        // image size when the driver supplies it.
        GetDIBits(screen, bitmap, 0, UINT(info.bmHeight), nullptr, reinterpret_cast<BITMAPINFO*>(b),
                  DIB_RGB_COLORS);
        DWORD image = Get32(b + 20);
        if (image == 0) {
            // A 10 x 10 bitmap at 24 bits gives 32 * 10 = 320 bytes, or 480 with oneAndHalf.
            image = DWORD((info.bmWidth * bits + 31) / 32) * 4 * DWORD(info.bmHeight);
            if (oneAndHalf) {
                image = image * 3 / 2;
            }
        }
        // The block is unlocked before it grows so that it may move, which makes b stale; the
        // address is taken again afterwards.
        GlobalUnlock(block);
        // If growing fails, the old block is still valid and ok stays false, so the cleanup below
        // frees it.
        if (HGLOBAL grown = GlobalReAlloc(block, 40 + colors + image, GMEM_MOVEABLE)) {
            block = grown;
            auto* g = static_cast<BYTE*>(GlobalLock(block));
            ok = g && GetDIBits(screen, bitmap, 0, UINT(info.bmHeight), g + 40 + colors,
                                reinterpret_cast<BITMAPINFO*>(g), DIB_RGB_COLORS) > 0;
            GlobalUnlock(block);
        }
    }
    if (old) {
        SelectPalette(screen, old, FALSE);
    }
    ReleaseDC(HWND{}, screen);
    if (!ok && block) {
        GlobalFree(block);
        block = HGLOBAL{};
    }
    return block;
}

HGLOBAL RenderObjectToDib(DrawingObject& object, int width, int height,
                          const DrawSettings& settings) {
    RECT r{};
    GetObjectRect(object, r);
    // At least 1, because a flat object, such as a horizontal line, could otherwise give a window
    // extent of zero.
    const int w = std::max(r.right - r.left, 1);
    const int h = std::max(r.bottom - r.top, 1);
    DisplayDCs dcs;
    if (!dcs.memory || width <= 0 || height <= 0) {
        return HGLOBAL{};
    }
    // Like the display's, not like the memory DC's one bit: the icon keeps its colours.
    HBITMAP bitmap = CreateCompatibleBitmap(dcs.info, width, height);
    if (!bitmap) {
        return HGLOBAL{};
    }
    HGDIOBJ old = SelectObject(dcs.memory, bitmap);
    const RECT all{0, 0, std::int16_t(width), std::int16_t(height)};
    // Done while the DC still maps one unit to one pixel, so the rectangle covers the whole
    // bitmap, whose contents are undefined until then.
    FillRect(dcs.memory, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
    // The extents take effect only in a scalable mode, so this comes first. The object's rectangle
    // then fills the bitmap, each axis scaled on its own: 200 units across 50 pixels puts a point
    // 100 units from the left at pixel 25.
    SetMapMode(dcs.memory, MM_ANISOTROPIC);
    SetViewportOrg(dcs.memory, 0, 0);
    SetWindowOrg(dcs.memory, r.left, r.top);
    SetViewportExt(dcs.memory, width, height);
    SetWindowExt(dcs.memory, w, h);
    SetStretchBltMode(dcs.memory, COLORONCOLOR);
    DrawObjectAt(object, dcs.memory, settings);
    // GetDIBits requires a bitmap that is not selected into a DC, so it is taken out before the
    // conversion.
    SelectObject(dcs.memory, old);
    HGLOBAL dib = DibFromBitmap(bitmap, false, 0, HPALETTE{});
    DeleteObject(bitmap);
    return dib;
}

HGLOBAL DibFromPixels(const COLORREF* pixels, int width, int height) {
    if (!pixels || width <= 0 || height <= 0) {
        return HGLOBAL{};
    }
    // Three bytes a pixel, rounded up to a multiple of 4: width 5 takes 16 bytes, the last one
    // padding left at zero by the allocation.
    const DWORD stride = DWORD(width * 3 + 3) / 4 * 4;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 40 + stride * DWORD(height));
    auto* b = block ? static_cast<BYTE*>(GlobalLock(block)) : nullptr;
    if (!b) {
        if (block) {
            GlobalFree(block);
        }
        return HGLOBAL{};
    }
    PutHeader(b, width, height, 24, stride * DWORD(height));
    for (int row = 0; row < height; ++row) {
        BYTE* line = b + 40 + stride * DWORD(height - 1 - row);  // bottom-up
        for (int x = 0; x < width; ++x) {
            const COLORREF c = pixels[row * width + x];
            // A 24-bit DIB stores blue first, whereas COLORREF has red in its low byte.
            line[3 * x] = GetBValue(c);
            line[3 * x + 1] = GetGValue(c);
            line[3 * x + 2] = GetRValue(c);
        }
    }
    GlobalUnlock(block);
    return block;
}

// The caller's array must hold width * height entries.
bool DibToPixels(HGLOBAL dib, int width, int height, COLORREF* pixels) {
    DisplayDCs dcs;
    if (!dcs.memory || !dib || width <= 0 || height <= 0) {
        return false;
    }
    HBITMAP bitmap = CreateCompatibleBitmap(dcs.info, width, height);
    if (!bitmap) {
        return false;
    }
    HGDIOBJ old = SelectObject(dcs.memory, bitmap);
    const bool drawn = DrawDib(dcs.memory, 0, 0, width, height, dib, SRCCOPY) != 0;
    if (drawn) {
        for (int row = 0; row < height; ++row) {
            for (int x = 0; x < width; ++x) {
                // The colour comes back as the display-compatible bitmap holds it, so a display of
                // low colour depth can alter it.
                pixels[row * width + x] = GetPixel(dcs.memory, x, row);
            }
        }
    }
    // A bitmap cannot be deleted while selected, so the old one goes back first; the DCs follow
    // when dcs leaves scope.
    SelectObject(dcs.memory, old);
    DeleteObject(bitmap);
    return drawn;
}
