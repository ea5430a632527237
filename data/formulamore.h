// The display options of a formula symbol ("FORMULA_MORE", from Display... of the Define Formula
// dialog): where each of its three lines (name, formula text, value) stands around the symbol.
// The slot list shows one 14-character row per line, its label padded to 13 characters and the
// first letter of its position; the position list is a pool from which a position chosen for one
// line is taken (except "None") and to which it returns when that line gets another. OK writes
// the positions into the record at once.
#pragma once

#include <kstore/formula.h>

#include <string>

// Runs the dialog for the record; true when it ended with OK.
bool RunFormulaDisplayOptions(FormulaRecord& record);
// The position's name ("None" for any code outside 0-4) and the code of a row's letter.
std::string DetailName(int position);
int PositionOfLetter(char letter);
