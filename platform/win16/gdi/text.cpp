// TextOut, ExtTextOut, DrawText and text extents.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <string_view>

#include "font.h"
#include "meta_hook.h"
#include "raster.h"
#include "shapes.h"

namespace win16::gdi {

namespace {

// The converted width is handled as a magnitude and the sign of char_extra is put back here, so a
// negative extra draws characters closer together.
int extra_pixels(const DcState& s) {
    int e = to_device_width(s, s.char_extra);
    return s.char_extra < 0 ? -e : e;
}

// The advance of each character in device pixels.
std::vector<int> advances(DC& dc, RealFont& font, std::string_view text, const int* dx) {
    // Holds one entry per byte of text, in the same order; draw_text and DrawText index it by
    // character position and rely on the sizes matching.
    std::vector<int> out;
    int extra = extra_pixels(dc.s);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (dx != nullptr) {
            // A caller's dx replaces both the glyph's own advance and the character extra, so the
            // extra is not added a second time.
            out.push_back(to_device_width(dc.s, dx[i]));
        } else {
            out.push_back(glyph(font, static_cast<unsigned char>(text[i])).advance + extra);
        }
    }
    return out;
}

// An empty list gives 0, so empty text is zero pixels wide.
int total(const std::vector<int>& v) {
    int t = 0;
    for (int a : v) {
        t += a;
    }
    return t;
}

// Draws text with its reference point at device (x, y), already placed by the alignment
// (the top left corner of the first cell), clipped to the DC and, when given, to `clip`.
void draw_text(DC& dc, RealFont& font, int x, int y, std::string_view text,
               const std::vector<int>& adv, const RECT* clip, bool opaque_cells) {
    Painter painter(dc);
    Ink ink = solid_ink(*dc.surface, dc.s.text_color, R2_COPYPEN);
    const int width = total(adv);
    // The escapement is in tenths of a degree: 900 becomes 90 degrees, then pi / 2 radians, giving
    // a sine of 1 and a cosine of 0.
    const double a = font.escapement / 10.0 * std::numbers::pi / 180.0;
    const double cs = std::cos(a), sn = std::sin(a);
    // The right and bottom edges of clip are outside, as for any RECT here; a null clip lets every
    // pixel through.
    auto inside = [&](int px, int py) {
        return clip == nullptr ||
               (px >= clip->left && px < clip->right && py >= clip->top && py < clip->bottom);
    };
    // Trims a horizontal run to clip before handing it to the painter. The fill, underline and
    // strike-out go through here, while glyph pixels are tested with inside.
    auto span = [&](int py, int x0, int x1, const Ink& k) {
        if (clip != nullptr) {
            if (py < clip->top || py >= clip->bottom) {
                return;
            }
            x0 = std::max<int>(x0, clip->left);
            x1 = std::min<int>(x1, clip->right);
        }
        painter.span(py, x0, x1, k);
    };
    // The background of the whole string is filled before the first glyph. Filling cell by cell
    // would let a cell erase the part of the previous glyph that hangs over into it. The fill is
    // an upright rectangle, so rotated text does not get one.
    if (opaque_cells && font.escapement == 0) {
        Ink bk = solid_ink(*dc.surface, dc.s.bk_color, R2_COPYPEN);
        for (int py = y; py < y + font.height; ++py) {
            span(py, x, x + width, bk);
        }
    }
    // The baseline origin of each character, along the escapement.
    double pen = 0;
    // The box of the glyphs written straight into the pixels, marked changed once.
    Bounds drawn{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (std::size_t i = 0; i < text.size(); ++i) {
        const Glyph& g = glyph(font, static_cast<unsigned char>(text[i]));
        // Level text needs no rounding: the pen moves by whole advances.
        int bx = x + int(pen), by = y + font.ascent;
        // Rotates the pen offset and the ascent about (x, y). Device y grows downwards, so the
        // minus sign makes a positive angle run counter-clockwise: at 900 with an ascent of 10 and
        // the pen at 20, the origin is (x + 10, y - 20).
        if (font.escapement != 0) {
            bx = x + int(std::lround(pen * cs + font.ascent * sn));
            by = y + int(std::lround(-pen * sn + font.ascent * cs));
        }
        const int gx = bx + g.left, gy = by - g.top;
        // Testing two opposite corners is enough because clip is a rectangle. Glyphs with no
        // pixels, such as a blank may be, fail the size test and fall through to the loop below,
        // which then draws nothing and still moves the pen.
        if (g.width > 0 && g.rows > 0 && inside(gx, gy) &&
            inside(gx + g.width - 1, gy + g.rows - 1) &&
            painter.unclipped(gx, gy, gx + g.width, gy + g.rows)) {
            // Wholly visible: straight into the pixels, a run of the glyph's row at a time.
            std::uint32_t run = 0;
            // The run counter carries on from row to row, since run_ends holds for each row the
            // index just past its last run. With run_ends {1, 3}, row 0 draws run 0 and row 1
            // draws runs 1 and 2. Run positions count from the glyph's left edge, where `out`
            // points.
            for (int r = 0; r < g.rows; ++r) {
                std::uint32_t* out = painter.at(gx, gy + r);
                for (; run < g.run_ends[std::size_t(r)]; ++run) {
                    const Span& s = g.runs[run];
                    for (int c = s.x0; c < s.x1; ++c) {
                        out[c] = (out[c] & ink.and_mask) ^ ink.xor_mask;
                    }
                }
            }
            drawn.left = std::min(drawn.left, gx);
            drawn.top = std::min(drawn.top, gy);
            drawn.right = std::max(drawn.right, gx + g.width);
            drawn.bottom = std::max(drawn.bottom, gy + g.rows);
            // The pen has to move here as well, because the continue skips the step at the end of
            // the loop.
            pen += adv[i];
            continue;
        }
        // A glyph that is partly hidden goes pixel by pixel, each one tested against clip and
        // passed to the painter. The bitmap has one byte per pixel and g.width bytes per row.
        for (int r = 0; r < g.rows; ++r) {
            const std::uint8_t* row = g.bits.data() + std::size_t(r) * g.width;
            int py = by - g.top + r;
            for (int c = 0; c < g.width; ++c) {
                int px = bx + g.left + c;
                if (row[c] && inside(px, py)) {
                    painter.pixel(px, py, ink);
                }
            }
        }
        pen += adv[i];
    }
    // The box starts inside out, so this test fails when no glyph was written directly and there
    // is nothing to mark.
    if (drawn.left < drawn.right) {
        painter.mark(drawn.left, drawn.top, drawn.right, drawn.bottom);
    }
    if (font.escapement == 0) {
        // A sixteenth of the cell height, but at least one pixel: a height of 13 gives 1 and a
        // height of 40 gives 2.
        int thick = std::max(1, font.height / 16);
        if (font.underline) {
            for (int t = 0; t < thick; ++t) {
                span(y + font.ascent + 1 + t, x, x + width, ink);
            }
        }
        if (font.strike_out) {
            for (int t = 0; t < thick; ++t) {
                // The strike-out starts a third of the ascent above the baseline; with an ascent
                // of 12 that is row 8 of the cell.
                span(y + font.ascent - font.ascent / 3 + t, x, x + width, ink);
            }
        }
    }
}

// Places the reference point by the alignment: the device position of the first cell's top
// left corner.
DevicePoint place(const DC& dc, const RealFont& font, DevicePoint p, int width) {
    // The order of the tests matters. TA_CENTER (6) contains the TA_RIGHT bit (2), and TA_BASELINE
    // (24) contains the TA_BOTTOM bit (8), so the wider value must be compared in full first or
    // centred text would be placed as right-aligned.
    UINT align = dc.s.text_align;
    if ((align & TA_CENTER) == TA_CENTER) {
        p.x -= width / 2;
    } else if (align & TA_RIGHT) {
        p.x -= width;
    }
    if ((align & TA_BASELINE) == TA_BASELINE) {
        p.y -= font.ascent;
    } else if (align & TA_BOTTOM) {
        p.y -= font.height;
    }
    return p;
}

bool text_out(HDC hdc, int x, int y, UINT options, const RECT* rect, std::string_view text,
              const int* dx) {
    DC* dc = drawing_dc(hdc);
    if (dc == nullptr) {
        return false;
    }
    RealFont* font = realise_font(*dc);
    if (font == nullptr) {
        return false;
    }
    RECT box{};
    if (rect != nullptr) {
        box = to_device_rect(dc->s, rect->left, rect->top, rect->right, rect->bottom);
        // The rectangle is filled before the text and regardless of its length, so an empty string
        // with ETO_OPAQUE still paints it.
        if (options & ETO_OPAQUE) {
            Ink bk = solid_ink(*dc->surface, dc->s.bk_color, R2_COPYPEN);
            Painter painter(*dc);
            for (int py = box.top; py < box.bottom; ++py) {
                painter.span(py, box.left, box.right, bk);
            }
        }
    }
    // The same advances serve alignment, drawing and the new current position, which keeps the
    // three in agreement.
    std::vector<int> adv = advances(*dc, *font, text, dx);
    bool update = (dc->s.text_align & TA_UPDATECP) != 0;
    // With TA_UPDATECP the caller's x and y are ignored and the text starts from the current
    // position.
    DevicePoint at = update ? to_device(dc->s, dc->s.pos.x, dc->s.pos.y) : to_device(dc->s, x, y);
    DevicePoint p = place(*dc, *font, at, total(adv));
    // The cells are not filled when ETO_OPAQUE has already painted the rectangle, so characters
    // that run outside it get no background there.
    draw_text(*dc, *font, p.x, p.y, text, adv,
              rect != nullptr && (options & ETO_CLIPPED) ? &box : nullptr,
              dc->s.bk_mode == OPAQUE && !(rect != nullptr && (options & ETO_OPAQUE)));
    if (dc->job) {
        note_printed_text(*dc, p.x, p.y, font->height, font->ascent, text);
    }
    // Only x is converted back to logical units; y keeps its stored value, so rounding on the way
    // through device pixels cannot make a line of text drift.
    if (update) {
        DevicePoint end = to_logical(dc->s, at.x + total(adv), at.y);
        dc->s.pos = {std::int16_t(end.x), dc->s.pos.y};
    }
    return true;
}

// A null pointer gives empty text and a negative count reads up to the terminating 0. Any other
// count is taken as it is, so zero bytes within it are part of the text.
std::string_view text_of(LPCSTR text, int count) {
    if (text == nullptr) {
        return {};
    }
    return count < 0 ? std::string_view(text) : std::string_view(text, std::size_t(count));
}

// Extent of a text in device pixels with the DC's font.
int text_width(DC& dc, RealFont& font, std::string_view text) {
    return total(advances(dc, font, text, nullptr));
}

}  // namespace

}  // namespace win16::gdi

using namespace win16::gdi;

int SetTextCharacterExtra(HDC dc, int extra) {
    meta_note(dc, META_SETTEXTCHAREXTRA, {extra});
    DC* d = find_dc(dc);
    if (d == nullptr) {
        return 0x8000;
    }
    return std::exchange(d->s.char_extra, extra);
}

int GetTextCharacterExtra(HDC dc) {
    DC* d = find_dc(dc);
    return d == nullptr ? 0x8000 : d->s.char_extra;
}

UINT SetTextAlign(HDC dc, UINT align) {
    meta_note(dc, META_SETTEXTALIGN, {int(align)});
    DC* d = find_dc(dc);
    // The 0 returned for a bad handle is also the value of TA_LEFT | TA_TOP, so callers cannot
    // tell the two apart.
    return d == nullptr ? 0 : std::exchange(d->s.text_align, align);
}

UINT GetTextAlign(HDC dc) {
    DC* d = find_dc(dc);
    return d == nullptr ? 0 : d->s.text_align;
}

DWORD GetTextExtent(HDC dc, LPCSTR text, int count) {
    DC* d = find_dc(dc);
    RealFont* font = d ? realise_font(*d) : nullptr;
    // A count of -1 is refused here, unlike in DrawText, where it means text up to the terminating
    // 0.
    if (font == nullptr || count < 0) {
        return 0;
    }
    int w = text_width(*d, *font, text_of(text, count));
    // Subtracting the converted origin leaves only the scale of the mapping, and the absolute
    // value covers axes that run the other way. At two device pixels per logical unit, a width of
    // 30 pixels gives 15.
    int cx = std::abs(to_logical(d->s, w, 0).x - to_logical(d->s, 0, 0).x);
    int cy = std::abs(to_logical(d->s, 0, font->height).y - to_logical(d->s, 0, 0).y);
    return MAKELONG(WORD(cx), WORD(cy));
}

BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count) {
    if (text == nullptr || count < 0) {
        return FALSE;
    }
    if (MetaRecorder* m = metafile_of(dc)) {
        // The record holds the count, the characters, then y before x. On a metafile the call ends
        // after recording and does not reach text_out.
        std::vector<WORD> w{WORD(count)};
        meta_append_bytes(w, reinterpret_cast<const BYTE*>(text), std::size_t(count));
        w.push_back(WORD(y));
        w.push_back(WORD(x));
        m->add(META_TEXTOUT, w);
        return TRUE;
    }
    return text_out(dc, x, y, 0, nullptr, text_of(text, count), nullptr);
}

BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                const int* dx) {
    // Null text is accepted with a count of 0, which lets a caller use the function just to fill a
    // rectangle.
    if (text == nullptr && count > 0) {
        return FALSE;
    }
    if (MetaRecorder* m = metafile_of(dc)) {
        std::vector<WORD> w{WORD(y), WORD(x), WORD(count), WORD(options)};
        if (rect != nullptr && (options & (ETO_OPAQUE | ETO_CLIPPED))) {
            w.insert(w.end(),
                     {WORD(rect->left), WORD(rect->top), WORD(rect->right), WORD(rect->bottom)});
        } else {
            // The rectangle's four words are left out, so the flags that announce them must be
            // cleared too; otherwise a reader would take the characters for a rectangle.
            w[3] = WORD(options & ~(ETO_OPAQUE | ETO_CLIPPED));
        }
        meta_append_bytes(w, reinterpret_cast<const BYTE*>(text), count);
        // The advances follow the characters, one word each, and are absent when dx is null.
        for (UINT i = 0; dx != nullptr && i < count; ++i) {
            w.push_back(WORD(dx[i]));
        }
        m->add(META_EXTTEXTOUT, w);
        return TRUE;
    }
    return text_out(dc, x, y, options, rect, text_of(text, int(count)), dx);
}

namespace {

struct Line {
    std::string text;
    int prefix = -1;  // index of the character a '&' underlines
};

// Removes the '&' prefixes ("&&" stands for '&') and notes the underlined character.
Line strip_prefix(std::string_view s, bool no_prefix) {
    Line line;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // "&File" becomes "File" with prefix 0, and "A && B" becomes "A & B" with none. A single
        // '&' at the very end is kept as text, and when several characters are marked the last one
        // wins.
        if (!no_prefix && s[i] == '&' && i + 1 < s.size()) {
            ++i;
            if (s[i] != '&') {
                line.prefix = int(line.text.size());
            }
        }
        line.text += s[i];
    }
    return line;
}

std::vector<Line> split_lines(DC& dc, RealFont& font, std::string_view text, UINT format,
                              int width) {
    std::vector<Line> lines;
    bool no_prefix = (format & DT_NOPREFIX) != 0;
    std::vector<std::string_view> raw;
    if (format & DT_SINGLELINE) {
        raw.push_back(text);
    } else {
        // Lines end at a carriage return, a line feed, or the pair of them.
        std::size_t start = 0;
        // The loop runs one step past the end so that the last piece is stored without a line end
        // after it. Empty text therefore gives one empty piece, and "a\r\nb" gives "a" and "b".
        for (std::size_t i = 0; i <= text.size(); ++i) {
            if (i == text.size() || text[i] == '\n' || text[i] == '\r') {
                raw.push_back(text.substr(start, i - start));
                if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') {
                    ++i;
                }
                start = i + 1;
            }
        }
    }
    for (std::string_view r : raw) {
        Line whole = strip_prefix(r, no_prefix);
        if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) {
            lines.push_back(whole);
            continue;
        }
        // Word wrap: break at the last blank that keeps the line within the width.
        std::string rest = whole.text;
        while (!rest.empty()) {
            // Starts with all that remains and steps back one blank at a time until the piece
            // fits. For "one two three" in a width that holds "one two", fit goes from 13 to 7,
            // and the next line starts at index 8 with "three".
            std::size_t fit = rest.size();
            while (fit > 0 && text_width(dc, font, std::string_view(rest).substr(0, fit)) > width) {
                std::size_t blank = rest.rfind(' ', fit - 1);
                fit = blank == std::string::npos || blank == 0 ? 0 : blank;
            }
            // No break fits, so the first word is put out whole even though it is too wide. If the
            // rest begins with a blank, fit stays 0, but the skip over blanks below still shortens
            // the rest, so the loop ends.
            if (fit == 0) {
                fit = rest.find(' ');
                fit = fit == std::string::npos ? rest.size() : fit;
            }
            lines.push_back({rest.substr(0, fit), -1});
            std::size_t next = rest.find_first_not_of(' ', fit);
            rest = next == std::string::npos ? std::string() : rest.substr(next);
        }
    }
    return lines;
}

}  // namespace

int DrawText(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT format) {
    DC* dc = drawing_dc(hdc);
    if (dc == nullptr) {
        // A DC that drawing_dc refuses is still accepted for measuring or for recording in a
        // metafile. Both paths leave the code below before anything uses the DC's surface.
        dc = find_dc(hdc);
        if (dc == nullptr || !((format & DT_CALCRECT) || dc->meta)) {
            return 0;
        }
    }
    RealFont* font = realise_font(*dc);
    if (font == nullptr || rect == nullptr || text == nullptr) {
        return 0;
    }
    // Layout is done in device pixels from here on; results are turned back into logical units
    // only when they are returned or recorded.
    RECT box = to_device_rect(dc->s, rect->left, rect->top, rect->right, rect->bottom);
    int line_height = font->height + ((format & DT_EXTERNALLEADING) ? font->external_leading : 0);
    std::vector<Line> lines =
        split_lines(*dc, *font, text_of(text, count), format, box.right - box.left);
    int height = line_height * int(lines.size());
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const Line& l : lines) {
            widest = std::max(widest, text_width(*dc, *font, l.text));
        }
        // The size is the difference of two converted points, which cancels the origins. It is
        // added to left and top, so those two stay as the caller set them.
        DevicePoint corner = to_logical(dc->s, box.left + widest, box.top + height);
        DevicePoint origin = to_logical(dc->s, box.left, box.top);
        rect->right = std::int16_t(rect->left + (corner.x - origin.x));
        rect->bottom = std::int16_t(rect->top + (corner.y - origin.y));
        return std::abs(to_logical(dc->s, 0, height).y - to_logical(dc->s, 0, 0).y);
    }
    int y = box.top;
    // Vertical placement applies to single lines only, and DT_BOTTOM wins over DT_VCENTER. For a
    // box from 10 to 40 and a line height of 16, centring gives 10 + (30 - 16) / 2 = 17.
    if (format & DT_SINGLELINE) {
        if (format & DT_BOTTOM) {
            y = box.bottom - line_height;
        } else if (format & DT_VCENTER) {
            y = box.top + (box.bottom - box.top - line_height) / 2;
        }
    }
    const RECT* clip = (format & DT_NOCLIP) ? nullptr : &box;
    for (const Line& l : lines) {
        std::vector<int> adv = advances(*dc, *font, l.text, nullptr);
        int w = total(adv);
        int x = box.left;
        if (format & DT_RIGHT) {
            x = box.right - w;
        } else if (format & DT_CENTER) {
            x = box.left + (box.right - box.left - w) / 2;
        }
        if (dc->meta) {
            // On a metafile each line becomes an ExtTextOut at its place, clipped to the
            // rectangle unless DT_NOCLIP (the prefix underline is not recorded).
            DevicePoint at = to_logical(dc->s, x, y);
            // The recorded position is a top left corner, so the alignment must be plain while the
            // line is recorded; TA_UPDATECP would even make the position be ignored. Changing the
            // field alone records nothing, hence the SetTextAlign calls before and after, which
            // are left out when the alignment is already plain.
            UINT align = std::exchange(dc->s.text_align, TA_LEFT | TA_TOP);
            if (align != (TA_LEFT | TA_TOP)) {
                SetTextAlign(hdc, TA_LEFT | TA_TOP);
            }
            ExtTextOut(hdc, at.x, at.y, clip ? ETO_CLIPPED : 0, rect, l.text.data(),
                       UINT(l.text.size()), nullptr);
            if (align != (TA_LEFT | TA_TOP)) {
                SetTextAlign(hdc, align);
            }
            y += line_height;
            continue;
        }
        draw_text(*dc, *font, x, y, l.text, adv, clip, dc->s.bk_mode == OPAQUE);
        // The advances before the marked character give where its underline starts: with 7, 6, 8
        // and prefix 2 it runs from x + 13 to x + 21, one pixel high.
        if (l.prefix >= 0) {
            int ux = x;
            for (int i = 0; i < l.prefix; ++i) {
                ux += adv[std::size_t(i)];
            }
            Ink ink = solid_ink(*dc->surface, dc->s.text_color, R2_COPYPEN);
            Painter painter(*dc);
            int uy = y + font->ascent + 1;
            if (clip == nullptr || (uy >= clip->top && uy < clip->bottom)) {
                painter.span(uy, ux, ux + adv[std::size_t(l.prefix)], ink);
            }
        }
        y += line_height;
    }
    // This is the height of all the lines in logical units, including any that the clipping hid.
    return std::abs(to_logical(dc->s, 0, height).y - to_logical(dc->s, 0, 0).y);
}
