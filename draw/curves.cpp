/*
 * Turns the control points kept in a drawing object into the point lists that are drawn or
 * measured. A builder reads the packed points, moves the copy into drawing coordinates and only
 * then expands it, so the rounding of the curve arithmetic happens at final scale. Splines and
 * parabolas share one Hermite routine, while Bezier curves have their own. Editing takes another
 * path: a caller's function changes the untransformed points, which are then written back to the
 * object.
 */
#include "draw/curves.h"

#include "draw/transform.h"

#include <algorithm>

namespace {

// Keeps the low 16 bits, so a value outside -32768..32767 wraps: 40000 becomes -25536.
std::int16_t s16(long v) {
    return static_cast<std::int16_t>(v);
}

// Cubic Hermite basis h00, h01, h10, h11 at t = 0.1 .. 1.0, times 1000.
constexpr int kHermite[10][4] = {
    {972, 28, 81, -9},     {896, 104, 128, -32}, {784, 216, 147, -63}, {648, 352, 144, -96},
    {500, 500, 125, -125}, {352, 648, 96, -144}, {216, 784, 63, -147}, {104, 896, 32, -128},
    {28, 972, 9, -81},     {0, 1000, 0, 0},
};

// Factors for the chord between the two neighbours of an inner point, and for the single segment
// at either end. With points 100 apart on a line, an inner tangent is 160 and an end tangent 40.
constexpr double kInnerTangent = 0.8;
constexpr double kEndTangent = 0.4;

struct Tangent {
    std::int32_t x, y;
};

// The cast drops the fraction toward zero: 0.4 times 99 is 39.6 and gives 39.
Tangent Scaled(double factor, POINT a, POINT b) {
    return {static_cast<std::int32_t>(factor * (b.x - a.x)),
            static_cast<std::int32_t>(factor * (b.y - a.y))};
}

// One coordinate of a curve point. The basis is scaled by 1000, so the sum is divided once, at the
// end, to lose as little as possible. Halfway from 0 to 100 with both tangents 40: (50000 + 5000 -
// 5000) / 1000 = 50.
std::int16_t Hermite(const int (&h)[4], int p0, int p1, std::int32_t t0, std::int32_t t1) {
    return s16((h[0] * p0 + h[1] * p1 + h[2] * t0 + h[3] * t1) / 1000);
}

}  // namespace

void BezierPoints(const POINT (&p)[4], std::span<POINT, CURVE_SEGMENT_POINTS> out) {
    constexpr int step = 100 / (CURVE_SEGMENT_POINTS - 1);
    // Works inwards from both ends: point j uses the weights of point i with the control points in
    // reverse order, and both meet at index 5.
    for (int i = 0, j = CURVE_SEGMENT_POINTS - 1; j >= i; ++i, --j) {
        const std::int32_t b = i * step, c = 100 - b;
        // The weights add up to 1000. For b = 10 and c = 90, d is 27, e 729 and f 1, which gives
        // 729, 243, 27 and 1 for the four control points. At b = 0 only e remains, so the curve
        // starts exactly on p[0].
        const std::int32_t d = c * b * 3 / 100, e = c * c * c / 1000, f = b * b * b / 1000;
        out[i].x = s16((d * (c * p[1].x + b * p[2].x) / 10 + e * p[0].x + f * p[3].x) / 1000);
        out[i].y = s16((d * (c * p[1].y + b * p[2].y) / 10 + e * p[0].y + f * p[3].y) / 1000);
        out[j].x = s16((d * (c * p[2].x + b * p[1].x) / 10 + e * p[3].x + f * p[0].x) / 1000);
        out[j].y = s16((d * (c * p[2].y + b * p[1].y) / 10 + e * p[3].y + f * p[0].y) / 1000);
    }
}

int SplinePoints(std::span<const POINT> p, std::span<POINT> out, int steps, bool lastOnly) {
    const int count = static_cast<int>(p.size());
    if (steps < 2 || count < 2 || (lastOnly && count < 3)) {
        return 0;
    }
    // With 5 points and lastOnly, first is 2: segments 2 and 3 are written, 22 points in all.
    const int first = lastOnly ? count - 3 : 0;
    const int needed = (count - 1 - first) * CURVE_SEGMENT_POINTS;
    // Too small a buffer gets nothing at all, not a partial curve.
    if (static_cast<int>(out.size()) < needed) {
        return 0;
    }
    Tangent t0 = Scaled(kEndTangent, p[0], p[1]);
    // Starts at segment 0 even with lastOnly, because each segment takes its starting tangent from
    // the one before.
    for (int i = 0; i + 1 < count; ++i) {
        const Tangent t1 = i + 2 < count ? Scaled(kInnerTangent, p[i], p[i + 2])
                                         : Scaled(kEndTangent, p[i], p[i + 1]);
        if (i >= first) {
            const int m = CURVE_SEGMENT_POINTS * (i - first);
            // The segment's start is copied exactly; the ten basis rows follow. The last row has
            // weight 1000 on p[i + 1], so an inner point appears twice, as an end and as the next
            // start.
            out[m] = p[i];
            for (int r = 0; r < 10; ++r) {
                out[m + 1 + r] = {Hermite(kHermite[r], p[i].x, p[i + 1].x, t0.x, t1.x),
                                  Hermite(kHermite[r], p[i].y, p[i + 1].y, t0.y, t1.y)};
            }
        }
        // Sharing the tangent at a joint lets the curve pass through it without a corner.
        t0 = t1;
    }
    return needed;
}

std::vector<POINT> StoredPoints(const DrawingObject& object) {
    const PointsArea& area = object.area.points;
    if (!area.points || area.pointCount == 0) {
        return {};
    }
    const auto* bytes = static_cast<const BYTE*>(GlobalLock(area.points));
    if (!bytes) {
        return {};
    }
    // A point takes 4 bytes, x then y. The smaller of this and pointCount is read, so a count
    // larger than the block does not lead past its end.
    const DWORD held = GlobalSize(area.points) / 4;
    const DWORD count = std::min<DWORD>(area.pointCount, held);
    std::vector<POINT> points(count);
    for (DWORD i = 0; i < count; ++i) {
        const BYTE* q = bytes + 4 * i;
        // The low byte comes first, and the 16-bit cast restores the sign: FF FF reads as -1.
        points[i] = {s16(std::int16_t(q[0] | q[1] << 8)), s16(std::int16_t(q[2] | q[3] << 8))};
    }
    GlobalUnlock(area.points);
    return points;
}

void StorePoints(DrawingObject& object, std::span<const POINT> points) {
    const PointsArea& area = object.area.points;
    if (!area.points) {
        return;
    }
    auto* bytes = static_cast<BYTE*>(GlobalLock(area.points));
    if (!bytes) {
        return;
    }
    // Neither the block nor pointCount is resized here; points beyond the capacity are dropped,
    // and coordinates keep their low 16 bits.
    const DWORD held = GlobalSize(area.points) / 4;
    const DWORD count = std::min<DWORD>(DWORD(points.size()), held);
    for (DWORD i = 0; i < count; ++i) {
        BYTE* q = bytes + 4 * i;
        const auto x = WORD(points[i].x), y = WORD(points[i].y);
        q[0] = BYTE(x), q[1] = BYTE(x >> 8), q[2] = BYTE(y), q[3] = BYTE(y >> 8);
    }
    GlobalUnlock(area.points);
}

bool MapGeometryPoints(DrawingObject& o, const std::function<void(POINT&)>& change) {
    switch (o.kind) {
        case KIND_ARC:
        case KIND_PIE:
        case KIND_CHORD:
        case KIND_ARC_REVERSED: {
            ArcArea& arc = o.area.arc;
            POINT corners[2] = {{arc.ellipse.left, arc.ellipse.top},
                                {arc.ellipse.right, arc.ellipse.bottom}};
            for (POINT* p : {&arc.start, &arc.end, &corners[0], &corners[1]}) {
                change(*p);
            }
            // The corners are put back as mapped, without sorting: negating x turns left 10 and
            // right 30 into -10 and -30.
            arc.ellipse = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
            return true;
        }
        case KIND_POLYGON:
        case KIND_POLYLINE:
        case KIND_CLOSED_CURVE:
        case KIND_CURVE:
        case KIND_BEZIER:
        case KIND_CLOSED_BEZIER: {
            // The block holds packed 16-bit pairs, so the change works on an unpacked copy that
            // must be stored again. An empty array still returns true, since the result tells
            // about the kind.
            std::vector<POINT> points = StoredPoints(o);
            for (POINT& p : points) {
                change(p);
            }
            StorePoints(o, points);
            return true;
        }
        case KIND_LINE:
            change(o.area.line.first);
            change(o.area.line.second);
            return true;
        case KIND_CLOSED_PARABOLA:
        case KIND_PARABOLA:
            change(o.area.parabola.start);
            change(o.area.parabola.apex);
            change(o.area.parabola.end);
            return true;
        default:
            return false;
    }
}

std::vector<POINT> BuildPolylinePoints(const DrawingObject& object) {
    std::vector<POINT> points = StoredPoints(object);
    TransformPoints(object, points);
    return points;
}

std::vector<POINT> BuildSplinePoints(const DrawingObject& object) {
    std::vector<POINT> control = BuildPolylinePoints(object);
    if (control.size() < 2) {
        return {};
    }
    // Sized to exactly what SplinePoints requires; a smaller vector would come back unfilled.
    std::vector<POINT> out((control.size() - 1) * CURVE_SEGMENT_POINTS);
    SplinePoints(control, out, CURVE_SEGMENT_POINTS, false);
    return out;
}

std::vector<POINT> BuildBezierPoints(const DrawingObject& object) {
    std::vector<POINT> control = BuildPolylinePoints(object);
    if (control.size() < 4) {
        return {};
    }
    // Neighbouring segments share a control point, so each one after the first needs three more.
    // Eight points give two segments from the first seven, and the eighth is not used.
    const std::size_t segments = (control.size() - 1) / 3;
    std::vector<POINT> out(segments * CURVE_SEGMENT_POINTS);
    for (std::size_t k = 0; k < segments; ++k) {
        const POINT* c = &control[3 * k];
        const POINT four[4] = {c[0], c[1], c[2], c[3]};
        BezierPoints(four, std::span<POINT, CURVE_SEGMENT_POINTS>(
                               out.data() + k * CURVE_SEGMENT_POINTS, CURVE_SEGMENT_POINTS));
    }
    return out;
}

std::vector<POINT> BuildParabolaPoints(const DrawingObject& object) {
    const ParabolaArea& area = object.area.parabola;
    // The apex goes in the middle because the spline visits the points in array order.
    POINT control[3] = {area.start, area.apex, area.end};
    TransformPoints(object, control);
    return BuildParabolaCurve(control[0], control[1], control[2]);
}

std::vector<POINT> BuildParabolaCurve(POINT start, POINT apex, POINT end) {
    const POINT control[3] = {start, apex, end};
    std::vector<POINT> out(PARABOLA_POINTS);
    SplinePoints(control, out, CURVE_SEGMENT_POINTS, false);
    return out;
}
