/*
 * Runs the dialog that edits a chain of conditions, each a formula text with the look it gives,
 * for a table or for one formula symbol. The chain is copied into a vector, one entry is edited at
 * a time in a separate copy, and OK builds new blocks from the vector, replaces the stored chain
 * and redraws. While the dialog runs, a file-level pointer lets the free functions pass colours,
 * pens and fonts chosen elsewhere into the edited look. The preview control draws a sample of that
 * look.
 */
#include "data/basedon.h"

#include <kcalc/formula.h>
#include <kstore/kstore.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/adapter.h"
#include "app/document.h"
#include "app/fontdialog.h"
#include "app/messages.h"
#include "app/palettes.h"
#include "app/shell.h"
#include "app/view.h"
#include "data/basesize.h"
#include "data/conditions.h"
#include "data/formulakit.h"
#include "data/formularecord.h"
#include "data/formulas.h"
#include "draw/attributes.h"
#include "draw/fill.h"
#include "draw/geometry.h"
#include "draw/preferences.h"
#include "draw/selection.h"
#include "resources/korva_ids.h"

namespace {

// One condition as the dialog edits it.
struct Entry {
    // The head is kept as raw bytes; Look and SetLook decode and encode its first LOOK_SIZE bytes,
    // and SetLook leaves any bytes after them alone.
    BYTE head[CONDITION_HEAD_SIZE] = {};
    std::string text;

    ConditionLook Look() const { return LookFromBytes(std::span<const BYTE>(head, LOOK_SIZE)); }
    void SetLook(const ConditionLook& look) {
        LookToBytes(look, std::span<BYTE, LOOK_SIZE>(head, LOOK_SIZE));
    }
};

// The block serves just as a source of default head bytes and is deleted on return; the entry's
// text stays empty.
Entry DefaultEntry() {
    std::unique_ptr<ConditionBlock> block(NewCondition());
    Entry entry;
    std::memcpy(entry.head, block->head, CONDITION_HEAD_SIZE);
    return entry;
}

class BasedOnDialog;
// Non-null just while the constructor is inside Run; the free functions at the end of the file use
// it to tell whether there is a condition to change.
BasedOnDialog* openDialog = nullptr;
// The last font chosen for a condition; the Font dialog starts from it while Based On is open.
TextStyle basedOnTextStyle;

// Row i belongs to parts_[i], so the number of rows must match the size of that array.
constexpr std::pair<int, BYTE> kPartBoxes[] = {
    {IDC_BASED_USE_FONT, LOOK_PART_FONT},
    {IDC_BASED_USE_COLOR, LOOK_PART_COLORS},
    {IDC_BASED_USE_PEN, LOOK_PART_PEN},
    {IDC_BASED_USE_SIZE, LOOK_PART_SIZE},
};

// The chain the dialog edits belongs to a table (its record symbols take the looks) or to one
// formula symbol (evaluated without a record); exactly one of the two is set.
class BasedOnDialog : public GenericFormula {
  public:
    // The whole dialog runs inside this constructor, once the members are built. The entries are
    // copies, so Cancel leaves the stored chain as it was. A class derived from this one would not
    // have its overrides in effect yet during Run.
    BasedOnDialog(KceTable* table, DrawingObject* symbol)
        : table_(table), symbol_(symbol), owner_(table ? table->name : FormulaNameOf(symbol)) {
        const ConditionBlock* chain = table ? table->conditions : GetFormulaConditions(symbol);
        for (const ConditionBlock* c = chain; c; c = c->next) {
            Entry entry;
            std::memcpy(entry.head, c->head, CONDITION_HEAD_SIZE);
            entry.text = c->text;
            entries_.push_back(std::move(entry));
        }
        MyEditBox::pFocusEditBox = &condition_;
        openDialog = this;
        Run(1, "BASEDON");
        openDialog = nullptr;
    }

    MyEditBox* GetEditBox() override { return &condition_; }
    short DialogBoxStartUp() override {
        StartUp();
        SetTitle(("Based On - " + owner_).c_str());
        // The owner's members or attributes in the list beside the kit.
        if (symbol_) {
            formulas.SelectString(owner_.c_str());
            formulas.ListBoxHandler(1, IDC_KIT_FORMULAS);
        } else {
            tables.SelectString(owner_.c_str());
            tables.ListBoxHandler(1, IDC_KIT_TABLES);
        }
        condition_.AttachToDialogItem(this, IDC_BASED_CONDITION);
        sample_.AttachToDialogItem(this, IDC_BASED_SAMPLE);
        MenuSelectionHandler(0);
        append_.AttachToDialogItem(this, IDC_BASED_APPEND);
        insert_.AttachToDialogItem(this, IDC_BASED_INSERT);
        previous_.AttachToDialogItem(this, IDC_BASED_PREVIOUS);
        next_.AttachToDialogItem(this, IDC_BASED_NEXT);
        delete_.AttachToDialogItem(this, IDC_BASED_DELETE);
        modify_.AttachToDialogItem(this, IDC_BASED_MODIFY);
        for (std::size_t i = 0; i < parts_.size(); ++i) {
            parts_[i].AttachToDialogItem(this, short(kPartBoxes[i].first));
        }
        hide_.AttachToDialogItem(this, IDC_BASED_HIDE);
        font_.AttachToDialogItem(this, IDC_BASED_FONT);
        color_.AttachToDialogItem(this, IDC_BASED_COLOR);
        pen_.AttachToDialogItem(this, IDC_BASED_PEN);
        size_.AttachToDialogItem(this, IDC_BASED_SIZE);
        ok_.AttachToDialogItem(this, IDOK);
        cancel_.AttachToDialogItem(this, IDC_FORMULA_CANCEL);
        // Comes after the controls are attached, because Show writes to the edit box and the
        // sample. Positions count from 1, so the first stored condition is 1, and an empty chain
        // starts with a new condition at 0.
        if (entries_.empty()) {
            Show(0, DefaultEntry());
        } else {
            Show(1, entries_[0]);
        }
        return 0;
    }

    void OnButton(short id);
    bool SetColor(WORD code, COLORREF color);
    void SetPen(BYTE fill, BYTE penStyle, int penWidth);
    void SetFont(const TextStyle& style);
    ConditionLook EditedLook() const { return edited_.Look(); }
    void SetEditedLook(const ConditionLook& look) { edited_.SetLook(look); }

  private:
    // Shows condition `position` (0: a new one not in the chain yet).
    void Show(std::size_t position, const Entry& entry) {
        // The position and the edited copy are set first, because ShowParts and the button states
        // read them. With three conditions, position 3 enables Previous but not Next; position 0
        // enables Next, which then leads to the first. Edits of the former condition that were not
        // put into entries_ are dropped here.
        current_ = position;
        edited_ = entry;
        condition_.SetText(entry.text.c_str());
        ShowParts();
        ReloadBaseSizeDialog(entry.text);
        const bool some = !entries_.empty();
        EnableItem(IDC_BASED_PREVIOUS, some && current_ > 1);
        EnableItem(IDC_BASED_NEXT, some && current_ < entries_.size());
        EnableItem(IDC_BASED_DELETE, current_ > 0);
        EnableItem(IDC_BASED_MODIFY, current_ > 0);
    }
    void ShowParts() {
        const ConditionLook look = edited_.Look();
        sample_.SetLook(look);
        // The boxes are set from the look rather than from the click, so they show what the edited
        // condition holds.
        for (std::size_t i = 0; i < parts_.size(); ++i) {
            CheckDlgButton(GetHandle(), kPartBoxes[i].first,
                           (look.parts & kPartBoxes[i].second) ? 1 : 0);
        }
        CheckDlgButton(GetHandle(), IDC_BASED_HIDE, (look.lineFlags & LOOK_HIDE) ? 1 : 0);
    }
    void EnableItem(int id, bool on) {
        EnableWindow(GetDlgItem(GetHandle(), id), on ? TRUE : FALSE);
    }
    // The edit box's text into the edited condition when it compiles and a test evaluation
    // (without a record) gives a truth value; false (the caret at the error, or message 509 for
    // a value of another kind, which could never hold) when it does not or is empty.
    bool TakeText() {
        const std::string text = condition_.WholeText();
        if (text.empty() || text.size() > CONDITION_TEXT_LIMIT) {
            return false;
        }
        std::unique_ptr<KcfFormula> compiled(
            new KcfFormula(owner_.c_str(), text.c_str(), CurrentDocument, nullptr));
        // Errors are looked for twice: here for those found while compiling, and again after
        // evaluate for those that appear with a value.
        if (ShowFormulaError(compiled.get(), &condition_, GetHandle(), FORMULA_ERROR_FORMULA)) {
            return false;
        }
        int status = 0;
        ReadConditionTruth(compiled->evaluate(), status);
        if (ShowFormulaError(compiled.get(), &condition_, GetHandle(), FORMULA_ERROR_FORMULA)) {
            return false;
        }
        if (status != 0) {
            ShowMessage(GetHandle(), status);
            return false;
        }
        // Reached only after the tests have passed, so a refused text leaves the edited condition
        // with its former one.
        edited_.text = text;
        return true;
    }
    // The working chain as condition blocks, in order; null for none.
    ConditionBlock* WorkingChain() const {
        // Here `end` points at the link to fill next, at first `head` itself, so the first block
        // needs no special case. The loop does not write the last block's `next`, which must be
        // null from construction. The caller owns the new chain and has to store or free it.
        ConditionBlock* head = nullptr;
        ConditionBlock** end = &head;
        for (const Entry& entry : entries_) {
            auto* block = new ConditionBlock;
            std::memcpy(block->head, entry.head, CONDITION_HEAD_SIZE);
            block->text = entry.text;
            *end = block;
            end = &block->next;
        }
        return head;
    }
    void Store() {
        if (symbol_) {
            StoreFormulaConditions();
        } else {
            StoreTableConditions();
        }
        SetModified();
    }
    void StoreTableConditions() {
        // The old chain can go first because WorkingChain reads entries_, which holds copies and
        // not the blocks.
        FreeConditionChain(table_->conditions);
        table_->conditions = WorkingChain();
        if (!table_->conditions || !(preferenceFlags & PREF_DRAW_BASED_ON)) {
            // No chain, or looks not shown: the symbols show their own look.
            ApplyBasedOnAll(false);
            // Reached with Draw Based On set when this table has lost its chain: the looks are
            // taken off everywhere and then put back, so that conditions kept elsewhere show
            // again.
            if (preferenceFlags & PREF_DRAW_BASED_ON) {
                ApplyBasedOnAll(true);
            }
        } else {
            ApplyTableConditionsAll(table_);
            InvalidateRect(Wnd->canvasWindow, nullptr, TRUE);
            // A size look may have resized selected symbols.
            HideSelectionHandles();
            ComputeSelectionRect();
        }
    }
    // The symbol's own chain replaced and applied; with Draw Based On off, or with no chain, the
    // symbol shows its own look.
    void StoreFormulaConditions() {
        // The old chain is fetched before the symbol gets the new one and freed only after that
        // has worked. On failure the new chain is freed instead and the symbol keeps the old one.
        ConditionBlock* old = GetFormulaConditions(symbol_);
        ConditionBlock* chain = WorkingChain();
        if (!SetFormulaConditions(symbol_, chain)) {
            FreeConditionChain(chain);
            return;
        }
        FreeConditionChain(old);
        RECT before;
        // Bounds are taken before and after the look changes, and their union is repainted, so a
        // symbol that shrinks leaves no remains.
        GetObjectBounds(before, *symbol_);
        if (chain) {
            ApplyObjectConditions(symbol_);
        }
        // Has to follow ApplyObjectConditions: with Draw Based On off, a chain is first applied
        // and the symbol's own look then restored over it.
        if (!chain || !(preferenceFlags & PREF_DRAW_BASED_ON)) {
            RestoreObjectLook(*symbol_, LOOK_OF_FORMULA);
        }
        RECT after;
        GetObjectBounds(after, *symbol_);
        UnionRectSkipEmpty(after, after, before);
        InvalidateLogicalRect(Wnd->canvasWindow, after);
        HideSelectionHandles();
        ComputeSelectionRect();
    }

    KceTable* table_;
    DrawingObject* symbol_;
    std::string owner_;  // the table's or the formula's name
    std::vector<Entry> entries_;
    Entry edited_;
    std::size_t current_ = 0;  // from 1; 0 for a condition not in the chain
    MyEditBox condition_;
    BasedIcon sample_;
    OwnerButton<BasedOnDialog> append_{this}, insert_{this}, previous_{this}, next_{this},
        delete_{this}, modify_{this}, font_{this}, color_{this}, pen_{this}, size_{this},
        hide_{this}, ok_{this}, cancel_{this};
    // One button for each row of kPartBoxes, under the same index; a new row needs a larger size
    // here and one more initializer.
    std::array<OwnerButton<BasedOnDialog>, 4> parts_{
        OwnerButton<BasedOnDialog>{this}, OwnerButton<BasedOnDialog>{this},
        OwnerButton<BasedOnDialog>{this}, OwnerButton<BasedOnDialog>{this}};
};

// Here `look` is a decoded copy, so a case that changes it must write it back with SetLook, and
// ShowParts then brings the boxes and the sample up to date.
void BasedOnDialog::OnButton(short id) {
    ConditionLook look = edited_.Look();
    switch (id) {
        case IDC_BASED_APPEND:
        case IDC_BASED_INSERT:
            if (TakeText()) {
                // Insert puts the condition before the shown one, Append at the end. With three
                // conditions and the second shown, Insert uses index 1 and the new one becomes
                // number 2; Append uses index 3 and it becomes number 4. With nothing from the
                // chain shown, Insert appends.
                const std::size_t at =
                    id == IDC_BASED_APPEND || current_ == 0 ? entries_.size() : current_ - 1;
                entries_.insert(entries_.begin() + std::ptrdiff_t(at), edited_);
                Show(at + 1, entries_[at]);
            } else if (condition_.WholeText().empty()) {
                // An empty text is the way to start a new condition with the default look.
                Show(0, DefaultEntry());
            }
            return;
        case IDC_BASED_MODIFY:

            if (current_ > 0 && TakeText()) {
                // The head goes in together with the text, so a changed look is kept just when the
                // text passes its test too.
                entries_[current_ - 1] = edited_;
            }
            return;
        case IDC_BASED_PREVIOUS:
            if (current_ > 1) {
                // Positions count from 1 and indexes from 0: from condition 2, Previous shows
                // entries_[0] as 1, and Next shows entries_[2] as 3.
                Show(current_ - 1, entries_[current_ - 2]);
            }
            return;
        case IDC_BASED_NEXT:
            if (current_ < entries_.size()) {
                Show(current_ + 1, entries_[current_]);
            }
            return;
        case IDC_BASED_DELETE:
            if (current_ > 0) {
                entries_.erase(entries_.begin() + std::ptrdiff_t(current_ - 1));
                if (entries_.empty()) {
                    Show(0, DefaultEntry());
                } else {
                    // The following condition moves into the freed place. Deleting 1 of 3 shows
                    // the former second as 1; deleting 3 of 3 leaves two, so the position drops to
                    // 2.
                    const std::size_t at = std::min(current_, entries_.size());
                    Show(at, entries_[at - 1]);
                }
            }
            return;
        case IDC_BASED_HIDE:
            look.lineFlags ^= LOOK_HIDE;
            edited_.SetLook(look);
            ShowParts();
            return;
        case IDC_BASED_USE_FONT:
        case IDC_BASED_USE_COLOR:
        case IDC_BASED_USE_PEN:
        case IDC_BASED_USE_SIZE:
            for (const auto& [box, bit] : kPartBoxes) {
                if (box == id) {
                    look.parts ^= bit;
                }
            }
            edited_.SetLook(look);
            ShowParts();
            return;
        case IDOK:
            // A changed text is appended; else the shown condition takes the edited look.
            if (condition_.WholeText() != edited_.text) {
                OnButton(IDC_BASED_APPEND);
            } else if (current_ > 0) {
                OnButton(IDC_BASED_MODIFY);
            }
            Store();
            CloseBaseSizeDialog();
            Close();
            return;
        case IDC_FORMULA_CANCEL:
            CloseBaseSizeDialog();
            Close();
            return;
        case IDC_BASED_COLOR:
            // Its choices come back through SetConditionColor while this dialog is open.
            ShowColorPalette(Wnd->frameWindow);
            return;
        case IDC_BASED_FONT:
            // Its OK comes back through SetConditionFont while this dialog is open.
            ShowFontPalette(Wnd->frameWindow);
            return;
        case IDC_BASED_PEN:
            // Its OK comes back through SetConditionPen while this dialog is open.
            ShowPenPalette(Wnd->frameWindow);
            return;
        case IDC_BASED_SIZE:
            // Passes the text as it stands in the box, which may not have been accepted yet.
            ShowBaseSizeDialog(GetHandle(), condition_.WholeText());
            return;
        default:
            return;
    }
}

// A chosen colour also clears the bit that would keep the symbol's own colour, and a line colour
// clears the keep-pen bit as well. Other codes return false before anything is written.
bool BasedOnDialog::SetColor(WORD code, COLORREF color) {
    ConditionLook look = edited_.Look();
    switch (code) {
        case ATTR_LINE_COLOR:
            look.lineColor = color;
            look.lineFlags &= BYTE(~(LOOK_KEEP_LINE_COLOR | LOOK_KEEP_PEN));
            break;
        case ATTR_FILL_COLOR:
            look.fillColor = color;
            look.fillFlags &= BYTE(~LOOK_KEEP_FILL_COLOR);
            break;
        case ATTR_BACKGROUND_COLOR:
            look.backgroundColor = color;
            look.fillFlags &= BYTE(~LOOK_KEEP_BACKGROUND);
            break;
        case ATTR_TEXT_COLOR:
            look.textColor = color;
            look.textFlags &= BYTE(~LOOK_KEEP_TEXT_COLOR);
            break;
        case ATTR_TEXT_BACKGROUND:
            look.textBackground = color;
            look.textFlags &= BYTE(~LOOK_KEEP_TEXT_BACKGROUND);
            break;
        default:
            return false;
    }
    look.parts |= LOOK_PART_COLORS;
    edited_.SetLook(look);
    ShowParts();
    return true;
}

// The pen style replaces the old one (a dashed then a dotted choice leaves dotted); a drawn line
// no longer keeps the symbol's own pen.
void BasedOnDialog::SetPen(BYTE fill, BYTE penStyle, int penWidth) {
    ConditionLook look = edited_.Look();
    look.fillPattern = fill;
    look.fillFlags &= BYTE(~LOOK_KEEP_PATTERN);
    // With PS_NULL no line is drawn, so the keep-pen bit stays as it was.
    if (penStyle != PS_NULL) {
        look.lineFlags &= BYTE(~LOOK_KEEP_PEN);
    }
    // The old style bits are cleared before the new ones go in; merely adding PS_DOT (2) to
    // PS_DASH (1) would give 3, which is PS_DASHDOT.
    look.lineFlags =
        BYTE((look.lineFlags & ~LOOK_PEN_STYLE_MASK) | (penStyle & LOOK_PEN_STYLE_MASK));
    // The field has 16 bits with a sign: 40000 is stored as 32767 and -1 as 0.
    look.penWidth = std::int16_t(std::clamp(penWidth, 0, 0x7FFF));
    look.parts |= LOOK_PART_PEN;
    edited_.SetLook(look);
    ShowParts();
}

// The face, size and style bits of the choice; the condition keeps its own keep bits. A choice
// with both a width and a height changes the font.
void BasedOnDialog::SetFont(const TextStyle& style) {
    ConditionLook look = edited_.Look();
    look.fontIndex = style.position;
    look.fontWidth = style.width;
    look.fontHeight = style.height;
    look.textFlags =
        BYTE((look.textFlags & (LOOK_KEEP_TEXT_BACKGROUND | LOOK_KEEP_TEXT_COLOR | LOOK_NO_FONT)) |
             (style.style & (LOOK_TEXT_STYLE_MASK | LOOK_OPAQUE_TEXT)));
    // LOOK_NO_FONT was carried over from the old flags above; a zero width or height therefore
    // leaves it as it was.
    if (style.width != 0 && style.height != 0) {
        look.textFlags &= BYTE(~LOOK_NO_FONT);
    }
    look.parts |= LOOK_PART_FONT;
    edited_.SetLook(look);
    // The point size is not passed through ConditionLook; it goes straight into the last byte of
    // the head, after SetLook has written its part.
    edited_.head[CONDITION_HEAD_SIZE - 1] = style.pointSize;
    ShowParts();
}

}  // namespace

// The look is stored even before the control has a window, and the first paint then uses it.
void BasedIcon::SetLook(const ConditionLook& look) {
    look_ = look;
    if (GetHandle()) {
        InvalidateRect(GetHandle(), nullptr, TRUE);
    }
}

// Takes over painting entirely and leaves other messages to EditBox. True tells the caller that
// `result` holds the answer.
bool BasedIcon::Dispatch(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (message != WM_PAINT) {
        return EditBox::Dispatch(message, wParam, lParam, result);
    }
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(GetHandle(), &ps);
    RECT client;
    GetClientRect(GetHandle(), &client);
    PaintPreview(dc, client, look_);
    EndPaint(GetHandle(), &ps);
    result = 0;
    return true;
}

// Draws an ellipse with the condition's pen and fill and a sample text over it. The DC's colours,
// mode and objects are remembered along the way and put back at the end.
void BasedIcon::PaintPreview(HDC dc, RECT rect, const ConditionLook& look) {
    constexpr COLORREF kWhite = 0x00FFFFFF;
    const bool colors = (look.parts & LOOK_PART_COLORS) != 0;
    const bool keepPattern = (look.fillFlags & LOOK_KEEP_PATTERN) != 0;
    const HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    if (look.penWidth > 1) {
        // A pen is centred on the outline, so half its width would fall outside: a width of 6
        // moves each side in by 3.
        InflateRect(&rect, -look.penWidth / 2, -look.penWidth / 2);
    }
    const COLORREF background = keepPattern || (look.fillFlags & LOOK_KEEP_BACKGROUND) || !colors
                                    ? kWhite
                                    : look.backgroundColor;
    const COLORREF oldBackground = SetBkColor(dc, background);
    const int oldMode = SetBkMode(dc, (look.textFlags & LOOK_OPAQUE_TEXT) ? OPAQUE : TRANSPARENT);
    const COLORREF oldText = GetTextColor(dc);
    const HPEN pen = CreatePen(look.lineFlags & LOOK_PEN_STYLE_MASK, look.penWidth, look.lineColor);
    const HGDIOBJ oldPen = SelectObject(dc, pen);
    HBRUSH brush{};
    // Without a pattern of its own the ellipse keeps the white brush selected above. A kept fill
    // colour is drawn in black, since the symbol's own colour is not known here.
    if (!keepPattern && (look.parts & LOOK_PART_PEN) && look.fillPattern != 0) {
        const COLORREF fill =
            (look.fillFlags & LOOK_KEEP_FILL_COLOR) || !colors ? COLORREF(0) : look.fillColor;
        brush = CreateFillBrush(dc, look.fillPattern, fill, background);
        if (brush) {
            SelectObject(dc, brush);
        }
        // A pattern brush draws in the DC's text and background colours.
        SetTextColor(dc, fill);
        SetBkColor(dc, background);
    }
    Ellipse(dc, rect.left, rect.top, rect.right, rect.bottom);

    // The text has its own colours, set after the ellipse because the pattern brush needed the
    // DC's colours for itself. Kept colours appear as black on white.
    SetTextColor(dc, colors && !(look.textFlags & LOOK_KEEP_TEXT_COLOR) ? look.textColor : 0);
    SetBkColor(
        dc, colors && !(look.textFlags & LOOK_KEEP_TEXT_BACKGROUND) ? look.textBackground : kWhite);
    HFONT font{};
    HGDIOBJ oldFont{};
    if (!(look.textFlags & LOOK_NO_FONT)) {
        const BYTE style = look.textFlags;
        // Zero height and width and no face ask for a default font, so the sample shows just bold,
        // italic, underline and strikeout, not the chosen face or size.
        font = CreateFont(0, 0, 0, 0, (style & TEXT_BOLD) ? FW_BOLD : 0,
                          (style & TEXT_ITALIC) ? 1 : 0, (style & TEXT_UNDERLINE) ? 1 : 0,
                          (style & TEXT_STRIKEOUT) ? 1 : 0, 0, 0, 0, 0, 0, nullptr);
        oldFont = SelectObject(dc, font);
    }
    DrawText(dc, "AaIi", -1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (font) {
        SelectObject(dc, oldFont);
        DeleteObject(font);
    }
    // Pen and brush are deselected first, because GDI does not delete an object that is still
    // selected into a DC.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteFillBrush(brush);
    DeleteObject(pen);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBackground);
    SetBkMode(dc, oldMode);
}

// Finds the chain's owner from the selection: a record symbol stands for its record's table, a
// table selection for the current table, a formula symbol for itself. Without an owner nothing
// opens; otherwise constructing the dialog object runs it.
void BasedOnCommand() {
    KceTable* table = nullptr;
    DrawingObject* symbol = nullptr;
    const WORD kind = GetSelectionKind();
    DrawingObject* first = GetFirstSelected();
    if (kind == SELECTION_RECORD) {
        const KceObject* record = first ? first->area.record.record : nullptr;
        table = record ? record->table : nullptr;
    } else if (kind == SELECTION_TABLE) {
        table = App->currentTable;
    } else if (kind == SELECTION_FORMULA && FormulaLock(first)) {
        symbol = first;  // only a symbol with a record can keep a chain
    }
    if (table || symbol) {
        BasedOnDialog dialog(table, symbol);
    }
}

HWND BasedOnWindow() {
    return openDialog ? openDialog->GetHandle() : HWND{};
}

// False both when no dialog is open and when the condition has no colour for the code.
bool SetConditionColor(WORD code, COLORREF color) {
    return openDialog && openDialog->SetColor(code, color);
}

bool SetConditionPen(BYTE fill, BYTE penStyle, int penWidth) {
    if (!openDialog) {
        return false;
    }
    openDialog->SetPen(fill, penStyle, penWidth);
    return true;
}

bool SetConditionFont(const TextStyle& style) {
    if (!openDialog) {
        return false;
    }
    // Kept at file level, so the choice outlives this dialog and is still there when Based On
    // opens again.
    basedOnTextStyle = style;
    openDialog->SetFont(style);
    return true;
}

// The caller's look is left untouched when the result is false.
bool GetEditedConditionLook(ConditionLook& look) {
    if (!openDialog) {
        return false;
    }
    look = openDialog->EditedLook();
    return true;
}

void SetEditedConditionLook(const ConditionLook& look) {
    if (openDialog) {
        // Changes just the edited copy; the look enters the chain when Append, Insert, Modify or
        // OK takes that copy over.
        openDialog->SetEditedLook(look);
    }
}

const TextStyle& BasedOnTextStyle() {
    return basedOnTextStyle;
}
