// The Based On engine: condition chains, evaluating a condition, applying the first condition
// of a table's chain that holds to each record symbol (pen, pattern, colours, font, size,
// visibility) and removing the look again, all at once for the drawing, and the older drawing
// file's condition bodies. The applied look is a 52-byte block on the symbol (draw/looks.h); it
// remembers the stretch deltas from before, so removing it gives the symbol back unchanged.
#pragma once

#include <kstore/conditions.h>
#include <kstore/kstore.h>
#include <windows.h>

#include <span>
#include <string>

#include "draw/looks.h"
#include "draw/values.h"

// Kinds that name a look: a record symbol's (table condition) and a formula symbol's.
inline constexpr int LOOK_OF_RECORD = 7;
inline constexpr int LOOK_OF_FORMULA = 8;

// The look in a condition's head, and written back.
ConditionLook HeadLook(const ConditionBlock& block);
void SetHeadLook(ConditionBlock& block, const ConditionLook& look);
// The font a look lays a symbol's value lines out in (its font part on, a font width and
// height, the no-font bit clear); the lines' own fonts (an empty override) else or for no look.
ValueFontOverride LookFontOverride(const ConditionLook* look);
// A new condition as the dialogs start one: black lines, fills and text on white, pen width 1,
// every part group on, Fixed factor 1.0 on Width, the keep bits of pen, colour and font set.
ConditionBlock* NewCondition();

// Blocks in the chain, at most 255.
int ConditionCount(const ConditionBlock* head);
// A chain of copies in the same order, each without a compiled text; null for none.
ConditionBlock* CopyConditionChain(const ConditionBlock* head);
// Frees every block with its compiled text.
void FreeConditionChain(ConditionBlock* head);
// The attribute a Variable size rule reads: "Size" for a text without '.', else the name after
// the first '.', up to the first delimiter.
std::string SizeAttributeName(std::string_view text);

// The condition's truth for the record (compiled once and cached against the table's name); a
// text that does not compile or evaluate, or gives no truth value, shows its message and is
// false.
double EvaluateCondition(KceObject* record, ConditionBlock& block, const char* tableName);

// Resizes by the condition's size rule (see the engine); a factor or ratio that is not a finite
// positive number, a divisor of 0 or a size that does not fit 16 bits leaves the size as it is.
int ScaleSymbolByValue(DrawingObject& symbol, ConditionLook& condition, std::string_view text,
                       bool fresh);
// Applies the condition to the record symbol (apply) or removes its look; 1 when the symbol or
// its look changed.
int ApplyCondition(DrawingObject& symbol, const ConditionBlock* condition, bool apply);
// The look written into the objects for good (groups searched through; symbols, bitmaps and
// the kinds without pen or fill are left).
void ApplyLookToObjectList(ObjectList& list, const ConditionLook& look);
// Drops the applied look and gives the symbol its size from before.
void RestoreObjectLook(DrawingObject& symbol, int kind);
// The first condition of the table's chain that holds for the record, or the look removed; 1
// when the symbol changed.
int ApplyTableConditions(KceTable* table, KceObject* record, DrawingObject* symbol);
void ApplyTableConditionsAll(KceTable* table);
// The first condition of the formula symbol's own chain that holds (evaluated without a record)
// applied, 1; else its look removed, 0.
int ApplyObjectConditions(DrawingObject* symbol);
// The symbol's own table's conditions; 0 when it has no record or the record no table.
int ApplyConditionsForObject(DrawingObject* symbol);
// Every table's conditions applied (on) or every look removed (off).
void ApplyBasedOnAll(bool on);
// After a recalculation: every table's conditions applied again; `changed` gets the old and new
// bounds of the symbols that changed, which are repainted.
void UpdateValueConditions(RECT& changed);
// Set Based On: every look of a record or formula symbol written into its members for good and
// every chain (the tables' and the formula symbols' own) removed; a symbol sharing its table's
// template members gets its own copy first.
void SetBasedOn(bool looksShown);
// Options > Set Based On: asks first; Yes runs SetBasedOn with the Draw Based On option.
void SetBasedOnCommand(HWND owner);

// The look a copy carries along: the applied look when the Draw Based On option is on and it
// does not hide the symbol, else 0.
HGLOBAL GetVisibleLook(const DrawingObject& symbol);

// The older drawing file's bodies: a head (85 bytes, or 80 in the older form without the font)
// appended to the chain, and the text of the chain's last condition (its terminator included).
// False for a body of another length, or a text with no condition to take it or longer than the
// text field.
bool AppendConditionHead(ConditionBlock*& head, std::span<const BYTE> body);
bool SetLastConditionText(ConditionBlock* head, std::span<const BYTE> body);
