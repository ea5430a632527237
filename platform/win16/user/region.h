// A region as a list of disjoint rectangles: what USER keeps as a window's update region and
// computes as a window's visible area.
#pragma once

#include <win16/types.h>

#include <vector>

namespace win16::user {

class RectRegion {
  public:
    RectRegion() = default;
    explicit RectRegion(const RECT& r) { add(r); }

    bool empty() const { return rects_.empty(); }
    const std::vector<RECT>& rects() const { return rects_; }
    RECT bounds() const;

    void clear() { rects_.clear(); }
    void add(const RECT& r);
    void add(const RectRegion& other);
    void subtract(const RECT& r);
    void subtract(const RectRegion& other);
    void intersect(const RECT& r);
    void offset(int dx, int dy);
    bool contains(POINT p) const;
    bool intersects(const RECT& r) const;

  private:
    std::vector<RECT> rects_;
};

bool RectEmpty(const RECT& r);
RECT RectIntersection(const RECT& a, const RECT& b);

}  // namespace win16::user
