#include "engine.h"

#include <windows.h>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace kcalc::engine {

namespace {

// A formula symbol's FormulaRecord: a global block whose first field is the formula's name
// (21 bytes with its terminator) and which holds its last computed value, a double, at byte 37.
constexpr std::size_t kFormulaNameSize = 21;
constexpr std::size_t kFormulaValueOffset = 37;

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
        if (bytes == nullptr) {
            continue;
        }
        const std::size_t length = strnlen(reinterpret_cast<const char*>(bytes),
                                           std::min<std::size_t>(size, kFormulaNameSize));
        const bool found = std::string_view(reinterpret_cast<const char*>(bytes), length) == name;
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

// The number a text begins with, as strtod reads it: the plain decimal forms directly, anything
// else (a sign "+", hexadecimal) through strtod itself.
double LeadingNumber(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) {
        ++start;
    }
    const char* first = text.data() + start;
    const char* last = text.data() + text.size();
    double value = 0.0;
    const auto [end, error] = std::from_chars(first, last, value);
    const bool plain = error == std::errc() && (end == last || (*end != 'x' && *end != 'X'));
    if (plain) {
        return value;
    }
    if (error == std::errc::invalid_argument && (first == last || *first != '+')) {
        return 0.0;  // no number at all
    }
    const std::string copy(first, last);
    return std::strtod(copy.c_str(), nullptr);
}

std::unique_ptr<KceValue> ValueOf(const KceObject* record, const std::string& attribute) {
    return std::unique_ptr<KceValue>(record ? record->GetValue(attribute.c_str()) : nullptr);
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

// The number the field's text begins with, as the record's value object gives it, read in place:
// columns of many thousand records are read without a value object for each.
double NumberValue(const KceObject* record, const TableAttribute* attribute) {
    if (record == nullptr || record->table == nullptr || attribute == nullptr) {
        return 0.0;
    }
    const int offset = record->table->FieldOffset(attribute);
    const DWORD size = GlobalSize(record->fieldBuffer);
    const auto* bytes = static_cast<const char*>(GlobalLock(record->fieldBuffer));
    if (bytes == nullptr) {
        return 0.0;
    }
    double value = 0.0;
    if (offset >= 0 && DWORD(offset) + attribute->width <= size) {
        const char* field = bytes + offset;
        value = LeadingNumber(std::string_view(field, strnlen(field, attribute->width)));
    }
    GlobalUnlock(record->fieldBuffer);
    return value;
}

std::string TextValue(const KceObject* record, const std::string& attribute) {
    const auto value = ValueOf(record, attribute);
    return value ? value->GetValueText() : "";
}

Boolean LogicalValue(const KceObject* record, const std::string& attribute) {
    const auto value = ValueOf(record, attribute);
    return value && value->GetValueLogical() ? 1 : 0;
}

bool HasFormula(KceDocument* document, const std::string& name) {
    return WithFormulaRecord(document, name, [](const unsigned char*, DWORD) {});
}

bool FormulaValue(KceDocument* document, const std::string& name, double& value) {
    value = 0.0;
    return WithFormulaRecord(document, name, [&value](const unsigned char* bytes, DWORD size) {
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
