/*
 * Paints an object list through the ordinary painters into a Windows metafile, for export or the
 * clipboard, or straight onto a DC. RenderListToMetafile does the recording for both
 * ExportMetafile and SetClipboardMetafile, and hands them a metafile they must delete or pass on.
 * Each function that prepares a DC for the canvas brackets the work with SaveDC and RestoreDC, and
 * the drawing tools are reset before the DC is restored.
 */
#include "draw/metafile.h"

#include "app/canvas.h"
#include "app/memory.h"
#include "app/objectwalk.h"
#include "app/shell.h"
#include "draw/geometry.h"
#include "draw/render.h"

#include <algorithm>
#include <cstdint>

namespace {

void DrawList(DrawContext& context, const ObjectList& list) {
    ForEachInList(list, [&context](DrawingObject& object) { DrawObject(context, object); });
}

}  // namespace

HMETAFILE RenderListToMetafile(const ObjectList& list, HDC dc, LPCSTR fileName, BOOL) {
    SaveDC(dc);
    PrepareCanvasDC(dc);
    DrawContext context;
    InitDrawContext(context, dc, CanvasDrawSettings());
    HMETAFILE metafile{};
    if (HDC meta = CreateMetaFile(fileName)) {
        context.alternateDC = meta;
        RECT bounds;
        ListBoundingRect(list, bounds);
        // Both the clipboard's picture and a file get the window of the drawing's bounds: its
        // extents are the picture's width and height, and readers place it from its origin.
        SetWindowOrg(meta, bounds.left, bounds.top);
        SetWindowExt(meta, bounds.right - bounds.left, bounds.bottom - bounds.top);
        if (Wnd) {
            SelectContextBrush(context, Wnd->whiteBrush, 0, 0, 0);
            SelectContextPen(context, Wnd->blackPen, 0, 0, 0);
        }
        DrawList(context, list);
        ResetDrawTools(context);
        // The context must stop pointing at the metafile DC before CloseMetaFile, which ends that
        // handle's life. The tools are reset first, while the DC can still be used.
        context.alternateDC = HDC{};
        metafile = CloseMetaFile(meta);
    } else {
        ResetDrawTools(context);
    }
    RestoreDC(dc, -1);
    return metafile;
}

int ExportMetafile(HWND window, const ObjectList& list, LPCSTR fileName) {
    HDC dc = GetDC(window);
    const HMETAFILE metafile = RenderListToMetafile(list, dc, fileName, FALSE);
    ReleaseDC(window, dc);
    if (!metafile) {
        return 1;
    }
    // This releases only the handle; a metafile made with a file name stays on disk.
    DeleteMetaFile(metafile);
    return 0;
}

void SetClipboardMetafile(HWND window, const ObjectList& list) {
    HDC dc = GetDC(window);
    const HMETAFILE metafile = RenderListToMetafile(list, dc, nullptr, TRUE);
    if (!metafile) {
        ReleaseDC(window, dc);
        return;
    }
    HGLOBAL block = MemAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(METAFILEPICT));
    auto* picture = block ? static_cast<METAFILEPICT*>(MemLock(block)) : nullptr;
    if (!picture) {
        MemFree(block);
        // The clipboard hasn't taken the metafile yet, so it is still ours to delete.
        DeleteMetaFile(metafile);
        ReleaseDC(window, dc);
        return;
    }
    RECT bounds;
    ListBoundingRect(list, bounds);
    SaveDC(dc);
    PrepareCanvasDC(dc);
    // The extent of a very wide drawing saturates rather than wrapping round.
    const auto extent = [](int from, int to) {
        return static_cast<std::int16_t>(std::clamp(to - from, 0, int(INT16_MAX)));
    };
    POINT size[2] = {{0, 0}, {extent(bounds.left, bounds.right), extent(bounds.top, bounds.bottom)}};
    LPtoDP(dc, size, 2);
    // Converting two corners and subtracting cancels the view's origin, leaving the size in device
    // pixels.
    const double width = size[1].x - size[0].x;
    const double height = size[1].y - size[0].y;
    picture->mm = MM_ANISOTROPIC;
    // Pixels become millimetres, then hundredths. A width of 480 pixels on a display 508 mm and
    // 1920 pixels wide gives 480 * 508 / 1920 * 100 = 12700. The width is a double, so the
    // division doesn't truncate early.
    picture->xExt = int(width * GetDeviceCaps(dc, HORZSIZE) / GetDeviceCaps(dc, HORZRES) * 100.0);
    picture->yExt = int(height * GetDeviceCaps(dc, VERTSIZE) / GetDeviceCaps(dc, VERTRES) * 100.0);
    RestoreDC(dc, -1);
    picture->hMF = metafile;
    MemUnlock(block);
    // Once the clipboard accepts the block, the system owns it and the metafile inside, so neither
    // is freed here.
    SetClipboardData(CF_METAFILEPICT, block);
    ReleaseDC(window, dc);
}

int PaintClipboardPicture(const ObjectList& list, HDC dc) {
    SaveDC(dc);
    PrepareCanvasDC(dc);
    DrawContext context;
    InitDrawContext(context, dc, CanvasDrawSettings());
    DrawList(context, list);
    ResetDrawTools(context);
    RestoreDC(dc, -1);
    return 1;
}
