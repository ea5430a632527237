// The Array dialog: the rows, columns, spacings and spacing directions of the Array command.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal.h"

namespace {

constexpr char kTemplate[] = "ARRAY";
constexpr char kCaption[] = "Korva - Array";
constexpr double kLongestLogical = 32767;  // the longest spacing in logical units

// What the dialog works on: the parameters it starts from and answers, the unit's name shown
// beside the spacings, and the longest spacing along each axis (0: no bound known).
struct ArrayDialog {
    ArrayParameters parameters;
    std::string unitName;
    double longestAcross = 0;
    double longestDown = 0;
};

std::string ControlText(HWND dialog, int id) {
    char text[64] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

// A number with at most four decimals, without trailing zeros: "1.5", "0", "12.0625".
std::string FormatNumber(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", value);
    std::string out = text;
    while (out.back() == '0') {
        out.pop_back();
    }
    if (out.back() == '.') {
        out.pop_back();
    }
    return out;
}

std::optional<WORD> ReadCount(std::string_view text) {
    text = kstore::TrimBlanks(text);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < 1 ||
        value > ARRAY_MOST_COPIES) {
        return std::nullopt;
    }
    return WORD(value);
}

std::optional<double> ReadSpacing(std::string_view text, double longest) {
    text = kstore::TrimBlanks(text);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() ||
        !std::isfinite(value) || value < 0 || (longest > 0 && value > longest)) {
        return std::nullopt;
    }
    return value == 0 ? 0.0 : value;  // no "-0"
}

// Tells what the field takes and puts the focus back on it with its text selected.
void Refuse(HWND dialog, int id, const std::string& message) {
    MessageBox(dialog, message.c_str(), kCaption, MB_OK | MB_ICONEXCLAMATION);
    SetFocus(GetDlgItem(dialog, id));
    SendDlgItemMessage(dialog, id, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
}

std::string CountRule(const char* what) {
    return std::string(what) + " must be a whole number from 1 to " +
           std::to_string(ARRAY_MOST_COPIES) + ".";
}

std::string SpacingRule(const char* what, double longest, const std::string& unit) {
    std::string rule = std::string("The ") + what + " spacing must be a number ";
    if (longest > 0) {
        return rule + "from 0 to " + FormatNumber(longest) + (unit.empty() ? "" : " ") + unit + ".";
    }
    return rule + "of 0 or more.";
}

void Fill(HWND dialog, const ArrayDialog& state) {
    const ArrayParameters& p = state.parameters;
    SetDlgItemInt(dialog, KCE_ARRAY_ROWS, std::clamp<UINT>(p.rows, 1, ARRAY_MOST_COPIES), FALSE);
    SetDlgItemInt(dialog, KCE_ARRAY_COLUMNS, std::clamp<UINT>(p.columns, 1, ARRAY_MOST_COPIES),
                  FALSE);
    SetDlgItemText(dialog, KCE_ARRAY_ACROSS, FormatNumber(p.horizontalSpacing).c_str());
    SetDlgItemText(dialog, KCE_ARRAY_DOWN, FormatNumber(p.verticalSpacing).c_str());
    CheckDlgButton(dialog, KCE_ARRAY_ACROSS_EDGES, (p.directionFlags & ARRAY_ACROSS_EDGES) != 0);
    CheckDlgButton(dialog, KCE_ARRAY_DOWN_EDGES, (p.directionFlags & ARRAY_DOWN_EDGES) != 0);
    SetDlgItemText(dialog, KCE_ARRAY_ACROSS_UNIT, state.unitName.c_str());
    SetDlgItemText(dialog, KCE_ARRAY_DOWN_UNIT, state.unitName.c_str());
}

// Reads every field into the parameters; false, with the first wrong field refused, when one
// holds what the Array command cannot take.
bool Accept(HWND dialog, ArrayDialog& state) {
    const auto rows = ReadCount(ControlText(dialog, KCE_ARRAY_ROWS));
    if (!rows) {
        Refuse(dialog, KCE_ARRAY_ROWS, CountRule("Rows"));
        return false;
    }
    const auto columns = ReadCount(ControlText(dialog, KCE_ARRAY_COLUMNS));
    if (!columns) {
        Refuse(dialog, KCE_ARRAY_COLUMNS, CountRule("Columns"));
        return false;
    }
    const auto across = ReadSpacing(ControlText(dialog, KCE_ARRAY_ACROSS), state.longestAcross);
    if (!across) {
        Refuse(dialog, KCE_ARRAY_ACROSS,
               SpacingRule("horizontal", state.longestAcross, state.unitName));
        return false;
    }
    const auto down = ReadSpacing(ControlText(dialog, KCE_ARRAY_DOWN), state.longestDown);
    if (!down) {
        Refuse(dialog, KCE_ARRAY_DOWN, SpacingRule("vertical", state.longestDown, state.unitName));
        return false;
    }
    ArrayParameters& p = state.parameters;
    p.ownerWindow = 0;
    p.rows = *rows;
    p.columns = *columns;
    p.horizontalSpacing = *across;
    p.verticalSpacing = *down;
    p.directionFlags =
        BYTE((IsDlgButtonChecked(dialog, KCE_ARRAY_ACROSS_EDGES) ? ARRAY_ACROSS_EDGES : 0) |
             (IsDlgButtonChecked(dialog, KCE_ARRAY_DOWN_EDGES) ? ARRAY_DOWN_EDGES : 0));
    return true;
}

BOOL ArrayDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            auto* state = reinterpret_cast<ArrayDialog*>(lParam);
            kstore::SetWindowPointer(dialog, DWL_USER, state);
            Fill(dialog, *state);
            return TRUE;
        }
        case WM_COMMAND: {
            auto* state = static_cast<ArrayDialog*>(kstore::GetWindowPointer(dialog, DWL_USER));
            if (!state) {
                return FALSE;
            }
            if (wParam == IDOK) {
                if (Accept(dialog, *state)) {
                    EndDialog(dialog, IDOK);
                }
                return TRUE;
            }
            if (wParam == IDCANCEL) {
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            return FALSE;
        }
        default:
            return FALSE;
    }
}

// The longest spacing in dimension units that is still at most 32767 logical units, as the
// document converts its lengths (units = logical x scale / units per inch); 0 when it does not
// know its units per inch.
double LongestSpacing(const KceDocument* document, bool alongX) {
    const WORD perInch = document ? document->GetUnitsPerInch(alongX) : 0;
    const DimensionRecord* units = document ? document->GetDimensions() : nullptr;
    if (!perInch || !units || !(units->scale > 0)) {
        return 0;
    }
    return kLongestLogical * units->scale / perInch;
}

// The document's palettes are disabled while the dialog runs, as the program's own modal
// dialogs disable its palettes: a choice there would change the selection under the dialog.
class PalettesDisabled {
  public:
    explicit PalettesDisabled(const KceDocument* document) {
        if (document) {
            for (HWND palette :
                 {document->GetObjectPaletteWindow(), document->GetBrowsePaletteWindow()}) {
                if (palette && IsWindowEnabled(palette)) {
                    EnableWindow(palette, FALSE);
                    disabled_.push_back(palette);
                }
            }
        }
    }
    ~PalettesDisabled() {
        for (HWND palette : disabled_) {
            if (IsWindow(palette)) {
                EnableWindow(palette, TRUE);
            }
        }
    }
    PalettesDisabled(const PalettesDisabled&) = delete;
    PalettesDisabled& operator=(const PalettesDisabled&) = delete;

  private:
    std::vector<HWND> disabled_;
};

}  // namespace

ArrayParameters MainKorvaPart::AskArrayParameters() {
    ArrayDialog state;
    state.parameters = array_;
    if (const DimensionRecord* units = document_ ? document_->GetDimensions() : nullptr) {
        state.unitName.assign(units->unitName, strnlen(units->unitName, sizeof units->unitName));
    }
    state.longestAcross = LongestSpacing(document_, true);
    state.longestDown = LongestSpacing(document_, false);
    const HINSTANCE instance = kstore::EngineInstance();
    const HWND owner = document_ ? document_->GetFrameWindow() : HWND{};
    const PalettesDisabled palettes(document_);
    const int answer = instance ? DialogBoxParam(instance, kTemplate, owner, &ArrayDialogProc,
                                                 reinterpret_cast<LPARAM>(&state))
                                : -1;
    if (answer != IDOK) {
        return ArrayParameters{};
    }
    array_ = state.parameters;
    return array_;
}
