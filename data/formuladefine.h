// Formula > Define Formula (557) and Modify Formula (725): the naming dialog ("BLDFORMULA") that
// turns the selection into a new formula symbol, and the Define Formula dialog
// ("INDEPEND_FORMULA") where the formula text, the condition, the scope and the decimals shown
// are written with the formula kit, recalculated to see the value and stored in the symbol's
// formula record with OK. "Change Name..." of its Options menu renames the formula.
#pragma once

#include <kstore/kstore.h>

#include <string>

// Asks for a name and makes the selection a formula symbol of it; then runs the Define Formula
// dialog for it. The new symbol, or null when the naming dialog was cancelled.
DrawingObject* DefineFormula();
// Runs the Define Formula dialog for an existing formula symbol.
void ModifyFormula(DrawingObject* symbol);
// The selection moved into a new formula symbol, appended to the drawing, selected and entered
// in the formula list, with the display defaults; null when none could be made.
DrawingObject* BuildFormulaSymbol();

// The value as the dialog shows it: fixed below 1.0e10 in magnitude, else exponent form.
std::string FormatShownValue(double value, int decimals);
