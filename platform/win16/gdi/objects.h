// The GDI object table: pens, brushes, fonts, bitmaps, regions, palettes and DCs, each behind
// a typed handle. Handles are never reused while the layer runs.
#pragma once

#include <win16/gdi.h>

#include <array>
#include <memory>

#include "region.h"
#include "surface.h"

namespace win16::gdi {

struct Entry {
    virtual ~Entry() = default;
};

struct GdiObject : Entry {
    int kind = 0;  // OBJ_PEN, OBJ_BRUSH, ...
    bool stock = false;
    int selected = 0;  // how many DCs have it selected now; such objects are not deleted
};

struct PenObject : GdiObject {
    LOGPEN log;
};

struct BrushObject : GdiObject {
    LOGBRUSH log;
    // BS_PATTERN: the 8x8 cells of the pattern bitmap, row by row. A monochrome pattern keeps
    // its bits (0 paints the DC's text colour, 1 its background colour), a colour pattern
    // keeps its colours.
    bool mono = true;
    std::array<std::uint8_t, 64> bits{};
    std::array<COLORREF, 64> colors{};
};

struct BitmapObject : GdiObject {
    std::shared_ptr<Surface> surface;
    SIZE dimension;   // SetBitmapDimension, in 0.1 mm
    HDC selected_in;  // the memory DC that holds it, if any
};

struct RegionObject : GdiObject {
    Region region;
};

struct PaletteObject : GdiObject {
    std::vector<PALETTEENTRY> entries;
};

// Adds an entry and returns its handle value.
DWORD add_entry(std::unique_ptr<Entry> entry);
Entry* find_entry(DWORD handle);
void remove_entry(DWORD handle);

template <class T>
T* find(DWORD handle) {
    return dynamic_cast<T*>(find_entry(handle));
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
std::array<std::uint8_t, 64> hatch_cells(int style);

}  // namespace win16::gdi
