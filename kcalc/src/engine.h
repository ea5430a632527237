// The engine's door to the data engine (kstore): every call that kcalc makes into the document,
// its tables, attributes, records and formula list goes through here. A null document, table or
// record is never dereferenced: it has no tables, records, attributes or formulas.
#pragma once

#include <kstore/document.h>

#include <string>

#include "kcalc/node.h"

namespace kcalc::engine {

// Tables in the engine's order, and by name (null when the document has none of that name).
template <class Visit>
void ForEachTable(KceDocument* document, Visit&& visit) {
    if (document == nullptr) {
        return;
    }
    KceTableList& tables = document->GetTableList();
    for (EngineCursor cursor = tables.GetHeadCursor(); cursor.IsValid();
         cursor = cursor.GetNext()) {
        if (KceTable* table = tables.GetElement(cursor)) {
            visit(table);
        }
    }
}

// The records of a data-engine record list, in the engine's order.
template <class Visit>
void ForEachRecord(const KceObjectList* records, Visit&& visit) {
    if (records == nullptr) {
        return;
    }
    for (EngineCursor cursor = records->GetHeadCursor(); cursor.IsValid();
         cursor = cursor.GetNext()) {
        if (KceObject* record = records->GetElement(cursor)) {
            visit(record);
        }
    }
}

// The table's records in order: its record chain, as the record cursor walks it.
template <class Visit>
void ForEachRecord(KceTable* table, Visit&& visit) {
    if (table == nullptr) {
        return;
    }
    for (KceObject* record = table->firstRecord; record != nullptr; record = record->next) {
        visit(record);
    }
}

KceTable* FindTable(KceDocument* document, const std::string& name);
// Table names compare as the data engine compares them.
bool SameTableName(const KceTable* table, const std::string& name);

// The record an element of an object list stands for; null for anything else.
KceObject* AsRecord(KcgObject* element);

// The rectangle of the record's symbol; false for a record without one.
bool SymbolRect(const KceObject* record, RECT& rect);

// The classes of attribute values, as the engine's attribute classes tell them.
enum AttributeClass : int {
    kTextClass = 3,
    kNumberClass = 5,
    kLogicalClass = 7,
    kDateClass = 9,
    kOtherClass = 10,  // also a missing attribute
};
AttributeClass ClassOf(const TableAttribute* attribute);
TableAttribute* FindAttribute(const KceTable* table, const std::string& name);
// A record's value of one of its table's attributes.
double NumberValue(const KceObject* record, const TableAttribute* attribute);
std::string TextValue(const KceObject* record, const std::string& attribute);
Boolean LogicalValue(const KceObject* record, const std::string& attribute);

// The formulas of the document, by name compared case-sensitively: whether there is one, and
// its last computed value (false when there is none).
bool HasFormula(KceDocument* document, const std::string& name);
bool FormulaValue(KceDocument* document, const std::string& name, double& value);

// Broadcasts a change of the named formula (class 2048, operation 2, no formula record).
void SendFormulaChange(KceDocument* document, const char* name);

}  // namespace kcalc::engine
