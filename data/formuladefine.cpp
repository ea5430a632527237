/*
 * Names formula symbols and edits their records through dialogs, each of which runs to its end
 * inside its constructor, so callers read the result from the object right after building it. The
 * editing dialog keeps the chosen scope and the computed value in members of its own, while a
 * rename or a change of display options takes effect at once. Recalculation compiles both texts,
 * lets the condition pick the objects and evaluates the formula over them. OK repeats this and
 * then stores texts, scope, precision and value; OK and Cancel both end by laying the symbol out
 * again and redrawing it.
 */
#include "data/formuladefine.h"

#include <kview/controls.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/adapter.h"
#include "app/document.h"
#include "app/messages.h"
#include "app/objects.h"
#include "app/objectwalk.h"
#include "app/shell.h"
#include "app/view.h"
#include "data/formulakit.h"
#include "data/formulamore.h"
#include "data/formularecord.h"
#include "data/formulas.h"
#include "data/tables.h"
#include "draw/geometry.h"
#include "draw/groups.h"
#include "draw/selection.h"
#include "resources/korva_ids.h"

namespace {

constexpr short MAX_TEXT = 32766;
// Must equal MENU_ID in formulakit.cpp, the menu that StartUp loads, because the Options popup is
// appended to that menu.
constexpr short MENU_EDIT = 10;
constexpr short MENU_OPTIONS = 15;
constexpr short CMD_CHANGE_NAME = 40;

std::string ReadText(const EditBox& box, short maxLength) {
    std::string text(std::size_t(maxLength) + 1, '\0');
    const short n = box.GetText(text.data(), maxLength);
    // A negative count has to become 0 here, since resize would take it as a huge size.
    text.resize(n > 0 ? n : 0);
    return text;
}

std::string Trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

// A name that the user typed for a formula: valid (message 15 shown by the check) and borne by no
// table and no formula but `self`; false when refused.
bool AcceptName(HWND dialog, const std::string& name, const DrawingObject* self) {
    if (!ValidateName(dialog, name, true)) {
        return false;
    }
    if (FindTableByName(CurrentDocument, name) || FormulaNameTaken(name, false, self)) {
        ShowMessage(dialog, MSG_BAD_NAME);
        return false;
    }
    return true;
}

// The naming dialog of a new formula -----------------------------------------------------------

class FormName : public DialogBoxView {
  public:
    FormName() { Run(1, "BLDFORMULA"); }
    short DialogBoxStartUp() override {
        name.AttachToDialogItem(this, IDC_FORMULA_NAME);
        ok.AttachToDialogItem(this, IDOK);
        cancel.AttachToDialogItem(this, IDC_FORMULA_CANCEL);
        name.SetText(NextFreeFormulaName().c_str());
        name.SelectAll();
        return 1;
    }

    void OnButton(short id) {
        if (id == IDOK) {
            const std::string text = Trimmed(ReadText(name, FORMULA_NAME_SIZE - 1));
            // An empty name skips the check, since a free one is chosen once the symbol is made. A
            // typed name must pass before BuildFormulaSymbol runs, so a refusal leaves the drawing
            // and the selection as they were.
            if (!text.empty() && !AcceptName(GetHandle(), text, nullptr)) {
                return;  // the dialog stays open
            }
            made = BuildFormulaSymbol();
            if (made) {
                if (text.empty()) {
                    UniqueFormulaName(made);
                } else {
                    SetFormulaName(made, text);
                }
            }
            Close();
        } else if (id == IDC_FORMULA_CANCEL) {
            Close();
        }
    }

    DrawingObject* made = nullptr;
    EditBox name;
    OwnerButton<FormName> ok{this}, cancel{this};
};

// The Define Formula dialog ---------------------------------------------------------------------

class IndependFormula;
using DialogButton = OwnerButton<IndependFormula>;

// The precision field's spinner: up adds 1 up to 9, down takes 1 down to 0.
class PrecisionSpin : public ScrollBar {
  public:
    void SetUp(EditBox* field) {
        field_ = field;
        field_->SetText("1");
    }
    // Code 0 is the up arrow (SB_LINEUP) and 1 the down arrow (SB_LINEDOWN). The number is read
    // from the field at each click, so typed text counts: 12 stays 12 on up and becomes 11 on
    // down, and text without a number counts as 0.
    short ScrollHandler(UINT, WORD code, View*, short) override {
        if (!field_ || code > 1) {
            return 1;
        }
        int n = std::atoi(ReadText(*field_, 9).c_str());
        if (code == 0 && n < 9) {
            ++n;
        } else if (code == 1 && n > 0) {
            --n;
        }
        field_->SetText(std::to_string(n).c_str());
        return 1;
    }

  private:
    EditBox* field_ = nullptr;
};

class FormChangeName;

class IndependFormula : public GenericFormula {
  public:
    // Without a record to lock no dialog appears, so the handlers can use record_ without testing
    // it. Run belongs here and not in GenericFormula's constructor, where virtual calls would not
    // yet reach the overrides of this class.
    IndependFormula(DrawingObject* symbol, bool modify)
        : symbol_(symbol), record_(symbol), modify_(modify) {
        if (record_) {
            Run(1, "INDEPEND_FORMULA");
        }
    }

    MyEditBox* GetEditBox() override { return MyEditBox::pFocusEditBox; }
    short DialogBoxStartUp() override;
    short MenuSelectionHandler(short command) override;
    void OnButton(short id);
    void SetTitleFor(const std::string& name) {
        SetTitle(((modify_ ? "Modify Formula - " : "Define Formula - ") + name).c_str());
    }
    void ShowValue(double value) {
        const int decimals = std::atoi(ReadText(precision_, 4).c_str());
        value_.SetText(FormatShownValue(value, decimals).c_str());
    }

    DrawingObject* symbol() const { return symbol_; }
    FormulaRecord& record() const { return *record_; }

  private:
    // Compiles both texts, binds them to the working scope and evaluates; false after an error
    // (shown, the caret at it, both objects deleted). With `keep` the pair becomes the record's.
    bool Recalc(bool keep);
    void End(bool ok);

    DrawingObject* symbol_;
    FormulaLock record_;
    bool modify_;
    BYTE scope_ = 0;
    // The unrounded result of the last successful Recalc, at first the stored value; End compares
    // it with the record to see whether the value changed.
    double computed_ = 0;
    MyEditBox formula_, condition_;
    DialogButton all_{this}, individual_{this}, area_{this};
    DialogButton recalc_{this}, display_{this}, ok_{this}, cancel_{this};
    EditBox precision_, value_;
    PrecisionSpin spin_;
};

short IndependFormula::DialogBoxStartUp() {
    StartUp();
    SetTitleFor(record_->name);
    menu.CreatePopup(MENU_OPTIONS);
    menu.AppendItem(MENU_OPTIONS, 0, CMD_CHANGE_NAME, "Change &Name...");
    menu.AppendItem(MENU_EDIT, MF_POPUP, MENU_OPTIONS, "&Options");
    menu.Redraw();
    formulas.SetText(record_->name);
    formula_.AttachToDialogItem(this, IDC_DEFINE_FORMULA_TEXT);
    formula_.focus.AttachToDialogItem(this, IDC_DEFINE_FORMULA_FOCUS);
    // Called from code so that pFocusEditBox points at this dialog's formula box. The pointer is
    // static and outlives a dialog, so it has to be set anew at each start, before buttons, lists
    // or menu commands use it.
    formula_.focus.ButtonHandler(IDC_DEFINE_FORMULA_FOCUS);
    condition_.AttachToDialogItem(this, IDC_DEFINE_CONDITION_TEXT);
    condition_.focus.AttachToDialogItem(this, IDC_DEFINE_CONDITION_FOCUS);
    MenuSelectionHandler(0);
    all_.AttachToDialogItem(this, IDC_DEFINE_SCOPE_ALL);
    individual_.AttachToDialogItem(this, IDC_DEFINE_SCOPE_INDIVIDUAL);
    area_.AttachToDialogItem(this, IDC_DEFINE_SCOPE_AREA);
    recalc_.AttachToDialogItem(this, IDC_DEFINE_RECALC);
    display_.AttachToDialogItem(this, IDC_DEFINE_DISPLAY);
    ok_.AttachToDialogItem(this, IDOK);
    cancel_.AttachToDialogItem(this, IDC_FORMULA_CANCEL);
    precision_.AttachToDialogItem(this, IDC_DEFINE_PREC);
    value_.AttachToDialogItem(this, IDC_DEFINE_VALUE);
    spin_.AttachToDialogItem(this, IDC_DEFINE_PREC_SPIN);
    // SetUp writes 1 into the field, so it has to run before the stored precision is put there.
    spin_.SetUp(&precision_);
    formula_.SetText(BlockText(record_->formulaText).c_str());
    condition_.SetText(BlockText(record_->conditionText).c_str());
    precision_.SetText(std::to_string(record_->precision).c_str());
    computed_ = record_->lastValue;
    ShowValue(record_->lastValue);
    if (!modify_) {
        record_->scope = SCOPE_ALL;
    }
    scope_ = record_->scope;
    switch (scope_) {
        case SCOPE_ALL:
            all_.Check();
            break;
        case SCOPE_AREA:
            area_.Check();
            break;
        case SCOPE_ATTACHED:
            individual_.Check();
            break;
        default:
            break;
    }
    // The text to edit gets the focus once the dialog manager has given it to the first item.
    PostMessage(GetHandle(), WM_NEXTDLGCTL, WPARAM(formula_.GetHandle().value), TRUE);
    return 0;
}

// Renaming: the same naming template, for the formula being edited.
class FormChangeName : public DialogBoxView {
  public:
    explicit FormChangeName(IndependFormula* owner) : owner_(owner) { Run(1, "BLDFORMULA"); }
    short DialogBoxStartUp() override {
        name_.AttachToDialogItem(this, IDC_FORMULA_NAME);
        ok_.AttachToDialogItem(this, IDOK);
        cancel_.AttachToDialogItem(this, IDC_FORMULA_CANCEL);
        name_.SetText(owner_->record().name);
        name_.SelectAll();
        return 1;
    }
    void OnButton(short id) {
        if (id == IDOK) {
            const std::string text = Trimmed(ReadText(name_, FORMULA_NAME_SIZE - 1));
            if (!AcceptName(GetHandle(), text, owner_->symbol())) {
                return;
            }
            // The rename takes effect at once; Cancel in the Define Formula dialog does not take
            // it back.
            SetFormulaName(owner_->symbol(), text);
            owner_->SetTitleFor(text);
        }
        Close();
    }

  private:
    IndependFormula* owner_;
    EditBox name_;
    OwnerButton<FormChangeName> ok_{this}, cancel_{this};
};

short IndependFormula::MenuSelectionHandler(short command) {
    if (command == CMD_CHANGE_NAME) {
        FormChangeName rename(this);
        return 1;
    }
    return GenericFormula::MenuSelectionHandler(command);
}

void IndependFormula::OnButton(short id) {
    switch (id) {
        case IDC_DEFINE_SCOPE_ALL:
            scope_ = SCOPE_ALL;
            break;
        case IDC_DEFINE_SCOPE_INDIVIDUAL:
            scope_ = SCOPE_ATTACHED;
            break;
        case IDC_DEFINE_SCOPE_AREA:
            scope_ = SCOPE_AREA;
            break;
        case IDC_DEFINE_RECALC:
            Recalc(false);
            break;
        case IDC_DEFINE_DISPLAY:
            // Written into the record at once; OK or Cancel lays the lines out again.
            RunFormulaDisplayOptions(*record_);
            break;
        case IDOK:
            End(true);
            break;
        case IDC_FORMULA_CANCEL:
            End(false);
            break;
        default:
            break;
    }
}

bool IndependFormula::Recalc(bool keep) {
    const HCURSOR previous = SetCursor(LoadCursor(HINSTANCE{}, IDC_WAIT));
    if (keep) {
        // The record's pointers to the compiled pair are overwritten further down, so the pair
        // they hold now has to be dropped first.
        DropCompiled(*record_);
    }
    const std::string formulaText = formula_.WholeText();
    const std::string conditionText = condition_.WholeText();
    // Both objects belong to these pointers until release hands them to the record; after a
    // failure, or without keep, they are deleted on return.
    std::unique_ptr<KcfFormula> formula(
        new KcfFormula(formulaText.c_str(), CurrentDocument, record_->name));
    std::unique_ptr<KcfSearch> search(new KcfSearch(conditionText.c_str(), CurrentDocument, nullptr));
    bool ok = !ShowFormulaError(formula.get(), &formula_, GetHandle(), FORMULA_ERROR_FORMULA) &&
              !ShowFormulaError(search.get(), &condition_, GetHandle(), FORMULA_ERROR_SEARCH);
    // With a condition the scope is bound to the search, and the objects it finds become the
    // formula's list. With an empty one the formula is bound to the scope directly.
    if (ok && !conditionText.empty()) {
        BindSearchScope(search.get(), *record_, scope_);
        KcgList_KcgObjectP* hits = search->evaluate();
        // A null list without a reported error counts as failure too. On success the list goes to
        // the formula; otherwise it is deleted here, which does nothing for null.
        ok = !ShowFormulaError(search.get(), &condition_, GetHandle(), FORMULA_ERROR_SEARCH) && hits;
        if (ok) {
            formula->SetObjList(hits);
        } else {
            delete hits;
        }
    } else if (ok) {
        BindFormulaScope(search.get(), formula.get(), *record_, scope_);
    }
    double value = 0;
    if (ok) {
        // The unit goes to ReadFormulaValue on success and is deleted here on failure. A nonzero
        // bad makes the whole Recalc fail, which leaves computed_ and the value shown as they
        // were.
        KcfUnit* unit = formula->evaluate();
        ok = !ShowFormulaError(formula.get(), &formula_, GetHandle(), FORMULA_ERROR_FORMULA) && unit;
        int bad = 0;
        if (ok) {
            value = ReadFormulaValue(unit, bad);
            ok = !bad;
        } else {
            delete unit;
        }
    }
    if (ok) {
        computed_ = value;
        ShowValue(value);
        if (keep) {
            record_->compiledFormula = formula.release();
            record_->compiledSearch = search.release();
        }
    }
    SetCursor(previous ? previous : LoadCursor(HINSTANCE{}, IDC_ARROW));
    return ok;
}

// The old bounds are taken before the record changes, so that the area the symbol leaves is
// redrawn along with the one it covers afterwards.
void IndependFormula::End(bool ok) {
    RECT bounds;
    GetObjectBounds(bounds, *symbol_);
    if (ok) {
        if (!Recalc(true)) {
            return;  // the dialog stays open
        }
        ReplaceTextBlock(record_->formulaText, formula_.WholeText());
        ReplaceTextBlock(record_->conditionText, condition_.WholeText());
        // Data of the former scope is cleared when the scope changes. The area rectangle joins the
        // redraw bounds before it is zeroed, since its place could not be found afterwards; the
        // attached list is freed and its handle set to null so that nothing uses the freed block.
        if (scope_ != record_->scope) {
            if (record_->scope == SCOPE_AREA) {
                symbol_->area.formula.showArea = 0;
                const RECT area{record_->area[0], record_->area[1], record_->area[2],
                                record_->area[3]};
                UnionRectSkipEmpty(bounds, bounds, area);
                std::fill(std::begin(record_->area), std::end(record_->area), 0);
            } else if (record_->scope == SCOPE_ATTACHED) {
                record_->attachedCount = 0;
                MemFree(record_->attached);
                record_->attached = HGLOBAL{};
            }
            record_->scope = scope_;
        }
        // Clamped to 0-15: a typed 20 is stored as 15, and a text without a number as 0.
        record_->precision =
            std::int16_t(std::clamp(std::atoi(ReadText(precision_, 4).c_str()), 0, 15));
        // The value is the number computed, not the text shown (which is rounded).
        if (computed_ != record_->lastValue) {
            record_->lastValue = computed_;
            CurrentDocument->FormulaDefined(record_->name);
        }
        SetModified();
    }
    RECT area = RelayoutFormulaText(*symbol_);
    UnionRectSkipEmpty(area, area, bounds);
    if (Wnd && Wnd->canvasWindow) {
        InvalidateLogicalRect(Wnd->canvasWindow, area);
    }
    Close();
}

}  // namespace

// The change of form at 1.0e10 keeps the text short: with 2 decimals 1234.5 gives "1234.50" and
// 12345678901 gives "1.23e+10". With up to 15 decimals the fixed form needs at most 27 characters;
// snprintf cuts a longer text to fit the buffer.
std::string FormatShownValue(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, std::fabs(value) < 1.0e10 ? "%.*f" : "%.*e", decimals, value);
    return text;
}

DrawingObject* BuildFormulaSymbol() {
    // CollectSelection moves the selected objects out of the drawing, so from here on they have to
    // end up either inside the new symbol or, on failure, back in Wnd->objects.
    ObjectList list;
    CollectSelection(list, true);
    DrawingObject* symbol = MakeGroupObject(KIND_FORMULA_SYMBOL, list);
    if (!symbol) {
        // Nothing could be made: the objects go back where they were (on top).
        ForEachInList(list, [](DrawingObject& o) { ObjectListAppend(Wnd->objects, &o); });
        return nullptr;
    }
    ObjectListAppend(Wnd->objects, symbol);
    ClearSelection();
    AddToSelection(symbol);
    RegisterFormulaObject(symbol, true);
    InitFormulaDisplayDefaults(symbol);
    RelayoutFormulaText(*symbol);
    ComputeSelectionRect();
    return symbol;
}

DrawingObject* DefineFormula() {
    DrawingObject* made = nullptr;
    {
        FormName naming;
        made = naming.made;
    }
    if (made) {
        IndependFormula dialog(made, false);
        // The document is told even after Cancel, because the symbol is already in the drawing by
        // then. The name is read from the symbol again, as the dialog may have changed it.
        if (CurrentDocument) {
            CurrentDocument->FormulaDefined(FormulaNameOf(made).c_str());
        }
    }
    return made;
}

void ModifyFormula(DrawingObject* symbol) {
    if (IsFormulaSymbol(symbol)) {
        IndependFormula dialog(symbol, true);
    }
}
