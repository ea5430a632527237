// The dialog manager's services for message boxes, the common dialogs and the testing API.
#pragma once

#include <win16/resource.h>
#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

namespace win16::user {

// Makes a dialog from a decoded template (hidden unless it has WS_VISIBLE) and sends it
// WM_INITDIALOG with `param`; null when the window or one of its controls cannot be made.
HWND MakeDialog(HINSTANCE instance, const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param,
                bool modal);
// Disables the owner (every other top-level window too for DS_SYSMODAL), shows the dialog and
// runs its loop until EndDialog; then enables what it disabled, destroys the dialog and returns
// EndDialog's value.
int RunModalDialog(HWND dialog, HWND owner);
// Called with each modal dialog as its loop starts (the testing API scripts dialogs with it).
void SetDialogStartHook(std::function<void(HWND)> hook);

}  // namespace win16::user

namespace win16::user {

// Makes a DOS directory the current one, and its drive (when it names one) the current drive.
bool EnterDosDirectory(std::string_view dir);

// What a message box was asked to show.
struct MessageBoxFacts {
    std::string text;
    std::string caption;
    UINT type = 0;
};
// The facts of a message box, null for any other window.
const MessageBoxFacts* MessageBoxFactsOf(HWND box);

}  // namespace win16::user
