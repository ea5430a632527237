#include "factory.h"

#include "functions.h"
#include "kcalc/unit.h"
#include "scanner.h"

namespace kcalc {

KcfNode* MakeLeaf(int kind, const char* token_text) {
    if (kind == kTokenString) {
        return new KcfString(token_text + 1);  // without the opening quote
    }
    return new KcfFloat(token_text);
}

KcfNode* MakeConstant(int kind) {
    switch (kind) {
        case kTokenTrue:
            return new KcfBool(1);
        case kTokenFalse:
            return new KcfBool(0);
        case kTokenPi:
            return new KcfFloat(3.14159265);
        default:
            return new KcfFloat(2.7182818);
    }
}

KcfNode* MakeNode(int kind, std::vector<KcfNode*> children) {
    constexpr int kUnaryPlus = 268;
    if (kind == kUnaryPlus) {
        return children.front();
    }
    const NodeKind* entry = FindNodeKind(kind);
    if (entry == nullptr) {
        RaiseFormulaError(KcfNoNodeForKind, ScanPosition());
    }
    return entry->make(std::move(children));
}

}  // namespace kcalc
