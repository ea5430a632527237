// The object table, stock objects, pens, brushes, GetObject and DeleteObject.
#include "objects.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "dc.h"
#include "meta_hook.h"

namespace win16::gdi {

namespace {

using Table = EntryTable;
// Handle arithmetic below splits a handle into a page index (handle >> kPageBits) and a slot
// (handle & (kPageSize - 1)). That works only while kPageSize is a power of two equal to 1 <<
// kPageBits.
constexpr DWORD kPageBits = EntryTable::kPageBits;
constexpr DWORD kPageSize = EntryTable::kPageSize;

Table& table() {
    return entry_table;
}

// Builds a new object on each call; GetStockObject is what caches the result and marks it as
// stock. An index with no case here is passed on to make_stock_font, whose empty handle means
// there is no such object.
HGDIOBJ make_stock(int index) {
    auto pen = [](int style, COLORREF color) {
        auto p = std::make_unique<PenObject>();
        p->log.lopnStyle = WORD(style);
        p->log.lopnColor = color;
        return HGDIOBJ(add_object(OBJ_PEN, std::move(p)));
    };
    auto brush = [](int style, COLORREF color) {
        auto b = std::make_unique<BrushObject>();
        b->log.lbStyle = WORD(style);
        b->log.lbColor = color;
        return HGDIOBJ(add_object(OBJ_BRUSH, std::move(b)));
    };
    switch (index) {
        case WHITE_BRUSH:
            return brush(BS_SOLID, RGB(255, 255, 255));
        case LTGRAY_BRUSH:
            return brush(BS_SOLID, RGB(192, 192, 192));
        case GRAY_BRUSH:
            return brush(BS_SOLID, RGB(128, 128, 128));
        case DKGRAY_BRUSH:
            return brush(BS_SOLID, RGB(64, 64, 64));
        case BLACK_BRUSH:
            return brush(BS_SOLID, RGB(0, 0, 0));
        case NULL_BRUSH:
            return brush(BS_NULL, 0);
        case WHITE_PEN:
            return pen(PS_SOLID, RGB(255, 255, 255));
        case BLACK_PEN:
            return pen(PS_SOLID, RGB(0, 0, 0));
        case NULL_PEN:
            return pen(PS_NULL, 0);
        case DEFAULT_PALETTE: {
            auto p = std::make_unique<PaletteObject>();
            for (COLORREF c : default_palette(4)) {
                p->entries.push_back({GetRValue(c), GetGValue(c), GetBValue(c), 0});
            }
            return HGDIOBJ(add_object(OBJ_PAL, std::move(p)));
        }
        default:
            return make_stock_font(index);
    }
}

// Relies on the pen styles being consecutive values; PS_NULL lies inside the range, so it is
// accepted too.
bool valid_color_style(int style) {
    return style >= PS_SOLID && style <= PS_INSIDEFRAME;
}

}  // namespace

// Takes ownership of the entry and returns its handle. Handles come from a counter that only moves
// forward here, so a removed handle is not given out again and a stale one finds an empty slot
// instead of a newer object.
DWORD add_entry(std::unique_ptr<Entry> entry) {
    Table& t = table();
    const DWORD handle = t.next++;
    const std::size_t page = handle >> kPageBits;
    if (page >= t.pages.size()) {
        t.pages.resize(page + 1);
    }
    // A page may be null because the table has just grown or because remove_entry released it, so
    // it is allocated on demand.
    if (!t.pages[page]) {
        t.pages[page] = std::make_unique<EntryTable::Page>();
    }
    EntryTable::Page& p = *t.pages[page];
    p.entries[handle & (kPageSize - 1)] = std::move(entry);
    ++p.live;
    return handle;
}

// Unknown and already removed handles are ignored, which also keeps the live count from being
// lowered twice for one slot.
void remove_entry(DWORD handle) {
    Table& t = table();
    const std::size_t page = handle >> kPageBits;
    if (page >= t.pages.size() || !t.pages[page]) {
        return;
    }
    EntryTable::Page& p = *t.pages[page];
    auto& slot = p.entries[handle & (kPageSize - 1)];
    if (!slot) {
        return;
    }
    // Moved out first: an entry's destructor may itself delete entries.
    std::unique_ptr<Entry> gone = std::move(slot);
    --p.live;
    // An empty page is released only once the counter has moved past it. The page still being
    // filled is kept, or creating and deleting a single object in turn would free and allocate it
    // each time. The entry held in gone is destroyed on return, so any nested removal sees the
    // count and page already updated.
    if (p.live == 0 && (t.next >> kPageBits) > page) {
        t.pages[page].reset();
    }
}

// Creates one shared 1x1 monochrome bitmap on first use. Its stock flag makes DeleteObject leave
// it alone, so the handle kept in the static stays valid.
HBITMAP stock_bitmap() {
    static HBITMAP bitmap = [] {
        auto b = std::make_unique<BitmapObject>();
        b->surface = std::make_shared<Surface>(1, 1, 1);
        b->stock = true;
        return HBITMAP(add_object(OBJ_BITMAP, std::move(b)));
    }();
    return bitmap;
}

namespace {

// Cells are stored row by row as y * 8 + x, with 1 on a line and 0 in a gap. For HS_BDIAGONAL, row
// 0 sets column 7 and row 7 sets column 0, so the line rises to the right and joins up when the
// cell is tiled.
std::array<std::uint8_t, 64> make_hatch_cells(int style) {
    std::array<std::uint8_t, 64> cells{};
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            bool on = false;
            switch (style) {
                case HS_HORIZONTAL:
                    on = y == 3;
                    break;
                case HS_VERTICAL:
                    on = x == 4;
                    break;
                case HS_FDIAGONAL:
                    on = x == y;
                    break;
                case HS_BDIAGONAL:
                    on = x == 7 - y;
                    break;
                case HS_CROSS:
                    on = x == 4 || y == 3;
                    break;
                case HS_DIAGCROSS:
                    on = x == y || x == 7 - y;
                    break;
                default:
                    break;
            }
            cells[y * 8 + x] = on ? 1 : 0;
        }
    }
    return cells;
}

}  // namespace

const std::array<std::uint8_t, 64>& hatch_cells(int style) {
    // The styles run from 0 to HS_DIAGCROSS, so the extra 2 gives one table per style plus a last
    // one that the loop never fills. The tables are built once, and callers receive references
    // that stay valid.
    static const std::array<std::array<std::uint8_t, 64>, HS_DIAGCROSS + 2> kCells = [] {
        std::array<std::array<std::uint8_t, 64>, HS_DIAGCROSS + 2> all{};
        for (int h = HS_HORIZONTAL; h <= HS_DIAGCROSS; ++h) {
            all[std::size_t(h)] = make_hatch_cells(h);
        }
        return all;
    }();
    // Unknown styles have no lines: the last, empty table.
    const bool known = style >= HS_HORIZONTAL && style <= HS_DIAGCROSS;
    return kCells[known ? std::size_t(style) : kCells.size() - 1];
}

}  // namespace win16::gdi

using namespace win16::gdi;

// Repeated calls with one index return the same handle. A failed creation is not cached, so a
// later call tries again.
HGDIOBJ GetStockObject(int index) {
    static std::unordered_map<int, HGDIOBJ> stock;
    auto it = stock.find(index);
    if (it != stock.end()) {
        return it->second;
    }
    HGDIOBJ h = make_stock(index);
    if (!h) {
        return {};
    }
    // The flag is set before the handle is handed out, so no caller can delete the object.
    find<GdiObject>(h)->stock = true;
    stock.emplace(index, h);
    return h;
}

HPEN CreatePen(int style, int width, COLORREF color) {
    if (!valid_color_style(style)) {
        return {};
    }
    auto p = std::make_unique<PenObject>();
    p->log.lopnStyle = WORD(style);
    // Negative widths become 0. Only x carries the width; y is always stored as 0.
    p->log.lopnWidth = {std::int16_t(std::max(width, 0)), 0};
    p->log.lopnColor = color;
    return HPEN(add_object(OBJ_PEN, std::move(p)));
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
    if (pen == nullptr) {
        return {};
    }
    return CreatePen(pen->lopnStyle, pen->lopnWidth.x, pen->lopnColor);
}

HBRUSH CreateSolidBrush(COLORREF color) {
    auto b = std::make_unique<BrushObject>();
    b->log.lbStyle = BS_SOLID;
    b->log.lbColor = color;
    return HBRUSH(add_object(OBJ_BRUSH, std::move(b)));
}

HBRUSH CreateHatchBrush(int style, COLORREF color) {
    // Out-of-range styles are refused here, whereas hatch_cells answers them with a blank pattern.
    if (style < HS_HORIZONTAL || style > HS_DIAGCROSS) {
        return {};
    }
    auto b = std::make_unique<BrushObject>();
    b->log.lbStyle = BS_HATCHED;
    b->log.lbColor = color;
    b->log.lbHatch = DWORD(style);
    return HBRUSH(add_object(OBJ_BRUSH, std::move(b)));
}

// Copies an 8x8 cell out of the bitmap, so later drawing into the bitmap does not alter the
// brush's arrays. Empty bitmaps are refused because the modulo below would divide by zero.
HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    auto* bm = find<BitmapObject>(bitmap);
    if (bm == nullptr || bm->surface->width == 0 || bm->surface->height == 0) {
        return {};
    }
    auto b = std::make_unique<BrushObject>();
    b->log.lbStyle = BS_PATTERN;
    b->log.lbHatch = bitmap.value;
    const Surface& s = *bm->surface;
    b->mono = s.bpp == 1;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // The modulo repeats small bitmaps and crops large ones to their top-left 8x8 pixels.
            // With a width of 3, x = 7 reads column 1.
            std::uint32_t px = s.row(y % s.height)[x % s.width];
            b->bits[y * 8 + x] = std::uint8_t(px & 1);
            b->colors[y * 8 + x] = s.to_color(px);
        }
    }
    return HBRUSH(add_object(OBJ_BRUSH, std::move(b)));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
    if (brush == nullptr) {
        return {};
    }
    switch (brush->lbStyle) {
        case BS_SOLID:
            return CreateSolidBrush(brush->lbColor);
        case BS_HATCHED:
            return CreateHatchBrush(int(brush->lbHatch), brush->lbColor);
        case BS_PATTERN:
            // For patterns lbHatch holds a bitmap handle, the same value CreatePatternBrush
            // records, so the bitmap must still exist when a record is used again.
            return CreatePatternBrush(HBITMAP(brush->lbHatch));
        case BS_NULL:
            // Hands out the shared stock brush rather than a new one; deleting it reports success
            // and changes nothing.
            return HBRUSH(GetStockObject(NULL_BRUSH));
        default:
            return {};
    }
}

BOOL DeleteObject(HGDIOBJ object) {
    auto* obj = find<GdiObject>(object);
    if (obj == nullptr) {
        return FALSE;
    }
    // Stock objects stay; objects still selected into a DC stay too, so no DC ever draws
    // with a dead object.
    if (obj->stock) {
        return TRUE;
    }
    if (obj->selected > 0) {
        return FALSE;
    }
    // Must come before remove_entry if the handle is still to resolve during this call.
    meta_forget(object.value);
    remove_entry(object.value);
    return TRUE;
}

// Changes nothing; the result only tells whether the handle names an existing object.
BOOL UnrealizeObject(HGDIOBJ object) {
    return find<GdiObject>(object) != nullptr;
}

int GetObject(HGDIOBJ object, int size, void* out) {
    auto* obj = find<GdiObject>(object);
    if (obj == nullptr || size < 0) {
        return 0;
    }
    // With a null out the full record size is returned, whatever the size argument. Otherwise at
    // most size bytes are copied and that count returned: for a two-byte palette count, size 1
    // gives 1 and size 10 gives 2.
    auto give = [&](const auto& record) {
        int n = std::min<int>(size, int(sizeof(record)));
        if (out != nullptr) {
            std::memcpy(out, &record, std::size_t(n));
        }
        return out == nullptr ? int(sizeof(record)) : n;
    };
    if (auto* pen = dynamic_cast<PenObject*>(obj)) {
        return give(pen->log);
    }
    if (auto* brush = dynamic_cast<BrushObject*>(obj)) {
        return give(brush->log);
    }
    if (auto* bm = dynamic_cast<BitmapObject*>(obj)) {
        BITMAP info;
        info.bmWidth = std::int16_t(bm->surface->width);
        info.bmHeight = std::int16_t(bm->surface->height);
        info.bmBitsPixel = BYTE(bm->surface->bpp);
        // Rows are rounded up to whole 16-bit words: 17 pixels at 1 bit give (17 + 15) / 16 = 2
        // words, or 4 bytes.
        info.bmWidthBytes = std::int16_t(((bm->surface->width * bm->surface->bpp + 15) / 16) * 2);
        return give(info);
    }
    if (auto* pal = dynamic_cast<PaletteObject*>(obj)) {
        // A palette reports only its number of entries, not the colors.
        WORD count = WORD(pal->entries.size());
        return give(count);
    }
    return get_font_object(obj, size, out);
}
