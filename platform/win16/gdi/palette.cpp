// Logical palettes. The screen is true-colour, so selecting and realising a palette changes
// no pixels; palettes keep their entries for PALETTEINDEX colours and DIB_PAL_COLORS DIBs.
#include <algorithm>

#include "dc.h"
#include "meta_hook.h"

using namespace win16::gdi;

// Palettes live in the shared object table: creation adds one, and the other calls find it again
// by handle and kind, so a handle of another kind fails like an unknown one. Selection goes
// through the DC, with a metafile DC recording it first. Reads and writes of entries are cut to
// the palette's size, and colour matching scans the entries in order.
HPALETTE CreatePalette(const LOGPALETTE* palette) {
    if (palette == nullptr || palette->palVersion != 0x300 || palette->palNumEntries == 0) {
        return {};
    }
    auto p = std::make_unique<PaletteObject>();
    p->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    return HPALETTE(add_object(OBJ_PAL, std::move(p)));
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL) {
    DC* d = find_dc(dc);
    if (d == nullptr || find<PaletteObject>(palette) == nullptr) {
        return {};
    }
    // Recorded before the DC changes, so a failed record leaves the old palette selected.
    if (d->meta && !meta_select(d->meta.get(), palette)) {
        return {};
    }
    return HPALETTE(select_into(*d, palette).value);
}

UINT RealizePalette(HDC dc) {
    meta_note(dc, META_REALIZEPALETTE, {});
    // 0 counts the entries remapped, 0xFFFF reports an unknown DC.
    return find_dc(dc) != nullptr ? 0 : 0xFFFF;
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
    auto* p = find<PaletteObject>(palette);
    if (p == nullptr || start >= p->entries.size()) {
        return 0;
    }
    // The check on start keeps the subtraction from wrapping; 16 entries, start 10 and count 20
    // give 6.
    UINT n = UINT(std::min<std::size_t>(count, p->entries.size() - start));
    // A null buffer still gets the clamped count.
    if (entries != nullptr) {
        std::copy_n(p->entries.begin() + start, n, entries);
    }
    return n;
}

UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
    auto* p = find<PaletteObject>(palette);
    // Stock palettes are read-only.
    if (p == nullptr || p->stock || entries == nullptr || start >= p->entries.size()) {
        return 0;
    }
    UINT n = UINT(std::min<std::size_t>(count, p->entries.size() - start));
    std::copy_n(entries, n, p->entries.begin() + start);
    return n;
}

UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color) {
    auto* p = find<PaletteObject>(palette);
    if (p == nullptr) {
        return 0;
    }
    UINT best = 0;
    // Above the largest possible distance, 3 * 255 * 255 = 195075, so the first entry is always
    // taken.
    int best_d = 1 << 30;
    for (std::size_t i = 0; i < p->entries.size(); ++i) {
        const PALETTEENTRY& e = p->entries[i];
        int dr = int(e.peRed) - GetRValue(color);
        int dg = int(e.peGreen) - GetGValue(color);
        int db = int(e.peBlue) - GetBValue(color);
        int d = dr * dr + dg * dg + db * db;
        // Strictly less, so the lowest index wins a tie.
        if (d < best_d) {
            best_d = d;
            best = UINT(i);
        }
    }
    return best;
}
