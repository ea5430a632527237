/*
 * Gathers the selected objects of the drawing into a detached list and wraps such a list in one
 * parent object. Ownership travels with the list: CollectSelection fills it with the objects or
 * their copies, and MakeGroupObject hands it to the new object and empties it.
 */
#include "draw/group.h"

#include <vector>

#include "app/adapter.h"
#include "app/document.h"
#include "app/objects.h"
#include "app/shell.h"
#include "draw/duplicate.h"
#include "draw/geometry.h"

ObjectList CollectSelection(bool move) {
    ObjectList out{};
    ObjectList& drawing = Wnd->objects;
    // Chosen first and relinked afterwards, because unlinking an object during the walk would
    // disturb the next link the loop follows.
    std::vector<DrawingObject*> chosen;
    DrawingObject* object = drawing.first;
    for (WORD i = 0; i < drawing.count && object; ++i, object = object->next) {
        if (IsObjectSelected(object)) {
            chosen.push_back(object);
        }
    }
    for (DrawingObject* selected : chosen) {
        DrawingObject* taken = selected;
        if (move) {
            UnlinkObject(drawing, selected);
        } else {
            taken = DuplicateObject(*selected, false);
            if (!taken) {
                continue;
            }
        }
        LinkObjectAtEnd(out, taken);
    }
    if (move && !chosen.empty()) {
        SetModified();
    }
    return out;
}

DrawingObject* MakeGroupObject(BYTE kind, ObjectList& list) {
    DrawingObject* group = NewDrawingObject();
    if (!group) {
        return nullptr;
    }
    RECT bounds{};
    // Measured before the members are shifted, and with half pen widths included: a lone member
    // from 30 to 50 with pen 4 gives 28 to 52, and its own left becomes 2.
    ListBoundingRect(list, bounds);
    group->kind = kind;
    group->originX = std::int16_t(bounds.left);
    group->originY = std::int16_t(bounds.top);
    group->rect = bounds;
    DrawingObject* member = list.first;
    for (WORD i = 0; i < list.count && member; ++i, member = member->next) {
        member->originX = std::int16_t(member->originX - bounds.left);
        member->originY = std::int16_t(member->originY - bounds.top);
        OffsetRect(&member->rect, -bounds.left, -bounds.top);
        member->parent = group;
    }
    ObjectList* members = group->Members();
    if (members) {
        *members = list;
    }
    if (kind == KIND_GROUP) {
        group->area.group.memberBounds = {0, 0, std::int16_t(bounds.right - bounds.left),
                                          std::int16_t(bounds.bottom - bounds.top)};
    }
    list = ObjectList{};
    return group;
}
