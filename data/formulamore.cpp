/*
 * Lets the user place a formula symbol's three lines and set the look of each, keeping every
 * choice in the dialog object until OK. Opening the dialog replays the record's positions through
 * Choose, the same path a click in the position list takes, so rows, letters and pool start out
 * consistent. Font and colour choices come from a nested dialog and wait in looks_. OK turns the
 * letters back into position codes and writes them to the record with the changed looks; Cancel
 * leaves the record as it was.
 */
#include "data/formulamore.h"

#include <kview/controls.h>

#include <array>
#include <optional>

#include "app/fontdialog.h"
#include "app/palettes.h"
#include "app/shell.h"
#include "draw/fonts.h"

#include "data/formulakit.h"
#include "resources/korva_ids.h"

namespace {

constexpr const char* LABELS[FORMULA_SLOTS] = {"[NAME]", "[TEXT]", "[VALUE]"};
// The index is the position code stored in slotPosition. The first letters must stay distinct and
// differ from the 'N' of "None", because a row keeps only that letter and PositionOfLetter has to
// turn it back into the code.
constexpr const char* NAMES[] = {"Top", "Bottom", "Left", "Right", "Center"};
constexpr std::size_t LETTER_AT = 13;

// Row(0, 'T') gives "[NAME]", seven blanks and "T": the 6 characters of the label are padded to
// 13, and the letter makes 14.
std::string Row(int slot, char letter) {
    std::string row = LABELS[slot];
    row.resize(LETTER_AT, ' ');
    row += letter;
    return row;
}

// The font and colours chosen for one line in the Font / Color dialog.
struct SlotLook {
    TextStyle style;
    COLORREF text = 0;
    COLORREF background = 0x00FFFFFF;
};

// The Font / Color dialog of one line: starts from the line's look and, with OK only, hands
// back the choices (Cancel keeps the line's previous ones).
struct SlotLookEdit {
    SlotLook look;
    bool accepted = false;
};

// Works on the SlotLookEdit that EditLook passes through lParam. The style is edited in place
// through FontColorDialogCommand, while the colours travel through the shared ColorChoice: loaded
// when the dialog opens and copied back on IDOK only.
BOOL DisplaySlotFontColorProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    static SlotLookEdit* edit = nullptr;  // one Font / Color dialog at a time
    switch (message) {
        case WM_INITDIALOG:
            edit = reinterpret_cast<SlotLookEdit*>(lParam);
            ColorChoice.text = edit->look.text;
            ColorChoice.background = edit->look.background;
            FontDialogInit(dialog, edit->look.style);
            CheckRadioButton(dialog, IDC_COLOR_TEXT, IDC_COLOR_TEXT_BACKGROUND, IDC_COLOR_TEXT);
            CreateColSelect(dialog);
            return TRUE;
        case WM_COMMAND:
            // A command can arrive before WM_INITDIALOG has set the pointer; it is left unhandled
            // then.
            if (!edit) {
                return FALSE;
            }
            switch (FontColorDialogCommand(dialog, wParam, lParam, edit->look.style)) {
                case IDOK:
                    edit->look.text = ColorChoice.text;
                    edit->look.background = ColorChoice.background;
                    edit->accepted = true;
                    EndDialog(dialog, 1);
                    break;
                case IDCANCEL:
                    EndDialog(dialog, 0);
                    break;
                default:
                    break;
            }
            return TRUE;
        default:
            return FALSE;
    }
}

class FormMore;

class DetailList : public ListBox {
  public:
    explicit DetailList(FormMore* owner) : owner_(owner) {}
    short ListBoxHandler(WORD notification, short id) override;

  private:
    FormMore* owner_;
};

class FormMore : public DialogBoxView {
  public:
    // The whole dialog runs inside the constructor. Members are initialised before the body, so
    // the controls exist when DialogBoxStartUp attaches them, and `accepted` already holds the
    // user's answer when construction ends.
    explicit FormMore(FormulaRecord& record) : record_(record) { Run(1, "FORMULA_MORE"); }

    short DialogBoxStartUp() override {
        positions.AttachToDialogItem(this, IDC_MORE_POSITIONS);
        positions.LoadList("DETAIL");
        slots.AttachToDialogItem(this, IDC_MORE_SLOTS);
        ok_.AttachToDialogItem(this, IDOK);
        cancel_.AttachToDialogItem(this, IDC_FORMULA_CANCEL);
        fontColor_.AttachToDialogItem(this, IDC_MORE_FONT_COLOR);
        // Each line's row, its position taken out of the pool as a user's choice would.
        for (int i = 0; i < FORMULA_SLOTS; ++i) {
            slots.AddString(Row(i, 'N').c_str());
        }
        for (int i = 0; i < FORMULA_SLOTS; ++i) {
            slots.SetSelection(short(i));
            positions.SelectString(DetailName(record_.slotPosition[i]).c_str());
            Choose();
        }
        slots.ScrollToTop();
        slots.SetSelection(2);
        return 1;
    }
    // The position list's choice for the selected row.
    void Choose() {
        const short row = slots.GetSelection();
        char name[16] = {};
        // The array is zeroed and one byte is held back from the size, so the name stays
        // terminated.
        if (row < 0 || row >= FORMULA_SLOTS || !positions.GetSelectedText(name, sizeof name - 1)) {
            return;
        }
        // The rows are rebuilt from `letters` to change a single one. The reset drops the
        // selection, which is why `row` was read beforehand and is selected again afterwards.
        slots.Reset();
        for (int i = 0; i < FORMULA_SLOTS; ++i) {
            letters[i] = i == row ? name[0] : letters[i];
            slots.AddString(Row(i, letters[i]).c_str());
        }
        slots.SetSelection(row);
        const std::string chosen = name;
        // Moves names between pool and line. If the value line has "Center" and the user picks
        // "Top", "Top" leaves the pool, "Center" returns to it and remembered[2] becomes "Top".
        // "None" is never removed, so several lines can have it, and it is remembered as an empty
        // string so that it is not added back a second time.
        if (chosen != "None") {
            positions.RemoveString(name);
        }
        if (!remembered[row].empty()) {
            positions.AddString(remembered[row].c_str());
        }
        remembered[row] = chosen == "None" ? std::string() : chosen;
    }
    void OnButton(short id) {
        if (id == IDC_MORE_FONT_COLOR) {
            EditLook();
            return;
        }
        if (id == IDOK) {
            for (int i = 0; i < FORMULA_SLOTS; ++i) {
                record_.slotPosition[i] = std::int16_t(PositionOfLetter(letters[i]));
                // A line whose look was not accepted in the Font / Color dialog has no entry here,
                // and its font and colour fields in the record stay untouched.
                if (const std::optional<SlotLook>& look = looks_[i]) {
                    record_.slotStyle[i] = look->style.style;
                    record_.slotFont[i] = look->style.position;
                    record_.slotHeight[i] = look->style.height;
                    record_.slotWidth[i] = look->style.width;
                    record_.slotPointSize[i] = look->style.pointSize;
                    record_.slotTextColor[i] = look->text;
                    record_.slotBackground[i] = look->background;
                }
            }
            accepted = true;
        }
        Close();
    }
    // The Font / Color dialog for the selected line, from its look as chosen so far.
    void EditLook() {
        const short row = slots.GetSelection();
        if (row < 0 || row >= FORMULA_SLOTS) {
            return;
        }
        // A local working copy, which outlives the nested dialog because DialogBoxParam returns
        // only when that dialog has ended. On Cancel any edits to it are dropped with it.
        SlotLookEdit edit;
        if (looks_[row]) {
            edit.look = *looks_[row];
        } else {
            edit.look.style.style = record_.slotStyle[row];
            edit.look.style.position = record_.slotFont[row];
            edit.look.style.height = record_.slotHeight[row];
            edit.look.style.width = record_.slotWidth[row];
            edit.look.style.pointSize = record_.slotPointSize[row];
            edit.look.text = record_.slotTextColor[row];
            edit.look.background = record_.slotBackground[row];
        }
        DialogBoxParam(App ? App->instance : HINSTANCE{}, "FONTCOLPAL", GetHandle(),
                       DisplaySlotFontColorProc, reinterpret_cast<LPARAM>(&edit));
        if (edit.accepted) {
            looks_[row] = edit.look;
        }
    }

    ListBox slots;
    DetailList positions{this};
    // The position name each line has taken out of the pool, empty for "None".
    std::array<std::string, FORMULA_SLOTS> remembered;
    std::array<char, FORMULA_SLOTS> letters{'N', 'N', 'N'};
    bool accepted = false;

  private:
    FormulaRecord& record_;
    // Empty until the Font / Color dialog of that line ends with OK; from then on it takes
    // precedence over the record when the dialog is opened again.
    std::array<std::optional<SlotLook>, FORMULA_SLOTS> looks_;
    OwnerButton<FormMore> ok_{this}, cancel_{this}, fontColor_{this};
};

short DetailList::ListBoxHandler(WORD notification, short) {
    if (notification == 1) {
        owner_->Choose();
    }
    return 1;
}

}  // namespace

std::string DetailName(int position) {
    return position >= 0 && position < 5 ? NAMES[position] : "None";
}

// Reverses DetailName by first letter: 'L' gives 2, and DetailName(2) gives "Left". 'N' falls to
// the default and gives -1, the code DetailName shows as "None".
int PositionOfLetter(char letter) {
    switch (letter) {
        case 'T':
            return 0;
        case 'B':
            return 1;
        case 'L':
            return 2;
        case 'R':
            return 3;
        case 'C':
            return 4;
        default:
            return -1;
    }
}

bool RunFormulaDisplayOptions(FormulaRecord& record) {
    FormMore dialog(record);
    return dialog.accepted;
}
