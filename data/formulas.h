// The layer between formula records and the formula engine (kcalc): compiling a record's formula
// and condition once and keeping both in the record, binding them to the record's scope,
// evaluating a formula symbol, reading the engine's results, reporting its errors with their
// numbered messages, and recalculating every formula symbol after the data engine has reported
// changes (Formula > Recalculate, Auto Calc).
//
// Errors of the engine (codes 501-509) show their message in the warning box; the object that
// failed is deleted and cleared from the record, so the next evaluation compiles it again from
// the stored text, and the symbol's value becomes 0.
#pragma once

#include <kcalc/formula.h>
#include <kstore/kstore.h>
#include <windows.h>

class EditBox;

// Kinds for ShowFormulaError.
inline constexpr int FORMULA_ERROR_SEARCH = 10;
inline constexpr int FORMULA_ERROR_FORMULA = 20;

// Evaluates the symbol's formula over its scope and stores the value as the record's last value.
// `changedArea` gets the bounds the symbol covered before and after when the value changed (then
// the lines are laid out again); `changed` is 0 when the value stayed exactly the same.
double EvaluateFormulaSymbol(DrawingObject* symbol, RECT& changedArea, int& changed);
using FormulaSymbolEvaluator = double (*)(DrawingObject*, RECT&, int&);
void SetFormulaSymbolEvaluator(FormulaSymbolEvaluator evaluator);

// Shows the engine's error of a search (kind 10) or formula (20), if any: its message in `owner`
// (0: the warning box of the program), and with an edit box the caret at the error. 1 when an
// error was shown.
int ShowFormulaError(const KcfCompiled* compiled, EditBox* editBox, HWND owner, int kind);
// The number (a KcfFloat) or truth value (KcfBool) of a unit, which is deleted; any other kind
// shows "Result type not supported!", sets `bad` and gives 0.
double ReadFormulaValue(KcfUnit* unit, int& bad);
// The truth value of a condition's unit (deleted): KcfBool, and KcfBoolL by its first element,
// with status 0; any other kind 0 with status 509.
Boolean ReadConditionTruth(KcfUnit* unit, int& status);

// A new list of the records of the attached record symbols, in their order.
KcgList_KcgObjectP* MakeAttachedRecordList(const FormulaRecord& record);
// Binds the search (the formula) to the scope: '*' every record, 'A' the area, 'L' the attached
// records (an empty list without any); other bytes change nothing.
void BindSearchScope(KcfSearch* search, const FormulaRecord& record, BYTE scope);
void BindFormulaScope(KcfSearch* search, KcfFormula* formula, const FormulaRecord& record,
                      BYTE scope);

// Recalculates the formula symbols and repaints those whose value changed: with `automatic` only
// when Auto Calc is on; without it, only the selected formula symbol when one is selected, else
// all of them in the order of the document's formula list.
void RecalcFormulaSymbols(bool automatic);

// Whether a recalculation is due (set by any change the data engine reports).
bool RecalcIsPending();
// Registers on the document the change listener that marks a recalculation due and the idle
// listener that runs it (once per batch), in place of those of the previous document; at
// start-up and whenever the document is made anew. Null drops them. False when memory failed
// (the previous listeners stay).
bool HookRecalcNotifications(KceDocument* document);
// Once at start-up: the evaluator of formula symbols, the recalculation hooks and the
// spreadsheet's find procedure (SearchObjectsForSheet).
void HookFormulaCallbacks();
