// The face catalogue, the font mapper and glyphs through FreeType, without anti-aliasing.
#include "font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_WINFONTS_H

#include <strings.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <numbers>

namespace win16::gdi {

namespace {

constexpr int kMaxEm = 2048;
constexpr const char* kRasterDir = "/usr/share/wine/fonts/";
constexpr const char* kScalableDir = "/usr/share/fonts/truetype/liberation/";

// One FreeType face: a size of a raster face, or a style of a scalable one.
struct FaceFile {
    // Stays open for the life of the catalogue and is shared by all the fonts realised from it.
    // Size and transform are settings of the face, so they must be set again before each glyph is
    // loaded.
    FT_Face ft = nullptr;
    int pixel_height = 0;  // raster sizes
    bool bold = false;
    bool italic = false;
};

struct Face {
    std::string name;
    std::vector<std::string> aliases;
    bool raster = true;
    BYTE family = FF_DONTCARE;
    bool fixed = false;
    std::string scalable_twin;  // the scalable face used for rotated or far-off sizes
    // Raster faces keep one entry for each size, sorted by height; scalable faces keep up to four
    // styles. A face in the catalogue has at least one entry, and code that takes the first one
    // relies on it.
    std::vector<FaceFile> files;
};

struct Catalogue {
    FT_Library lib = nullptr;
    std::vector<Face> faces;
    // Realised fonts by face, size, style and escapement.
    std::map<std::array<int, 10>, std::unique_ptr<RealFont>> realised;
};

void add_raster(Catalogue& c, const char* name, std::vector<std::string> aliases, BYTE family,
                bool fixed, const char* twin, const char* file) {
    Face face{name, std::move(aliases), true, family, fixed, twin, {}};
    std::string path = std::string(kRasterDir) + file;
    FT_Face first = nullptr;
    if (FT_New_Face(c.lib, path.c_str(), 0, &first) != 0) {
        return;
    }
    // The file is opened once just to learn how many faces it holds; each of them is then opened
    // as a size of its own. A file that is missing leaves the whole face out of the catalogue.
    int count = int(first->num_faces);
    FT_Done_Face(first);
    for (int i = 0; i < count; ++i) {
        FT_Face ft = nullptr;
        if (FT_New_Face(c.lib, path.c_str(), i, &ft) != 0 || ft->num_fixed_sizes < 1) {
            continue;
        }
        FT_Select_Size(ft, 0);
        // A raster face's only character map has no declared encoding, and FreeType leaves it
        // unselected: without it every character maps to the default glyph.
        if (ft->charmap == nullptr && ft->num_charmaps > 0) {
            FT_Set_Charmap(ft, ft->charmaps[0]);
        }
        face.files.push_back({ft, ft->available_sizes[0].height, false, false});
    }
    // Request::size_index and the cached fonts refer to positions in this order, so the list must
    // not change once the catalogue is built.
    std::sort(face.files.begin(), face.files.end(),
              [](const FaceFile& a, const FaceFile& b) { return a.pixel_height < b.pixel_height; });
    if (!face.files.empty()) {
        c.faces.push_back(std::move(face));
    }
}

void add_scalable(Catalogue& c, const char* name, std::vector<std::string> aliases, BYTE family,
                  bool fixed, const char* stem, bool always_italic = false) {
    Face face{name, std::move(aliases), false, family, fixed, "", {}};
    const char* styles[4] = {"Regular", "Bold", "Italic", "BoldItalic"};
    for (int i = 0; i < 4; ++i) {
        // Setting bit 1 turns Regular into Italic and Bold into BoldItalic. The flags stored below
        // still come from i, so a request for the upright style finds the slanted file.
        int pick = always_italic ? (i | 2) : i;
        std::string path = std::string(kScalableDir) + stem + "-" + styles[pick] + ".ttf";
        FT_Face ft = nullptr;
        if (FT_New_Face(c.lib, path.c_str(), 0, &ft) != 0) {
            continue;
        }
        face.files.push_back({ft, 0, (i & 1) != 0, (i & 2) != 0});
    }
    if (!face.files.empty()) {
        c.faces.push_back(std::move(face));
    }
}

// Built once, on first use, and the list of faces does not change afterwards, so an index into it
// stays valid. If FreeType cannot start, the list is empty, and realising a font gives null
// instead of failing later.
Catalogue& catalogue() {
    static Catalogue c = [] {
        Catalogue cat;
        if (FT_Init_FreeType(&cat.lib) != 0) {
            return cat;
        }
        add_raster(cat, "System", {}, FF_SWISS, false, "Arial", "vgasys.fon");
        add_raster(cat, "Fixedsys", {}, FF_MODERN, true, "Courier New", "vgafix.fon");
        add_raster(cat, "Courier", {}, FF_MODERN, true, "Courier New", "coure.fon");
        add_raster(cat, "Helv", {"MS Sans Serif"}, FF_SWISS, false, "Arial", "sserife.fon");
        add_raster(cat, "Small Fonts", {}, FF_SWISS, false, "Arial", "smalle.fon");
        add_scalable(cat, "Arial", {"Helvetica"}, FF_SWISS, false, "LiberationSans");
        add_scalable(cat, "Times New Roman", {"Times"}, FF_ROMAN, false, "LiberationSerif");
        add_scalable(cat, "Courier New", {}, FF_MODERN, true, "LiberationMono");
        add_scalable(cat, "Modern", {}, FF_MODERN, false, "LiberationSans");
        add_scalable(cat, "Roman", {}, FF_ROMAN, false, "LiberationSerif");
        add_scalable(cat, "Script", {}, FF_SCRIPT, false, "LiberationSerif", true);
        add_scalable(cat, "Tms Rmn", {}, FF_ROMAN, false, "LiberationSerif");
        return cat;
    }();
    return c;
}

int find_face(const char* name) {
    const auto& faces = catalogue().faces;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        // Names are compared without regard to case, aliases included, and the first match in
        // catalogue order wins. The result is an index into the faces, or -1.
        if (strcasecmp(faces[i].name.c_str(), name) == 0) {
            return int(i);
        }
        for (const auto& alias : faces[i].aliases) {
            if (strcasecmp(alias.c_str(), name) == 0) {
                return int(i);
            }
        }
    }
    return -1;
}

// Windows-1252 to Unicode for the characters FreeType's Unicode charmaps want.
FT_ULong to_unicode(unsigned char c) {
    static const std::uint16_t high[32] = {
        0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    // Only 0x80 to 0x9F differ from Unicode in this code page: 0x80 becomes 0x20AC, the euro sign,
    // while 0x41 and 0xE9 pass through unchanged.
    return c >= 0x80 && c < 0xA0 ? high[c - 0x80] : c;
}

struct RasterMetrics {
    int height, ascent, internal, external, ave, max, weight;
};

RasterMetrics raster_metrics(FT_Face ft) {
    FT_WinFNT_HeaderRec h;
    if (FT_Get_WinFNT_Header(ft, &h) == 0) {
        return {h.pixel_height, h.ascent, h.internal_leading, h.external_leading, h.avg_width,
                h.max_width,    h.weight};
    }
    // Without a Windows font header only the size is known, so the ascent is taken as four fifths
    // of the height: 16 pixels give 12. The leadings are zero.
    int height = ft->available_sizes[0].height;
    return {height, height * 4 / 5, 0, 0, ft->available_sizes[0].width, height, FW_NORMAL};
}

const FaceFile& scalable_file(const Face& face, bool bold, bool italic) {
    for (const FaceFile& f : face.files) {
        if (f.bold == bold && f.italic == italic) {
            return f;
        }
    }
    // A style whose file was not found falls back to the first one present. The list is never
    // empty, because add_scalable drops a face without files.
    return face.files.front();
}

// What map_font chose. A face of -1 means that no font is available, and an em of 0 means a raster
// size: realise_anew tells the two kinds apart by it.
struct Request {
    int face = -1;
    int size_index = 0;  // raster
    int em = 0;          // scalable: pixels per em
    int width = 0;       // scalable: pixels per em across, 0 for the same as em
};

// The nearest raster size, or -1 when the nearest is more than a quarter off.
int nearest_size(const Face& face, int cell, bool char_height) {
    int best = -1;
    int best_d = 1 << 30;
    for (std::size_t i = 0; i < face.files.size(); ++i) {
        RasterMetrics m = raster_metrics(face.files[i].ft);
        // A character height leaves out the internal leading, a cell height includes it, so the
        // sizes are measured in the same terms as the request.
        int h = char_height ? m.height - m.internal : m.height;
        int d = std::abs(h - cell);
        // On a tie the size that is not larger than the request wins: for 16, a height of 14 is
        // kept over one of 18.
        if (d < best_d || (d == best_d && h <= cell)) {
            best_d = d;
            best = int(i);
        }
    }
    // For a cell of 20, a size 5 off is accepted (20 > 20 is false) and one 6 off is refused (24 >
    // 20). The starting distance would overflow in this product, but a catalogue face has at least
    // one size to replace it.
    return best_d * 4 > cell ? -1 : best;
}

}  // namespace

HGDIOBJ make_stock_font(int index) {
    LOGFONT lf;
    switch (index) {
        case SYSTEM_FONT:
        case DEVICE_DEFAULT_FONT:
            std::strcpy(lf.lfFaceName, "System");
            break;
        case ANSI_VAR_FONT:
            std::strcpy(lf.lfFaceName, "Helv");
            lf.lfHeight = 13;
            break;
        case SYSTEM_FIXED_FONT:
        case OEM_FIXED_FONT:
            std::strcpy(lf.lfFaceName, "Fixedsys");
            break;
        case ANSI_FIXED_FONT:
            std::strcpy(lf.lfFaceName, "Courier");
            break;
        default:
            return {};
    }
    // Only SYSTEM_FONT asks for bold; DEVICE_DEFAULT_FONT names the same face at normal weight.
    lf.lfWeight = index == SYSTEM_FONT ? FW_BOLD : FW_NORMAL;
    return CreateFontIndirect(&lf);
}

int get_font_object(GdiObject* object, int size, void* out) {
    auto* font = dynamic_cast<FontObject*>(object);
    if (font == nullptr) {
        return 0;
    }
    int n = std::min<int>(size, int(sizeof(LOGFONT)));
    // With no buffer the answer is the size needed. Otherwise the structure is cut to the caller's
    // size and the number of bytes copied is returned.
    if (out == nullptr) {
        return int(sizeof(LOGFONT));
    }
    std::memcpy(out, &font->log, std::size_t(n));
    return n;
}

namespace {

// Raster faces are screen fonts: a device of another resolution (a printer) gets scalable
// faces only.
bool takes_raster(const DC& dc) {
    return dc.dpi_x == 96 && dc.dpi_y == 96;
}

// Chooses the face by name, else by family, else the first in the catalogue. A raster face is kept
// when a size near enough exists; otherwise its scalable twin takes over, and the pixel size is
// worked out from that font's own metrics.
Request map_font(const LOGFONT& lf, const DcState& s, bool raster_ok) {
    Catalogue& cat = catalogue();
    Request req;
    if (cat.faces.empty()) {
        return req;
    }
    int h = to_device_height(s, std::abs(lf.lfHeight));
    // A negative height asks for the character height, without internal leading; a positive one
    // asks for the whole cell. A height that comes to zero on the device is taken as a 16-pixel
    // cell.
    bool char_height = lf.lfHeight < 0;
    if (h == 0) {
        h = 16;
        char_height = false;
    }
    int face = lf.lfFaceName[0] ? find_face(lf.lfFaceName) : -1;
    if (face < 0) {
        const char* by_family = "Helv";
        // The upper four bits hold the family and the lowest two the pitch. The pitch matters only
        // when the family decides nothing.
        switch (lf.lfPitchAndFamily & 0xF0) {
            case FF_ROMAN:
                by_family = "Tms Rmn";
                break;
            case FF_MODERN:
                by_family = "Courier";
                break;
            case FF_SCRIPT:
                by_family = "Script";
                break;
            case FF_DECORATIVE:
                by_family = "Modern";
                break;
            default:
                if ((lf.lfPitchAndFamily & 3) == FIXED_PITCH) {
                    by_family = "Courier";
                }
                break;
        }
        face = find_face(by_family);
        if (face < 0) {
            // Index 0 exists, because an empty catalogue has returned above.
            face = 0;
        }
    }
    if (cat.faces[std::size_t(face)].raster) {
        // Bitmap glyphs are not rotated, so text with an escapement goes to the scalable twin, as
        // does text for a device that does not take raster fonts.
        int size = lf.lfEscapement == 0 && raster_ok
                       ? nearest_size(cat.faces[std::size_t(face)], h, char_height)
                       : -1;
        if (size >= 0) {
            req.face = face;
            req.size_index = size;
            return req;
        }
        int twin = find_face(cat.faces[std::size_t(face)].scalable_twin.c_str());
        if (twin < 0) {
            // With no twin installed the raster face is used after all. The size index is still 0,
            // which is its smallest size.
            req.face = face;
            return req;
        }
        face = twin;
    }
    req.face = face;
    const Face& f = cat.faces[std::size_t(face)];
    FT_Face ft = f.files.front().ft;
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
    int units = os2 ? os2->usWinAscent + os2->usWinDescent : ft->ascender - ft->descender;
    // A cell height covers ascent plus descent, so it is scaled to the em: with 2048 units per em
    // and 2400 units of ascent and descent, 16 pixels give 13.65, rounded to 14. A character
    // height is the em already. The lower limit of 1 keeps tiny text from a zero size.
    req.em = char_height ? h : std::max(1, int(std::lround(double(h) * ft->units_per_EM / units)));
    // The requested width is that of an average character, so it is turned into the em width that
    // makes the font's average come out so. Left at 0, the width follows the height.
    if (lf.lfWidth != 0 && os2 && os2->xAvgCharWidth > 0) {
        int w = to_device_width(s, std::abs(lf.lfWidth));
        req.width =
            std::max(1, int(std::lround(double(w) * ft->units_per_EM / os2->xAvgCharWidth)));
    }
    // Glyphs are kept as bitmaps: sizes stop at kMaxEm pixels.
    req.em = std::min(req.em, kMaxEm);
    // A width of 0 passes through unchanged and keeps its meaning of "same as em".
    req.width = std::min(req.width, kMaxEm);
    return req;
}

void set_scalable_size(const RealFont& font, FT_Face ft, int em, int width) {
    FT_Set_Pixel_Sizes(ft, FT_UInt(width ? width : em), FT_UInt(em));
    // The escapement is in tenths of a degree, counterclockwise, and the matrix in 16.16 fixed
    // point: 900 is 90 degrees and gives xx = 0, xy = -65536, yx = 65536, yy = 0.
    double a = font.escapement / 10.0 * std::numbers::pi / 180.0;
    FT_Matrix m;
    m.xx = FT_Fixed(std::lround(std::cos(a) * 65536));
    m.xy = FT_Fixed(std::lround(-std::sin(a) * 65536));
    m.yx = FT_Fixed(std::lround(std::sin(a) * 65536));
    m.yy = FT_Fixed(std::lround(std::cos(a) * 65536));
    // Set for upright text too, since the FT_Face is shared and would otherwise keep the rotation
    // of the font that used it last.
    FT_Set_Transform(ft, &m, nullptr);
}

// The part of a realised font that FreeType needs. Callers see only RealFont, and glyph casts back
// without a check, so fonts passed to it must come from realise_font.
struct Realised : RealFont {
    FT_Face ft = nullptr;
    int em = 0;
    int em_width = 0;
};

}  // namespace

namespace {

RealFont* realise_anew(DC& dc, const FontObject* obj);

}  // namespace

RealFont* realise_font(DC& dc) {
    // Each text call realises the DC's font: the font keeps the last one it was realised as.
    auto* obj = find<FontObject>(dc.s.font);
    if (obj == nullptr) {
        return realise_anew(dc, obj);
    }
    // The extents and the raster choice are what the DC itself adds to the font's own description.
    // When they are unchanged, the kept pointer is reused without mapping the font again.
    const RealisedFor now{dc.s.wex, dc.s.wey, dc.s.vex, dc.s.vey, takes_raster(dc)};
    if (obj->realised == nullptr || !(obj->realised_for == now)) {
        // The font object only borrows the pointer. The catalogue's map owns the realised font,
        // and nothing here removes entries from it.
        obj->realised = realise_anew(dc, obj);
        obj->realised_for = now;
    }
    return obj->realised;
}

namespace {

RealFont* realise_anew(DC& dc, const FontObject* obj) {
    Catalogue& cat = catalogue();
    LOGFONT lf = obj ? obj->log : LOGFONT{};
    if (obj == nullptr) {
        // A DC whose font handle finds nothing still gets text, in the System face.
        std::strcpy(lf.lfFaceName, "System");
    }
    Request req = map_font(lf, dc.s, takes_raster(dc));
    if (req.face < 0) {
        return nullptr;
    }
    bool bold = lf.lfWeight >= FW_SEMIBOLD;
    bool italic = lf.lfItalic != 0;
    // Holds what the result depends on, so different font objects that come to the same choice
    // share one realised font and its glyphs. The weight enters only as bold or not: 600 and 900
    // share an entry. A new property that changes the glyphs or metrics must be added here.
    const std::array<int, 10> key = {req.face,
                                     req.size_index,
                                     req.em,
                                     req.width,
                                     bold,
                                     italic,
                                     lf.lfUnderline != 0,
                                     lf.lfStrikeOut != 0,
                                     lf.lfEscapement,
                                     0};
    auto it = cat.realised.find(key);
    if (it != cat.realised.end()) {
        return it->second.get();
    }
    const Face& face = cat.faces[std::size_t(req.face)];
    auto font = std::make_unique<Realised>();
    font->face = req.face;
    font->raster = face.raster && req.em == 0;
    font->italic = italic;
    font->underline = lf.lfUnderline != 0;
    font->strike_out = lf.lfStrikeOut != 0;
    font->face_name = face.name;
    font->charset = ANSI_CHARSET;
    // The low bits follow TEXTMETRIC, where bit 0 set means variable pitch and bit 1 a scalable
    // font: scalable Arial gives 0x20 | 1 | 2 = 0x23, raster Fixedsys just 0x30.
    font->pitch_and_family = BYTE(face.family | (face.fixed ? 0 : 1) | (font->raster ? 0 : 2));
    if (font->raster) {
        const FaceFile& file = face.files[std::size_t(req.size_index)];
        RasterMetrics m = raster_metrics(file.ft);
        font->ft = file.ft;
        font->height = m.height;
        font->ascent = m.ascent;
        font->descent = m.height - m.ascent;
        font->internal_leading = m.internal;
        font->external_leading = m.external;
        // Bold is made by smearing each pixel one to the right, but only when the raster face is
        // not heavy already. Characters become one pixel wider, so both widths grow with them.
        font->embolden = bold && m.weight < FW_SEMIBOLD;
        font->ave_width = m.ave + (font->embolden ? 1 : 0);
        font->max_width = m.max + (font->embolden ? 1 : 0);
        font->weight = bold ? std::max(m.weight, FW_BOLD) : m.weight;
    } else {
        const FaceFile& file = scalable_file(face, bold, italic);
        FT_Face ft = file.ft;
        font->ft = ft;
        font->em = req.em;
        font->em_width = req.width;
        font->escapement = lf.lfEscapement;
        const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
        double scale = double(req.em) / ft->units_per_EM;
        // Across, the scale follows the requested width when there is one, so narrow or wide fonts
        // change their widths and keep their heights.
        double xscale = double(req.width ? req.width : req.em) / ft->units_per_EM;
        int asc = os2 ? os2->usWinAscent : ft->ascender;
        // FreeType gives the descender as a negative number below the baseline, the OS/2 table as
        // a positive one; the sign is turned so that both are distances.
        int desc = os2 ? os2->usWinDescent : -ft->descender;
        font->ascent = int(std::lround(asc * scale));
        font->descent = int(std::lround(desc * scale));
        // The height is the sum of the rounded parts and not rounded by itself, so ascent plus
        // descent always equals it.
        font->height = font->ascent + font->descent;
        font->internal_leading = std::max(0, font->height - req.em);
        // The line spacing less ascender and descender leaves the gap between lines. A font that
        // yields a negative gap reports 0.
        int gap = ft->height - (ft->ascender - ft->descender);
        font->external_leading = std::max(0, int(std::lround(gap * scale)));
        font->ave_width =
            int(std::lround((os2 ? os2->xAvgCharWidth : ft->max_advance_width / 2) * xscale));
        font->max_width = int(std::lround(ft->max_advance_width * xscale));
        font->weight = bold ? FW_BOLD : FW_NORMAL;
    }
    // Taken before the move below, which leaves `font` empty.
    RealFont* out = font.get();
    cat.realised.emplace(key, std::move(font));
    return out;
}

}  // namespace

const Glyph& glyph(RealFont& real, unsigned char c) {
    // Each character is drawn once for each realised font and then served from here. A character
    // that fails to load is stored as well, so it is not tried again.
    if (const Glyph* known = real.glyphs[c].get()) {
        return *known;
    }
    auto& font = static_cast<Realised&>(real);
    FT_Face ft = font.ft;
    Glyph g;
    if (!font.raster) {
        set_scalable_size(font, ft, font.em, font.em_width);
    } else {
        FT_Select_Size(ft, 0);
    }
    FT_UInt index = FT_Get_Char_Index(ft, to_unicode(c));
    // Index 0 is the missing glyph. The raw byte is tried next, for character maps that go by
    // byte: 0x93 is first looked up as 0x201C and then as 0x93.
    if (index == 0) {
        index = FT_Get_Char_Index(ft, c);
    }
    if (FT_Load_Glyph(ft, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) == 0) {
        FT_GlyphSlot slot = ft->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        int extra = font.embolden ? 1 : 0;
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        // An emboldened glyph has one more column on the right, for the smear of its last pixel.
        g.width = int(bm.width) + extra;
        g.rows = int(bm.rows);
        // The advance along the baseline, before any rotation.
        g.advance = int((slot->metrics.horiAdvance + 32) >> 6) + extra;
        if (font.raster) {
            // A raster glyph is placed as a cell that starts at the pen position with its top at
            // the font's ascent.
            g.left = 0;
            g.top = font.ascent;
        }
        g.bits.assign(std::size_t(g.width) * g.rows, 0);
        for (int y = 0; y < g.rows; ++y) {
            const unsigned char* row = bm.buffer + y * bm.pitch;
            for (int x = 0; x < int(bm.width); ++x) {
                // FreeType packs eight pixels to a byte, the leftmost in the highest bit: x = 10
                // is byte 1, bit 5. Here they are spread to one byte each.
                if ((row[x >> 3] >> (7 - (x & 7))) & 1) {
                    g.bits[std::size_t(y) * g.width + x] = 1;
                    if (extra) {
                        g.bits[std::size_t(y) * g.width + x + 1] = 1;
                    }
                }
            }
        }
    }
    if (font.raster && font.italic && g.rows > 1) {
        // Raster faces have no italic of their own: each row leans right by half its height
        // above the bottom, as Windows draws them; the extra width is the overhang.
        int lean = (g.rows - 1) / 2;
        // With 16 rows the lean is 7: the top row moves 7 to the right, the row at y = 8 moves 3
        // and the bottom row 0, so every shifted row fits in the new width. The advance stays as
        // it was, so the next character begins under the overhang.
        int width = g.width + lean;
        std::vector<std::uint8_t> sheared(std::size_t(width) * g.rows, 0);
        for (int y = 0; y < g.rows; ++y) {
            int shift = (g.rows - 1 - y) / 2;
            std::copy_n(g.bits.begin() + std::ptrdiff_t(y) * g.width, g.width,
                        sheared.begin() + std::ptrdiff_t(y) * width + shift);
        }
        g.width = width;
        g.bits = std::move(sheared);
    }
    // Collects the set pixels of each row as half-open runs: a row 0110 gives {1, 3}. This has to
    // follow emboldening and slanting, which change the bits.
    for (int y = 0; y < g.rows; ++y) {
        const std::uint8_t* row = g.bits.data() + std::size_t(y) * g.width;
        for (int x = 0; x < g.width;) {
            if (!row[x]) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < g.width && row[x]) {
                ++x;
            }
            g.runs.push_back({start, x});
        }
        // A running total, written for empty rows too: the runs of row y start at run_ends[y - 1],
        // or at 0 for the first row, and stop before run_ends[y].
        g.run_ends.push_back(std::uint32_t(g.runs.size()));
    }
    real.glyphs[c] = std::make_unique<Glyph>(std::move(g));
    return *real.glyphs[c];
}

namespace {

void fill_metrics(const RealFont& f, const DcState& s, TEXTMETRIC& tm) {
    // A length is the distance between two mapped points, so the origins cancel out. The absolute
    // value keeps it positive when an axis is flipped.
    auto ly = [&](int v) {
        return std::int16_t(std::abs(to_logical(s, 0, v).y - to_logical(s, 0, 0).y));
    };
    auto lx = [&](int v) {
        return std::int16_t(std::abs(to_logical(s, v, 0).x - to_logical(s, 0, 0).x));
    };
    tm.tmHeight = ly(f.height);
    tm.tmAscent = ly(f.ascent);
    tm.tmDescent = ly(f.descent);
    tm.tmInternalLeading = ly(f.internal_leading);
    tm.tmExternalLeading = ly(f.external_leading);
    tm.tmAveCharWidth = lx(f.ave_width);
    tm.tmMaxCharWidth = lx(f.max_width);
    tm.tmWeight = std::int16_t(f.weight);
    tm.tmItalic = f.italic;
    tm.tmUnderlined = f.underline;
    tm.tmStruckOut = f.strike_out;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x80;
    tm.tmBreakChar = 0x20;
    tm.tmPitchAndFamily = f.pitch_and_family;
    tm.tmCharSet = f.charset;
    tm.tmOverhang = f.raster && f.italic ? ly(std::max(0, (f.height - 1) / 2)) : 0;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
}

}  // namespace

}  // namespace win16::gdi

using namespace win16::gdi;

HFONT CreateFontIndirect(const LOGFONT* font) {
    if (font == nullptr) {
        return {};
    }
    auto f = std::make_unique<FontObject>();
    f->log = *font;
    // The name is copied from the caller and may lack an end. Closing it here lets find_face
    // compare it as a string.
    f->log.lfFaceName[LF_FACESIZE - 1] = 0;
    return HFONT(add_object(OBJ_FONT, std::move(f)));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                 BYTE underline, BYTE strike_out, BYTE charset, BYTE out_precision,
                 BYTE clip_precision, BYTE quality, BYTE pitch_and_family, LPCSTR face) {
    LOGFONT lf;
    lf.lfHeight = std::int16_t(height);
    lf.lfWidth = std::int16_t(width);
    lf.lfEscapement = std::int16_t(escapement);
    lf.lfOrientation = std::int16_t(orientation);
    lf.lfWeight = std::int16_t(weight);
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strike_out;
    lf.lfCharSet = charset;
    lf.lfOutPrecision = out_precision;
    lf.lfClipPrecision = clip_precision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitch_and_family;
    if (face != nullptr) {
        // A longer name is cut to LF_FACESIZE - 1 characters, and CreateFontIndirect puts the
        // terminator after them.
        std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    }
    return CreateFontIndirect(&lf);
}

BOOL GetTextMetrics(HDC dc, LPTEXTMETRIC metrics) {
    DC* d = find_dc(dc);
    if (d == nullptr || metrics == nullptr) {
        return FALSE;
    }
    RealFont* f = realise_font(*d);
    if (f == nullptr) {
        return FALSE;
    }
    fill_metrics(*f, d->s, *metrics);
    return TRUE;
}

int GetTextFace(HDC dc, int size, LPSTR face) {
    DC* d = find_dc(dc);
    RealFont* f = d ? realise_font(*d) : nullptr;
    if (f == nullptr || face == nullptr || size < 1) {
        return 0;
    }
    // The name is that of the face really used: a font asked for as "Helvetica" and realised as
    // Arial reports "Arial". With a size of 4 the buffer gets "Ari" and the result is 3, the
    // terminator not counted.
    std::size_t n = std::min<std::size_t>(std::size_t(size - 1), f->face_name.size());
    std::memcpy(face, f->face_name.data(), n);
    face[n] = 0;
    return int(n);
}

int EnumFonts(HDC dc, LPCSTR face, FONTENUMPROC proc, LPARAM data) {
    DC* d = find_dc(dc);
    if (d == nullptr || proc == nullptr) {
        return 0;
    }
    // When no face matches, the callback is not called and the result stays 1; otherwise it is the
    // callback's last answer.
    int result = 1;
    const auto& faces = catalogue().faces;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        const Face& f = faces[i];
        // Comparing indexes lets an alias list the face it stands for, under that face's own name.
        // Raster faces are left out for devices that do not take them.
        if ((face != nullptr && int(i) != find_face(face)) || (f.raster && !takes_raster(*d))) {
            continue;
        }
        // A face with a name given: each raster size; else one entry for the face.
        std::size_t sizes = f.raster && face != nullptr ? f.files.size() : 1;
        for (std::size_t k = 0; k < sizes; ++k) {
            LOGFONT lf;
            std::strncpy(lf.lfFaceName, f.name.c_str(), LF_FACESIZE - 1);
            lf.lfPitchAndFamily = BYTE(f.family | (f.fixed ? FIXED_PITCH : VARIABLE_PITCH));
            lf.lfWeight = FW_NORMAL;
            lf.lfOutPrecision = f.raster ? OUT_CHARACTER_PRECIS : OUT_STROKE_PRECIS;
            lf.lfClipPrecision = f.raster ? CLIP_CHARACTER_PRECIS : CLIP_STROKE_PRECIS;
            if (f.raster) {
                RasterMetrics m = raster_metrics(f.files[k].ft);
                // Sizes are reported in the DC's logical units, so that creating a font from them
                // on this DC asks for the same pixels.
                lf.lfHeight = to_logical(d->s, 0, m.height).y - to_logical(d->s, 0, 0).y;
                lf.lfHeight = std::int16_t(std::abs(lf.lfHeight));
                lf.lfWidth =
                    std::int16_t(std::abs(to_logical(d->s, m.ave, 0).x - to_logical(d->s, 0, 0).x));
                lf.lfWeight = std::int16_t(m.weight);
            } else {
                lf.lfHeight =
                    std::int16_t(std::abs(to_logical(d->s, 0, 16).y - to_logical(d->s, 0, 0).y));
            }
            // A temporary font is selected so that the metrics come by the same path as for real
            // text. The old font goes back before the temporary one is deleted, so the DC never
            // holds a deleted font, and the callback runs with the DC's own font selected.
            HFONT font = CreateFontIndirect(&lf);
            HGDIOBJ old = SelectObject(dc, font);
            TEXTMETRIC tm;
            GetTextMetrics(dc, &tm);
            SelectObject(dc, old);
            DeleteObject(font);
            // Both structures live on this stack frame, so the callback must copy what it wants to
            // keep. A result of 0 ends the whole enumeration, not just the sizes of this face.
            result = proc(&lf, &tm, f.raster ? RASTER_FONTTYPE : 0, data);
            if (result == 0) {
                return 0;
            }
        }
    }
    return result;
}
