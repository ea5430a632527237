#include "draw/values.h"

#include <algorithm>
#include <cstring>

#include "app/canvas.h"
#include "app/memory.h"
#include "app/shell.h"
#include "data/display.h"
#include "data/symbols.h"
#include "draw/fonts.h"
#include "draw/geometry.h"
#include "draw/selection.h"

namespace {

std::string Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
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
    text = Trimmed(std::string_view(start, length));
    return int(text.size());
}

RECT MeasureValueLine(HDC dc, const DrawingObject& symbol, const std::string& text,
                      const LOGFONT& font, int position) {
    HFONT made = CreateFontIndirect(&font);
    if (!made) {
        return RECT{};
    }
    HGDIOBJ old = SelectObject(dc, made);
    const RECT r = ValueTextRect(dc, symbol, text, position);
    SelectObject(dc, old);
    DeleteObject(made);
    return r;
}

int LayoutRecordValues(DrawingObject& symbol, BYTE fontIndex, BYTE style, int width, int height) {
    SymbolData data;
    if (GetSymbolData(symbol, data) != 0) {
        return 0;
    }
    AttributeDisplayRecord display;
    if (!LoadDisplayRecord(data.display, display)) {
        return 0;
    }
    const CanvasDC dc(0);
    RECT area = data.rect;
    const bool override = width != 0 || height != 0;
    for (int i = 0; i < DISPLAY_SLOTS; ++i) {
        const DisplaySlot& slot = display.slots[std::size_t(i)];
        std::string text;
        if (slot.width == 0 || FormatValueField(symbol, data.display, data.fields, i, text) == 0) {
            continue;
        }
        LOGFONT font{};
        if (override) {
            MakeObjectLogFont(font, Fonts, fontIndex, style, width, height, symbol.angle);
        } else {
            MakeObjectLogFont(font, Fonts, slot.font, slot.style, slot.fontWidth, slot.fontHeight,
                              symbol.angle);
        }
        const RECT line = MeasureValueLine(dc, symbol, text, font, i);
        UnionRectSkipEmpty(area, area, line);
    }
    // Relative to the point the value area is read from (the origin of a top-level symbol, the
    // rectangle's top-left of a nested one).
    const int x = symbol.parent ? data.rect.left : symbol.originX;
    const int y = symbol.parent ? data.rect.top : symbol.originY;
    OffsetRect(&area, -x, -y);
    symbol.area.record.valueArea = area;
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
