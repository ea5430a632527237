// Graphics > Rotate: objects turn in quarter turns without their stored geometry being turned;
// the angle, stretch deltas and rotation-centre offsets say how they are shown (transform.h).
// A pending stretch is written into the geometry before an object turns.
#pragma once

#include <kstore/drawing.h>
#include <windows.h>

// A quarter turn of a box of objects: each rectangle is turned about `pivot` by `angle`
// (90, 180 or 270, clockwise on the screen) and then moved by `shift`. Both are whole units, so
// the turn is exact; the box turns about its centre, a half unit off-centre cut towards the
// box's top-left so that turning a box back, or all the way round, gives back the same box.
struct QuarterTurn {
    int angle = 0;
    POINT pivot{};
    POINT shift{};
};
QuarterTurn QuarterTurnOfBox(const RECT& box, int angle);
void ApplyQuarterTurn(RECT& rect, const QuarterTurn& turn);

// Turns the selection by the Rotation Angle preference about the centre of its rectangle and
// records undo after the turn. An angle other than 90, 180 or 270 turns nothing.
void RotateSelection();

// Turns one object (a bitmap never turns). A pending stretch is written into the geometry
// first (text keeps its stretch, its deltas exchanged at 90 and 270).
void RotateObject(DrawingObject& object, const QuarterTurn& turn);

// Writes the stretch deltas into the geometry at the object's natural size and clears them.
// Nothing happens when both are 0 or for a bitmap.
void BakeStretch(DrawingObject& object, int angle);

// For 90 and 270 the text object's stretch deltas are exchanged; in the tree of groups, paths
// and symbols every text object's.
void SwapTextStretch(DrawingObject& text, int angle);
void SwapTextStretchInTree(DrawingObject& object, int angle);

// The rotation-centre offsets as the middle of the natural rectangle, each negated when the
// origin is not on the left (top) edge.
void ResetCenterOffsets(DrawingObject& object);
