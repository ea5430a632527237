#include "shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace win16::gdi {

namespace {

// The first pixel whose centre is at or right of x.
int first_pixel(double x) {
    return int(std::ceil(x - 0.5));
}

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

struct Mask {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bits;

    Mask(int l, int t, int r, int b)
        : left(l),
          top(t),
          width(std::max(r - l, 0)),
          height(std::max(b - t, 0)),
          bits(std::size_t(width) * height, 0) {}
    Rows rows() const {
        Rows out;
        out.top = top;
        out.ends.reserve(std::size_t(height));
        for (int y = 0; y < height; ++y) {
            const std::size_t start = out.spans.size();
            const std::uint8_t* p = bits.data() + std::size_t(y) * width;
            for (int x = 0; x < width; ++x) {
                if (p[x] == 0) {
                    continue;
                }
                if (out.spans.size() > start && out.spans.back().x1 == left + x) {
                    out.spans.back().x1 = left + x + 1;
                } else {
                    out.spans.push_back({left + x, left + x + 1});
                }
            }
            out.end_row();
        }
        return out;
    }
};

}  // namespace

Rows rounded_rect(int left, int top, int right, int bottom, int cw, int ch, const Bounds& lim) {
    Rows out;
    if (left >= right || top >= bottom) {
        return out;
    }
    cw = std::clamp(cw, 0, right - left);
    ch = std::clamp(ch, 0, bottom - top);
    const double ea = cw / 2.0;
    const double eb = ch / 2.0;
    const int y0 = std::max(top, lim.top);
    const int y1 = std::min(bottom, lim.bottom);
    out.top = y0;
    out.spans.reserve(std::size_t(std::max(y1 - y0, 0)));
    out.ends.reserve(std::size_t(std::max(y1 - y0, 0)));
    for (int y = y0; y < y1; ++y) {
        double py = y + 0.5;
        double dy = 0;
        if (py < top + eb) {
            dy = top + eb - py;
        } else if (py > bottom - eb) {
            dy = py - (bottom - eb);
        }
        double inset = 0;
        if (eb > 0 && dy > 0) {
            double q = dy / eb;
            inset = q >= 1 ? ea + 1e9 : ea - ea * std::sqrt(1 - q * q);
        }
        int x0 = std::max(first_pixel(left + inset), lim.left);
        int x1 = std::min(first_pixel(right - inset), lim.right);
        if (x0 < x1) {
            out.spans.push_back({x0, x1});
        }
        out.end_row();
    }
    return out;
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

Rows subtract(const Rows& a, const Rows& b) {
    Rows out;
    out.top = a.top;
    out.spans.reserve(a.spans.size() * 2);
    out.ends.reserve(a.ends.size());
    for (int i = 0; i < a.count(); ++i) {
        row_minus(a.row(i), row_at(b, a.top + i), out.spans);
        out.end_row();
    }
    return out;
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
    return subtract(shape, erode(shape));
}

Rows polygons(const std::vector<std::vector<DPoint>>& polys, int fill_mode, const Bounds& lim) {
    struct Edge {
        double x0, y0, x1, y1;
        int dir;
    };
    std::vector<Edge> edges;
    int ymin = INT32_MAX;
    int ymax = INT32_MIN;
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
    Rows out;
    if (edges.empty()) {
        return out;
    }
    const int y0 = std::max(ymin, lim.top);
    const int y1 = std::min(ymax, lim.bottom);
    out.top = y0;
    std::vector<std::pair<double, int>> xs;
    out.ends.reserve(std::size_t(std::max(y1 - y0, 0)));
    for (int y = y0; y < y1; ++y) {
        double py = y + 0.5;
        xs.clear();
        for (const Edge& e : edges) {
            if (py < e.y0 || py >= e.y1) {
                continue;
            }
            xs.push_back({e.x0 + (py - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.dir});
        }
        std::sort(xs.begin(), xs.end());
        const std::size_t start = out.spans.size();
        int wind = 0;
        for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
            wind += fill_mode == WINDING ? xs[i].second : 1;
            bool inside = fill_mode == WINDING ? wind != 0 : (wind & 1) != 0;
            if (!inside) {
                continue;
            }
            int a = std::max(first_pixel(xs[i].first), lim.left);
            int b = std::min(first_pixel(xs[i + 1].first), lim.right);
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
    return out;
}

Rows wide_path(const std::vector<DPoint>& path, int width, const Bounds& lim) {
    if (path.empty()) {
        return {};
    }
    // Odd widths centre on the pixel, even widths on its top-left corner, so a horizontal
    // line of width w covers exactly w rows.
    const double shift = (width % 2) ? 0.5 : 0.0;
    const double r = width / 2.0;
    int l = INT32_MAX, t = INT32_MAX, rt = INT32_MIN, b = INT32_MIN;
    for (DPoint p : path) {
        l = std::min(l, p.x);
        t = std::min(t, p.y);
        rt = std::max(rt, p.x);
        b = std::max(b, p.y);
    }
    const int pad = width / 2 + 2;
    l = std::max(l - pad, lim.left);
    t = std::max(t - pad, lim.top);
    rt = std::min(rt + pad, lim.right);
    b = std::min(b + pad, lim.bottom);
    if (l >= rt || t >= b) {
        return {};
    }
    Mask mask(l, t, rt, b);
    auto segment = [&](DPoint p, DPoint q) {
        double ax = p.x + shift, ay = p.y + shift, bx = q.x + shift, by = q.y + shift;
        int x0 = std::max(int(std::floor(std::min(ax, bx) - r)) - 1, l);
        int x1 = std::min(int(std::ceil(std::max(ax, bx) + r)) + 1, rt);
        int y0 = std::max(int(std::floor(std::min(ay, by) - r)) - 1, t);
        int y1 = std::min(int(std::ceil(std::max(ay, by) + r)) + 1, b);
        double dx = bx - ax, dy = by - ay;
        double len2 = dx * dx + dy * dy;
        // Only pixels near the segment's line can be near the segment: each row is searched
        // where the line's strip, a little wider than the pen, crosses it.
        const double len = std::sqrt(len2);
        const double reach = r + 1e-6;
        for (int y = y0; y < y1; ++y) {
            const double py = y + 0.5 - ay;
            int from = x0, to = x1;
            if (len2 > 0 && dy == 0) {
                if (std::abs(py) > reach) {
                    continue;
                }
            } else if (len2 > 0) {
                double a = (dx * py - reach * len) / dy, b = (dx * py + reach * len) / dy;
                if (a > b) {
                    std::swap(a, b);
                }
                from = std::max(from, int(std::floor(a + ax - 0.5)) - 1);
                to = std::min(to, int(std::ceil(b + ax - 0.5)) + 2);
            }
            std::uint8_t* row = mask.bits.data() + std::size_t(y - t) * mask.width;
            for (int x = from; x < to; ++x) {
                if (row[x - l]) {
                    continue;  // set by an earlier segment
                }
                double px = x + 0.5 - ax;
                double u = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0, 1.0) : 0.0;
                double ex = px - u * dx, ey = py - u * dy;
                if (ex * ex + ey * ey <= r * r) {
                    row[x - l] = 1;
                }
            }
        }
    };
    if (path.size() == 1) {
        segment(path[0], path[0]);
    }
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        segment(path[i], path[i + 1]);
    }
    return mask.rows();
}

}  // namespace win16::gdi
