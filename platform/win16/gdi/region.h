// Regions as y-banded lists of x-spans: each band covers rows [y0, y1) and holds sorted,
// disjoint spans [x0, x1). Bands are sorted, disjoint and never empty; neighbouring bands with
// equal spans are merged, so equal areas have equal representations.
#pragma once

#include <win16/gdi.h>

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace win16::gdi {

struct Span {
    int x0 = 0;
    int x1 = 0;
    friend bool operator==(const Span&, const Span&) = default;
};

struct Band {
    int y0 = 0;
    int y1 = 0;
    std::vector<Span> spans;
    friend bool operator==(const Band&, const Band&) = default;
};

class Region {
  public:
    Region() = default;
    static Region rect(int left, int top, int right, int bottom);
    // The pixels of a filled shape given row by row: row i (of row top + i) holds the sorted,
    // disjoint spans[ends[i - 1], ends[i]).
    static Region from_rows(int top, std::span<const Span> spans,
                            std::span<const std::uint32_t> ends);

    bool empty() const { return bands_.empty(); }
    // NULLREGION, SIMPLEREGION or COMPLEXREGION.
    int kind() const;
    RECT box() const;
    const std::vector<Band>& bands() const { return bands_; }
    bool contains(int x, int y) const;
    bool overlaps(int left, int top, int right, int bottom) const;
    void offset(int dx, int dy);
    // The spans of row y, or null when the row is outside the region.
    const std::vector<Span>* row(int y) const;

    friend Region combine(const Region& a, const Region& b, int mode);
    friend bool operator==(const Region&, const Region&) = default;

  private:
    void append(int y0, int y1, std::vector<Span> spans);
    std::vector<Band> bands_;
};

// RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF (a without b) or RGN_COPY (a).
Region combine(const Region& a, const Region& b, int mode);

// The spans of [x0, x1) inside the given sorted spans, passed to emit(x0, x1).
template <class Emit>
void clip_span(const std::vector<Span>& spans, int x0, int x1, Emit&& emit) {
    for (const Span& s : spans) {
        if (s.x0 >= x1) {
            break;
        }
        int a = std::max(s.x0, x0);
        int b = std::min(s.x1, x1);
        if (a < b) {
            emit(a, b);
        }
    }
}

}  // namespace win16::gdi
