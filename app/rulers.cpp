// The rulers along the canvas's top (id 4) and left (id 3) edges: ticks for the ruler
// divisions of every unit of every page, unit numbers where there is room, and the markers that
// follow the pointer.
#include <algorithm>
#include <cstdio>

#include "app/frame.h"
#include "app/grid.h"
#include "app/settings.h"
#include "app/shell.h"

namespace {

// The kept marker point in canvas coordinates; (0, 0) when no marker is drawn.
POINT markerPoint{};

// One marker line across the ruler at the canvas point, in R2_NOT so a second one removes it.
void DrawMarker(HWND canvas, HWND ruler, POINT point, bool horizontal) {
    const int along = horizontal ? point.x : point.y;
    if (along == 0 || !ruler || !IsWindowVisible(ruler)) {
        return;
    }
    POINT p = point;
    ClientToScreen(canvas, &p);
    ScreenToClient(ruler, &p);
    HDC dc = GetDC(ruler);
    HPEN pen = CreatePen(PS_DASH, 1, RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(dc, pen);
    SetROP2(dc, R2_NOT);
    SetBkMode(dc, TRANSPARENT);
    if (horizontal) {
        MoveTo(dc, p.x, 0);
        LineTo(dc, p.x, RULER_HEIGHT);
    } else {
        MoveTo(dc, 0, p.y);
        LineTo(dc, RULER_WIDTH, p.y);
    }
    SelectObject(dc, old);
    DeleteObject(pen);
    ReleaseDC(ruler, dc);
}

}  // namespace

void MoveRulerMarkers(HWND canvas, POINT point, bool draw) {
    if (!Wnd) {
        return;
    }
    DrawMarker(canvas, Wnd->horizontalRuler, markerPoint, true);
    DrawMarker(canvas, Wnd->verticalRuler, markerPoint, false);
    if (draw) {
        DrawMarker(canvas, Wnd->horizontalRuler, point, true);
        DrawMarker(canvas, Wnd->verticalRuler, point, false);
        markerPoint = point;
    } else {
        markerPoint = POINT{};
    }
}

POINT RulerMarkerPoint() {
    return markerPoint;
}
