// Packed DIBs read from bytes (files, metafile records, resources), field by field.
#pragma once

#include <win16/gdi.h>

#include <span>
#include <vector>

namespace win16::gdi {

// A packed DIB made ready for the DIB calls: a BITMAPINFO (the header and an RGBQUAD colour
// table) and the bits.
class PackedDib {
  public:
    const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(info_.data()); }
    const BITMAPINFOHEADER& header() const { return info()->bmiHeader; }
    const BYTE* bits() const { return bits_.data(); }
    int rows() const;

    // Reads a packed DIB (BITMAPINFOHEADER, colour table, bits) of 1, 4, 8 or 24 bits,
    // uncompressed. `usage` DIB_PAL_COLORS reads a table of 16-bit indexes. False, with
    // nothing read past the end, for anything malformed or short.
    bool read(std::span<const BYTE> bytes, UINT usage = DIB_RGB_COLORS);

  private:
    std::vector<BYTE> info_;
    std::vector<BYTE> bits_;
};

}  // namespace win16::gdi
