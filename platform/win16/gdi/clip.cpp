// Region objects and the clipping of DCs.
#include <algorithm>

#include "meta_hook.h"
#include "raster.h"
#include "shapes.h"

namespace win16::gdi {

namespace {

// Moves the region into a new object and hands that object to the handle table, so the returned
// handle is the caller's way back to it through region_of.
HRGN add_region(Region r) {
    auto obj = std::make_unique<RegionObject>();
    obj->region = std::move(r);
    return HRGN(add_object(OBJ_REGION, std::move(obj)));
}

// The pointer aims inside the stored object, so a write through it changes the region behind the
// handle. It is null when the handle names no region.
Region* region_of(HRGN rgn) {
    auto* obj = find<RegionObject>(rgn);
    return obj == nullptr ? nullptr : &obj->region;
}

Region rows_region(const Rows& rows) {
    return Region::from_rows(rows.top, rows.spans, rows.ends);
}

// The signed 16-bit coordinate range, with the far edges one past 32767. Shapes are built without
// a DC, so there is no surface to bound them.
constexpr Bounds kAll{-32768, -32768, 32768, 32768};

// The region a DC draws into now, relative to its device origin (its clip region or, without
// one, the whole device).
Region current_clip(DC& dc) {
    if (dc.s.clip) {
        return *dc.s.clip;
    }
    Region all = Region::rect(-32768, -32768, 32768, 32768);
    if (dc.surface) {
        // Shifts the surface so the DC origin becomes (0, 0): a 100 by 50 surface with origin (10,
        // 20) gives (-10, -20, 90, 30).
        all = Region::rect(-dc.origin.x, -dc.origin.y, dc.surface->width - dc.origin.x,
                           dc.surface->height - dc.origin.y);
    }
    return all;
}

// Clip changes go through clip_changed() after the new value is stored. The result describes the
// stored clip, not the effective one.
int set_clip(DC& dc, Region r) {
    dc.s.clip = std::move(r);
    dc.clip_changed();
    return dc.s.clip->kind();
}

void paint_region(DC& dc, const Region& r, const Ink& ink) {
    Painter painter(dc);
    for (const Band& b : r.bands()) {
        // Rows are half-open: a band from 2 to 5 paints rows 2, 3 and 4. Region coordinates go to
        // the painter without logical mapping.
        for (int y = b.y0; y < b.y1; ++y) {
            for (const Span& s : b.spans) {
                painter.span(y, s.x0, s.x1, ink);
            }
        }
    }
}

}  // namespace

}  // namespace win16::gdi

using namespace win16::gdi;

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    return add_region(Region::rect(std::min(left, right), std::min(top, bottom),
                                   std::max(left, right), std::max(top, bottom)));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
    return rect == nullptr ? HRGN()
                           : CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height) {
    Rows rows;
    rounded_rect(std::min(left, right), std::min(top, bottom), std::max(left, right),
                 std::max(top, bottom), width, height, kAll, rows);
    return add_region(rows_region(rows));
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
    // Corner ellipses as wide and high as the box leave no straight edges, which makes an ellipse.
    // Corners may come swapped, hence the absolute values: 50 and 10 give a width of 40.
    return CreateRoundRectRgn(left, top, right, bottom, std::abs(right - left),
                              std::abs(bottom - top));
}

HRGN CreateEllipticRgnIndirect(const RECT* rect) {
    return rect == nullptr ? HRGN()
                           : CreateEllipticRgn(rect->left, rect->top, rect->right, rect->bottom);
}

HRGN CreatePolyPolygonRgn(const POINT* points, const int* counts, int polygons, int fill_mode) {
    if (points == nullptr || counts == nullptr || polygons < 1) {
        return {};
    }
    std::vector<std::vector<DPoint>> polys;
    const POINT* p = points;
    for (int i = 0; i < polygons; ++i) {
        // One polygon with fewer than two points rejects the whole call. No region object exists
        // yet, so there is nothing to release.
        if (counts[i] < 2) {
            return {};
        }
        std::vector<DPoint> poly;
        for (int k = 0; k < counts[i]; ++k) {
            poly.push_back({p[k].x, p[k].y});
        }
        polys.push_back(std::move(poly));
        // The polygons lie back to back in one array: with counts 3 and 4, the second starts at
        // points[3].
        p += counts[i];
    }
    Rows rows;
    RowWork work;
    // The name is qualified because the parameter polygons hides the function.
    win16::gdi::polygons(polys, fill_mode, kAll, work, rows);
    return add_region(rows_region(rows));
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fill_mode) {
    return CreatePolyPolygonRgn(points, &count, 1, fill_mode);
}

// Replaces the contents in place, so the handle stays the same. A handle that names no region is
// ignored.
void SetRectRgn(HRGN rgn, int left, int top, int right, int bottom) {
    if (Region* r = region_of(rgn)) {
        *r = Region::rect(std::min(left, right), std::min(top, bottom), std::max(left, right),
                          std::max(top, bottom));
    }
}

int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
    Region* d = region_of(dest);
    Region* a = region_of(src1);
    // RGN_COPY uses only src1, so src2 may be null; pointing b at a lets the null check below
    // serve every mode.
    Region* b = mode == RGN_COPY ? a : region_of(src2);
    // The range test relies on the mode constants running from RGN_AND to RGN_COPY. On ERROR dest
    // keeps its old contents; it may also be one of the sources, since the result is computed
    // before it is assigned.
    if (d == nullptr || a == nullptr || b == nullptr || mode < RGN_AND || mode > RGN_COPY) {
        return ERROR;
    }
    *d = combine(*a, *b, mode);
    return d->kind();
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
    Region* r = region_of(rgn);
    if (r == nullptr) {
        return ERROR;
    }
    r->offset(dx, dy);
    return r->kind();
}

int GetRgnBox(HRGN rgn, LPRECT rect) {
    Region* r = region_of(rgn);
    if (r == nullptr || rect == nullptr) {
        return ERROR;
    }
    *rect = r->box();
    return r->kind();
}

BOOL EqualRgn(HRGN a, HRGN b) {
    Region* ra = region_of(a);
    Region* rb = region_of(b);
    // A handle that names no region equals nothing, not even itself.
    return ra != nullptr && rb != nullptr && *ra == *rb;
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
    Region* r = region_of(rgn);
    return r != nullptr && r->contains(x, y);
}

BOOL RectInRegion(HRGN rgn, const RECT* rect) {
    Region* r = region_of(rgn);
    return r != nullptr && rect != nullptr &&
           r->overlaps(rect->left, rect->top, rect->right, rect->bottom);
}

BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH brush) {
    DC* dc = drawing_dc(hdc);
    Region* r = region_of(rgn);
    Ink ink;
    if (dc == nullptr || r == nullptr) {
        return FALSE;
    }
    // A brush that yields no ink paints nothing, yet the call still succeeds.
    if (brush_ink(*dc, brush, dc->s.rop2, ink)) {
        paint_region(*dc, *r, ink);
    }
    return TRUE;
}

BOOL PaintRgn(HDC hdc, HRGN rgn) {
    DC* dc = drawing_dc(hdc);
    return dc != nullptr && FillRgn(hdc, rgn, dc->s.brush);
}

BOOL FrameRgn(HDC hdc, HRGN rgn, HBRUSH brush, int width, int height) {
    DC* dc = drawing_dc(hdc);
    Region* r = region_of(rgn);
    Ink ink;
    if (dc == nullptr || r == nullptr || width < 1 || height < 1) {
        return FALSE;
    }
    // The frame: the region minus the region shrunk by width across and height down.
    Region inner = *r;
    // Runs twice, for -width and +width; a width of 0 would never advance, which the check above
    // rules out. For a region spanning 0 to 10 and width 2, the copies span -2 to 8 and 2 to 12,
    // leaving 2 to 8 as the inner part. Each pass shifts the original, not the shrunken result.
    for (int dx = -width; dx <= width; dx += 2 * width) {
        Region moved = *r;
        moved.offset(dx, 0);
        inner = combine(inner, moved, RGN_AND);
    }
    for (int dy = -height; dy <= height; dy += 2 * height) {
        Region moved = *r;
        moved.offset(0, dy);
        inner = combine(inner, moved, RGN_AND);
    }
    if (brush_ink(*dc, brush, dc->s.rop2, ink)) {
        // In that example the difference leaves the side strips 0 to 2 and 8 to 10.
        paint_region(*dc, combine(*r, inner, RGN_DIFF), ink);
    }
    return TRUE;
}

BOOL InvertRgn(HDC hdc, HRGN rgn) {
    DC* dc = drawing_dc(hdc);
    Region* r = region_of(rgn);
    if (dc == nullptr || r == nullptr) {
        return FALSE;
    }
    // R2_NOT inverts what is already there, so the colour 0 has no effect, and the DC's own brush
    // and rop2 are not used.
    paint_region(*dc, *r, solid_ink(*dc->surface, 0, R2_NOT));
    return TRUE;
}

int SelectClipRgn(HDC hdc, HRGN rgn) {
    DC* dc = find_dc(hdc);
    // Metafiles here carry clip rectangles only (IntersectClipRect, ExcludeClipRect).
    if (dc == nullptr || dc->meta) {
        return ERROR;
    }
    // Must precede the region lookup: a null handle means "no clip", not a bad region.
    // current_clip then falls back to the whole device.
    if (!rgn) {
        dc->s.clip.reset();
        dc->clip_changed();
        return SIMPLEREGION;
    }
    Region* r = region_of(rgn);
    if (r == nullptr) {
        return ERROR;
    }
    // Passes the region by value, so the DC keeps its own copy and later changes to rgn do not
    // reach it.
    return set_clip(*dc, *r);
}

namespace {

// Intersects (RGN_AND) or excludes (RGN_DIFF) a logical rectangle from the clip region.
int clip_rect(HDC hdc, int mode, int left, int top, int right, int bottom) {
    if (MetaRecorder* m = metafile_of(hdc)) {
        WORD function = mode == RGN_AND ? META_INTERSECTCLIPRECT : META_EXCLUDECLIPRECT;
        // Metafile parameters are stored in reverse order, bottom first, and stay logical. No
        // region is computed here, so success is reported as SIMPLEREGION.
        return meta_record(m, function, {bottom, right, top, left}) ? SIMPLEREGION : ERROR;
    }
    DC* dc = find_dc(hdc);
    if (dc == nullptr) {
        return ERROR;
    }
    RECT r = to_device_rect(dc->s, left, top, right, bottom);
    // Starting from current_clip gives an unclipped DC the whole surface to cut from. Excluding
    // (0, 0, 100, 10) from a 100 by 50 surface at origin (0, 0) leaves rows 10 to 49, which become
    // an explicit clip.
    return set_clip(
        *dc, combine(current_clip(*dc), Region::rect(r.left, r.top, r.right, r.bottom), mode));
}

}  // namespace

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    return clip_rect(hdc, RGN_AND, left, top, right, bottom);
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
    return clip_rect(hdc, RGN_DIFF, left, top, right, bottom);
}

int OffsetClipRgn(HDC hdc, int dx, int dy) {
    meta_note(hdc, META_OFFSETCLIPRGN, {dy, dx});
    DC* dc = find_dc(hdc);
    if (dc == nullptr) {
        return ERROR;
    }
    Region r = current_clip(*dc);
    // The sign is applied after scaling: if a dx of -5 scales to 10 pixels, the clip moves by -10.
    r.offset(to_device_width(dc->s, dx) * (dx < 0 ? -1 : 1),
             to_device_height(dc->s, dy) * (dy < 0 ? -1 : 1));
    return set_clip(*dc, std::move(r));
}

int GetClipBox(HDC hdc, LPRECT rect) {
    DC* dc = find_dc(hdc);
    if (dc == nullptr || rect == nullptr) {
        return ERROR;
    }
    const Region& clip = dc->effective_clip();
    RECT box = clip.box();
    // The effective clip is in surface coordinates, so the origin comes off before the logical
    // mapping. That mapping may flip an axis, so the corners are sorted afterwards.
    DevicePoint a = to_logical(dc->s, box.left - dc->origin.x, box.top - dc->origin.y);
    DevicePoint b = to_logical(dc->s, box.right - dc->origin.x, box.bottom - dc->origin.y);
    *rect = {std::int16_t(std::min(a.x, b.x)), std::int16_t(std::min(a.y, b.y)),
             std::int16_t(std::max(a.x, b.x)), std::int16_t(std::max(a.y, b.y))};
    // An empty box could map to nonzero logical coordinates once the origin is subtracted, so it
    // is reported as all zeros.
    if (clip.empty()) {
        *rect = {};
    }
    return clip.kind();
}

BOOL PtVisible(HDC hdc, int x, int y) {
    DC* dc = find_dc(hdc);
    if (dc == nullptr) {
        return FALSE;
    }
    DevicePoint p = to_device(dc->s, x, y);
    // Adds the origin to go from DC-relative to surface coordinates, the reverse of the step in
    // GetClipBox.
    return dc->effective_clip().contains(p.x + dc->origin.x, p.y + dc->origin.y);
}

BOOL RectVisible(HDC hdc, const RECT* rect) {
    DC* dc = find_dc(hdc);
    if (dc == nullptr || rect == nullptr) {
        return FALSE;
    }
    RECT r = to_device_rect(dc->s, rect->left, rect->top, rect->right, rect->bottom);
    return dc->effective_clip().overlaps(r.left + dc->origin.x, r.top + dc->origin.y,
                                         r.right + dc->origin.x, r.bottom + dc->origin.y);
}
