/*
 * Shows and edits the size rule of the condition open in the Based On dialog, which stays the
 * owner of the data: a change here reads the look with GetEditedConditionLook, alters a copy and
 * hands it back with SetEditedConditionLook. Opening creates the window and then sends it
 * SIZE_BASED_RELOAD, whose handler sends the window the same WM_COMMANDs a click would, so
 * buttons, boxes and stored kind are set by one path. The window handle and the Stay Up choice are
 * file-wide state. When no condition is being edited, nothing is stored.
 */
#include "data/basesize.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/dialogs.h"
#include "app/shell.h"
#include "data/basedon.h"
#include "data/conditions.h"
#include "draw/looks.h"
#include "resources/korva_ids.h"

namespace {

HWND sizeWindow{};
// Stay Up keeps its value from one opening to the next for the life of the program.
bool stayUp = false;

// The longest condition text the dialog is given and the longest number it reads.
constexpr std::size_t kTextLimit = 119;
constexpr int kNumberLimit = 19;

void Enable(HWND dialog, int id, bool on) {
    EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE);
}

// Ok reads the factor back from this text, so three decimals are what it stores: 1.5 shows as
// 1.500, and 0.33333 shows as 0.333 and is stored so.
void ShowFactor(HWND dialog, int id, double factor) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", factor);
    SetDlgItemText(dialog, id, text);
}

// Fixed or Variable chosen: the other's box and label disabled, the condition's factor shown in
// the chosen box and its Variable bit written.
void ChooseKind(HWND dialog, bool variable) {
    Enable(dialog, IDC_SIZE_DIVISOR, variable);
    Enable(dialog, IDC_SIZE_DIVISOR_LABEL, variable);
    Enable(dialog, IDC_SIZE_FACTOR, !variable);
    Enable(dialog, IDC_SIZE_FACTOR_LABEL, !variable);
    CheckRadioButton(dialog, IDC_SIZE_FIXED, IDC_SIZE_VARIABLE,
                     variable ? IDC_SIZE_VARIABLE : IDC_SIZE_FIXED);
    // Read after the controls are set, so the dialog looks right even when no condition is open.
    // The factor itself is not changed here; both kinds share the one field, a multiplier when
    // Fixed and a divisor when Variable.
    ConditionLook look;
    if (!GetEditedConditionLook(look)) {
        return;
    }
    ShowFactor(dialog, variable ? IDC_SIZE_DIVISOR : IDC_SIZE_FACTOR, look.factor);
    look.parts =
        BYTE(variable ? look.parts | LOOK_SIZE_VARIABLE : look.parts & ~LOOK_SIZE_VARIABLE);
    SetEditedConditionLook(look);
}

void Reload(HWND dialog, const char* text) {
    ConditionLook look;
    if (GetEditedConditionLook(look)) {
        // Width wins over Height, and with neither bit set Both is chosen.
        const int dimension = (look.parts & LOOK_SIZE_WIDTH)    ? IDC_SIZE_WIDTH
                              : (look.parts & LOOK_SIZE_HEIGHT) ? IDC_SIZE_HEIGHT
                                                                : IDC_SIZE_BOTH;
        SendMessage(dialog, WM_COMMAND, WPARAM(dimension), 0);
        SendMessage(dialog, WM_COMMAND,
                    WPARAM((look.parts & LOOK_SIZE_VARIABLE) ? IDC_SIZE_VARIABLE : IDC_SIZE_FIXED),
                    0);
    }
    CheckDlgButton(dialog, IDC_SIZE_STAY_UP, stayUp ? 1 : 0);
    // A text of "T.Qty > 5" gives the label "Qty /"; one without a dot gives "Size /".
    const std::string label = SizeAttributeName(text ? text : "") + " /";
    SetDlgItemText(dialog, IDC_SIZE_DIVISOR_LABEL, label.c_str());
}

// Ok: the factor from the box of the chosen kind (a text that is no number gives 0; using such
// a rule leaves the sizes as they are) and the dimension from the three buttons.
void TakeRule(HWND dialog) {
    ConditionLook look;
    if (!GetEditedConditionLook(look)) {
        return;
    }
    char text[kNumberLimit + 1] = {};
    // The kind comes from the look, not from the buttons: ChooseKind stored it when the button was
    // pressed.
    GetDlgItemText(dialog, (look.parts & LOOK_SIZE_VARIABLE) ? IDC_SIZE_DIVISOR : IDC_SIZE_FACTOR,
                   text, sizeof text);
    look.factor = std::strtod(text, nullptr);
    // The old dimension is cleared first, since the buttons below only add bits.
    look.parts &= BYTE(~(LOOK_SIZE_WIDTH | LOOK_SIZE_HEIGHT | LOOK_SIZE_BOTH));
    if (IsDlgButtonChecked(dialog, IDC_SIZE_WIDTH)) {
        look.parts |= LOOK_SIZE_WIDTH;
    }
    if (IsDlgButtonChecked(dialog, IDC_SIZE_HEIGHT)) {
        look.parts |= LOOK_SIZE_HEIGHT;
    }
    if (IsDlgButtonChecked(dialog, IDC_SIZE_BOTH)) {
        look.parts |= LOOK_SIZE_BOTH;
    }
    SetEditedConditionLook(look);
}

}  // namespace

BOOL KRV_BASESIZE_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            windowFlags |= WINDOW_SIZE_BASED;
            return TRUE;
        case SIZE_BASED_RELOAD:
            Reload(dialog, reinterpret_cast<const char*>(lParam));
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDC_SIZE_WIDTH:
                case IDC_SIZE_HEIGHT:
                case IDC_SIZE_BOTH:
                    CheckRadioButton(dialog, IDC_SIZE_WIDTH, IDC_SIZE_BOTH, LOWORD(wParam));
                    return TRUE;
                case IDC_SIZE_FIXED:
                case IDC_SIZE_VARIABLE:
                    ChooseKind(dialog, LOWORD(wParam) == IDC_SIZE_VARIABLE);
                    return TRUE;
                case IDC_SIZE_STAY_UP:
                    stayUp = !stayUp;
                    CheckDlgButton(dialog, IDC_SIZE_STAY_UP, stayUp ? 1 : 0);
                    return TRUE;
                case IDOK:
                    TakeRule(dialog);
                    if (!stayUp) {
                        CloseBaseSizeDialog();
                    }
                    return TRUE;
                // A Fixed or Variable choice is already stored by now and stays; the typed factor
                // and the dimension are dropped.
                case IDCANCEL:
                    CloseBaseSizeDialog();
                    return TRUE;
                default:
                    return FALSE;
            }
        case WM_CLOSE:
            CloseBaseSizeDialog();
            return TRUE;
        default:
            return FALSE;
    }
}

void ShowBaseSizeDialog(HWND owner, std::string_view conditionText) {
    if ((windowFlags & WINDOW_SIZE_BASED) && sizeWindow) {
        SetFocus(sizeWindow);
        return;
    }
    sizeWindow = CreateDialog(App->instance, "BASESIZE", owner, KRV_BASESIZE_DLGPROC);
    if (!sizeWindow) {
        return;
    }
    // Done after CreateDialog returns, because sizeWindow is still null while WM_INITDIALOG runs
    // and a reload would do nothing then.
    ReloadBaseSizeDialog(conditionText);
    ShowWindow(sizeWindow, SW_SHOW);
}

HWND BaseSizeWindow() {
    return sizeWindow;
}

void ReloadBaseSizeDialog(std::string_view conditionText) {
    if (sizeWindow) {
        // The copy supplies the terminator a view may lack; SendMessage returns after Reload is
        // done, so the pointer outlives its use.
        const std::string text(conditionText.substr(0, kTextLimit));
        SendMessage(sizeWindow, SIZE_BASED_RELOAD, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
}

void CloseBaseSizeDialog() {
    ClosePalette(WINDOW_SIZE_BASED, sizeWindow);
}
