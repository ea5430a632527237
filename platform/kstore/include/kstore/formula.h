// The formula record of a formula symbol (kind 26), which the program fills in place and the
// engine saves with the symbol.
//
// The record lives in a moveable global block of sizeof(FormulaRecord) bytes, zero-filled when
// made, whose handle the symbol keeps (FormulaSymbolArea::formula). Its fields are those of the
// 109-byte record of older drawing files in the same order, with the widths of our platform
// (32-bit handles, native pointers); the older form is read and written by its own code.
//
// Ownership: the record owns its formula and condition text blocks, its attached array, its
// Based On chain and its two compiled objects; the attached array holds pointers to record symbols it does not own.
// The engine's view of it (tagKceFormula) is its name, first, and its last value.
#pragma once

#include <kstore/conditions.h>
#include <windows.h>

#include <cstddef>
#include <cstdint>

class DrawingObject;
class KcfFormula;
class KcfSearch;

inline constexpr int FORMULA_SLOTS = 3;          // the name, formula-text and value lines
inline constexpr int FORMULA_NAME_SIZE = 21;     // 20 characters and the terminator
inline constexpr DWORD OLD_FORMULA_RECORD = 109;  // the record's size in older drawing files

// What a formula computes over (FormulaRecord::scope).
enum FormulaScope : BYTE {
    SCOPE_ALL = '*',       // every record of every table
    SCOPE_AREA = 'A',      // the records whose symbols lie inside the area
    SCOPE_ATTACHED = 'L',  // the records of the attached record symbols
};

struct FormulaRecord {
    char name[FORMULA_NAME_SIZE];
    WORD attachedCount;
    HGLOBAL formulaText;    // zero-terminated text; null = no formula
    HGLOBAL conditionText;  // zero-terminated text; null or "" = no search
    HGLOBAL attached;       // attachedCount DrawingObject* entries; null = none
    std::int16_t area[4];   // left, top, right, bottom in drawing units
    double lastValue;
    std::int16_t precision;
    std::int16_t slotPosition[FORMULA_SLOTS];  // -1 none, 0 top, 1 bottom, 2 left, 3 right, 4 centre
    COLORREF slotTextColor[FORMULA_SLOTS];
    COLORREF slotBackground[FORMULA_SLOTS];
    BYTE slotFont[FORMULA_SLOTS];
    std::int16_t slotHeight[FORMULA_SLOTS];
    std::int16_t slotWidth[FORMULA_SLOTS];
    BYTE slotStyle[FORMULA_SLOTS];
    BYTE slotPointSize[FORMULA_SLOTS];
    ConditionBlock* conditions;  // the symbol's own Based On chain, owned; null = none
    BYTE scope;          // a FormulaScope
    KcfFormula* compiledFormula;
    KcfSearch* compiledSearch;
};

inline constexpr DWORD FORMULA_RECORD_SIZE = sizeof(FormulaRecord);
static_assert(offsetof(FormulaRecord, name) == 0, "the engine reads the name first");
