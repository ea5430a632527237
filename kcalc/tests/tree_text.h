// Test helper: a parse tree written as text, e.g. "Mul(Add(1,2),3)".
#pragma once

#include <sstream>
#include <string>

#include "kcalc/unit.h"
#include "operators.h"

// Constants are written as their values; other nodes get a short name, and parent nodes add their
// children in brackets by recursion. A missing child shows as "null" instead of crashing the test.
inline std::string TreeText(KcfNode* node) {
    if (node == nullptr) {
        return "null";
    }
    std::ostringstream out;
    if (auto* number = dynamic_cast<KcfFloat*>(node)) {
        out << number->value();
        return out.str();
    }
    if (auto* text = dynamic_cast<KcfString*>(node)) {
        return "\"" + text->text() + "\"";
    }
    if (auto* truth = dynamic_cast<KcfBool*>(node)) {
        return truth->value() == 1 ? "T" : "F";
    }
    // Stays "?" for a node of a class not tested below, so an unexpected node shows up in the
    // comparison. Every test runs, so a node that matched two classes would take the later name.
    const char* name = "?";
    if (dynamic_cast<KcfAddNode*>(node))
        name = "Add";
    if (dynamic_cast<KcfSubNode*>(node))
        name = "Sub";
    if (dynamic_cast<KcfMulNode*>(node))
        name = "Mul";
    if (dynamic_cast<KcfDivNode*>(node))
        name = "Div";
    if (dynamic_cast<KcfPowNode*>(node))
        name = "Pow";
    if (dynamic_cast<KcfNegNode*>(node))
        name = "Neg";
    if (dynamic_cast<KcfMinNode*>(node))
        name = "Min";
    if (dynamic_cast<KcfMaxNode*>(node))
        name = "Max";
    if (dynamic_cast<KcfRoundNode*>(node))
        name = "Round";
    if (dynamic_cast<KcfAndNode*>(node))
        name = "And";
    if (dynamic_cast<KcfOrNode*>(node))
        name = "Or";
    if (dynamic_cast<KcfCatNode*>(node))
        name = "Cat";
    out << name;
    // A parent without children still gets "()", which sets it apart from a leaf.
    if (auto* parent = dynamic_cast<KcfParentNode*>(node)) {
        out << '(';
        for (std::size_t i = 0; i < parent->count(); ++i) {
            out << (i ? "," : "") << TreeText(parent->child(i));
        }
        out << ')';
    }
    return out.str();
}
