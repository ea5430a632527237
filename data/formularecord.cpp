/*
 * Manages the memory block behind each formula symbol and keeps formula names apart within the
 * current document. Access to a record goes through FormulaLock, so the functions here treat a
 * symbol without a usable record as empty or do nothing. The record owns its text blocks, its
 * attached array, its condition chain and its compiled objects; copying therefore duplicates or
 * clears each of these, and release frees them before the block itself. Naming functions test
 * candidates against the document, and registration settles a symbol's name before adding it to
 * the formula list.
 */
#include "data/formularecord.h"

#include <kcalc/formula.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/canvas.h"
#include "app/document.h"
#include "app/objectwalk.h"
#include "data/blocks.h"
#include "data/conditions.h"
#include "data/tables.h"
#include "draw/geometry.h"
#include "draw/selection.h"

// A block too short for a record (as a damaged or foreign one could be) counts as none.
FormulaLock::FormulaLock(const DrawingObject* symbol) {
    if (!IsFormulaSymbol(symbol) ||
        GlobalSize(symbol->area.formula.formula) < FORMULA_RECORD_SIZE) {
        return;
    }
    block_ = symbol->area.formula.formula;
    record_ = static_cast<FormulaRecord*>(GlobalLock(block_));
    // With the handle cleared, the destructor does not unlock a block that was never locked.
    if (!record_) {
        block_ = HGLOBAL{};
    }
}

FormulaLock::~FormulaLock() {
    if (block_) {
        GlobalUnlock(block_);
    }
}

bool IsFormulaSymbol(const DrawingObject* object) {
    return object && object->kind == KIND_FORMULA_SYMBOL && object->area.formula.formula;
}

std::string FormulaNameOf(const DrawingObject* symbol) {
    FormulaLock record(symbol);
    if (!record) {
        return {};
    }
    // The bounded length keeps the read inside the field even if the stored name has no
    // terminator.
    return std::string(record->name, strnlen(record->name, FORMULA_NAME_SIZE - 1));
}

void SetFormulaName(DrawingObject* symbol, std::string_view name) {
    FormulaLock record(symbol);
    if (!record) {
        return;
    }
    // One byte stays free for the terminator, and clearing the field first removes the rest of a
    // longer old name. `name` must not point into this record, as the clearing would wipe it
    // before the copy.
    const std::size_t n = std::min<std::size_t>(name.size(), FORMULA_NAME_SIZE - 1);
    std::memset(record->name, 0, sizeof record->name);
    std::memcpy(record->name, name.data(), n);
}

std::string BlockText(HGLOBAL block) {
    if (!block) {
        return {};
    }
    MemLockGuard lock(block);
    if (!lock) {
        return {};
    }
    const char* text = lock.get<const char>();
    // The text ends at the first zero or at the end of the block, so an unterminated block is not
    // overrun. The result is a copy and stays valid after the block is freed.
    return std::string(text, strnlen(text, GlobalSize(block)));
}

bool ReplaceTextBlock(HGLOBAL& block, std::string_view text) {
    // The old block goes first, so `text` must not point into it, and after a failed allocation
    // the old text is lost as well. A zero handle alone does not tell failure from an empty text;
    // the return value does.
    FreeBlock(block);
    block = HGLOBAL{};
    if (text.empty()) {
        return true;
    }
    block = NewTextBlock(text);
    return bool(block);
}

BYTE ReadFormulaScope(const DrawingObject* symbol) {
    FormulaLock record(symbol);
    return record ? record->scope : 0;
}

ConditionBlock* GetFormulaConditions(const DrawingObject* symbol) {
    FormulaLock record(symbol);
    return record ? record->conditions : nullptr;
}

bool SetFormulaConditions(DrawingObject* symbol, ConditionBlock* chain) {
    FormulaLock record(symbol);
    if (!record) {
        return false;
    }
    // Only the pointer is replaced. A caller that has to free the old chain must fetch it with
    // GetFormulaConditions before this call.
    record->conditions = chain;
    return true;
}

void InitFormulaDisplayDefaults(DrawingObject* symbol) {
    FormulaLock record(symbol);
    if (!record) {
        return;
    }
    for (int i = 0; i < FORMULA_SLOTS; ++i) {
        // Codes as in DetailName: 4 is "Center" for the value line, and -1 is "None" for the name
        // and the formula text.
        record->slotPosition[i] = i == 2 ? 4 : -1;
        record->slotTextColor[i] = 0;
        record->slotBackground[i] = 0x00FFFFFF;
        record->slotFont[i] = 0;
        record->slotHeight[i] = 86;
        record->slotWidth[i] = 38;
        record->slotStyle[i] = 0;
        record->slotPointSize[i] = 10;
    }
}

// Texts and numbers are copied out, so the result does not depend on the record staying locked.
// Without a record the default-constructed display is returned.
FormulaDisplay FormulaDisplayOf(const DrawingObject& symbol) {
    FormulaDisplay display;
    FormulaLock record(&symbol);
    if (!record) {
        return display;
    }
    display.name.assign(record->name, strnlen(record->name, FORMULA_NAME_SIZE - 1));
    display.text = BlockText(record->formulaText);
    display.value = record->lastValue;
    display.precision = record->precision;
    for (int i = 0; i < FORMULA_SLOTS; ++i) {
        FormulaLineSlot& slot = display.slots[i];
        slot.position = record->slotPosition[i];
        slot.textColor = record->slotTextColor[i];
        slot.background = record->slotBackground[i];
        slot.font = record->slotFont[i];
        slot.height = record->slotHeight[i];
        slot.width = record->slotWidth[i];
        slot.style = record->slotStyle[i];
    }
    return display;
}

RECT RelayoutFormulaText(DrawingObject& symbol) {
    RECT before, after, area;
    // The old bounds must be read before the layout changes them; otherwise the place the text has
    // left would be missing from the area to repaint.
    GetObjectBounds(before, symbol);
    ConditionLook look;
    const bool looked = ReadLookBlock(symbol.area.formula.look, look);
    {
        const CanvasDC base(0);
        LayoutFormulaText(symbol, FormulaDisplayOf(symbol), base, CanvasDrawSettings(),
                          LookFontOverride(looked ? &look : nullptr));
    }
    GetObjectBounds(after, symbol);
    UnionRectSkipEmpty(area, before, after);
    return area;
}

void DrawFormulaAreaOutline(const DrawingObject& symbol, HDC dc) {
    // The area is copied out so that the record is unlocked again before any drawing starts.
    RECT area{};
    {
        FormulaLock record(&symbol);
        if (!record) {
            return;
        }
        area = RECT{record->area[0], record->area[1], record->area[2], record->area[3]};
    }
    if (IsRectEmpty(&area)) {
        return;
    }
    // The page colour first, so that the dotted outline over it looks the same however often
    // it is drawn.
    const HPEN erase = CreatePen(PS_SOLID, 1, 0x00FFFFFF);
    const HPEN dotted = CreatePen(PS_DOT, 1, 0);
    const HGDIOBJ oldPen = SelectObject(dc, erase);
    const HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
    const int oldRop = SetROP2(dc, R2_COPYPEN);
    Rectangle(dc, area.left, area.top, area.right, area.bottom);
    SelectObject(dc, dotted);
    // On the white line just drawn, the black pen yields NOT (0 XOR 0xFFFFFF) = 0, so the dots
    // come out black.
    SetROP2(dc, R2_NOTXORPEN);
    Rectangle(dc, area.left, area.top, area.right, area.bottom);
    // The old pen and brush go back into the DC before the deletes, because a GDI pen must not be
    // deleted while it is selected. The hollow brush is a stock object and needs no delete.
    SetROP2(dc, oldRop);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(erase);
    DeleteObject(dotted);
}

void DrawFormulaAreas(const RECT& rect, const DrawingObject* symbol, HDC dc) {
    // For a given symbol neither `rect` nor the scope is looked at, only its showArea flag.
    if (symbol) {
        if (symbol->area.formula.showArea) {
            DrawFormulaAreaOutline(*symbol, dc);
        }
        return;
    }
    if (!CurrentDocument) {
        return;
    }
    const KcgList_KcgObjectP& formulas = *CurrentDocument->GetFormulaList();
    for (KcgListCursor_KcgObjectP c(formulas); c.IsValid(); c = c.GetNext()) {
        const auto* each = static_cast<const DrawingObject*>(formulas.GetElement(c));
        FormulaLock record(each);
        if (!record || record->scope != SCOPE_AREA || !each->area.formula.showArea) {
            continue;
        }
        const RECT area{record->area[0], record->area[1], record->area[2], record->area[3]};
        RECT meet;
        // IntersectRect also fails for an empty area or one that merely touches `rect` at an edge,
        // so these are skipped.
        if (IntersectRect(&meet, &area, &rect)) {
            DrawFormulaAreaOutline(*each, dc);
        }
    }
}

DrawingObject* FindFormulaByName(std::string_view name) {
    return FindFormulaSymbol(CurrentDocument, name);
}

// `self` exempts a symbol from clashing with its own name, but not from clashing with a table when
// `tables` is set.
bool FormulaNameTaken(std::string_view name, bool tables, const DrawingObject* self) {
    const DrawingObject* formula = FindFormulaByName(name);
    if (formula && formula != self) {
        return true;
    }
    return tables && FindTableByName(CurrentDocument, name) != nullptr;
}

namespace {

std::string NumberedName(int n) {
    return "Formula" + std::to_string(n);
}

}  // namespace

std::string NextFreeFormulaName() {
    // If a formula bears "Formula1" and a table "Formula2", the result is "Formula3".
    for (int n = 1;; ++n) {
        if (!FormulaNameTaken(NumberedName(n), true)) {
            return NumberedName(n);
        }
    }
}

std::string MakeUniqueFormulaName(std::string_view name) {
    // Shortened and given its underscores before the test, so that the name tested is the one
    // SetFormulaName will store. "Net Total" becomes "Net_Total" if that is free; an empty or
    // taken name gets a numbered one. No symbol is exempted, so the name of a formula already in
    // the document counts as taken.
    std::string copy(name.substr(0, FORMULA_NAME_SIZE - 1));
    std::replace(copy.begin(), copy.end(), ' ', '_');
    if (!copy.empty() && !FormulaNameTaken(copy, true)) {
        return copy;
    }
    return NextFreeFormulaName();
}

void UniqueFormulaName(DrawingObject* symbol) {
    // Unlike NextFreeFormulaName this ignores tables and the symbol itself, so a symbol that is
    // already "Formula1" can keep that name.
    for (int n = 1;; ++n) {
        if (!FormulaNameTaken(NumberedName(n), false, symbol)) {
            SetFormulaName(symbol, NumberedName(n));
            return;
        }
    }
}

int RegisterFormulaObject(DrawingObject* symbol, bool on) {
    if (!CurrentDocument || !symbol) {
        return 0;
    }
    KcgList_KcgObjectP& formulas = *CurrentDocument->GetFormulaList();
    // Removed in either case, so registering a symbol again moves it to the end of the list
    // instead of listing it twice.
    formulas.Remove(symbol);
    if (on) {
        const std::string name = FormulaNameOf(symbol);
        if (name.empty() || FormulaNameTaken(name, false, symbol)) {
            UniqueFormulaName(symbol);
        }
        formulas.Append(symbol);
    }
    return 0;
}

void RegisterFormulaTree(DrawingObject* object, bool older) {
    if (!object) {
        return;
    }
    // Tests the kind alone, so a symbol without a record joins the list too; that is why loops
    // over the list check each FormulaLock.
    if (object->kind == KIND_FORMULA_SYMBOL) {
        if (older && IsFormulaSymbol(object)) {
            SetFormulaName(object, MakeUniqueFormulaName(FormulaNameOf(object)));
        }
        RegisterFormulaObject(object, true);
        return;
    }
    if (IsGroupOrPath(object->kind)) {
        ForEachInList(*object->Members(),
                      [older](DrawingObject& m) { RegisterFormulaTree(&m, older); });
    }
}

bool CopyFormulaRecord(const DrawingObject& source, DrawingObject& copy) {
    // Cleared first, so that the copy never shares the source's block, whichever way the function
    // returns.
    copy.area.formula.formula = HGLOBAL{};
    FormulaLock from(&source);
    if (!from) {
        return true;  // a symbol of no record stays one
    }
    // The copy starts with nothing of the source's but its texts and look: no attached records,
    // no compiled objects (which belong to the source and bear its name). Its Based On chain is
    // a copy of the source's.
    FormulaRecord to = *from;
    // These handles still belong to the source. ReplaceTextBlock frees what it is given, so
    // without this reset it would free the source's texts.
    to.attached = to.formulaText = to.conditionText = HGLOBAL{};
    to.conditions = nullptr;
    to.attachedCount = 0;
    to.compiledFormula = nullptr;
    to.compiledSearch = nullptr;
    HGLOBAL block = NewBlock(FORMULA_RECORD_SIZE);
    // Evaluation stops at the first failure. Handles not yet filled are still zero, so the cleanup
    // can pass all three to FreeBlock.
    if (!block || !ReplaceTextBlock(to.formulaText, BlockText(from->formulaText)) ||
        !ReplaceTextBlock(to.conditionText, BlockText(from->conditionText))) {
        FreeBlock(to.formulaText);
        FreeBlock(to.conditionText);
        FreeBlock(block);
        return false;
    }
    // Copied after the last failure exit, so that no path has to free the new chain.
    to.conditions = CopyConditionChain(from->conditions);
    {
        MemLockGuard lock(block);
        *lock.get<FormulaRecord>() = to;
    }
    // The block must be attached before the naming, since SetFormulaName finds the record through
    // the symbol. The copy does not join the formula list here; RegisterFormulaObject does that
    // and checks the name again.
    copy.area.formula.formula = block;
    UniqueFormulaName(&copy);
    return true;
}

// The pointers are cleared after the delete, so a second call does nothing.
void DropCompiled(FormulaRecord& record) {
    delete record.compiledFormula;
    delete record.compiledSearch;
    record.compiledFormula = nullptr;
    record.compiledSearch = nullptr;
}

void ReleaseFormulaRecord(DrawingObject& symbol) {
    {
        // The inner scope unlocks the record before its block is freed below. A block too short
        // for a record gives no lock: its fields are not read, but the block is still freed. Of
        // the attached symbols only the array of pointers goes, not the symbols themselves.
        FormulaLock record(&symbol);
        if (record) {
            FreeBlock(record->formulaText);
            FreeBlock(record->conditionText);
            FreeBlock(record->attached);
            record->formulaText = record->conditionText = record->attached = HGLOBAL{};
            record->attachedCount = 0;
            FreeConditionChain(record->conditions);
            record->conditions = nullptr;
            DropCompiled(*record);
        }
    }
    FreeBlock(symbol.area.formula.formula);
    symbol.area.formula.formula = HGLOBAL{};
}

void DetachFromFormulas(const DrawingObject* recordSymbol) {
    if (!CurrentDocument || !recordSymbol) {
        return;
    }
    const KcgList_KcgObjectP& formulas = *CurrentDocument->GetFormulaList();
    for (KcgListCursor_KcgObjectP c(formulas); c.IsValid(); c = c.GetNext()) {
        FormulaLock record(static_cast<DrawingObject*>(formulas.GetElement(c)));
        if (!record || !record->attached) {
            continue;
        }
        MemLockGuard lock(record->attached);
        auto* entries = lock.get<DrawingObject*>();
        if (!entries) {
            continue;
        }
        // The stored count is capped by what the block can hold, so a count that is too large does
        // not lead past its end.
        const std::size_t room = GlobalSize(record->attached) / sizeof(DrawingObject*);
        const std::size_t count = std::min<std::size_t>(record->attachedCount, room);
        // Compacts the array in place and drops every occurrence: with entries A, B, A, C,
        // removing A leaves B, C and a count of 2. The block keeps its size, so only the first
        // attachedCount entries are valid. The symbol is compared by address and never read.
        DrawingObject** end = std::remove(entries, entries + count, recordSymbol);
        record->attachedCount = static_cast<WORD>(end - entries);
    }
}
