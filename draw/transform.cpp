/*
 * Works out where a drawing object and its members land once turning and stretching are applied.
 * TransformPoints shifts points to the drawing origin, turns them, then stretches them against the
 * displayed rectangle; that order matters because the rectangle and stretch deltas describe the
 * object after its turn. Members of a container take the same three steps in PlaceInParentSpace,
 * which reads the parent's origin as its drawing origin. ForEachPlacedMember therefore swaps that
 * origin in first and relies on two scope objects to put the changed fields back.
 */
#include "draw/transform.h"
#include "app/objectwalk.h"

#include <cmath>

namespace {

// Coordinates are kept in 16 bits, so a result outside -32768..32767 wraps instead of saturating:
// 40000 becomes -25536.
std::int16_t s16(int v) {
    return static_cast<std::int16_t>(v);
}

int Trunc(double v) {
    return static_cast<int>(std::trunc(v));
}

// Only the left edge is tested, so an origin strictly inside the rectangle also counts as right.
bool OnRight(const DrawingObject& o) {
    return o.originX != o.rect.left;
}

bool OnBottom(const DrawingObject& o) {
    return o.originY != o.rect.top;
}

// Only the right and bottom edges move. With left 10, right 60 and stretchX 50 the natural right
// edge is 110.
RECT NaturalRect(const DrawingObject& o) {
    return {o.rect.left, o.rect.top, s16(o.rect.right + o.stretchX),
            s16(o.rect.bottom + o.stretchY)};
}

// cos and sin of the angle; exact for quarter turns, where the floating constant would leave
// an error that truncation turns into a unit off.
void CosSin(int angle, double& c, double& s) {
    // The double remainder brings negative angles into 0..359, so -90 takes the 270 case.
    switch (((angle % 360) + 360) % 360) {
        case 0:
            c = 1, s = 0;
            return;
        case 90:
            c = 0, s = 1;
            return;
        case 180:
            c = -1, s = 0;
            return;
        case 270:
            c = 0, s = -1;
            return;
        default: {
            const double a = DegreesToRadians(angle);
            c = std::cos(a);
            s = std::sin(a);
        }
    }
}

}  // namespace

double DegreesToRadians(double degrees) {
    return degrees * 0.01745329252;
}

void RotatePoints(int cx, int cy, std::span<POINT> points, int angle) {
    if (angle == 0) {
        return;
    }
    double c, s;
    CosSin(angle, c, s);
    for (POINT& p : points) {
        const double dx = p.x - cx, dy = p.y - cy;
        // With y growing downwards these signs turn clockwise: at 90 degrees about (0, 0), (10, 0)
        // goes to (0, 10). The centre is added before truncation, so the cut is towards coordinate
        // zero, not towards the centre.
        const int x = Trunc(c * dx + cx - s * dy);
        const int y = Trunc(c * dy + cy + s * dx);
        p = {s16(x), s16(y)};
    }
}

void TurnRect(RECT& out, const RECT& rect, int cx, int cy, int angle) {
    // The copy is needed because out and rect may be the same object, as in RotateWithParent.
    const RECT r = rect;
    const int w = r.right - r.left, h = r.bottom - r.top;
    POINT corner;
    SIZE size;
    // Each turning case picks the corner that becomes the top-left one, and quarter turns swap
    // width and height. For (0, 0, 40, 20) turned 90 about (0, 0), the bottom-left corner (0, 20)
    // goes to (-20, 0), giving (-20, 0, 0, 40).
    switch (angle) {
        case 90:
            corner = {r.left, r.bottom};
            size = {s16(h), s16(w)};
            break;
        case 180:
            corner = {r.right, r.bottom};
            size = {s16(w), s16(h)};
            break;
        case 270:
            corner = {r.right, r.top};
            size = {s16(h), s16(w)};
            break;
        default:
            out = r;
            return;
    }
    RotatePoints(cx, cy, std::span(&corner, 1), angle);
    out = {corner.x, corner.y, s16(corner.x + size.cx), s16(corner.y + size.cy)};
}

POINT UnrotatedOrigin(const DrawingObject& o) {
    if (o.angle == 0 || o.angle == 180) {
        return {o.originX, o.originY};
    }
    if (o.angle != 90 && o.angle != 270) {
        return {o.rect.left, o.rect.top};
    }
    const RECT natural = NaturalRect(o);
    const int cx = natural.left + (natural.right - natural.left) / 2;
    const int cy = natural.top + (natural.bottom - natural.top) / 2;
    RECT turned;
    // Turning by the opposite quarter undoes the object's own. With rect (0, 0, 20, 40), no
    // stretch, angle 90 and origin (20, 0), the box becomes (-10, 10, 30, 30), and the origin,
    // being right and top, is (30, 10).
    TurnRect(turned, natural, cx, cy, o.angle == 90 ? 270 : 90);
    return {OnRight(o) ? s16(turned.right - o.stretchX) : turned.left,
            OnBottom(o) ? s16(turned.bottom - o.stretchY) : turned.top};
}

void UnrotatedRect(RECT& out, const DrawingObject& o) {
    const RECT natural = NaturalRect(o);
    // A half turn of a box about its own centre covers the same box, so 180 needs no turning back.
    if (o.angle != 90 && o.angle != 270) {
        out = natural;
        return;
    }
    const int cx = natural.left + (natural.right - natural.left) / 2;
    const int cy = natural.top + (natural.bottom - natural.top) / 2;
    TurnRect(out, natural, cx, cy, 360 - o.angle);
}

POINT DrawingOrigin(const DrawingObject& o) {
    return o.angle != 0 ? UnrotatedOrigin(o) : POINT{o.originX, o.originY};
}

void StretchPoints(const DrawingObject& o, std::span<POINT> points) {
    if (o.stretchX == 0 && o.stretchY == 0) {
        return;
    }
    const int w = o.rect.right - o.rect.left, h = o.rect.bottom - o.rect.top;
    // A natural extent of 0 would divide by zero, so the factor is then 1. With a displayed width
    // of 50 and stretchX 50 it is 0.5, and a point 20 right of the anchor ends 10 right of it.
    const float fx = w + o.stretchX == 0 ? 1.0f : float(w) / float(w + o.stretchX);
    const float fy = h + o.stretchY == 0 ? 1.0f : float(h) / float(h + o.stretchY);
    // The anchor is the edge that stays put. Unlike in OnRight, an origin on neither edge falls
    // back to the left or top.
    const int ax = o.originX == o.rect.right ? o.rect.right : o.rect.left;
    const int ay = o.originY == o.rect.bottom ? o.rect.bottom : o.rect.top;
    for (POINT& p : points) {
        p.x = s16(ax + Trunc(float(p.x - ax) * fx));
        p.y = s16(ay + Trunc(float(p.y - ay) * fy));
    }
}

void TransformPoints(const DrawingObject& o, std::span<POINT> points) {
    const POINT origin = DrawingOrigin(o);
    for (POINT& p : points) {
        p = {s16(p.x + origin.x), s16(p.y + origin.y)};
    }
    RotatePoints(origin.x + o.centerX, origin.y + o.centerY, points, o.angle);
    StretchPoints(o, points);
}

namespace {

// Puts the origin back on the same kind of corner of the (new) rectangle.
void PlaceOrigin(DrawingObject& o, bool onRight, bool onBottom) {
    o.originX = onRight ? o.rect.right : o.rect.left;
    o.originY = onBottom ? o.rect.bottom : o.rect.top;
}

int AddAngle(int a, int b) {
    int sum = a + b;
    // One subtraction is enough for two angles in 0..360: 270 + 180 gives 90, and 180 + 180 gives
    // 0.
    if (sum > 360) {
        sum -= 360;
    }
    return sum == 360 ? 0 : sum;
}

}  // namespace

void RotateWithParent(DrawingObject& member, const DrawingObject& parent) {
    // These must be read before TurnRect moves the rectangle. The origin itself is not turned; it
    // is set to the same kind of corner afterwards.
    const bool onRight = OnRight(member), onBottom = OnBottom(member);
    // Two zero offsets are taken as no centre set. The middle is then used, measured before a
    // quarter turn swaps the sides.
    if (member.centerX == 0 && member.centerY == 0) {
        member.centerX = s16((member.rect.right - member.rect.left) / 2);
        member.centerY = s16((member.rect.bottom - member.rect.top) / 2);
    }
    TurnRect(member.rect, member.rect, parent.originX + parent.centerX,
             parent.originY + parent.centerY, parent.angle);
    member.angle = s16(AddAngle(member.angle, parent.angle));
    PlaceOrigin(member, onRight, onBottom);
}

namespace {

// One axis of ApplyParentStretch: the member's span [lo, hi] and origin scaled from the
// parent's near edge; returns the new extent.
struct AxisStretch {
    // The references go straight to the member's fields, so StretchAxis changes the member in
    // place.
    std::int16_t& origin;
    std::int16_t& lo;
    std::int16_t& hi;
    std::int16_t& delta;
};

void StretchAxis(AxisStretch m, bool isLine, int pen, int parentLo, int parentHi, int parentDelta) {
    if (parentDelta == 0) {
        return;
    }
    const int natural = parentHi + parentDelta - parentLo;
    if (natural == 0 && isLine) {
        return;
    }
    // The pen width is taken out of both extents, and scaling starts half a pen inside the near
    // edge. For a parent at 0..52 with delta 48 and pen 4, a is 2 and f is 48 / 96, so a member at
    // 22..62 lands on 12..32.
    const int a = parentLo + pen / 2;
    const int divisor = (natural == 0 ? 1 : natural) - pen;
    // A divisor of 0 (a parent no wider than the member's pen) leaves the member's size.
    const float f = divisor == 0 ? 1.0f : float(parentHi - parentLo - pen) / float(divisor);
    const int oldExtent = m.hi - m.lo;
    m.origin = s16(a + Trunc(float(m.origin - a) * f));
    const int hi =
        m.lo == m.hi ? a + Trunc(f * float(m.hi + 1 - a)) : a + Trunc(f * float(m.hi - a));
    const int lo = a + Trunc(float(m.lo - a) * f);
    m.hi = s16(hi);
    m.lo = s16(lo);
    // Extent plus delta stays constant, which preserves the member's natural size: shrinking from
    // 40 to 20 adds 20 to the delta.
    m.delta = s16(m.delta + oldExtent - (hi - lo));
}

}  // namespace

void ApplyParentStretch(DrawingObject& member, const DrawingObject& parent) {
    const bool isLine = member.kind == KIND_LINE;
    StretchAxis({member.originX, member.rect.left, member.rect.right, member.stretchX}, isLine,
                member.penWidth, parent.rect.left, parent.rect.right, parent.stretchX);
    StretchAxis({member.originY, member.rect.top, member.rect.bottom, member.stretchY}, isLine,
                member.penWidth, parent.rect.top, parent.rect.bottom, parent.stretchY);
}

void PlaceInParentSpace(DrawingObject& m, const DrawingObject& parent) {
    const int dx = parent.originX, dy = parent.originY;
    m.originX = s16(m.originX + dx);
    m.originY = s16(m.originY + dy);
    m.rect = {s16(m.rect.left + dx), s16(m.rect.top + dy), s16(m.rect.right + dx),
              s16(m.rect.bottom + dy)};
    if (parent.angle != 0) {
        RotateWithParent(m, parent);
    }
    ApplyParentStretch(m, parent);
}

void TextBoxForAngle(RECT& out, const RECT& rect, int angle) {
    const RECT r = rect;
    // The box keeps its size and moves by its own width, height or both: (10, 20, 50, 30) becomes
    // (50, 20, 90, 30) at 90 and (50, 30, 90, 40) at 180.
    switch (angle) {
        case 90:
            out = {r.right, r.top, s16(2 * r.right - r.left), r.bottom};
            break;
        case 180:
            out = {r.right, r.bottom, s16(2 * r.right - r.left), s16(2 * r.bottom - r.top)};
            break;
        case 270:
            out = {r.left, r.bottom, r.right, s16(2 * r.bottom - r.top)};
            break;
        default:
            out = r;
    }
}

ParentAtDrawingOrigin::ParentAtDrawingOrigin(DrawingObject& parent)
    : parent_(parent), x_(parent.originX), y_(parent.originY) {
    // The whole point is computed before either field is written, since DrawingOrigin reads both.
    const POINT origin = DrawingOrigin(parent);
    parent.originX = origin.x;
    parent.originY = origin.y;
}

ParentAtDrawingOrigin::~ParentAtDrawingOrigin() {
    parent_.originX = x_;
    parent_.originY = y_;
}

PlacedMember::PlacedMember(DrawingObject& m, const DrawingObject& parent)
    : member_(m),
      originX_(m.originX),
      originY_(m.originY),
      stretchX_(m.stretchX),
      stretchY_(m.stretchY),
      centerX_(m.centerX),
      centerY_(m.centerY),
      angle_(m.angle),
      rect_(m.rect) {
    PlaceInParentSpace(m, parent);
}

// Changes a visitor makes to these fields are dropped here too. If PlaceInParentSpace starts to
// change another field, it has to be saved and restored as well.
PlacedMember::~PlacedMember() {
    member_.originX = originX_;
    member_.originY = originY_;
    member_.stretchX = stretchX_;
    member_.stretchY = stretchY_;
    member_.centerX = centerX_;
    member_.centerY = centerY_;
    member_.angle = angle_;
    member_.rect = rect_;
}

void ForEachPlacedMember(DrawingObject& parent, const std::function<void(DrawingObject&)>& visit) {
    ObjectList* members = parent.Members();
    if (!members) {
        return;
    }
    // Created once, outside the walk: converting again for each member would start from an origin
    // that has already been replaced.
    const ParentAtDrawingOrigin placed(parent);
    ForEachInList(*members, [&](DrawingObject& member) {
        const PlacedMember placedMember(member, parent);
        visit(member);
    });
}
