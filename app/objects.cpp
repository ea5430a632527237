#include "app/objects.h"

#include "app/document.h"
#include "app/memory.h"
#include "data/formularecord.h"
#include "data/links.h"
#include "draw/geometry.h"
#include "exchange/ddeconv.h"

#include <kstore/kstore.h>
#include <kstore/tables.h>

#include <new>

DrawingObject* NewDrawingObject() {
    DrawingObject* object = new DrawingObject();
    if (object) {
        object->idText = HGLOBAL{};
    }
    return object;
}

DrawingObject* ObjectListAppend(ObjectList& list, DrawingObject* object) {
    LinkObjectAtEnd(list, object);
    SetModified();  // leaves the state of a drawing read from an older file as it is
    return object;
}

void ObjectListInsertBefore(ObjectList& list, DrawingObject* object, DrawingObject* next) {
    if (!next || !list.first) {
        LinkObjectAtEnd(list, object);
        return;
    }
    // Linking at the end of a ring that starts at `next` puts the object just before it.
    ObjectList ring{next, list.count};
    LinkObjectAtEnd(ring, object);
    list.count = ring.count;
    if (list.first == next) {
        list.first = object;
    }
}

void UnlinkObject(ObjectList& list, DrawingObject* object) {
    UnlinkObjectFromList(list, object);
}

DrawingObject* RemoveObject(ObjectList& list, DrawingObject* object, RECT& covered) {
    SetModified();
    GetObjectRect(*object, covered);
    // A formula symbol of area scope also covers the formula's area (its outline goes too).
    if (object->kind == KIND_FORMULA_SYMBOL && ReadFormulaScope(object) == SCOPE_AREA) {
        FormulaLock record(object);
        if (record) {
            const RECT area{record->area[0], record->area[1], record->area[2], record->area[3]};
            UnionRectSkipEmpty(covered, covered, area);
        }
    }
    UnlinkObject(list, object);
    return object;
}

void FreeObjectList(ObjectList& list) {
    const WORD count = list.count;
    for (WORD i = 0; i < count && list.first; ++i) {
        RECT covered{};
        FreeDrawingObject(RemoveObject(list, list.first, covered));
    }
}

void FreeDetachedObjectList(ObjectList& list) {
    const KeepDocumentState kept;
    FreeObjectList(list);
}

bool SharesTableGraphic(const DrawingObject& symbol) {
    const KceObject* record = symbol.area.record.record;
    if (!record) {
        return true;
    }
    const DrawingObject* prototype = record->table ? record->table->prototype : nullptr;
    return prototype && prototype != &symbol &&
           prototype->area.record.members.first == symbol.area.record.members.first;
}

namespace {

// Takes a record symbol's record out of its table and releases it with its field buffer.
void ReleaseSymbolRecord(DrawingObject& symbol) {
    KceObject* record = symbol.area.record.record;
    // Its place in the formulas' attached-object arrays is released here once the formula
    // dialogs exist; nothing makes it yet.
    ReleaseRecordLinkItems(*record, record->table);
    if (record->table) {
        record->table->RemoveObject(record);
    }
    MemFree(record->fieldBuffer);
    record->fieldBuffer = HGLOBAL{};
    record->symbol = nullptr;
    ReleaseRecord(record);
    symbol.area.record.record = nullptr;
}

void FreeRecordSymbol(DrawingObject& symbol) {
    if (!SharesTableGraphic(symbol)) {
        FreeObjectList(symbol.area.record.members);
    }
    MemFree(symbol.area.record.look);
    symbol.area.record.look = HGLOBAL{};
    // A copy not yet placed still points to its source's record, which is not its to free.
    if (KceObject* record = symbol.area.record.record; record && record->symbol == &symbol) {
        ReleaseSymbolRecord(symbol);
    }
    symbol.area.record.record = nullptr;
    DetachFromFormulas(&symbol);
}

}  // namespace

void FreeDrawingObject(DrawingObject* object) {
    if (!object) {
        return;
    }
    if (object->idText && !(object->flags & OBJECT_BORROWED_ID)) {
        MemFree(object->idText);
    }
    object->idText = HGLOBAL{};
    switch (object->kind) {
        case KIND_POLYGON:
        case KIND_POLYLINE:
        case KIND_CLOSED_CURVE:
        case KIND_CURVE:
        case KIND_BEZIER:
        case KIND_CLOSED_BEZIER:
            MemFree(object->area.points.points);
            break;
        case KIND_TEXT_BLOCK:
        case KIND_TEXT:
            MemFree(object->area.text.text);
            break;
        case KIND_BITMAP:
            MemFree(object->area.bitmap.dib);
            break;
        case KIND_GROUP:
        case KIND_CLOSED_PATH:
        case KIND_OPEN_PATH:
            FreeObjectList(*object->Members());
            break;
        case KIND_RECORD_SYMBOL:
            FreeRecordSymbol(*object);
            break;
        case KIND_LINK_SYMBOL:
            FreeLinkRecord(*object);
            FreeObjectList(object->area.link.members);
            break;
        case KIND_FORMULA_SYMBOL:
            // The document's formula list must not keep the symbol a moment longer.
            RegisterFormulaObject(object, false);
            ReleaseFormulaRecord(*object);
            FreeObjectList(object->area.formula.members);
            MemFree(object->area.formula.look);
            object->area.formula.look = HGLOBAL{};
            break;
        default:
            break;
    }
    delete object;
}
