// Test fixture: a small document of the data engine with tables, records, symbols and formula
// symbols, freed again the way the program frees them.
#pragma once

#include <kstore/kstore.h>

#include <cstring>
#include <string>
#include <vector>

// Builds a document in memory and keeps the table chain, the symbol list and the formula symbols
// it works on. The document is given the addresses of these members, so a fixture must stay where
// it was constructed. Tests add a table, then its attributes, then records, and then symbols for
// those records. The destructor takes it all apart and deletes the document last, after the lists
// have been emptied.
class TestDocument {
  public:
    TestDocument()
        : document(
              new KceDocument(&first_table_, &current_table_, &objects_, &dimensions_, &rulers_)) {}

    ~TestDocument() {
        // Formula symbols are held in formulas_ and not in objects_, so the two loops do not
        // delete the same symbol twice. Each one leaves the formula list before its memory goes.
        for (DrawingObject* symbol : formulas_) {
            document->GetFormulaList()->Remove(static_cast<KcgObject*>(symbol));
            GlobalFree(symbol->area.formula.formula);
            delete symbol;
        }
        while (objects_.first != nullptr) {
            DrawingObject* symbol = objects_.first;
            UnlinkObjectFromList(objects_, symbol);
            delete symbol;
        }
        // Tables taken out by RemoveTable are linked back in front, so that the loop below frees
        // them with the rest.
        for (KceTable* table : removed_) {
            table->next = first_table_;
            first_table_ = table;
        }
        while (KceTable* table = first_table_) {
            // The chain moves on before the table is released, because next cannot be read
            // afterwards. Attributes and records are freed first, while the table still leads to
            // them.
            first_table_ = table->next;
            while (TableAttribute* attribute = table->firstAttribute) {
                table->firstAttribute = attribute->next;
                ReleaseAttribute(attribute);
            }
            while (KceObject* record = table->firstRecord) {
                table->firstRecord = record->next;
                delete record;
            }
            ReleaseTable(table);
        }
        delete document;
    }

    KceTable* AddTable(const char* name) {
        KceTable* table = AllocateTable();
        KceCopyName(table->name, name);
        table->nameCounter = 1;
        document->AddTable(table, 1);
        return table;
    }

    // Takes the table out of the document (and frees it), as if the user deleted it.
    void RemoveTable(KceTable* table) {
        // Walking by the address of the link treats the first table like the others. The table
        // must be in the chain, as the loop has no test for its end.
        KceTable** link = &first_table_;
        while (*link != table) {
            link = &(*link)->next;
        }
        *link = table->next;
        table->next = nullptr;
        // The memory stays allocated until the destructor runs, so a test may still hold the
        // pointer.
        removed_.push_back(table);
    }

    // Appends at the end, as AddRecord lays out fields in chain order. Add the attributes before
    // the records: field buffers are built from the widths known at that moment and are not
    // rebuilt.
    void AddAttribute(KceTable* table, const char* name, char type, WORD width) {
        TableAttribute* attribute = AllocateAttribute(type);
        KceCopyName(attribute->name, name);
        attribute->width = width;
        TableAttribute** link = &table->firstAttribute;
        while (*link != nullptr) {
            link = &(*link)->next;
        }
        *link = attribute;
        ++table->attributeCount;
        table->recordLength = WORD(table->recordLength + width);
    }

    // A record whose fields are given in attribute order, each padded to its width.
    KceObject* AddRecord(KceTable* table, const char* name, std::vector<std::string> fields) {
        KceObject* record = AllocateRecord();
        KceCopyName(record->name, name);
        record->state = RECORD_SHOWN;
        std::string buffer;
        std::size_t i = 0;
        for (TableAttribute* a = table->firstAttribute; a != nullptr; a = a->next, ++i) {
            std::string field = i < fields.size() ? fields[i] : "";
            // Cuts a longer field as well as padding a shorter one. With widths 5 and 3, the
            // fields "7" and "ab" give "7    ab ", eight characters. Fields not given become
            // blanks.
            field.resize(a->width, ' ');
            buffer += field;
        }
        if (!buffer.empty()) {
            // The extra byte holds the terminator. A table without attributes gets no buffer.
            record->fieldBuffer = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, buffer.size() + 1);
            std::memcpy(GlobalLock(record->fieldBuffer), buffer.c_str(), buffer.size() + 1);
            GlobalUnlock(record->fieldBuffer);
        }
        table->AddObject(record);
        return record;
    }

    // Many records of a one-number-attribute table, linked in one walk (AddObject walks the
    // whole chain for each record).
    void AddNumberRecords(KceTable* table, int count) {
        KceObject** link = &table->firstRecord;
        while (*link != nullptr) {
            link = &(*link)->next;
        }
        for (int i = 0; i < count; ++i) {
            KceObject* record = AllocateRecord();
            std::string name = "R" + std::to_string(i);
            KceCopyName(record->name, name.c_str());
            // Values run from 0 to 99 and start again, so record R100 holds 0 like R0. The record
            // length serves as the field width, which is right for a single attribute.
            std::string field = std::to_string(i % 100);
            field.resize(table->recordLength, ' ');
            record->fieldBuffer = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, field.size() + 1);
            std::memcpy(GlobalLock(record->fieldBuffer), field.c_str(), field.size() + 1);
            GlobalUnlock(record->fieldBuffer);
            // Linking by hand bypasses AddObject, so the back pointer and the record count are set
            // here.
            record->table = table;
            *link = record;
            link = &record->next;
            ++table->recordCount;
        }
    }

    DrawingObject* AddSymbol(KceObject* record, RECT rect) {
        auto* symbol = new DrawingObject;
        symbol->kind = KIND_RECORD_SYMBOL;
        symbol->rect = rect;
        symbol->area.record.record = record;
        // Record and symbol point at each other; the list owns the symbol through the destructor.
        record->symbol = symbol;
        LinkObjectAtEnd(objects_, symbol);
        return symbol;
    }

    // A formula symbol with its formula record: the name, and the last value.
    void AddFormula(const char* name, double value) {
        auto* symbol = new DrawingObject;
        symbol->kind = KIND_FORMULA_SYMBOL;
        symbol->area.formula.formula = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, FORMULA_RECORD_SIZE);
        // The symbol must be in formulas_ before it is named, as SetFormulaName takes an index,
        // and named before SetFormulaValue, which searches by name.
        formulas_.push_back(symbol);
        document->GetFormulaList()->Append(static_cast<KcgObject*>(symbol));
        SetFormulaName(formulas_.size() - 1, name);
        SetFormulaValue(name, value);
    }

    void SetFormulaValue(const char* name, double value) {
        for (DrawingObject* symbol : formulas_) {
            auto* bytes = static_cast<char*>(GlobalLock(symbol->area.formula.formula));
            // The name stands at the start of the record. Formulas sharing a name all get the
            // value; an unknown name changes nothing.
            if (std::strcmp(bytes, name) == 0) {
                std::memcpy(bytes + offsetof(FormulaRecord, lastValue), &value, sizeof value);
            }
            GlobalUnlock(symbol->area.formula.formula);
        }
    }

    KceDocument* document;

  private:
    void SetFormulaName(std::size_t i, const char* name) {
        auto* bytes = static_cast<char*>(GlobalLock(formulas_[i]->area.formula.formula));
        std::strncpy(bytes, name, 20);
        GlobalUnlock(formulas_[i]->area.formula.formula);
    }

    KceTable* first_table_ = nullptr;
    KceTable* current_table_ = nullptr;
    ObjectList objects_;
    DimensionRecord dimensions_;
    RulerGridSettings rulers_;
    std::vector<DrawingObject*> formulas_;
    std::vector<KceTable*> removed_;
};
