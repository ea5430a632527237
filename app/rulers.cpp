// The rulers along the canvas's top (id 4) and left (id 3) edges: ticks for the ruler
// divisions of every unit of every page, unit numbers where there is room, and the markers that
// follow the pointer.
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "app/frame.h"
#include "app/grid.h"
#include "app/settings.h"
#include "app/shell.h"
#include "app/view.h"

namespace {

constexpr int TICK_HEIGHTS[33] = {30, 3, 6, 3,  12, 3, 6, 3,  17, 3, 6, 3,  12, 3, 6, 3, 22,
                                  3,  6, 3, 12, 3,  6, 3, 17, 3,  6, 3, 12, 3,  6, 3, 30};
constexpr int NUMBER_MIN_PIXELS = 16;
constexpr int RULER_THICKNESS = 30;

bool PowerOfTwo(int d) {
    return d > 0 && d <= 32 && (d & (d - 1)) == 0;
}

// Converts canvas logical positions along one axis into ruler pixels under the current view.
class RulerScale {
  public:
    RulerScale(bool horizontal, int shift)
        : horizontal_(horizontal), shift_(shift), dc_(ViewIndex) {}

    int ToRuler(double logical) const {
        POINT p{};
        const auto v = static_cast<std::int16_t>(std::clamp(logical, -32768.0, 32767.0));
        (horizontal_ ? p.x : p.y) = v;
        LPtoDP(dc_.get(), &p, 1);
        return (horizontal_ ? p.x : p.y) + shift_;
    }
    // The pixel length of a logical length along the ruler.
    int Pixels(double logical) const { return ToRuler(logical) - ToRuler(0); }
    int FromRuler(int pixel) const {
        POINT p{};
        (horizontal_ ? p.x : p.y) = static_cast<std::int16_t>(pixel - shift_);
        DPtoLP(dc_.get(), &p, 1);
        return horizontal_ ? p.x : p.y;
    }

  private:
    bool horizontal_;
    int shift_;
    CanvasDC dc_;
};

// `height` pixels from the inner edge (LineTo leaves out its end point).
void Tick(HDC dc, bool horizontal, int at, int height) {
    const int edge = RULER_THICKNESS - 1;
    if (horizontal) {
        MoveTo(dc, at, edge);
        LineTo(dc, at, edge - height);
    } else {
        MoveTo(dc, edge, at);
        LineTo(dc, edge - height, at);
    }
}

void UnitNumber(HDC dc, bool horizontal, int number, int start, int end) {
    char text[12];
    std::snprintf(text, sizeof text, "%2d", number);
    if (horizontal) {
        RECT rect{static_cast<std::int16_t>(start), 1, static_cast<std::int16_t>(end - 1),
                  RULER_THICKNESS};
        DrawText(dc, text, -1, &rect, DT_NOCLIP | DT_RIGHT);
    } else {
        RECT rect{1, static_cast<std::int16_t>(start), RULER_THICKNESS,
                  static_cast<std::int16_t>(end - 1)};
        DrawText(dc, text, -1, &rect, DT_NOCLIP | DT_SINGLELINE | DT_BOTTOM);
    }
}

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

int RulerTickHeight(int i, int divisions) {
    const int d = divisions > 0 ? divisions : 1;
    if (PowerOfTwo(d)) {
        return TICK_HEIGHTS[(i % 32) * (32 / d)];
    }
    if (i % d == 0) {
        return 30;
    }
    if (d % 2 == 1) {
        return 17;
    }
    return i % 2 == 1 ? 17 : 12;
}

void PaintRuler(HDC dc, bool horizontal, int length, int shift) {
    const int axis = horizontal ? 0 : 1;
    const RulerScale scale(horizontal, shift);
    const double unit = UnitLength(axis);
    const int page = PageExtent(axis);
    const int pages = horizontal ? Page.across : Page.down;
    const int unitPixels = scale.Pixels(unit);
    if (unitPixels <= 0 || page <= 0) {
        return;
    }
    const int divisions =
        ReduceDivisions(unitPixels, horizontal ? RulerGrid.rulerAcross : RulerGrid.rulerDown);
    const bool numbers = scale.Pixels(10 * unit) / 10 >= NUMBER_MIN_PIXELS;
    const int first = std::max(scale.FromRuler(0), 0);
    const int last = scale.FromRuler(length);

    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    for (int p = first / page; p < pages && p * page <= last; ++p) {
        const int pageStart = p * page;
        const int pageEnd = pageStart + page;
        for (int k = 0;; ++k) {
            const double start = pageStart + k * unit;
            if (start >= pageEnd || start > last) {
                break;
            }
            const double end = start + unit;
            if (end < first) {
                continue;
            }
            for (int i = 1; i <= divisions; ++i) {
                const double at = start + i * unit / divisions;
                if (at > pageEnd) {
                    break;
                }
                Tick(dc, horizontal, scale.ToRuler(at), RulerTickHeight(i, divisions));
            }
            if (end > pageEnd) {
                Tick(dc, horizontal, scale.ToRuler(pageEnd), RULER_THICKNESS);  // the cut
            } else if (numbers) {
                UnitNumber(dc, horizontal, k + 1, scale.ToRuler(start), scale.ToRuler(end));
            }
        }
    }
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldPen);
}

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

namespace {

// Where the canvas's device 0 lies in the ruler's pixels along the ruler.
int RulerShift(HWND ruler, bool horizontal) {
    if (!Wnd || !Wnd->canvasWindow) {
        return 0;
    }
    POINT p{0, 0};
    ClientToScreen(Wnd->canvasWindow, &p);
    ScreenToClient(ruler, &p);
    return horizontal ? p.x : p.y;
}

void OnRulerPaint(HWND hwnd) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(hwnd, &paint);
    const bool horizontal = GetDlgCtrlID(hwnd) == ID_HORIZONTAL_RULER;
    RECT client{};
    GetClientRect(hwnd, &client);
    PaintRuler(dc, horizontal, horizontal ? client.right : client.bottom,
               RulerShift(hwnd, horizontal));
    EndPaint(hwnd, &paint);
    // The painting wiped the marker; draw it again so the next move's erase finds it.
    if (Wnd && Wnd->canvasWindow && (markerPoint.x || markerPoint.y)) {
        DrawMarker(Wnd->canvasWindow, hwnd, markerPoint, horizontal);
    }
}

}  // namespace

LRESULT KRV_RULER_WNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            markerPoint = POINT{};  // a new frame starts without markers
            return 0;
        case WM_PAINT:
            OnRulerPaint(hwnd);
            return 0;
        case WM_LBUTTONDOWN:
            SetCapture(hwnd);
            return 0;
        case WM_LBUTTONUP:
            ReleaseCapture();
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}
