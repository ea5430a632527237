/*
 * Stores areas as rows of half-open spans and combines them by cutting both inputs at every edge.
 * combine() cuts the y axis into strips in which neither region changes, combine_spans() does the
 * same along x within a strip, and append() joins the results into bands. Region::append() is
 * where the banded form is kept: it drops empty strips and merges equal neighbours, which lets the
 * defaulted == compare areas. The queries rely on that order and on no band having an empty span
 * list.
 */
#include "region.h"

#include <algorithm>

namespace win16::gdi {

namespace {

// Combines two sorted span lists with a boolean operation on membership.
std::vector<Span> combine_spans(const std::vector<Span>& a, const std::vector<Span>& b, int mode) {
    // Membership can change only at a span's end, so testing the left end of each piece between
    // neighbouring cuts settles the whole piece. For [0, 10) RGN_DIFF [4, 6) the cuts are 0, 4, 6,
    // 10 and the pieces kept are [0, 4) and [6, 10).
    std::vector<int> xs;
    for (const Span& s : a) {
        xs.push_back(s.x0);
        xs.push_back(s.x1);
    }
    for (const Span& s : b) {
        xs.push_back(s.x0);
        xs.push_back(s.x1);
    }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::vector<Span> out;
    std::size_t ia = 0;
    std::size_t ib = 0;
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
        int x = xs[i];
        // The cuts ascend, so both indices only move forward. A span ending at x is passed, since
        // x1 is exclusive.
        while (ia < a.size() && a[ia].x1 <= x) {
            ++ia;
        }
        while (ib < b.size() && b[ib].x1 <= x) {
            ++ib;
        }
        bool in_a = ia < a.size() && a[ia].x0 <= x;
        bool in_b = ib < b.size() && b[ib].x0 <= x;
        bool in = false;
        switch (mode) {
            case RGN_AND:
                in = in_a && in_b;
                break;
            case RGN_OR:
                in = in_a || in_b;
                break;
            case RGN_XOR:
                in = in_a != in_b;
                break;
            case RGN_DIFF:
                in = in_a && !in_b;
                break;
            default:
                in = in_a;
                break;
        }
        if (!in) {
            continue;
        }
        // Touching pieces are joined, or equal areas could end up with different span lists.
        if (!out.empty() && out.back().x1 == x) {
            out.back().x1 = xs[i + 1];
        } else {
            out.push_back({x, xs[i + 1]});
        }
    }
    return out;
}

// Moves the caller's cursor `i` forward only, so successive calls with one cursor need ascending
// y. The result refers into `bands` or to a shared empty list, not to a copy.
const std::vector<Span>& spans_at(const std::vector<Band>& bands, std::size_t& i, int y) {
    static const std::vector<Span> none;
    while (i < bands.size() && bands[i].y1 <= y) {
        ++i;
    }
    if (i < bands.size() && bands[i].y0 <= y) {
        return bands[i].spans;
    }
    return none;
}

}  // namespace

Region Region::rect(int left, int top, int right, int bottom) {
    Region r;
    if (left < right && top < bottom) {
        r.bands_.push_back({top, bottom, {{left, right}}});
    }
    return r;
}

Region Region::from_rows(int top, std::span<const Span> spans,
                         std::span<const std::uint32_t> ends) {
    Region r;
    std::uint32_t begin = 0;
    // `ends` is cumulative: with ends {1, 1, 2} the second row is empty, and append() leaves it
    // out as a gap.
    for (std::size_t i = 0; i < ends.size(); ++i) {
        r.append(top + int(i), top + int(i) + 1,
                 std::vector<Span>(spans.begin() + begin, spans.begin() + ends[i]));
        begin = ends[i];
    }
    return r;
}

// Calls must come in ascending, non-overlapping row order, because only the last band is looked at
// for merging.
void Region::append(int y0, int y1, std::vector<Span> spans) {
    if (spans.empty() || y0 >= y1) {
        return;
    }
    if (!bands_.empty() && bands_.back().y1 == y0 && bands_.back().spans == spans) {
        bands_.back().y1 = y1;
        return;
    }
    bands_.push_back({y0, y1, std::move(spans)});
}

int Region::kind() const {
    if (bands_.empty()) {
        return NULLREGION;
    }
    return bands_.size() == 1 && bands_[0].spans.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

RECT Region::box() const {
    if (bands_.empty()) {
        return {};
    }
    // Sorted spans put a band's extremes in its first and last span, but each band can reach
    // further than the others, so all are visited for x.
    int left = bands_[0].spans.front().x0;
    int right = bands_[0].spans.back().x1;
    for (const Band& b : bands_) {
        left = std::min(left, b.spans.front().x0);
        right = std::max(right, b.spans.back().x1);
    }
    return {std::int16_t(left), std::int16_t(bands_.front().y0), std::int16_t(right),
            std::int16_t(bands_.back().y1)};
}

const std::vector<Span>* Region::row(int y) const {
    // Finds the first band ending below y, which may still start after it: with bands [0, 10) and
    // [20, 30), row 10 finds the second and yields null.
    auto it = std::upper_bound(bands_.begin(), bands_.end(), y,
                               [](int v, const Band& b) { return v < b.y1; });
    if (it == bands_.end() || it->y0 > y) {
        return nullptr;
    }
    return &it->spans;
}

bool Region::contains(int x, int y) const {
    const std::vector<Span>* spans = row(y);
    if (spans == nullptr) {
        return false;
    }
    return std::any_of(spans->begin(), spans->end(),
                       [x](const Span& s) { return s.x0 <= x && x < s.x1; });
}

bool Region::overlaps(int left, int top, int right, int bottom) const {
    for (const Band& b : bands_) {
        if (b.y1 <= top || b.y0 >= bottom) {
            continue;
        }
        for (const Span& s : b.spans) {
            if (s.x0 < right && s.x1 > left) {
                return true;
            }
        }
    }
    return false;
}

// Shifting everything equally keeps order, gaps and merges intact, so nothing is rebuilt.
void Region::offset(int dx, int dy) {
    for (Band& b : bands_) {
        b.y0 += dy;
        b.y1 += dy;
        for (Span& s : b.spans) {
            s.x0 += dx;
            s.x1 += dx;
        }
    }
}

Region combine(const Region& a, const Region& b, int mode) {
    if (mode == RGN_COPY) {
        return a;
    }
    std::vector<int> ys;
    for (const Band& band : a.bands_) {
        ys.push_back(band.y0);
        ys.push_back(band.y1);
    }
    for (const Band& band : b.bands_) {
        ys.push_back(band.y0);
        ys.push_back(band.y1);
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    Region out;
    std::size_t ia = 0;
    std::size_t ib = 0;
    // Strips are visited top down, as both spans_at() cursors and append() require. RGN_OR of rows
    // [0, 10) and [5, 15) with equal spans makes three strips that append() merges into one band
    // [0, 15).
    for (std::size_t i = 0; i + 1 < ys.size(); ++i) {
        const auto& sa = spans_at(a.bands_, ia, ys[i]);
        const auto& sb = spans_at(b.bands_, ib, ys[i]);
        out.append(ys[i], ys[i + 1], combine_spans(sa, sb, mode));
    }
    return out;
}

}  // namespace win16::gdi
