// The canvas window: the drawing shown under the current view. The drawing tools, selection,
// scrolling and double clicks come with the editor's work.
#include "app/document.h"
#include "app/shell.h"
#include "app/view.h"
#include "draw/geometry.h"
#include "draw/render.h"

namespace {

void OnCanvasCreate(HWND hwnd) {
    Wnd->pageColor = RGB(255, 255, 255);
    Wnd->newBackground = RGB(255, 255, 255);
    Wnd->penChoice.color = 0;
    ViewReset(false);
    // The page is 8 x 10.5 inches in the drawing's units, measured under the base view.
    HDC dc = GetDC(hwnd);
    ApplyViewToDC(dc, 0);
    const int perInchX = DeviceToLogicalLength(dc, GetDeviceCaps(dc, LOGPIXELSX), 0);
    const int perInchY = DeviceToLogicalLength(dc, GetDeviceCaps(dc, LOGPIXELSY), 1);
    ReleaseDC(hwnd, dc);
    SetPageSize(8 * perInchX, static_cast<int>(10.5 * perInchY));
}

void OnCanvasPaint(HWND hwnd) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(hwnd, &paint);
    if (DocumentState != DOCUMENT_READING_OLD_FILE && Wnd->objects.first) {
        ApplyViewToDC(dc, ViewIndex);
        DrawSettings settings;
        settings.preferences = preferenceFlags;
        settings.fonts = &Fonts;
        DrawContext context;
        InitDrawContext(context, dc, settings);
        DrawingObject* object = Wnd->objects.first;
        for (WORD i = 0; i < Wnd->objects.count; ++i, object = object->next) {
            DrawObject(context, *object);
        }
        ResetDrawTools(context);
    }
    EndPaint(hwnd, &paint);
}

}  // namespace

LRESULT KRV_CLIENT_WNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            OnCanvasCreate(hwnd);
            return 0;
        case WM_PAINT:
            OnCanvasPaint(hwnd);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}
