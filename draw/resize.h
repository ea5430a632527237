// Resizing the selection by one of its eight handles: the XOR outline of the box being dragged,
// the corner that keeps the selection's proportions, and the stretch of every selected object
// from the selection's rectangle into the new box. Objects keep their geometry and only gain
// stretch deltas.
//
// Handles: 0 top-left, 1 top, 2 top-right, 3 right, 4 bottom-right, 5 bottom, 6 bottom-left,
// 7 left. Boxes are in logical units.
#pragma once

#include <kstore/drawing.h>
#include <windows.h>

// The edges a handle moves: bit 1 left, 2 top, 4 right, 8 bottom (0 for no handle).
inline constexpr int EDGE_LEFT = 1, EDGE_TOP = 2, EDGE_RIGHT = 4, EDGE_BOTTOM = 8;
int HandleEdges(int handle);

// Erases the outline of `box` and, unless `eraseOnly`, moves the handle's edges of `box` to the
// logical mouse point (a corner keeping the proportions of the selection's stored rectangle
// unless that is flat), shows the box's size in the status bar and draws the new outline.
// Returns 1.
int TrackResize(HWND canvas, int handle, RECT& box, POINT mouse, bool eraseOnly);

// Sets the dragged corner of `box` so that the box is the largest of the proportions of the
// rectangle between the two corners that fits in it, the corner opposite the handle staying.
// Handles 0, 2, 4 and 6 only.
void KeepAspectRatio(int firstX, int firstY, int secondX, int secondY, RECT& box, int handle);

// Moves and stretches every selected object from `oldBox` into `newBox`, recording undo first.
// Returns `out`: the area to repaint (the union of the boxes and of the objects' bounds).
RECT& ResizeSelection(RECT& out, const RECT& oldBox, const RECT& newBox);

// One object from the old box into the new; `scaling` is the object-shaped record whose
// rectangle is the new box and whose stretch deltas are the old size less the new.
void ScaleObjectToBox(const DrawingObject& scaling, DrawingObject& object, const RECT& oldBox,
                      const RECT& newBox);
