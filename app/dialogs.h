// The shell's modal dialogs: the wrapper every modal dialog runs through, the Zoom dialog, the
// Symbol Id dialog with the id texts of objects, and the hook of the Delete File dialog.
#pragma once

#include <kstore/drawing.h>
#include <windows.h>

#include <span>
#include <string>

// Disables (0) or enables again the modeless tool windows: the pen, colour and font palettes.
void EnableToolWindows(BOOL enable);
// DialogBox of the program's template with the tool windows disabled around it; the dialog's
// result.
int RunModalDialog(HWND owner, HINSTANCE instance, DLGPROC procedure, LPCSTR templateName);

// "ZOOMFIX": the view enlarged or reduced by a factor about its centre.
BOOL KRV_ZOOMFIX_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The zoom factor (a, b) of a button of the Zoom dialog: the new extent is the old one x a / b.
bool ZoomFactorOf(int button, int& a, int& b);

// "SYMBOLID": the id text of the first selected object.
BOOL KRV_SYMBOLIDDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The object's id text, empty when it has none.
std::string GetObjectIdText(const DrawingObject& object);
// Keeps at most 20 characters of the text in the object's own id block (a new one when there is
// none, it is borrowed or too small) and clears the borrowed flag. An empty text frees the
// object's own block (never a borrowed one) and leaves no id. False when memory failed (the
// message was shown; the object is unchanged).
bool SetObjectIdText(DrawingObject& object, const std::string& text);

// The hook of the Delete File dialog (template "FILEDELETE"): its Delete button deletes the file
// chosen in the list after asking, and the dialog stays open for more.
UINT KRV_FILEDELETEHOOK(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// A check box that stands for one bit of a flag byte.
struct FlagBox {
    int id;
    BYTE bit;
};
// Checks each box as `flags` says.
void ShowFlagBoxes(HWND dialog, std::span<const FlagBox> boxes, BYTE flags);
// When `id` is one of the boxes: its bit of `flags` flips, the box shows it, and true.
bool ToggleFlagBox(HWND dialog, int id, std::span<const FlagBox> boxes, BYTE& flags);
// OK (`okId`) ends the dialog with IDOK when `accept` takes the dialog's values (a refusal has
// told the user and keeps it open); Cancel ends it with IDCANCEL. True when `id` was either.
bool EndOkOrCancel(HWND dialog, int id, int okId, bool (*accept)(HWND dialog));

// A modeless palette of the frame: focused when it is open (its bit of windowFlags set and
// `window` known), else made from its template and shown; `window` keeps it.
void OpenOrFocusPalette(HWND frame, WORD flag, HWND& window, LPCSTR templateName,
                        DLGPROC procedure);
// Destroys the palette and forgets it: its bit cleared and `window` 0.
void ClosePalette(WORD flag, HWND& window);
// OK (`okId`) ends the dialog with what `accept` gives, unless that is negative (the dialog
// stays open); Cancel ends it with `cancelResult`. True when `id` was either.
bool EndWithResult(HWND dialog, int id, int okId, int (*accept)(HWND dialog), int cancelResult);
// OK (`okId`) ends the dialog with 1 when `accept` takes the dialog's values (a refusal keeps it
// open); Cancel has `forget` (null: nothing) drop what the dialog chose and ends it with 0. True
// when `id` was either.
bool EndOkOrForget(HWND dialog, int id, int okId, bool (*accept)(HWND dialog), void (*forget)());
