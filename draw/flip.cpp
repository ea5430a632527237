/*
 * Mirrors drawing objects by rewriting their stored geometry. FlipSelection sends a lone object
 * straight to FlipObject and several to FlipObjectInBox, which reflects each rectangle in a shared
 * box before it calls FlipObject. For groups, paths and some symbols FlipObject passes the members
 * back to FlipObjectInBox, so nesting is handled by recursion. Points are relative to the origin,
 * so negating them has to go together with moving the origin to the opposite edge.
 */
#include "draw/flip.h"

#include <kstore/kstore.h>

#include <utility>
#include <vector>

#include "app/adapter.h"
#include "app/document.h"
#include "app/objectwalk.h"
#include "app/shell.h"
#include "app/undo.h"
#include "app/view.h"
#include "draw/curves.h"
#include "draw/geometry.h"
#include "draw/transform.h"

namespace {

std::int16_t s16(int v) {
    return static_cast<std::int16_t>(v);
}

void Mirror(POINT& p, bool horizontal) {
    (horizontal ? p.x : p.y) = s16(-(horizontal ? p.x : p.y));
}

void MirrorMembers(DrawingObject& group, bool horizontal) {
    ObjectList* members = group.Members();
    if (!members || !members->first) {
        return;
    }
    RECT box;
    if (group.angle == 90 || group.angle == 270) {
        UnrotatedRect(box, group);
        OffsetRect(&box, -box.left, -box.top);
    } else {
        // Members are placed relative to the group's origin, so the box must be too: left 100,
        // right 300, origin 100 and no stretch give 0 to 200.
        box = {s16(group.rect.left - group.originX), s16(group.rect.top - group.originY),
               s16(group.rect.right + group.stretchX - group.originX),
               s16(group.rect.bottom + group.stretchY - group.originY)};
    }
    ForEachInList(*members,
                  [&](DrawingObject& member) { FlipObjectInBox(member, box, horizontal); });
}

}  // namespace

bool FlipObject(DrawingObject& o, bool horizontal) {
    if (o.kind == KIND_BITMAP) {
        return false;
    }
    // For an object turned by a quarter, the page's horizontal axis is its own vertical one, and
    // its points are stored unturned.
    if (o.angle == 90 || o.angle == 270) {
        horizontal = !horizontal;
    }
    if (MapGeometryPoints(o, [horizontal](POINT& p) { Mirror(p, horizontal); })) {
        if (o.kind == KIND_ARC || o.kind == KIND_PIE || o.kind == KIND_CHORD ||
            o.kind == KIND_ARC_REVERSED) {
            // A mirror turns the direction of the sweep; the box's mirrored edges trade places.
            RECT& box = o.area.arc.ellipse;
            std::swap(o.area.arc.start, o.area.arc.end);
            // Negation turns edges 10 and 40 into -10 and -40; exchanging them keeps left below
            // right.
            if (horizontal) {
                std::swap(box.left, box.right);
            } else {
                std::swap(box.top, box.bottom);
            }
        }
    }
    switch (o.kind) {
        case KIND_GROUP:
        case KIND_CLOSED_PATH:
        case KIND_OPEN_PATH:
        case KIND_LINK_SYMBOL:  // made as a group, its members are placed from its origin
        case KIND_FORMULA_SYMBOL:
            MirrorMembers(o, horizontal);
            return true;
        case KIND_RECORD_SYMBOL:
            // Template members can be shared between symbols, so the mirror is kept as a bit,
            // which the same flip clears again.
            o.area.record.flip ^= horizontal ? 2 : 1;
            if (CurrentDocument && o.area.record.record) {
                CurrentDocument->SymbolGeometryChanged(o.area.record.record->table,
                                                       o.area.record.record);
            }
            return true;
        case KIND_ELLIPSE:
        case KIND_RECTANGLE:
        case KIND_ROUND_RECTANGLE: {
            WORD& value = horizontal ? o.area.box.unused5 : o.area.box.unused7;
            // Negated as a signed number: 5 becomes 0xFFFB, and a second flip brings back 5.
            value = WORD(-std::int16_t(value));
            break;
        }
        default:
            break;
    }
    if (horizontal) {
        // With edges 100 and 300 the origin goes from 100 to 300, and the next flip takes it back.
        o.originX = o.originX == o.rect.left ? o.rect.right : o.rect.left;
        o.centerX = s16(-o.centerX);
    } else {
        o.originY = o.originY == o.rect.top ? o.rect.bottom : o.rect.top;
        o.centerY = s16(-o.centerY);
    }
    return true;
}

bool FlipObjectInBox(DrawingObject& o, const RECT& box, bool horizontal) {
    // Noted before the rectangle changes: the points are not mirrored yet, so the origin first
    // returns to the same side and FlipObject then moves it across.
    const bool onRight = o.originX != o.rect.left;
    const bool onBottom = o.originY != o.rect.top;
    const RECT r = o.rect;
    if (horizontal) {
        o.rect.left = s16(box.left + box.right - r.right);
        o.rect.right = s16(box.left + box.right - r.left);
    } else {
        o.rect.top = s16(box.top + box.bottom - r.bottom);
        o.rect.bottom = s16(box.top + box.bottom - r.top);
    }
    o.originX = o.rect.left;
    o.originY = o.rect.top;
    if (o.kind != KIND_BITMAP) {
        if (onRight) {
            o.originX = o.rect.right;
        }
        if (onBottom) {
            o.originY = o.rect.bottom;
        }
    }
    return FlipObject(o, horizontal);
}

void FlipSelection(bool horizontal) {
    UndoData undo;
    undo.direction = horizontal ? 1 : 0;
    RecordUndo(UNDO_FLIP, undo);
    SelectionList* selection = GetSelection();
    if (!selection || selection->GetLength() == 0) {
        return;
    }
    // Taken before anything moves. Mirroring inside this rectangle does not leave it, so one
    // repaint covers the old and new places.
    const RECT r = GetSelectionRect();
    HideSelectionHandles();
    if (CurrentDocument) {
        CurrentDocument->BeginChange();
    }
    HWND canvas = Wnd ? Wnd->canvasWindow : HWND{};
    if (selection->GetLength() < 2) {
        if (DrawingObject* first = selection->GetFirst(); first && FlipObject(*first, horizontal)) {
            InvalidateLogicalRect(canvas, r);
        }
    } else {
        for (KcgListCursor_KcgObjectP c(*selection); c.IsValid(); c = c.GetNext()) {
            if (DrawingObject* object = selection->ElementAt(c)) {
                FlipObjectInBox(*object, r, horizontal);
            }
        }
        InvalidateLogicalRect(canvas, r);
    }
    if (CurrentDocument) {
        CurrentDocument->EndChange();
    }
}
