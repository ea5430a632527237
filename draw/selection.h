// Picking objects under the mouse, building the selection from clicks, Shift-clicks, rubber
// bands and Select All, the eight selection handles, and the bounds of objects and of the
// selection that editing commands and repaints use.
//
// The selection is the data engine's SelectionList. Device points are those of the canvas; a DC
// passed "with the view" already carries the canvas's current mapping, so that LPtoDP and DPtoLP
// convert between the drawing's logical units and the canvas's pixels. The canvas decides which
// of these a gesture calls, and hides the handles before and shows them after a change of the
// selection.
#pragma once

#include <kstore/drawing.h>
#include <kstore/selection.h>
#include <windows.h>

inline constexpr int SELECTION_HANDLE_COUNT = 8;
inline constexpr int SELECTION_HANDLE_SIZE = 10;  // pixels

// The eight handle squares in device units, clockwise from the top left: 0 top-left corner,
// 1 middle of the top edge, 2 top-right, 3 middle of the right edge, 4 bottom-right, 5 middle
// of the bottom edge, 6 bottom-left, 7 middle of the left edge.
using SelectionHandleRects = RECT[SELECTION_HANDLE_COUNT];

// The full bounds of an object as a repaint needs them: its rectangle widened by half its pen
// width, with the value areas of record and formula symbols, also those nested in groups and
// connected paths. Returns `out`.
RECT& GetObjectBounds(RECT& out, const DrawingObject& object);

// The object whose rectangle holds the device point, or null. Without a start object the bottom
// object is tested first, then the others from the top down; with one, the test begins just
// below it, wraps round from the bottom to the top and ends with the start object itself, so
// clicking again at one place picks the next lower object each time. A rectangle of zero width
// is widened by 2 pixels left and right, else one of zero height by 2 pixels up and down.
// A device rectangle of zero width widened by 2 pixels left and right, else one of zero height
// by 2 pixels up and down, so that a line can be hit; any other comes back as it is.
RECT WidenFlatRect(RECT r);

DrawingObject* HitTestObjects(HDC viewDC, const ObjectList& list, const DrawingObject* start,
                              POINT device);

// The Selector's click: the object under `anchor` below the first selected one (or from the
// bottom when nothing is selected) becomes the whole selection. 1 when an object was picked;
// otherwise 0 and the selection is empty.
int PickObjectAtPoint(HDC viewDC, const ObjectList& list, SelectionList& selection, POINT anchor);

// The Shift-click at `anchor`: a hit object not selected joins the selection and is shown
// inverted as `markRect` (logical units; the previous mark is inverted back); a selected one
// leaves it, and when it was the last added its mark goes too. Nothing happens while nothing is
// selected or when nothing is hit. Returns 1.
int ToggleObjectSelection(HDC viewDC, const ObjectList& list, SelectionList& selection,
                          POINT anchor, RECT& markRect);

// Clears the selection, then selects every object (`all`, Select All) or those whose rectangle
// lies inside the device rectangle; both corners must pass PtInRect, so an object touching the
// band's right or bottom edge is not taken. Selection order is drawing order. Returns the
// number of selected objects.
int SelectInRect(HDC viewDC, const RECT& device, const ObjectList& list, SelectionList& selection,
                 bool all);

// Draws (or, drawn a second time, removes) the eight handles around a logical rectangle and
// stores them in `handles`. 0 for an all-zero rectangle, which draws nothing. When `canvas` is
// given and has a pending update, the area of the handles is invalidated instead and the next
// paint shows them.
BOOL DrawSelectionHandles(HWND canvas, HDC viewDC, const RECT& logical,
                          SelectionHandleRects& handles);

// Shows or hides the handles around the selection's stored rectangle; each does nothing when the
// handles already are in that state.
void ShowSelectionHandles(HWND canvas, HDC viewDC, SelectionList& selection,
                          SelectionHandleRects& handles);
void HideSelectionHandles(HWND canvas, HDC viewDC, SelectionList& selection,
                          SelectionHandleRects& handles);

// The union of the selected objects' rectangles into `out` (emptied first); the full bounds of
// every selected symbol and group-like object with what it holds are added to `symbolRect`
// (not emptied). Nonzero when a selected object is a symbol or holds one at any depth.
int SelectionBounds(const SelectionList& selection, RECT& out, RECT& symbolRect);

// The outermost group holding the object (the object itself at the top level) when it is not
// selected, else null.
DrawingObject* OutermostGroupIfUnselected(DrawingObject& object, const SelectionList& selection);
