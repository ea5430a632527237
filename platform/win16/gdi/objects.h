// The GDI object table: pens, brushes, fonts, bitmaps, regions, palettes and DCs, each behind
// a typed handle. Handles are never reused while the layer runs.
#pragma once

#include <win16/gdi.h>

#include <array>
#include <memory>
#include <vector>

#include "region.h"
#include "surface.h"

namespace win16::gdi {

struct Entry {
    virtual ~Entry() = default;
    int kind = 0;  // OBJ_PEN, OBJ_BRUSH, ... for GDI objects; 0 for DCs and metafiles
};

struct GdiObject : Entry {
    // Whether an entry of this kind is a GDI object.
    static constexpr bool holds(int kind) {
        return kind == OBJ_PEN || kind == OBJ_BRUSH || kind == OBJ_FONT || kind == OBJ_BITMAP ||
               kind == OBJ_REGION || kind == OBJ_PAL;
    }
    bool stock = false;
    int selected = 0;  // how many DCs have it selected now; such objects are not deleted
};

struct PenObject : GdiObject {
    static constexpr int kKind = OBJ_PEN;
    LOGPEN log;
};

struct BrushInk;  // the brush's last patterned ink (raster.cpp)

struct BrushObject : GdiObject {
    static constexpr int kKind = OBJ_BRUSH;
    LOGBRUSH log;
    std::shared_ptr<BrushInk> ink;
    // BS_PATTERN: the 8x8 cells of the pattern bitmap, row by row. A monochrome pattern keeps
    // its bits (0 paints the DC's text colour, 1 its background colour), a colour pattern
    // keeps its colours.
    bool mono = true;
    std::array<std::uint8_t, 64> bits{};
    std::array<COLORREF, 64> colors{};
};

struct BitmapObject : GdiObject {
    static constexpr int kKind = OBJ_BITMAP;
    std::shared_ptr<Surface> surface;
    SIZE dimension;   // SetBitmapDimension, in 0.1 mm
    HDC selected_in;  // the memory DC that holds it, if any
};

struct RegionObject : GdiObject {
    static constexpr int kKind = OBJ_REGION;
    Region region;
};

struct PaletteObject : GdiObject {
    static constexpr int kKind = OBJ_PAL;
    std::vector<PALETTEENTRY> entries;
};

// Entries by handle value in pages of kPageSize, so that a lookup is two index steps. Handles
// only grow, so a page whose handles have all been given out and deleted again is freed. The
// table is constant-initialised (no guard on each lookup, and it outlives every other static).
struct EntryTable {
    static constexpr DWORD kPageBits = 10;
    static constexpr DWORD kPageSize = DWORD(1) << kPageBits;
    struct Page {
        std::array<std::unique_ptr<Entry>, kPageSize> entries;
        DWORD live = 0;
    };
    std::vector<std::unique_ptr<Page>> pages;
    DWORD next = 0x100;
};
inline constinit EntryTable entry_table;

// Adds an entry and returns its handle value.
DWORD add_entry(std::unique_ptr<Entry> entry);
// Every drawing call looks up its DC and objects, so this one stays inline.
inline Entry* find_entry(DWORD handle) {
    const auto& pages = entry_table.pages;
    const std::size_t page = handle >> EntryTable::kPageBits;
    if (page >= pages.size() || !pages[page]) {
        return nullptr;
    }
    return pages[page]->entries[handle & (EntryTable::kPageSize - 1)].get();
}
void remove_entry(DWORD handle);

// The entry of a handle as a T, or null when it is none or another kind. Object types that
// name their kind, or the kinds they hold, are told by it, the rest by their dynamic type.
template <class T>
T* find(DWORD handle) {
    Entry* e = find_entry(handle);
    if constexpr (requires { T::kKind; }) {
        return e != nullptr && e->kind == T::kKind ? static_cast<T*>(e) : nullptr;
    } else if constexpr (requires { T::holds(0); }) {
        return e != nullptr && T::holds(e->kind) ? static_cast<T*>(e) : nullptr;
    } else {
        return dynamic_cast<T*>(e);
    }
}
template <class T, class Tag>
T* find(win16::Handle<Tag> handle) {
    return find<T>(handle.value);
}

template <class T>
DWORD add_object(int kind, std::unique_ptr<T> object) {
    object->kind = kind;
    return add_entry(std::move(object));
}

// The stock bitmap a new memory DC starts with: 1 x 1, monochrome.
HBITMAP stock_bitmap();

// Fills the 8x8 cells of a hatch style: 1 where the hatch line is.
const std::array<std::uint8_t, 64>& hatch_cells(int style);

}  // namespace win16::gdi
