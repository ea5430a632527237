/*
 * Objects are found and selected by their rectangles, not by their shapes: a click takes the first
 * hit on a walk through the list, a band takes what lies within it. Each path that selects
 * something has the selection recompute its rectangle, and the handles are placed around that.
 * Handles and the toggle mark are drawn by inverting pixels, so the same rectangle must be
 * inverted again to remove them. Handles therefore have to be hidden before the selection's
 * rectangle changes.
 */
#include "draw/selection.h"

#include "app/objectwalk.h"
#include "draw/geometry.h"

#include <utility>
#include <vector>

namespace {

std::int16_t s16(int v) {
    return std::int16_t(v);
}

bool IsAllZero(const RECT& r) {
    return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0;
}

RECT Offset(const RECT& r, int dx, int dy) {
    return {s16(r.left + dx), s16(r.top + dy), s16(r.right + dx), s16(r.bottom + dy)};
}

bool IsSymbol(BYTE kind) {
    return kind == KIND_RECORD_SYMBOL || kind == KIND_LINK_SYMBOL || kind == KIND_FORMULA_SYMBOL;
}

// The value area of a record or formula symbol in drawing coordinates; all zero for other kinds.
RECT ValueArea(const DrawingObject& symbol) {
    RECT area{};
    if (symbol.kind == KIND_RECORD_SYMBOL) {
        area = symbol.area.record.valueArea;
    } else if (symbol.kind == KIND_FORMULA_SYMBOL) {
        area = symbol.area.formula.valueArea;
    } else {
        return area;
    }
    // A symbol outside a group has its area relative to its origin. A group member's origin is
    // relative to the group, so the top-left of its rectangle in the drawing is used instead.
    if (!symbol.parent) {
        return Offset(area, symbol.originX, symbol.originY);
    }
    RECT r;
    GetObjectRect(symbol, r);
    return Offset(area, r.left, r.top);
}

// What symbols add to the object's bounds: their value areas, the object's own or those of
// its members at any depth of nested groups and paths.
void AddValueAreas(RECT& out, const DrawingObject& object) {
    // Other kinds yield an all-zero area, which the union skips; without that, bounds would
    // stretch to the drawing's zero point.
    ForEachInGroupTree(
        object, [&out](const DrawingObject& o) { UnionRectSkipEmpty(out, out, ValueArea(o)); });
}

// True when the object is a symbol or holds one at any depth.
bool HoldsSymbol(const DrawingObject& object) {
    return AnyInGroupTree(object, [](const DrawingObject& o) { return IsSymbol(o.kind); });
}

RECT ToDevice(HDC dc, const RECT& logical) {
    POINT p[2] = {{logical.left, logical.top}, {logical.right, logical.bottom}};
    LPtoDP(dc, p, 2);
    return {p[0].x, p[0].y, p[1].x, p[1].y};
}

RECT ToLogical(HDC dc, const RECT& device) {
    POINT p[2] = {{device.left, device.top}, {device.right, device.bottom}};
    DPtoLP(dc, p, 2);
    return {p[0].x, p[0].y, p[1].x, p[1].y};
}

// The selection's elements in order.
std::vector<DrawingObject*> Elements(const SelectionList& selection) {
    std::vector<DrawingObject*> out;
    for (KcgListCursor_KcgObjectP c(selection); c.IsValid(); c = c.GetNext()) {
        if (DrawingObject* object = selection.ElementAt(c)) {
            out.push_back(object);
        }
    }
    return out;
}

// Takes the object out of the selection and derives the kind again from what is left.
void Deselect(SelectionList& selection, DrawingObject* object) {
    // The pointers are copied out before the list is emptied, and the kind is reset before the
    // first Add, so that nothing of the old mix carries over.
    std::vector<DrawingObject*> rest = Elements(selection);
    std::erase(rest, object);
    selection.Empty();
    selection.kind = SELECTION_NONE;
    for (DrawingObject* o : rest) {
        selection.Add(o);
    }
}

}  // namespace

// These bounds are for repainting and include value areas. Hit testing and band selection use
// GetObjectRect alone, so a click on a value area outside the object's rectangle does not select
// it.
RECT& GetObjectBounds(RECT& out, const DrawingObject& object) {
    RECT r;
    GetObjectRect(object, r);
    AddValueAreas(r, object);
    out = r;
    return out;
}

// PtInRect leaves out the right and bottom edges, so a vertical line at x 50 could not be hit.
// Widened to 48 and 52 it takes clicks from 48 to 51. Hit testing calls this on device units,
// which keeps the margin the same at any zoom.
RECT WidenFlatRect(RECT r) {
    if (r.left == r.right) {
        r.left = s16(r.left - 2);
        r.right = s16(r.right + 2);
    } else if (r.top == r.bottom) {
        r.top = s16(r.top - 2);
        r.bottom = s16(r.bottom + 2);
    }
    return r;
}

DrawingObject* HitTestObjects(HDC viewDC, const ObjectList& list, const DrawingObject* start,
                              POINT device) {
    // With a start object the walk begins one step past it, so a repeated click can reach an
    // object lying under the one already selected.
    DrawingObject* object = start ? start->previous : list.first;
    // The count ends the walk even if the links run in a ring, in which case the start object
    // itself is tested last.
    for (WORD i = 0; i < list.count && object; ++i, object = object->previous) {
        RECT logical;
        GetObjectRect(*object, logical);
        const RECT r = WidenFlatRect(ToDevice(viewDC, logical));
        if (PtInRect(&r, device)) {
            return object;
        }
    }
    return nullptr;
}

int PickObjectAtPoint(HDC viewDC, const ObjectList& list, SelectionList& selection, POINT anchor) {
    // The first selected object is needed as the starting point, so the hit test must run before
    // Clear. A click that hits nothing leaves the selection empty.
    DrawingObject* hit = HitTestObjects(viewDC, list, selection.GetFirst(), anchor);
    selection.Clear();
    if (!hit) {
        return 0;
    }
    selection.Add(hit);
    selection.ComputeRect();
    return 1;
}

int ToggleObjectSelection(HDC viewDC, const ObjectList& list, SelectionList& selection,
                          POINT anchor, RECT& markRect) {
    if (selection.kind == SELECTION_NONE) {
        return 1;
    }
    // No start object is given here, so of overlapping objects the same one is hit on each click
    // and can be toggled on and off.
    DrawingObject* hit = HitTestObjects(viewDC, list, nullptr, anchor);
    if (!hit) {
        return 1;
    }
    RECT r;
    GetObjectRect(*hit, r);
    if (selection.IsSelected(hit)) {
        KcgListCursor_KcgObjectP last = KcgListCursor_KcgObjectP(selection).GetTail();
        // The mark belongs to the object added last. Removing that one inverts its mark away;
        // removing an earlier one leaves the mark alone.
        if (selection.ElementAt(last) == hit) {
            if (!IsRectEmpty(&markRect)) {
                InvertRect(viewDC, &markRect);
            }
            markRect = RECT{};
        }
        Deselect(selection, hit);
    } else {
        // With nothing selected, an older mark is forgotten without being inverted, so the new
        // object starts afresh.
        if (selection.GetLength() == 0) {
            markRect = RECT{};
        }
        selection.Add(hit);
        // The former mark is inverted back before the new one is made, leaving one marked object
        // at a time.
        if (!IsRectEmpty(&markRect)) {
            InvertRect(viewDC, &markRect);
        }
        InvertRect(viewDC, &r);
        markRect = r;
    }
    selection.ComputeRect();
    return 1;
}

int SelectInRect(HDC viewDC, const RECT& device, const ObjectList& list, SelectionList& selection,
                 bool all) {
    selection.Clear();
    // Object rectangles are logical, so the band is converted once instead of converting each
    // object. Its corners must come out in order, as PtInRect finds no point in a rectangle with
    // swapped sides.
    const RECT band = all ? RECT{} : ToLogical(viewDC, device);
    ForEachInList(list, [&](DrawingObject& object) {
        RECT r;
        GetObjectRect(object, r);
        if (all ||
            (PtInRect(&band, POINT{r.left, r.top}) && PtInRect(&band, POINT{r.right, r.bottom}))) {
            selection.Add(&object);
        }
    });
    selection.ComputeRect();
    return int(selection.GetLength());
}

BOOL DrawSelectionHandles(HWND canvas, HDC viewDC, const RECT& logical,
                          SelectionHandleRects& handles) {
    // An all-zero rectangle stands for no selection; the 0 returned keeps ShowSelectionHandles
    // from setting its flag.
    if (IsAllZero(logical)) {
        return 0;
    }
    RECT d = ToDevice(viewDC, logical);
    RECT pending{};
    // Inverting while a repaint is pending would leave handles half painted over, and the next
    // inversion would then leave traces. The area is invalidated instead, with a margin for the
    // handles that lie outside the rectangle. This still returns 1, but the handle rectangles are
    // not updated.
    if (canvas && GetUpdateRect(canvas, &pending, FALSE) && !IsRectEmpty(&pending)) {
        RECT around = d;
        InflateRect(&around, 12, 12);
        InvalidateRect(canvas, &around, TRUE);
        return 1;
    }
    if (d.right < d.left) {
        std::swap(d.left, d.right);
        std::swap(d.top, d.bottom);
    }
    constexpr int s = SELECTION_HANDLE_SIZE;
    // Corner handles lie wholly outside the rectangle. Halving before adding keeps the middle from
    // overflowing when both edges are large.
    const int xs[3] = {d.left - s, d.left / 2 + d.right / 2 - s / 2, d.right};
    const int ys[3] = {d.top - s, d.top / 2 + d.bottom / 2 - s / 2, d.bottom};
    // Column and row of each handle, clockwise from the top left.
    constexpr int at[SELECTION_HANDLE_COUNT][2] = {{0, 0}, {1, 0}, {2, 0}, {2, 1},
                                                   {2, 2}, {1, 2}, {0, 2}, {0, 1}};
    for (int i = 0; i < SELECTION_HANDLE_COUNT; ++i) {
        const int x = xs[at[i][0]], y = ys[at[i][1]];
        handles[i] = {s16(x), s16(y), s16(x + s), s16(y + s)};
    }
    SaveDC(viewDC);
    // The handle rectangles are in pixels, so mapping and origins are reset for the drawing;
    // RestoreDC brings the view's own back.
    SetMapMode(viewDC, MM_TEXT);
    SetWindowOrg(viewDC, 0, 0);
    SetViewportOrg(viewDC, 0, 0);
    SelectObject(viewDC, GetStockObject(NULL_PEN));
    SelectObject(viewDC, GetStockObject(WHITE_BRUSH));
    SetBkMode(viewDC, OPAQUE);
    // R2_NOT inverts what is on the screen whatever the brush, so a second call with the same
    // rectangle removes the handles.
    SetROP2(viewDC, R2_NOT);
    for (const RECT& h : handles) {
        Rectangle(viewDC, h.left, h.top, h.right, h.bottom);
    }
    RestoreDC(viewDC, -1);
    return 1;
}

void ShowSelectionHandles(HWND canvas, HDC viewDC, SelectionList& selection,
                          SelectionHandleRects& handles) {
    // Drawing twice would erase the handles, so the flag has to agree with what is on the screen.
    if (selection.handlesShown || selection.GetLength() == 0) {
        return;
    }
    if (DrawSelectionHandles(canvas, viewDC, selection.rect, handles)) {
        selection.handlesShown = 1;
    }
}

void HideSelectionHandles(HWND canvas, HDC viewDC, SelectionList& selection,
                          SelectionHandleRects& handles) {
    if (!selection.handlesShown) {
        return;
    }
    // The same call that showed the handles takes them away, provided the rectangle has not
    // changed since.
    DrawSelectionHandles(canvas, viewDC, selection.rect, handles);
    selection.handlesShown = 0;
}

int SelectionBounds(const SelectionList& selection, RECT& out, RECT& symbolRect) {
    // Only the first result is cleared. The symbol rectangle is added to, so the caller sets its
    // starting value.
    out = RECT{};
    int holdsSymbol = 0;
    for (const DrawingObject* object : Elements(selection)) {
        RECT r;
        GetObjectRect(*object, r);
        UnionRectSkipEmpty(out, out, r);
        // Groups and paths count here even when they hold no symbol; the return value tells
        // whether a symbol was found at any depth.
        if (IsSymbol(object->kind) || IsGroupOrPath(object->kind)) {
            RECT bounds;
            UnionRectSkipEmpty(symbolRect, symbolRect, GetObjectBounds(bounds, *object));
        }
        if (HoldsSymbol(*object)) {
            holdsSymbol = 1;
        }
    }
    return holdsSymbol;
}

DrawingObject* OutermostGroupIfUnselected(DrawingObject& object, const SelectionList& selection) {
    // An object without a parent is its own outermost group, so it is returned itself unless it is
    // already selected.
    DrawingObject* outer = &object;
    while (outer->parent) {
        outer = outer->parent;
    }
    return selection.IsSelected(outer) ? nullptr : outer;
}
