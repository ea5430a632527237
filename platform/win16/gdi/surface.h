// A device-independent drawing surface: one 32-bit pixel value per pixel. On a 24-bit surface
// the value is the colour (0x00BBGGRR); on 1, 4 and 8-bit surfaces it is the colour index.
#pragma once

#include <win16/gdi.h>

#include <cstdint>
#include <vector>

namespace win16::gdi {

// The most pixels one surface may have (256 MB of pixel values); larger bitmaps and DIBs are
// refused rather than allocated.
inline constexpr long long kMaxSurfacePixels = 1LL << 26;

struct Surface {
    int width = 0;
    int height = 0;
    int bpp = 24;  // 1, 4, 8 or 24
    std::vector<std::uint32_t> pixels;
    std::vector<COLORREF> palette;  // colour of each index; empty for 24 bits
    // The bounding rectangle of changes since the owner last took it (the screen's record).
    RECT dirty{};

    Surface(int w, int h, int bits_per_pixel);

    std::uint32_t mask() const { return bpp == 24 ? 0xFFFFFFu : (1u << bpp) - 1; }
    std::uint32_t* row(int y) { return pixels.data() + std::size_t(y) * width; }
    const std::uint32_t* row(int y) const { return pixels.data() + std::size_t(y) * width; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }

    // The pixel value that shows a colour: the colour itself on 24 bits, else the nearest
    // palette index (a PALETTEINDEX colour picks its index directly).
    std::uint32_t to_pixel(COLORREF color) const;
    COLORREF to_color(std::uint32_t pixel) const;
    void touch(int left, int top, int right, int bottom);
};

// The colour a COLORREF stands for, flags removed (PALETTEINDEX looks up the default palette).
COLORREF plain_color(COLORREF color);
// The standard palettes of 1, 4 and 8-bit surfaces.
const std::vector<COLORREF>& default_palette(int bpp);

}  // namespace win16::gdi
