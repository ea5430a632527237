/*
 * Computes bounding rectangles for point lists, splines, parabolas and elliptical arcs. Splines
 * and parabolas are first turned into points and then measured by PointArrayBounds; an arc is
 * worked out from its two end points and the box extremes passed between them. Right and bottom
 * are the outermost coordinates themselves, and pen width is not included.
 */
#include "draw/bounds.h"

#include "draw/curves.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

std::int16_t s16(int v) {
    return std::int16_t(v);
}

void AddPoint(RECT& r, POINT p) {
    r.left = std::min(r.left, p.x);
    r.top = std::min(r.top, p.y);
    r.right = std::max(r.right, p.x);
    r.bottom = std::max(r.bottom, p.y);
}

struct EllipsePoint {
    POINT point;
    int quadrant;  // 1 right above, 2 left above, 3 left below, 4 right below
};

// The point of the ellipse on the ray from the centre through p, with its quadrant.
EllipsePoint OnEllipse(const RECT& box, POINT c, POINT p) {
    if (p.x == c.x && p.y == c.y) {
        return {c, 1};
    }
    // A point on an axis belongs to the quadrant that begins there counter-clockwise, which lets
    // the walk in ArcBounds start with the quadrant it is about to cross.
    if (p.x == c.x) {
        return p.y < c.y ? EllipsePoint{{c.x, box.top}, 2} : EllipsePoint{{c.x, box.bottom}, 4};
    }
    if (p.y == c.y) {
        return p.x > c.x ? EllipsePoint{{box.right, c.y}, 1} : EllipsePoint{{box.left, c.y}, 3};
    }
    const double a = (box.right - box.left) / 2.0;
    const double b = (box.bottom - box.top) / 2.0;
    // Slope with y counted upwards. For box 0,0,200,100 and p (200,-50), s is 1 and h about 44.7,
    // giving (145,5) in quadrant 1.
    const double s = double(p.y - c.y) / double(c.x - p.x);
    const double h = a * b / std::sqrt(a * a * s * s + b * b);
    const double l = s * h;
    const int dh = int(std::trunc(h + 0.5));
    const int dl = int(std::trunc(l + 0.5));
    if (p.x > c.x) {
        return {{s16(c.x + dh), s16(c.y - dl)}, p.y < c.y ? 1 : 4};
    }
    return {{s16(c.x - dh), s16(c.y + dl)}, p.y < c.y ? 2 : 3};
}

}  // namespace

void PointArrayBounds(RECT& out, std::span<const POINT> points) {
    if (points.empty()) {
        out = RECT{};
        return;
    }
    // Starts from a real point, since a zero rectangle would pull the origin into the bounds.
    RECT r{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const POINT& p : points) {
        AddPoint(r, p);
    }
    out = r;
}

void SplineBounds(RECT& out, std::span<const POINT> points) {
    // Fewer than two points make no segment, and for none the unsigned size() - 1 below would
    // wrap.
    if (points.size() < 2) {
        PointArrayBounds(out, points);
        return;
    }
    std::vector<POINT> curve((points.size() - 1) * CURVE_SEGMENT_POINTS);
    const int n = SplinePoints(points, curve, CURVE_SEGMENT_POINTS, false);
    PointArrayBounds(out, std::span<const POINT>(curve.data(), std::size_t(n)));
}

void ParabolaBounds(RECT& out, POINT start, POINT end, POINT apex) {
    const std::vector<POINT> curve = BuildParabolaCurve(start, apex, end);
    PointArrayBounds(out, curve);
}

void ArcBounds(RECT& out, const RECT& box, POINT start, POINT end, BOOL arc) {
    // A flat box is its own answer; with both radii zero, OnEllipse would divide by zero.
    if (box.right == box.left || box.bottom == box.top) {
        out = box;
        return;
    }
    const POINT c{s16((box.left + box.right) / 2), s16((box.top + box.bottom) / 2)};
    const EllipsePoint s = OnEllipse(box, c, start);
    const EllipsePoint e = OnEllipse(box, c, end);
    RECT r{s.point.x, s.point.y, s.point.x, s.point.y};
    AddPoint(r, e.point);
    const bool sameQuadrant = s.quadrant == e.quadrant;
    // Counter-clockwise runs leftwards in the upper quadrants and rightwards in the lower ones. An
    // end at or behind the start in the same quadrant therefore means a full turn, which fills the
    // box.
    const bool endBeforeStart = (s.quadrant <= 2) ? e.point.x >= s.point.x : s.point.x >= e.point.x;
    if (sameQuadrant && endBeforeStart) {
        r = box;
    } else {
        // The extreme point met on leaving each quadrant, counter-clockwise.
        const POINT extreme[5] = {
            {}, {c.x, box.top}, {box.left, c.y}, {c.x, box.bottom}, {box.right, c.y}};
        // From quadrant 1 to 3 this adds the top, then the left; the modulo leads from 4 back to
        // 1.
        for (int q = s.quadrant; q != e.quadrant; q = q % 4 + 1) {
            AddPoint(r, extreme[q]);
        }
    }
    if (!arc) {
        AddPoint(r, c);
    }
    r.left = std::max(r.left, box.left);
    r.top = std::max(r.top, box.top);
    r.right = std::min(r.right, box.right);
    r.bottom = std::min(r.bottom, box.bottom);
    out = r;
}
