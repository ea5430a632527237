/*
 * Builds, dissolves and maintains objects that hold other objects, working on the drawing's list
 * in Wnd->objects and on the selection. A member's origin and rectangle are relative to its
 * parent, so joining a group subtracts the group's top-left and leaving it adds the position back.
 * An object sits in one list at a time, which is why it is unlinked before it is linked elsewhere.
 * ConnectSelection drives the path from selection to connected path: it notes the old places,
 * relinks the objects, wraps them with MakeGroupObject and records the undo step last.
 */
#include "draw/groups.h"

#include <kstore/kstore.h>

#include <algorithm>
#include <span>
#include <unordered_set>

#include "app/adapter.h"
#include "app/document.h"
#include "app/memory.h"
#include "app/objects.h"
#include "app/objectwalk.h"
#include "app/shell.h"
#include "app/undo.h"
#include "app/view.h"
#include "draw/attributes.h"
#include "draw/duplicate.h"
#include "draw/geometry.h"
#include "draw/transform.h"

namespace {


std::int16_t s16(int v) {
    return static_cast<std::int16_t>(v);
}

HWND Canvas() {
    return Wnd ? Wnd->canvasWindow : HWND{};
}

// The centre is measured from the object's own top-left, not in drawing coordinates: a rectangle
// (10, 10, 31, 20) gives (10, 5).
void SetCenterToHalfSize(DrawingObject& object) {
    object.centerX = s16((object.rect.right - object.rect.left) / 2);
    object.centerY = s16((object.rect.bottom - object.rect.top) / 2);
}

}  // namespace

// Origin and rectangle must move together. Members of a group need no change, as their coordinates
// are relative to it.
int OffsetObject(DrawingObject& object, int dx, int dy) {
    object.originX = s16(object.originX + dx);
    object.originY = s16(object.originY + dy);
    OffsetRect(&object.rect, dx, dy);
    return 1;
}

void OffsetObjectList(ObjectList& list, int dx, int dy) {
    ForEachInList(list, [&](DrawingObject& o) { OffsetObject(o, dx, dy); });
}

void SetObjectListParent(ObjectList& list, DrawingObject* parent) {
    ForEachInList(list, [&](DrawingObject& o) { o.parent = parent; });
}

// The group is allocated before the members are touched, so a failure leaves their coordinates and
// links intact. On success the group owns the members and the caller's list is emptied.
DrawingObject* MakeGroupObject(BYTE kind, ObjectList& list) {
    RECT b;
    ListBoundingRect(list, b);
    DrawingObject* group = NewDrawingObject();
    if (!group) {
        return nullptr;  // the list stays as it was, for the caller to put back
    }
    OffsetObjectList(list, -b.left, -b.top);
    group->kind = kind;
    const RECT relative{0, 0, s16(b.right - b.left), s16(b.bottom - b.top)};
    group->originX = b.left;
    group->originY = b.top;
    group->rect = b;
    switch (kind) {
        case KIND_GROUP:
            group->area.group.members = list;
            group->area.group.memberBounds = relative;
            break;
        case KIND_CLOSED_PATH:
        case KIND_OPEN_PATH:
            group->area.path.members = list;
            break;
        case KIND_RECORD_SYMBOL:
            // A table's template symbol lives at 0,0.
            group->originX = group->originY = 0;
            group->rect = relative;
            group->area.record.members = list;
            group->area.record.valueArea = relative;
            break;
        // Besides its members, a formula symbol gets a zero-filled memory block for its record.
        case KIND_FORMULA_SYMBOL:
            group->area.formula.members = list;
            group->area.formula.valueArea = relative;
            group->area.formula.formula =
                MemAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, FORMULA_RECORD_SIZE);
            break;
        default:
            // Only its kind and centre: the origin and rectangle stay 0.
            group->originX = group->originY = 0;
            group->rect = RECT{};
            break;
    }
    SetCenterToHalfSize(*group);
    SetObjectListParent(list, group);
    list = ObjectList{};
    return group;
}

// The members go to the end of the drawing in their own order, not to the group's former place.
// The group's unrotated origin is stored first, because each member is then placed by means of the
// group.
void UngroupObject(ObjectList& drawing, DrawingObject* group, const RECT& repaint) {
    if (!group || !IsGroupOrPath(group->kind)) {
        return;
    }
    const POINT origin = UnrotatedOrigin(*group);
    group->originX = origin.x;
    group->originY = origin.y;
    ObjectList& members = *group->Members();
    ForEachInList(members, [&](DrawingObject& member) {
        PlaceInParentSpace(member, *group);
        member.parent = nullptr;
        ObjectListAppend(drawing, &member);
    });
    UnlinkObject(drawing, group);
    // The members now belong to the drawing, so the group must not refer to them when it is freed.
    members = ObjectList{};
    // Read before the group is freed; only a path is repainted here.
    const bool path = group->kind != KIND_GROUP;
    FreeDrawingObject(group);
    SetModified();
    if (path) {
        InvalidateLogicalRect(Canvas(), repaint);
    }
}

// The selection decides which objects are taken, but the walk over the drawing decides their
// order. A copy that cannot be made is skipped.
ObjectList& CollectSelection(ObjectList& out, bool move) {
    out = ObjectList{};
    ObjectList& drawing = Wnd->objects;
    const std::vector<DrawingObject*> selected = SelectedObjects();
    const std::unordered_set<const DrawingObject*> chosen(selected.begin(), selected.end());
    ForEachInList(drawing, [&](DrawingObject& object) {
        if (!chosen.count(&object)) {
            return;
        }
        if (move) {
            UnlinkObject(drawing, &object);
            LinkObjectAtEnd(out, &object);
        } else if (DrawingObject* copy = DuplicateObject(object, false)) {
            LinkObjectAtEnd(out, copy);
        }
    });
    SetModified();
    return out;
}

// Detaches the member without freeing it or linking it into the drawing. What follows depends on
// the members left: with two or more, or one in a nested group, only the bounds are refreshed; a
// single one in a top-level group replaces the group in the drawing; an emptied nested group is
// removed from its parent and freed.
void RemoveFromGroup(DrawingObject& group, DrawingObject& member) {
    ObjectList* members = group.Members();
    if (!members || !IsGroupOrPath(group.kind)) {
        return;
    }
    RECT covered;
    RemoveObject(*members, &member, covered);
    member.parent = nullptr;
    if (members->count > 1 || (members->count == 1 && group.parent)) {
        RecalcGroupBounds(group);
        return;
    }
    if (members->count == 1) {
        DrawingObject* last = members->first;
        UnlinkObject(*members, last);
        last->parent = nullptr;
        // From group-relative to drawing coordinates: a member at (2, 3) in a group with origin
        // (100, 50) moves to (102, 53).
        OffsetObject(*last, group.originX, group.originY);
        ObjectListAppend(Wnd->objects, last);
        UnlinkObject(Wnd->objects, &group);
        *members = ObjectList{};
        FreeDrawingObject(&group);
        return;
    }
    if (DrawingObject* parent = group.parent) {
        RemoveObject(*parent->Members(), &group, covered);
        RecalcGroupBounds(*parent);
        FreeDrawingObject(&group);
    }
}

// Works from the given group up to the outermost, since a changed rectangle alters the parent's
// union too. It uses the members' plain rectangles, without pen width. With origin (100, 50) and a
// member union of (5, 0, 45, 30), the members move left by 5, the origin becomes (105, 50) and the
// rectangle (105, 50, 145, 80), before the stretch is taken off. The members thus keep their place
// in the drawing.
void RecalcGroupBounds(DrawingObject& start) {
    for (DrawingObject* group = &start; group; group = group->parent) {
        ObjectList* members = group->Members();
        if (!members) {
            return;
        }
        RECT u{};
        ForEachInList(*members, [&](DrawingObject& m) { UnionRectSkipEmpty(u, u, m.rect); });
        group->rect = u;
        if (u.left != 0 || u.top != 0) {
            OffsetObjectList(*members, -u.left, -u.top);
            group->originX = s16(group->originX + u.left);
            group->originY = s16(group->originY + u.top);
            OffsetRect(&group->rect, -u.left, -u.top);
        }
        OffsetRect(&group->rect, group->originX, group->originY);
        group->rect.right = s16(group->rect.right - group->stretchX);
        group->rect.bottom = s16(group->rect.bottom - group->stretchY);
    }
}

// Swaps the closed and open kind of a shape, so two calls give back the first kind. An unchanged
// result tells ConnectSelection that the kind has no counterpart.
BYTE ToggledPathKind(BYTE kind) {
    switch (kind) {
        case KIND_POLYGON:
            return KIND_POLYLINE;
        case KIND_POLYLINE:
            return KIND_POLYGON;
        case KIND_CLOSED_PARABOLA:
            return KIND_PARABOLA;
        case KIND_PARABOLA:
            return KIND_CLOSED_PARABOLA;
        case KIND_CLOSED_CURVE:
            return KIND_CURVE;
        case KIND_CURVE:
            return KIND_CLOSED_CURVE;
        case KIND_CLOSED_PATH:
            return KIND_OPEN_PATH;
        case KIND_OPEN_PATH:
            return KIND_CLOSED_PATH;
        case KIND_CLOSED_BEZIER:
            return KIND_BEZIER;
        case KIND_BEZIER:
            return KIND_CLOSED_BEZIER;
        default:
            return kind;
    }
}

// Pairs each listed object with the nearest following object that is not listed, as a listed
// neighbour may itself be taken out and could not mark the place. In a drawing A, B, C, D with B
// and C listed, both get D; a listed object with no unlisted one after it keeps null.
std::vector<ListPlace> PlacesInList(const ObjectList& drawing,
                                    const std::vector<DrawingObject*>& objects) {
    const std::unordered_set<const DrawingObject*> listed(objects.begin(), objects.end());
    std::vector<ListPlace> places;
    std::vector<std::size_t> waiting;  // listed objects still looking for an unlisted successor
    ForEachInList(drawing, [&](DrawingObject& object) {
        if (listed.count(&object)) {
            // An index is kept rather than a pointer, because places may reallocate as it grows.
            waiting.push_back(places.size());
            places.push_back({&object, nullptr});
            return;
        }
        for (std::size_t w : waiting) {
            places[w].next = &object;
        }
        waiting.clear();
    });
    return places;
}

// Command 509 asks for an open shape, any other value for a closed one. Several objects are joined
// into a new path; a single object only changes its kind.
void ConnectSelection(int command) {
    const bool open = command == 509;
    const std::vector<DrawingObject*> selected = SelectedObjects();
    if (selected.empty()) {
        return;
    }
    DrawingObject* result = nullptr;
    UndoData undo;
    if (selected.size() > 1) {
        // Taken before the loop below unlinks the objects, while their neighbours can still be
        // found.
        undo.places = PlacesInList(Wnd->objects, selected);
        ObjectList list;
        for (DrawingObject* object : selected) {
            UnlinkObject(Wnd->objects, object);
            LinkObjectAtEnd(list, object);
        }
        result = MakeGroupObject(open ? KIND_OPEN_PATH : KIND_CLOSED_PATH, list);
        if (!result) {
            return;  // the members are gone with the memory; nothing is left to show them
        }
        SetBackgroundAttributes(*result, 0, Wnd->newBackground);
        SetFillAttributes(*result, Wnd->newFillStyle, Wnd->newFillColor);
        SetPenAttributes(*result, Wnd->newPen.style, Wnd->newPen.width, Wnd->newPen.color);
        SetCenterToHalfSize(*result);
        HideSelectionHandles();
        ClearSelection();
        ObjectListAppend(Wnd->objects, result);
        AddToSelection(result);
        ComputeSelectionRect();
    } else {
        result = selected.front();
        const BYTE toggled = ToggledPathKind(result->kind);
        const bool toggledOpen = toggled == KIND_POLYLINE || toggled == KIND_PARABOLA ||
                                 toggled == KIND_CURVE || toggled == KIND_OPEN_PATH ||
                                 toggled == KIND_BEZIER;
        // A polygon under command 509 becomes a polyline, which is open, so it passes. A polyline
        // under the same command would toggle to a polygon and is left unchanged, with no undo
        // step.
        if (toggled == result->kind || toggledOpen != open) {
            return;  // not a shape of the other kind of the pair
        }
        result->kind = toggled;
        SetModified();
    }
    RECT bounds;
    GetObjectRect(*result, bounds);
    InvalidateLogicalRect(Canvas(), bounds);
    undo.object = result;
    RecordUndo(UNDO_GROUP, undo);
}

// For a top-level object the result includes half the pen width; for a nested one it is the plain
// rectangle after placement. The objects are altered during the call despite the const parameter.
void RotatedObjectBounds(const DrawingObject& object, RECT& out) {
    if (!object.parent) {
        GetObjectRect(object, out);
        return;
    }
    // Outermost ancestor first; each level is placed into its parent's space for the time of
    // the measurement and put back as the placements go.
    std::vector<DrawingObject*> chain;
    for (const DrawingObject* o = &object; o; o = o->parent) {
        chain.push_back(const_cast<DrawingObject*>(o));
    }
    std::reverse(chain.begin(), chain.end());
    struct Measure {
        static void Down(std::span<DrawingObject*> c, RECT& r) {
            if (c.size() == 1) {
                r = c[0]->rect;
                return;
            }
            // Both locals must outlive the recursive call: the innermost rectangle is read while
            // every level is still placed, then their destructors undo the placements from the
            // inside out. The chain holds at least two objects at the start, so c[1] exists
            // whenever this point is reached.
            const ParentAtDrawingOrigin parent(*c[0]);
            const PlacedMember member(*c[1], *c[0]);
            Down(c.subspan(1), r);
        }
    };
    Measure::Down(chain, out);
}
