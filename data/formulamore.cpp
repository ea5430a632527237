#include "data/formulamore.h"

#include <kview/controls.h>

#include <array>

#include "data/formulakit.h"
#include "resources/korva_ids.h"

namespace {

constexpr const char* LABELS[FORMULA_SLOTS] = {"[NAME]", "[TEXT]", "[VALUE]"};
constexpr const char* NAMES[] = {"Top", "Bottom", "Left", "Right", "Center"};
constexpr std::size_t LETTER_AT = 13;

std::string Row(int slot, char letter) {
    std::string row = LABELS[slot];
    row.resize(LETTER_AT, ' ');
    row += letter;
    return row;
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
    explicit FormMore(FormulaRecord& record) : record_(record) { Run(1, "FORMULA_MORE"); }

    short DialogBoxStartUp() override {
        positions.AttachToDialogItem(this, IDC_MORE_POSITIONS);
        positions.LoadList("DETAIL");
        slots.AttachToDialogItem(this, IDC_MORE_SLOTS);
        ok_.AttachToDialogItem(this, IDOK);
        cancel_.AttachToDialogItem(this, IDC_FORMULA_CANCEL);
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
        if (row < 0 || row >= FORMULA_SLOTS || !positions.GetSelectedText(name, sizeof name - 1)) {
            return;
        }
        slots.Reset();
        for (int i = 0; i < FORMULA_SLOTS; ++i) {
            letters[i] = i == row ? name[0] : letters[i];
            slots.AddString(Row(i, letters[i]).c_str());
        }
        slots.SetSelection(row);
        const std::string chosen = name;
        if (chosen != "None") {
            positions.RemoveString(name);
        }
        if (!remembered[row].empty()) {
            positions.AddString(remembered[row].c_str());
        }
        remembered[row] = chosen == "None" ? std::string() : chosen;
    }
    void OnButton(short id) {
        if (id == IDOK) {
            for (int i = 0; i < FORMULA_SLOTS; ++i) {
                record_.slotPosition[i] = std::int16_t(PositionOfLetter(letters[i]));
            }
            accepted = true;
        }
        Close();
    }

    ListBox slots;
    DetailList positions{this};
    std::array<std::string, FORMULA_SLOTS> remembered;
    std::array<char, FORMULA_SLOTS> letters{'N', 'N', 'N'};
    bool accepted = false;

  private:
    FormulaRecord& record_;
    OwnerButton<FormMore> ok_{this}, cancel_{this};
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
