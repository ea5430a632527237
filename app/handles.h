// The canvas's selection handles under the mouse: the hover test with its size cursors, and the
// handle drag that resizes the selection (its outline, its end and its cancel).
#pragma once

#include <windows.h>

// The handle under the cursor: "none" in help mode, without the Selector or shown handles, and
// when no handle rectangle holds the device point. Sets Wnd->hotHandle and the canvas cursor.
void UpdateHotHandle(HWND canvas, POINT device);
// While a handle lies under the cursor, sets its size cursor (WM_SETCURSOR); false otherwise.
bool SetHotHandleCursor();

// The press on a hot handle with selection kind 1, 2, 3, 4 or 7: hides the handles, puts the
// mouse cursor on the grabbed handle and shows the first outline. False when no drag starts.
bool BeginHandleDrag(HWND canvas);
// The mouse moved during the drag: the box follows the (snapped) point.
void TrackHandleDrag(HWND canvas, POINT device);
// The button came up: the selection is resized into the box and repainted.
void EndResize(HWND canvas);
// The drag is dropped: its outline goes and nothing changes.
void CancelHandleDrag(HWND canvas);

// Moves the mouse cursor onto the handle of the logical rectangle (corner or edge; an edge
// handle keeps the other coordinate of the cursor) and returns its client position.
POINT PositionCursorOnHandle(HWND canvas, HDC viewDC, int handle, const RECT& rect);
