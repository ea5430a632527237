/*
 * Does set arithmetic on rectangles, holding a region as a list of pieces that do not overlap.
 * Adding and subtracting both rest on one step that splits a rectangle into the parts outside
 * another: add cuts the newcomer by the pieces already held, subtract cuts the held pieces by the
 * one removed. Results are built in a separate list and swapped in, so a loop does not change the
 * list it reads. The overloads that take a region apply the rectangle versions piece by piece.
 */
#include "user/region.h"

#include <algorithm>

namespace win16::user {

// Edges in reverse order count as empty too, not just zero width or height.
bool RectEmpty(const RECT& r) {
    return r.left >= r.right || r.top >= r.bottom;
}

RECT RectIntersection(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    // Rectangles that miss each other or only touch give all zeros, not the reversed edges that
    // max and min would leave.
    if (RectEmpty(r))
        return RECT{};
    return r;
}

namespace {

// The parts of `r` outside `cut`: at most four rectangles.
void AppendDifference(const RECT& r, const RECT& cut, std::vector<RECT>& out) {
    RECT i = RectIntersection(r, cut);
    if (RectEmpty(i)) {
        out.push_back(r);
        return;
    }
    // The bands above and below take the full width and the side pieces only the height of the
    // overlap, so no corner is covered twice. Cutting {3,3,6,6} from {0,0,10,10} gives {0,0,10,3},
    // {0,6,10,10}, {0,3,3,6} and {6,3,10,6}.
    if (r.top < i.top)
        out.push_back(RECT{r.left, r.top, r.right, i.top});
    if (i.bottom < r.bottom)
        out.push_back(RECT{r.left, i.bottom, r.right, r.bottom});
    if (r.left < i.left)
        out.push_back(RECT{r.left, i.top, i.left, i.bottom});
    if (i.right < r.right)
        out.push_back(RECT{i.right, i.top, r.right, i.bottom});
}

}  // namespace

RECT RectRegion::bounds() const {
    if (rects_.empty())
        return RECT{};
    RECT b = rects_.front();
    for (const RECT& r : rects_) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

void RectRegion::add(const RECT& r) {
    if (RectEmpty(r))
        return;
    // Keep the pieces disjoint: add only what the region does not already cover.
    std::vector<RECT> pieces{r};
    // Each pass removes one held rectangle from what is left of the new one. Running out of pieces
    // means that the region already covered it.
    for (const RECT& have : rects_) {
        std::vector<RECT> next;
        for (const RECT& p : pieces)
            AppendDifference(p, have, next);
        pieces.swap(next);
        if (pieces.empty())
            return;
    }
    rects_.insert(rects_.end(), pieces.begin(), pieces.end());
}

void RectRegion::add(const RectRegion& other) {
    for (const RECT& r : other.rects_)
        add(r);
}

void RectRegion::subtract(const RECT& r) {
    if (RectEmpty(r) || rects_.empty())
        return;
    std::vector<RECT> next;
    // Each result lies inside the piece it came from, so disjoint pieces stay disjoint without
    // another check.
    for (const RECT& have : rects_)
        AppendDifference(have, r, next);
    rects_.swap(next);
}

void RectRegion::subtract(const RectRegion& other) {
    for (const RECT& r : other.rects_)
        subtract(r);
}

void RectRegion::intersect(const RECT& clip) {
    std::vector<RECT> next;
    for (const RECT& have : rects_) {
        RECT i = RectIntersection(have, clip);
        if (!RectEmpty(i))
            next.push_back(i);
    }
    rects_.swap(next);
}

void RectRegion::offset(int dx, int dy) {
    for (RECT& r : rects_) {
        r.left = static_cast<std::int16_t>(r.left + dx);
        r.right = static_cast<std::int16_t>(r.right + dx);
        r.top = static_cast<std::int16_t>(r.top + dy);
        r.bottom = static_cast<std::int16_t>(r.bottom + dy);
    }
}

bool RectRegion::contains(POINT p) const {
    return std::any_of(rects_.begin(), rects_.end(), [p](const RECT& r) {
        return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
    });
}

bool RectRegion::intersects(const RECT& clip) const {
    return std::any_of(rects_.begin(), rects_.end(),
                       [&](const RECT& r) { return !RectEmpty(RectIntersection(r, clip)); });
}

}  // namespace win16::user
