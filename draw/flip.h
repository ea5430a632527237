// Graphics > Flip Horiz and Flip Vert: mirroring objects by their stored geometry. The points
// of a kind, relative to its origin, are negated along the axis and the origin goes to the
// opposite edge of the rectangle; one selected object is mirrored in place, several together
// inside the selection's rectangle. Flipping twice gives back the same object.
#pragma once

#include <kstore/drawing.h>
#include <windows.h>

// Mirrors the selection (`horizontal` 1 for Flip Horiz, 0 for Flip Vert), recording undo first.
void FlipSelection(bool horizontal);

// Mirrors the object in place; false only for a bitmap, which is never mirrored.
bool FlipObject(DrawingObject& object, bool horizontal);

// Mirrors the object's rectangle inside `box` (same coordinates as the rectangle), then the
// object itself; a bitmap only moves.
bool FlipObjectInBox(DrawingObject& object, const RECT& box, bool horizontal);
