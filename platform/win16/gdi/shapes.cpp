#include "shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

namespace win16::gdi {

namespace {

Rows from_region(const Region& r) {
    Rows out;
    if (r.empty()) {
        return out;
    }
    RECT box = r.box();
    out.top = box.top;
    int y = box.top;
    for (const Band& b : r.bands()) {
        for (; y < b.y0; ++y) {
            out.end_row();
        }
        for (; y < b.y1; ++y) {
            out.spans.insert(out.spans.end(), b.spans.begin(), b.spans.end());
            out.end_row();
        }
    }
    return out;
}

Region to_region(const Rows& rows) {
    return Region::from_rows(rows.top, rows.spans, rows.ends);
}

// Sorts the crossings or runs of one row, mostly a handful: by insertion up to sixteen, which
// for so few is much quicker than the general sort.
template <class T, class Less>
void sort_few(std::vector<T>& v, Less less) {
    if (v.size() > 16) {
        std::sort(v.begin(), v.end(), less);
        return;
    }
    for (std::size_t i = 1; i < v.size(); ++i) {
        if (!less(v[i], v[i - 1])) {
            continue;  // in place already, as most are from row to row
        }
        const T item = v[i];
        std::size_t j = i;
        for (; j > 0 && less(item, v[j - 1]); --j) {
            v[j] = v[j - 1];
        }
        v[j] = item;
    }
}

}  // namespace

Bounds path_box(std::span<const DPoint> path) {
    Bounds box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (DPoint p : path) {
        box.left = std::min(box.left, p.x);
        box.top = std::min(box.top, p.y);
        box.right = std::max(box.right, p.x);
        box.bottom = std::max(box.bottom, p.y);
    }
    return box;
}

RoundedRows::RoundedRows(int left, int top, int right, int bottom, int cw, int ch,
                         const Bounds& lim)
    : left_(left), top_(top), right_(right), bottom_(bottom), lim_(lim) {
    if (left >= right || top >= bottom) {
        return;
    }
    cw = std::clamp(cw, 0, right - left);
    ch = std::clamp(ch, 0, bottom - top);
    ea_ = cw / 2.0;
    eb_ = ch / 2.0;
    y0_ = std::max(top, lim.top);
    y1_ = std::min(bottom, lim.bottom);
}

void RoundedRows::rows(std::vector<Span>& out) const {
    out.resize(std::size_t(std::max(y1_ - y0_, 0)));
    for (int y = y0_; y < y1_; ++y) {
        // Row y and row top + bottom - 1 - y lie the same distance from the middle, a multiple
        // of one half that both work out exactly, so they have the same pixels.
        const int mirror = top_ + bottom_ - 1 - y;
        Span& s = out[std::size_t(y - y0_)];
        if (mirror < y && mirror >= y0_) {
            s = out[std::size_t(mirror - y0_)];
        } else if (!row(y, s)) {
            s = {s.x0, s.x0};
        }
    }
}

void rounded_rect(int left, int top, int right, int bottom, int cw, int ch, const Bounds& lim,
                  Rows& out) {
    const RoundedRows shape(left, top, right, bottom, cw, ch, lim);
    out.reset(shape.first());
    // Every row's span first, then the empty ones left out.
    shape.rows(out.spans);
    out.ends.resize(out.spans.size());
    std::size_t kept = 0;
    for (std::size_t i = 0; i < out.spans.size(); ++i) {
        if (out.spans[i].x0 < out.spans[i].x1) {
            out.spans[kept++] = out.spans[i];
        }
        out.ends[i] = std::uint32_t(kept);
    }
    out.spans.resize(kept);
}

namespace {

bool single_spans(const Rows& r) {
    for (int i = 0; i < r.count(); ++i) {
        if (r.row(i).size() > 1) {
            return false;
        }
    }
    return true;
}

std::span<const Span> row_at(const Rows& r, int y) {
    int i = y - r.top;
    return i < 0 || i >= r.count() ? std::span<const Span>() : r.row(i);
}

// Sorted, disjoint spans minus sorted, disjoint spans.
void row_minus(std::span<const Span> a, std::span<const Span> b, std::vector<Span>& out) {
    std::size_t j = 0;
    for (Span s : a) {
        while (j < b.size() && b[j].x1 <= s.x0) {
            ++j;
        }
        int x = s.x0;
        for (std::size_t k = j; k < b.size() && b[k].x0 < s.x1; ++k) {
            if (b[k].x0 > x) {
                out.push_back({x, b[k].x0});
            }
            x = std::max(x, b[k].x1);
        }
        if (x < s.x1) {
            out.push_back({x, s.x1});
        }
    }
}

}  // namespace

void subtract(const Rows& a, const Rows& b, Rows& out) {
    out.reset(a.top);
    out.spans.reserve(a.spans.size() * 2);
    out.ends.reserve(a.ends.size());
    for (int i = 0; i < a.count(); ++i) {
        row_minus(a.row(i), row_at(b, a.top + i), out.spans);
        out.end_row();
    }
}

Rows erode(const Rows& shape) {
    if (single_spans(shape)) {
        // Eroded row y: inside row y shrunk by one and inside the rows above and below.
        Rows inner;
        inner.top = shape.top;
        inner.spans.reserve(shape.spans.size());
        inner.ends.reserve(shape.ends.size());
        for (int i = 0; i < shape.count(); ++i) {
            const auto here = shape.row(i);
            const auto up = row_at(shape, shape.top + i - 1);
            const auto down = row_at(shape, shape.top + i + 1);
            if (!here.empty() && !up.empty() && !down.empty()) {
                Span s = here[0];
                int x0 = std::max({s.x0 + 1, up[0].x0, down[0].x0});
                int x1 = std::min({s.x1 - 1, up[0].x1, down[0].x1});
                if (x0 < x1) {
                    inner.spans.push_back({x0, x1});
                }
            }
            inner.end_row();
        }
        return inner;
    }
    Region all = to_region(shape);
    Region left = all, right = all, up = all, down = all;
    left.offset(1, 0);
    right.offset(-1, 0);
    up.offset(0, 1);
    down.offset(0, -1);
    Region inner = combine(combine(all, left, RGN_AND), right, RGN_AND);
    return from_region(combine(combine(inner, up, RGN_AND), down, RGN_AND));
}

Rows outline(const Rows& shape) {
    Rows out;
    subtract(shape, erode(shape), out);
    return out;
}

void erode_and_outline(const Rows& shape, Rows& inner, Rows& edge) {
    if (!single_spans(shape)) {
        inner = erode(shape);
        subtract(shape, inner, edge);
        return;
    }
    // Row by row, as erode and subtract make them for rows of one span each.
    const int n = shape.count();
    inner.reset(shape.top);
    edge.reset(shape.top);
    inner.spans.resize(shape.spans.size());
    inner.ends.resize(std::size_t(n));
    edge.spans.resize(shape.spans.size() * 2);
    edge.ends.resize(std::size_t(n));
    Span* in = inner.spans.data();
    Span* out = edge.spans.data();
    std::size_t ni = 0, ne = 0;
    const Span* spans = shape.spans.data();
    const std::uint32_t* ends = shape.ends.data();
    split_single_spans(
        n,
        [&](int i, Span& s) {
            const std::uint32_t begin = i > 0 ? ends[i - 1] : 0;
            if (ends[i] == begin) {
                return false;
            }
            s = spans[begin];
            return true;
        },
        [&](int, Span s) { in[ni++] = s; }, [&](int, Span s) { out[ne++] = s; },
        [&](int i) {
            inner.ends[std::size_t(i)] = std::uint32_t(ni);
            edge.ends[std::size_t(i)] = std::uint32_t(ne);
        });
    inner.spans.resize(ni);
    edge.spans.resize(ne);
}

namespace {

// The edges of polygons that are not level, upper end first, into `edges`, and the rows of
// their corners, from ymin to ymax.
void polygon_edges(const std::vector<std::vector<DPoint>>& polys, std::vector<PolygonEdge>& edges,
                   int& ymin, int& ymax) {
    std::size_t corners = 0;
    for (const auto& poly : polys) {
        corners += poly.size();
    }
    edges.reserve(corners);
    ymin = INT32_MAX;
    ymax = INT32_MIN;
    for (const auto& poly : polys) {
        for (std::size_t i = 0; i < poly.size(); ++i) {
            DPoint a = poly[i];
            DPoint b = poly[(i + 1) % poly.size()];
            ymin = std::min(ymin, a.y);
            ymax = std::max(ymax, a.y);
            if (a.y == b.y) {
                continue;
            }
            int dir = a.y < b.y ? 1 : -1;
            if (a.y > b.y) {
                std::swap(a, b);
            }
            edges.push_back({double(a.x), double(a.y), double(b.x), double(b.y), dir});
        }
    }
}

// Ends a row of `out` with the spans between a row's crossings 0 to count - 1, given in order by
// the first pixel at or right of each, pixel(i), and the way the outline runs there, dir(i):
// the spans inside by the fill mode, within the limits.
template <class Pixel, class Dir>
void row_from_crossings(std::size_t count, Pixel&& pixel, Dir&& dir, int fill_mode,
                        const Bounds& lim, Rows& out) {
    const std::size_t start = out.spans.size();
    int wind = 0;
    for (std::size_t i = 0; i + 1 < count; ++i) {
        wind += fill_mode == WINDING ? dir(i) : 1;
        bool inside = fill_mode == WINDING ? wind != 0 : (wind & 1) != 0;
        if (!inside) {
            continue;
        }
        int a = std::max(pixel(i), lim.left);
        int b = std::min(pixel(i + 1), lim.right);
        if (a >= b) {
            continue;
        }
        if (out.spans.size() > start && out.spans.back().x1 >= a) {
            out.spans.back().x1 = std::max(out.spans.back().x1, b);
        } else {
            out.spans.push_back({a, b});
        }
    }
    out.end_row();
}

// floor(a / b) for b > 0.
__int128 floor_div(__int128 a, __int128 b) {
    const __int128 q = a / b;
    return q - (a % b < 0 ? 1 : 0);
}

// The walk of an edge from its upper end (x0, y0) to its lower end (x1, y1) from row y on.
// The crossing of row y's centre line is x0 + (y + 0.5 - y0) dx / dy, and the first pixel
// at or right of it ceil(crossing - 0.5) = ceil(N / q) with q = 2 dy and
// N = (2 x0 - 1) dy + (2 (y - y0) + 1) dx; each row adds 2 dx to N.
EdgeWalk walk_edge(const PolygonEdge& e, int y) {
    const std::int64_t x0 = std::int64_t(e.x0), y0 = std::int64_t(e.y0);
    const std::int64_t dx = std::int64_t(e.x1) - x0, dy = std::int64_t(e.y1) - y0;
    EdgeWalk w;
    w.q = 2 * dy;
    const __int128 big_n = __int128(2 * x0 - 1) * dy + __int128(2 * (y - y0) + 1) * dx;
    const __int128 n = -floor_div(-big_n, w.q);
    w.n = std::int64_t(n);
    w.r = std::int64_t(n * w.q - big_n);
    w.step = std::int64_t(floor_div(2 * dx, w.q));
    w.rem = 2 * dx - w.step * w.q;
    w.y1 = int(e.y1);
    w.dir = e.dir;
    return w;
}

// The pixel a crossing places, held within the limits first_pixel keeps to.
int walked_pixel(std::int64_t n) {
    return int(std::clamp<std::int64_t>(n, -1073741824, 1073741824));
}

// Vertices this far out are left to the crossings worked out by division, which are exact (in
// the pixels they place) only while the coordinates are small.
constexpr int kWalkLimit = 1 << 24;

}  // namespace

void polygons(const std::vector<std::vector<DPoint>>& polys, int fill_mode, const Bounds& lim,
              RowWork& work, Rows& out) {
    bool near = true;
    for (const auto& poly : polys) {
        for (DPoint p : poly) {
            near = near && std::abs(p.x) < kWalkLimit && std::abs(p.y) < kWalkLimit;
        }
    }
    if (!near) {
        polygons_by_division(polys, fill_mode, lim, work, out);
        return;
    }
    std::vector<PolygonEdge>& edges = work.edges;
    std::vector<EdgeWalk>& active = work.active;
    edges.clear();
    active.clear();
    out.reset(0);
    int ymin = 0, ymax = 0;
    polygon_edges(polys, edges, ymin, ymax);
    if (edges.empty()) {
        return;
    }
    // An edge crosses the centre lines of rows y0 <= y < y1 of its ends.
    sort_few(edges, [](const PolygonEdge& u, const PolygonEdge& v) { return u.y0 < v.y0; });
    const int y0 = std::max(ymin, lim.top);
    const int y1 = std::min(ymax, lim.bottom);
    out.top = y0;
    out.ends.reserve(std::size_t(std::max(y1 - y0, 0)));
    out.spans.reserve(std::size_t(std::max(y1 - y0, 0)));
    std::size_t next = 0;
    int first_end = INT32_MAX;  // the first row past one of the active edges
    for (int y = y0; y < y1; ++y) {
        if (first_end <= y) {
            std::erase_if(active, [y](const EdgeWalk& w) { return w.y1 <= y; });
            first_end = INT32_MAX;
            for (const EdgeWalk& w : active) {
                first_end = std::min(first_end, w.y1);
            }
        }
        for (; next < edges.size() && int(edges[next].y0) <= y; ++next) {
            if (int(edges[next].y1) > y) {
                active.push_back(walk_edge(edges[next], y));
                first_end = std::min(first_end, active.back().y1);
            }
        }
        // By the pixel each crossing places: crossings that place the same pixel bound no pixel
        // between them, so their order does not matter.
        sort_few(active, [](const EdgeWalk& u, const EdgeWalk& v) { return u.n < v.n; });
        row_from_crossings(
            active.size(), [&](std::size_t i) { return walked_pixel(active[i].n); },
            [&](std::size_t i) { return active[i].dir; }, fill_mode, lim, out);
        for (EdgeWalk& w : active) {
            w.n += w.step;
            w.r -= w.rem;
            if (w.r < 0) {
                w.r += w.q;
                ++w.n;
            }
        }
    }
}

void polygons_by_division(const std::vector<std::vector<DPoint>>& polys, int fill_mode,
                          const Bounds& lim, RowWork& work, Rows& out) {
    std::vector<PolygonEdge>& edges = work.edges;
    std::vector<std::pair<double, int>>& xs = work.crossings;
    edges.clear();
    out.reset(0);
    int ymin = 0, ymax = 0;
    polygon_edges(polys, edges, ymin, ymax);
    if (edges.empty()) {
        return;
    }
    const int y0 = std::max(ymin, lim.top);
    const int y1 = std::min(ymax, lim.bottom);
    out.top = y0;
    xs.reserve(edges.size());
    out.ends.reserve(std::size_t(std::max(y1 - y0, 0)));
    out.spans.reserve(std::size_t(std::max(y1 - y0, 0)));
    for (int y = y0; y < y1; ++y) {
        double py = y + 0.5;
        xs.clear();
        for (const PolygonEdge& e : edges) {
            if (py < e.y0 || py >= e.y1) {
                continue;
            }
            xs.push_back({e.x0 + (py - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.dir});
        }
        sort_few(xs, std::less<>());
        row_from_crossings(
            xs.size(), [&](std::size_t i) { return first_pixel(xs[i].first); },
            [&](std::size_t i) { return xs[i].second; }, fill_mode, lim, out);
    }
}

namespace {

// A wide line's segment from a to b (pixel centres relative to a) and the pen's half width.
struct Capsule {
    double ax, ay, dx, dy, len2, r;
    double rlen, inv_dx, inv_dy;  // r times the length, 1 / dx and 1 / dy (0 where dx or dy is)

    // Whether the pixel centre (px, py), relative to a, is within r of the segment: the one test
    // that decides every pixel.
    bool near(double px, double py) const {
        double u = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0, 1.0) : 0.0;
        double ex = px - u * dx, ey = py - u * dy;
        return ex * ex + ey * ey <= r * r;
    }

    // Where the row at py (relative to a) crosses the capsule, as px in [lo, hi]; false when
    // it misses. The caps are the circles round both ends, the body the strip between them.
    // Only roughly right (to far less than a hair), since the exact test decides the pixels
    // next to the crossings.
    bool crossing(double py, double& lo, double& hi) const {
        lo = 1e300;
        hi = -1e300;
        auto take = [&](double a, double b) {
            if (a <= b) {
                lo = std::min(lo, a);
                hi = std::max(hi, b);
            }
        };
        auto cap = [&](double cx, double cy) {
            const double q = py - cy;
            if (q * q <= r * r) {
                const double half = std::sqrt(r * r - q * q);
                take(cx - half, cx + half);
            }
        };
        cap(0, 0);
        if (len2 == 0) {
            return lo <= hi;
        }
        cap(dx, dy);
        // Between the ends: 0 <= px dx + py dy <= len2 and |dx py - dy px| <= r len.
        double a = -1e300, b = 1e300;
        if (dx != 0) {
            const double p0 = -py * dy * inv_dx, p1 = (len2 - py * dy) * inv_dx;
            a = std::min(p0, p1);
            b = std::max(p0, p1);
        } else if (py * dy < 0 || py * dy > len2) {
            return lo <= hi;
        }
        if (dy != 0) {
            const double s0 = (dx * py - rlen) * inv_dy, s1 = (dx * py + rlen) * inv_dy;
            a = std::max(a, std::min(s0, s1));
            b = std::min(b, std::max(s0, s1));
        } else if (std::abs(py) > r) {
            return lo <= hi;
        }
        take(a, b);
        return lo <= hi;
    }
};

// floor(v) for |v| < 2^31, to within a millionth: a truncation of v moved to the positive
// numbers, cheaper than floor where the processor has no rounding instruction. Good enough
// for the places of crossings, which the hair around them absorbs.
int rough_floor(double v) {
    constexpr double kShift = 4294967296.0;
    return int(std::int64_t(v + kShift) - std::int64_t(kShift));
}

}  // namespace

void wide_path(std::span<const DPoint> path, int width, const Bounds& lim, RowWork& work,
               Rows& out) {
    out.reset(0);
    if (path.empty()) {
        return;
    }
    // Odd widths centre on the pixel, even widths on its top-left corner, so a horizontal
    // line of width w covers exactly w rows.
    const double shift = (width % 2) ? 0.5 : 0.0;
    const double r = width / 2.0;
    const Bounds box = path_box(path);
    int l = box.left, t = box.top, rt = box.right, b = box.bottom;
    const int pad = width / 2 + 2;
    l = std::max(l - pad, lim.left);
    t = std::max(t - pad, lim.top);
    rt = std::min(rt + pad, lim.right);
    b = std::min(b + pad, lim.bottom);
    if (l >= rt || t >= b) {
        return;
    }
    // Each row of a segment is one run, found from where the row crosses the segment's
    // capsule. Only pixels whose centres lie within a hair of a crossing can go either way by
    // rounding: those are decided by the exact test, the ones between are in.
    constexpr double kHair = 1.0 / 64;
    // Each row keeps one run, which the runs that meet it join; a run apart from it waits in
    // `apart` until the rows are put together.
    std::vector<Span>& joined = work.joined;
    std::vector<RowSpan>& apart = work.apart;
    joined.assign(std::size_t(b - t), Span{INT32_MAX, INT32_MIN});
    apart.clear();
    auto add = [&](int y, int x0, int x1) {
        Span& j = joined[std::size_t(y - t)];
        if (j.x0 > j.x1) {
            j = {x0, x1};
        } else if (x0 <= j.x1 && x1 >= j.x0) {
            j = {std::min(j.x0, x0), std::max(j.x1, x1)};
        } else {
            apart.push_back({y, x0, x1});
        }
    };
    auto segment = [&](DPoint p, DPoint q) {
        Capsule c;
        c.ax = p.x + shift;
        c.ay = p.y + shift;
        c.dx = (q.x + shift) - c.ax;
        c.dy = (q.y + shift) - c.ay;
        c.len2 = c.dx * c.dx + c.dy * c.dy;
        c.r = r;
        c.rlen = r * std::sqrt(c.len2);
        c.inv_dx = c.dx != 0 ? 1 / c.dx : 0;
        c.inv_dy = c.dy != 0 ? 1 / c.dy : 0;
        // The rows whose centres are within r of the segment's rows.
        const double by = q.y + shift;
        const int y0 = std::max(ceil_int(std::min(c.ay, by) - r - 0.5), t);
        const int y1 = std::min(floor_int(std::max(c.ay, by) + r - 0.5) + 1, b);
        for (int y = y0; y < y1; ++y) {
            const double py = y + 0.5 - c.ay;
            double lo, hi;
            if (!c.crossing(py, lo, hi)) {
                continue;
            }
            // Pixel x has its centre at px = x + 0.5 - ax.
            const double xlo = std::clamp(lo + c.ax - 0.5, l - 2.0, rt + 2.0);
            const double xhi = std::clamp(hi + c.ax - 0.5, l - 2.0, rt + 2.0);
            int from = -rough_floor(kHair - xlo), to = rough_floor(xhi + kHair);
            int sure0 = rough_floor(xlo + kHair) + 1, sure1 = -rough_floor(kHair - xhi) - 1;
            from = std::max(from, l);
            to = std::min(to, rt - 1);
            auto exact = [&](int x0, int x1) {
                for (int x = std::max(x0, from); x <= std::min(x1, to); ++x) {
                    if (c.near(x + 0.5 - c.ax, py)) {
                        add(y, x, x + 1);
                    }
                }
            };
            if (sure0 > sure1) {
                exact(from, to);
                continue;
            }
            exact(from, sure0 - 1);
            const int a = std::max(sure0, from), e = std::min(sure1, to);
            if (a <= e) {
                add(y, a, e + 1);
            }
            exact(sure1 + 1, to);
        }
    };
    if (path.size() == 1) {
        segment(path[0], path[0]);
    }
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        segment(path[i], path[i + 1]);
    }
    // The runs apart grouped by row (counted, then placed), in any order within a row: the
    // row's runs are sorted by x below.
    std::vector<std::uint32_t>& ends = work.apart_ends;
    std::vector<Span>& grouped = work.apart_by_row;
    ends.assign(joined.size() + 1, 0);
    for (const RowSpan& r : apart) {
        ++ends[std::size_t(r.y - t) + 1];
    }
    for (std::size_t i = 1; i < ends.size(); ++i) {
        ends[i] += ends[i - 1];
    }
    grouped.resize(apart.size());
    for (const RowSpan& r : apart) {
        grouped[ends[std::size_t(r.y - t)]++] = {r.x0, r.x1};
    }
    // Now ends[i] is where the runs of row t + i end. Each row's runs by x, merged where they
    // meet.
    out.top = t;
    out.spans.reserve(joined.size() + apart.size());
    out.ends.reserve(joined.size());
    std::vector<Span>& row = work.runs;
    std::uint32_t k = 0;
    for (int y = t; y < b; ++y) {
        const Span j = joined[std::size_t(y - t)];
        const std::uint32_t row_end = ends[std::size_t(y - t)];
        if (k == row_end) {
            if (j.x0 <= j.x1) {
                out.spans.push_back(j);
            }
            out.end_row();
            continue;
        }
        row.assign(1, j);
        for (; k < row_end; ++k) {
            row.push_back(grouped[k]);
        }
        // Runs that start together merge to the same run in either order.
        sort_few(row, [](const Span& u, const Span& v) { return u.x0 < v.x0; });
        const std::size_t start = out.spans.size();
        for (const Span& it : row) {
            if (out.spans.size() > start && out.spans.back().x1 >= it.x0) {
                out.spans.back().x1 = std::max(out.spans.back().x1, it.x1);
            } else {
                out.spans.push_back(it);
            }
        }
        out.end_row();
    }
}

}  // namespace win16::gdi
