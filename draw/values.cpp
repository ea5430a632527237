#include "draw/values.h"

#include "app/canvas.h"
#include "app/memory.h"
#include "data/display.h"
#include "data/symbols.h"
#include "draw/fonts.h"
#include "draw/geometry.h"
#include "draw/selection.h"
#include "draw/text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

std::int16_t s16(int v) {
    return static_cast<std::int16_t>(v);
}

constexpr int kMaxPrecision = 15;

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

bool Turned(int angle, int a, int b) {
    angle %= 360;
    return angle == a || angle == b;
}

// Where the value area is kept from: the origin of a top-level symbol, the rectangle's
// top-left of a nested one (as the bounds read it).
POINT ValueAreaBase(const DrawingObject& symbol, const RECT& rect) {
    return symbol.parent ? POINT{rect.left, rect.top} : POINT{symbol.originX, symbol.originY};
}

// The font a line takes: the override, or its slot's font turned with the symbol.
LOGFONT LineFont(const DrawSettings& settings, const DrawingObject& symbol, BYTE index,
                 BYTE style, int width, int height, const ValueFontOverride& override) {
    LOGFONT font{};
    static const FontTable empty;
    const FontTable& table = settings.fonts ? *settings.fonts : empty;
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

bool ForEachRecordLine(const DrawingObject& symbol, const LineVisit& visit) {
    SymbolData data;
    AttributeDisplayRecord display;
    if (GetSymbolData(symbol, data) != 0 || !LoadDisplayRecord(data.display, display)) {
        return false;
    }
    for (int i = 0; i < VALUE_POSITIONS; ++i) {
        const DisplaySlot& slot = display.slots[std::size_t(i)];
        if (slot.width == 0) {
            continue;
        }
        std::string text;
        if (FormatValueField(symbol, data.display, data.fields, i, text) > 0) {
            visit(text, {slot.font, slot.style, slot.textColor, slot.backgroundColor,
                         slot.fontWidth, slot.fontHeight, i});
        }
    }
    return true;
}

void ForEachFormulaLine(const FormulaDisplay& formula, const LineVisit& visit) {
    const std::string texts[FORMULA_LINES] = {
        formula.name, formula.text, FormatFormulaValue(formula.value, formula.precision)};
    for (int i = 0; i < FORMULA_LINES; ++i) {
        const FormulaLineSlot& slot = formula.slots[i];
        if (slot.position >= 0 && slot.position < VALUE_POSITIONS && !texts[i].empty()) {
            visit(texts[i], {slot.font, slot.style, slot.textColor, slot.background, slot.width,
                             slot.height, slot.position});
        }
    }
}

// With a given font, a line's opacity comes from the given style.
BYTE LineStyleByte(BYTE own, int mode, BYTE given) {
    const bool givenFont = mode == VALUES_FONT || mode == VALUES_BOTH;
    return givenFont ? BYTE((own & ~TEXT_OPAQUE) | (given & TEXT_OPAQUE)) : own;
}

}  // namespace

int FormatValueField(const DrawingObject& symbol, HGLOBAL display, HGLOBAL fields, int position,
                     std::string& text) {
    text.clear();
    AttributeDisplayRecord record;
    if (position < 0 || position >= DISPLAY_SLOTS || !LoadDisplayRecord(display, record)) {
        return 0;
    }
    const DisplaySlot& slot = record.slots[std::size_t(position)];
    if (slot.width == 0) {
        return 0;
    }
    if (slot.offset < 0) {
        GetSymbolPseudoColumn(symbol, slot.offset, text);
        return int(text.size());
    }
    if (!fields) {
        return 0;
    }
    MemLockGuard lock(fields);
    if (!lock) {
        return 0;
    }
    const std::size_t size = GlobalSize(fields);
    const std::size_t offset = std::size_t(slot.offset);
    if (offset >= size) {
        return 0;
    }
    const char* start = lock.get<const char>() + offset;
    const std::size_t length = strnlen(start, std::min<std::size_t>(slot.width, size - offset));
    text = std::string(Trimmed(std::string_view(start, length)));
    return int(text.size());
}

std::string FormatFormulaValue(double value, int precision) {
    precision = std::clamp(precision, 0, kMaxPrecision);
    char text[400];
    if (std::fabs(value) >= 1.0e10) {
        std::snprintf(text, sizeof text, "%*.*le", 9, precision, value);
    } else {
        std::snprintf(text, sizeof text, "%.*lf", precision, value);
    }
    std::string_view shown(text);
    shown.remove_prefix(std::min(shown.find_first_not_of(' '), shown.size()));
    return std::string(shown);
}

RECT PlaceValueRect(const RECT& s, int angle, SIZE extent, int position) {
    int W = extent.cx, H = extent.cy;
    const bool across = Turned(angle, 90, 270);
    if (across) {
        std::swap(W, H);
    }
    if (Turned(angle, 180, 270)) {
        static constexpr int kOpposite[VALUE_POSITIONS] = {1, 0, 3, 2, 4};
        position = kOpposite[std::clamp(position, 0, VALUE_POSITIONS - 1)];
    }
    const int L = s.left, T = s.top, R = s.right, B = s.bottom;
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

RECT ValueBarRect(const DrawingObject& symbol, SIZE extent, int position) {
    RECT r = PlaceValueRect(symbol.rect, symbol.angle, extent, position);
    r.left = std::max<std::int16_t>(r.left, 0);
    r.top = std::max<std::int16_t>(r.top, 0);
    r.right = std::max<std::int16_t>(r.right, 0);
    r.bottom = std::max<std::int16_t>(r.bottom, 0);
    return r;
}

SIZE MeasureTextWithLogFont(HDC dc, std::string_view text, const LOGFONT& font) {
    LOGFONT flat = font;
    flat.lfEscapement = flat.lfOrientation = 0;  // along the line, whatever the angle
    HFONT made = CreateFontIndirect(&flat);
    if (!made) {
        return {};
    }
    HGDIOBJ old = SelectObject(dc, made);
    const DWORD extent = GetTextExtent(dc, text.data(), int(text.size()));
    SelectObject(dc, old);
    DeleteObject(made);
    return {s16(LOWORD(extent)), s16(HIWORD(extent))};
}

RECT MeasureValueLine(HDC dc, const DrawingObject& symbol, const std::string& text,
                      const LOGFONT& font, int position, const DrawSettings& settings) {
    const SIZE extent = MeasureTextWithLogFont(dc, text, font);
    SaveDC(dc);
    HFONT made = SelectScaledFont(dc, &symbol, font, text, extent.cx, extent.cy, true, settings);
    const RECT r = made ? ValueTextRect(dc, symbol, text, position) : RECT{};
    RestoreDC(dc, -1);
    if (made) {
        DeleteObject(made);
    }
    return r;
}

RECT MeasureValueLine(HDC dc, const DrawingObject& symbol, const std::string& text,
                      const LOGFONT& font, int position) {
    return MeasureValueLine(dc, symbol, text, font, position, CanvasDrawSettings());
}

void DrawTextColored(HDC dc, std::string_view text, BYTE style, COLORREF textColor,
                     COLORREF background, POINT at) {
    const COLORREF oldText = SetTextColor(dc, textColor);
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

void PaintValueLine(HDC dc, const LOGFONT& font, std::string_view text,
                    const DrawingObject& symbol, const ValueLineStyle& style,
                    const DrawSettings& settings) {
    const SIZE extent = MeasureTextWithLogFont(dc, text, font);
    if (!TextFitsScale(dc, style.width, style.height)) {
        RECT bar = ValueBarRect(symbol, extent, style.position);
        if ((bar.top == 0 && bar.bottom == 0) || (bar.left == 0 && bar.right == 0)) {
            return;
        }
        SaveDC(dc);
        HBRUSH brush = CreateSolidBrush(style.textColor);
        SelectObject(dc, brush);
        SelectObject(dc, GetStockObject(NULL_PEN));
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
        const RECT r = PlaceValueRect(symbol.rect, symbol.angle, extent, style.position);
        POINT at{r.left, r.top};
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
    RECT rect;
    GetObjectRect(symbol, rect);
    RECT united = rect;
    each([&](const std::string& text, const LineLook& look) {
        const LOGFONT font = LineFont(settings, symbol, look.font, look.style, look.width,
                                      look.height, override);
        const RECT r = MeasureValueLine(dc, symbol, text, font, look.position, settings);
        UnionRectSkipEmpty(united, united, r);
    });
    const POINT base = ValueAreaBase(symbol, rect);
    OffsetRect(&united, -base.x, -base.y);
    area = united;
}

// Paints one line with its own colours and font, or the ones given by the mode.
LineVisit LinePainter(HDC dc, const DrawingObject& symbol, int mode, BYTE style,
                      COLORREF textColor, COLORREF background, const LOGFONT* font,
                      const DrawSettings& settings) {
    const bool givenColors = mode == VALUES_COLORS || mode == VALUES_BOTH;
    const bool givenFont = (mode == VALUES_FONT || mode == VALUES_BOTH) && font;
    return [=, &symbol, &settings](const std::string& text, const LineLook& look) {
        ValueLineStyle line;
        line.textColor = givenColors ? textColor : look.textColor;
        line.background = givenColors ? background : look.background;
        line.style = LineStyleByte(look.style, givenFont ? mode : VALUES_OWN, style);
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

void LayoutRecordValuesOn(DrawingObject& symbol, HDC dc, const DrawSettings& settings,
                          const ValueFontOverride& override) {
    SymbolData data;
    if (GetSymbolData(symbol, data) != 0) {
        return;
    }
    LayoutLines(symbol.area.record.valueArea, symbol, dc, settings, override,
                [&](const LineVisit& visit) { ForEachRecordLine(symbol, visit); });
}

int LayoutRecordValues(DrawingObject& symbol, BYTE fontIndex, BYTE style, int width,
                       int height) {
    const CanvasDC dc(0);
    LayoutRecordValuesOn(symbol, dc, CanvasDrawSettings(), {fontIndex, style, width, height});
    return 0;
}

RECT RelayoutRecordValues(DrawingObject& symbol) {
    RECT before, after, area;
    GetObjectBounds(before, symbol);
    LayoutRecordValues(symbol);
    GetObjectBounds(after, symbol);
    UnionRectSkipEmpty(area, before, after);
    return area;
}

BOOL DrawRecordValues(HDC dc, const DrawingObject& symbol, int mode, BYTE style,
                      COLORREF textColor, COLORREF background, const LOGFONT* font,
                      const DrawSettings& settings) {
    return ForEachRecordLine(symbol, LinePainter(dc, symbol, mode, style, textColor, background,
                                                 font, settings))
               ? TRUE
               : FALSE;
}

void LayoutFormulaText(DrawingObject& symbol, const FormulaDisplay& formula, HDC dc,
                       const DrawSettings& settings, const ValueFontOverride& override) {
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
    ForEachFormulaLine(formula, LinePainter(dc, symbol, mode, style, textColor, background, font,
                                            settings));
    return TRUE;
}
