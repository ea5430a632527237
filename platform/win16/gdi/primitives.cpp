// Lines, rectangles, ellipses, arcs, pies, chords, polygons and pixels.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "meta_hook.h"
#include "raster.h"
#include "shapes.h"

namespace win16::gdi {

namespace {

// On and off runs of the styled pens, in pixels.
std::vector<int> style_runs(int style) {
    switch (style) {
        case PS_DASH:
            return {18, 6};
        case PS_DOT:
            return {3, 3};
        case PS_DASHDOT:
            return {9, 6, 3, 6};
        case PS_DASHDOTDOT:
            return {9, 3, 3, 3, 3, 3};
        default:
            return {};
    }
}

// A pen realised for one drawing call.
struct Pen {
    bool null = true;
    int width = 1;        // device pixels
    bool inside = false;  // PS_INSIDEFRAME
    Ink ink;
    Ink gap;  // the background colour for the gaps of styled pens
    bool draw_gaps = false;
    std::vector<int> runs;
    int phase = 0;  // position in the style, carried from segment to segment

    bool on() const {
        if (runs.empty()) {
            return true;
        }
        int total = 0;
        for (int r : runs) {
            total += r;
        }
        int p = phase % total;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            if (p < runs[i]) {
                return i % 2 == 0;
            }
            p -= runs[i];
        }
        return true;
    }
};

Pen realise_pen(DC& dc) {
    Pen pen;
    auto* p = find<PenObject>(dc.s.pen);
    if (p == nullptr || p->log.lopnStyle == PS_NULL) {
        return pen;
    }
    pen.null = false;
    pen.width = std::max(1, to_device_width(dc.s, p->log.lopnWidth.x));
    pen.inside = p->log.lopnStyle == PS_INSIDEFRAME;
    pen.ink = solid_ink(*dc.surface, p->log.lopnColor, dc.s.rop2);
    if (pen.width == 1) {
        pen.runs = style_runs(p->log.lopnStyle);
        // Only a styled pen has gaps to paint.
        if (!pen.runs.empty()) {
            pen.draw_gaps = dc.s.bk_mode == OPAQUE;
            pen.gap = solid_ink(*dc.surface, dc.s.bk_color, dc.s.rop2);
        }
    }
    return pen;
}

Bounds device_bounds(DC& dc) {
    RECT box = dc.effective_clip().box();
    return {box.left - dc.origin.x, box.top - dc.origin.y, box.right - dc.origin.x,
            box.bottom - dc.origin.y};
}

// The limits a shape is computed in when its one-pixel outline is found from its rows: one
// pixel beyond the clip box, so that the outline runs where the shape ends and not where the
// clip cuts it (painting clips the extra pixels away).
Bounds outline_bounds(DC& dc) {
    Bounds b = device_bounds(dc);
    return {b.left - 1, b.top - 1, b.right + 1, b.bottom + 1};
}

// A one-pixel line from a to b, b left out (Bresenham, the same pixels every time), one of
// the lines of a path that `path` paints with the pen's ink; `visible` says the path is known
// to be wholly inside the clip (and the pen solid), so that its changed area is marked once.
void thin_line(Painter& painter, SpanPainter& path, Pen& pen, DPoint a, DPoint b, bool visible) {
    int dx = std::abs(b.x - a.x), sx = a.x < b.x ? 1 : -1;
    int dy = -std::abs(b.y - a.y), sy = a.y < b.y ? 1 : -1;
    int err = dx + dy;
    int x = a.x, y = a.y;
    if (pen.runs.empty() && dy == 0) {
        if (sx > 0) {
            path.span(y, a.x, b.x);
        } else {
            path.span(y, b.x + 1, a.x + 1);
        }
        return;
    }
    if (pen.runs.empty() &&
        (visible || painter.unclipped(std::min(a.x, b.x), std::min(a.y, b.y),
                                      std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1))) {
        // Wholly visible and solid: straight into the pixels.
        const std::uint32_t am = pen.ink.and_mask, xm = pen.ink.xor_mask;
        const std::ptrdiff_t down = std::ptrdiff_t(sy) * painter.surface().width;
        std::uint32_t* p = painter.at(x, y);
        // Each step moves along the longer axis, so there are as many steps as pixels along
        // it. The steps are taken without branches: on a slanted line which way the next
        // step goes is no more predictable than a coin.
        auto walk = [&](auto&& put) {
            for (int n = std::max(dx, -dy); n > 0; --n) {
                put(p);
                // All ones or none, so that the compiler keeps to masks, not jumps.
                const int e2 = 2 * err;
                const int across = -int(e2 >= dy), along = -int(e2 <= dx);
                err += (dy & across) + (dx & along);
                p += (sx & across) + (down & std::ptrdiff_t(along));
            }
        };
        // A pen that replaces the pixel need not read it first.
        if (am == 0) {
            walk([xm](std::uint32_t* q) { *q = xm; });
        } else {
            walk([am, xm](std::uint32_t* q) { *q = (*q & am) ^ xm; });
        }
        const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
        const int right = std::max(a.x, b.x) + 1, bottom = std::max(a.y, b.y) + 1;
        if (visible) {
            path.include(left, top, right, bottom);
        } else {
            painter.mark(left, top, right, bottom);
        }
        return;
    }
    while (x != b.x || y != b.y) {
        if (pen.on()) {
            painter.pixel(x, y, pen.ink);
        } else if (pen.draw_gaps) {
            painter.pixel(x, y, pen.gap);
        }
        ++pen.phase;
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void draw_path(DC& dc, Pen& pen, std::span<const DPoint> path) {
    if (pen.null || path.size() < 2) {
        return;
    }
    Painter painter(dc);
    if (pen.width == 1) {
        // One clip test for a path wholly inside the clip instead of one a segment, and one
        // changed area.
        const Bounds box = path_box(path);
        SpanPainter lines(painter, pen.ink, box.left, box.top, box.right + 1, box.bottom + 1);
        const bool visible = pen.runs.empty() && lines.direct();
        for (std::size_t i = 0; i + 1 < path.size(); ++i) {
            thin_line(painter, lines, pen, path[i], path[i + 1], visible);
        }
        lines.finish();
        return;
    }
    Rows& rows = dc.rows.line;
    wide_path(path, pen.width, device_bounds(dc), dc.rows.work, rows);
    painter.rows(rows, pen.ink);
}

// The points in device coordinates into `out`, with room for one more.
void device_points(DC& dc, const POINT* points, int count, std::vector<DPoint>& out) {
    out.clear();
    out.reserve(std::size_t(std::max(count, 0) + 1));
    for (int i = 0; i < count; ++i) {
        DevicePoint p = to_device(dc.s, points[i].x, points[i].y);
        out.push_back({p.x, p.y});
    }
}

void fill_rows(DC& dc, const Rows& rows) {
    Ink ink;
    if (brush_ink(dc, dc.s.brush, dc.s.rop2, ink)) {
        Painter(dc).rows(rows, ink);
    }
}

void paint_rows(DC& dc, const Rows& rows, const Ink& ink) {
    Painter(dc).rows(rows, ink);
}

// The fill and the outline of a rectangle with corners cw x ch (device units), in the
// DC's shape rows.
struct Parts {
    const Rows& fill;
    const Rows& frame;
};

Parts shape_parts(DC& dc, const Pen& pen, RECT r, int cw, int ch) {
    Bounds lim = device_bounds(dc);
    ShapeRows& rows = dc.rows;
    rows.frame.reset(0);
    if (pen.null) {
        // Without a pen the shape is one pixel smaller on the right and at the bottom.
        rounded_rect(r.left, r.top, r.right - 1, r.bottom - 1, cw, ch, lim, rows.fill);
        return {rows.fill, rows.frame};
    }
    if (pen.width == 1) {
        rounded_rect(r.left, r.top, r.right, r.bottom, cw, ch, outline_bounds(dc), rows.all);
        erode_and_outline(rows.all, rows.fill, rows.frame);
        return {rows.fill, rows.frame};
    }
    int w = pen.width;
    int out = pen.inside ? 0 : w / 2;
    rounded_rect(r.left - out, r.top - out, r.right + out, r.bottom + out, cw + 2 * out,
                 ch + 2 * out, lim, rows.all);
    int in = w - out;
    rounded_rect(r.left + in, r.top + in, r.right - in, r.bottom - in, std::max(cw - 2 * in, 0),
                 std::max(ch - 2 * in, 0), lim, rows.fill);
    subtract(rows.all, rows.fill, rows.frame);
    return {rows.fill, rows.frame};
}

RECT device_box(DC& dc, int left, int top, int right, int bottom) {
    return to_device_rect(dc.s, left, top, right, bottom);
}

// Paints a one-pixel frame with the pen. A styled pen runs its dashes along the frame
// counter-clockwise from the angle `start` around (cx, cy), one style step a pixel.
void paint_frame(DC& dc, Pen& pen, const Rows& frame, double cx, double cy, double start) {
    if (pen.runs.empty()) {
        paint_rows(dc, frame, pen.ink);
        return;
    }
    struct Pixel {
        double angle;
        int x;
        int y;
    };
    std::vector<Pixel> pixels;
    for (int i = 0; i < frame.count(); ++i) {
        int y = frame.top + i;
        for (const Span& sp : frame.row(i)) {
            for (int x = sp.x0; x < sp.x1; ++x) {
                double a = std::atan2(-(y + 0.5 - cy), x + 0.5 - cx) - start;
                while (a < 0) {
                    a += 2 * std::numbers::pi;
                }
                pixels.push_back({a, x, y});
            }
        }
    }
    std::sort(pixels.begin(), pixels.end(), [](const Pixel& a, const Pixel& b) {
        return a.angle != b.angle ? a.angle < b.angle : (a.y != b.y ? a.y < b.y : a.x < b.x);
    });
    Painter painter(dc);
    for (const Pixel& px : pixels) {
        if (pen.on()) {
            painter.pixel(px.x, px.y, pen.ink);
        } else if (pen.draw_gaps) {
            painter.pixel(px.x, px.y, pen.gap);
        }
        ++pen.phase;
    }
}

// A rectangle [left, right) x [top, bottom) in device coordinates; empty when either side is.
struct Box {
    int left, top, right, bottom;
    bool empty() const { return left >= right || top >= bottom; }
    Box meet(const Bounds& lim) const {
        return {std::max(left, lim.left), std::max(top, lim.top), std::min(right, lim.right),
                std::min(bottom, lim.bottom)};
    }
};

void paint_box(Painter& painter, const Box& b, const Ink& ink) {
    if (!b.empty()) {
        painter.rect(b.left, b.top, b.right, b.bottom, ink);
    }
}

// Paints the pixels of `outer` that are not in `inner`, which lies inside it.
void paint_ring(Painter& painter, const Box& outer, const Box& inner, const Ink& ink) {
    if (outer.empty()) {
        return;
    }
    if (inner.empty()) {
        paint_box(painter, outer, ink);
        return;
    }
    paint_box(painter, {outer.left, outer.top, outer.right, inner.top}, ink);
    paint_box(painter, {outer.left, inner.top, inner.left, inner.bottom}, ink);
    paint_box(painter, {inner.right, inner.top, outer.right, inner.bottom}, ink);
    paint_box(painter, {outer.left, inner.bottom, outer.right, outer.bottom}, ink);
}

// A rectangle with square corners and a solid one-pixel pen or none: the pixels shape_parts
// gives, as rectangles.
void draw_square_shape(DC& dc, const Pen& pen, RECT r) {
    const Bounds lim = device_bounds(dc);
    Painter painter(dc);
    Ink brush;
    const bool fills = brush_ink(dc, dc.s.brush, dc.s.rop2, brush);
    if (pen.null) {
        if (fills) {
            paint_box(painter, Box{r.left, r.top, r.right - 1, r.bottom - 1}.meet(lim), brush);
        }
        return;
    }
    const Box outer = Box{r.left, r.top, r.right, r.bottom}.meet(outline_bounds(dc));
    const Box inner = {outer.left + 1, outer.top + 1, outer.right - 1, outer.bottom - 1};
    if (fills) {
        paint_box(painter, inner, brush);
    }
    paint_ring(painter, outer, inner, pen.ink);
}

// A rectangle with elliptic corners and a solid one-pixel pen or none: the pixels shape_parts
// gives, painted row by row as they are found. cut(y, s, paint) hands paint(x0, x1) the runs of
// span s of row y to paint, all of it or the part an arc's sweep keeps; `fills` says whether
// the brush fills the inside at all.
template <class Cut>
void draw_rounded_shape(DC& dc, const Pen& pen, RECT r, int cw, int ch, bool fills, Cut&& cut) {
    Painter painter(dc);
    Ink brush;
    fills = fills && brush_ink(dc, dc.s.brush, dc.s.rop2, brush);
    if (pen.null) {
        if (!fills) {
            return;
        }
        const Bounds lim = device_bounds(dc);
        const RoundedRows shape(r.left, r.top, r.right - 1, r.bottom - 1, cw, ch, lim);
        std::vector<Span>& spans = dc.rows.single;
        shape.rows(spans);
        SpanPainter fill(painter, brush, std::max<int>(r.left, lim.left), shape.first(),
                         std::min<int>(r.right - 1, lim.right), shape.last());
        for (int y = shape.first(); y < shape.last(); ++y) {
            const Span s = spans[std::size_t(y - shape.first())];
            if (s.x0 < s.x1) {
                cut(y, s, [&](int a, int b) { fill.span(y, a, b); });
            }
        }
        fill.finish();
        return;
    }
    const Bounds lim = outline_bounds(dc);
    const RoundedRows shape(r.left, r.top, r.right, r.bottom, cw, ch, lim);
    std::vector<Span>& spans = dc.rows.single;
    shape.rows(spans);
    const int left = std::max<int>(r.left, lim.left), right = std::min<int>(r.right, lim.right);
    const int top = shape.first();
    SpanPainter fill(painter, brush, left, top, right, shape.last());
    SpanPainter frame(painter, pen.ink, left, top, right, shape.last());
    split_single_spans(
        shape.last() - top,
        [&](int i, Span& s) {
            s = spans[std::size_t(i)];
            return s.x0 < s.x1;
        },
        [&](int i, Span s) {
            if (fills) {
                const int y = top + i;
                cut(y, s, [&](int a, int b) { fill.span(y, a, b); });
            }
        },
        [&](int i, Span s) {
            const int y = top + i;
            cut(y, s, [&](int a, int b) { frame.span(y, a, b); });
        },
        [](int) {});
    fill.finish();
    frame.finish();
}

// Fills and frames a rectangle with corners cw x ch (device units) with the DC's brush and pen.
void draw_shape(DC& dc, Pen& pen, RECT box, int cw, int ch) {
    if (pen.runs.empty() && (pen.null || pen.width == 1)) {
        if (cw == 0 && ch == 0) {
            draw_square_shape(dc, pen, box);
        } else {
            draw_rounded_shape(dc, pen, box, cw, ch, true,
                               [](int, Span s, auto&& paint) { paint(s.x0, s.x1); });
        }
        return;
    }
    Parts parts = shape_parts(dc, pen, box, cw, ch);
    fill_rows(dc, parts.fill);
    if (!pen.null) {
        paint_frame(dc, pen, parts.frame, (box.left + box.right) / 2.0,
                    (box.top + box.bottom) / 2.0, 0);
    }
}

// Where the rows of a shape cross a sweep from the centre (cx, cy) between two rays of unit
// directions rays[k] (y up). Along a row, being inside the sweep changes only where the row
// crosses a ray, so away from the crossings one pixel places a whole run; the one or two pixels
// whose centres lie within a pixel of a crossing, and rows through the centre, are placed one
// by one.
struct SweepRow {
    int y = 0;
    bool each = false;  // every pixel of the row is placed by itself
    int zones[2][2];    // the pixels [from, to) next to each crossing
    int count = 0;

    SweepRow(int row, double cx, double cy, const DVec (&rays)[2]) : y(row) {
        const double vy = cy - (y + 0.5);
        each = std::abs(vy) < 0.25;
        for (const DVec& d : rays) {
            const double t = vy / d.y;
            if (each || !(t >= 0)) {
                continue;
            }
            const double x = std::clamp(cx + t * d.x - 0.5, -1e9, 1e9);
            zones[count][0] = floor_int(x);
            zones[count][1] = ceil_int(x) + 1;
            ++count;
        }
    }

    // emit(a, b) for the runs of span s of the row for which keep holds, left to right.
    template <class Keep, class Emit>
    void cut(Span s, Keep& keep, Emit&& emit) const {
        int x = s.x0;
        while (x < s.x1) {
            int end = s.x1;
            bool exact = each;
            for (int z = 0; z < count; ++z) {
                if (x >= zones[z][0] && x < zones[z][1]) {
                    exact = true;
                    end = std::min(end, zones[z][1]);
                } else if (zones[z][0] > x) {
                    end = std::min(end, zones[z][0]);
                }
            }
            if (!exact) {
                if (keep(x, y)) {
                    emit(x, end);
                }
                x = end;
                continue;
            }
            for (; x < end; ++x) {
                if (keep(x, y)) {
                    emit(x, x + 1);
                }
            }
        }
    }
};

// The pixels of a shape for which keep(x, y) holds, where keep is the sweep SweepRow cuts by.
template <class Keep>
void filter_sweep(const Rows& in, Keep&& keep, double cx, double cy, const DVec (&rays)[2],
                  Rows& out) {
    out.reset(in.top);
    out.ends.reserve(in.ends.size());
    // Room for every span to keep two pieces, one each side of a ray.
    out.spans.reserve(in.spans.size() * 2);
    for (int i = 0; i < in.count(); ++i) {
        const SweepRow row(in.top + i, cx, cy, rays);
        const std::size_t start = out.spans.size();
        auto emit = [&](int a, int b) {
            if (out.spans.size() > start && out.spans.back().x1 == a) {
                out.spans.back().x1 = b;
            } else {
                out.spans.push_back({a, b});
            }
        };
        for (const Span& s : in.row(i)) {
            row.cut(s, keep, emit);
        }
        out.end_row();
    }
}

enum class ArcKind { arc, pie, chord };

BOOL draw_arc(HDC hdc, ArcKind kind, int l, int t, int r, int b, int x3, int y3, int x4, int y4) {
    DC* dc = drawing_dc(hdc);
    if (dc == nullptr) {
        return FALSE;
    }
    RECT box = device_box(*dc, l, t, r, b);
    DevicePoint s = to_device(dc->s, x3, y3);
    DevicePoint e = to_device(dc->s, x4, y4);
    const double cx = (box.left + box.right) / 2.0;
    const double cy = (box.top + box.bottom) / 2.0;
    // Angles counter-clockwise as seen on the device (y grows downwards).
    auto angle = [&](double x, double y) {
        double a = std::atan2(-(y - cy), x - cx);
        return a < 0 ? a + 2 * std::numbers::pi : a;
    };
    const double a0 = angle(s.x, s.y);
    double sweep = angle(e.x, e.y) - a0;
    if (sweep <= 0) {
        sweep += 2 * std::numbers::pi;
    }
    auto in_sweep_exactly = [&](double px, double py) {
        double rel = angle(px, py) - a0;
        if (rel < 0) {
            rel += 2 * std::numbers::pi;
        }
        return rel <= sweep;
    };
    // Pixels clearly off both boundary rays are placed by the sides of those rays they lie
    // on; only pixels next to a ray need the angle itself.
    const double d0x = std::cos(a0), d0y = std::sin(a0);
    const double d1x = std::cos(a0 + sweep), d1y = std::sin(a0 + sweep);
    const bool narrow = sweep <= std::numbers::pi;
    const DVec rays[2] = {{d0x, d0y}, {d1x, d1y}};
    // The terms of a row's y, kept for the row's next pixels (the same products, so the same
    // results bit for bit).
    struct RowTerms {
        int y = INT32_MIN;
        double py = 0, vy = 0, vy2 = 0, c0y = 0, c1y = 0;
    } terms;
    auto in_sweep = [&](int x, int y) {
        if (terms.y != y) {
            terms.y = y;
            terms.py = y + 0.5;
            terms.vy = cy - terms.py;
            terms.vy2 = terms.vy * terms.vy;
            terms.c0y = d0x * terms.vy;
            terms.c1y = d1x * terms.vy;
        }
        const double px = x + 0.5;
        const double vx = px - cx;
        const double c0 = terms.c0y - d0y * vx;  // > 0: counter-clockwise of the start ray
        const double c1 = terms.c1y - d1y * vx;  // > 0: counter-clockwise of the end ray
        const double near = 1e-14 * (vx * vx + terms.vy2);
        if (c0 * c0 <= near || c1 * c1 <= near) {
            return in_sweep_exactly(px, terms.py);
        }
        return narrow ? (c0 > 0 && c1 < 0) : !(c1 > 0 && c0 < 0);
    };
    // Where a ray from the centre meets the ellipse.
    const double ra = (box.right - box.left) / 2.0;
    const double rb = (box.bottom - box.top) / 2.0;
    auto on_ellipse = [&](double a) {
        double c = std::cos(a), sn = std::sin(a);
        double k = ra * rb / std::max(1e-9, std::sqrt(rb * rb * c * c + ra * ra * sn * sn));
        return DPoint{int(std::floor(cx + k * c)), int(std::floor(cy - k * sn))};
    };
    DPoint p0 = on_ellipse(a0);
    DPoint p1 = on_ellipse(a0 + sweep);
    Pen pen = realise_pen(*dc);
    if (kind != ArcKind::chord && pen.runs.empty() && (pen.null || pen.width == 1)) {
        // An arc or a pie with a solid one-pixel pen or none, painted as it is found. A row's
        // crossings serve each of its spans (the fill's and the outline's).
        std::optional<SweepRow> row;
        draw_rounded_shape(*dc, pen, box, box.right - box.left, box.bottom - box.top,
                           kind == ArcKind::pie, [&](int y, Span s, auto&& paint) {
                               if (!row || row->y != y) {
                                   row.emplace(y, cx, cy, rays);
                               }
                               row->cut(s, in_sweep, paint);
                           });
        if (kind == ArcKind::pie && !pen.null) {
            DPoint c{int(std::floor(cx)), int(std::floor(cy))};
            const DPoint radii[] = {p1, c, p0};
            draw_path(*dc, pen, radii);
        }
        return TRUE;
    }
    int w = box.right - box.left, h = box.bottom - box.top;
    Parts parts = shape_parts(*dc, pen, box, w, h);
    Rows& kept = dc->rows.kept;
    if (kind == ArcKind::pie) {
        filter_sweep(parts.fill, in_sweep, cx, cy, rays, kept);
        fill_rows(*dc, kept);
    } else if (kind == ArcKind::chord) {
        // The side of the chord line that holds the middle of the arc.
        DPoint mid = on_ellipse(a0 + sweep / 2);
        auto side = [&](double x, double y) {
            return (p1.x - p0.x) * (y - p0.y) - (p1.y - p0.y) * (x - p0.x);
        };
        double want = side(mid.x + 0.5, mid.y + 0.5);
        filter(
            parts.fill, [&](int x, int y) { return side(x + 0.5, y + 0.5) * want >= 0; }, kept);
        fill_rows(*dc, kept);
    }
    if (pen.null) {
        return TRUE;
    }
    filter_sweep(parts.frame, in_sweep, cx, cy, rays, kept);
    paint_frame(*dc, pen, kept, cx, cy, a0);
    if (kind == ArcKind::pie) {
        DPoint c{int(std::floor(cx)), int(std::floor(cy))};
        const DPoint radii[] = {p1, c, p0};
        draw_path(*dc, pen, radii);
    } else if (kind == ArcKind::chord) {
        const DPoint chord[] = {p1, p0};
        draw_path(*dc, pen, chord);
    }
    return TRUE;
}

}  // namespace

}  // namespace win16::gdi

using namespace win16::gdi;

DWORD MoveTo(HDC hdc, int x, int y) {
    if (MetaRecorder* m = metafile_of(hdc)) {
        return meta_record(m, META_MOVETO, {y, x}) ? 1 : 0;
    }
    DC* dc = find_dc(hdc);
    if (dc == nullptr) {
        return 0;
    }
    POINT old = dc->s.pos;
    dc->s.pos = {std::int16_t(x), std::int16_t(y)};
    return MAKELONG(WORD(old.x), WORD(old.y));
}

DWORD GetCurrentPosition(HDC hdc) {
    DC* dc = find_dc(hdc);
    return dc == nullptr ? 0 : MAKELONG(WORD(dc->s.pos.x), WORD(dc->s.pos.y));
}

BOOL LineTo(HDC hdc, int x, int y) {
    if (MetaRecorder* m = metafile_of(hdc)) {
        return meta_record(m, META_LINETO, {y, x});
    }
    DC* dc = drawing_dc(hdc);
    if (dc == nullptr) {
        return FALSE;
    }
    const POINT to = {std::int16_t(x), std::int16_t(y)};
    const DevicePoint a = to_device(dc->s, dc->s.pos.x, dc->s.pos.y);
    const DevicePoint b = to_device(dc->s, to.x, to.y);
    dc->s.pos = to;
    Pen pen = realise_pen(*dc);
    const DPoint line[] = {{a.x, a.y}, {b.x, b.y}};
    draw_path(*dc, pen, line);
    return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* points, int count) {
    if (points == nullptr || count < 2) {
        return FALSE;
    }
    if (MetaRecorder* m = metafile_of(hdc)) {
        return meta_record_points(m, META_POLYLINE, points, count);
    }
    DC* dc = drawing_dc(hdc);
    if (dc == nullptr) {
        return FALSE;
    }
    Pen pen = realise_pen(*dc);
    dc->rows.points.resize(1);
    std::vector<DPoint>& path = dc->rows.points[0];
    device_points(*dc, points, count, path);
    draw_path(*dc, pen, path);
    return TRUE;
}

BOOL PolyPolygon(HDC hdc, const POINT* points, const int* counts, int polygons) {
    if (points == nullptr || counts == nullptr || polygons < 1) {
        return FALSE;
    }
    if (MetaRecorder* m = metafile_of(hdc)) {
        return meta_record_polypolygon(m, points, counts, polygons);
    }
    DC* dc = drawing_dc(hdc);
    if (dc == nullptr) {
        return FALSE;
    }
    for (int i = 0; i < polygons; ++i) {
        if (counts[i] < 2) {
            return FALSE;
        }
    }
    std::vector<std::vector<DPoint>>& polys = dc->rows.points;
    polys.resize(std::size_t(polygons));
    const POINT* p = points;
    for (int i = 0; i < polygons; ++i) {
        device_points(*dc, p, counts[i], polys[std::size_t(i)]);
        p += counts[i];
    }
    Ink brush;
    if (brush_ink(*dc, dc->s.brush, dc->s.rop2, brush)) {
        Rows& fill = dc->rows.fill;
        win16::gdi::polygons(polys, dc->s.poly_fill, device_bounds(*dc), dc->rows.work, fill);
        paint_rows(*dc, fill, brush);
    }
    Pen pen = realise_pen(*dc);
    for (auto& poly : polys) {
        poly.push_back(poly.front());
        draw_path(*dc, pen, poly);
    }
    return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* points, int count) {
    if (points == nullptr || count < 2) {
        return FALSE;
    }
    if (MetaRecorder* m = metafile_of(hdc)) {
        return meta_record_points(m, META_POLYGON, points, count);
    }
    return PolyPolygon(hdc, points, &count, 1);
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height) {
    if (MetaRecorder* m = metafile_of(hdc)) {
        return meta_record(m, META_ROUNDRECT, {height, width, bottom, right, top, left});
    }
    DC* dc = drawing_dc(hdc);
    if (dc == nullptr) {
        return FALSE;
    }
    RECT box = device_box(*dc, left, top, right, bottom);
    Pen pen = realise_pen(*dc);
    int cw = to_device_width(dc->s, width);
    int ch = to_device_height(dc->s, height);
    draw_shape(*dc, pen, box, cw, ch);
    return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    if (MetaRecorder* m = metafile_of(hdc)) {
        return meta_record(m, META_RECTANGLE, {bottom, right, top, left});
    }
    DC* dc = drawing_dc(hdc);
    if (dc == nullptr) {
        return FALSE;
    }
    RECT box = device_box(*dc, left, top, right, bottom);
    Pen pen = realise_pen(*dc);
    if (pen.width == 1 && !pen.runs.empty()) {
        // A styled frame runs round the rectangle as one line.
        Rows& inner = dc->rows.fill;
        rounded_rect(box.left + 1, box.top + 1, box.right - 1, box.bottom - 1, 0, 0,
                     device_bounds(*dc), inner);
        fill_rows(*dc, inner);
        int r = box.right - 1, b = box.bottom - 1;
        const DPoint frame[] = {
            {box.left, box.top}, {r, box.top}, {r, b}, {box.left, b}, {box.left, box.top}};
        draw_path(*dc, pen, frame);
        return TRUE;
    }
    draw_shape(*dc, pen, box, 0, 0);
    return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    if (MetaRecorder* m = metafile_of(hdc)) {
        return meta_record(m, META_ELLIPSE, {bottom, right, top, left});
    }
    DC* dc = drawing_dc(hdc);
    if (dc == nullptr) {
        return FALSE;
    }
    RECT box = device_box(*dc, left, top, right, bottom);
    Pen pen = realise_pen(*dc);
    draw_shape(*dc, pen, box, box.right - box.left, box.bottom - box.top);
    return TRUE;
}

BOOL Arc(HDC hdc, int l, int t, int r, int b, int x3, int y3, int x4, int y4) {
    if (MetaRecorder* m = metafile_of(hdc)) {
        return meta_record(m, META_ARC, {y4, x4, y3, x3, b, r, t, l});
    }
    return draw_arc(hdc, ArcKind::arc, l, t, r, b, x3, y3, x4, y4);
}

BOOL Pie(HDC hdc, int l, int t, int r, int b, int x3, int y3, int x4, int y4) {
    if (MetaRecorder* m = metafile_of(hdc)) {
        return meta_record(m, META_PIE, {y4, x4, y3, x3, b, r, t, l});
    }
    return draw_arc(hdc, ArcKind::pie, l, t, r, b, x3, y3, x4, y4);
}

BOOL Chord(HDC hdc, int l, int t, int r, int b, int x3, int y3, int x4, int y4) {
    if (MetaRecorder* m = metafile_of(hdc)) {
        return meta_record(m, META_CHORD, {y4, x4, y3, x3, b, r, t, l});
    }
    return draw_arc(hdc, ArcKind::chord, l, t, r, b, x3, y3, x4, y4);
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    if (MetaRecorder* m = metafile_of(hdc)) {
        return meta_record(m, META_SETPIXEL, {int(LOWORD(color)), int(HIWORD(color)), y, x})
                   ? color
                   : CLR_INVALID;
    }
    DC* dc = drawing_dc(hdc);
    if (dc == nullptr) {
        return CLR_INVALID;
    }
    DevicePoint p = to_device(dc->s, x, y);
    int sx = p.x + dc->origin.x, sy = p.y + dc->origin.y;
    if (!dc->effective_clip().contains(sx, sy)) {
        return CLR_INVALID;
    }
    Painter(*dc).pixel(p.x, p.y, solid_ink(*dc->surface, color, R2_COPYPEN));
    return dc->surface->to_color(dc->surface->row(sy)[sx]);
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    DC* dc = drawing_dc(hdc);
    if (dc == nullptr) {
        return CLR_INVALID;
    }
    DevicePoint p = to_device(dc->s, x, y);
    int sx = p.x + dc->origin.x, sy = p.y + dc->origin.y;
    if (!dc->effective_clip().contains(sx, sy)) {
        return CLR_INVALID;
    }
    return dc->surface->to_color(dc->surface->row(sy)[sx]);
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
    if (MetaRecorder* m = metafile_of(hdc)) {
        return meta_record(m, META_PATBLT,
                           {int(LOWORD(rop)), int(HIWORD(rop)), height, width, y, x});
    }
    DC* dc = drawing_dc(hdc);
    if (dc == nullptr || rop3_uses_source(rop)) {
        return FALSE;
    }
    RECT box = device_box(*dc, x, y, x + width, y + height);
    int rop2 = rop3_to_rop2(rop);
    Ink ink;
    if (rop3_uses_pattern(rop)) {
        if (!brush_ink(*dc, dc->s.brush, rop2, ink)) {
            return TRUE;  // a null brush paints nothing
        }
    } else {
        ink = solid_ink(*dc->surface, 0, rop2);
    }
    Painter(*dc).rect(box.left, box.top, box.right, box.bottom, ink);
    return TRUE;
}

namespace {

// A rectangle painted with a brush on a metafile DC: the brush selected, PatBlt, the DC's
// brush selected again, as Windows records it.
bool meta_brush_blt(HDC hdc, HBRUSH brush, const std::vector<RECT>& rects, DWORD rop) {
    DC* dc = find_dc(hdc);
    if (dc == nullptr || !dc->meta) {
        return false;
    }
    HBRUSH own = dc->s.brush;
    if (brush && !meta_select(dc->meta.get(), brush)) {
        return true;
    }
    for (const RECT& r : rects) {
        meta_record(dc->meta.get(), META_PATBLT,
                    {LOWORD(rop), HIWORD(rop), r.bottom - r.top, r.right - r.left, r.top, r.left});
    }
    if (brush) {
        meta_select(dc->meta.get(), own);
    }
    return true;
}

}  // namespace

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    if (rect != nullptr && meta_brush_blt(hdc, brush, {*rect}, PATCOPY)) {
        return 1;
    }
    DC* dc = drawing_dc(hdc);
    if (dc == nullptr || rect == nullptr) {
        return 0;
    }
    RECT box = device_box(*dc, rect->left, rect->top, rect->right, rect->bottom);
    Ink ink;
    if (brush_ink(*dc, brush, R2_COPYPEN, ink)) {
        Painter(*dc).rect(box.left, box.top, box.right, box.bottom, ink);
    }
    return 1;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    if (rect != nullptr) {
        const RECT& r = *rect;
        std::int16_t r1 = std::int16_t(r.right - 1), b1 = std::int16_t(r.bottom - 1);
        std::vector<RECT> sides = {{r.left, r.top, r.right, std::int16_t(r.top + 1)},
                                   {r.left, b1, r.right, r.bottom},
                                   {r.left, r.top, std::int16_t(r.left + 1), r.bottom},
                                   {r1, r.top, r.right, r.bottom}};
        if (meta_brush_blt(hdc, brush, sides, PATCOPY)) {
            return 1;
        }
    }
    DC* dc = drawing_dc(hdc);
    if (dc == nullptr || rect == nullptr) {
        return 0;
    }
    RECT box = device_box(*dc, rect->left, rect->top, rect->right, rect->bottom);
    Ink ink;
    if (brush_ink(*dc, brush, R2_COPYPEN, ink)) {
        Rows& all = dc->rows.all;
        rounded_rect(box.left, box.top, box.right, box.bottom, 0, 0, outline_bounds(*dc), all);
        paint_rows(*dc, outline(all), ink);
    }
    return 1;
}

void InvertRect(HDC hdc, const RECT* rect) {
    if (rect != nullptr && meta_brush_blt(hdc, HBRUSH(), {*rect}, DSTINVERT)) {
        return;
    }
    DC* dc = drawing_dc(hdc);
    if (dc == nullptr || rect == nullptr) {
        return;
    }
    RECT box = device_box(*dc, rect->left, rect->top, rect->right, rect->bottom);
    Painter(*dc).rect(box.left, box.top, box.right, box.bottom, solid_ink(*dc->surface, 0, R2_NOT));
}
