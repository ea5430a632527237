// The view history: sixteen saved views of the canvas (entry 0 the base view) with the current
// index, the zoom rectangle of the next push and the limits of a view's extent. The history and
// its index live at fixed places (Views, ViewIndex in shell.h) for the whole run, because the
// document keeps pointers to them.
#pragma once

#include <kstore/drawing.h>
#include <windows.h>

inline constexpr int BASE_WINDOW_EXTENT_X = 2820;
inline constexpr int BASE_WINDOW_EXTENT_Y = 1650;
inline constexpr int BASE_VIEWPORT_EXTENT = 525;
inline constexpr int MIN_EXTENT_X = 88;
inline constexpr int MIN_EXTENT_Y = 51;

enum ViewMode { VIEW_ZOOM = 0, VIEW_PAGE = 1, VIEW_WHOLE = 2 };

// Flags of ZoomLimits: the view can still be reduced (zoomed out), or enlarged (zoomed in).
inline constexpr int ZOOM_CAN_REDUCE = 1;
inline constexpr int ZOOM_CAN_ENLARGE = 2;

// The page geometry the printing keeps: one page's logical size and the pages across and down.
struct PageGeometry {
    int width = 0;
    int height = 0;
    int across = 6;
    int down = 4;
};
extern PageGeometry Page;
void SetPageSize(int width, int height);

extern RECT ZoomRect;
extern WORD PageViewFlag;

// Base view, index 0; both frame scroll ranges 0-1000; with `update` the boxes are re-placed.
void ViewReset(bool update);
// The same after a drawing was closed.
inline void ResetViewHistory() {
    ViewReset(true);
}
void ViewPush(bool actual, ViewMode mode);
void ViewPrevious();
int ZoomLimits(int width, int height, int* outWidth = nullptr, int* outHeight = nullptr);
void ZoomFixApply(int a, int b);
void ViewAll(HWND hwnd);
void ViewUsed(HWND hwnd);
void ViewPage(HWND hwnd);
void ApplyViewToDC(HDC dc, int index);
void ApplyWindowOrgExt(HDC dc);
void GetViewOrigin(int& x, int& y);
void SetViewOrigin(int x, int y);
BOOL IsViewZoomed();
void SaveViewRecord(STR_ZOOM* record);
void RestoreViewRecord(const STR_ZOOM* record);
void UpdateScrollBars();
// Converts the logical rectangle to device units under the current view on the window's DC,
// inflates it by 1 and invalidates it with erasing.
void InvalidateLogicalRect(HWND window, const RECT& rect);
