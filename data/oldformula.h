// The formula record of the older drawing file (record 27, 109 bytes) and its shorter bodies of
// still older files, decoded into a FormulaRecord:
//
//   offset  0  name (21, zero-terminated)        45  decimals (16-bit)
//          21  attached count (16-bit)           47  3 slot positions (16-bit each)
//          23  formula text handle: record 29    53  3 text colours, 65 3 backgrounds
//          25  search text handle: record 30     77  3 fonts, 80 3 heights, 86 3 widths
//          27  attached array handle: record 45  92  3 styles, 95 3 point sizes
//          29  area (4 x 16-bit)                 98  condition chain, 100 scope
//          37  last value (double)              101  two compiled pointers (not read)
//
// A body of at most 100 bytes takes its scope from the object record; one of at most 66 bytes
// had one display slot (position 47, text colour 49, background 53, font 57, height 58, width
// 60, style 62, point size 63), which becomes the value slot, the other two taking the defaults;
// one of at most 47 bytes shows its value at the centre in the default look. Handles are only
// flags of what follows: the record comes back without texts, attached array, conditions or
// compiled objects.
#pragma once

#include <kstore/formula.h>
#include <windows.h>

#include <span>

// The flags the handles of the body give: which records follow it.
struct OldFormulaFollows {
    bool formulaText = false;
    bool searchText = false;
    bool attached = false;
};
OldFormulaFollows DecodeOldFormulaRecord(std::span<const BYTE> body, BYTE objectScope,
                                         FormulaRecord& out);
