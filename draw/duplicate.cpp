#include "draw/duplicate.h"

#include <kstore/kstore.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "app/adapter.h"
#include "app/canvas.h"
#include "app/document.h"
#include "app/grid.h"
#include "app/memory.h"
#include "app/messages.h"
#include "app/objects.h"
#include "app/objectwalk.h"
#include "app/shell.h"
#include "app/undo.h"
#include "app/view.h"
#include "data/formularecord.h"
#include "data/links.h"
#include "data/symbols.h"
#include "data/tables.h"
#include "draw/geometry.h"
#include "draw/groups.h"
#include "draw/render.h"
#include "draw/selection.h"
#include "draw/tools.h"
#include "draw/values.h"

namespace {

// The farthest the original extent test lets an array reach, and the largest logical
// coordinate a copy's offset and far edge may take.
constexpr long ARRAY_EXTENT_LIMIT = 65536;
constexpr long LOGICAL_LIMIT = 32767;

}  // namespace

// A new moveable zero-filled block holding the first `bytes` bytes of `source` (no more than
// it has), with one extra zero byte when `terminate`. 0 for a null source or when memory fails.
HGLOBAL CopyBytes(HGLOBAL source, DWORD bytes, bool terminate) {
    if (!source) {
        return HGLOBAL{};
    }
    const DWORD available = static_cast<DWORD>(GlobalSize(source));
    const DWORD taken = std::min(bytes, available);
    HGLOBAL copy = MemAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes + (terminate ? 1 : 0));
    if (!copy) {
        return HGLOBAL{};
    }
    if (taken > 0) {
        MemLockGuard from(source);
        MemLockGuard to(copy);
        if (from && to) {
            std::memcpy(to.get(), from.get(), taken);
        }
    }
    return copy;
}

// The length of the NUL-terminated text in a block (at most the block's size).
DWORD TextLength(HGLOBAL text) {
    MemLockGuard lock(text);
    if (!lock) {
        return 0;
    }
    const auto size = static_cast<std::size_t>(GlobalSize(text));
    return static_cast<DWORD>(strnlen(lock.get<const char>(), size));
}

namespace {

// Copies every member of `from` into `to` (empty at the start) with `parent` as their parent.
void CopyMembers(ObjectList& to, const ObjectList& from, DrawingObject* parent) {
    to = ObjectList{};
    DuplicateObjectList(to, from);
    SetObjectListParent(to, parent);
}

void CopyKindArea(DrawingObject& copy, const DrawingObject& source, bool keepLooks) {
    switch (source.kind) {
        case KIND_POLYGON:
        case KIND_POLYLINE:
        case KIND_CLOSED_CURVE:
        case KIND_CURVE:
        case KIND_BEZIER:
        case KIND_CLOSED_BEZIER:
            copy.area.points.points = CopyBytes(source.area.points.points,
                                                DWORD(source.area.points.pointCount) * 4, false);
            break;
        case KIND_TEXT_BLOCK:
        case KIND_TEXT:
            copy.area.text.text = CopyBytes(source.area.text.text, source.area.text.length, true);
            break;
        case KIND_BITMAP:
            copy.area.bitmap.dib = CopyHandle(source.area.bitmap.dib);
            break;
        case KIND_GROUP:
        case KIND_CLOSED_PATH:
        case KIND_OPEN_PATH:
            CopyMembers(*copy.Members(), *source.Members(), &copy);
            break;
        case KIND_RECORD_SYMBOL:
            // A look in force is carried over only on request, always in a block of the copy's
            // own. Taking it off the copy (restoring the size it changed) comes with the Based
            // On conditions of the data tools.
            copy.area.record.look =
                keepLooks ? CopyBytes(source.area.record.look, 52, false) : HGLOBAL{};
            if (!SharesTableGraphic(source)) {
                CopyMembers(copy.area.record.members, source.area.record.members, &copy);
            }
            break;
        case KIND_LINK_SYMBOL:
            CopyLinkRecord(copy, source);
            CopyMembers(copy.area.link.members, source.area.link.members, &copy);
            break;
        case KIND_FORMULA_SYMBOL:
            // The copy gets a record of its own with a new "Formula" name.
            CopyFormulaRecord(source, copy);
            copy.area.formula.look = HGLOBAL{};
            CopyMembers(copy.area.formula.members, source.area.formula.members, &copy);
            break;
        default:
            break;
    }
}

// A placed record symbol's own record: the source's fields, table and state, a generated name,
// entered in the table. False when it could not be made (the copy still points to the source's).
bool NewRecordForCopy(DrawingObject& copy) {
    if (copy.area.record.look) {
        MemFree(copy.area.record.look);
        copy.area.record.look = HGLOBAL{};
    }
    const KceObject* source = copy.area.record.record;
    if (!source || !source->table) {
        return true;  // a symbol of no record stays one
    }
    KceTable* table = source->table;
    std::string fields;
    if (source->fieldBuffer) {
        MemLockGuard lock(source->fieldBuffer);
        if (lock) {
            const auto size = static_cast<std::size_t>(GlobalSize(source->fieldBuffer));
            const std::size_t length = std::min<std::size_t>(table->recordLength, size);
            fields.assign(lock.get<const char>(), strnlen(lock.get<const char>(), length));
        }
    }
    const std::string_view text(fields);
    // The Based On looks of the table (ApplyTableConditions) come with the conditions.
    if (!CreateRecord(table, &text, source->state, {}, &copy, true)) {
        return false;
    }
    LayoutRecordValues(copy);
    return true;
}

// Gives the data links of a placed copy: record symbols their own records, through groups and
// paths (members of symbols are not visited). False when a record could not be made.
bool ReattachCopiedSymbols(DrawingObject& object) {
    return AllInGroupTree(object, [](DrawingObject& o) {
        switch (o.kind) {
            case KIND_RECORD_SYMBOL:
                return NewRecordForCopy(o);
            case KIND_FORMULA_SYMBOL:
                // Its Based On conditions are applied here once they are built.
                RegisterFormulaObject(&o, true);
                if (CurrentDocument) {
                    CurrentDocument->FormulaSymbolChanged(FormulaNameOf(&o).c_str());
                }
                return true;
            default:
                return true;
        }
    });
}

HWND CanvasWindow() {
    return Wnd ? Wnd->canvasWindow : HWND{};
}

void BeginDocumentChange() {
    if (CurrentDocument) {
        CurrentDocument->BeginChange();
    }
}

void EndDocumentChange() {
    if (CurrentDocument) {
        CurrentDocument->EndChange();
    }
}

// A device point of the canvas in logical units of the current view.
POINT ToLogical(POINT device) {
    const CanvasDC dc(ViewIndex);
    DPtoLP(dc.get(), &device, 1);
    return device;
}

}  // namespace

DrawingObject* DuplicateObject(const DrawingObject& source, bool keepLooks) {
    DrawingObject* copy = NewDrawingObject();
    if (!copy) {
        return nullptr;
    }
    *copy = source;
    copy->idText = HGLOBAL{};
    // Every block of the kind area is replaced by one of the copy's own (0 when it cannot be
    // made); only a record symbol's shared template members stay as the fields came.
    CopyKindArea(*copy, source, keepLooks);
    // A borrowed id text is not the source's to give: the copy has none but keeps the flag.
    if (source.idText && !(source.flags & OBJECT_BORROWED_ID)) {
        copy->idText = CopyBytes(source.idText, TextLength(source.idText), true);
    }
    return copy;
}

ObjectList& DuplicateObjectList(ObjectList& out, const ObjectList& source) {
    out = ObjectList{};
    ForEachInList(source, [&out](const DrawingObject& object) {
        if (DrawingObject* copy = DuplicateObject(object, false)) {
            LinkObjectAtEnd(out, copy);
        }
    });
    return out;
}

DrawingObject* DuplicateAt(ObjectList& target, const DrawingObject& object, int dx, int dy) {
    DrawingObject* copy = DuplicateObject(object, false);
    if (!copy) {
        return nullptr;
    }
    MoveObjectBy(*copy, dx, dy);
    if (!ReattachCopiedSymbols(*copy)) {
        FreeDrawingObject(copy);  // the records made so far go with their symbols
        return nullptr;
    }
    ObjectListAppend(target, copy);
    if (CanvasWindow()) {
        const CanvasDC dc(ViewIndex);
        DrawObjectAt(*copy, dc.get(), CanvasDrawSettings());
    }
    return copy;
}

void DuplicateSelectionAt(ObjectList& target, int dx, int dy) {
    for (DrawingObject* object : SelectedObjects()) {
        DuplicateAt(target, *object, dx, dy);
    }
}

void MoveObjectBy(DrawingObject& object, int dx, int dy) {
    std::vector<RECT> before;
    CollectSymbolRects(object, before);
    object.originX = std::int16_t(object.originX + dx);
    object.originY = std::int16_t(object.originY + dy);
    OffsetRect(&object.rect, dx, dy);
    // The engine hears where each record symbol was before the move.
    std::size_t next = 0;
    SyncSymbolRecords(object, SYMBOL_MOVED, before, next);
}

int MoveOrDuplicateSelection(HWND canvas, ObjectList& drawing, const RECT& startOutline,
                             const RECT& finalOutline, bool duplicate) {
    POINT corners[2] = {{finalOutline.left, finalOutline.top},
                        {startOutline.left, startOutline.top}};
    {
        const CanvasDC dc(ViewIndex);
        DPtoLP(dc.get(), corners, 2);
    }
    const int dx = corners[0].x - corners[1].x;
    const int dy = corners[0].y - corners[1].y;
    if (!duplicate) {
        UndoData undo;
        undo.displacement = {std::int16_t(dx), std::int16_t(dy)};
        RecordUndo(UNDO_MOVE, undo);
        SetModified();
    }
    BeginDocumentChange();
    if (duplicate) {
        const std::vector<DrawingObject*> originals = SelectedObjects();
        ClearSelection();
        for (DrawingObject* object : originals) {
            if (DrawingObject* copy = DuplicateAt(drawing, *object, dx, dy)) {
                AddToSelection(copy);
            }
        }
        ComputeSelectionRect();
        ShowSelectionHandles();
        EndDocumentChange();
        RecordUndo(UNDO_DUPLICATE);
        return 1;
    }
    RECT area{};
    for (DrawingObject* object : SelectedObjects()) {
        RECT bounds;
        GetObjectBounds(bounds, *object);
        NormalizeRect(bounds, bounds);
        UnionRect(&area, &area, &bounds);
        MoveObjectBy(*object, dx, dy);
    }
    EndDocumentChange();
    ComputeSelectionRect();
    InvalidateLogicalRect(canvas, area);
    OffsetRect(&area, dx, dy);
    InvalidateLogicalRect(canvas, area);
    return 1;
}

void MakeArray(HWND owner, int rows, int columns, double horizontalSpacing, double verticalSpacing,
               BYTE directionFlags) {
    HWND canvas = CanvasWindow();
    if (!owner) {
        owner = canvas;
    }
    if (!canvas || rows < 1 || columns < 1 || (rows == 1 && columns == 1)) {
        return;
    }
    const RECT r = GetSelectionRect();
    const long w = r.right - r.left;
    const long h = r.bottom - r.top;
    const long sx = UnitsToDevice(0, horizontalSpacing);
    const long sy = UnitsToDevice(1, verticalSpacing);
    const long stepX = (directionFlags & ARRAY_ACROSS_EDGES) ? sx : w + sx;
    const long stepY = (directionFlags & ARRAY_DOWN_EDGES) ? sy : h + sy;
    const POINT p = ToLogical(POINT{0, 0});
    const long farX = (columns - 1) * stepX;
    const long farY = (rows - 1) * stepY;
    // Beyond the original limit, and beyond what 16-bit coordinates hold: a copy there would
    // wrap round to the other side of the drawing.
    const bool tooFar = farX + p.x + sx > ARRAY_EXTENT_LIMIT ||
                        farY + p.y + sy > ARRAY_EXTENT_LIMIT || r.right + farX > LOGICAL_LIMIT ||
                        r.bottom + farY > LOGICAL_LIMIT;
    if (tooFar) {
        ShowMessage(owner, MSG_ARRAY_EXTENTS);
        return;
    }
    BeginDocumentChange();
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            if (i == 0 && j == 0) {
                continue;
            }
            DuplicateSelectionAt(Wnd->objects, int(j * stepX), int(i * stepY));
        }
    }
    EndDocumentChange();
}

DrawingObject* DropTableSymbol(HWND canvas) {
    RecordUndo(0);
    {
        ToolGesture outline;
        outline.pasteRect = Wnd->pasteRect;
        HDC dc = GetDC(canvas);
        XorMoveOutline(dc, outline, POINT{}, true);
        ReleaseDC(canvas, dc);
    }
    Wnd->gesture.moveActive = 0;
    KceTable* table = CurrentDocument ? CurrentDocument->GetCurrentTable() : nullptr;
    const DrawingObject* prototype = table ? table->prototype : nullptr;
    if (!prototype) {
        return nullptr;
    }
    DrawingObject* copy = DuplicateObject(*prototype, false);
    if (!copy) {
        return nullptr;
    }
    const POINT p = ToLogical(POINT{Wnd->pasteRect.left, Wnd->pasteRect.top});
    // The template sits at (0, 0) with a rectangle relative to it.
    copy->originX = p.x;
    copy->originY = p.y;
    OffsetRect(&copy->rect, p.x, p.y);
    ObjectListAppend(Wnd->objects, copy);
    if (GetSelectionKind() == SELECTION_TABLE && CreateRecord(table, nullptr, '1', {}, copy, true)) {
        CanvasDC base(0);
        LayoutRecordValues(*copy, base, CanvasDrawSettings());
    }
    RECT bounds;
    GetObjectBounds(bounds, *copy);
    NormalizeRect(bounds, bounds);
    InvalidateLogicalRect(canvas, bounds);
    return copy;
}
