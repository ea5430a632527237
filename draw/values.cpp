/*
 * Lays out, measures and paints the text lines shown around record and formula symbols.
 * ForEachRecordLine and ForEachFormulaLine turn their different sources into the same pair of text
 * and LineLook, and a visitor decides what happens to it: LayoutLines unites the rectangles into
 * the symbol's value area, LineCollector lists them, and LinePainter draws them. Measuring and
 * painting share LineFont for a line's own font and PlaceValueRect for its place, so a change to
 * either affects both. The DC's state is put back after each line.
 */
#include "draw/values.h"

#include "app/canvas.h"
#include "app/text.h"
#include "data/display.h"
#include "data/symbols.h"
#include "draw/fonts.h"
#include "draw/geometry.h"
#include "draw/selection.h"
#include "draw/text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

std::int16_t s16(int v) {
    return static_cast<std::int16_t>(v);
}

// Together with the switch to exponent form at 1.0e10, this bound keeps the text far inside the
// buffer of FormatFormulaValue.
constexpr int kMaxPrecision = 15;

// What a record symbol shows from: a shown record of a table with a display record.
bool UsableSymbolData(const DrawingObject& symbol, SymbolData& out) {
    // The kind is tested first, so GetSymbolData is not called for other symbols. Use out only
    // when the result is true.
    return symbol.kind == KIND_RECORD_SYMBOL && GetSymbolData(symbol, out) == 0 &&
           out.display != HGLOBAL{};
}

bool Turned(const DrawingObject& symbol, int a, int b) {
    // Whole turns are dropped first, so 450 counts as 90.
    const int angle = symbol.angle % 360;
    return angle == a || angle == b;
}

// The font a line takes: the override, or its slot's font turned with the symbol.
LOGFONT LineFont(const DrawSettings& settings, const DrawingObject& symbol, BYTE index, BYTE style,
                 int width, int height, const ValueFontOverride& override) {
    LOGFONT font{};
    // Used when the settings carry no font table. It is static, so the reference below stays valid
    // without building a table for each line.
    static const FontTable empty;
    const FontTable& table = settings.fonts ? *settings.fonts : empty;
    // One non-zero dimension is enough to choose the override, and its font index and style then
    // replace the slot's as well.
    if (override.width != 0 || override.height != 0) {
        MakeObjectLogFont(font, table, override.fontIndex, override.style, override.width,
                          override.height, symbol.angle);
    } else {
        MakeObjectLogFont(font, table, index, style, width, height, symbol.angle);
    }
    return font;
}

// One line to show: its font, colours, style byte, character size and position.
struct LineLook {
    BYTE font = 0;
    BYTE style = 0;
    COLORREF textColor = 0;
    COLORREF background = 0;
    int width = 0;
    int height = 0;
    int position = 0;
};
using LineVisit = std::function<void(const std::string& text, const LineLook& look)>;

// The result says whether the record could be read, not whether a line was visited: a readable
// record with only blank fields still gives true. The visitor runs during the call, so it may
// refer to the caller's locals.
bool ForEachRecordLine(const DrawingObject& symbol, const LineVisit& visit) {
    SymbolData data;
    AttributeDisplayRecord display;
    if (!UsableSymbolData(symbol, data) || !LoadDisplayRecord(data.display, display)) {
        return false;
    }
    for (int i = 0; i < VALUE_POSITIONS; ++i) {
        const DisplaySlot& slot = display.slots[std::size_t(i)];
        // A width of 0 marks a slot that shows nothing. For the others the slot's index doubles as
        // the line's position.
        if (slot.width == 0) {
            continue;
        }
        const std::string text = FormatValueField(symbol, data.display, data.fields, i);
        if (!text.empty()) {
            visit(text, {slot.font, slot.style, slot.textColor, slot.backgroundColor,
                         slot.fontWidth, slot.fontHeight, i});
        }
    }
    return true;
}

void ForEachFormulaLine(const FormulaDisplay& formula, const LineVisit& visit) {
    // The order must match formula.slots: entry 0 is the name, 1 the formula text and 2 the
    // formatted value.
    const std::string texts[FORMULA_LINES] = {formula.name, formula.text,
                                              FormatFormulaValue(formula.value, formula.precision)};
    for (int i = 0; i < FORMULA_LINES; ++i) {
        const FormulaLineSlot& slot = formula.slots[i];
        // The position comes from the slot itself here, so it is checked against the range; a line
        // outside it is left out, as is an empty one.
        if (slot.position >= 0 && slot.position < VALUE_POSITIONS && !texts[i].empty()) {
            visit(texts[i], {slot.font, slot.style, slot.textColor, slot.background, slot.width,
                             slot.height, slot.position});
        }
    }
}

// With a given font, a line's opacity comes from the given style.
BYTE LineStyleByte(BYTE own, int mode, BYTE given) {
    const bool givenFont = mode == VALUES_FONT || mode == VALUES_BOTH;
    // Only the opacity bit is exchanged; the other style bits remain the line's own.
    return givenFont ? BYTE((own & ~TEXT_OPAQUE) | (given & TEXT_OPAQUE)) : own;
}

}  // namespace

std::string FormatValueField(const DrawingObject& symbol, HGLOBAL displayRecord,
                             HGLOBAL fieldBuffer, int position) {
    AttributeDisplayRecord display;
    // The position is checked before it indexes the slots, and an unreadable display record gives
    // an empty string, which the callers treat as no line.
    if (position < 0 || position >= VALUE_POSITIONS || !LoadDisplayRecord(displayRecord, display)) {
        return {};
    }
    const DisplaySlot& slot = display.slots[std::size_t(position)];
    // A negative offset names a pseudo column instead of a place in the buffer. -1 and -2 are
    // passed on as they are and any lower value becomes -3. This comes before the buffer check
    // because these columns do not need the buffer.
    if (slot.offset < 0) {
        std::string text;
        GetSymbolPseudoColumn(symbol, slot.offset == -1 || slot.offset == -2 ? slot.offset : -3,
                              text);
        return std::string(TrimBlanks(text));
    }
    if (!fieldBuffer) {
        return {};
    }
    const auto* bytes = static_cast<const char*>(GlobalLock(fieldBuffer));
    if (!bytes) {
        return {};
    }
    // At most the slot's width, and never beyond the buffer.
    const DWORD size = GlobalSize(fieldBuffer);
    std::string field;
    // An offset at or past the end leaves the field empty; this test also keeps the unsigned
    // subtraction below from wrapping. With a size of 100, offset 90 and width 20, only 10 bytes
    // are taken.
    if (DWORD(slot.offset) < size) {
        const DWORD room = size - DWORD(slot.offset);
        const DWORD take = std::min<DWORD>(slot.width, room);
        const char* start = bytes + slot.offset;
        // A shorter value ends at its first NUL; one that fills the slot needs no terminator. The
        // bytes are copied so that the text outlives the unlock.
        field.assign(start, std::find(start, start + take, '\0'));
    }
    GlobalUnlock(fieldBuffer);
    return std::string(TrimBlanks(field));
}

std::string FormatFormulaValue(double value, int precision) {
    precision = std::clamp(precision, 0, kMaxPrecision);
    char text[400];
    // Large magnitudes switch to exponent form to keep the line short. With precision 2, 3.14159
    // gives 3.14 and 2.5e10 gives 2.50e+10.
    if (std::fabs(value) >= 1.0e10) {
        std::snprintf(text, sizeof text, "%*.*le", 9, precision, value);
    } else {
        std::snprintf(text, sizeof text, "%.*lf", precision, value);
    }
    std::string_view shown(text);
    // The exponent form is padded on the left to nine characters, and those blanks would widen the
    // measured line. The min covers a text without any other character, where the search returns
    // npos.
    shown.remove_prefix(std::min(shown.find_first_not_of(' '), shown.size()));
    return std::string(shown);
}

// Positions 0 to 3 mean above, below, left and right of the unturned symbol, and any other value
// the centre. The extent is measured along the text, so a quarter turn swaps its sides.
RECT PlaceValueRect(const DrawingObject& symbol, SIZE extent, int position) {
    int W = extent.cx, H = extent.cy;
    const bool across = Turned(symbol, 90, 270);
    if (across) {
        std::swap(W, H);
    }
    // The opposite side is taken first, then the across cases below apply a 90 degree turn.
    // Position 0 thus ends on the right at 90, at the bottom at 180, and at 270 goes to 1 and from
    // there to the left.
    if (Turned(symbol, 180, 270)) {
        static constexpr int kOpposite[VALUE_POSITIONS] = {1, 0, 3, 2, 4};
        position = kOpposite[std::clamp(position, 0, VALUE_POSITIONS - 1)];
    }
    const RECT& s = symbol.rect;
    const int L = s.left, T = s.top, R = s.right, B = s.bottom;
    // For a symbol at (100, 100, 140, 120) and a 20 by 10 text at position 0, cx is 110 and the
    // result (110, 90, 130, 100). At 90 degrees the extent becomes 10 by 20 and the result (140,
    // 100, 150, 120).
    const int cx = (L + R - W) / 2, cy = (T + B - H) / 2;
    const RECT top{s16(cx), s16(T - H), s16(cx + W), s16(T)};
    const RECT bottom{s16(cx), s16(B), s16(cx + W), s16(B + H)};
    const RECT left{s16(L - W), s16(cy), s16(L), s16(cy + H)};
    const RECT right{s16(R), s16(cy), s16(R + W), s16(cy + H)};
    switch (position) {
        case 0:
            return across ? right : top;
        case 1:
            return across ? left : bottom;
        case 2:
            return across ? top : left;
        case 3:
            return across ? bottom : right;
        default:
            return {s16(cx), s16(cy), s16(cx + W), s16(cy + H)};
    }
}

// Negative edges are pulled to 0, so a bar lying wholly left of or above the origin collapses to
// two zero edges, which PaintValueLine recognises and skips.
RECT ValueBarRect(const DrawingObject& symbol, SIZE extent, int position) {
    RECT r = PlaceValueRect(symbol, extent, position);
    r.left = std::max<std::int16_t>(r.left, 0);
    r.top = std::max<std::int16_t>(r.top, 0);
    r.right = std::max<std::int16_t>(r.right, 0);
    r.bottom = std::max<std::int16_t>(r.bottom, 0);
    return r;
}

RECT ValueTextRect(HDC dc, const DrawingObject& symbol, std::string_view text, int position) {
    // Measures with whatever font is selected in dc. The result packs the width in the low word
    // and the height in the high word.
    const DWORD extent = GetTextExtent(dc, text.data(), int(text.size()));
    return PlaceValueRect(symbol, {s16(LOWORD(extent)), s16(HIWORD(extent))}, position);
}

SIZE MeasureTextWithLogFont(HDC dc, std::string_view text, const LOGFONT& font) {
    LOGFONT flat = font;
    flat.lfEscapement = flat.lfOrientation = 0;  // along the line, whatever the angle
    HFONT made = CreateFontIndirect(&flat);
    // Without a font the extent is 0 by 0, so callers get an empty size instead of an error.
    if (!made) {
        return {};
    }
    HGDIOBJ old = SelectObject(dc, made);
    const DWORD extent = GetTextExtent(dc, text.data(), int(text.size()));
    // The font has to be deselected before it is deleted, since GDI objects must not be deleted
    // while selected into a DC.
    SelectObject(dc, old);
    DeleteObject(made);
    return {s16(LOWORD(extent)), s16(HIWORD(extent))};
}

RECT MeasureValueLine(HDC dc, const DrawingObject& symbol, std::string_view text,
                      const LOGFONT& font, int position, const DrawSettings& settings) {
    // The first extent is the target handed to SelectScaledFont. The text is measured again after
    // that call because the fit can change the DC's character extra and with it the width.
    const SIZE extent = MeasureTextWithLogFont(dc, text, font);
    SaveDC(dc);
    HFONT made = SelectScaledFont(dc, &symbol, font, text, extent.cx, extent.cy, true, settings);
    RECT r{};
    if (made) {
        LOGFONT flat = font;
        flat.lfEscapement = flat.lfOrientation = 0;
        r = PlaceValueRect(symbol, MeasureTextWithLogFont(dc, text, flat), position);
    }
    // Restoring comes before deleting so that the font is no longer selected in the DC. If no font
    // was made, the rectangle stays empty.
    RestoreDC(dc, -1);
    if (made) {
        DeleteObject(made);
    }
    return r;
}

void DrawTextColored(HDC dc, std::string_view text, BYTE style, COLORREF textColor,
                     COLORREF background, POINT at) {
    const COLORREF oldText = SetTextColor(dc, textColor);
    // The old background colour is read in either mode, so the restore at the end needs no second
    // test of the style.
    const COLORREF oldBack = GetBkColor(dc);
    int oldMode;
    if (style & TEXT_OPAQUE) {
        oldMode = SetBkMode(dc, OPAQUE);
        SetBkColor(dc, background);
    } else {
        oldMode = SetBkMode(dc, TRANSPARENT);
    }
    TextOut(dc, at.x, at.y, text.data(), int(text.size()));
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
    SetBkMode(dc, oldMode);
}

void PaintValueLine(HDC dc, const LOGFONT& font, std::string_view text, const DrawingObject& symbol,
                    const ValueLineStyle& style, const DrawSettings& settings) {
    const SIZE extent = MeasureTextWithLogFont(dc, text, font);
    // Text that would not fit the scale is replaced by a solid bar in its text colour, at the
    // place the text would take.
    if (!TextFitsScale(dc, style.width, style.height)) {
        RECT bar = ValueBarRect(symbol, extent, style.position);
        if ((bar.top == 0 && bar.bottom == 0) || (bar.left == 0 && bar.right == 0)) {
            return;
        }
        SaveDC(dc);
        HBRUSH brush = CreateSolidBrush(style.textColor);
        SelectObject(dc, brush);
        SelectObject(dc, GetStockObject(NULL_PEN));
        // With a null pen, Rectangle fills one unit less on the right and bottom, hence the added
        // 1.
        Rectangle(dc, bar.left, bar.top, bar.right + 1, bar.bottom + 1);
        RestoreDC(dc, -1);
        DeleteObject(brush);
        return;
    }
    // The character extra a fit sets stays with this line: the DC's state comes back.
    SaveDC(dc);
    HFONT made = SelectScaledFont(dc, &symbol, font, text, extent.cx, extent.cy, true, settings);
    if (made) {
        // The place already follows the symbol's turn (as the layout does); the turned text
        // starts from the corner its baseline runs from.
        const RECT r = PlaceValueRect(symbol, extent, style.position);
        POINT at{r.left, r.top};
        // At 90 degrees, for example, the text runs downwards and its own top-left corner is the
        // top-right corner of the placed box.
        switch (symbol.angle % 360) {
            case 90:
                at = {r.right, r.top};
                break;
            case 180:
                at = {r.right, r.bottom};
                break;
            case 270:
                at = {r.left, r.bottom};
                break;
            default:
                break;
        }
        DrawTextColored(dc, text, style.style, style.textColor, style.background, at);
    }
    RestoreDC(dc, -1);
    if (made) {
        DeleteObject(made);
    }
}

namespace {

// The value area of the lines that `each` visits.
void LayoutLines(RECT& area, const DrawingObject& symbol, HDC dc, const DrawSettings& settings,
                 const ValueFontOverride& override,
                 const std::function<void(const LineVisit&)>& each) {
    // Starting from the symbol's box means the area covers the symbol even when no line is
    // visited. It is then shifted to be relative to the box's top-left corner: a symbol 40 by 20
    // without lines gets (0, 0, 40, 20).
    RECT united = symbol.rect;
    each([&](const std::string& text, const LineLook& look) {
        const LOGFONT font =
            LineFont(settings, symbol, look.font, look.style, look.width, look.height, override);
        const RECT r = MeasureValueLine(dc, symbol, text, font, look.position, settings);
        UnionRectSkipEmpty(united, united, r);
    });
    OffsetRect(&united, -symbol.rect.left, -symbol.rect.top);
    area = united;
}

// Paints one line with its own colours and font, or the ones given by the mode.
LineVisit LinePainter(HDC dc, const DrawingObject& symbol, int mode, BYTE style, COLORREF textColor,
                      COLORREF background, const LOGFONT* font, const DrawSettings& settings) {
    const bool givenColors = mode == VALUES_COLORS || mode == VALUES_BOTH;
    // A mode that asks for a given font without passing one falls back to each line's own font.
    const bool givenFont = (mode == VALUES_FONT || mode == VALUES_BOTH) && font;
    // The symbol, the settings and the font behind the pointer are not copied, so the visitor must
    // not outlive them. The colours and style are copied.
    return [=, &symbol, &settings](const std::string& text, const LineLook& look) {
        ValueLineStyle line;
        line.textColor = givenColors ? textColor : look.textColor;
        line.background = givenColors ? background : look.background;
        // Passing VALUES_OWN when no font is given also keeps the line's own opacity.
        line.style = LineStyleByte(look.style, givenFont ? mode : VALUES_OWN, style);
        // The size stays the line's own even with a given font, so the choice between text and bar
        // follows the slot, not that font.
        line.width = look.width;
        line.height = look.height;
        line.position = look.position;
        const LOGFONT lineFont = givenFont ? *font
                                           : LineFont(settings, symbol, look.font, look.style,
                                                      look.width, look.height, {});
        PaintValueLine(dc, lineFont, text, symbol, line, settings);
    };
}

}  // namespace

void LayoutRecordValues(DrawingObject& symbol, HDC dc, const DrawSettings& settings,
                        const ValueFontOverride& override) {
    SymbolData data;
    // Returns before the area is touched, so a symbol without usable data keeps its former value
    // area.
    if (!UsableSymbolData(symbol, data)) {
        return;
    }
    LayoutLines(symbol.area.record.valueArea, symbol, dc, settings, override,
                [&](const LineVisit& visit) { ForEachRecordLine(symbol, visit); });
}

namespace {

// Collects the visited lines with their rectangles measured in `dc`.
LineVisit LineCollector(std::vector<ValueLine>& lines, const DrawingObject& symbol, HDC dc,
                        const DrawSettings& settings) {
    // Lines are listed in visiting order with their own fonts, without an override. The list is
    // held by reference and has to outlive the visitor.
    return [&lines, &symbol, dc, &settings](const std::string& text, const LineLook& look) {
        const LOGFONT font =
            LineFont(settings, symbol, look.font, look.style, look.width, look.height, {});
        lines.push_back({text, MeasureValueLine(dc, symbol, text, font, look.position, settings),
                         look.font, look.style, look.textColor, look.background, look.width,
                         look.height, look.position});
    };
}

}  // namespace

std::vector<ValueLine> RecordValueLines(const DrawingObject& symbol, HDC dc,
                                        const DrawSettings& settings) {
    std::vector<ValueLine> lines;
    ForEachRecordLine(symbol, LineCollector(lines, symbol, dc, settings));
    return lines;
}

std::vector<ValueLine> FormulaValueLines(const DrawingObject& symbol, const FormulaDisplay& formula,
                                         HDC dc, const DrawSettings& settings) {
    std::vector<ValueLine> lines;
    if (symbol.kind == KIND_FORMULA_SYMBOL) {
        ForEachFormulaLine(formula, LineCollector(lines, symbol, dc, settings));
    }
    return lines;
}

void LayoutRecordValues(DrawingObject& symbol, const ValueFontOverride& override) {
    const CanvasDC base(0);
    LayoutRecordValues(symbol, base, CanvasDrawSettings(), override);
}

RECT RelayoutRecordValues(DrawingObject& symbol) {
    RECT before, after, area;
    // The old bounds must be taken before the layout rewrites the value area. The union then
    // covers the symbol as it was and as it is now.
    GetObjectBounds(before, symbol);
    LayoutRecordValues(symbol);
    GetObjectBounds(after, symbol);
    UnionRectSkipEmpty(area, before, after);
    return area;
}

BOOL DrawRecordValues(HDC dc, const DrawingObject& symbol, int mode, BYTE style, COLORREF textColor,
                      COLORREF background, const LOGFONT* font, const DrawSettings& settings) {
    // FALSE means the record or its display data could not be read; TRUE can also mean that no
    // line had text to paint.
    return ForEachRecordLine(
               symbol, LinePainter(dc, symbol, mode, style, textColor, background, font, settings))
               ? TRUE
               : FALSE;
}

void LayoutFormulaText(DrawingObject& symbol, const FormulaDisplay& formula, HDC dc,
                       const DrawSettings& settings, const ValueFontOverride& override) {
    // The kind is checked before the area is written through its formula part; for another kind
    // the symbol is left unchanged.
    if (symbol.kind != KIND_FORMULA_SYMBOL) {
        return;
    }
    LayoutLines(symbol.area.formula.valueArea, symbol, dc, settings, override,
                [&](const LineVisit& visit) { ForEachFormulaLine(formula, visit); });
}

BOOL DrawFormulaText(HDC dc, const DrawingObject& symbol, const FormulaDisplay& formula, int mode,
                     BYTE style, COLORREF textColor, COLORREF background, const LOGFONT* font,
                     const DrawSettings& settings) {
    if (symbol.kind != KIND_FORMULA_SYMBOL) {
        return FALSE;
    }
    // Unlike DrawRecordValues, nothing is read from a record here, so the kind alone decides the
    // result.
    ForEachFormulaLine(formula,
                       LinePainter(dc, symbol, mode, style, textColor, background, font, settings));
    return TRUE;
}
