// Shapes as rows of spans in device coordinates, the pixel sets the primitives fill and outline.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "region.h"

namespace win16::gdi {

struct DPoint {
    int x = 0;
    int y = 0;
};

struct DVec {
    double x = 0;
    double y = 0;
};

// The spans of rows top, top + 1, ... kept one after another: row i holds
// spans[ends[i - 1], ends[i]), sorted and disjoint.
struct Rows {
    int top = 0;
    std::vector<Span> spans;
    std::vector<std::uint32_t> ends;

    int count() const { return int(ends.size()); }
    std::span<const Span> row(int i) const {
        std::uint32_t begin = i > 0 ? ends[std::size_t(i - 1)] : 0;
        return {spans.data() + begin, ends[std::size_t(i)] - begin};
    }
    // Closes the row being built: the spans added since the last row are its spans.
    void end_row() { ends.push_back(std::uint32_t(spans.size())); }
    // The first span of the row being built, for merging with its last one.
    std::size_t row_start() const { return ends.empty() ? 0 : ends.back(); }
    bool empty() const { return spans.empty(); }
    // Empties the rows for a new shape starting at row `first`, keeping the room they have.
    void reset(int first) {
        top = first;
        spans.clear();
        ends.clear();
    }
};

// A polygon's edge from its upper end (x0, y0) to its lower end, dir 1 where the polygon runs
// down it and -1 where up.
struct PolygonEdge {
    double x0, y0, x1, y1;
    int dir;
};

// A polygon's edge being walked down the rows in whole numbers: `n` is the first pixel whose
// centre is at or right of where the edge crosses the row's centre line, `r` how far (in
// 1 / q) that centre lies past the crossing, and each row moves n by `step` and r by `rem`.
struct EdgeWalk {
    std::int64_t n, r, q, step, rem;
    int y1;  // the first row past the edge
    int dir;
};

// A run [x0, x1) of row y.
struct RowSpan {
    int y, x0, x1;
};

// The working lists of polygons and wide_path, kept from call to call for their room.
struct RowWork {
    std::vector<PolygonEdge> edges;
    std::vector<std::pair<double, int>> crossings;  // a row's edge crossings and directions
    std::vector<EdgeWalk> active;                   // the edges that cross the row
    std::vector<Span> joined;                       // a wide line's one run a row
    std::vector<RowSpan> apart;                     // its runs apart from those
    std::vector<Span> apart_by_row;                 // those grouped by row
    std::vector<std::uint32_t> apart_ends;          // where each row's group ends
    std::vector<Span> runs;                         // one row's runs being merged
};

// The row lists of the shape a DC is drawing, emptied, never freed, from shape to shape, so that
// drawing allocates nothing once they have grown. Each holds one part of a shape; a shape's parts
// stay apart while its pie or chord lines are drawn.
struct ShapeRows {
    Rows all;    // the whole shape, before it is split
    Rows fill;   // the part the brush fills
    Rows frame;  // the part the pen paints
    Rows kept;   // a part cut down to an arc's sweep or a chord
    Rows line;   // a wide line
    std::vector<Span> single;  // a shape of one span a row, row by row (empty spans for none)
    RowWork work;
    std::vector<std::vector<DPoint>> points;  // the polygons or the line in device coordinates
};

// floor(v) and ceil(v) as ints, exactly, for v within +-2^30 (beyond, the nearer limit): a
// truncation and a test, shorter than floor and ceil on the baseline x86-64 target.
inline int floor_int(double v) {
    v = v < -1073741824.0 ? -1073741824.0 : (v > 1073741824.0 ? 1073741824.0 : v);
    const int t = int(v);
    return t - (v < t ? 1 : 0);
}
inline int ceil_int(double v) {
    v = v < -1073741824.0 ? -1073741824.0 : (v > 1073741824.0 ? 1073741824.0 : v);
    const int t = int(v);
    return t + (v > t ? 1 : 0);
}

// The first pixel whose centre is at or right of x.
inline int first_pixel(double x) {
    return ceil_int(x - 0.5);
}

// The limits the rows are computed in (the clip box in device coordinates), so that huge
// coordinates never make huge loops.
struct Bounds {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The smallest box [left, right] x [top, bottom] holding every point of a path (not empty).
Bounds path_box(std::span<const DPoint> path);
// A rectangle with elliptic corners of cw x ch (0 for square corners, the full size for an
// ellipse), row by row within limits; pixel (x, y) is in when its centre (x + 0.5, y + 0.5) is.
class RoundedRows {
  public:
    RoundedRows(int left, int top, int right, int bottom, int cw, int ch, const Bounds& lim);
    // Its rows are first() to last() - 1 (none when last() <= first()).
    int first() const { return y0_; }
    int last() const { return y1_; }
    // The pixels of row y, one of those; false when it has none.
    bool row(int y, Span& s) const;
    // The pixels of every row, row first() + i in out[i] (empty where it has none), as row()
    // gives them. The shape is the same upside down, so each pair of rows the same distance
    // from its middle is worked out once.
    void rows(std::vector<Span>& out) const;

  private:
    int left_, top_, right_, bottom_;
    double ea_ = 0, eb_ = 0;
    Bounds lim_;
    int y0_ = 0, y1_ = 0;
};

inline bool RoundedRows::row(int y, Span& s) const {
    double py = y + 0.5;
    double dy = 0;
    if (py < top_ + eb_) {
        dy = top_ + eb_ - py;
    } else if (py > bottom_ - eb_) {
        dy = py - (bottom_ - eb_);
    }
    double inset = 0;
    if (eb_ > 0 && dy > 0) {
        double q = dy / eb_;
        inset = q >= 1 ? ea_ + 1e9 : ea_ - ea_ * std::sqrt(1 - q * q);
    }
    s.x0 = std::max(first_pixel(left_ + inset), lim_.left);
    s.x1 = std::min(first_pixel(right_ - inset), lim_.right);
    return s.x0 < s.x1;
}

// The same shape as rows.
//
// The functions that put their rows in `out` reuse its room: a shape drawn into rows kept from
// the last one allocates nothing once they have grown. `out` is never one of the inputs.
void rounded_rect(int left, int top, int right, int bottom, int cw, int ch, const Bounds& lim,
                  Rows& out);
// Rows minus rows.
void subtract(const Rows& a, const Rows& b, Rows& out);
// The pixels of a shape whose four neighbours are all in it.
Rows erode(const Rows& shape);
// The pixels of a shape that have a 4-neighbour outside it: its one-pixel outline.
Rows outline(const Rows& shape);
// A shape split into erode(shape) and outline(shape) at once.
void erode_and_outline(const Rows& shape, Rows& inner, Rows& edge);
// The same split for a shape of rows 0 to n - 1 with at most one span each, which span_of(i, s)
// gives (false for none), looking at each row once: for each row i in turn, inner(i, s) for the
// span of it that erode keeps (if any), edge(i, s) for those of its outline, and row_done(i).
template <class SpanOf, class Inner, class Edge, class RowDone>
void split_single_spans(int n, SpanOf&& span_of, Inner&& inner, Edge&& edge, RowDone&& row_done) {
    Span up{}, here{}, down{};
    bool has_up = false, has_here = n > 0 && span_of(0, here), has_down = false;
    for (int i = 0; i < n; ++i) {
        has_down = i + 1 < n && span_of(i + 1, down);
        if (has_here) {
            int x0 = here.x1, x1 = here.x1;
            if (has_up && has_down) {
                x0 = std::max(std::max(here.x0 + 1, up.x0), down.x0);
                x1 = std::min(std::min(here.x1 - 1, up.x1), down.x1);
            }
            if (x0 < x1) {
                inner(i, Span{x0, x1});
                if (here.x0 < x0) {
                    edge(i, Span{here.x0, x0});
                }
                if (x1 < here.x1) {
                    edge(i, Span{x1, here.x1});
                }
            } else {
                edge(i, here);
            }
        }
        row_done(i);
        up = here;
        has_up = has_here;
        here = down;
        has_here = has_down;
    }
}
// Polygons filled by pixel centres with ALTERNATE or WINDING.
void polygons(const std::vector<std::vector<DPoint>>& polys, int fill_mode, const Bounds& lim,
              RowWork& work, Rows& out);
// The same pixels, each row's crossings worked out anew by division (polygons walks the edges
// down the rows in whole numbers, and hands vertices far out to this).
void polygons_by_division(const std::vector<std::vector<DPoint>>& polys, int fill_mode,
                          const Bounds& lim, RowWork& work, Rows& out);
// Pixels whose centre is within width / 2 of a segment of the path (round ends and joins).
void wide_path(std::span<const DPoint> path, int width, const Bounds& lim, RowWork& work,
               Rows& out);
// Keeps the pixels for which keep(x, y) holds.
template <class Keep>
void filter(const Rows& in, Keep&& keep, Rows& out) {
    out.reset(in.top);
    out.ends.reserve(in.ends.size());
    for (int i = 0; i < in.count(); ++i) {
        const int y = in.top + i;
        const std::size_t start = out.spans.size();
        for (const Span& s : in.row(i)) {
            for (int x = s.x0; x < s.x1; ++x) {
                if (!keep(x, y)) {
                    continue;
                }
                if (out.spans.size() > start && out.spans.back().x1 == x) {
                    out.spans.back().x1 = x + 1;
                } else {
                    out.spans.push_back({x, x + 1});
                }
            }
        }
        out.end_row();
    }
}

}  // namespace win16::gdi
