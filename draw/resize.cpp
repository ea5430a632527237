/*
 * Dragging and final resizing are two separate paths that share a handle numbering. During a drag,
 * TrackResize changes only the caller's box and an outline on the screen; the outline is drawn by
 * inversion, so the box passed in has to be the one drawn last. At the end, ResizeSelection
 * describes the whole change as one group-shaped object and hands it to ScaleObjectToBox for each
 * selected object. That moves the object, then lets ApplyParentStretch do the stretching, so undo
 * must be recorded before the first object is touched.
 */
#include "draw/resize.h"

#include <kstore/kstore.h>

#include <cstdlib>

#include "app/adapter.h"
#include "app/canvas.h"
#include "app/document.h"
#include "app/shell.h"
#include "app/status.h"
#include "app/undo.h"
#include "app/view.h"
#include "draw/geometry.h"
#include "draw/selection.h"
#include "draw/transform.h"
#include "draw/values.h"

namespace {

std::int16_t s16(int v) {
    return static_cast<std::int16_t>(v);
}

int SignOf(int v) {
    return v < 0 ? -1 : 1;
}

// The box's outline in device units: a line when it is flat, else a rectangle.
void DrawBoxOutline(HDC deviceDC, const RECT& device) {
    // Tested in device units, because a box that still has some logical width can come out zero
    // pixels wide at a small scale.
    if (device.left == device.right || device.top == device.bottom) {
        MoveTo(deviceDC, device.left, device.top);
        LineTo(deviceDC, device.right, device.bottom);
    } else {
        Rectangle(deviceDC, device.left, device.top, device.right, device.bottom);
    }
}

RECT ToDevice(HDC viewDC, const RECT& logical) {
    POINT p[2] = {{logical.left, logical.top}, {logical.right, logical.bottom}};
    LPtoDP(viewDC, p, 2);
    return {p[0].x, p[0].y, p[1].x, p[1].y};  // corners as they are
}

bool IsCorner(int handle) {
    return handle == 0 || handle == 2 || handle == 4 || handle == 6;
}

}  // namespace

int HandleEdges(int handle) {
    static constexpr int edges[8] = {
        EDGE_LEFT | EDGE_TOP,     EDGE_TOP,    EDGE_RIGHT | EDGE_TOP,   EDGE_RIGHT,
        EDGE_RIGHT | EDGE_BOTTOM, EDGE_BOTTOM, EDGE_LEFT | EDGE_BOTTOM, EDGE_LEFT};
    return handle >= 0 && handle < 8 ? edges[handle] : 0;
}

void KeepAspectRatio(int x1, int y1, int x2, int y2, RECT& box, int handle) {
    if (!IsCorner(handle)) {
        return;
    }
    // A zero side counts as 1, which keeps the two divisions below defined.
    const long w0 = std::abs(x2 - x1) ? std::abs(x2 - x1) : 1;
    const long h0 = std::abs(y2 - y1) ? std::abs(y2 - y1) : 1;
    // The sign of each side is kept apart from its length, so a box dragged past its opposite
    // corner stays on that side. A zero side counts as positive.
    const int sx = SignOf(box.right - box.left), sy = SignOf(box.bottom - box.top);
    const long w = std::abs(box.right - box.left), h = std::abs(box.bottom - box.top);
    const long hFromW = w * h0 / w0;
    const long wFromH = h * w0 / h0;
    // The full height is used unless the width it asks for is too large. With proportions 100 by
    // 50 and a box of 80 by 60, the height asks for a width of 120, so the width wins and the
    // result is 80 by 40. A box of 200 by 60 becomes 120 by 60.
    long width = wFromH, height = h;
    if (w < wFromH && hFromW < h) {
        width = w;
        height = hFromW;
    }
    // The corner opposite the handle stays.
    const int dw = int(width) * sx, dh = int(height) * sy;
    const int edges = HandleEdges(handle);
    if (edges & EDGE_LEFT) {
        box.left = s16(box.right - dw);
    } else {
        box.right = s16(box.left + dw);
    }
    if (edges & EDGE_TOP) {
        box.top = s16(box.bottom - dh);
    } else {
        box.bottom = s16(box.top + dh);
    }
}

int TrackResize(HWND, int handle, RECT& box, POINT mouse, bool eraseOnly) {
    // The view DC serves only to convert logical corners; the outline itself is drawn through the
    // second DC in pixels.
    const CanvasDC view(ViewIndex);
    const CanvasDC device;
    SaveDC(device);
    SelectObject(device, Wnd->dottedPen ? HGDIOBJ(Wnd->dottedPen) : GetStockObject(BLACK_PEN));
    SelectObject(device, Wnd->hollowBrush ? HGDIOBJ(Wnd->hollowBrush) : GetStockObject(NULL_BRUSH));
    // Under this mix mode, drawing the same outline twice gives back the pixels beneath it, so the
    // first call below erases and the last one draws.
    SetROP2(device, R2_NOTXORPEN);
    DrawBoxOutline(device, ToDevice(view, box));
    if (!eraseOnly) {
        const int edges = HandleEdges(handle);
        if (edges & EDGE_LEFT) {
            box.left = mouse.x;
        }
        if (edges & EDGE_TOP) {
            box.top = mouse.y;
        }
        if (edges & EDGE_RIGHT) {
            box.right = mouse.x;
        }
        if (edges & EDGE_BOTTOM) {
            box.bottom = mouse.y;
        }
        // Proportions come from the stored selection rectangle and not from the dragged box, so
        // rounding does not build up from one mouse move to the next.
        const RECT stored = GetSelectionRect();
        if (IsCorner(handle) && stored.left != stored.right && stored.top != stored.bottom) {
            KeepAspectRatio(stored.left, stored.top, stored.right, stored.bottom, box, handle);
        }
        RECT size;
        // Only the copy is put in order. The box may keep its sides swapped, so that the handle
        // goes on moving the same edge after crossing the opposite one.
        NormalizeRect(size, box);
        StatusBarShowSelection(size);
        DrawBoxOutline(device, ToDevice(view, box));
    }
    RestoreDC(device, -1);
    return 1;
}

void ScaleObjectToBox(const DrawingObject& scaling, DrawingObject& object, const RECT& oldBox,
                      const RECT& newBox) {
    if (object.kind == KIND_RECORD_SYMBOL && CurrentDocument && object.area.record.record) {
        CurrentDocument->SymbolGeometryChanged(object.area.record.record->table,
                                               object.area.record.record);
    }
    // Taking a Based On look off and putting it back comes with the conditions of the data
    // tools, a formula symbol's text layout with its formula symbols.
    const int dx = newBox.left - oldBox.left, dy = newBox.top - oldBox.top;
    // The move comes before the stretch: the scaling rectangle is the new box, so the object must
    // first stand to its top-left as it stood to the old one's.
    object.originX = s16(object.originX + dx);
    object.originY = s16(object.originY + dy);
    OffsetRect(&object.rect, dx, dy);
    ApplyParentStretch(object, scaling);
    // Value lines are laid out last, from the rectangle the stretch has left.
    if (object.kind == KIND_RECORD_SYMBOL) {
        LayoutRecordValues(object);
    }
}

RECT& ResizeSelection(RECT& out, const RECT& oldBox, const RECT& newBox) {
    // The union of the boxes is set before the early return, so the result is usable even with
    // nothing selected.
    UnionRectSkipEmpty(out, oldBox, newBox);
    SelectionList* selection = GetSelection();
    if (!selection || selection->GetLength() == 0) {
        return out;
    }
    UndoData undo;
    undo.rect = oldBox;
    RecordUndo(UNDO_RESIZE, undo);
    DrawingObject scaling;
    scaling.kind = KIND_GROUP;
    scaling.rect = newBox;
    // Deltas are natural size less shown size. Going from 100 wide to 150 gives -50, and 150 + -50
    // leads back to the natural 100.
    scaling.stretchX = s16((oldBox.right - oldBox.left) - (newBox.right - newBox.left));
    scaling.stretchY = s16((oldBox.bottom - oldBox.top) - (newBox.bottom - newBox.top));
    for (KcgListCursor_KcgObjectP c(*selection); c.IsValid(); c = c.GetNext()) {
        DrawingObject* object = selection->ElementAt(c);
        if (!object) {
            continue;
        }
        // Bounds are taken before and after the change, as value areas can reach outside both
        // boxes.
        RECT bounds;
        UnionRectSkipEmpty(out, out, GetObjectBounds(bounds, *object));
        ScaleObjectToBox(scaling, *object, oldBox, newBox);
        UnionRectSkipEmpty(out, out, GetObjectBounds(bounds, *object));
    }
    return out;
}
