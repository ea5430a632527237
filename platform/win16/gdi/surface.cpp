/*
 * Turns colours into the pixel values of a bitmap and back, and keeps the box of what has been
 * drawn on it. At 24 bits a pixel is the colour itself; at other depths it is an index into the
 * surface's own palette, which starts as a copy of a shared default one. A colour whose top byte
 * is 1 carries a palette index in its low 16 bits instead of RGB.
 */
#include "surface.h"

#include <algorithm>

namespace win16::gdi {

namespace {

std::vector<COLORREF> make_palette(int bpp) {
    if (bpp == 1) {
        return {RGB(0, 0, 0), RGB(255, 255, 255)};
    }
    // The sixteen VGA colours in the order of the Windows default palette.
    std::vector<COLORREF> vga = {
        RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
        RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
        RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
        RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};
    if (bpp == 4) {
        return vga;
    }
    // 8 bits: the sixteen first, then a 6x6x6 colour cube, then a grey ramp.
    std::vector<COLORREF> pal = vga;
    // Blue runs fastest, so (r, g, b) lands at 16 + 36r + 6g + b, and the cube ends at entry 231.
    for (int r = 0; r < 6; ++r) {
        for (int g = 0; g < 6; ++g) {
            for (int b = 0; b < 6; ++b) {
                pal.push_back(RGB(BYTE(r * 51), BYTE(g * 51), BYTE(b * 51)));
            }
        }
    }
    while (pal.size() < 256) {
        // Entry 232 gives 0, 243 gives 121 and 255 gives 255, so the ramp spans black to white.
        BYTE v = BYTE((pal.size() - 232) * 255 / 23);
        pal.push_back(RGB(v, v, v));
    }
    return pal;
}

int distance(COLORREF a, COLORREF b) {
    int dr = int(GetRValue(a)) - GetRValue(b);
    int dg = int(GetGValue(a)) - GetGValue(b);
    int db = int(GetBValue(a)) - GetBValue(b);
    return dr * dr + dg * dg + db * db;
}

}  // namespace

const std::vector<COLORREF>& default_palette(int bpp) {
    // All three are built on the first call and live until the program ends, so references to them
    // stay valid.
    static const std::vector<COLORREF> mono = make_palette(1);
    static const std::vector<COLORREF> vga = make_palette(4);
    static const std::vector<COLORREF> full = make_palette(8);
    return bpp == 1 ? mono : bpp == 4 ? vga : full;
}

COLORREF plain_color(COLORREF color) {
    if ((color >> 24) == 1) {
        const auto& pal = default_palette(8);
        // The remainder wraps indices past the end: 256 reads entry 0.
        return pal[(color & 0xFFFF) % pal.size()];
    }
    return color & 0xFFFFFF;
}

Surface::Surface(int w, int h, int bits_per_pixel)
    : width(std::max(w, 0)),
      height(std::max(h, 0)),
      bpp(bits_per_pixel),
      pixels(std::size_t(width) * height, 0) {
    // Sizes below zero have become 0 by now, leaving no pixels.
    if (bpp != 24) {
        palette = default_palette(bpp);
    }
}

std::uint32_t Surface::to_pixel(COLORREF color) const {
    if (bpp == 24) {
        return plain_color(color);
    }
    // An index is stored as given, masked to the depth, with no colour matching.
    if ((color >> 24) == 1) {
        return (color & 0xFFFF) & mask();
    }
    COLORREF c = color & 0xFFFFFF;
    if (bpp == 1) {
        // Monochrome: the nearer of black and white by luminance.
        int lum = GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11;
        // The weights add up to 100, hence the scaled threshold: pure green (15045) turns white,
        // pure red (7650) black.
        return lum >= 128 * 100 ? 1 : 0;
    }
    std::uint32_t best = 0;
    int best_d = 1 << 30;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        int d = distance(c, palette[i]);
        // Strictly less, so of equal entries the lowest index wins: black is 0, not the cube's 16.
        if (d < best_d) {
            best_d = d;
            best = std::uint32_t(i);
        }
    }
    return best;
}

COLORREF Surface::to_color(std::uint32_t pixel) const {
    if (bpp == 24) {
        return pixel & 0xFFFFFF;
    }
    pixel &= mask();
    return pixel < palette.size() ? palette[pixel] : 0;
}

void Surface::touch(int left, int top, int right, int bottom) {
    if (left >= right || top >= bottom) {
        return;
    }
    // An empty box is replaced, not merged, or its leftover corners would stretch the result.
    if (dirty.left >= dirty.right || dirty.top >= dirty.bottom) {
        dirty = {std::int16_t(left), std::int16_t(top), std::int16_t(right), std::int16_t(bottom)};
        return;
    }
    dirty.left = std::int16_t(std::min<int>(dirty.left, left));
    dirty.top = std::int16_t(std::min<int>(dirty.top, top));
    dirty.right = std::int16_t(std::max<int>(dirty.right, right));
    dirty.bottom = std::int16_t(std::max<int>(dirty.bottom, bottom));
}

}  // namespace win16::gdi
