// Test helper: a unit written as text: 3, (1,2), "a", ("a","b"), T, (T,F), NAN.
#pragma once

#include <sstream>
#include <string>

#include "kcalc/unit.h"

// The unit is only read and stays with the caller. Numbers go through a default stream, which
// keeps six significant digits, so 3.14159 and 3.141592 read the same.
inline std::string ValueText(KcfUnit* unit) {
    if (unit == nullptr) {
        return "null";
    }
    std::ostringstream out;
    // Shared by the three list kinds; each passes its count and a way to write one element. A
    // count of 0 gives "()".
    auto list = [&out](auto count, auto element) {
        out << '(';
        for (unsigned i = 0; i < count; ++i) {
            out << (i ? "," : "");
            element(i);
        }
        out << ')';
    };
    switch (unit->getType()) {
        case KtfFloat: {
            double value = 0;
            unit->getVal(value);
            out << value;
            break;
        }
        case KtfFloatL: {
            double* values = nullptr;
            unit->getVal(values);
            list(unit->getSize(), [&](unsigned i) { out << values[i]; });
            break;
        }
        case KtfString: {
            char* text = nullptr;
            unit->getVal(text);
            out << '"' << text << '"';
            break;
        }
        case KtfStringL: {
            char** texts = nullptr;
            unit->getVal(texts);
            list(unit->getSize(), [&](unsigned i) { out << '"' << texts[i] << '"'; });
            break;
        }
        case KtfBool: {
            Boolean value = 0;
            unit->getVal(value);
            // Only 1 is written as T; a stored 2 comes out as F, here and in lists.
            out << (value == 1 ? "T" : "F");
            break;
        }
        case KtfBoolL: {
            Boolean* values = nullptr;
            unit->getVal(values);
            list(unit->getSize(), [&](unsigned i) { out << (values[i] == 1 ? "T" : "F"); });
            break;
        }
        case KtfNAN:
            out << "NAN";
            break;
        default:
            // An unknown kind is written with its number, so a failing comparison names it.
            out << "kind " << unit->getType();
    }
    return out.str();
}
