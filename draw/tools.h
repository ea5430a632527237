// The drawing tools: the rubber bands shown while a shape is dragged or clicked out, and the
// making of each kind of object from the gesture's points.
//
// Every band is drawn in device units with R2_NOTXORPEN, so drawing it a second time removes it;
// each feedback routine takes an erase-only flag that removes the band without moving it. The
// canvas owns the gesture (ToolGesture), decides when a gesture starts, moves and ends, and calls
// these routines with its device DC (no view mapping) and, for conversions to the drawing's
// logical units, a DC carrying the current view.
#pragma once

#include "draw/render.h"
#include "draw/toolids.h"

#include <kstore/drawing.h>
#include <windows.h>

#include <span>
#include <vector>

// Status-bar fields the tools report to.
inline constexpr int STATUS_FIELD_SIZE = 600;    // a width and height, or a move's offsets
inline constexpr int STATUS_FIELD_EXTENT = 602;  // the extent of a line

// The points a multi-step gesture collects, in a moveable global block of 4-byte points (x, y,
// 16 bits each, little-endian) that grows 4 points at a time.
struct PointBuffer {
    HGLOBAL handle{};
    BYTE* bytes = nullptr;  // the locked block
    WORD capacity = 0;      // in points
    WORD count = 0;
};

// Appends the points; 0 when the block cannot grow (nothing is appended then).
BOOL AddBufferPoints(PointBuffer& buffer, std::span<const POINT> points);
BOOL AppendClickPoint(PointBuffer& buffer, POINT point);
// Overwrite or read points from index i on; points beyond the count are left out.
void SetBufferPoints(PointBuffer& buffer, std::span<const POINT> points, int i);
void GetBufferPoints(const PointBuffer& buffer, std::span<POINT> points, int i);
std::vector<POINT> BufferPoints(const PointBuffer& buffer);
void FreePointBuffer(PointBuffer& buffer);

// What a step of a band last showed in the status bar: the field (0 for none) and its two values.
struct ToolStatus {
    int field = 0;
    int a = 0;
    int b = 0;
};

// The device geometry of a gesture. At a button press the canvas sets `anchorPoint`,
// `pressPoint` and `lastPoint` to the point and `rubberRect` to the degenerate rectangle at it,
// and after each band step stores the mouse point as `lastPoint`.
struct ToolGesture {
    POINT pressPoint{};  // the anchor of the drag rectangle
    POINT lastPoint{};   // its current corner
    RECT rubberRect{};   // the constrained shape of Circle, Square, Pie and Horz/Vert Line
    RECT pasteRect{};    // the move outline
    POINT anchorPoint{};
    BYTE trackState = 0;  // 0 to 3, the step of a multi-step tool
    PointBuffer buffer;
    // Curve: the band of the last segments as drawn and the point count it was drawn at, and
    // the pieces of the curve left on the screen, so that finishing removes exactly what shows.
    std::vector<POINT> curveBand;
    WORD curveBandCount = 0;
    std::vector<std::vector<POINT>> curveFixed;
    // Elliptical Arc, Pie and Parabola: whether the band of the current step shows, and the
    // ellipse box or line (first point, second point) it was drawn with.
    bool bandShown = false;
    RECT bandShape{};
    // The rounded-rectangle corner size, in device and in logical units.
    SIZE cornerDevice{};
    SIZE cornerLogical{};
    ToolStatus status;
};

// The look a new object takes.
struct NewObjectLook {
    BYTE penStyle = PS_SOLID;
    std::int16_t penWidth = 1;
    COLORREF penColor = RGB(0, 0, 0);
    BYTE fillStyle = 0;
    COLORREF fillColor = RGB(255, 255, 255);
    COLORREF background = RGB(255, 255, 255);
};

// One step of a Draw tool's band at the mouse point (Arc to Square, 402-415); with `eraseOnly`
// the band is removed and nothing moves. Returns 1.
int TrackShape(HDC deviceDC, ToolGesture& gesture, int tool, POINT mouse, bool eraseOnly);

// Removes the band and makes the tool's object from the gesture in logical units of `viewDC`,
// with the look, appended on top of `drawing` and painted on `viewDC`. The multi-step tools free
// their points and return to state 0. Returns the object, or null when none was made (also for a
// freeform shape of fewer than two points, a parabola without its apex, an arc without its box,
// and when memory runs out). The canvas clears the selection and records the undo step.
DrawingObject* FinishDrawTool(HDC deviceDC, HDC viewDC, ToolGesture& gesture, int tool,
                              ObjectList& drawing, POINT mouse, const NewObjectLook& look,
                              const DrawSettings& settings);

// The dotted outline of the selection being dragged: `rubberRect` (device units) moved by the
// mouse's offset from `anchorPoint` into `pasteRect`. Returns 1.
int XorMoveOutline(HDC deviceDC, ToolGesture& gesture, POINT mouse, bool eraseOnly);

// The dotted rectangle of a rubber-band selection, from `pressPoint` to `lastPoint`; the corner
// follows the mouse. The canvas clears the selection first. Returns 1.
int XorRubberBand(HDC deviceDC, ToolGesture& gesture, POINT mouse, bool eraseOnly);

// Stores the rounded-rectangle corner size: in device units as given, in logical units through
// `baseViewDC` (the base view).
void SetRectRoundSize(ToolGesture& gesture, HDC baseViewDC, int width, int height);

// A new rectangle or ellipse object (kind 3, 10 or 11) with its origin at the rectangle's
// top-left. Null when memory runs out.
DrawingObject* NewRectObject(BYTE kind, const RECT& rect, int cornerWidth, int cornerHeight);
// A new line from (x1, y1) to (x2, y2). Null when memory runs out.
DrawingObject* NewLineObject(int x1, int y1, int x2, int y2);

// The drag rectangle with its corner at the mouse, made inclusive; shows its size.
RECT TrackRectSize(ToolGesture& gesture, POINT mouse);

// The box of the circle around `centre` through the mouse: radius the larger of the two
// distances; on screens of 640 x 200 and 640 x 350 the vertical radius is scaled to the screen's
// aspect. Both radii go to `radii`.
RECT CircleRect(POINT mouse, POINT centre, SIZE& radii);

// The quarter ellipse dragged from the rectangle's first point (the anchor) to its second.
void QuarterArcFromDrag(RECT& box, const RECT& drag, POINT& start, POINT& end);
