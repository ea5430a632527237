// The node factory: every element of the parse tree is made here. Names are resolved against
// the current document at compile time (errors 502 to 504); a kind without a node raises 506.
#pragma once

#include <string>
#include <vector>

class KcfNode;

namespace kcalc {

// Number (257, 258) and string (259) constants from the token text.
KcfNode* MakeLeaf(int kind, const char* token_text);
// T (311), F (312), PI (313), E (314).
KcfNode* MakeConstant(int kind);
// An operator or function node of the children; unary plus (268) gives its operand itself.
KcfNode* MakeNode(int kind, std::vector<KcfNode*> children);
// A bare name (303): an object set of a table, or a member of the default table.
KcfNode* MakeName(const std::string& name);
// name.name (276) and name.[VALUE] (320).
KcfNode* MakeQualified(const std::string& first, const std::string& second);

}  // namespace kcalc
