// Device contexts: the state a DC carries, the state SaveDC keeps, and the mapping from
// logical to device coordinates.
#pragma once

#include <win16/gdi.h>

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "meta_hook.h"
#include "objects.h"
#include "region.h"
#include "shapes.h"
#include "surface.h"

namespace win16::gdi {

// Everything SaveDC keeps and RestoreDC brings back.
struct DcState {
    HPEN pen;
    HBRUSH brush;
    HFONT font;
    HBITMAP bitmap;
    HPALETTE palette;
    int rop2 = R2_COPYPEN;
    int bk_mode = OPAQUE;
    int poly_fill = ALTERNATE;
    int stretch_mode = BLACKONWHITE;
    int map_mode = MM_TEXT;
    int char_extra = 0;
    UINT text_align = TA_LEFT | TA_TOP;
    COLORREF bk_color = RGB(255, 255, 255);
    COLORREF text_color = RGB(0, 0, 0);
    POINT brush_org;
    POINT pos;
    int wox = 0, woy = 0, wex = 1, wey = 1;
    int vox = 0, voy = 0, vex = 1, vey = 1;
    std::optional<Region> clip;  // relative to the device origin
};

struct PrintJob;

struct DC : Entry {
    static constexpr int kKind = OBJ_DC;
    DC() { kind = kKind; }
    enum class Type { display, memory, info, printer, metafile };
    Type type = Type::memory;
    DcState s;
    std::vector<DcState> saved;
    std::shared_ptr<Surface> surface;  // null where nothing is drawn (information contexts)
    POINT origin;                      // the device origin on the surface
    std::optional<Region> visible;     // surface coordinates; none means the whole surface
    int dpi_x = 96;
    int dpi_y = 96;
    int size_mm_x = 0;  // the device's size in millimetres; 0 takes it from the surface
    int size_mm_y = 0;
    int tech = DT_RASDISPLAY;
    int res_x = 0;  // the device's resolution when it has no surface of its own (0: the surface)
    int res_y = 0;
    std::unique_ptr<MetaRecorder> meta;
    std::shared_ptr<PrintJob> job;  // printer DCs
    ShapeRows rows;                 // the rows of the shape being drawn

    // Where drawing may go, in surface coordinates: the surface, the visible region and the
    // clip region together.
    const Region& effective_clip();
    void clip_changed() { clip_valid_ = false; }

  private:
    Region clip_cache_;
    bool clip_valid_ = false;
    int clip_w_ = 0;  // the surface size the cache was made for
    int clip_h_ = 0;
};

DC* find_dc(HDC dc);
// A DC that draws pixels (not an information context or a metafile), else null.
DC* drawing_dc(HDC dc);
// Selects an object into the DC's current state, keeping the selection counts right; returns
// the previous object of that kind, null on failure.
HGDIOBJ select_into(DC& dc, HGDIOBJ object);
// The same for the object `obj` that `object` names.
HGDIOBJ select_into(DC& dc, HGDIOBJ object, GdiObject& obj);

// The state of a new DC: stock pen, brush, font and palette selected.
DcState default_state();
// A printer DC or information context of our printer driver, null for another driver.
std::unique_ptr<DC> make_printer_dc(LPCSTR driver, LPCSTR device, LPCSTR output,
                                    const void* init_data, bool info);

// A printer DC notes each line of text it draws (device cell top left, cell height and
// ascent): the page's PDF carries the texts whose start the clip lets through, so that
// readers of the file find them. Nothing for another DC.
void note_printed_text(DC& dc, int x, int y, int height, int ascent, std::string_view text);

// ---- Mapping (mapping.cpp) ----
struct DevicePoint {
    int x = 0;
    int y = 0;
};
DevicePoint to_device(const DcState& s, int x, int y);
DevicePoint to_logical(const DcState& s, int x, int y);
// Lengths along an axis, unsigned.
int to_device_width(const DcState& s, int length);
int to_device_height(const DcState& s, int length);
// Sets the extents a fixed mapping mode implies for a device of the given resolution.
void apply_map_mode(DcState& s, int dpi_x, int dpi_y);
// Rectangle in logical coordinates to a normalised device rectangle.
RECT to_device_rect(const DcState& s, int left, int top, int right, int bottom);

// ---- Fonts (font.cpp) ----
HGDIOBJ make_stock_font(int index);
int get_font_object(GdiObject* object, int size, void* out);

}  // namespace win16::gdi
