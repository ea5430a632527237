// The parse entry: a formula text through the scanner and the grammar into a parse tree.
#pragma once

#include <string>
#include <string_view>

class KcfNode;

namespace kcalc {

class Scanner;

// What the grammar's actions share during one run of the parser.
struct ParseContext {
    Scanner& scanner;
    KcfNode* root = nullptr;
    std::string first_name;  // the name before the "." of a qualified name

    // Each line's element becomes the root; the element of an earlier line is deleted.
    void SetRoot(KcfNode* node);
    void SaveFirstName();
    KcfNode* MakeQualified();
};

// The root of the tree that the text compiles to, null for a text that holds no formula. Errors
// are raised (Raise...); what was built is then released by the caller's frame.
KcfNode* ParseFormula(std::string_view text);

}  // namespace kcalc
