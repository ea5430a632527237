// The Preferences dialog and the Snap menu item.
#include <cstdlib>

#include "data/conditions.h"
#include "app/canvas.h"
#include "app/dialogs.h"
#include "app/fields.h"
#include "app/grid.h"
#include "app/settings.h"
#include "app/shell.h"
#include "app/status.h"
#include "resources/korva_ids.h"

namespace {

// The three text modes share the preference byte with the other flags. They exclude one another,
// so this mask clears them together before one is set.
constexpr BYTE TEXT_MODES = PREF_TEXT_PROOF | PREF_TEXT_DRAFT | PREF_TEXT_HIDE;
constexpr int MAX_CORNER = 64;

// Working copy of the flags while the dialog is open. The check boxes change just this copy, so
// Cancel has nothing to undo; Accept writes it back.
struct EditedPreferences {
    BYTE flags = 0;
    BYTE exportFlags = 0;
};
EditedPreferences edited;

constexpr FlagBox PREFERENCE_BOXES[] = {
    {IDC_PREF_AUTO_CALC, PREF_AUTO_CALC},
    {IDC_PREF_DRAW_PATTERNS, PREF_DRAW_PATTERNS},
    {IDC_PREF_DRAW_BASED_ON, PREF_DRAW_BASED_ON},
};
constexpr FlagBox EXPORT_BOXES[] = {
    {IDC_PREF_EXPORT_NAME, 0x01},
    {IDC_PREF_EXPORT_HEIGHT, 0x02},
    {IDC_PREF_EXPORT_WIDTH, 0x04},
};
constexpr FlagBox TEXT_BUTTONS[] = {
    {IDC_PREF_TEXT_PROOF, PREF_TEXT_PROOF},
    {IDC_PREF_TEXT_DRAFT, PREF_TEXT_DRAFT},
    {IDC_PREF_TEXT_HIDE, PREF_TEXT_HIDE},
};

void ShowControls(HWND dialog) {
    ShowFlagBoxes(dialog, PREFERENCE_BOXES, edited.flags);
    ShowFlagBoxes(dialog, EXPORT_BOXES, edited.exportFlags);
    ShowFlagBoxes(dialog, TEXT_BUTTONS, edited.flags);
}

void Init(HWND dialog) {
    // Must come before ShowControls, which reads the working copy.
    edited = {preferenceFlags, Settings.exportFlags};
    ShowControls(dialog);
    SetDlgItemInt(dialog, IDC_PREF_ROTATION, Settings.rotationAngle, FALSE);
    SetDlgItemInt(dialog, IDC_PREF_CORNER_HEIGHT, Settings.cornerHeight, FALSE);
    SetDlgItemInt(dialog, IDC_PREF_CORNER_WIDTH, Settings.cornerWidth, FALSE);
}

// Toggles a check box or chooses a text mode; false for another control.
bool Choose(HWND dialog, int id) {
    if (ToggleFlagBox(dialog, id, PREFERENCE_BOXES, edited.flags) ||
        ToggleFlagBox(dialog, id, EXPORT_BOXES, edited.exportFlags)) {
        return true;
    }
    for (const FlagBox& button : TEXT_BUTTONS) {
        if (id == button.id) {
            // Clears all three mode bits and sets one, leaving the other preferences in the byte
            // as they were.
            edited.flags = static_cast<BYTE>((edited.flags & ~TEXT_MODES) | button.bit);
            ShowFlagBoxes(dialog, TEXT_BUTTONS, edited.flags);
            return true;
        }
    }
    return false;
}

void Spin(HWND dialog, int code, LPARAM lParam) {
    const int item = ScrollBarItem(
        dialog, lParam,
        {IDC_PREF_ROTATION_SPIN, IDC_PREF_CORNER_HEIGHT_SPIN, IDC_PREF_CORNER_WIDTH_SPIN});
    HWND bar = GetDlgItem(dialog, item);
    switch (item) {
        case IDC_PREF_ROTATION_SPIN:
            SpinNumericField(dialog, code, bar, IDC_PREF_ROTATION, item, 90, 270, 90, 0);
            break;
        case IDC_PREF_CORNER_HEIGHT_SPIN:
            SpinNumericField(dialog, code, bar, IDC_PREF_CORNER_HEIGHT, item, 1, MAX_CORNER, 1, 0);
            break;
        case IDC_PREF_CORNER_WIDTH_SPIN:
            SpinNumericField(dialog, code, bar, IDC_PREF_CORNER_WIDTH, item, 1, MAX_CORNER, 1, 0);
            break;
        default:
            break;
    }
}

// An integer field; false (message shown) when it holds no number.
bool ReadInteger(HWND dialog, int item, int& out) {
    // The fraction is dropped, so 12.7 is read as 12. On failure the focus goes to the field and
    // out is not changed.
    const NumericField field = ReadNumericField(dialog, item);
    if (field.state >= FIELD_LETTER) {
        SetFocus(GetDlgItem(dialog, item));
        return false;
    }
    out = static_cast<int>(field.value);
    return true;
}

// Reads all three fields before storing anything, so a bad entry leaves every setting as it was.
bool Accept(HWND dialog) {
    int angle = 0, height = 0, width = 0;
    if (!ReadInteger(dialog, IDC_PREF_ROTATION, angle) ||
        !ReadInteger(dialog, IDC_PREF_CORNER_HEIGHT, height) ||
        !ReadInteger(dialog, IDC_PREF_CORNER_WIDTH, width)) {
        return false;
    }
    // The bits that differ must be taken before preferenceFlags is overwritten; they decide below
    // what has to be redrawn.
    const BYTE changed = static_cast<BYTE>(edited.flags ^ preferenceFlags);
    preferenceFlags = edited.flags;
    Settings.exportFlags = edited.exportFlags;
    Settings.rotationAngle = static_cast<WORD>(SnapRotationAngle(angle));
    // Drops the sign and keeps the result within 0 to 64: 64 stays, -10 becomes 10 and 70 wraps to
    // 5.
    Settings.cornerHeight = static_cast<WORD>(std::abs(height) % (MAX_CORNER + 1));
    Settings.cornerWidth = static_cast<WORD>(std::abs(width) % (MAX_CORNER + 1));
    SetCanvasCornerSize(Settings.cornerWidth, Settings.cornerHeight);
    // The canvas shows the change of any drawing preference.
    if (changed & PREF_DRAW_BASED_ON) {
        ApplyBasedOnAll((preferenceFlags & PREF_DRAW_BASED_ON) != 0);
    }
    if (changed & (PREF_DRAW_BASED_ON | PREF_DRAW_PATTERNS | TEXT_MODES)) {
        InvalidateRect(Wnd->canvasWindow, nullptr, TRUE);
    }
    // Runs on every OK with automatic calculation on, not just when it was switched on. The new
    // flags are already stored by then, so the handler sees them.
    if (preferenceFlags & PREF_AUTO_CALC) {
        SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_RECALCULATE, 0);
    }
    return true;
}

}  // namespace

// Picks one of 90, 180 and 270, with limits halfway between: 135 gives 90, 136 and 225 give 180,
// 226 gives 270. Larger angles are first reduced modulo 270, so 300 becomes 30 and then 90. Zero
// and negative angles give 90.
int SnapRotationAngle(int angle) {
    if (angle > 270) {
        angle %= 270;
    }
    return angle <= 135 ? 90 : angle > 225 ? 270 : 180;
}

BOOL KRV_PREFERENCES_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            Init(dialog);
            return TRUE;
        case WM_VSCROLL:
            Spin(dialog, static_cast<int>(wParam), lParam);
            return TRUE;
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            // Choose returns false for a control that is not a flag or text mode, which lets OK
            // and Cancel reach the second call.
            return Choose(dialog, id) || EndOkOrCancel(dialog, id, IDC_OK_1003, Accept);
        }
        default:
            return FALSE;
    }
}

void UpdateSnapMenu(HWND window) {
    const bool on = (statusFlags & STATUS_SNAP_ON) != 0;
    // The text names what the next click will do, so it is the opposite of the current state. The
    // command id stays the same, and the status bar's button is updated just when the bar is
    // visible.
    ChangeMenu(GetMenu(window), IDM_SNAP, on ? "&Snap Off" : "&Snap On", IDM_SNAP,
               MF_CHANGE | MF_BYCOMMAND);
    if (HWND bar = VisibleStatusBar()) {
        CheckDlgButton(bar, STATUS_SNAP_ID, on ? 1 : 0);
    }
}
