// Bitmap services: packed device-independent bitmaps (one global block holding a 40-byte
// BITMAPINFOHEADER, its colour table, then the bits), as table icons and bitmap objects keep
// them. Every field is read little-endian and checked against the block's size.
#pragma once

#include <kbase/object.h>
#include <windows.h>

inline constexpr DWORD DIB_HEADER_SIZE = 40;

// What a packed DIB holds.
struct DibInfo {
    LONG width = 0;
    LONG height = 0;  // negative for a top-down bitmap
    WORD planes = 0;
    WORD bitCount = 0;
    DWORD compression = 0;
    DWORD colorTableSize = 0;  // bytes
    DWORD bitsOffset = 0;      // from the start of the block
    DWORD imageSize = 0;       // bytes of bits
};

// The bytes of the colour table that follows a BITMAPINFOHEADER (at least its 40 bytes):
// biClrUsed entries of 4 bytes, or 2^bitCount entries up to 8 bits per pixel, else none.
DWORD DibColorTableSize(const void* header);

// Describes the packed DIB of `size` bytes at `dib`. 0 when it is not a whole, uncompressed
// (BI_RGB) or run-length (BI_RLE4, BI_RLE8) DIB of 1, 4, 8, 16, 24 or 32 bits per pixel whose
// colour table and bits lie inside the block.
Boolean DibGetInfo(const void* dib, DWORD size, DibInfo* info);
// The same for a global block holding a packed DIB.
Boolean DibGetInfo(HGLOBAL dib, DibInfo* info);

// The bits of a packed DIB described by `info`.
inline const BYTE* DibBits(const void* dib, const DibInfo& info) {
    return static_cast<const BYTE*>(dib) + info.bitsOffset;
}

// A new moveable block with a copy of the block's bytes (a bitmap's or icon's own copy), or
// null for a null block or when memory runs out.
HGLOBAL CopyHandle(HGLOBAL block);
