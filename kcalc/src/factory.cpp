/*
 * Turns token and operator kinds into parse tree nodes. MakeLeaf and MakeConstant build value
 * units, while MakeNode looks the kind up with FindNodeKind and lets the entry's make function
 * build the node from its children.
 */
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
            // Every kind not listed above ends here, so callers must pass only the four constant
            // kinds.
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
    // RAND, DATE and TIME give new values at every evaluation, and so does whatever holds them.
    constexpr int kDate = 307, kTime = 308, kRand = 315;
    bool changing = kind == kDate || kind == kTime || kind == kRand;
    // Must run before the children are moved into make; one volatile child is enough to mark the
    // new node.
    for (const KcfNode* child : children) {
        changing = changing || child->IsVolatile();
    }
    KcfNode* node = entry->make(std::move(children));
    if (changing) {
        node->MarkVolatile();
    }
    return node;
}

}  // namespace kcalc
