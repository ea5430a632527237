/*
 * Keeps the stack of views, each an origin and an extent that map drawing units to canvas pixels,
 * and applies the current one to device contexts. ViewAll, ViewUsed and ViewPage put the wanted
 * area in `ZoomRect` and then call ViewPush, which limits its size and adds a view; ViewPrevious
 * steps back. `ViewIndex` selects the current entry, and entry 0 is the base view. Changing the
 * origin alone neither redraws nor moves the scroll bars, so callers of SetViewOrigin must see to
 * both.
 */
#include "app/view.h"

#include <algorithm>

#include "app/grid.h"
#include "app/shell.h"
#include "draw/geometry.h"
#include "resources/korva_ids.h"

PageGeometry Page;
// Input to ViewPush in drawing units; it has to be set before a push with `actual` false.
RECT ZoomRect{};
WORD PageViewFlag = 0;

namespace {

// Returns a reference into the stack, picked by `ViewIndex` at the time of the call. After a push
// or a step back it no longer denotes the current view.
STR_ZOOM& Current() {
    return Views.views[ViewIndex];
}

STR_ZOOM BaseView() {
    STR_ZOOM view{};
    view.windowExtX = BASE_WINDOW_EXTENT_X;
    view.windowExtY = BASE_WINDOW_EXTENT_Y;
    view.viewportExtX = BASE_VIEWPORT_EXTENT;
    view.viewportExtY = BASE_VIEWPORT_EXTENT;
    return view;
}

void CheckPageItem(bool checked) {
    if (Wnd && Wnd->frameWindow) {
        CheckMenuItem(GetMenu(Wnd->frameWindow), IDM_VIEW_PAGE,
                      MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
    }
}

// The vertical ruler's visibility decides for both rulers, which are treated as a pair.
void InvalidateViews() {
    if (!Wnd) {
        return;
    }
    InvalidateRect(Wnd->canvasWindow, nullptr, TRUE);
    if (Wnd->verticalRuler && IsWindowVisible(Wnd->verticalRuler)) {
        InvalidateRect(Wnd->verticalRuler, nullptr, TRUE);
        InvalidateRect(Wnd->horizontalRuler, nullptr, TRUE);
    }
}

int DrawingWidth() {
    return Page.across * Page.width;
}
int DrawingHeight() {
    return Page.down * Page.height;
}

}  // namespace

void SetPageSize(int width, int height) {
    Page.width = width;
    Page.height = height;
}

// Earlier views are dropped just by setting the index to 0; their entries stay in the array until
// they are overwritten.
void ViewReset(bool update) {
    Views.views[0] = BaseView();
    ViewIndex = 0;
    if (Wnd && Wnd->frameWindow) {
        SetScrollRange(Wnd->frameWindow, SB_HORZ, 0, 1000, FALSE);
        SetScrollRange(Wnd->frameWindow, SB_VERT, 0, 1000, FALSE);
        if (update) {
            UpdateScrollBars();
        }
    }
}

// Tells which zoom directions are still open and, if both out pointers are given, returns the size
// held within limits. A smaller extent shows less of the drawing at a larger scale, so the minimum
// extent ends enlarging and the full drawing ends reducing. The flags come from the requested
// size, not the limited one. The lower limit is applied last and wins if the drawing is smaller
// than it.
int ZoomLimits(int width, int height, int* outWidth, int* outHeight) {
    const auto w16 = static_cast<std::int16_t>(width);
    const auto h16 = static_cast<std::int16_t>(height);
    const int maxW = DrawingWidth();
    const int maxH = DrawingHeight();
    int flags =
        (w16 == maxW || h16 == maxH) ? ZOOM_CAN_ENLARGE : ZOOM_CAN_REDUCE | ZOOM_CAN_ENLARGE;
    if (w16 == MIN_EXTENT_X || h16 == MIN_EXTENT_Y) {
        flags &= ~ZOOM_CAN_ENLARGE;
    }
    if (outWidth && outHeight) {
        int w = std::min<int>(w16, maxW);
        int h = std::min<int>(h16, maxH);
        *outWidth = w < MIN_EXTENT_X + 1 ? MIN_EXTENT_X : w;
        *outHeight = h < MIN_EXTENT_Y + 1 ? MIN_EXTENT_Y : h;
    }
    return flags;
}

void ViewPush(bool actual, ViewMode mode) {
    PageViewFlag = mode == VIEW_PAGE ? 1 : 0;
    CheckPageItem(false);
    // Copied by value, because the step below changes which entry is current or shifts the
    // entries.
    const STR_ZOOM copy = Current();
    if (ViewIndex < VIEW_HISTORY_SIZE - 1) {
        ++ViewIndex;
    } else {
        // With the stack full, the oldest view above the base is dropped and the rest move down
        // one. Entry 0 is untouched, so stepping back still ends at the base view.
        std::copy(Views.views + 2, Views.views + VIEW_HISTORY_SIZE, Views.views + 1);
    }
    STR_ZOOM view = copy;
    // Actual size resets only the extents; the origin copied from the previous view stays, so the
    // same corner remains in sight.
    if (actual) {
        view.windowExtX = BASE_WINDOW_EXTENT_X;
        view.windowExtY = BASE_WINDOW_EXTENT_Y;
    } else {
        int w = 0;
        int h = 0;
        ZoomLimits(ZoomRect.right - ZoomRect.left, ZoomRect.bottom - ZoomRect.top, &w, &h);
        view.windowOrgX = ZoomRect.left;
        view.windowOrgY = ZoomRect.top;
        view.windowExtX = static_cast<std::int16_t>(w);
        view.windowExtY = static_cast<std::int16_t>(h);
    }
    view.viewportOrgX = 0;
    view.viewportOrgY = 0;
    // A plain zoom uses the fixed base viewport. The other modes stretch the area over the client
    // area, so their scale depends on the window's size at the time of the push.
    if (mode == VIEW_ZOOM) {
        view.viewportExtX = BASE_VIEWPORT_EXTENT;
        view.viewportExtY = BASE_VIEWPORT_EXTENT;
    } else {
        RECT client{};
        if (Wnd) {
            GetClientRect(Wnd->canvasWindow, &client);
        }
        view.viewportExtX = static_cast<std::int16_t>(client.right);
        view.viewportExtY = static_cast<std::int16_t>(client.bottom);
    }
    Current() = view;
    InvalidateViews();
    UpdateScrollBars();
}

void ViewPrevious() {
    PageViewFlag = 0;
    CheckPageItem(false);
    if (ViewIndex == 0) {
        return;
    }
    --ViewIndex;
    UpdateScrollBars();
    InvalidateViews();
}

// Works out a `ZoomRect` scaled by a/b around the centre of the current view, without pushing it.
// With origin 200, extent 1000 and 1/2, the width is 500 and the left edge 200 + (1000 - 500) / 2
// = 450, if the limits allow it. Multiplying before dividing keeps the integer fraction from
// becoming 0.
void ZoomFixApply(int a, int b) {
    const STR_ZOOM& view = Current();
    const int ex = view.windowExtX;
    const int ey = view.windowExtY;
    int w = 0;
    int h = 0;
    ZoomLimits(ex * a / b, ey * a / b, &w, &h);
    auto left = static_cast<std::int16_t>(view.windowOrgX + (ex - w) / 2);
    auto top = static_cast<std::int16_t>(view.windowOrgY + (ey - h) / 2);
    // A negative edge is moved to 0 and the far edge is computed from it, so the area shifts
    // instead of shrinking.
    left = std::max<std::int16_t>(left, 0);
    top = std::max<std::int16_t>(top, 0);
    ZoomRect =
        RECT{left, top, static_cast<std::int16_t>(left + w), static_cast<std::int16_t>(top + h)};
}

void ViewAll(HWND) {
    ZoomRect = RECT{0, 0, static_cast<std::int16_t>(DrawingWidth()),
                    static_cast<std::int16_t>(DrawingHeight())};
    ViewPush(false, VIEW_WHOLE);
}

void ViewUsed(HWND) {
    RECT used{};
    ListBoundingRect(Wnd->objects, used);
    if (Page.width <= 0 || Page.height <= 0) {
        return;
    }
    // Widens the used area to whole pages, ignoring the last 10 units. At a page width of 800, a
    // right edge of 1605 becomes 1595, and 1595 / 800 + 1 = 2 pages, or 1600; without the
    // allowance it would take in a third page.
    const int right = used.right > 10 ? used.right - 10 : 0;
    const int bottom = used.bottom > 10 ? used.bottom - 10 : 0;
    ZoomRect.left = static_cast<std::int16_t>(used.left / Page.width * Page.width);
    ZoomRect.top = static_cast<std::int16_t>(used.top / Page.height * Page.height);
    ZoomRect.right = static_cast<std::int16_t>((right / Page.width + 1) * Page.width);
    ZoomRect.bottom = static_cast<std::int16_t>((bottom / Page.height + 1) * Page.height);
    ViewPush(false, VIEW_ZOOM);
}

void ViewPage(HWND) {
    if (Page.width <= 0 || Page.height <= 0) {
        return;
    }
    const STR_ZOOM& view = Current();
    // Integer division finds the page holding the view's left edge: at width 800, origin 1900
    // gives 2 * 800 = 1600.
    const int left = view.windowOrgX / Page.width * Page.width;
    const int top = view.windowOrgY / Page.height * Page.height;
    ZoomRect = RECT{static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
                    static_cast<std::int16_t>(left + Page.width),
                    static_cast<std::int16_t>(top + Page.height)};
    ViewPush(false, VIEW_PAGE);
    // Has to follow ViewPush, which unchecks the menu item on every push.
    CheckPageItem(true);
}

void ApplyViewToDC(HDC dc, int index) {
    const STR_ZOOM& view = Views.views[index];
    // The extents set below take effect only in a mapping mode that allows free scaling, so the
    // mode comes first.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetViewportExt(dc, view.viewportExtX, view.viewportExtY);
    SetWindowOrg(dc, view.windowOrgX, view.windowOrgY);
    SetWindowExt(dc, view.windowExtX, view.windowExtY);
    SetViewportOrg(dc, view.viewportOrgX, view.viewportOrgY);
}

void ApplyWindowOrgExt(HDC dc) {
    const STR_ZOOM& view = Current();
    SetWindowOrg(dc, view.windowOrgX, view.windowOrgY);
    SetWindowExt(dc, view.windowExtX, view.windowExtY);
}

void GetViewOrigin(int& x, int& y) {
    x = Current().windowOrgX;
    y = Current().windowOrgY;
}

void SetViewOrigin(int x, int y) {
    Current().windowOrgX = static_cast<std::int16_t>(x);
    Current().windowOrgY = static_cast<std::int16_t>(y);
}

// Compares extents only, so a base view that has merely been scrolled does not count as zoomed.
BOOL IsViewZoomed() {
    const STR_ZOOM& view = Current();
    return view.windowExtX != BASE_WINDOW_EXTENT_X || view.windowExtY != BASE_WINDOW_EXTENT_Y ||
           view.viewportExtX != BASE_VIEWPORT_EXTENT || view.viewportExtY != BASE_VIEWPORT_EXTENT;
}

void SaveViewRecord(STR_ZOOM* record) {
    if (record) {
        *record = Current();
    }
}

void RestoreViewRecord(const STR_ZOOM* record) {
    if (record) {
        // The record goes in just above the base view, so ViewPrevious leads from it to entry 0.
        // Nothing is redrawn here.
        Views.views[1] = *record;
        ViewIndex = 1;
    }
}

void UpdateScrollBars() {
    int x = 0;
    int y = 0;
    GetViewOrigin(x, y);
    SetScrollPositions(SB_HORZ, x, VisibleExtent(0), true);
    SetScrollPositions(SB_VERT, y, VisibleExtent(1), true);
}

void InvalidateLogicalRect(HWND window, const RECT& rect) {
    HDC dc = GetDC(window);
    ApplyViewToDC(dc, ViewIndex);
    POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    LPtoDP(dc, corners, 2);
    ReleaseDC(window, dc);
    RECT device{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    // One pixel more on each side covers rounding in the conversion and edges drawn on the border
    // itself.
    InflateRect(&device, 1, 1);
    InvalidateRect(window, &device, TRUE);
}
