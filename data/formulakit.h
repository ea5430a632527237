// The editing kit of the formula dialogs (Define Formula, Search, Based On): an edit box with its
// own undo and clipboard, operator buttons that insert plain texts or templates with "?"
// placeholders, the list of the engine's functions, combo boxes of the document's formulas and
// tables, the list of the chosen table's attributes or formula's members, the "Provide Params."
// check box and the Edit menu ("FormulaMenu").
//
// A dialog derives from GenericFormula, binds its own controls and calls StartUp from its
// DialogBoxStartUp; GetEditBox gives the edit box that insertions go to.
#pragma once

#include <kview/controls.h>

#include <array>
#include <string>

class GenericFormula;
class MyEditBox;

// A button that hands its clicks to its dialog's OnButton(id).
template <class Owner>
class OwnerButton : public Button {
  public:
    explicit OwnerButton(Owner* owner) : owner_(owner) {}
    short ButtonHandler(short id) override {
        owner_->OnButton(id);
        return 1;
    }

  private:
    Owner* owner_;
};

// A radio button that gives its edit box the focus and makes it the one insertions go to.
class FocusButton : public Button {
  public:
    explicit FocusButton(MyEditBox* owner) : owner_(owner) {}
    short ButtonHandler(short id) override;

  private:
    MyEditBox* owner_;
};

class MyEditBox : public EditBox {
  public:
    MyEditBox() : focus(this) {}
    // The edit box insertions go to: the one of the dialog opened or clicked last.
    static MyEditBox* pFocusEditBox;

    // Keeps the whole text as the undo copy, replaces the selection and selects the first "?"
    // at or after the insertion (else the first of the text).
    void ReplaceSelectedText(const std::string& text);
    // Toggles between the text and its undo copy.
    void Undo();
    void Clear();
    std::string WholeText() const;
    std::string SelectedText() const;
    // The selected text; Cut also removes it (through ReplaceSelectedText).
    std::string CopySelectedText();
    std::string CutSelectedText();
    void PasteBuffer(const std::string& text) { ReplaceSelectedText(text); }

    short MouseClickHandler(UINT message, short x, short y, WORD keys) override;

    FocusButton focus;

  private:
    std::string undo_;
    bool hasUndo_ = false;
};

class OperButton : public Button {
  public:
    void SetUp(GenericFormula* owner, const char* plain, const char* pattern) {
        owner_ = owner;
        plain_ = plain;
        template_ = pattern;
    }
    // The template when "Provide Params." is checked, else the plain text.
    std::string OperString() const;
    short ButtonHandler(short id) override;

  private:
    GenericFormula* owner_ = nullptr;
    const char* plain_ = "";
    const char* template_ = "";
};

// The "Provide Params." check box: switches the function list between bare names and templates.
class SelectButton : public Button {
  public:
    explicit SelectButton(GenericFormula* owner) : owner_(owner) {}
    short ButtonHandler(short id) override;

  private:
    GenericFormula* owner_;
};

class FormulaList : public ListBox {
  public:
    explicit FormulaList(GenericFormula* owner) : owner_(owner) {}
    // The members of a formula: [VALUE] and the object pseudo-columns.
    void SetUpFormula(const std::string& name);
    // The pseudo-columns and the attributes of a table, or of every table for "[ALL]" (each
    // name once).
    void SetUpTable(const std::string& name);
    // A double click inserts the entry, for the attribute list as "name.entry".
    short ListBoxHandler(WORD notification, short id) override;
    const std::string& name() const { return name_; }

  private:
    GenericFormula* owner_;
    std::string name_;
};

class FormulaCombo : public ComboBox {
  public:
    explicit FormulaCombo(GenericFormula* owner) : owner_(owner) {}
    // "[ALL]" and every table, entry 0 selected; or every formula, nothing selected.
    void SetUpTables();
    void SetUpFormulas();
    short ListBoxHandler(WORD notification, short id) override;

  private:
    GenericFormula* owner_;
};

class GenericFormula : public DialogBoxView {
  public:
    GenericFormula();
    // The shared half of every derived DialogBoxStartUp.
    void StartUp();
    // The Edit menu: 0 (opening: Paste when the buffer holds text), Undo, Cut, Copy, Paste,
    // Clear. 1 when handled.
    short MenuSelectionHandler(short command) override;
    // The edit box insertions go to.
    virtual MyEditBox* GetEditBox() { return nullptr; }
    // Inserts into the current edit box and enables Undo.
    void Insert(const std::string& text);

    Menu menu;
    FormulaList functions{this};
    FormulaList attributes{this};
    FormulaCombo formulas{this};
    FormulaCombo tables{this};
    std::array<OperButton, 19> operators;
    SelectButton params{this};

    // The Edit menu's own clipboard, shared by all formula dialogs for the whole run.
    static std::string pasteBuffer;
    static bool pasteBufferSet;
};
