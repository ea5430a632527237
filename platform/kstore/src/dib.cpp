// Bitmap services.
#include <kstore/dib.h>

#include "internal.h"

namespace {

constexpr DWORD kRgb = 0;
constexpr DWORD kRle8 = 1;
constexpr DWORD kRle4 = 2;

// Builds the value byte by byte, low byte first, so the header may sit at any address.
WORD Word(const BYTE* p) {
    return WORD(p[0] | (p[1] << 8));
}
DWORD Dword(const BYTE* p) {
    return DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24);
}

}  // namespace

// Returns bytes at four per entry. A nonzero used count at offset 32 wins over the depth and is
// capped at 256 entries. With zero, 8 bits gives 256 * 4 = 1024 and 24 bits gives 0. The header
// must be readable up to offset 35.
DWORD DibColorTableSize(const void* header) {
    const auto* h = static_cast<const BYTE*>(header);
    const WORD bitCount = Word(h + 14);
    const DWORD used = Dword(h + 32);
    if (used) {
        return used <= 256 ? used * 4 : 256 * 4;
    }
    return bitCount <= 8 ? (DWORD(1) << bitCount) * 4 : 0;
}

Boolean DibGetInfo(const void* dib, DWORD size, DibInfo* info) {
    const auto* h = static_cast<const BYTE*>(dib);
    if (!h || !info || size < DIB_HEADER_SIZE) {
        return 0;
    }
    const DWORD headerSize = Dword(h);
    DibInfo d;
    d.width = static_cast<LONG>(Dword(h + 4));
    d.height = static_cast<LONG>(Dword(h + 8));
    d.planes = Word(h + 12);
    d.bitCount = Word(h + 14);
    d.compression = Dword(h + 16);
    const DWORD declaredImage = Dword(h + 20);
    // Besides rejecting odd headers, these limits keep the size arithmetic below within 32 bits
    // and let a negative height be negated.
    if (headerSize < DIB_HEADER_SIZE || headerSize > size || d.width <= 0 || d.height == 0 ||
        d.height == LONG(0x80000000) || d.planes != 1 || d.width > 0x7FFF || d.height > 0x7FFF ||
        d.height < -0x7FFF) {
        return 0;
    }
    switch (d.bitCount) {
        case 1:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32:
            break;
        default:
            return 0;
    }
    const bool rle =
        (d.compression == kRle8 && d.bitCount == 8) || (d.compression == kRle4 && d.bitCount == 4);
    if (d.compression != kRgb && !rle) {
        return 0;
    }
    d.colorTableSize = DibColorTableSize(h);
    d.bitsOffset = headerSize + d.colorTableSize;
    if (d.bitsOffset > size) {
        return 0;
    }
    const DWORD rows = DWORD(d.height < 0 ? -d.height : d.height);
    // Rows are padded to four bytes: 10 pixels at 24 bits are 240 bits, (240 + 31) / 32 = 8 words,
    // so 32 bytes.
    const DWORD stride = ((DWORD(d.width) * d.bitCount + 31) / 32) * 4;
    d.imageSize = rle ? declaredImage : stride * rows;
    // The subtraction can't wrap, because bitsOffset was checked against size above.
    if (d.imageSize > size - d.bitsOffset || (rle && d.imageSize == 0)) {
        return 0;
    }
    *info = d;
    return 1;
}

Boolean DibGetInfo(HGLOBAL dib, DibInfo* info) {
    kstore::BlockLock lock(dib);
    return lock ? DibGetInfo(lock.data(), lock.size(), info) : 0;
}

HGLOBAL CopyHandle(HGLOBAL block) {
    return kstore::CopyBlock(block);
}
