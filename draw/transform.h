// The turning and stretching arithmetic by which an object is shown.
//
// An object keeps its geometry unrotated, at its natural size and relative to its origin; its
// rotation angle (0, 90, 180, 270, clockwise on the screen), its stretch deltas (natural extent
// minus displayed extent) and its rotation-centre offsets say how it is shown. The rectangle is
// always the displayed bounding box. These routines apply that when an object is drawn or
// measured; none of them rewrites the stored geometry.
#pragma once

#include <kstore/drawing.h>
#include <windows.h>

#include <functional>
#include <span>

double DegreesToRadians(double degrees);

// Turns each point about (cx, cy) by `angle` degrees, clockwise on the screen, cutting towards
// zero. Quarter turns are exact.
void RotatePoints(int cx, int cy, std::span<POINT> points, int angle);

// The rectangle turned about (cx, cy) by 90, 180 or 270 degrees; any other angle leaves it.
void TurnRect(RECT& out, const RECT& rect, int cx, int cy, int angle);

// The origin the object would have at angle 0.
POINT UnrotatedOrigin(const DrawingObject& object);

// The natural rectangle, turned back to angle 0.
void UnrotatedRect(RECT& out, const DrawingObject& object);

// The point the object's relative points are added to: its origin, or for a rotated object the
// origin it would have unrotated.
POINT DrawingOrigin(const DrawingObject& object);

// Scales absolute points by displayed / natural extent from the edge the origin lies on.
void StretchPoints(const DrawingObject& object, std::span<POINT> points);

// Makes relative points absolute, turns them by the object's angle about its rotation centre
// and stretches them: where the painters put an object's points.
void TransformPoints(const DrawingObject& object, std::span<POINT> points);

// A member moved into its parent's space is turned with the parent.
void RotateWithParent(DrawingObject& member, const DrawingObject& parent);

// A member moved into its parent's space is brought to the parent's displayed size.
void ApplyParentStretch(DrawingObject& member, const DrawingObject& parent);

// A member of a parent at its drawing origin moved into the drawing's space: shifted by the
// parent's origin, turned with the parent and stretched with it.
void PlaceInParentSpace(DrawingObject& member, const DrawingObject& parent);

// The box from whose top-left corner a text turned by `angle` is drawn.
void TextBoxForAngle(RECT& out, const RECT& rect, int angle);

// While it lives, a group, path or symbol has its origin replaced by its drawing origin, the
// point its members are placed from; the origin is put back when it goes.
class ParentAtDrawingOrigin {
  public:
    explicit ParentAtDrawingOrigin(DrawingObject& parent);
    ~ParentAtDrawingOrigin();
    ParentAtDrawingOrigin(const ParentAtDrawingOrigin&) = delete;
    ParentAtDrawingOrigin& operator=(const ParentAtDrawingOrigin&) = delete;

  private:
    DrawingObject& parent_;
    std::int16_t x_, y_;
};

// While it lives, a member of a parent at its drawing origin is placed in drawing coordinates:
// shifted by the parent's origin, turned with the parent and stretched with it. Its origin,
// rectangle, stretch deltas, rotation-centre offsets and angle are put back when it goes.
class PlacedMember {
  public:
    PlacedMember(DrawingObject& member, const DrawingObject& parent);
    ~PlacedMember();
    PlacedMember(const PlacedMember&) = delete;
    PlacedMember& operator=(const PlacedMember&) = delete;

  private:
    DrawingObject& member_;
    std::int16_t originX_, originY_, stretchX_, stretchY_, centerX_, centerY_, angle_;
    RECT rect_;
};

// Calls `visit` for each member of a group, connected path or symbol in list order, with the
// parent at its drawing origin and the member placed (PlacedMember).
void ForEachPlacedMember(DrawingObject& parent, const std::function<void(DrawingObject&)>& visit);
