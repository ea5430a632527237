// The table of node kinds: every operator and function of the language that the engine builds,
// with the keyword a function is written with. The scanner takes a name followed by "(" for a
// function only when the table has its keyword, so a function the engine does not build is an
// unknown function (508); the node factory makes the node of a kind from the table.
#pragma once

#include <string_view>
#include <vector>

class KcfNode;

namespace kcalc {

using NodeMaker = KcfNode* (*)(std::vector<KcfNode*> children);

struct NodeKind {
    int kind;
    std::string_view keyword;  // empty for an operator
    NodeMaker make;
};

// The token of a function keyword (in any case), 0 when it is not a function of the language.
int FunctionToken(std::string_view name);

// The entry of a node kind, null when the engine has no node for it.
const NodeKind* FindNodeKind(int kind);

}  // namespace kcalc
