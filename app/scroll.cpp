// Scrolling the canvas over the drawing area with the frame's scroll bars. The view origin is
// the current view's window origin; the scroll boxes run from 0 to 1000 over the whole drawing.
#include <algorithm>
#include <cstdint>

#include "app/document.h"
#include "app/frame.h"
#include "app/grid.h"
#include "app/shell.h"
#include "app/view.h"
#include "draw/geometry.h"
#include "draw/selection.h"

namespace {

int DrawingExtent(int axis) {
    return axis == 0 ? Page.across * PageExtent(0) : Page.down * PageExtent(1);
}

// Selection kinds whose handles stay up while the canvas scrolls.
bool KeepsHandles(WORD kind) {
    return kind == 0 || kind == 5 || kind == 6;
}

// Returns the new origin in logical units, or the old one for codes not listed, so dragging the
// box scrolls nothing until it is released. A line step is an eighth of the visible extent, 100
// for 800 visible; a page step is all of it.
int ScrolledOrigin(int code, int thumb, int origin, int visible, int position, int largest) {
    switch (code) {
        case SB_LINEUP:
            if (position > 0 && origin > 0) {
                return std::max(origin - visible / 8, 0);
            }
            return origin;
        case SB_LINEDOWN:
            if (position <= SCROLL_RANGE - 2 && origin < largest) {
                return std::min(origin + visible / 8, largest);
            }
            return origin;
        case SB_PAGEUP:
            return std::max(origin - visible, 0);
        case SB_PAGEDOWN:
            // A drawing narrower than the canvas has no far edge to stop at but its start.
            return std::max(std::min(origin + visible, largest), 0);
        case SB_THUMBPOSITION:
            // largest + visible is the whole drawing's extent, so with 8000 units a box at 250
            // gives origin 2000.
            return (largest + visible) * thumb / SCROLL_RANGE;
        default:
            return origin;
    }
}

// Takes the selection's handles off when they do not stay up while scrolling, and returns the
// device distance between the two origins under the current mapping.
int PrepareScroll(int axis, int origin, int moved) {
    // Needs the old view origin, under which the handles were drawn, so this must run before
    // SetViewOrigin.
    const CanvasDC view(ViewIndex);
    if (CurrentDocument) {
        SelectionList& selection = *CurrentDocument->GetSelection();
        if (!KeepsHandles(selection.kind)) {
            HideSelectionHandles(Wnd->canvasWindow, view.get(), selection, Wnd->handleRects);
        }
    }
    // Both origins are mapped and subtracted, which cancels the view's own offset: from 400 to 500
    // at half a pixel per unit gives 50.
    POINT ends[2] = {{0, 0}, {0, 0}};
    (axis == 0 ? ends[0].x : ends[0].y) = static_cast<std::int16_t>(origin);
    (axis == 0 ? ends[1].x : ends[1].y) = static_cast<std::int16_t>(moved);
    LPtoDP(view.get(), ends, 2);
    return axis == 0 ? ends[1].x - ends[0].x : ends[1].y - ends[0].y;
}

void Scroll(int axis, int code, LPARAM lParam) {
    if (!Wnd || !Wnd->canvasWindow) {
        return;
    }
    const int visible = VisibleExtent(axis);
    // Negative when the canvas shows more than the whole drawing.
    const int largest = DrawingExtent(axis) - visible;
    int x = 0;
    int y = 0;
    GetViewOrigin(x, y);
    const int origin = axis == 0 ? x : y;
    const int thumb = LOWORD(static_cast<DWORD>(lParam));
    const int bar = axis == 0 ? SB_HORZ : SB_VERT;
    const int moved = ScrolledOrigin(code, thumb, origin, visible, ScrollPosition(bar), largest);
    const int deviceStep = moved != origin ? PrepareScroll(axis, origin, moved) : 0;

    if (axis == 0) {
        SetViewOrigin(moved, y);
    } else {
        SetViewOrigin(x, moved);
    }
    // Done even when the origin did not move: Windows leaves placing the box to the program, so a
    // released box must be put back to match the view.
    SetScrollPositions(bar, moved, visible, true);
    if (moved != origin) {
        HWND canvas = Wnd->canvasWindow;
        if (axis == 0) {
            // The picture moves against the origin: a view going right shifts the pixels left.
            // UpdateWindow then paints the uncovered strip at once.
            ScrollWindow(canvas, -deviceStep, 0, nullptr, nullptr);
        } else {
            ScrollWindow(canvas, 0, -deviceStep, nullptr, nullptr);
        }
        UpdateWindow(canvas);
        HWND ruler = axis == 0 ? Wnd->horizontalRuler : Wnd->verticalRuler;
        if (ruler && IsWindowVisible(ruler)) {
            InvalidateRect(ruler, nullptr, TRUE);
        }
    }
}

}  // namespace

int VisibleExtent(int axis) {
    // Page view counts exactly one page as visible, whatever the size of the window.
    if (PageViewFlag) {
        return PageExtent(axis);
    }
    if (!Wnd || !Wnd->canvasWindow) {
        return 0;
    }
    RECT client{};
    GetClientRect(Wnd->canvasWindow, &client);
    const CanvasDC dc(ViewIndex);
    return DeviceToLogicalLength(dc.get(), axis == 0 ? client.right : client.bottom, axis);
}

int SetScrollPositions(int bar, int origin, int visibleExtent, bool redraw) {
    const int axis = bar == SB_HORZ ? 0 : 1;
    const int drawing = DrawingExtent(axis);
    int position = 0;
    if (drawing > 0) {
        // Without this limit, a canvas larger than the drawing would count as past the middle even
        // at origin 0.
        const int visible = std::min(visibleExtent, drawing);
        // In the first half the box follows the view's near edge, past the middle its far edge, so
        // it can reach both ends. With a drawing of 8000 and 2000 visible, origin 2000 gives 250
        // and origin 6000 gives 8000 / 8000, so 1000.
        const int shown = drawing / 2 < origin + visible / 2 ? origin + visible : origin;
        position = SCROLL_RANGE * shown / drawing;
        // Happens when the view reaches beyond the drawing's far edge.
        if (position > SCROLL_RANGE) {
            position = SCROLL_RANGE - 1;
        }
    }
    if (Wnd && Wnd->frameWindow) {
        SetScrollPos(Wnd->frameWindow, bar, position, redraw ? TRUE : FALSE);
    }
    return position;
}

int ScrollPosition(int bar) {
    return Wnd && Wnd->frameWindow ? GetScrollPos(Wnd->frameWindow, bar) : 0;
}

void OnHScroll(int code, LPARAM lParam) {
    Scroll(0, code, lParam);
}

void OnVScroll(int code, LPARAM lParam) {
    Scroll(1, code, lParam);
}
