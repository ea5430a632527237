/*
 * Runs the scanner and the generated parser over one text, closing the scanner on success and on
 * failure alike.
 */
#include "parser.h"

#include "factory.h"
#include "grammar.h"
#include "kcalc/node.h"
#include "scanner.h"

namespace kcalc {

void ParseContext::SetRoot(KcfNode* node) {
    // The same node may be set again without being deleted.
    if (root != nullptr && root != node) {
        delete root;
    }
    root = node;
}

void ParseContext::SaveFirstName() {
    // Saved now because the scanner's value is replaced by the name after the dot.
    first_name = scanner.name_value();
}

KcfNode* ParseContext::MakeQualified() {
    return kcalc::MakeQualified(first_name, scanner.name_value());
}

KcfNode* ParseFormula(std::string_view text) {
    Scanner& scanner = TheScanner();
    scanner.Start(text);
    ParseContext context{scanner, nullptr, {}};
    try {
        kcalc_yyparse(context);
    } catch (...) {
        scanner.Finish();
        throw;
    }
    scanner.Finish();
    return context.root;
}

}  // namespace kcalc
