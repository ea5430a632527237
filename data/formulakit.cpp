/*
 * Builds formula text out of clicks for the dialogs derived from GenericFormula. An operator
 * button or a list turns a click into a piece of text and passes it to Insert, which gives it to
 * the edit box that GetEditBox returns. That box replaces its selection and selects the next '?',
 * so the next piece lands in an open place. The two combo boxes refill one shared attribute list.
 * A derived dialog calls StartUp when its window opens, before it uses the menu or the lists.
 */
#include "data/formulakit.h"

#include <kstore/kstore.h>

#include <algorithm>
#include <vector>

#include "app/document.h"
#include "app/shell.h"
#include "data/formularecord.h"
#include "data/tables.h"
#include "resources/korva_ids.h"

namespace {

constexpr short MENU_ID = 10;
constexpr short MAX_TEXT = 32766;

struct Operator {
    short id;
    const char* plain;
    const char* pattern;
};
// Row i belongs to operators[i]: the constructor takes the texts and StartUp the control id from
// it, both counting up to operators.size(), so that array must not have more members than this
// table. The plain text is inserted while the parameter box is unchecked, the pattern with its '?'
// places while it is checked.
constexpr Operator OPERATORS[19] = {
    {IDC_KIT_PLUS, " + ", "( ? + ? )"},     {IDC_KIT_MINUS, " - ", "( ? - ? )"},
    {IDC_KIT_TIMES, " * ", "( ? * ? )"},    {IDC_KIT_DIVIDE, " / ", "( ? / ? )"},
    {IDC_KIT_POWER, " ^ ", "( ? ^ ? )"},    {IDC_KIT_CONCAT, " & ", "( ? & ? )"},
    {IDC_KIT_AND, " AND ", "( ? AND ? )"},  {IDC_KIT_OR, " OR ", "( ? OR ? )"},
    {IDC_KIT_NOT, " NOT ", "( NOT ? )"},    {IDC_KIT_PARENS, " ( ) ", "( ? )"},
    {IDC_KIT_EQ, " = ", "( ? = ? )"},       {IDC_KIT_NE, " <> ", "( ? <> ? )"},
    {IDC_KIT_GT, " > ", "( ? > ? )"},       {IDC_KIT_LT, " < ", "( ? < ? )"},
    {IDC_KIT_GE, " >= ", "( ? >= ? )"},     {IDC_KIT_LE, " <= ", "( ? <= ? )"},
    {IDC_KIT_SUM, "SUM( ", "SUM( ? )"},     {IDC_KIT_AVG, "AVG( ", "AVG( ? )"},
    {IDC_KIT_COUNT, "COUNT( ", "COUNT( ? )"},
};

constexpr const char* PSEUDO_COLUMNS[] = {"[OBJECT_NAME]", "[OBJECT_HEIGHT]", "[OBJECT_WIDTH]"};

std::string Selected(const ListBox& list) {
    char text[256] = {};
    list.GetSelectedText(text, sizeof text - 1);
    return text;
}

}  // namespace

MyEditBox* MyEditBox::pFocusEditBox = nullptr;
// Static, so that text cut or copied in one dialog can be pasted in a later one.
std::string GenericFormula::pasteBuffer;
bool GenericFormula::pasteBufferSet = false;

// Edit box ------------------------------------------------------------------------------------

std::string MyEditBox::WholeText() const {
    std::string text(std::size_t(GetTextLength()) + 1, '\0');
    const short n = GetText(text.data(), std::min<short>(MAX_TEXT, short(text.size() - 1)));
    text.resize(n > 0 ? n : 0);
    return text;
}

std::string MyEditBox::SelectedText() const {
    short start = 0, end = 0;
    GetSelection(&start, &end);
    const std::string text = WholeText();
    start = std::clamp<short>(start, 0, short(text.size()));
    end = std::clamp<short>(end, start, short(text.size()));
    return text.substr(start, end - start);
}

// Saves the whole text for Undo, replaces the selection and selects the next '?', searching from
// the old start and then from the beginning. Inserting "( ? + ? )" into an empty box selects the
// '?' at 2; inserting A there gives "( A + ? )" and selects the one at 6.
void MyEditBox::ReplaceSelectedText(const std::string& text) {
    undo_ = WholeText();
    hasUndo_ = true;
    short start = 0, end = 0;
    GetSelection(&start, &end);
    ReplaceSelection(text.c_str());
    const std::string now = WholeText();
    std::size_t mark = now.find('?', std::size_t(std::max<short>(start, 0)));
    if (mark == std::string::npos) {
        mark = now.find('?');
    }
    if (mark != std::string::npos) {
        SetSelection(short(mark), short(mark + 1));
    }
    SetFocus();
}

void MyEditBox::Undo() {
    if (!hasUndo_) {
        return;
    }
    // The copy is needed: ReplaceSelectedText takes a reference and overwrites undo_ first, so
    // undo_ itself would turn into the current text before it is inserted. As the current text is
    // saved in turn, a second Undo brings it back.
    const std::string previous = undo_;
    SelectAll();
    ReplaceSelectedText(previous);
}

void MyEditBox::Clear() {
    SelectAll();
    ReplaceSelectedText("");
}

std::string MyEditBox::CopySelectedText() {
    std::string text = SelectedText();
    const short caret = GetCaret();
    SetSelection(caret, caret);
    return text;
}

std::string MyEditBox::CutSelectedText() {
    std::string text = SelectedText();
    ReplaceSelectedText("");
    return text;
}

short MyEditBox::MouseClickHandler(UINT, short, short, WORD) {
    if (pFocusEditBox != this) {
        if (pFocusEditBox) {
            // ButtonHandler checks the new box's button but leaves the former one alone, so that
            // one is unchecked here first.
            pFocusEditBox->focus.Uncheck();
        }
        focus.ButtonHandler(0);
    }
    return 0;  // the edit box still places its caret
}

short FocusButton::ButtonHandler(short) {
    owner_->SetFocus();
    Check();
    MyEditBox::pFocusEditBox = owner_;
    return 1;
}

// Buttons -------------------------------------------------------------------------------------

std::string OperButton::OperString() const {
    return owner_ && owner_->params.IsChecked() ? template_ : plain_;
}

short OperButton::ButtonHandler(short) {
    if (owner_) {
        owner_->Insert(OperString());
    }
    return 1;
}

short SelectButton::ButtonHandler(short id) {
    if (id == IDC_KIT_PROVIDE_PARAMS) {
        // The box changes after this: checked now means bare names from now on.
        const bool checked = IsChecked();
        // StartUp loads PARMFUNCS with the box checked; this swap keeps the list in step with the
        // box. The list is hidden while it is refilled.
        owner_->functions.Hide();
        owner_->functions.Reset();
        owner_->functions.LoadList(checked ? "FUNCS" : "PARMFUNCS");
        owner_->functions.Show();
    }
    return Button::ButtonHandler(id);
}

// Lists ---------------------------------------------------------------------------------------

void FormulaList::SetUpFormula(const std::string& name) {
    name_ = name;
    Reset();
    AddString("[VALUE]");
    for (const char* column : PSEUDO_COLUMNS) {
        AddString(column);
    }
}

void FormulaList::SetUpTable(const std::string& name) {
    name_ = name;
    Hide();
    Reset();
    for (const char* column : PSEUDO_COLUMNS) {
        AddString(column);
    }
    // A name that no table bears also gives null here and, like [ALL], lists the attributes of all
    // tables.
    const KceTable* only = name == "[ALL]" ? nullptr : FindTableByName(CurrentDocument, name);
    for (const KceTable* table = App->firstTable; table; table = table->next) {
        if (only && table != only) {
            continue;
        }
        for (const TableAttribute* a = table->firstAttribute; a; a = a->next) {
            if (FindString(a->name) < 0) {
                AddString(a->name);
            }
        }
    }
    Show();
}

short FormulaList::ListBoxHandler(WORD notification, short id) {
    // 2 is LBN_DBLCLK: a double click inserts, and other notifications are ignored.
    if (notification != 2) {
        return 1;
    }
    std::string text = Selected(*this);
    if (text.empty()) {
        return 1;
    }
    // An attribute is written with the name last given to SetUpFormula or SetUpTable: PRICE under
    // table PARTS becomes "PARTS.PRICE", or "[ALL].PRICE" when [ALL] is chosen. Entries of other
    // lists are inserted as they stand.
    if (id == IDC_KIT_ATTRIBUTES) {
        text = name_ + "." + text;
    }
    owner_->Insert(text);
    return 1;
}

void FormulaCombo::SetUpTables() {
    Reset();
    AddString("[ALL]");
    for (const KceTable* table = App->firstTable; table; table = table->next) {
        AddString(table->name);
    }
    SetSelection(0);
}

void FormulaCombo::SetUpFormulas() {
    Reset();
    if (!CurrentDocument) {
        return;
    }
    const KcgList_KcgObjectP& list = *CurrentDocument->GetFormulaList();
    for (KcgListCursor_KcgObjectP c(list); c.IsValid(); c = c.GetNext()) {
        const std::string name = FormulaNameOf(static_cast<DrawingObject*>(list.GetElement(c)));
        if (!name.empty()) {
            AddString(name.c_str());
        }
    }
}

short FormulaCombo::ListBoxHandler(WORD notification, short id) {
    // 1 is CBN_SELCHANGE. Both combo boxes fill the same attribute list, so the latest choice
    // replaces what the other one put there.
    if (notification != 1) {
        return 1;
    }
    const std::string chosen = Selected(*this);
    if (id == IDC_KIT_FORMULAS) {
        owner_->attributes.SetUpFormula(chosen);
    } else if (id == IDC_KIT_TABLES) {
        owner_->attributes.SetUpTable(chosen.empty() ? "[ALL]" : chosen);
    }
    return 1;
}

// The dialog base -----------------------------------------------------------------------------

GenericFormula::GenericFormula() {
    for (std::size_t i = 0; i < operators.size(); ++i) {
        operators[i].SetUp(this, OPERATORS[i].plain, OPERATORS[i].pattern);
    }
}

void GenericFormula::StartUp() {
    menu.Attach(this);
    menu.Load(MENU_ID, "FormulaMenu");
    menu.Activate(MENU_ID);
    menu.Redraw();
    for (std::size_t i = 0; i < operators.size(); ++i) {
        operators[i].AttachToDialogItem(this, OPERATORS[i].id);
    }
    params.AttachToDialogItem(this, IDC_KIT_PROVIDE_PARAMS);
    params.Check();
    functions.AttachToDialogItem(this, IDC_KIT_FUNCTIONS);
    functions.LoadList("PARMFUNCS");
    formulas.AttachToDialogItem(this, IDC_KIT_FORMULAS);
    attributes.AttachToDialogItem(this, IDC_KIT_ATTRIBUTES);
    tables.AttachToDialogItem(this, IDC_KIT_TABLES);
    formulas.SetUpFormulas();
    tables.SetUpTables();
    // Windows sends no CBN_SELCHANGE for a selection made from code, so the handler is called by
    // hand to fill the attribute list. This has to follow the attaching of both controls and the
    // filling of the table list.
    tables.ListBoxHandler(1, IDC_KIT_TABLES);
}

void GenericFormula::Insert(const std::string& text) {
    menu.EnableItem(MENU_ID, IDM_FORMULA_UNDO);
    if (MyEditBox* edit = GetEditBox()) {
        edit->ReplaceSelectedText(text);
    }
}

// Gives 1 for a command handled here and 0 for an unknown one. Without an edit box the text
// commands change no text. Command 0 is the call made at start-up, which enables Paste if the
// buffer was filled earlier.
short GenericFormula::MenuSelectionHandler(short command) {
    MyEditBox* edit = GetEditBox();
    switch (command) {
        case 0:
            if (pasteBufferSet) {
                menu.EnableItem(MENU_ID, IDM_FORMULA_PASTE);
            }
            return 1;
        case IDM_FORMULA_UNDO:
            if (edit) {
                edit->Undo();
            }
            break;
        case IDM_FORMULA_CUT:
        case IDM_FORMULA_COPY:
            if (edit) {
                pasteBuffer =
                    command == IDM_FORMULA_CUT ? edit->CutSelectedText() : edit->CopySelectedText();
                pasteBufferSet = true;
            }
            menu.EnableItem(MENU_ID, IDM_FORMULA_PASTE);
            break;
        case IDM_FORMULA_PASTE:
            if (edit && pasteBufferSet) {
                edit->PasteBuffer(pasteBuffer);
            }
            break;
        case IDM_FORMULA_CLEAR:
            if (edit) {
                edit->Clear();
            }
            break;
        default:
            return 0;
    }
    menu.EnableItem(MENU_ID, IDM_FORMULA_UNDO);
    return 1;
}
