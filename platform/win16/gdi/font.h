// Faces, the font mapper and realised fonts: glyph bitmaps and metrics in device pixels.
#pragma once

#include <win16/gdi.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "dc.h"

namespace win16::gdi {

struct RealFont;

// What a font was last realised for: the scales and the resolution of the DC.
struct RealisedFor {
    int wex = 0, wey = 0, vex = 0, vey = 0;
    bool raster = false;
    bool operator==(const RealisedFor&) const = default;
};

struct FontObject : GdiObject {
    static constexpr int kKind = OBJ_FONT;
    LOGFONT log;
    // A font never changes once made and realised fonts live as long as the layer, so the
    // last one serves the next text call with the same scales and resolution.
    RealisedFor realised_for;
    RealFont* realised = nullptr;
};

struct Glyph {
    int left = 0;  // from the pen position to the first column
    int top = 0;   // from the baseline up to the first row
    int width = 0;
    int rows = 0;
    int advance = 0;                 // pixels along the baseline
    std::vector<std::uint8_t> bits;  // one byte per pixel, 1 where the glyph is
    // The runs of 1s in bits: row r holds runs[run_ends[r - 1], run_ends[r]) (columns).
    std::vector<Span> runs;
    std::vector<std::uint32_t> run_ends;
};

// A font as the mapper realised it for one device resolution and mapping.
struct RealFont {
    virtual ~RealFont() = default;
    int face = 0;  // index into the face catalogue
    bool raster = true;
    int height = 0;  // cell height in pixels
    int ascent = 0;
    int descent = 0;
    int internal_leading = 0;
    int external_leading = 0;
    int ave_width = 0;
    int max_width = 0;
    int weight = FW_NORMAL;
    bool italic = false;
    bool underline = false;
    bool strike_out = false;
    bool embolden = false;  // a raster face drawn bold by doubling each column
    int escapement = 0;     // tenths of a degree
    BYTE pitch_and_family = 0;
    BYTE charset = 0;
    std::string face_name;
    std::array<std::unique_ptr<Glyph>, 256> glyphs;  // made when first drawn
};

// The font selected into a DC, realised for it; never null when the catalogue has faces.
RealFont* realise_font(DC& dc);
const Glyph& glyph(RealFont& font, unsigned char c);

}  // namespace win16::gdi
