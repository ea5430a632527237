/*
 * Wraps the drawing editor's grouping and attribute operations in the bookkeeping of the shell:
 * undo, selection handles, the modified state and repainting. The order of steps matters, because
 * list places, undo data for attributes and old rectangles are taken before the objects change.
 * Grouping moves objects through a temporary list, while palette values go to the page, to the
 * selected objects or to the defaults for new ones.
 */
#include "app/editing.h"

#include <kstore/kstore.h>

#include <vector>

#include "app/adapter.h"
#include "app/document.h"
#include "app/objects.h"
#include "app/objectwalk.h"
#include "app/shell.h"
#include "app/undo.h"
#include "app/view.h"
#include "draw/attributes.h"
#include "draw/geometry.h"
#include "draw/groups.h"

namespace {

// Record symbols of the selection that still draw their table's template get graphics of
// their own first, so that neither the attribute nor its undo reaches the template.
void GiveSelectedSymbolsOwnGraphics(DrawingObject& object) {
    ForEachInTree(object, EntersAttributeMembers, MakeSymbolGraphicPrivate);
}

}  // namespace

void GroupSelection() {
    if (GetSelectionKind() != SELECTION_SEVERAL) {
        return;
    }
    UndoData undo;
    // Recorded while the objects are still linked in the drawing; once CollectSelection has moved
    // them into members, their neighbours there can no longer be read from the list.
    undo.places = PlacesInList(Wnd->objects, SelectedObjects());
    HideSelectionHandles();
    ObjectList members;
    CollectSelection(members, true);
    ClearSelection();
    DrawingObject* group = MakeGroupObject(KIND_GROUP, members);
    if (!group) {
        // Nothing could hold them: the members go back where they stood.
        for (const ListPlace& place : undo.places) {
            UnlinkObject(members, place.object);
            ObjectListInsertBefore(Wnd->objects, place.object, place.next);
        }
        return;
    }
    ObjectListAppend(Wnd->objects, group);
    AddToSelection(group);
    ComputeSelectionRect();
    ShowSelectionHandles();
    undo.object = group;
    RecordUndo(UNDO_GROUP, undo);
    SetModified();
}

void UngroupSelection() {
    DrawingObject* object = GetFirstSelected();
    if (!object || GetSelectionCount() != 1 ||
        (object->kind != KIND_GROUP && object->kind != KIND_CLOSED_PATH &&
         object->kind != KIND_OPEN_PATH)) {
        return;
    }
    UndoData undo;
    undo.object = object;
    RecordUndo(UNDO_UNGROUP, undo);
    // Read before ClearSelection, because the area to repaint is that of the selection about to be
    // dropped.
    const RECT repaint = GetSelectionRect();
    ClearSelection();
    UngroupObject(Wnd->objects, object, repaint);
}

void ApplyPaletteCommand(HWND, WORD code, BYTE valueByte, LPARAM value) {
    AttributeValue attribute;
    attribute.fillStyle = valueByte;
    // The value is a pointer only for this code, and the PenRecord must stay valid during the
    // call; for other codes the same argument is a colour.
    if (code == ATTR_PEN_AND_FILL) {
        attribute.pen = reinterpret_cast<const PenRecord*>(value);
    } else {
        attribute.color = COLORREF(value);
    }
    switch (code) {
        case ATTR_PAGE_COLOR:
            SetModified();
            // The undo record is made while Wnd->pageColor still holds the old colour.
            RecordAttributeUndo(code);
            if (attribute.color != Wnd->pageColor) {
                Wnd->pageColor = attribute.color;
                InvalidateRect(Wnd->canvasWindow, nullptr, TRUE);
            }
            return;
        case ATTR_PEN_AND_FILL:
        case ATTR_LINE_COLOR:
        case ATTR_BACKGROUND_COLOR:
        case ATTR_FILL_COLOR:
        case ATTR_TEXT_COLOR:
        case ATTR_TEXT_BACKGROUND:
            break;
        default:
            return;  // fonts come through the font palette's own code
    }
    SetModified();
    const WORD kind = GetSelectionKind();
    if (kind == SELECTION_NONE || kind == SELECTION_NO_OBJECTS) {
        RecordAttributeUndo(code);
        // There is no object whose area could change, so the rectangle is not used afterwards.
        RECT ignored;
        ApplyAttribute(nullptr, ignored, code, attribute);
        return;
    }
    for (DrawingObject* object : SelectedObjects()) {
        GiveSelectedSymbolsOwnGraphics(*object);
    }
    RecordAttributeUndo(code);
    HideSelectionHandles();
    const RECT old = GetSelectionRect();
    RECT changed = old;
    if (ApplyAttributeToSelection(changed, code, attribute)) {
        ComputeSelectionRect();
    }
    // The old area erases what shrank or moved, and the new selection rectangle covers what grew,
    // for example under a thicker pen.
    RECT area;
    UnionRectSkipEmpty(area, old, changed);
    UnionRectSkipEmpty(area, area, GetSelectionRect());
    InvalidateLogicalRect(Wnd->canvasWindow, area);
}
