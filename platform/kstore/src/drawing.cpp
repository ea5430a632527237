// Drawing objects: class identity, member lists, list links and the engine's disposal.
#include "internal.h"

KSTORE_TYPE_IDENTITY(DrawingObject, KcgPersistent)

DrawingObject::~DrawingObject() = default;
DWORD DrawingObject::GetVersion() const {
    return 2;  // 2: a formula symbol's record carries its Based On chain
}

ObjectList* DrawingObject::Members() {
    return const_cast<ObjectList*>(static_cast<const DrawingObject*>(this)->Members());
}

// Null means that the kind can hold no members at all; a group or path without members gives an
// empty list instead.
const ObjectList* DrawingObject::Members() const {
    switch (kind) {
        case KIND_GROUP:
            return &area.group.members;
        case KIND_CLOSED_PATH:
        case KIND_OPEN_PATH:
            return &area.path.members;
        case KIND_RECORD_SYMBOL:
            return &area.record.members;
        case KIND_LINK_SYMBOL:
            return &area.link.members;
        case KIND_FORMULA_SYMBOL:
            return &area.formula.members;
        default:
            return nullptr;
    }
}

// The list is a ring: the first object's `previous` is the last one, so appending needs no walk.
// With A and B in the list, adding C sets C's links to B and A, then B's `next` and A's `previous`
// to C. The object must be in no list yet, and its parent is left to the caller.
void LinkObjectAtEnd(ObjectList& list, DrawingObject* object) {
    if (!list.first) {
        list.first = object;
        object->next = object;
        object->previous = object;
    } else {
        DrawingObject* last = list.first->previous;
        object->next = list.first;
        object->previous = last;
        last->next = object;
        list.first->previous = object;
    }
    ++list.count;
}

// The object must be in this very list, as no search is made. It is not freed, and its own links
// keep their old values.
void UnlinkObjectFromList(ObjectList& list, DrawingObject* object) {
    if (object == list.first) {
        if (list.count <= 1) {
            list.first = nullptr;
            list.count = 0;
            return;
        }
        list.first = object->next;
    }
    object->previous->next = object->next;
    object->next->previous = object->previous;
    if (list.count > 0) {
        --list.count;
    }
}

namespace kstore {

// Sharing shows in both lists starting at the same object. The template itself is excluded because
// it owns the members, and an empty list counts as not shared.
bool SharesTemplateMembers(const DrawingObject& symbol) {
    if (symbol.kind != KIND_RECORD_SYMBOL || !symbol.area.record.members.first) {
        return false;
    }
    const KceObject* record = symbol.area.record.record;
    const DrawingObject* prototype = record && record->table ? record->table->prototype : nullptr;
    return prototype && prototype != &symbol &&
           prototype->area.record.members.first == symbol.area.record.members.first;
}

namespace {

// Gives the address of the handle, so that callers can free the block or replace it in the object.
// A formula symbol gives its look here, not its formula record.
HGLOBAL* OwnedBlock(DrawingObject& object) {
    switch (object.kind) {
        case KIND_POLYGON:
        case KIND_POLYLINE:
        case KIND_CLOSED_CURVE:
        case KIND_CURVE:
        case KIND_BEZIER:
        case KIND_CLOSED_BEZIER:
            return &object.area.points.points;
        case KIND_TEXT_BLOCK:
        case KIND_TEXT:
            return &object.area.text.text;
        case KIND_BITMAP:
            return &object.area.bitmap.dib;
        case KIND_RECORD_SYMBOL:
            return &object.area.record.look;
        case KIND_FORMULA_SYMBOL:
            return &object.area.formula.look;
        default:
            return nullptr;
    }
}

}  // namespace

void DisposeObjectList(ObjectList& list) {
    DrawingObject* object = list.first;
    // The ring has no null end, so the count ends the walk; `next` is read before the object is
    // deleted.
    for (WORD i = 0; i < list.count && object; ++i) {
        DrawingObject* next = object->next;
        DisposeObjectTree(object);
        object = next;
    }
    list = ObjectList{};
}

void DisposeObjectTree(DrawingObject* object) {
    if (!object) {
        return;
    }
    if (!(object->flags & OBJECT_BORROWED_ID)) {
        FreeBlock(object->idText);
    }
    if (HGLOBAL* block = OwnedBlock(*object)) {
        FreeBlock(*block);
    }
    ObjectList* members = object->Members();
    // Shared members belong to the template and other symbols may still use them. The test follows
    // the symbol's record to its table, so a symbol must be disposed of before either of those.
    if (members && !SharesTemplateMembers(*object)) {
        DisposeObjectList(*members);
    }
    if (object->kind == KIND_RECORD_SYMBOL) {
        if (KceObject* record = object->area.record.record; record && record->symbol == object) {
            record->symbol = nullptr;
        }
    }
    delete object;
}

DrawingObject* CopyObjectTree(const DrawingObject& source, int depth) {
    // The root has depth 0, so 65 levels can be copied; a deeper tree makes the whole copy fail.
    if (depth > 64) {
        return nullptr;
    }
    auto* copy = new DrawingObject;
    if (!copy) {
        return nullptr;
    }
    *copy = source;  // the fields; then nothing of the source's is kept by the copy
    // The assignment above also copied the source's links and handles. They are cleared before a
    // step that can fail, or DisposeObjectTree would free the source's blocks and members along
    // with the unfinished copy.
    copy->next = copy->previous = copy->parent = nullptr;
    if (!(copy->flags & OBJECT_BORROWED_ID)) {
        copy->idText = HGLOBAL{};
    }
    HGLOBAL* block = OwnedBlock(*copy);
    if (block) {
        *block = HGLOBAL{};
    }
    ObjectList* members = copy->Members();
    if (members) {
        *members = ObjectList{};
    }
    switch (copy->kind) {
        case KIND_RECORD_SYMBOL:
            copy->area.record.record = nullptr;  // a copy stands for no record
            break;
        case KIND_LINK_SYMBOL:
            copy->area.link.link = nullptr;  // link records are copied by their owner
            break;
        case KIND_FORMULA_SYMBOL:
            copy->area.formula.formula = HGLOBAL{};  // so are formula records
            break;
        default:
            break;
    }
    bool ok = true;
    if (!(source.flags & OBJECT_BORROWED_ID) && source.idText) {
        copy->idText = CopyBlock(source.idText);
        ok = static_cast<bool>(copy->idText);
    }
    if (ok && block) {
        const HGLOBAL original = *OwnedBlock(const_cast<DrawingObject&>(source));
        *block = CopyBlock(original);
        // A null block in the source is no failure; only a block that could not be copied is.
        ok = !original || *block;
    }
    if (ok && members) {
        // Members shared with a template are copied too, so the new symbol owns its list.
        const ObjectList& from = *source.Members();
        const DrawingObject* m = from.first;
        for (WORD i = 0; ok && i < from.count && m; ++i, m = m->next) {
            DrawingObject* member = CopyObjectTree(*m, depth + 1);
            ok = member != nullptr;
            if (ok) {
                member->parent = copy;
                LinkObjectAtEnd(*members, member);
            }
        }
    }
    if (!ok) {
        DisposeObjectTree(copy);
        return nullptr;
    }
    return copy;
}

}  // namespace kstore
