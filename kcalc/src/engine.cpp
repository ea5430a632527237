/*
 * Answers the formula engine's questions about a document: finding tables and attributes, reading
 * a record's values, fetching a formula's stored result and broadcasting a formula change. Failed
 * lookups can be passed on: FindAttribute on a null table gives null, and ClassOf turns that into
 * kOtherClass. Both formula queries go through WithFormulaRecord, which scans the formula list and
 * hands the matching block to a callback.
 */
#include "engine.h"

#include <kstore/formula.h>
#include <windows.h>
#include <cstring>

namespace kcalc::engine {

namespace {

// A formula symbol's FormulaRecord: a global block whose first field is the formula's name
// (21 bytes with its terminator) and which holds its last computed value.
constexpr std::size_t kFormulaNameSize = FORMULA_NAME_SIZE;
constexpr std::size_t kFormulaValueOffset = offsetof(FormulaRecord, lastValue);

// Visits the locked FormulaRecord of the document's formula of that name; false when none has it.
template <class Read>
bool WithFormulaRecord(KceDocument* document, const std::string& name, Read&& read) {
    if (document == nullptr) {
        return false;
    }
    KcgList_KcgObjectP* formulas = document->GetFormulaList();
    if (formulas == nullptr) {
        return false;
    }
    for (KcgListCursor_KcgObjectP cursor(*formulas); cursor.IsValid(); cursor = cursor.GetNext()) {
        KcgObject* element = formulas->GetElement(cursor);
        // The type must be checked before the cast below, since the list holds plain KcgObject
        // elements.
        if (element == nullptr || !element->IsA(DrawingObject::GetType())) {
            continue;
        }
        const auto* symbol = static_cast<const DrawingObject*>(element);
        if (symbol->kind != KIND_FORMULA_SYMBOL) {
            continue;
        }
        const HGLOBAL block = symbol->area.formula.formula;
        const DWORD size = GlobalSize(block);
        auto* bytes = static_cast<const unsigned char*>(GlobalLock(block));
        // A block that cannot be locked counts as no match, and there is no lock to release before
        // going on.
        if (bytes == nullptr) {
            continue;
        }
        // Bounds the name by both the block and the 21-byte field, so a missing terminator cannot
        // carry the read further: a 10-byte block yields at most 10 characters.
        const std::size_t length = strnlen(reinterpret_cast<const char*>(bytes),
                                           std::min<std::size_t>(size, kFormulaNameSize));
        const bool found = std::string_view(reinterpret_cast<const char*>(bytes), length) == name;
        // The callback runs while the block is locked, so it must copy what it needs and not keep
        // the pointer. The first match ends the search, even if a later formula has the same name.
        if (found) {
            read(bytes, size);
        }
        GlobalUnlock(block);
        if (found) {
            return true;
        }
    }
    return false;
}

}  // namespace

KceTable* FindTable(KceDocument* document, const std::string& name) {
    return document ? document->LookupTable(name.c_str()) : nullptr;
}

bool SameTableName(const KceTable* table, const std::string& name) {
    return table != nullptr && KceNamesEqual(table->name, name.c_str());
}

KceObject* AsRecord(KcgObject* element) {
    return element && element->IsA(KceObject::GetType()) ? static_cast<KceObject*>(element)
                                                         : nullptr;
}

// On false, rect keeps whatever the caller had in it.
bool SymbolRect(const KceObject* record, RECT& rect) {
    const DrawingObject* symbol = record ? record->GetSymbol(1) : nullptr;
    if (symbol == nullptr) {
        return false;
    }
    rect = symbol->rect;
    return true;
}

AttributeClass ClassOf(const TableAttribute* attribute) {
    if (attribute == nullptr) {
        return kOtherClass;
    }
    const char* type = attribute->GetDynamicType();
    // Compares type pointers, not their characters, and asks for the exact dynamic type rather
    // than IsA. An attribute that reports a type other than these four falls through to
    // kOtherClass.
    if (type == CharAttribute::GetType()) {
        return kTextClass;
    }
    if (type == NumberAttribute::GetType()) {
        return kNumberClass;
    }
    if (type == LogicalAttribute::GetType()) {
        return kLogicalClass;
    }
    if (type == DateAttribute::GetType()) {
        return kDateClass;
    }
    return kOtherClass;
}

TableAttribute* FindAttribute(const KceTable* table, const std::string& name) {
    return table ? table->FindProperty(name.c_str()) : nullptr;
}

// Read in place by the engine: columns of many thousand records are read without a value object
// for each.
double NumberValue(const KceObject* record, const TableAttribute* attribute) {
    return record ? record->GetValueNumber(attribute) : 0.0;
}

// Looks the attribute up in the record's own table, so no table need be passed; without a record
// or a table the text is empty.
std::string TextValue(const KceObject* record, const std::string& attribute) {
    std::string text;
    if (record && record->table) {
        record->ReadValueText(record->table->FindProperty(attribute.c_str()), text);
    }
    return text;
}

Boolean LogicalValue(const KceObject* record, const std::string& attribute) {
    return record && record->table
               ? record->GetValueLogical(record->table->FindProperty(attribute.c_str()))
               : 0;
}

bool HasFormula(KceDocument* document, const std::string& name) {
    return WithFormulaRecord(document, name, [](const unsigned char*, DWORD) {});
}

bool FormulaValue(KceDocument* document, const std::string& name, double& value) {
    value = 0.0;
    return WithFormulaRecord(document, name, [&value](const unsigned char* bytes, DWORD size) {
        // A block too short to hold the whole double leaves value at 0.0, yet the result is still
        // true because the formula was found.
        if (size >= kFormulaValueOffset + sizeof value) {
            std::memcpy(&value, bytes + kFormulaValueOffset, sizeof value);
        }
    });
}

void SendFormulaChange(KceDocument* document, const char* name) {
    if (document == nullptr || name == nullptr) {
        return;
    }
    KcgChangeIds change;
    change.changeClass = CHANGE_FORMULA;
    change.operation = CHANGE_CHANGED;
    std::strncpy(change.formulaName, name, sizeof change.formulaName - 1);
    document->GetNotifier()->Send(change);
}

}  // namespace kcalc::engine
