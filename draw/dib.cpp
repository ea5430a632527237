#include "draw/dib.h"

#include <cstdlib>

namespace {

DWORD Get32(const BYTE* p) {
    return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24;
}

WORD Get16(const BYTE* p) {
    return WORD(p[0] | p[1] << 8);
}

// The offset of the rows, or 0 when the block cannot hold what its header describes.
DWORD BitsOffset(const BYTE* b, DWORD size, int& width, int& height) {
    if (size < 40) {
        return 0;
    }
    const DWORD headerSize = Get32(b);
    width = std::int32_t(Get32(b + 4));
    height = std::int32_t(Get32(b + 8));
    const WORD bitCount = Get16(b + 14);
    const DWORD compression = Get32(b + 16);
    const DWORD used = Get32(b + 32);
    if (headerSize != 40 || compression != 0 || width <= 0 || height == 0 || width > 0x7FFF ||
        std::abs(height) > 0x7FFF ||
        (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24)) {
        return 0;
    }
    const DWORD colors = used ? used : bitCount <= 8 ? DWORD(1) << bitCount : 0;
    if (colors > 256) {
        return 0;
    }
    const DWORD stride = (DWORD(width) * bitCount + 31) / 32 * 4;
    const DWORD offset = headerSize + 4 * colors;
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
        HPALETTE old = SelectPalette(dc, HPALETTE(GetStockObject(DEFAULT_PALETTE)), FALSE);
        RealizePalette(dc);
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
