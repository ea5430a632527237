/*
 * Turns mouse drags and clicks into drawing objects. During a gesture TrackShape removes the
 * previous shape by drawing it again in an inverting mode, takes the new mouse position and draws
 * the new shape. FinishDrawTool then removes the feedback, maps device points to logical ones
 * through the view's DC, builds the object with points relative to its origin, appends it, gives
 * it its look and draws it. Tools of several clicks gather points in a PointBuffer, and trackState
 * tells their step. ToolGesture is the record of what is on the screen, so the values used for
 * drawing must stay unchanged until the shape has been erased with them.
 */
#include "draw/tools.h"

#include "app/objects.h"
#include "draw/bounds.h"
#include "draw/curves.h"
#include "draw/geometry.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Narrows to the 16 bits used for stored coordinates. Larger values wrap: 40000 becomes -25536.
std::int16_t s16(int v) {
    return std::int16_t(v);
}

constexpr WORD kBufferGrowth = 4;  // points

// A point takes four bytes, x before y and the low byte first, whatever the size of POINT's
// members. FinishFreeformObject hands the same bytes to the finished object, so the layout is
// shared with the drawing.
void WritePoint(BYTE* at, POINT p) {
    at[0] = BYTE(p.x & 0xFF);
    at[1] = BYTE((p.x >> 8) & 0xFF);
    at[2] = BYTE(p.y & 0xFF);
    at[3] = BYTE((p.y >> 8) & 0xFF);
}

// The step through 16 bits restores the sign: the bytes FE FF give 65534 and then -2.
POINT ReadPoint(const BYTE* at) {
    return {s16(std::int16_t(at[0] | at[1] << 8)), s16(std::int16_t(at[2] | at[3] << 8))};
}

// The pen, brush and mix mode of XOR feedback on a DC, put back when it goes.
class XorFeedback {
  public:
    XorFeedback(HDC dc, bool dotted) : dc_(dc) {
        SaveDC(dc_);
        if (dotted) {
            // If the dotted pen cannot be made, the handle stays empty and the solid black pen
            // serves instead.
            dotted_ = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
        }
        SelectObject(dc_, dotted_ ? HGDIOBJ(dotted_) : GetStockObject(BLACK_PEN));
        SelectObject(dc_, GetStockObject(NULL_BRUSH));
        // With a black pen this mode inverts the pixels below the line, so drawing the same shape
        // twice brings the old picture back. The erasing in this code rests on that.
        SetROP2(dc_, R2_NOTXORPEN);
    }
    ~XorFeedback() {
        // Restoring the DC takes the dotted pen out of it first; a pen still selected into a DC
        // must not be deleted.
        RestoreDC(dc_, -1);
        if (dotted_) {
            DeleteObject(dotted_);
        }
    }
    // A copy would restore the DC and delete the pen a second time.
    XorFeedback(const XorFeedback&) = delete;
    XorFeedback& operator=(const XorFeedback&) = delete;

  private:
    HDC dc_;
    HPEN dotted_{};
};

// The corners keep the direction of the drag, so left may exceed right and top may exceed bottom.
// Callers that need sorted sides use Normalized; QuarterArcFromDrag needs the direction.
RECT DragRect(const ToolGesture& g) {
    return {g.pressPoint.x, g.pressPoint.y, g.lastPoint.x, g.lastPoint.y};
}

RECT Inclusive(const RECT& r) {
    RECT out;
    MakeTrackRectInclusive(out, r);
    return out;
}

RECT Normalized(const RECT& r) {
    RECT out;
    NormalizeRect(out, r);
    return out;
}

// A box with no width or no height shows nothing, both when drawn and when drawn again.
bool HasArea(const RECT& r) {
    return r.left != r.right && r.top != r.bottom;
}

void XorLine(HDC dc, POINT a, POINT b) {
    MoveTo(dc, a.x, a.y);
    LineTo(dc, b.x, b.y);
}

void XorPolyline(HDC dc, std::span<const POINT> points) {
    if (points.size() >= 2) {
        Polyline(dc, points.data(), int(points.size()));
    }
}

void XorRectangle(HDC dc, const RECT& r) {
    if (HasArea(r)) {
        Rectangle(dc, r.left, r.top, r.right, r.bottom);
    }
}

void XorEllipse(HDC dc, const RECT& r) {
    if (HasArea(r)) {
        Ellipse(dc, r.left, r.top, r.right, r.bottom);
    }
}

void XorArc(HDC dc, const RECT& box, POINT start, POINT end, bool pie) {
    if (!HasArea(box)) {
        return;
    }
    if (pie) {
        Pie(dc, box.left, box.top, box.right, box.bottom, start.x, start.y, end.x, end.y);
    } else {
        Arc(dc, box.left, box.top, box.right, box.bottom, start.x, start.y, end.x, end.y);
    }
}

// A flat outline is a line, any other a rectangle.
void XorOutline(HDC dc, const RECT& r) {
    if (r.left == r.right || r.top == r.bottom) {
        XorLine(dc, {r.left, r.top}, {r.right, r.bottom});
    } else {
        Rectangle(dc, r.left, r.top, r.right, r.bottom);
    }
}

// An index outside the buffer gives (0, 0), because GetBufferPoints leaves the point untouched
// then. Callers check the count first.
POINT BufferPoint(const PointBuffer& buffer, int i) {
    POINT p{};
    GetBufferPoints(buffer, std::span<POINT>(&p, 1), i);
    return p;
}

void SetBufferPoint(PointBuffer& buffer, int i, POINT p) {
    SetBufferPoints(buffer, std::span<const POINT>(&p, 1), i);
}

void SetSizeStatus(ToolGesture& g, int w, int h) {
    g.status = {STATUS_FIELD_SIZE, std::abs(w), std::abs(h)};
}

// Gives the plain distance between the two ends, without sign.
void SetExtentStatus(ToolGesture& g, POINT a, POINT b) {
    g.status = {STATUS_FIELD_EXTENT, std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

void SetBoundsStatus(ToolGesture& g, const RECT& r) {
    SetSizeStatus(g, r.right - r.left, r.bottom - r.top);
}

int Sign(int v) {
    return (v > 0) - (v < 0);
}

// Horz/Vert Line: the end of the line follows the mouse along the axis the drag is nearer to,
// or along the diagonal when the drag is nearly one.
void ConstrainLine(ToolGesture& g, POINT mouse) {
    const int dx = mouse.x - g.lastPoint.x, dy = mouse.y - g.lastPoint.y;
    g.lastPoint = mouse;
    const int DX = g.lastPoint.x - g.pressPoint.x, DY = g.lastPoint.y - g.pressPoint.y;
    RECT& line = g.rubberRect;
    // This also keeps the ratio below from dividing by zero.
    if (DX == 0 || DY == 0) {
        line.right = s16(line.right + dx);
        line.bottom = s16(line.bottom + dy);
        return;
    }
    // The ratio is the width in percent of the height. A drag of 40 by 50 gives 80, which counts
    // as diagonal, and the longer side 50 is used both ways. A drag of 3 by 4 gives exactly 75,
    // outside the range, so the line is vertical.
    const int ratio = int(double(std::abs(DX)) / double(std::abs(DY)) * 100.0);
    if (ratio > 75 && ratio < 125) {
        const int n = std::max(std::abs(DX), std::abs(DY));
        line.right = s16(g.pressPoint.x + Sign(DX) * n);
        line.bottom = s16(g.pressPoint.y + Sign(DY) * n);
    } else if (std::abs(DX) > std::abs(DY)) {
        line.bottom = line.top;
        line.right = s16(line.right + dx);
    } else {
        line.right = line.left;
        line.bottom = s16(line.bottom + dy);
    }
}

// Elliptical Arc and Pie: the ellipse box of their first step, the arc of their second.
void TrackArcOrPie(HDC dc, ToolGesture& g, int tool, POINT mouse, bool eraseOnly) {
    const bool pie = tool == TOOL_PIE;
    PointBuffer& b = g.buffer;
    switch (g.trackState) {
        case 0:
            // The press point becomes point 0, and the case runs on so that the first move already
            // shows a box.
            AppendClickPoint(b, g.pressPoint);
            g.trackState = 1;
            g.bandShown = false;
            [[fallthrough]];
        case 1: {
            if (g.bandShown) {
                // The erasing uses the stored box, since the mouse has moved on since it was
                // drawn.
                XorEllipse(dc, g.bandShape);
                g.bandShown = false;
            }
            if (eraseOnly) {
                return;
            }
            g.lastPoint = mouse;
            RECT box = DragRect(g);
            // A pie grows as a circle around the press point, so the box comes from CircleRect
            // instead of the two drag corners.
            if (pie) {
                SIZE radii;
                g.rubberRect = CircleRect(mouse, g.pressPoint, radii);
                box = g.rubberRect;
            }
            g.bandShape = Inclusive(box);
            XorEllipse(dc, g.bandShape);
            g.bandShown = true;
            SetBoundsStatus(g, g.bandShape);
            return;
        }
        case 2:
            // The box of the first step gives way to the arc, which starts closed.
            if (g.bandShown) {
                XorEllipse(dc, g.bandShape);
                g.bandShown = false;
            }
            if (b.count < 2) {
                return;
            }
            {
                // Start and end are added together at the mouse, which brings the count from 2 to
                // 4. The start then stays and later moves replace the end. If the buffer could not
                // grow, the count test below stops the step.
                const POINT twice[2] = {mouse, mouse};
                AddBufferPoints(b, twice);
            }
            g.trackState = 3;
            [[fallthrough]];
        default: {
            if (b.count < 4) {
                return;
            }
            RECT box{BufferPoint(b, 0).x, BufferPoint(b, 0).y, BufferPoint(b, 1).x,
                     BufferPoint(b, 1).y};
            if (pie) {
                SIZE radii;
                box = Inclusive(CircleRect(BufferPoint(b, 1), BufferPoint(b, 0), radii));
            }
            if (g.bandShown) {
                // Points 2 and 3 still hold what was drawn last, so the old arc goes before point
                // 3 takes the mouse position.
                XorArc(dc, box, BufferPoint(b, 2), BufferPoint(b, 3), pie);
                g.bandShown = false;
            }
            if (eraseOnly) {
                return;
            }
            SetBufferPoint(b, 3, mouse);
            XorArc(dc, box, BufferPoint(b, 2), mouse, pie);
            g.bandShown = true;
            RECT bounds;
            // The status shows the extent of the visible arc, not of the whole ellipse.
            ArcBounds(bounds, Normalized(box), BufferPoint(b, 2), mouse, !pie);
            SetBoundsStatus(g, bounds);
            return;
        }
    }
}

// The clicks come as start, end, apex, while the curve is built from start, apex, end; hence the
// order 0, 2, 1.
std::vector<POINT> ParabolaOfBuffer(const PointBuffer& b) {
    return BuildParabolaCurve(BufferPoint(b, 0), BufferPoint(b, 2), BufferPoint(b, 1));
}

// Parabola: the chord while it is dragged, then the curve whose apex follows the mouse.
void TrackParabola(HDC dc, ToolGesture& g, POINT mouse, bool eraseOnly) {
    PointBuffer& b = g.buffer;
    const POINT chordStart{g.bandShape.left, g.bandShape.top};
    const POINT chordEnd{g.bandShape.right, g.bandShape.bottom};
    switch (g.trackState) {
        case 0:
            g.trackState = 1;
            g.bandShown = false;
            AppendClickPoint(b, g.pressPoint);
            [[fallthrough]];
        case 1:
            if (g.bandShown) {
                XorLine(dc, chordStart, chordEnd);
                g.bandShown = false;
            }
            if (eraseOnly) {
                return;
            }
            g.lastPoint = mouse;
            g.bandShape = {g.pressPoint.x, g.pressPoint.y, mouse.x, mouse.y};
            XorLine(dc, g.pressPoint, mouse);
            g.bandShown = true;
            SetExtentStatus(g, g.pressPoint, mouse);
            return;
        case 2:
            if (b.count < 2) {
                return;
            }
            // The first step with both chord ends known swaps the chord for the curve. The press
            // point is a placeholder for the apex, replaced by the mouse below; if it could not be
            // added, the count stays 2 and the step ends.
            if (b.count == 2) {
                if (g.bandShown) {
                    XorLine(dc, chordStart, chordEnd);
                    g.bandShown = false;
                }
                AppendClickPoint(b, g.pressPoint);
            } else if (g.bandShown) {
                // Slot 2 still holds the apex that was drawn, so this removes exactly the old
                // curve.
                XorPolyline(dc, ParabolaOfBuffer(b));
                g.bandShown = false;
            }
            if (eraseOnly || b.count < 3) {
                return;
            }
            SetBufferPoint(b, 2, mouse);
            {
                const std::vector<POINT> curve = ParabolaOfBuffer(b);
                XorPolyline(dc, curve);
                g.bandShown = true;
                RECT bounds;
                PointArrayBounds(bounds, curve);
                SetBoundsStatus(g, bounds);
            }
            return;
        default:
            if (g.bandShown) {
                XorLine(dc, chordStart, chordEnd);
                g.bandShown = false;
            }
            FreePointBuffer(b);
            g.trackState = 0;
            return;
    }
}

// The buffer holds the clicked corners, and one loose segment runs from the last corner to
// lastPoint. State 3 goes over the fixed segments in one stroke to remove them; the loose one must
// have been erased before.
void TrackPolyline(HDC dc, ToolGesture& g, POINT mouse, bool eraseOnly) {
    PointBuffer& b = g.buffer;
    if (g.trackState == 3) {
        XorPolyline(dc, BufferPoints(b));
        return;
    }
    if (g.trackState == 0) {
        AppendClickPoint(b, g.pressPoint);
    }
    if (b.count == 0) {
        return;
    }
    // In state 1 a loose segment is on the screen and goes first. Otherwise there is none to
    // remove, and drawing one unasked would leave a stray line.
    if (g.trackState == 1) {
        XorLine(dc, BufferPoint(b, b.count - 1), g.lastPoint);
    } else {
        g.trackState = 1;
    }
    if (eraseOnly) {
        // The segment is gone: a later step must not remove it again.
        g.lastPoint = BufferPoint(b, b.count - 1);
        return;
    }
    g.lastPoint = mouse;
    const POINT last = BufferPoint(b, b.count - 1);
    XorLine(dc, last, mouse);
    SetExtentStatus(g, last, mouse);
}

// Every second move adds a point: the first stores the press point, the second its own position,
// the third is skipped and the fourth is stored. States 1 and 2 take turns for this. Stored pieces
// stay on the screen, so an erase step does nothing until state 3 removes the whole line.
void TrackFreehand(HDC dc, ToolGesture& g, POINT mouse, bool eraseOnly) {
    PointBuffer& b = g.buffer;
    if (g.trackState == 3) {
        XorPolyline(dc, BufferPoints(b));
        return;
    }
    if (eraseOnly) {
        return;
    }
    if (b.count == 0) {
        AppendClickPoint(b, g.pressPoint);
        g.trackState = 1;
    } else if (g.trackState == 1) {
        const POINT previous = BufferPoint(b, b.count - 1);
        // The piece is drawn just when its point was stored, so the screen and the buffer agree
        // and state 3 can remove the line exactly.
        if (AppendClickPoint(b, mouse)) {
            XorLine(dc, previous, mouse);
        }
        g.trackState = 2;
    } else {
        g.trackState = 1;
    }
}

// Curve: what a step removes and draws is kept, so the curve's pieces on the screen are always
// known exactly and finishing removes them all.
void TrackCurve(HDC dc, ToolGesture& g, POINT mouse, bool eraseOnly) {
    PointBuffer& b = g.buffer;
    if (g.trackState == 3) {
        for (const std::vector<POINT>& piece : g.curveFixed) {
            XorPolyline(dc, piece);
        }
        XorPolyline(dc, g.curveBand);
        g.curveFixed.clear();
        g.curveBand.clear();
        g.curveBandCount = 0;
        return;
    }
    if (g.trackState == 0) {
        // The press point goes in twice: the first copy is the fixed start, the second is the
        // loose end that follows the mouse.
        const POINT twice[2] = {g.pressPoint, g.pressPoint};
        AddBufferPoints(b, twice);
        g.curveFixed.clear();
        g.curveBand.clear();
        g.curveBandCount = 0;
        g.trackState = 1;
    } else {
        g.trackState = 1;
        // A changed point count means a click came since the band was drawn. The first half of the
        // band then stays visible as a fixed piece and is remembered for the end; just the second
        // half is erased.
        if (g.curveBand.size() == 2 * CURVE_SEGMENT_POINTS && g.curveBandCount != b.count) {
            // A click fixed the first of the two segments.
            const auto half = g.curveBand.begin() + CURVE_SEGMENT_POINTS;
            g.curveFixed.emplace_back(g.curveBand.begin(), half);
            XorPolyline(dc, std::vector<POINT>(half, g.curveBand.end()));
        } else {
            XorPolyline(dc, g.curveBand);
        }
        g.curveBand.clear();
    }
    if (eraseOnly || b.count < 2) {
        return;
    }
    // The last point is the loose one and takes the mouse position. With two points the band is a
    // straight line; from three on it holds two runs of CURVE_SEGMENT_POINTS points.
    SetBufferPoint(b, b.count - 1, mouse);
    const std::vector<POINT> points = BufferPoints(b);
    if (points.size() == 2) {
        g.curveBand = points;
    } else {
        g.curveBand.assign(2 * CURVE_SEGMENT_POINTS, POINT{});
        SplinePoints(points, g.curveBand, CURVE_SEGMENT_POINTS, true);
    }
    g.curveBandCount = b.count;
    XorPolyline(dc, g.curveBand);
}

// The two corners are mapped as points and not sorted, so the direction of a drag survives;
// callers that need sorted sides normalize.
RECT ToLogical(HDC viewDC, const RECT& device) {
    POINT p[2] = {{device.left, device.top}, {device.right, device.bottom}};
    DPtoLP(viewDC, p, 2);
    return {p[0].x, p[0].y, p[1].x, p[1].y};
}

POINT ToLogical(HDC viewDC, POINT device) {
    DPtoLP(viewDC, &device, 1);
    return device;
}

// An object's points are offsets from its origin, which NewObjectAt puts at the rectangle's left
// top. With the origin at (100, 50), the point (130, 45) is stored as (30, -5).
POINT Relative(POINT p, const DrawingObject& object) {
    return {s16(p.x - object.originX), s16(p.y - object.originY)};
}

RECT Relative(const RECT& r, const DrawingObject& object) {
    return {s16(r.left - object.originX), s16(r.top - object.originY),
            s16(r.right - object.originX), s16(r.bottom - object.originY)};
}

// Returns null when no object can be made, and the callers test for it. The origin set here must
// be in place before Relative is used.
DrawingObject* NewObjectAt(BYTE kind, const RECT& rect) {
    DrawingObject* object = NewDrawingObject();
    if (object) {
        object->kind = kind;
        object->rect = rect;
        object->originX = rect.left;
        object->originY = rect.top;
    }
    return object;
}

// The drag keeps its direction for QuarterArcFromDrag, as this decides which quarter is drawn,
// while the object's rectangle is sorted. The stored ellipse is therefore about twice as wide and
// high as the rectangle around the visible quarter.
DrawingObject* FinishQuarterArc(HDC viewDC, const ToolGesture& g) {
    const RECT drag = Inclusive(DragRect(g));
    RECT box;
    POINT start, end;
    QuarterArcFromDrag(box, drag, start, end);
    DrawingObject* object =
        NewObjectAt(KIND_ARC, ToLogical(viewDC, Inclusive(Normalized(DragRect(g)))));
    if (object) {
        object->area.arc.ellipse = Relative(ToLogical(viewDC, box), *object);
        object->area.arc.start = Relative(ToLogical(viewDC, start), *object);
        object->area.arc.end = Relative(ToLogical(viewDC, end), *object);
    }
    return object;
}

// Fewer than four points mean that the arc was never dragged, and no object comes out. The buffer
// is freed and the state cleared in either case, so the next gesture starts fresh.
DrawingObject* FinishArcObject(HDC viewDC, ToolGesture& g, bool pie) {
    const PointBuffer& b = g.buffer;
    DrawingObject* object = nullptr;
    if (b.count >= 4) {
        RECT box{BufferPoint(b, 0).x, BufferPoint(b, 0).y, BufferPoint(b, 1).x,
                 BufferPoint(b, 1).y};
        if (pie) {
            SIZE radii;
            box = Inclusive(CircleRect(BufferPoint(b, 1), BufferPoint(b, 0), radii));
        }
        // The corners are mapped first and sorted afterwards, since the user may have dragged the
        // box in any direction. Bounds and points are then worked out in logical units.
        box = Normalized(ToLogical(viewDC, box));
        const POINT start = ToLogical(viewDC, BufferPoint(b, 2));
        const POINT end = ToLogical(viewDC, BufferPoint(b, 3));
        RECT rect;
        ArcBounds(rect, box, start, end, !pie);
        object = NewObjectAt(pie ? KIND_PIE : KIND_ARC, rect);
        if (object) {
            object->area.arc.ellipse = Relative(box, *object);
            object->area.arc.start = Relative(start, *object);
            object->area.arc.end = Relative(end, *object);
        }
    }
    FreePointBuffer(g.buffer);
    g.trackState = 0;
    return object;
}

// Needs the chord's ends and the apex in the buffer; with fewer than three points the result is
// null. The buffer is emptied either way.
DrawingObject* FinishParabolaObject(HDC viewDC, ToolGesture& g) {
    const PointBuffer& b = g.buffer;
    DrawingObject* object = nullptr;
    if (b.count >= 3) {
        const POINT start = ToLogical(viewDC, BufferPoint(b, 0));
        const POINT apex = ToLogical(viewDC, BufferPoint(b, 2));
        const POINT end = ToLogical(viewDC, BufferPoint(b, 1));
        RECT rect;
        // Note the order here: the bounds take the apex last, while BuildParabolaCurve takes it in
        // the middle.
        ParabolaBounds(rect, start, end, apex);
        object = NewObjectAt(KIND_PARABOLA, rect);
        if (object) {
            object->area.parabola.start = Relative(start, *object);
            object->area.parabola.apex = Relative(apex, *object);
            object->area.parabola.end = Relative(end, *object);
        }
    }
    FreePointBuffer(g.buffer);
    g.trackState = 0;
    return object;
}

DrawingObject* FinishFreeformObject(HDC deviceDC, HDC viewDC, ToolGesture& g, int tool) {
    // State 3 makes the tracking step remove the whole outline. It needs the points and curve
    // pieces, so it must run before the buffer is changed or freed.
    g.trackState = 3;
    TrackShape(deviceDC, g, tool, g.lastPoint, true);
    PointBuffer& b = g.buffer;
    DrawingObject* object = nullptr;
    if (b.count >= 2) {
        std::vector<POINT> points = BufferPoints(b);
        RECT rect;
        if (tool == TOOL_CURVE) {
            SplineBounds(rect, points);
        } else {
            PointArrayBounds(rect, points);
        }
        // The bounds are measured in device pixels and widened there before mapping to logical
        // units. The points are mapped separately just after, which is why the rectangle has to be
        // taken first.
        rect = ToLogical(viewDC, Inclusive(rect));
        DPtoLP(viewDC, points.data(), int(points.size()));
        object = NewObjectAt(tool == TOOL_CURVE ? KIND_CURVE : KIND_POLYLINE, rect);
        if (object) {
            for (POINT& p : points) {
                p = Relative(p, *object);
            }
            SetBufferPoints(b, points, 0);
            // The lock is released so that the block may move while it is cut to four bytes per
            // point; the buffer usually has spare room. If that fails, the larger block is still
            // valid and is used as it is.
            GlobalUnlock(b.handle);
            HGLOBAL block = GlobalReAlloc(b.handle, DWORD(b.count) * 4, GMEM_MOVEABLE);
            object->area.points.points = block ? block : b.handle;
            object->area.points.pointCount = b.count;
            // The block now belongs to the object. Emptying the buffer keeps FreePointBuffer below
            // from freeing it; without an object the buffer still owns its block and is freed
            // there.
            b = PointBuffer{};
        }
    }
    FreePointBuffer(b);
    g.curveFixed.clear();
    g.curveBand.clear();
    g.curveBandCount = 0;
    g.trackState = 0;
    return object;
}

bool HasFill(BYTE kind) {
    switch (kind) {
        case KIND_ARC:
        case KIND_ELLIPSE:
        case KIND_POLYLINE:
        case KIND_PIE:
        case KIND_RECTANGLE:
        case KIND_ROUND_RECTANGLE:
        case KIND_PARABOLA:
        case KIND_CURVE:
            return true;
        default:
            return false;
    }
}

// Needs the object's kind and rectangle to be set, since they decide about the fill and the
// centre.
void ApplyLook(DrawingObject& object, const NewObjectLook& look) {
    object.backgroundColor = look.background;
    if (HasFill(object.kind)) {
        object.area.filled.fillStyle = look.fillStyle;
        object.area.filled.fillColor = look.fillColor;
    }
    // Just the pen style bits are replaced; the object's other flags keep their values.
    object.flags =
        BYTE((object.flags & ~OBJECT_PEN_STYLE_MASK) | (look.penStyle & OBJECT_PEN_STYLE_MASK));
    object.penWidth = look.penWidth;
    object.penColor = look.penColor;
    // The centre is an offset from the rectangle's left top: a rectangle from 100 to 160 gives 30.
    object.centerX = s16((object.rect.right - object.rect.left) / 2);
    object.centerY = s16((object.rect.bottom - object.rect.top) / 2);
}

}  // namespace

// Either all the points are added or none: on failure the count and the stored points stay as they
// were. The block stays locked while the buffer holds it, so `bytes` can be used directly but
// changes whenever the buffer grows.
BOOL AddBufferPoints(PointBuffer& buffer, std::span<const POINT> points) {
    if (points.empty()) {
        return 1;
    }
    const DWORD needed = DWORD(buffer.count) + points.size();
    // The count has 16 bits, so a total above 65535 is refused before anything is touched.
    if (needed > 0xFFFF) {
        return 0;
    }
    if (!buffer.handle) {
        buffer.handle = GlobalAlloc(GMEM_MOVEABLE, kBufferGrowth * 4);
        if (!buffer.handle) {
            return 0;
        }
        buffer.capacity = kBufferGrowth;
        buffer.count = 0;
        buffer.bytes = static_cast<BYTE*>(GlobalLock(buffer.handle));
    }
    // The comparison includes equality, so one slot stays free: with a capacity of 4, adding the
    // fourth point already grows the block to 8.
    while (DWORD(buffer.count) + points.size() >= buffer.capacity) {
        const WORD capacity = WORD(buffer.capacity + kBufferGrowth);
        GlobalUnlock(buffer.handle);
        HGLOBAL grown = GlobalReAlloc(buffer.handle, DWORD(capacity) * 4, GMEM_MOVEABLE);
        if (grown) {
            buffer.handle = grown;
            buffer.capacity = capacity;
        }
        // The block is locked again even when growing failed, because the old block is then still
        // valid and the buffer must stay usable.
        buffer.bytes = static_cast<BYTE*>(GlobalLock(buffer.handle));
        if (!grown) {
            return 0;
        }
    }
    for (const POINT& p : points) {
        WritePoint(buffer.bytes + 4 * buffer.count, p);
        ++buffer.count;
    }
    return 1;
}

BOOL AppendClickPoint(PointBuffer& buffer, POINT point) {
    return AddBufferPoints(buffer, std::span<const POINT>(&point, 1));
}

// Overwrites points that exist and never lengthens the buffer; it stops at the first index
// outside. New points go through AddBufferPoints.
void SetBufferPoints(PointBuffer& buffer, std::span<const POINT> points, int i) {
    for (std::size_t k = 0; k < points.size(); ++k) {
        const std::size_t at = std::size_t(i) + k;
        if (i < 0 || at >= buffer.count) {
            return;
        }
        WritePoint(buffer.bytes + 4 * at, points[k]);
    }
}

// Stops at the end of the buffer and leaves the rest of the output as the caller set it.
void GetBufferPoints(const PointBuffer& buffer, std::span<POINT> points, int i) {
    for (std::size_t k = 0; k < points.size(); ++k) {
        const std::size_t at = std::size_t(i) + k;
        if (i < 0 || at >= buffer.count) {
            return;
        }
        points[k] = ReadPoint(buffer.bytes + 4 * at);
    }
}

std::vector<POINT> BufferPoints(const PointBuffer& buffer) {
    std::vector<POINT> out(buffer.count);
    GetBufferPoints(buffer, out, 0);
    return out;
}

// An empty buffer is accepted, and the reset makes a second call harmless.
void FreePointBuffer(PointBuffer& buffer) {
    if (buffer.handle) {
        GlobalUnlock(buffer.handle);
        GlobalFree(buffer.handle);
    }
    buffer = PointBuffer{};
}

// Moves lastPoint, so the caller must have erased the old shape first; that shape can no longer be
// worked out afterwards.
RECT TrackRectSize(ToolGesture& gesture, POINT mouse) {
    gesture.lastPoint = mouse;
    const RECT r = Inclusive(DragRect(gesture));
    SetSizeStatus(gesture, r.right - r.left, r.bottom - r.top);
    return r;
}

// The radius is the larger of the two distances, not the diagonal: with the centre at (100, 100)
// and the mouse at (130, 110) it is 30, and the box runs from 70 to 130 both ways.
RECT CircleRect(POINT mouse, POINT centre, SIZE& radii) {
    const int radius = std::max(std::abs(mouse.x - centre.x), std::abs(mouse.y - centre.y));
    int vertical = radius;
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    // These screen modes have pixels taller than wide, so the vertical radius shrinks to make the
    // circle look round: at 350 lines a radius of 30 becomes 22.
    if (width == 640 && (height == 200 || height == 350)) {
        vertical = int(radius * (height / 480.0) + 0.5);
    }
    radii = {s16(radius), s16(vertical)};
    return {s16(centre.x - radius), s16(centre.y - vertical), s16(centre.x + radius),
            s16(centre.y + vertical)};
}

// Doubles the drag box so that the drag covers one quarter of the ellipse. From (10, 10) to (30,
// 40) the box is (10, -20, 50, 40) with its centre at (30, 10); the arc runs from the left side at
// (10, 10) to the bottom at (30, 40).
void QuarterArcFromDrag(RECT& box, const RECT& drag, POINT& start, POINT& end) {
    const POINT anchor{drag.left, drag.top};
    const POINT corner{drag.right, drag.bottom};
    const RECT r = Normalized(drag);
    box = r;
    const std::int16_t a = s16(2 * r.top - r.bottom);
    const std::int16_t b = s16(2 * r.bottom - r.top);
    const bool toLeft = corner.x < anchor.x;
    bool cornerFirst;
    if (toLeft) {
        box.left = s16(2 * r.left - r.right);
        const bool down = anchor.y < corner.y;
        if (down) {
            box.top = a;
        } else {
            box.bottom = b;
        }
        cornerFirst = down;
    } else {
        box.right = s16(2 * r.right - r.left);
        const bool up = corner.y < anchor.y;
        if (up) {
            box.bottom = b;
        } else {
            box.top = a;
        }
        cornerFirst = up;
    }
    // Arcs run counterclockwise from start to end, so the order depends on the direction of the
    // drag. Swapped ends would show the other three quarters.
    start = cornerFirst ? corner : anchor;
    end = cornerFirst ? anchor : corner;
}

// A normal step erases with the old gesture values, updates them and draws again; with `eraseOnly`
// it stops after erasing. Tools with several steps are handed to their own functions, which keep
// to the same order.
int TrackShape(HDC deviceDC, ToolGesture& g, int tool, POINT mouse, bool eraseOnly) {
    XorFeedback feedback(deviceDC, false);
    switch (tool) {
        case TOOL_RECTANGLE:
        case TOOL_ELLIPSE:
        case TOOL_ROUND_RECTANGLE: {
            auto draw = [&](const RECT& r) {
                if (tool == TOOL_RECTANGLE) {
                    XorRectangle(deviceDC, r);
                } else if (tool == TOOL_ELLIPSE) {
                    XorEllipse(deviceDC, r);
                } else if (HasArea(r)) {
                    RoundRect(deviceDC, r.left, r.top, r.right, r.bottom, g.cornerDevice.cx,
                              g.cornerDevice.cy);
                }
            };
            // The old shape is worked out again from the press point and the old lastPoint;
            // TrackRectSize then moves lastPoint for the new one.
            draw(Inclusive(DragRect(g)));
            if (!eraseOnly) {
                draw(TrackRectSize(g, mouse));
            }
            break;
        }
        case TOOL_CIRCLE:
        case TOOL_SQUARE: {
            auto draw = [&](const RECT& r) {
                tool == TOOL_CIRCLE ? XorEllipse(deviceDC, r) : XorRectangle(deviceDC, r);
            };
            draw(Inclusive(g.rubberRect));
            if (!eraseOnly) {
                if (tool == TOOL_SQUARE) {
                    g.lastPoint = mouse;
                }
                SIZE radii;
                g.rubberRect = CircleRect(g.lastPoint, g.pressPoint, radii);
                draw(Inclusive(g.rubberRect));
                // The size counts the centre pixel too: a radius of 30 is shown as 61.
                SetSizeStatus(g, 2 * radii.cx + 1, 2 * radii.cy + 1);
            }
            break;
        }
        case TOOL_LINE:
            XorLine(deviceDC, g.pressPoint, g.lastPoint);
            if (!eraseOnly) {
                g.lastPoint = mouse;
                XorLine(deviceDC, g.pressPoint, mouse);
                SetExtentStatus(g, g.pressPoint, mouse);
            }
            break;
        case TOOL_HORZ_VERT_LINE: {
            // This is a reference, so after ConstrainLine the same names give the new line.
            const RECT& line = g.rubberRect;
            XorLine(deviceDC, {line.left, line.top}, {line.right, line.bottom});
            if (!eraseOnly) {
                ConstrainLine(g, mouse);
                XorLine(deviceDC, {line.left, line.top}, {line.right, line.bottom});
                SetExtentStatus(g, {line.left, line.top}, {line.right, line.bottom});
            }
            break;
        }
        case TOOL_ARC: {
            // Reads lastPoint from the gesture at each call, so the first call erases the old arc
            // and the second, after lastPoint has moved, draws the new one.
            auto draw = [&] {
                const RECT drag = Inclusive(DragRect(g));
                RECT box;
                POINT start, end;
                QuarterArcFromDrag(box, drag, start, end);
                if (HasArea(drag)) {
                    XorArc(deviceDC, box, start, end, false);
                }
                SetSizeStatus(g, drag.right - drag.left, drag.bottom - drag.top);
            };
            draw();
            if (!eraseOnly) {
                g.lastPoint = mouse;
                draw();
            }
            break;
        }
        case TOOL_ELLIPTICAL_ARC:
        case TOOL_PIE:
            TrackArcOrPie(deviceDC, g, tool, mouse, eraseOnly);
            break;
        case TOOL_PARABOLA:
            TrackParabola(deviceDC, g, mouse, eraseOnly);
            break;
        case TOOL_POLYLINE:
            TrackPolyline(deviceDC, g, mouse, eraseOnly);
            break;
        case TOOL_FREEHAND:
            TrackFreehand(deviceDC, g, mouse, eraseOnly);
            break;
        case TOOL_CURVE:
            TrackCurve(deviceDC, g, mouse, eraseOnly);
            break;
        default:
            break;
    }
    return 1;
}

DrawingObject* FinishDrawTool(HDC deviceDC, HDC viewDC, ToolGesture& g, int tool,
                              ObjectList& drawing, POINT mouse, const NewObjectLook& look,
                              const DrawSettings& settings) {
    // The feedback has to go before the object is drawn, or the inverted lines would end up over
    // it. A curve is left out because FinishFreeformObject removes its fixed pieces and its loose
    // band together.
    if (tool != TOOL_CURVE) {
        TrackShape(deviceDC, g, tool, mouse, true);
    }
    DrawingObject* object = nullptr;
    switch (tool) {
        case TOOL_ARC:
            object = FinishQuarterArc(viewDC, g);
            break;
        case TOOL_CIRCLE:
        case TOOL_SQUARE:
        case TOOL_ELLIPSE:
        case TOOL_RECTANGLE: {
            // Circles and squares take their box from rubberRect, which CircleRect has made,
            // because the raw drag need not have equal sides.
            const bool constrained = tool == TOOL_CIRCLE || tool == TOOL_SQUARE;
            const RECT r =
                ToLogical(viewDC, Inclusive(Normalized(constrained ? g.rubberRect : DragRect(g))));
            const BYTE kind =
                tool == TOOL_CIRCLE || tool == TOOL_ELLIPSE ? KIND_ELLIPSE : KIND_RECTANGLE;
            object = NewRectObject(kind, r, 0, 0);
            break;
        }
        case TOOL_ROUND_RECTANGLE:
            object = NewRectObject(KIND_ROUND_RECTANGLE,
                                   ToLogical(viewDC, Inclusive(Normalized(DragRect(g)))),
                                   g.cornerLogical.cx, g.cornerLogical.cy);
            break;
        case TOOL_ELLIPTICAL_ARC:
        case TOOL_PIE:
            object = FinishArcObject(viewDC, g, tool == TOOL_PIE);
            break;
        case TOOL_HORZ_VERT_LINE:
        case TOOL_LINE: {
            // The rectangle stands for the two ends of the line and stays unsorted; sorting would
            // turn a rising line into a falling one. NewLineObject sorts the bounds itself.
            const RECT r =
                ToLogical(viewDC, Inclusive(tool == TOOL_LINE ? DragRect(g) : g.rubberRect));
            object = NewLineObject(r.left, r.top, r.right, r.bottom);
            break;
        }
        case TOOL_PARABOLA:
            object = FinishParabolaObject(viewDC, g);
            break;
        case TOOL_CURVE:
        case TOOL_FREEHAND:
        case TOOL_POLYLINE:
            object = FinishFreeformObject(deviceDC, viewDC, g, tool);
            break;
        default:
            break;
    }
    g.bandShown = false;
    // Too few points or no memory end here, with the drawing unchanged.
    if (!object) {
        return nullptr;
    }
    ObjectListAppend(drawing, object);
    // The look is set before drawing, so the object appears with its final pen and fill.
    ApplyLook(*object, look);
    DrawObjectAt(*object, viewDC, settings);
    return object;
}

// pasteRect is the outline now on the screen, rubberRect the one at the start. The new place is
// worked out from the start each time, so steps do not add up errors.
int XorMoveOutline(HDC deviceDC, ToolGesture& g, POINT mouse, bool eraseOnly) {
    XorFeedback feedback(deviceDC, true);
    XorOutline(deviceDC, g.pasteRect);
    if (!eraseOnly) {
        const int dx = mouse.x - g.anchorPoint.x, dy = mouse.y - g.anchorPoint.y;
        const RECT& r = g.rubberRect;
        g.pasteRect = {s16(r.left + dx), s16(r.top + dy), s16(r.right + dx), s16(r.bottom + dy)};
        XorOutline(deviceDC, g.pasteRect);
        // Adds one away from zero, so a move of 5 shows as 6 and -5 as -6, while no move stays 0.
        auto away = [](int v) { return v + Sign(v); };
        g.status = {STATUS_FIELD_SIZE, away(dx), away(dy)};
    }
    return 1;
}

// The old band is drawn again from the old lastPoint before the mouse replaces it. A flat band is
// a line, so it stays visible.
int XorRubberBand(HDC deviceDC, ToolGesture& g, POINT mouse, bool eraseOnly) {
    XorFeedback feedback(deviceDC, true);
    XorOutline(deviceDC, DragRect(g));
    if (!eraseOnly) {
        g.lastPoint = mouse;
        XorOutline(deviceDC, DragRect(g));
    }
    return 1;
}

// Keeps the corner size twice: TrackShape draws with the device size, and FinishDrawTool stores
// the logical one. Mapping two points and taking their distance cancels any shift of the origin,
// and the absolute value covers axes that run the other way. Without a DC both sizes are equal.
void SetRectRoundSize(ToolGesture& gesture, HDC baseViewDC, int width, int height) {
    gesture.cornerDevice = {s16(width), s16(height)};
    POINT p[2] = {{0, 0}, {s16(width), s16(height)}};
    if (baseViewDC) {
        SaveDC(baseViewDC);
        DPtoLP(baseViewDC, p, 2);
        RestoreDC(baseViewDC, -1);
    }
    gesture.cornerLogical = {s16(std::abs(p[1].x - p[0].x)), s16(std::abs(p[1].y - p[0].y))};
}

// The rectangle is expected in logical units and sorted, since width and height are plain
// differences. Corner sizes are 0 for kinds without rounding.
DrawingObject* NewRectObject(BYTE kind, const RECT& rect, int cornerWidth, int cornerHeight) {
    DrawingObject* object = NewObjectAt(kind, rect);
    if (object) {
        BoxArea& box = object->area.box;
        box.unused5 = 0;
        box.unused7 = 0;
        box.width = s16(rect.right - rect.left);
        box.height = s16(rect.bottom - rect.top);
        box.cornerWidth = s16(cornerWidth);
        box.cornerHeight = s16(cornerHeight);
    }
    return object;
}

// The bounds are sorted while both ends keep their roles: from (50, 10) to (20, 40) the rectangle
// is (20, 10, 50, 40), the first end is stored as (30, 0) and the second as (0, 30).
DrawingObject* NewLineObject(int x1, int y1, int x2, int y2) {
    const RECT rect{s16(std::min(x1, x2)), s16(std::min(y1, y2)), s16(std::max(x1, x2)),
                    s16(std::max(y1, y2))};
    DrawingObject* object = NewObjectAt(KIND_LINE, rect);
    if (object) {
        object->area.line.second = {s16(x2 - rect.left), s16(y2 - rect.top)};
        object->area.line.first = {s16(x1 - rect.left), s16(y1 - rect.top)};
    }
    return object;
}
