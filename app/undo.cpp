/*
 * Keeps one record, `current`, of the latest edit and uses it to take that edit back. RecordUndo
 * drops the old record and has BuildSnapshot fill a new one; PerformUndo then swaps stored values,
 * applies the opposite movement, or moves objects in or out of the drawing's list. Except after a
 * paste, a completed undo leaves the record ready to reverse it. Objects leaving the drawing give
 * up their table records and formula entries through DetachInto, and Reattach returns those. The
 * record holds plain pointers, so it has to be replaced before other code frees an object it
 * names.
 */
#include "app/undo.h"

#include <kstore/kstore.h>

#include <algorithm>
#include <utility>

#include "app/adapter.h"
#include "app/document.h"
#include "app/objects.h"
#include "app/objectwalk.h"
#include "app/shell.h"
#include "app/view.h"
#include "data/symbols.h"
#include "draw/attributes.h"
#include "draw/duplicate.h"
#include "draw/flip.h"
#include "draw/geometry.h"
#include "draw/groups.h"
#include "draw/rotate.h"
#include "draw/selection.h"
#include "draw/values.h"

// A data record taken out of its table, with what is needed to link it in again. `previous` is the
// neighbour at the moment of removal, after any earlier removals, so a series of these entries is
// valid only when worked off from last to first.
struct DetachedRecord {
    KceTable* table;
    KceObject* record;
    KceObject* previous;  // the record it followed, null for the first
};

namespace {

// The look and size fields an attribute, a font or a resize changes, kept per object.
struct ObjectState {
    BYTE flags;
    BYTE fillStyle;
    COLORREF fillColor;
    std::int16_t penWidth;
    COLORREF penColor;
    COLORREF background;
    TextArea text;  // text objects only
    std::int16_t originX, originY;
    RECT rect;
    std::int16_t stretchX, stretchY, centerX, centerY;
};

// The look of a group or path that a regroup does not give back by itself.
struct GroupLook {
    BYTE flags = 0;
    std::int16_t penWidth = 0;
    COLORREF penColor = 0;
    COLORREF background = 0;
    BYTE fillStyle = 0;
    COLORREF fillColor = 0;
};

// Which fields count depends on `kind`; the others keep their defaults.
struct Snapshot {
    WORD kind = UNDO_NONE;
    std::vector<DrawingObject*> chain;
    // Empty places under the group and ungroup kinds have a meaning of their own: the object only
    // changed its kind, and no members have to be moved.
    std::vector<ListPlace> places;
    std::vector<DetachedRecord> records;
    std::vector<DrawingObject*> formulas;
    // Parallel to `chain`: `states[i]` belongs to `chain[i]`, so a change to one list has to be
    // matched in the other.
    std::vector<ObjectState> states;
    POINT displacement{};
    RECT rect{};
    WORD code = 0;
    int angle = 0;
    BYTE direction = 0;
    BYTE objectKind = 0;
    DrawingObject* object = nullptr;
    GroupLook look;
    COLORREF pageColor = 0;
    bool ownsChain = false;   // 16, 18: the chain is out of the drawing
    bool ownsObject = false;  // 17: the object is
};

// The single undo record. Assigning over it frees nothing, so a record that may own objects has to
// be dropped through FreeSnapshot.
Snapshot current;

bool IsText(BYTE kind) {
    return kind == KIND_TEXT || kind == KIND_TEXT_BLOCK;
}

HWND Canvas() {
    return Wnd ? Wnd->canvasWindow : HWND{};
}

// Frees objects only where an ownership flag says they are out of the drawing; otherwise the
// drawing still holds them and freeing them here would leave it with dead pointers. The reset also
// sets the kind to UNDO_NONE, so callers that go on to build a new record must set the kind
// afterwards and first copy whatever they still need.
void FreeSnapshot() {
    if (current.ownsChain) {
        for (DrawingObject* object : current.chain) {
            FreeDrawingObject(object);
        }
    }
    if (current.ownsObject) {
        FreeDrawingObject(current.object);
    }
    current = Snapshot{};
}

std::vector<DrawingObject*> SnapshotList(const ObjectList& list) {
    std::vector<DrawingObject*> chain;
    ForEachInList(list, [&chain](DrawingObject& object) { chain.push_back(&object); });
    return chain;
}

// The objects an attribute or a font reaches from `object`: the object and the members of
// groups, paths and symbols at any depth (a group's rectangle follows its refitted texts; a
// symbol still sharing its table's graphic is not this drawing's to change).
void CollectAttributeTargets(DrawingObject& object, std::vector<DrawingObject*>& out) {
    ForEachInTree(object, EntersAttributeMembers, [&out](DrawingObject& o) { out.push_back(&o); });
}

// Fill fields are read only for fillable kinds and text data only for text kinds, because the kind
// decides which member of `area` applies. Fields passed over stay zero, and SetState skips them by
// the same tests.
ObjectState StateOf(const DrawingObject& o) {
    ObjectState s{};
    s.flags = o.flags;
    if (IsFillableKind(o.kind)) {
        s.fillStyle = o.area.filled.fillStyle;
        s.fillColor = o.area.filled.fillColor;
    }
    s.penWidth = o.penWidth;
    s.penColor = o.penColor;
    s.background = o.backgroundColor;
    if (IsText(o.kind)) {
        s.text = o.area.text;
    }
    s.originX = o.originX;
    s.originY = o.originY;
    s.rect = o.rect;
    s.stretchX = o.stretchX;
    s.stretchY = o.stretchY;
    s.centerX = o.centerX;
    s.centerY = o.centerY;
    return s;
}

void SetState(DrawingObject& o, const ObjectState& s) {
    o.flags = s.flags;
    if (IsFillableKind(o.kind)) {
        o.area.filled.fillStyle = s.fillStyle;
        o.area.filled.fillColor = s.fillColor;
    }
    o.penWidth = s.penWidth;
    o.penColor = s.penColor;
    o.backgroundColor = s.background;
    if (IsText(o.kind)) {
        o.area.text = s.text;
    }
    o.originX = s.originX;
    o.originY = s.originY;
    o.rect = s.rect;
    o.stretchX = s.stretchX;
    o.stretchY = s.stretchY;
    o.centerX = s.centerX;
    o.centerY = s.centerY;
}

// Needs `chain` to be complete: it takes one state per object, in chain order, which is the
// pairing SwapStates relies on.
void KeepStates() {
    current.states.clear();
    for (DrawingObject* object : current.chain) {
        current.states.push_back(StateOf(*object));
    }
}

// Gives each object of the chain its stored state and keeps the one it had; a record symbol's
// values are laid out for its size again.
void SwapStates() {
    for (std::size_t i = 0; i < current.chain.size() && i < current.states.size(); ++i) {
        DrawingObject& object = *current.chain[i];
        ObjectState now = StateOf(object);
        SetState(object, current.states[i]);
        current.states[i] = now;
        if (object.kind == KIND_RECORD_SYMBOL) {
            LayoutRecordValues(object);
        }
    }
}

// Takes the data behind an object's tree out of the document while the graphics stay intact. With
// null lists the removal still happens but nothing is noted, which suits objects about to be
// freed; with lists, Reattach can put the data back.
void DetachInto(DrawingObject& root, std::vector<DetachedRecord>* records,
                std::vector<DrawingObject*>* formulas) {
    // Record and link symbols' members are graphics only.
    auto enter = [](const DrawingObject& o) {
        return o.kind != KIND_RECORD_SYMBOL && o.kind != KIND_LINK_SYMBOL;
    };
    ForEachInTree(root, enter, [&](DrawingObject& object) {
        switch (object.kind) {
            case KIND_RECORD_SYMBOL:
                if (KceObject* record = object.area.record.record; record && record->table) {
                    KceTable* table = record->table;
                    KceObject* previous = nullptr;
                    // The chain is singly linked, so the predecessor has to be searched for, and
                    // before RemoveObject cuts the link. It stays null when the record is the
                    // first one.
                    for (KceObject* r = table->firstRecord; r && r != record; r = r->next) {
                        previous = r;
                    }
                    if (table->RemoveObject(record) && records) {
                        records->push_back({table, record, previous});
                    }
                }
                break;
            case KIND_FORMULA_SYMBOL:
                if (CurrentDocument) {
                    KcgList_KcgObjectP& list = *CurrentDocument->GetFormulaList();
                    // The length before and after tells whether the formula was in the list at
                    // all. One that was not is left out of the notes, so that Reattach does not
                    // add an entry that never existed.
                    const DWORD before = list.GetLength();
                    list.Remove(&object);
                    if (list.GetLength() != before && formulas) {
                        formulas->push_back(&object);
                    }
                }
                break;
            default:
                break;
        }
    });
}

// Puts back what DetachInto took, in the reverse order, each record after the one it
// followed.
void Reattach() {
    // Reverse order matters when neighbours were taken. From A, B, C, removing B notes A as its
    // predecessor, and removing C then notes A too. Going backwards puts C after A, then B after
    // A, giving A, B, C; going forwards would give A, C, B.
    for (auto it = current.records.rbegin(); it != current.records.rend(); ++it) {
        KceTable& table = *it->table;
        KceObject* record = it->record;
        // A reference to the pointer that must change, either the predecessor's `next` or the
        // table's head, so the same two assignments insert at the front or further along.
        KceObject*& link = it->previous ? it->previous->next : table.firstRecord;
        record->next = link;
        link = record;
        record->table = &table;
        // The record is linked in by hand rather than through a table method, so the count has to
        // be raised here and the table told that its chain was edited.
        ++table.recordCount;
        table.RecordChainEdited();
        if (CurrentDocument) {
            CurrentDocument->ObjectRestored(record);
        }
    }
    // Both lists must end up empty, or the next TakeChainOut would add to old entries and a later
    // Reattach would insert the same records twice.
    current.records.clear();
    if (CurrentDocument) {
        for (DrawingObject* formula : current.formulas) {
            CurrentDocument->GetFormulaList()->Append(formula);
        }
    }
    current.formulas.clear();
}

// The area to repaint for a set of objects. PerformUndo takes it before and after a change so that
// both the old and the new image are redrawn.
RECT BoundsOf(const std::vector<DrawingObject*>& objects) {
    RECT area{};
    for (const DrawingObject* object : objects) {
        RECT bounds;
        UnionRectSkipEmpty(area, area, GetObjectBounds(bounds, *object));
    }
    return area;
}

// The box of the objects' own rectangles, as opposed to the bounds used for repainting. Rotation
// and mirroring take their common box from here.
RECT RectsOf(const std::vector<DrawingObject*>& objects) {
    RECT area{};
    for (const DrawingObject* object : objects) {
        RECT r;
        GetObjectRect(*object, r);
        UnionRectSkipEmpty(area, area, r);
    }
    return area;
}

// The record symbols of the chain, where they were before an undo moved, turned, mirrored or
// resized them; ReportMoved tells the data engine afterwards.
std::vector<RECT> SymbolRectsOf(const std::vector<DrawingObject*>& objects) {
    std::vector<RECT> rects;
    for (const DrawingObject* object : objects) {
        CollectSymbolRects(*object, rects);
    }
    return rects;
}

// `rects` must come from SymbolRectsOf on the same objects in the same order, taken before the
// change. `index` runs on from one object to the next, so each symbol is matched to its old
// rectangle by position alone.
void ReportMoved(const std::vector<DrawingObject*>& objects, const std::vector<RECT>& rects) {
    std::size_t index = 0;
    for (DrawingObject* object : objects) {
        SyncSymbolRecords(*object, SYMBOL_MOVED, rects, index);
    }
}

void Repaint(const RECT& before, const RECT& after) {
    RECT area;
    UnionRectSkipEmpty(area, before, after);
    InvalidateLogicalRect(Canvas(), area);
}

// The chain leaves the drawing (its places kept) and the document's data.
void TakeChainOut() {
    current.places = PlacesInList(Wnd->objects, current.chain);
    ClearSelection();
    for (DrawingObject* object : current.chain) {
        RECT covered;
        RemoveObject(Wnd->objects, object, covered);
        DetachInto(*object, &current.records, &current.formulas);
    }
}

// The chain goes back where it stood, with its data.
void PutChainBack() {
    for (const ListPlace& place : current.places) {
        ObjectListInsertBefore(Wnd->objects, place.object, place.next);
    }
    Reattach();
}

// The drawing's list is circular: the last object's `next` is the first one. That case is turned
// into null, meaning the end of the list, so that a group from the end is not put back at the
// front.
DrawingObject* NextInDrawing(const DrawingObject* object) {
    const ObjectList& drawing = Wnd->objects;
    if (!object || !drawing.first || object->next == drawing.first) {
        return nullptr;
    }
    return object->next;
}

// For a group or path the members become the chain and a single place remembers what followed the
// container, because the container itself may not outlast the ungrouping. Other kinds leave
// `places` empty, which UndoUngroup reads as a mere change of kind.
void SnapshotUngroup(DrawingObject* object) {
    current.object = object;
    current.objectKind = object->kind;
    if (IsGroupOrPath(object->kind)) {
        current.chain = SnapshotList(*object->Members());
        current.look = {object->flags,
                        object->penWidth,
                        object->penColor,
                        object->backgroundColor,
                        object->area.filled.fillStyle,
                        object->area.filled.fillColor};
        current.places = {{object, NextInDrawing(object)}};
    } else {
        current.chain = {object};
    }
}

// Fills `current` for the kind and returns false when there is nothing to record; RecordUndo then
// wipes whatever was already filled in. Selection-based kinds read the selection at the time of
// the call, so the call has to come while the affected objects are selected.
bool BuildSnapshot(WORD kind, const UndoData& data) {
    switch (kind) {
        case UNDO_MOVE:
            current.chain = SelectedObjects();
            current.displacement = data.displacement;
            SetModified();
            return true;
        case UNDO_RESIZE:
            current.chain = SelectedObjects();
            current.rect = data.rect;
            KeepStates();
            return true;
        case UNDO_PASTE:
            current.chain = data.objects;
            return true;
        case UNDO_NEW_OBJECT:
            current.object = data.object;
            return data.object != nullptr;
        case UNDO_PEN:
        case UNDO_COLOR:
        case UNDO_FONT: {
            current.code = data.code;
            // The page colour belongs to the window rather than to an object, so this record is
            // valid with nothing selected.
            if (kind == UNDO_COLOR && data.code == ATTR_PAGE_COLOR) {
                current.pageColor = Wnd->pageColor;
                return true;
            }
            for (DrawingObject* object : SelectedObjects()) {
                // The chain is flattened here: a group and its members become separate entries,
                // each with its own stored state, so members with different looks get their own
                // values back.
                CollectAttributeTargets(*object, current.chain);
            }
            KeepStates();
            return !current.chain.empty();
        }
        case UNDO_ROTATE:
            current.chain = SelectedObjects();
            current.angle = data.angle;
            return true;
        case UNDO_FLIP:
            current.chain = SelectedObjects();
            current.direction = data.direction;
            return true;
        case UNDO_GROUP:
            current.object = data.object;
            current.places = data.places;
            return data.object != nullptr;
        case UNDO_UNGROUP: {
            DrawingObject* object = data.object ? data.object : GetFirstSelected();
            if (!object) {
                return false;
            }
            SnapshotUngroup(object);
            return true;
        }
        case UNDO_DUPLICATE:
        case UNDO_CUT:
        case UNDO_CLEAR:
            current.chain = SelectedObjects();
            // Duplicates stay in the drawing until they are undone, and TakeChainOut works out
            // their places then. Cut and Clear need them now, before the objects are removed.
            if (kind != UNDO_DUPLICATE) {
                current.places = PlacesInList(Wnd->objects, current.chain);
            }
            return !current.chain.empty();
        default:
            return false;
    }
}

// Undo of a group or connection: the object goes back to its kind or is taken apart again.
void UndoGroup() {
    DrawingObject* object = current.object;
    const std::vector<ListPlace> places = current.places;
    HideSelectionHandles();
    ClearSelection();
    FreeSnapshot();
    current.kind = UNDO_UNGROUP;
    SnapshotUngroup(object);
    RECT area;
    GetObjectBounds(area, *object);
    if (places.empty()) {
        // One shape toggled between its open and closed kind (a path too: it stays whole). The
        // ungroup record without places gives the kind back.
        current.chain = {object};
        current.places.clear();
        object->kind = ToggledPathKind(object->kind);
        SetModified();
        InvalidateLogicalRect(Canvas(), area);
        return;
    }
    // Only `next` is used when the group is rebuilt, so the object is left null. It has to be read
    // while the group is still in the drawing, since its own links supply the answer.
    current.places = {{nullptr, NextInDrawing(object)}};
    RECT rect;
    GetObjectRect(*object, rect);
    UngroupObject(Wnd->objects, object, rect);
    // The members are now the record's subject; the container has been taken apart and must not be
    // reached through the record.
    current.object = nullptr;
    // The members go back where they stood before they were grouped.
    for (const ListPlace& place : places) {
        UnlinkObject(Wnd->objects, place.object);
        ObjectListInsertBefore(Wnd->objects, place.object, place.next);
    }
    InvalidateLogicalRect(Canvas(), area);
}

// Undo of an ungroup: a group of the stored kind is made around the members again, or the
// object gets its kind back.
void UndoUngroup() {
    HideSelectionHandles();
    ClearSelection();
    // `places` is tested as well as the kind, because a path that was only toggled between open
    // and closed is also a path but has no members to gather.
    if (!IsGroupOrPath(current.objectKind) || current.places.empty()) {
        DrawingObject* object = current.object;
        object->kind = current.objectKind;
        RECT area;
        GetObjectBounds(area, *object);
        FreeSnapshot();
        current.kind = UNDO_GROUP;
        current.object = object;
        SetModified();
        InvalidateLogicalRect(Canvas(), area);
        return;
    }
    // Everything needed later is copied to locals, since FreeSnapshot empties the record before
    // the group is made.
    const std::vector<DrawingObject*> members = current.chain;
    const GroupLook look = current.look;
    const BYTE kind = current.objectKind;
    DrawingObject* next = current.places.empty() ? nullptr : current.places.front().next;
    // Taken before the loop below unlinks the members; afterwards their neighbours in the drawing
    // could no longer be found. These places let the next undo spread the members out again.
    std::vector<ListPlace> memberPlaces = PlacesInList(Wnd->objects, members);
    ObjectList list;
    for (DrawingObject* member : members) {
        UnlinkObject(Wnd->objects, member);
        LinkObjectAtEnd(list, member);
    }
    FreeSnapshot();
    DrawingObject* group = MakeGroupObject(kind, list);
    if (!group) {
        return;
    }
    group->flags = look.flags;
    group->penWidth = look.penWidth;
    group->penColor = look.penColor;
    group->backgroundColor = look.background;
    // The fill is given back to paths only; a plain group gets just the flags, pen and background.
    if (kind != KIND_GROUP) {
        group->area.path.fillStyle = look.fillStyle;
        group->area.path.fillColor = look.fillColor;
    }
    ObjectListInsertBefore(Wnd->objects, group, next);
    current.kind = UNDO_GROUP;
    current.object = group;
    current.places = std::move(memberPlaces);
    RECT area;
    GetObjectBounds(area, *group);
    InvalidateLogicalRect(Canvas(), area);
}

}  // namespace

// The old record goes first, so even a call that records nothing leaves no earlier edit to undo.
int RecordUndo(WORD kind, const UndoData& data) {
    FreeSnapshot();
    if (kind == UNDO_NONE || !Wnd) {
        return 0;
    }
    current.kind = kind;
    if (!BuildSnapshot(kind, data)) {
        FreeSnapshot();
        return 0;
    }
    return 1;
}

int RecordAttributeUndo(WORD code) {
    UndoData data;
    data.code = code;
    return RecordUndo(code == ATTR_PEN_AND_FILL ? UNDO_PEN : UNDO_COLOR, data);
}

WORD UndoKind() {
    return current.kind;
}

// Expects the object to be out of the drawing's list already. An object outside the recorded chain
// loses its data for good and is left for the caller to free.
bool HandOverClearedObject(DrawingObject& object) {
    const bool kept =
        (current.kind == UNDO_CLEAR || current.kind == UNDO_CUT) &&
        std::find(current.chain.begin(), current.chain.end(), &object) != current.chain.end();
    DetachInto(object, kept ? &current.records : nullptr, kept ? &current.formulas : nullptr);
    if (kept) {
        // The flag covers the whole chain, not just this object: FreeSnapshot will free every
        // object in it. The caller therefore has to take out all the recorded objects, not a part
        // of them.
        current.ownsChain = true;
    }
    return kept;
}

void PerformUndo() {
    if (!Wnd) {
        return;
    }
    HideSelectionHandles();
    // Measured before anything moves or is freed. It is empty for the new-object kinds, whose
    // chain is empty, so those measure their object themselves.
    const RECT before = BoundsOf(current.chain);
    switch (current.kind) {
        case UNDO_MOVE:
            for (DrawingObject* object : current.chain) {
                MoveObjectBy(*object, -current.displacement.x, -current.displacement.y);
            }
            // Negating the displacement makes the next undo a redo: a move by 30, -10 is undone by
            // -30, 10, which is then stored and undone in turn.
            current.displacement = {std::int16_t(-current.displacement.x),
                                    std::int16_t(-current.displacement.y)};
            SetModified();
            ComputeSelectionRect();
            Repaint(before, BoundsOf(current.chain));
            break;
        case UNDO_RESIZE: {
            const RECT had = RectsOf(current.chain);
            // The old rectangles must be collected before SwapStates overwrites them; ReportMoved
            // needs them to describe the change.
            const std::vector<RECT> symbols = SymbolRectsOf(current.chain);
            SwapStates();
            ReportMoved(current.chain, symbols);
            current.rect = had;
            SetModified();
            ComputeSelectionRect();
            Repaint(before, BoundsOf(current.chain));
            break;
        }
        case UNDO_PASTE:
            // The selection goes first, because the objects are freed below. This undo is final:
            // the record ends as UNDO_NONE.
            ClearSelection();
            for (DrawingObject* object : current.chain) {
                RECT covered;
                RemoveObject(Wnd->objects, object, covered);
                DetachInto(*object, nullptr, nullptr);
                FreeDrawingObject(object);
            }
            current.chain.clear();
            FreeSnapshot();
            InvalidateLogicalRect(Canvas(), before);
            break;
        case UNDO_NEW_OBJECT: {
            DrawingObject* object = current.object;
            RECT area;
            GetObjectBounds(area, *object);
            // The chain is filled only for the length of TakeChainOut. Ownership then rests on
            // `ownsObject` alone, so the object is not freed a second time as part of a chain.
            current.chain = {object};
            TakeChainOut();
            current.chain.clear();
            current.kind = UNDO_NEW_OBJECT_UNDONE;
            current.ownsObject = true;
            InvalidateLogicalRect(Canvas(), area);
            break;
        }
        case UNDO_NEW_OBJECT_UNDONE: {
            DrawingObject* object = current.object;
            PutChainBack();
            current.places.clear();
            current.kind = UNDO_NEW_OBJECT;
            current.ownsObject = false;
            RECT area;
            GetObjectBounds(area, *object);
            InvalidateLogicalRect(Canvas(), area);
            break;
        }
        case UNDO_PEN:
        case UNDO_COLOR:
        case UNDO_FONT:
            if (current.code == ATTR_PAGE_COLOR) {
                // The swap leaves the replaced colour in the record, ready for the next undo. The
                // colour shows all over the page, so the whole canvas is redrawn.
                std::swap(Wnd->pageColor, current.pageColor);
                SetModified();
                InvalidateRect(Canvas(), nullptr, TRUE);
                break;
            }
            SwapStates();
            SetModified();
            ComputeSelectionRect();
            Repaint(before, BoundsOf(current.chain));
            break;
        case UNDO_ROTATE: {
            if (current.angle == 0 || current.chain.empty()) {
                break;
            }
            // The rest of the full turn: 90 is undone by 270, and since 270 is then stored, the
            // next undo turns by 90 again. The box is taken from the objects as they stand now,
            // not as they stood when recorded.
            const int back = 360 - current.angle;
            const QuarterTurn turn = QuarterTurnOfBox(RectsOf(current.chain), back);
            const std::vector<RECT> symbols = SymbolRectsOf(current.chain);
            for (DrawingObject* object : current.chain) {
                RotateObject(*object, turn);
            }
            ReportMoved(current.chain, symbols);
            current.angle = back;
            SetModified();
            ComputeSelectionRect();
            Repaint(before, BoundsOf(current.chain));
            break;
        }
        case UNDO_FLIP: {
            // Mirroring is its own opposite, so the direction stays as it is and each undo simply
            // flips again. Several objects are mirrored within their common box, so they change
            // places as well as sides.
            const bool horizontal = current.direction != 0;
            const std::vector<RECT> symbols = SymbolRectsOf(current.chain);
            if (current.chain.size() > 1) {
                const RECT box = RectsOf(current.chain);
                for (DrawingObject* object : current.chain) {
                    FlipObjectInBox(*object, box, horizontal);
                }
            } else if (current.chain.empty() || !FlipObject(*current.chain[0], horizontal)) {
                break;
            }
            ReportMoved(current.chain, symbols);
            SetModified();
            ComputeSelectionRect();
            Repaint(before, BoundsOf(current.chain));
            break;
        }
        case UNDO_GROUP:
            UndoGroup();
            break;
        case UNDO_UNGROUP:
            UndoUngroup();
            break;
        case UNDO_DUPLICATE:
        case UNDO_CLEAR_UNDONE:
            TakeChainOut();
            // The kind alternates between done and undone while the same objects pass between
            // drawing and record. Once out, they belong to the record and are freed with it if no
            // further undo follows.
            current.kind = current.kind == UNDO_DUPLICATE ? UNDO_DUPLICATE_UNDONE : UNDO_CLEAR;
            current.ownsChain = true;
            InvalidateLogicalRect(Canvas(), before);
            break;
        case UNDO_CUT:
            // The cut objects themselves come back where they stood, whatever the clipboard
            // holds now; undoing that is undoing a paste of them.
            PutChainBack();
            current.kind = UNDO_PASTE;
            current.places.clear();
            // The drawing holds the objects again. Left set, the flag would make the next
            // FreeSnapshot free objects that are still on the page.
            current.ownsChain = false;
            InvalidateLogicalRect(Canvas(), before);
            break;
        case UNDO_DUPLICATE_UNDONE:
        case UNDO_CLEAR:
            PutChainBack();
            current.kind = current.kind == UNDO_CLEAR ? UNDO_CLEAR_UNDONE : UNDO_DUPLICATE;
            current.ownsChain = false;
            InvalidateLogicalRect(Canvas(), before);
            break;
        default:
            break;
    }
}
