/*
 * Finds node kinds by keyword or by number, searching the core table first and the function
 * library second. The scanner's side turns a name into a kind, and the factory's side turns that
 * kind into an entry whose maker builds the node.
 */
#include "functions.h"

#include <array>

#include "fn_table.h"
#include "operators.h"

namespace kcalc {

namespace {

// Gives constructors one common function signature, so that a table entry can hold a plain
// pointer. The children move into the new node.
template <class Node>
KcfNode* Make(std::vector<KcfNode*> children) {
    return new Node(std::move(children));
}

constexpr std::array kNodeKinds{
    NodeKind{263, "", Make<KcfAddNode>},    NodeKind{264, "", Make<KcfSubNode>},
    NodeKind{265, "", Make<KcfMulNode>},    NodeKind{266, "", Make<KcfDivNode>},
    NodeKind{267, "", Make<KcfNegNode>},    NodeKind{321, "", Make<KcfPowNode>},
    NodeKind{340, "", Make<KcfOrNode>},     NodeKind{341, "", Make<KcfAndNode>},
    NodeKind{342, "", Make<KcfCatNode>},    NodeKind{304, "ROUND", Make<KcfRoundNode>},
    NodeKind{305, "MIN", Make<KcfMinNode>}, NodeKind{306, "MAX", Make<KcfMaxNode>},
};

// The operators of the core, then the comparisons and functions of the function library.
std::array<std::span<const NodeKind>, 2> Tables() {
    return {std::span<const NodeKind>(kNodeKinds), LibraryNodeKinds()};
}

// Folds just the name to upper case, so keywords must be stored in capitals: "round" matches
// "ROUND". Letters outside a to z are compared unchanged.
bool SameLetters(std::string_view name, std::string_view keyword) {
    if (name.size() != keyword.size()) {
        return false;
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (((c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c) != keyword[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

int FunctionToken(std::string_view name) {
    for (const auto table : Tables()) {
        for (const NodeKind& entry : table) {
            // Operators have an empty keyword and are skipped, or an empty name would match the
            // first of them.
            if (!entry.keyword.empty() && SameLetters(name, entry.keyword)) {
                return entry.kind;
            }
        }
    }
    return 0;
}

const NodeKind* FindNodeKind(int kind) {
    for (const auto table : Tables()) {
        for (const NodeKind& entry : table) {
            if (entry.kind == kind) {
                return &entry;
            }
        }
    }
    return nullptr;
}

}  // namespace kcalc
