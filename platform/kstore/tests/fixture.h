// A drawing as the program keeps it, with its engine document: builders for the tests, the
// fuzz target and the benchmark, and the giving back of everything it holds.
#pragma once

#include <kbase/kbase.h>
#include <kstore/kstore.h>

#include <cstring>
#include <string>
#include <vector>

namespace kstore_test {

// Builds a drawing in memory and takes it apart again, moving text in and out of global blocks on
// the way. A Drawing owns the table chain, the object list and the settings, and its document
// works on them through their addresses, so a value changed in the struct is what the document
// sees. Attributes go into a table before its records, because the record length they add up to
// fixes the size of a record's text. Teardown runs from the selection to the objects and then the
// tables, since freeing a symbol still reads its record and table.
inline HGLOBAL TextBlock(const std::string& text) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(text.size() + 1));
    std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    return block;
}

inline std::string BlockText(HGLOBAL block) {
    if (!block) {
        return {};
    }
    const char* p = static_cast<const char*>(GlobalLock(block));
    // The length stops at the block's size, so a block filled to its last byte without a
    // terminator is not read past its end.
    std::string text(p, strnlen(p, GlobalSize(block)));
    GlobalUnlock(block);
    return text;
}

inline std::vector<BYTE> BlockBytes(HGLOBAL block) {
    if (!block) {
        return {};
    }
    const BYTE* p = static_cast<const BYTE*>(GlobalLock(block));
    std::vector<BYTE> bytes(p, p + GlobalSize(block));
    GlobalUnlock(block);
    return bytes;
}

// Frees an object tree the way the program's disposal does, for the tests' own objects.
inline void FreeTree(DrawingObject* object);

// Walks by the count, not to a null link, so the count must match the chain. The next link is read
// before its object is freed, and the list ends empty.
inline void FreeMembers(ObjectList& list) {
    DrawingObject* o = list.first;
    for (WORD i = 0; i < list.count; ++i) {
        DrawingObject* next = o->next;
        FreeTree(o);
        o = next;
    }
    list = ObjectList{};
}

inline void FreeTree(DrawingObject* object) {
    if (!(object->flags & OBJECT_BORROWED_ID) && object->idText) {
        GlobalFree(object->idText);
    }
    switch (object->kind) {
        case KIND_POLYGON:
        case KIND_POLYLINE:
        case KIND_CLOSED_CURVE:
        case KIND_CURVE:
        case KIND_BEZIER:
        case KIND_CLOSED_BEZIER:
            if (object->area.points.points)
                GlobalFree(object->area.points.points);
            break;
        case KIND_TEXT_BLOCK:
        case KIND_TEXT:
            if (object->area.text.text)
                GlobalFree(object->area.text.text);
            break;
        case KIND_BITMAP:
            if (object->area.bitmap.dib)
                GlobalFree(object->area.bitmap.dib);
            break;
        case KIND_RECORD_SYMBOL: {
            KceObject* record = object->area.record.record;
            const DrawingObject* prototype =
                record && record->table ? record->table->prototype : nullptr;
            // A placed symbol can point at the very members of its table's template. Those are
            // freed with the template alone; freeing them here as well would free them twice. The
            // template does not count as sharing with itself, so its own disposal does free them.
            const bool shares =
                prototype && prototype != object &&
                prototype->area.record.members.first == object->area.record.members.first;
            if (!shares) {
                FreeMembers(object->area.record.members);
            }
            if (record && record->symbol == object) {
                record->symbol = nullptr;
            }
            break;
        }
        case KIND_FORMULA_SYMBOL:
            if (object->area.formula.formula) {
                auto* record = static_cast<FormulaRecord*>(GlobalLock(object->area.formula.formula));
                // These handles are stored inside the formula's block, so they are freed while it
                // is still locked and readable.
                for (HGLOBAL block : {record->formulaText, record->conditionText, record->attached}) {
                    if (block) {
                        GlobalFree(block);
                    }
                }
                GlobalUnlock(object->area.formula.formula);
                GlobalFree(object->area.formula.formula);
            }
            FreeMembers(object->area.formula.members);
            break;
        default:
            if (ObjectList* members = object->Members()) {
                FreeMembers(*members);
            }
            break;
    }
    delete object;
}

// Frees the tables (attributes, records, blocks, templates) and objects of a drawing.
inline void FreeDrawing(KceDocument& document, KceTable*& firstTable, ObjectList& objects,
                        FontTable* fonts) {
    // The selection holds pointers to the objects, so it is emptied before they go.
    document.GetSelection()->Clear();
    FreeMembers(objects);
    while (firstTable) {
        KceTable* table = firstTable;
        firstTable = table->next;
        while (TableAttribute* a = table->firstAttribute) {
            table->firstAttribute = a->next;
            // For type 'L' the handle field holds the truth value itself, 0 or 1, and not a block.
            if (a->type != 'L' && a->defaultText)
                GlobalFree(a->defaultText);
            ReleaseAttribute(a);
        }
        while (KceObject* r = table->firstRecord) {
            table->firstRecord = r->next;
            delete r;
        }
        if (table->displayRecord)
            GlobalFree(table->displayRecord);
        if (table->icon)
            GlobalFree(table->icon);
        if (table->prototype)
            FreeTree(table->prototype);
        ReleaseTable(table);
    }
    if (fonts) {
        if (fonts->entries)
            GlobalFree(fonts->entries);
        *fonts = FontTable{};
    }
}

// The document is given the addresses of these members, so a Drawing has to stay where it was
// built.
struct Drawing {
    KceTable* firstTable = nullptr;
    KceTable* currentTable = nullptr;
    ObjectList objects;
    DimensionRecord dimensions;
    RulerGridSettings rulers;
    ViewHistory history;
    WORD viewIndex = 0;
    FontTable fonts;
    KceDocument* document;

    Drawing()
        : document(new KceDocument(&firstTable, &currentTable, &objects, &dimensions, &rulers)) {
        document->SetViewHistory(&history, &viewIndex);
        document->SetFontTable(&fonts);
    }
    ~Drawing() {
        Clear();
        delete document;
    }

    void Clear() {
        FreeDrawing(*document, firstTable, objects, &fonts);
        // FreeDrawing leaves firstTable null, but this pointer would still name a freed table.
        currentTable = nullptr;
    }

    KceTable* AddTable(const char* name) {
        KceTable* table = AllocateTable();
        KceCopyName(table->name, name);
        table->flag = ' ';
        table->nameCounter = 1;
        document->AddTable(table, 1);
        return table;
    }

    TableAttribute* AddAttribute(KceTable* table, const char* name, char type, WORD width,
                                 const char* defaultText = nullptr, WORD decimals = 0) {
        TableAttribute* attribute = AllocateAttribute(type);
        KceCopyName(attribute->name, name);
        attribute->position = ' ';
        attribute->width = width;
        attribute->decimals = decimals;
        if (type == 'L') {
            attribute->defaultText = HGLOBAL(DWORD(defaultText && *defaultText == 'T'));
        } else if (defaultText) {
            attribute->defaultText = TextBlock(defaultText);
        }
        // Follows the links themselves, so the first attribute of an empty table needs no case of
        // its own and later ones keep their order of adding.
        TableAttribute** link = &table->firstAttribute;
        while (*link)
            link = &(*link)->next;
        *link = attribute;
        ++table->attributeCount;
        table->recordLength = WORD(table->recordLength + width);
        return attribute;
    }

    // A record of the table with the given field text (record length characters).
    KceObject* AddRecord(KceTable* table, const char* name, const std::string& fields) {
        KceObject* record = AllocateRecord();
        KceCopyName(record->name, name);
        record->state = RECORD_SHOWN;
        if (table->recordLength) {
            std::string text = fields;
            // Short text is padded and long text cut: with a record length of 6, "12" becomes "12"
            // and four spaces, in a block requested at 7 bytes with the terminator.
            text.resize(table->recordLength, ' ');
            record->fieldBuffer = TextBlock(text);
        }
        table->AddObject(record);
        return record;
    }

    // Without a list the object goes on the drawing's top level. For a member of a group pass the
    // members list and the parent together; its rectangle is then relative to the group.
    DrawingObject* AddObject(BYTE kind, RECT rect, ObjectList* list = nullptr,
                             DrawingObject* parent = nullptr) {
        auto* object = new DrawingObject;
        object->kind = kind;
        object->rect = rect;
        object->originX = rect.left;
        object->originY = rect.top;
        object->parent = parent;
        LinkObjectAtEnd(list ? *list : objects, object);
        return object;
    }

    DrawingObject* AddSymbol(KceObject* record, RECT rect) {
        DrawingObject* symbol = AddObject(KIND_RECORD_SYMBOL, rect);
        symbol->area.record.record = record;
        // Both directions are set: FreeTree clears this link only when it leads back to the symbol
        // being freed.
        record->symbol = symbol;
        return symbol;
    }
};

}  // namespace kstore_test
