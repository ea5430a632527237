/*
 * Converts a look between its packed bytes and a ConditionLook, keeps it in global memory blocks,
 * and lays it over the style a painter draws with. On the drawing side GetPaintedLook picks the
 * block by symbol kind and unpacks it through ReadLookBlock; the resulting look is what
 * ApplyLookToDrawStyle and GetLookLogFont take. The byte offsets appear twice, in LookFromBytes
 * and LookToBytes, and the two must change together. No state is held here: results go into the
 * caller's look, style or LOGFONT.
 */
#include "draw/looks.h"

#include <cstring>

#include "app/lefields.h"
#include "app/memory.h"
#include "draw/geometry.h"
#include "draw/preferences.h"

namespace {

// The last field before the font, savedStretchY, takes bytes 45 and 46, so a block without font
// fields is 45 + 2 = 47 bytes long.
constexpr std::size_t kOlderLook = 47;

}  // namespace

ConditionLook LookFromBytes(std::span<const BYTE> b) {
    ConditionLook look;
    // Too short an input gives the default look, whose parts byte is 0, so it enables no pen,
    // colour or font change. An input of 47 to 51 bytes is read up to the font and no further.
    if (b.size() < kOlderLook) {
        return look;
    }
    look.textFlags = b[0];
    look.lineFlags = b[1];
    look.parts = b[2];
    look.fillFlags = b[3];
    look.fillPattern = b[4];
    look.penWidth = S16(b, 5);
    look.lineColor = U32(b, 7);
    look.fillColor = U32(b, 11);
    look.backgroundColor = U32(b, 15);
    look.textColor = U32(b, 19);
    look.textBackground = U32(b, 23);
    std::uint64_t bits = 0;
    // The factor starts at odd offset 27, so its bits are gathered byte by byte rather than
    // through a double pointer. The loop runs from the high byte down: for 1.0, b[34] = 0x3F and
    // b[33] = 0xF0 go in first and end up at the top of the 64 bits.
    for (int i = 7; i >= 0; --i) {
        bits = bits << 8 | b[27 + std::size_t(i)];
    }
    std::memcpy(&look.factor, &bits, sizeof bits);
    look.savedArea = {S16(b, 35), S16(b, 37), S16(b, 39), S16(b, 41)};
    look.savedStretchX = S16(b, 43);
    look.savedStretchY = S16(b, 45);
    if (b.size() >= LOOK_SIZE) {
        look.fontIndex = b[47];
        look.fontWidth = S16(b, 48);
        look.fontHeight = S16(b, 50);
    }
    return look;
}

void LookToBytes(const ConditionLook& look, std::span<BYTE, LOOK_SIZE> b) {
    b[0] = look.textFlags;
    b[1] = look.lineFlags;
    b[2] = look.parts;
    b[3] = look.fillFlags;
    b[4] = look.fillPattern;
    Put16(b, 5, look.penWidth);
    Put32(b, 7, look.lineColor);
    Put32(b, 11, look.fillColor);
    Put32(b, 15, look.backgroundColor);
    Put32(b, 19, look.textColor);
    Put32(b, 23, look.textBackground);
    std::uint64_t bits = 0;
    std::memcpy(&bits, &look.factor, sizeof bits);
    for (int i = 0; i < 8; ++i) {
        b[27 + std::size_t(i)] = BYTE((bits >> (8 * i)) & 0xFF);
    }
    // The RECT's members are wider than their two-byte slots, so only coordinates from -32768 to
    // 32767 survive the round trip.
    Put16(b, 35, look.savedArea.left);
    Put16(b, 37, look.savedArea.top);
    Put16(b, 39, look.savedArea.right);
    Put16(b, 41, look.savedArea.bottom);
    Put16(b, 43, look.savedStretchX);
    Put16(b, 45, look.savedStretchY);
    b[47] = look.fontIndex;
    Put16(b, 48, look.fontWidth);
    Put16(b, 50, look.fontHeight);
}

bool ReadLookBlock(HGLOBAL block, ConditionLook& look) {
    // The size is checked before locking because the span below claims 52 bytes whatever the block
    // holds. The 47-byte form is therefore refused here, though LookFromBytes accepts it. On
    // failure the caller's look is unchanged.
    if (!block || GlobalSize(block) < LOOK_SIZE) {
        return false;
    }
    const auto* bytes = static_cast<const BYTE*>(GlobalLock(block));
    if (!bytes) {
        return false;
    }
    look = LookFromBytes(std::span<const BYTE>(bytes, LOOK_SIZE));
    GlobalUnlock(block);
    return true;
}

bool WriteLookBlock(HGLOBAL block, const ConditionLook& look) {
    if (!block || GlobalSize(block) < LOOK_SIZE) {
        return false;
    }
    auto* bytes = static_cast<BYTE*>(GlobalLock(block));
    if (!bytes) {
        return false;
    }
    // Just the first 52 bytes are written; a larger block keeps what follows them.
    LookToBytes(look, std::span<BYTE, LOOK_SIZE>(bytes, LOOK_SIZE));
    GlobalUnlock(block);
    return true;
}

// The caller owns the returned block. If it can't be filled it is freed here, so a non-null result
// holds a complete look.
HGLOBAL NewLookBlock(const ConditionLook& look) {
    HGLOBAL block = MemAlloc(GHND, LOOK_SIZE);
    if (block && !WriteLookBlock(block, look)) {
        MemFree(block);
        return HGLOBAL{};
    }
    return block;
}

bool IsLookVisible(const ConditionLook& look) {
    return (look.lineFlags & LOOK_HIDE) == 0;
}

bool GetPaintedLook(const DrawingObject& symbol, BYTE preferences, ConditionLook& look,
                    bool& hidden) {
    // Cleared before the first return, so a false result comes with hidden false: with the
    // preference off, a hiding look doesn't hide its symbol. A hiding look still returns true, so
    // the caller has to test both results.
    hidden = false;
    if (!(preferences & PREF_DRAW_BASED_ON)) {
        return false;
    }
    // Stays null for other kinds of symbol, which ReadLookBlock then refuses.
    HGLOBAL block{};
    if (symbol.kind == KIND_RECORD_SYMBOL) {
        block = symbol.area.record.look;
    } else if (symbol.kind == KIND_FORMULA_SYMBOL) {
        block = symbol.area.formula.look;
    }
    if (!ReadLookBlock(block, look)) {
        return false;
    }
    hidden = !IsLookVisible(look);
    return true;
}

// A field changes when its parts bit is on and no keep bit holds it. With parts 0xC0 and lineFlags
// 0x22, the pen takes style 2 and the look's width but keeps its own colour, since 0x20 holds the
// line colour.
void ApplyLookToDrawStyle(LookDrawStyle& style, const ConditionLook& look, bool withText, HDC dc) {
    const bool colors = (look.parts & LOOK_PART_COLORS) != 0;
    const bool pen = (look.parts & LOOK_PART_PEN) != 0;
    // This one bit holds the pen's style, width and colour together, so it is tested under both
    // the pen part and the colours part.
    const bool keepPen = (look.lineFlags & LOOK_KEEP_PEN) != 0;
    const bool fillColor = colors && !(look.fillFlags & LOOK_KEEP_FILL_COLOR);
    if (colors && !(look.fillFlags & LOOK_KEEP_BACKGROUND)) {
        style.backgroundColor = look.backgroundColor;
    }
    if (fillColor) {
        style.fillColor = look.fillColor;
    }
    if (pen && !keepPen) {
        style.penStyle = look.lineFlags & LOOK_PEN_STYLE_MASK;
        style.penWidth = dc ? DeviceToLogicalLength(dc, look.penWidth, 0) : look.penWidth;
    }
    if (colors && !keepPen && !(look.lineFlags & LOOK_KEEP_LINE_COLOR)) {
        style.penColor = look.lineColor;
    }
    // The fill pattern belongs to the pen part, not to colours, so a look with colours alone
    // recolours the fill and leaves its pattern.
    if (pen && !(look.fillFlags & LOOK_KEEP_PATTERN)) {
        style.fillStyle = look.fillPattern;
        if (look.fillPattern != 0 && fillColor) {
            style.fillColor = look.fillColor;
        }
    }
    if (withText) {
        GetLookTextColors(style, look, true);
    }
}

bool GetLookTextColors(LookDrawStyle& style, const ConditionLook& look, bool withColors) {
    // The whole flag byte is stored, not just the four style bits, so the keep and opaque bits
    // travel with it. This happens even when the look enables no colours.
    style.textStyle = look.textFlags;
    if (!withColors || !(look.parts & LOOK_PART_COLORS)) {
        return false;
    }
    bool taken = false;
    if (!(look.textFlags & LOOK_KEEP_TEXT_COLOR)) {
        style.textColor = look.textColor;
        taken = true;
    }
    if (!(look.textFlags & LOOK_KEEP_TEXT_BACKGROUND)) {
        style.textBackground = look.textBackground;
        taken = true;
    }
    return taken;
}

bool GetLookLogFont(LookDrawStyle& style, const ConditionLook& look, const DrawingObject& symbol,
                    const FontTable* table, LOGFONT& out) {
    // Either size being 0 means the look sets no font. Returning here leaves both the style and
    // the LOGFONT untouched.
    if (!(look.parts & LOOK_PART_FONT) || look.fontWidth == 0 || look.fontHeight == 0) {
        return false;
    }
    out = LOGFONT{};
    if (table) {
        GetFontLogFont(*table, look.fontIndex, out);
    }
    style.textStyle = look.textFlags;
    FontStyleToLogFont(look.textFlags & LOOK_TEXT_STYLE_MASK, out);
    SetLogFontAngle(out, symbol.angle);
    // The size is set after the table lookup and the style calls, so the look's own height and
    // width win over whatever those put there.
    out.lfHeight = look.fontHeight;
    out.lfWidth = look.fontWidth;
    out.lfOutPrecision = 0;
    out.lfClipPrecision = 0;
    return true;
}
