// Based On conditions: the blocks of the ordered chains that hang on a table (and on formula
// records). The program fills and evaluates them; the engine saves and reads a table's chain
// with the table.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

class KcfFormula;

// The head of a condition as the drawing files hold it: its 52-byte look, 32 reserved bytes and
// the font's point size.
inline constexpr std::size_t CONDITION_HEAD_SIZE = 85;
inline constexpr std::size_t CONDITION_TEXT_LIMIT = 511;

struct ConditionBlock {
    BYTE head[CONDITION_HEAD_SIZE] = {};
    std::string text;                // at most CONDITION_TEXT_LIMIT characters
    ConditionBlock* next = nullptr;  // the chain's next condition
    KcfFormula* compiled = nullptr;  // the program's compiled text, cached; never saved
};

// Frees the blocks of a chain the program never compiled (a chain read aside and dropped).
inline void FreeUncompiledChain(ConditionBlock* head) {
    while (head) {
        ConditionBlock* next = head->next;
        delete head;
        head = next;
    }
}
