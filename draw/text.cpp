/*
 * Chooses and sizes fonts so that text fills a given box, and keeps text objects, their stored
 * characters and their rectangles in step. When output is scaled and the face does not scale by
 * itself, a font is made, selected, measured and made again until the text nearly fills the box;
 * turned text gets a single correction instead. For text objects, a new text or font leads to a
 * new measurement, which resizes the rectangle around the corner that the angle holds fixed. Style
 * changes go down through groups and come back as a larger area for the caller.
 */
#include "draw/text.h"

#include "app/objects.h"
#include "app/objectwalk.h"
#include "draw/attributes.h"
#include "draw/geometry.h"

#include <algorithm>
#include <cstring>

namespace {

// Narrows without a range check, so callers must keep sizes and coordinates within 16 bits.
std::int16_t s16(int v) {
    return static_cast<std::int16_t>(v);
}

// a / b, or 1 when b is 0.
double Factor(int a, int b) {
    // A factor of 1 passes as a fit and leaves the font's measure as it is, so text with no extent
    // does not drive the size anywhere.
    return b == 0 ? 1.0 : double(a) / double(b);
}

// Text may fall short of the box's width but not exceed it, while its height may miss either way.
// For a box of 100 by 100, widths from 81 to 100 and heights from 91 to 111 are accepted.
bool Fits(double sx, double sy) {
    return sx >= 1.0 && sx < 1.25 && sy >= 0.9 && sy < 1.1;
}

// Makes and selects the font; the previous one made (`made`) is deleted.
HFONT Remake(HDC dc, const LOGFONT& font, HFONT made) {
    HFONT next = CreateFontIndirect(&font);
    if (!next) {
        return made;
    }
    // The new font is selected before the old one is deleted, because GDI must not lose a font
    // that is still selected. If creation fails, the old font stays selected and is returned.
    SelectObject(dc, next);
    if (made) {
        DeleteObject(made);
    }
    return next;
}

// DT_CALCRECT only measures and draws nothing. DT_NOPREFIX keeps an ampersand as a character with
// its own width.
SIZE MeasureInBox(HDC dc, std::string_view text, int width, int height) {
    RECT r{0, 0, s16(width), s16(height)};
    DrawText(dc, text.data(), int(text.size()), &r, DT_CALCRECT | DT_NOCLIP | DT_NOPREFIX);
    return {s16(r.right - r.left), s16(r.bottom - r.top)};
}

// Reads the font now selected in the DC, so the font in question must be selected first.
int AverageWidth(HDC dc) {
    TEXTMETRIC metrics;
    GetTextMetrics(dc, &metrics);
    return metrics.tmAveCharWidth;
}

bool IsText(const DrawingObject& object) {
    return object.kind == KIND_TEXT || object.kind == KIND_TEXT_BLOCK;
}

}  // namespace

// The object may be null; then only the view's zoom counts.
bool IsTextScaled(const DrawingObject* object, const DrawSettings& settings) {
    return settings.viewZoomed || (object && (object->stretchX != 0 || object->stretchY != 0));
}

// Returns a font that is already selected and that the caller must delete, or null if none was
// made. The font selected before is not returned, so a caller who wants it back must save it
// first.
HFONT SelectScaledFont(HDC dc, const DrawingObject* object, LOGFONT font, std::string_view text,
                       int width, int height, bool valueLine, const DrawSettings& settings) {
    bool scaling = settings.printerChosen || (valueLine && settings.viewZoomed);
    if (!scaling) {
        scaling = (!valueLine && IsTextScaled(object, settings)) || font.lfEscapement != 0;
    }
    // Without a font table no face counts as scalable, so scaled text then goes on to the fitting
    // below.
    const bool scalable = settings.fonts && IsScalableFace(*settings.fonts, font.lfFaceName);
    if (!scaling || scalable) {
        HFONT made = CreateFontIndirect(&font);
        if (made) {
            SelectObject(dc, made);
        }
        return made;
    }
    if (font.lfEscapement != 0) {
        return settings.fonts ? FitRotatedFont(dc, font, width, height, text, *settings.fonts)
                              : HFONT{};
    }
    font.lfPitchAndFamily = 0x32;
    font.lfOutPrecision = 0;
    font.lfClipPrecision = 0;
    font.lfQuality = DRAFT_QUALITY;
    HFONT made = FitVectorFont(dc, text, font, width, height);
    if (made) {
        // Closes the gap in width that the fit tolerates. The spacing stays set on the DC after
        // the return.
        SpreadCharacters(dc, text, width);
    }
    return made;
}

// Changes only the width at first, for up to four passes, then turns to a stroke face sized both
// ways. `font` is updated along the way and tells the caller what was finally asked for.
HFONT FitVectorFont(HDC dc, std::string_view text, LOGFONT& font, int width, int height) {
    HFONT made = Remake(dc, font, HFONT{});
    if (!made) {
        return HFONT{};
    }
    for (int pass = 0; pass < 4; ++pass) {
        const SIZE measured = MeasureInBox(dc, text, width, height);
        const double sx = Factor(width, measured.cx);
        const double sy = Factor(height, measured.cy);
        if (Fits(sx, sy)) {
            return made;
        }
        // A font of the default width (0) starts from the width it showed.
        const int base = font.lfWidth ? font.lfWidth : AverageWidth(dc);
        // Goes only half of the way to the wanted width, which damps overshoot: from 8 with a
        // factor of 2 it tries 12, not 16. The result is at least 1, because 0 would ask for the
        // default width again.
        const int next = int(base * (sx + 1) / 2.0);
        font.lfWidth = s16(next < 2 ? 1 : next);
        made = Remake(dc, font, made);
    }
    // The face does not fit: a stroke face is sized to the box.
    LOGFONT modern = font;
    std::strcpy(modern.lfFaceName, "Modern");
    modern.lfCharSet = OEM_CHARSET;
    modern.lfOutPrecision = OUT_STROKE_PRECIS;
    // The fit that follows starts from this description, with the height first given and the width
    // reached in the passes above.
    font = modern;
    HFONT fitted = Remake(dc, font, HFONT{});
    if (fitted) {
        DeleteObject(made);
    } else {
        return made;
    }
    return FitFontToBox(dc, text, font, height, width);
}

// Adjusts height and width together for up to ten passes and returns the last font made, even if
// it still misses the box. The height comes before the width in the parameters, the reverse of
// FitVectorFont.
HFONT FitFontToBox(HDC dc, std::string_view text, LOGFONT& font, int height, int width) {
    HFONT made = Remake(dc, font, HFONT{});
    for (int pass = 0; made && pass < 10; ++pass) {
        const SIZE measured = MeasureInBox(dc, text, width, height);
        const double sx = Factor(width, measured.cx);
        const double sy = Factor(height, measured.cy);
        if (Fits(sx, sy)) {
            break;
        }
        // A height of 0 asks for the default, so the measured height is the starting point. A
        // negative height keeps its sign: -20 with a factor of 1.5 becomes -30.
        const int baseHeight = font.lfHeight ? font.lfHeight : measured.cy;
        const int baseWidth = font.lfWidth ? font.lfWidth : AverageWidth(dc);
        font.lfHeight = s16(int(baseHeight * sy));
        const int w = int(baseWidth * sx);
        font.lfWidth = s16(w < 2 ? 1 : w);
        TEXTMETRIC metrics;
        GetTextMetrics(dc, &metrics);
        // When the slant's overhang outweighs the letters, the width cannot be fitted, so the
        // italic is dropped. With an overhang of 8 and a measured width of 12, 4 is compared with
        // 4 and the italic goes.
        if (metrics.tmOverhang / 2 >= measured.cx - metrics.tmOverhang) {
            font.lfItalic = 0;
        }
        made = Remake(dc, font, made);
    }
    return made;
}

// Widens text that is too narrow and never squeezes it. Five characters measuring 40 in a width of
// 52 leave 12, which gives 2 more units for each; the remainder is dropped. The count for a line
// includes its carriage return.
void SpreadCharacters(HDC dc, std::string_view text, int width) {
    std::size_t longest = 0;
    std::size_t line = 0;
    for (char c : text) {
        ++line;
        if (c == '\r') {
            longest = std::max(longest, line);
            line = 0;
        }
    }
    longest = std::max(longest, line);
    // Empty text has nothing to spread, and the division below would fail.
    if (longest == 0) {
        return;
    }
    const int extra = width - LOWORD(GetTextExtent(dc, text.data(), int(text.size())));
    if (extra > 0) {
        SetTextCharacterExtra(dc, GetTextCharacterExtra(dc) + extra / int(longest));
    }
}

// Takes the face from the first table entry that is neither a raster nor a device font, and the
// size, style and angle from `font`. With no such entry it returns null and leaves the DC alone.
// The fit is one correction that is not measured again.
HFONT FitRotatedFont(HDC dc, const LOGFONT& font, int width, int height, std::string_view text,
                     const FontTable& table) {
    LOGFONT turned{};
    bool found = false;
    for (int i = 0; i < table.count && !found; ++i) {
        FontEntry entry;
        if (ReadFontEntry(table, i, entry) &&
            (entry.fontType & (RASTER_FONTTYPE | DEVICE_FONTTYPE)) == 0) {
            turned = entry.logFont;
            found = true;
        }
    }
    if (!found) {
        return HFONT{};
    }
    turned.lfHeight = font.lfHeight;
    turned.lfWidth = font.lfWidth;
    turned.lfUnderline = font.lfUnderline;
    turned.lfItalic = font.lfItalic;
    turned.lfStrikeOut = font.lfStrikeOut;
    turned.lfWeight = font.lfWeight;
    turned.lfEscapement = font.lfEscapement;
    turned.lfOrientation = font.lfEscapement;
    HFONT made = Remake(dc, turned, HFONT{});
    if (!made) {
        return HFONT{};
    }
    // The extent along the baseline: one line's, times the lines for the height.
    std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
        end = text.find('\r');
    }
    int w = 0, h = 0;
    if (end != std::string_view::npos) {
        const DWORD extent = GetTextExtent(dc, text.data(), int(end + 1));
        w = LOWORD(extent);
        h = HIWORD(extent) * CountTextLines(text);
    } else {
        const DWORD extent = GetTextExtent(dc, text.data(), int(text.size()));
        w = LOWORD(extent);
        h = HIWORD(extent);
    }
    if (w == width && h == height) {
        return made;
    }
    // The box is in the text's own frame, as the extent is: no exchange for the angle.
    const int baseWidth = turned.lfWidth ? turned.lfWidth : AverageWidth(dc);
    const int baseHeight = turned.lfHeight ? turned.lfHeight : h;
    turned.lfWidth = s16(int(baseWidth * Factor(width, w)));
    turned.lfHeight = s16(int(baseHeight * Factor(height, h)));
    return Remake(dc, turned, made);
}

// Holds the text block locked for as long as this object lives, so the view it gives must not
// outlive it. With no block, or when the lock fails, the text is empty and block_ stays unset, so
// the destructor has nothing to unlock.
LockedText::LockedText(const DrawingObject& object) {
    const TextArea& t = object.area.text;
    if (!t.text) {
        return;
    }
    const auto* text = static_cast<const char*>(GlobalLock(t.text));
    if (!text) {
        return;
    }
    block_ = t.text;
    // The length is cut to the block's size, so a stored length that is too large cannot lead past
    // the end.
    const DWORD held = GlobalSize(t.text);
    text_ = {text, t.length < held ? t.length : held};
}

LockedText::~LockedText() {
    if (block_) {
        GlobalUnlock(block_);
    }
}

SIZE MeasureDrawnText(HDC dc, std::string_view text) {
    // Without DT_WORDBREAK the box does not wrap the text, so its starting size of 10 by 10 does
    // not limit the result.
    RECT r{0, 0, 10, 10};
    DrawText(dc, text.data(), int(text.size()), &r, DT_CALCRECT | DT_NOCLIP | DT_NOPREFIX);
    return {s16(r.right - r.left), s16(r.bottom - r.top)};
}

// Measures the stored text in the object's own font and resizes the rectangle to match. If the
// font cannot be made, the object is left unchanged.
void FitTextObjectRect(DrawingObject& object, HDC dc, const DrawSettings& settings) {
    LOGFONT logFont;
    MakeTextObjectLogFont(logFont, settings.fonts, object);
    HFONT font = CreateFontIndirect(&logFont);
    if (!font) {
        return;
    }
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size;
    {
        LockedText text(object);
        size = MeasureDrawnText(dc, text.get());
    }
    // The old font goes back into the DC first, because a selected font must not be deleted.
    SelectObject(dc, old);
    DeleteObject(font);
    int w = size.cx, h = size.cy;
    const int angle = object.angle % 360;
    // The text is measured along its baseline, so a quarter turn exchanges width and height on the
    // drawing.
    if (angle == 90 || angle == 270) {
        std::swap(w, h);
    }
    RECT& r = object.rect;
    // A stretch follows the new size; a rectangle of no width or height keeps its stretch.
    if (object.stretchX != 0 && r.right != r.left) {
        object.stretchX = s16(int(double(w) / (r.right - r.left) * object.stretchX));
    }
    if (object.stretchY != 0 && r.bottom != r.top) {
        object.stretchY = s16(int(double(h) / (r.bottom - r.top) * object.stretchY));
    }
    // Each angle keeps the corner where the text begins: top left at 0, top right at 90, bottom
    // right at 180 and bottom left at 270. The origin follows only the edges that move.
    switch (angle) {
        case 0:
            r.right = s16(r.left + w);
            r.bottom = s16(r.top + h);
            break;
        case 90:
            r.left = s16(r.right - w);
            r.bottom = s16(r.top + h);
            object.originX = r.left;
            break;
        case 180:
            r.left = s16(r.right - w);
            r.top = s16(r.bottom - h);
            object.originX = r.left;
            object.originY = r.top;
            break;
        case 270:
            r.right = s16(r.left + w);
            r.top = s16(r.bottom - h);
            object.originY = r.top;
            break;
        default:
            break;
    }
}

BOOL SetTextObjectText(DrawingObject& object, std::string_view text, bool textTool, HDC dc,
                       const DrawSettings& settings) {
    // Keeps the length, and the length with its closing zero, within 16 bits.
    if (text.size() > 0xFFFE) {
        text = text.substr(0, 0xFFFE);
    }
    // The new block is filled before the old one is freed, so a failure here leaves the object
    // with its old text. The extra byte is zeroed by the allocation and ends the text; the stored
    // length does not count it.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(text.size() + 1));
    auto* bytes = block ? static_cast<char*>(GlobalLock(block)) : nullptr;
    if (!bytes) {
        if (block) {
            GlobalFree(block);
        }
        return FALSE;
    }
    std::memcpy(bytes, text.data(), text.size());
    GlobalUnlock(block);
    if (object.area.text.text) {
        GlobalFree(object.area.text.text);
    }
    object.area.text.text = block;
    object.area.text.length = WORD(text.size());
    object.kind = textTool ? KIND_TEXT : KIND_TEXT_BLOCK;
    // Comes last because it measures the text that the object now holds.
    FitTextObjectRect(object, dc, settings);
    return TRUE;
}

// Returns 1 when a change calls for a new measurement, 2 when SetTextStyle reports only its second
// bit, and 0 otherwise.
int SetTextObjectFont(DrawingObject& object, const TextStyle& style, const FontTable& table) {
    TextArea& t = object.area.text;
    FontEntry entry;
    // If the position names no readable entry, the object keeps the font it has.
    const BYTE index = ReadFontEntry(table, style.position, entry) ? entry.index : t.fontIndex;
    bool changed = false;
    auto take = [&changed](auto& field, auto value) {
        if (field != value) {
            field = value;
            changed = true;
        }
    };
    take(t.fontIndex, index);
    take(t.pointSize, style.pointSize);
    // A height of 0 leaves both character measures alone, whatever the width says.
    if (style.height != 0) {
        take(t.charHeight, style.height);
        take(t.charWidth, style.width);
    }
    const int bits = SetTextStyle(object, style.style);
    if (changed || (bits & 1)) {
        return 1;
    }
    return (bits & 2) ? 2 : 0;
}

// Grows `rect` by the object's rectangle in either case, but returns true only if the text was
// measured again. Without a font table no style is applied.
bool TextObjectExtent(DrawingObject& object, RECT& rect, const TextStyle& style, HDC dc,
                      const DrawSettings& settings) {
    bool refitted = false;
    if (settings.fonts && SetTextObjectFont(object, style, *settings.fonts) == 1) {
        FitTextObjectRect(object, dc, settings);
        object.centerX = s16((object.rect.right - object.rect.left) / 2);
        object.centerY = s16((object.rect.bottom - object.rect.top) / 2);
        refitted = true;
    }
    UnionRectSkipEmpty(rect, rect, object.rect);
    return refitted;
}

// Handles a text object directly and a group by calling itself for each member, so nested groups
// are covered. It returns true if some text was measured again; for a group, `rect` grows only
// then.
bool ApplyTextStyle(DrawingObject& object, RECT& rect, const TextStyle& style, HDC dc,
                    const DrawSettings& settings) {
    if (IsText(object)) {
        return TextObjectExtent(object, rect, style, dc, settings);
    }
    ObjectList* members = object.Members();
    if (!members || !HoldsText(object)) {
        return false;
    }
    MakeSymbolGraphicPrivate(object);
    // Members lie relative to the group's origin: their union is moved back to the drawing.
    RECT changed{};
    bool refitted = false;
    ForEachInList(*members, [&](DrawingObject& member) {
        RECT r{};
        // The call stands to the left of ||, so it runs for every member even after one has
        // reported a change.
        refitted = ApplyTextStyle(member, r, style, dc, settings) || refitted;
        RECT memberRect;
        GetObjectRect(member, memberRect);
        UnionRectSkipEmpty(changed, changed, memberRect);
    });
    if (!refitted) {
        return false;
    }
    const int w = changed.right - changed.left, h = changed.bottom - changed.top;
    object.centerX = s16(w / 2);
    object.centerY = s16(h / 2);
    const bool turned = object.angle == 90 || object.angle == 270;
    // Members are stored unturned, so a quarter turn exchanges the sides here. A union of (0, 0,
    // 80, 20) with the origin at (100, 50) gives (100, 50, 120, 130) at 90 degrees.
    RECT bounds{s16(changed.left + object.originX), s16(changed.top + object.originY),
                s16(changed.left + object.originX + (turned ? h : w)),
                s16(changed.top + object.originY + (turned ? w : h))};
    // The old rectangle is added before it is replaced and the new one after, so the caller's area
    // covers both places.
    UnionRectSkipEmpty(rect, rect, object.rect);
    object.rect = bounds;
    UnionRectSkipEmpty(rect, rect, bounds);
    return true;
}
