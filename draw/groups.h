// Groups, connected paths and the bounds of nested objects: building a group-like object around
// a list of objects, taking it apart, collecting and connecting the selection, and keeping a
// group's rectangle in step with its members.
//
// Members are stored relative to their group: a member's origin and rectangle are offsets from
// the group's origin, while the group's own rectangle is absolute. A group owns its members.
#pragma once

#include <kstore/drawing.h>
#include <windows.h>

#include <vector>

// Moves the object's origin and rectangle by (dx, dy); a group's members follow. Returns 1.
int OffsetObject(DrawingObject& object, int dx, int dy);
void OffsetObjectList(ObjectList& list, int dx, int dy);
// Each object's parent link becomes `parent` (null allowed).
void SetObjectListParent(ObjectList& list, DrawingObject* parent);

// A new object of the kind around the objects of `list`, which becomes its member list: the
// members are made relative to the top-left of their bounds (pen widths included). Kinds 2, 17,
// 20, 24, 26 are built whole (a record symbol at 0,0, as a table's template lives; a formula
// symbol with a new empty formula record); any other kind gets only its kind and centre. Null
// when no object can be made: the list and its objects are then left as they were.
DrawingObject* MakeGroupObject(BYTE kind, ObjectList& list);

// Takes a group or connected path (2, 17, 20) apart: its members, turned and stretched as it
// showed them, go on top of `drawing` as objects of their own, and the emptied group is freed.
// A connected path's area `repaint` is invalidated on the canvas (its members draw differently
// apart). Other kinds are left alone.
void UngroupObject(ObjectList& drawing, DrawingObject* group, const RECT& repaint);

// The selected objects in drawing order into `out` (emptied first): taken out of the drawing
// with `move`, else copied. Marks the document modified. Returns `out`.
ObjectList& CollectSelection(ObjectList& out, bool move);

// Takes a member out of its group (2, 17, 20). A top-level group left with one member is
// dissolved (the member becomes a top-level object); an emptied nested group leaves its parent.
void RemoveFromGroup(DrawingObject& group, DrawingObject& member);

// Brings the group's rectangle and origin in step with its members, then each enclosing group's.
void RecalcGroupBounds(DrawingObject& group);

// Graphics > Connect Open (509) and Connect Closed (510): several selected objects become the
// members of a new connected path, in selection order, with the look of new objects; one
// selected shape toggles between its open and closed kind. The result becomes the selection
// and is recorded for undo.
void ConnectSelection(int command);

// The open or closed partner of a shape kind (1 and 8, 15 and 18, 16 and 19, 17 and 20, 28 and
// 27); the kind itself when it has none.
BYTE ToggledPathKind(BYTE kind);

// Where an object stood in a list: the object and the object it stood before when the ones
// taken with it are gone (null: on top).
struct ListPlace {
    DrawingObject* object;
    DrawingObject* next;
};
// The places of the listed objects in `drawing`, in drawing order, each relative to the objects
// that are not listed: putting them back in that order with ObjectListInsertBefore restores the
// drawing's order exactly.
std::vector<ListPlace> PlacesInList(const ObjectList& drawing,
                                    const std::vector<DrawingObject*>& objects);

// The object's rectangle as drawn on the page, with every ancestor's offset, rotation and
// stretch applied; GetObjectRect for a top-level object.
void RotatedObjectBounds(const DrawingObject& object, RECT& out);
