/*
 * Resizes the selection by dragging one of its eight handles. UpdateHotHandle records the handle
 * under the pointer, BeginHandleDrag takes the selection's rectangle as the drag box,
 * TrackHandleDrag follows the pointer through the grid snapping, and EndResize applies the box or
 * CancelHandleDrag drops it. The drag box and snap state are shared by these steps, and
 * gesture.handleDrag marks a drag in progress; without it the last three do nothing.
 */
#include "app/handles.h"

#include <kstore/kstore.h>

#include "app/adapter.h"
#include "app/canvas.h"
#include "app/document.h"
#include "app/grid.h"
#include "app/help.h"
#include "app/shell.h"
#include "app/view.h"
#include "draw/geometry.h"
#include "draw/resize.h"
#include "draw/toolids.h"

namespace {

// The box being dragged, in logical units, and the snap state of the drag.
RECT dragBox{};
WORD dragSnap = 0;

// Handles 0 to 7 run round the box with corners even and sides odd, so opposite handles, such as 1
// and 5, share a cursor.
HCURSOR CursorOfHandle(WORD handle) {
    switch (handle) {
        case 1:
        case 5:
            return Wnd->cursorSizeNS;
        case 2:
        case 6:
            return Wnd->cursorSizeNESW;
        case 3:
        case 7:
            return Wnd->cursorSizeWE;
        case 0:
        case 4:
            return Wnd->cursorSizeNWSE;
        default:
            return HCURSOR{};
    }
}

bool CanResize(WORD kind) {
    return kind == SELECTION_ONE || kind == SELECTION_SEVERAL || kind == SELECTION_RECORD ||
           kind == SELECTION_FORMULA || kind == SELECTION_LINK;
}

}  // namespace

void UpdateHotHandle(HWND canvas, POINT device) {
    WORD hot = NO_HOT_HANDLE;
    const SelectionList* selection = GetSelection();
    const bool handlesShown = selection && selection->GetLength() > 0 && selection->handlesShown;
    if (!IsHelpMode() && handlesShown && Wnd->gesture.currentTool == TOOL_SELECTOR) {
        for (WORD i = 0; i < 8; ++i) {
            // Where handles overlap on a small selection, the lowest number wins.
            if (PtInRect(&Wnd->handleRects[i], device)) {
                hot = i;
                break;
            }
        }
    }
    const WORD was = Wnd->hotHandle;
    Wnd->hotHandle = hot;
    if (hot != NO_HOT_HANDLE) {
        // The cursor is restored only on leaving a handle, so one set elsewhere is not overwritten
        // on every move.
        SetCursor(CursorOfHandle(hot));
    } else if (was != NO_HOT_HANDLE) {
        SetCursor(Wnd->gesture.previousTool == TOOL_ZOOM_AREA
                      ? LoadCursor(App ? App->instance : HINSTANCE{}, "ZoomCur")
                      : Wnd->cursorArrow);
    }
    (void)canvas;
}

bool SetHotHandleCursor() {
    if (!Wnd || Wnd->hotHandle == NO_HOT_HANDLE || Wnd->hotHandle > 7) {
        return false;
    }
    SetCursor(CursorOfHandle(Wnd->hotHandle));
    return true;
}

POINT PositionCursorOnHandle(HWND canvas, HDC viewDC, int handle, const RECT& rect) {
    POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    LPtoDP(viewDC, corners, 2);
    const RECT r{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    POINT cursor{};
    GetCursorPos(&cursor);
    ScreenToClient(canvas, &cursor);
    // A side handle fixes one coordinate only: with the right edge at 200, a pointer at (195, 60)
    // moves to (200, 60). The returned canvas point becomes the anchor for the first snap.
    const int edges = HandleEdges(handle);
    if (edges & EDGE_LEFT) {
        cursor.x = r.left;
    }
    if (edges & EDGE_RIGHT) {
        cursor.x = r.right;
    }
    if (edges & EDGE_TOP) {
        cursor.y = r.top;
    }
    if (edges & EDGE_BOTTOM) {
        cursor.y = r.bottom;
    }
    POINT screen = cursor;
    ClientToScreen(canvas, &screen);
    SetCursorPos(screen.x, screen.y);
    return cursor;
}

bool BeginHandleDrag(HWND canvas) {
    const WORD handle = Wnd->hotHandle;
    if (handle > 7 || !CanResize(GetSelectionKind())) {
        return false;
    }
    Wnd->gesture.handleDrag = 1;
    SetCursor(CursorOfHandle(handle));
    HideSelectionHandles();
    dragBox = GetSelectionRect();
    // Zero makes the first snap of this drag measure from the new anchor instead of the point kept
    // from an earlier drag.
    dragSnap = 0;
    {
        const CanvasDC view(ViewIndex);
        Wnd->anchorPoint = PositionCursorOnHandle(canvas, view, handle, dragBox);
    }
    // Nothing shows yet: drawing the box once, as an erase does, shows the first outline.
    TrackResize(canvas, handle, dragBox, POINT{}, true);
    return true;
}

void TrackHandleDrag(HWND canvas, POINT device) {
    if (!Wnd->gesture.handleDrag) {
        return;
    }
    POINT logical{};
    // A result of 0 means the snapped point has not moved, so the outline is left alone.
    if (!SnapHandlePoint(canvas, device, dragSnap, logical)) {
        return;
    }
    TrackResize(canvas, Wnd->hotHandle, dragBox, logical, false);
}

void EndResize(HWND canvas) {
    if (!Wnd->gesture.handleDrag) {
        return;
    }
    SetCursor(Wnd->cursorArrow);
    // Erases the outline while hotHandle and dragBox still describe it; both are needed before the
    // reset below.
    TrackResize(canvas, Wnd->hotHandle, dragBox, POINT{}, true);
    RECT box;
    // A handle dragged past the opposite edge leaves the box reversed, for example left 50 and
    // right 20.
    NormalizeRect(box, dragBox);
    // Read before the resize, which needs the old and new boxes together; the selection's
    // rectangle is recomputed only afterwards.
    const RECT old = GetSelectionRect();
    RECT area;
    if (CurrentDocument) {
        CurrentDocument->BeginChange();
    }
    ResizeSelection(area, old, box);
    if (CurrentDocument) {
        CurrentDocument->EndChange();
    }
    ComputeSelectionRect();
    Wnd->gesture.handleDrag = 0;
    Wnd->hotHandle = NO_HOT_HANDLE;
    InvalidateLogicalRect(canvas, area);
}

// Only the outline and drag state are undone, since the selected objects are not changed before
// EndResize.
void CancelHandleDrag(HWND canvas) {
    if (!Wnd->gesture.handleDrag) {
        return;
    }
    TrackResize(canvas, Wnd->hotHandle, dragBox, POINT{}, true);
    Wnd->gesture.handleDrag = 0;
    Wnd->hotHandle = NO_HOT_HANDLE;
    InvalidateLogicalRect(canvas, dragBox);  // the handles come back with the repaint
}
