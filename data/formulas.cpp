/*
 * Turns the formula text stored with a symbol into a number and keeps the drawing in step with it.
 * One evaluation locks the record, compiles its formula and search if needed, binds them to the
 * scope, evaluates, stores the value and, when it differs, restyles the symbol and lays it out
 * again. Changes in the data merely set a pending mark, which the idle listener turns into one
 * pass over the formula symbols. A second flag keeps a running pass from marking or starting
 * another. The listeners hang on one document's notifier, so they have to be hooked again for a
 * new document.
 */
#include "data/formulas.h"

#include <kgrid/sheet.h>
#include <kview/controls.h>

#include <memory>

#include "app/adapter.h"
#include "app/document.h"
#include "app/messages.h"
#include "app/shell.h"
#include "app/view.h"
#include "data/conditions.h"
#include "data/formularecord.h"
#include "data/formulasearch.h"
#include "draw/geometry.h"
#include "draw/preferences.h"
#include "draw/selection.h"

namespace {

// Called through this pointer by RecalcFormulaSymbols, which skips the symbols while it is null.
FormulaSymbolEvaluator Evaluator = &EvaluateFormulaSymbol;
bool RecalcPending = false;
// Set while the formula symbols are being recalculated: what the recalculation itself reports
// to the data engine neither marks another recalculation nor starts one.
bool Recalculating = false;
// Owned here: assigning a new listener destroys the one before it.
std::unique_ptr<ChangeListener> RecalcChangeListener;
std::unique_ptr<IdleListener> RecalcIdleListener;

// Operations added, changed, deleted and 8; classes table, table contents, record, formula and
// document-wide.
constexpr ChangeMask RECALC_CHANGE_MASK = 0x2F0F;

KtshRect AreaOf(const FormulaRecord& record) {
    return KtshRect{record.area[0], record.area[1], record.area[2], record.area[3]};
}

// Gives a list in both cases, empty when nothing is attached. The bind functions hand it straight
// to SetObjList and do not delete it.
KcgList_KcgObjectP* ScopeList(const FormulaRecord& record) {
    return record.attached ? MakeAttachedRecordList(record) : new KcgList_KcgObjectP;
}

// The hourglass for the life of the object.
class WaitCursor {
  public:
    WaitCursor() : previous_(SetCursor(LoadCursor(HINSTANCE{}, IDC_WAIT))) {}
    // SetCursor gave null if no cursor was shown before; the arrow then takes its place, so the
    // hourglass does not stay.
    ~WaitCursor() { SetCursor(previous_ ? previous_ : LoadCursor(HINSTANCE{}, IDC_ARROW)); }

  private:
    HCURSOR previous_;
};

// Takes the pointer by reference so that the record's own field becomes null, which is what makes
// Compiled build the object again next time.
template <class Compiled>
void Drop(Compiled*& compiled) {
    delete compiled;
    compiled = nullptr;
}

// The formula and search of the record, compiled when they are not; false (and the failing one
// dropped) when one does not compile.
bool Compiled(FormulaRecord& record) {
    // An object already present is used without comparing it with the stored text, so code that
    // changes the text has to clear the compiled pointer as well. The formula comes first and its
    // error ends the attempt, so one call shows at most one message. If only the search fails, the
    // compiled formula stays and the next attempt compiles just the search.
    if (!record.compiledFormula) {
        const std::string text = BlockText(record.formulaText);
        record.compiledFormula = new KcfFormula(text.c_str(), CurrentDocument, record.name);
        if (ShowFormulaError(record.compiledFormula, nullptr, HWND{}, FORMULA_ERROR_FORMULA)) {
            Drop(record.compiledFormula);
            return false;
        }
    }
    if (!record.compiledSearch) {
        const std::string text = BlockText(record.conditionText);
        record.compiledSearch = new KcfSearch(text.c_str(), CurrentDocument, nullptr);
        if (ShowFormulaError(record.compiledSearch, nullptr, HWND{}, FORMULA_ERROR_SEARCH)) {
            Drop(record.compiledSearch);
            return false;
        }
    }
    return true;
}

// The value of the record's compiled pair over its scope; false after an error (the failing
// object dropped).
bool ComputeValue(FormulaRecord& record, double& value) {
    // Both objects exist here because the caller runs Compiled first, even for a blank condition.
    // After a Drop the local pointer is dead, so each failing path returns at once.
    KcfSearch* search = record.compiledSearch;
    KcfFormula* formula = record.compiledFormula;
    const char* condition = search->GetStr();
    // A condition whose search is dirty is run again and its hits become the formula's list. A
    // condition whose search is not dirty leaves the formula's binding as it is. Without a
    // condition the formula is bound to the scope directly.
    if (condition && *condition && search->IsDirty()) {
        BindSearchScope(search, record, record.scope);
        KcgList_KcgObjectP* hits = search->evaluate();
        if (ShowFormulaError(search, nullptr, HWND{}, FORMULA_ERROR_SEARCH) || !hits) {
            delete hits;
            Drop(record.compiledSearch);
            return false;
        }
        formula->SetObjList(hits);
    } else if (!condition || !*condition) {
        BindFormulaScope(search, formula, record, record.scope);
    }
    // `value` is left untouched, so the caller has to pass in the last value;
    // EvaluateFormulaSymbol does so by setting its result to the old value first.
    if (!formula->IsDirty()) {
        return true;  // the value stands
    }
    KcfUnit* unit = formula->evaluate();
    // ReadFormulaValue, which would delete the unit, is not reached on this path, so the unit is
    // deleted here.
    if (ShowFormulaError(formula, nullptr, HWND{}, FORMULA_ERROR_FORMULA) || !unit) {
        delete unit;
        Drop(record.compiledFormula);
        return false;
    }
    int bad = 0;
    value = ReadFormulaValue(unit, bad);
    // The unit is already gone by now, and the message has been shown; only the formula is left to
    // drop.
    if (bad) {
        Drop(record.compiledFormula);
        return false;
    }
    return true;
}

}  // namespace

// Compares the new value with the stored one exactly. A symbol at 7 whose formula now fails gets 0
// and counts as changed; one already at 0 that fails again counts as unchanged and is not laid
// out.
double EvaluateFormulaSymbol(DrawingObject* symbol, RECT& changedArea, int& changed) {
    changedArea = RECT{};
    changed = 1;
    RECT oldBounds{};
    if (symbol) {
        // Taken before anything changes, because a new value can alter the size of the text: going
        // from 9 to 10 may widen it, going back may leave a strip to repaint.
        GetObjectBounds(oldBounds, *symbol);
    }
    double result = 0;
    double oldValue = 0;
    {
        FormulaLock record(symbol);
        if (!record) {
            return 0;
        }
        oldValue = record->lastValue;
        // Cleared first, so a record without formula text leaves with 0 as its last value.
        record->lastValue = 0;
        if (!record->formulaText) {
            return 0;
        }
        result = oldValue;
        if (!Compiled(*record) || !ComputeValue(*record, result)) {
            result = 0;
        }
        // Stored before the block ends and the lock goes, so the styling and layout below run with
        // the new value in the record.
        record->lastValue = result;
    }
    if (result == oldValue) {
        changed = 0;
        return result;
    }
    ApplyObjectConditions(symbol);
    // Comes after the conditions, so with the preference off the formula's own look is what
    // remains.
    if (!(preferenceFlags & PREF_DRAW_BASED_ON)) {
        RestoreObjectLook(*symbol, LOOK_OF_FORMULA);
    }
    const RECT area = RelayoutFormulaText(*symbol);
    UnionRectSkipEmpty(changedArea, oldBounds, area);
    // The layout may have changed the symbol's bounds, so the selection rectangle is worked out
    // after it.
    ComputeSelectionRect();
    return result;
}

void SetFormulaSymbolEvaluator(FormulaSymbolEvaluator evaluator) {
    Evaluator = evaluator;
}

// A null object counts as no error. The caret is a selection whose start and end are both the
// error position, set once the box has the focus.
int ShowFormulaError(const KcfCompiled* compiled, EditBox* editBox, HWND owner, int /*kind*/) {
    if (!compiled || compiled->GetErr() == 0) {
        return 0;
    }
    ShowMessage(owner, compiled->GetErr(), 0);
    if (editBox) {
        editBox->SetFocus();
        editBox->SetSelection(compiled->GetPos(), compiled->GetPos());
    }
    return 1;
}

double ReadFormulaValue(KcfUnit* unit, int& bad) {
    bad = 0;
    double value = 0;
    Boolean truth = 0;
    // Takes ownership at once, so the unit is deleted on each way out, the unsupported type
    // included. A truth value comes back as a number, and a null unit is treated like an
    // unsupported type.
    const std::unique_ptr<KcfUnit> owned(unit);
    if (unit && unit->getType() == KtfFloat) {
        unit->getVal(value);
        return value;
    }
    if (unit && unit->getType() == KtfBool) {
        unit->getVal(truth);
        return truth;
    }
    bad = 1;
    MessageDialog box;
    box.Show("Error!", "Result type not supported!", 0);
    return 0;
}

Boolean ReadConditionTruth(KcfUnit* unit, int& status) {
    const std::unique_ptr<KcfUnit> owned(unit);
    status = 0;
    Boolean truth = 0;
    if (unit && unit->getType() == KtfBool) {
        unit->getVal(truth);
        return truth;
    }
    if (unit && unit->getType() == KtfBoolL) {
        // A list of truth values stands for its first element; an empty list does not hold.
        Boolean* values = nullptr;
        if (unit->getVal(values) && values && unit->getSize() > 0) {
            return values[0] ? 1 : 0;
        }
        return 0;
    }
    // Reached by a null unit too, so a caller can tell "does not hold" (status 0) from "no truth
    // value" (status 509).
    status = 509;
    return 0;
}

// The caller owns the list. Null entries and symbols without a record are left out, so it can be
// shorter than attachedCount.
KcgList_KcgObjectP* MakeAttachedRecordList(const FormulaRecord& record) {
    auto* list = new KcgList_KcgObjectP;
    if (!record.attached) {
        return list;
    }
    MemLockGuard lock(record.attached);
    auto* const* entries = lock.get<DrawingObject* const>();
    if (!entries) {
        return list;
    }
    const std::size_t room = GlobalSize(record.attached) / sizeof(DrawingObject*);
    // The stored count is capped by what the block can hold: a count of 5 in a block with room for
    // 3 pointers reads 3.
    const std::size_t count = std::min<std::size_t>(record.attachedCount, room);
    for (std::size_t i = 0; i < count; ++i) {
        const DrawingObject* symbol = entries[i];
        if (symbol && symbol->kind == KIND_RECORD_SYMBOL && symbol->area.record.record) {
            list->Append(symbol->area.record.record);
        }
    }
    return list;
}

// Area and object list exclude each other: each scope removes one before setting the other, so
// nothing of an earlier scope stays in force.
void BindSearchScope(KcfSearch* search, const FormulaRecord& record, BYTE scope) {
    if (!search) {
        return;
    }
    const KtshRect area = AreaOf(record);
    switch (scope) {
        case SCOPE_ALL:
            search->DelObjList();
            search->DelArea();
            break;
        case SCOPE_AREA:
            search->DelObjList();
            search->SetArea(&area);
            break;
        case SCOPE_ATTACHED:
            search->DelArea();
            search->SetObjList(ScopeList(record));
            break;
        default:
            break;
    }
}

void BindFormulaScope(KcfSearch* search, KcfFormula* formula, const FormulaRecord& record,
                      BYTE scope) {
    if (!formula) {
        return;
    }
    const KtshRect area = AreaOf(record);
    switch (scope) {
        case SCOPE_ALL:
            // A search of no condition gives no list: the formula then covers the document.
            if (search) {
                formula->SetObjList(search->evaluate());
            } else {
                formula->DelObjList();
            }
            formula->DelArea();
            break;
        case SCOPE_AREA:
            formula->DelObjList();
            formula->SetArea(&area);
            break;
        case SCOPE_ATTACHED:
            formula->DelArea();
            formula->SetObjList(ScopeList(record));
            break;
        default:
            break;
    }
}

// The request is dropped, not queued, when there is no document or a pass is already running.
void RecalcFormulaSymbols(bool automatic) {
    if ((automatic && !(preferenceFlags & PREF_AUTO_CALC)) || !CurrentDocument || Recalculating) {
        return;
    }
    Recalculating = true;
    {
        WaitCursor wait;
        RECT repaint{}, oldBounds{};
        bool any = false;
        // The symbols are gathered before the first one is evaluated, so the walk over the
        // document's list is finished before evaluation can have an effect on it.
        std::vector<DrawingObject*> symbols;
        if (!automatic && GetSelectionKind() == SELECTION_FORMULA) {
            symbols.push_back(GetFirstSelected());
        } else {
            const KcgList_KcgObjectP& formulas = *CurrentDocument->GetFormulaList();
            for (KcgListCursor_KcgObjectP c(formulas); c.IsValid(); c = c.GetNext()) {
                symbols.push_back(static_cast<DrawingObject*>(formulas.GetElement(c)));
            }
        }
        for (DrawingObject* symbol : symbols) {
            if (!IsFormulaSymbol(symbol) || !Evaluator) {
                continue;
            }
            RECT bounds, area;
            GetObjectBounds(bounds, *symbol);
            int changed = 0;
            Evaluator(symbol, area, changed);
            if (changed) {
                any = true;
                // Old bounds and reported areas are collected apart and joined at the end, so one
                // repaint covers the whole pass.
                UnionRectSkipEmpty(oldBounds, oldBounds, bounds);
                UnionRectSkipEmpty(repaint, repaint, area);
            }
        }
        if (preferenceFlags & PREF_DRAW_BASED_ON) {
            RECT changedLooks{};
            UpdateValueConditions(changedLooks);
        }
        if (any && Wnd && Wnd->canvasWindow) {
            RECT all;
            UnionRectSkipEmpty(all, repaint, oldBounds);
            InvalidateLogicalRect(Wnd->canvasWindow, all);
        }
    }
    Recalculating = false;
}

bool RecalcIsPending() {
    return RecalcPending;
}

namespace {

// Only sets the mark, so a hundred changes in a row cost one recalculation at the next idle time.
void MarkRecalcPending(const KcgChangeIds&, void*, void*) {
    if (!Recalculating) {
        RecalcPending = true;
    }
}

void RecalcWhenIdle(void*, void*) {
    // Leaves the mark alone, so an idle call that arrives during a pass does not lose it.
    if (Recalculating) {
        return;
    }
    if (RecalcPending) {
        RecalcFormulaSymbols(true);
    }
    // Cleared after the pass, and also when Auto Calc is off and the call above returned at once:
    // those changes are not recalculated later by the idle listener.
    RecalcPending = false;
}

}  // namespace

bool HookRecalcNotifications(KceDocument* document) {
    // Built in locals and moved over at the end, so the listeners in use are not touched until
    // both new ones exist. Without a notifier both locals stay null, and moving them removes the
    // old pair.
    std::unique_ptr<ChangeListener> change;
    std::unique_ptr<IdleListener> idle;
    if (ChangeNotifier* notifier = GetDocumentNotifier(document)) {
        change.reset(new ChangeListener(notifier, &MarkRecalcPending, RECALC_CHANGE_MASK, nullptr));
        idle.reset(new IdleListener(notifier, &RecalcWhenIdle, nullptr));
        if (!change || !idle) {
            return false;
        }
    }
    RecalcChangeListener = std::move(change);
    RecalcIdleListener = std::move(idle);
    // A mark left by the previous document says nothing about this one.
    RecalcPending = false;
    return true;
}

void HookFormulaCallbacks() {
    SetFormulaSymbolEvaluator(&EvaluateFormulaSymbol);
    HookRecalcNotifications(CurrentDocument);
    // The spreadsheet's Find searches its records through the search dialog.
    KfsSetSelectProcAddr(&SearchObjectsForSheet);
}
