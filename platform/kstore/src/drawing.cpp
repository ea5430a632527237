// Drawing objects: class identity, member lists, list links and the engine's disposal.
#include "internal.h"

KSTORE_TYPE_IDENTITY(DrawingObject, KcgPersistent)

DrawingObject::~DrawingObject() = default;
DWORD DrawingObject::GetVersion() const {
    return 1;
}

ObjectList* DrawingObject::Members() {
    return const_cast<ObjectList*>(static_cast<const DrawingObject*>(this)->Members());
}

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

void DisposeMembers(ObjectList& members) {
    DrawingObject* object = members.first;
    for (WORD i = 0; i < members.count && object; ++i) {
        DrawingObject* next = object->next;
        DisposeObjectTree(object);
        object = next;
    }
    members = ObjectList{};
}

}  // namespace

void DisposeObjectTree(DrawingObject* object) {
    if (!object) {
        return;
    }
    if (!(object->flags & OBJECT_BORROWED_ID)) {
        FreeBlock(object->idText);
    }
    switch (object->kind) {
        case KIND_POLYGON:
        case KIND_POLYLINE:
        case KIND_CLOSED_CURVE:
        case KIND_CURVE:
        case KIND_BEZIER:
        case KIND_CLOSED_BEZIER:
            FreeBlock(object->area.points.points);
            break;
        case KIND_TEXT_BLOCK:
        case KIND_TEXT:
            FreeBlock(object->area.text.text);
            break;
        case KIND_BITMAP:
            FreeBlock(object->area.bitmap.dib);
            break;
        case KIND_RECORD_SYMBOL:
            if (!SharesTemplateMembers(*object)) {
                DisposeMembers(object->area.record.members);
            }
            FreeBlock(object->area.record.look);
            if (KceObject* record = object->area.record.record;
                record && record->symbol == object) {
                record->symbol = nullptr;
            }
            break;
        case KIND_FORMULA_SYMBOL:
            DisposeMembers(object->area.formula.members);
            FreeBlock(object->area.formula.look);
            break;
        default:
            if (ObjectList* members = object->Members()) {
                DisposeMembers(*members);
            }
            break;
    }
    delete object;
}

}  // namespace kstore
