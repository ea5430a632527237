// Formula symbols and their formula records: locking a record, the display of its three lines,
// its texts, the document's formula list, names that formulas and tables share, copies and the
// release of a record.
//
// A formula symbol (kind 26) keeps its FormulaRecord (kstore/formula.h) in a moveable block; a
// symbol whose block is missing or shorter than a record is treated as having no record.
#pragma once

#include <kstore/kstore.h>
#include <windows.h>

#include <string>
#include <string_view>

#include "app/memory.h"
#include "draw/values.h"

// The record of a formula symbol, locked for the life of the object; false without one.
class FormulaLock {
  public:
    explicit FormulaLock(const DrawingObject* symbol);
    ~FormulaLock();
    FormulaLock(const FormulaLock&) = delete;
    FormulaLock& operator=(const FormulaLock&) = delete;
    explicit operator bool() const { return record_ != nullptr; }
    FormulaRecord* operator->() const { return record_; }
    FormulaRecord& operator*() const { return *record_; }
    FormulaRecord* get() const { return record_; }

  private:
    HGLOBAL block_{};
    FormulaRecord* record_ = nullptr;
};

bool IsFormulaSymbol(const DrawingObject* object);

// The record's name (at most 20 characters); empty without a record.
std::string FormulaNameOf(const DrawingObject* symbol);
// Copies at most 20 characters of `name` into the record and terminates it.
void SetFormulaName(DrawingObject* symbol, std::string_view name);
// The text of a record's formula or condition block; empty for a null block.
std::string BlockText(HGLOBAL block);
// Replaces a record's text block with one holding `text`; an empty text leaves the handle 0.
// False when memory failed (the handle is then 0).
bool ReplaceTextBlock(HGLOBAL& block, std::string_view text);
// The scope byte; 0 for a null symbol or record.
BYTE ReadFormulaScope(const DrawingObject* symbol);
// The record's own Based On chain (null without a record or a chain), and a new head for it:
// the record takes the chain over, the caller frees the old one. False (nothing taken) without
// a record.
ConditionBlock* GetFormulaConditions(const DrawingObject* symbol);
bool SetFormulaConditions(DrawingObject* symbol, ConditionBlock* chain);

// The slots of a new symbol: only the value shows, at the centre, in black on white.
void InitFormulaDisplayDefaults(DrawingObject* symbol);
// What the symbol shows, read from its record.
FormulaDisplay FormulaDisplayOf(const DrawingObject& symbol);
// Lays the three lines out in the canvas's base view (in the font of the Based On look the symbol
// carries, if that gives one) and stores the value area; the area the symbol covered before and
// after, for repainting.
RECT RelayoutFormulaText(DrawingObject& symbol);

// Outlines the area of the symbol's record in `dc` (logical units), dotted and inverting, so that
// drawing it twice erases it; nothing for an empty area.
void DrawFormulaAreaOutline(const DrawingObject& symbol, HDC dc);
// Outlines the shown area of `symbol`, or without one, of every formula symbol of scope 'A'
// whose shown area meets `rect`.
void DrawFormulaAreas(const RECT& rect, const DrawingObject* symbol, HDC dc);

// The document's formula symbol of that name (compared without case), a table only when
// `formulasOnly` is false (as a DrawingObject* it is null then: see FindFormulaOrTable), or null.
// A name that fails ValidateName never matches.
DrawingObject* FindFormulaByName(std::string_view name);
// Whether a formula or (with `tables`) a table of the current document bears the name.
bool FormulaNameTaken(std::string_view name, bool tables, const DrawingObject* self = nullptr);
// The first "Formula<n>" that no formula and no table bears.
std::string NextFreeFormulaName();
// Blanks become '_'; a name a formula or a table bears becomes the first free "Formula<n>".
std::string MakeUniqueFormulaName(std::string_view name);
// Gives the symbol the first name "Formula<n>" that no other formula symbol bears.
void UniqueFormulaName(DrawingObject* symbol);
// With `on` the symbol joins the document's formula list (renamed with UniqueFormulaName when
// another formula bears its name); without, it leaves the list. Returns 0.
int RegisterFormulaObject(DrawingObject* symbol, bool on);

// Registers every formula symbol of the object and of the groups and paths in it (members of
// symbols are not visited), as a drawing read from a file needs. With `older` (a drawing of an
// older file) each name is first made unique among formulas and tables (MakeUniqueFormulaName).
void RegisterFormulaTree(DrawingObject* object, bool older = false);

// The copy's own record: the texts copied, no attached records (count 0), no compiled objects
// (it compiles its own), a unique name. False when memory failed (the copy then has no record).
bool CopyFormulaRecord(const DrawingObject& source, DrawingObject& copy);
// Frees the record's texts, attached array, compiled objects and the record; the handle is 0.
void ReleaseFormulaRecord(DrawingObject& symbol);
// Deletes the record's compiled formula and search.
void DropCompiled(FormulaRecord& record);

// Takes a record symbol out of every attached array (its disposal).
void DetachFromFormulas(const DrawingObject* recordSymbol);
