// Name resolution of the node factory: bare names, table.member and formula.member.
#include "engine.h"
#include "engine_state.h"
#include "factory.h"
#include "references.h"

namespace kcalc {

namespace {

constexpr char kAllTables[] = "[ALL]";

bool IsSizeOrName(const std::string& member) {
    return member == "[OBJECT_WIDTH]" || member == "[OBJECT_HEIGHT]" || member == "[OBJECT_NAME]";
}

ReferenceOwner CurrentOwner() {
    return ReferenceOwner{Compiling().formula, Compiling().search};
}

// A formula reference is possible when the first name is a formula of the document and the
// member one that formulas have. The failure's code, when there is one, goes to `failure`.
bool CheckFormulaReference(const std::string& formula, const std::string& member, short& failure) {
    if (!engine::HasFormula(Compiling().document, formula)) {
        failure = KcfNoSuchTable;
        return false;
    }
    if (member == "[VALUE]" || member == "[Value]" || IsSizeOrName(member)) {
        return true;
    }
    failure = KcfUnknownAttribute;
    return false;
}

// Raises 502 for a table that is neither "[ALL]" nor in the document, 504 for a member that is
// not the table's attribute nor a size or name.
void CheckAttributeReference(const std::string& table, const std::string& member) {
    if (table == kAllTables) {
        return;
    }
    KceTable* found = engine::FindTable(Compiling().document, table);
    if (found == nullptr) {
        RaiseFormulaError(KcfNoSuchTable, ScanPosition());
    }
    if (engine::FindAttribute(found, member) == nullptr && !IsSizeOrName(member)) {
        RaiseFormulaError(KcfUnknownAttribute, ScanPosition());
    }
}

KcfNode* MakeMember(const std::string& first, const std::string& second) {
    short failure = 0;
    if (CheckFormulaReference(first, second, failure)) {
        return new KcfFormulaRef(first, second, Compiling().document, CurrentOwner());
    }
    CheckAttributeReference(first, second);
    return new KcfAttrRef(first, second, Compiling().document, CurrentOwner());
}

}  // namespace

KcfNode* MakeName(const std::string& name) {
    CompileState& state = Compiling();
    if (name == kAllTables || engine::FindTable(state.document, name) != nullptr) {
        return new KcfObjectSet(name, state.document);
    }
    if (state.default_table == nullptr) {
        RaiseFormulaError(KcfUnknownName, ScanPosition());
    }
    return MakeMember(state.default_table, name);
}

KcfNode* MakeQualified(const std::string& first, const std::string& second) {
    if (second == "[VALUE]") {
        if (!engine::HasFormula(Compiling().document, first)) {
            RaiseFormulaError(KcfNoSuchTable, ScanPosition());
        }
        return new KcfFormulaRef(first, second, Compiling().document, CurrentOwner());
    }
    return MakeMember(first, second);
}

}  // namespace kcalc
