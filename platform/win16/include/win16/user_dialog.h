// Dialogs from templates, the dialog manager's keyboard interface, and message boxes.
//
// A dialog is a window of the dialog class made from an RT_DIALOG template: its controls are laid
// out in dialog units (a quarter of the dialog font's average character width across, an eighth
// of its height down). The dialog procedure answers TRUE for a message it handled; anything else
// goes to the dialog class's default behaviour. A modal dialog (DialogBox...) disables its owner
// and runs a message loop of its own until EndDialog; a modeless one (CreateDialog...) relies on
// the program's loop calling IsDialogMessage.
#pragma once

#include <win16/types.h>

using DLGPROC = BOOL (*)(HWND, UINT, WPARAM, LPARAM);

// Dialog styles.
inline constexpr DWORD DS_ABSALIGN = 0x01;
inline constexpr DWORD DS_SYSMODAL = 0x02;
inline constexpr DWORD DS_LOCALEDIT = 0x20;
inline constexpr DWORD DS_SETFONT = 0x40;
inline constexpr DWORD DS_MODALFRAME = 0x80;
inline constexpr DWORD DS_NOIDLEMSG = 0x100;

// The dialog class's window words.
inline constexpr int DWL_MSGRESULT = 0;
inline constexpr int DWL_DLGPROC = 4;
inline constexpr int DWL_USER = 8;
inline constexpr int DLGWINDOWEXTRA = 30;

// Dialog messages.
inline constexpr UINT DM_GETDEFID = 0x0400;  // MAKELONG(id, DC_HASDEFID), or 0
inline constexpr UINT DM_SETDEFID = 0x0401;
inline constexpr WORD DC_HASDEFID = 0x534B;

// Standard command ids.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Creating and ending dialogs. The template names an RT_DIALOG resource of `instance`; the
// indirect forms take the template's bytes in a global block, whose size bounds what is read
// (a malformed template is refused). Modal forms return EndDialog's
// value, or -1 when the dialog could not be made.
int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc);
int DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc,
                   LPARAM initParam);
int DialogBoxIndirect(HINSTANCE instance, HGLOBAL dialogTemplate, HWND owner, DLGPROC proc);
int DialogBoxIndirectParam(HINSTANCE instance, HGLOBAL dialogTemplate, HWND owner, DLGPROC proc,
                           LPARAM initParam);
HWND CreateDialog(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc);
HWND CreateDialogParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc,
                       LPARAM initParam);
HWND CreateDialogIndirect(HINSTANCE instance, HGLOBAL dialogTemplate, HWND owner, DLGPROC proc);
HWND CreateDialogIndirectParam(HINSTANCE instance, HGLOBAL dialogTemplate, HWND owner, DLGPROC proc,
                               LPARAM initParam);
// Ends a modal dialog with `result` (its loop ends and it is destroyed) or, for a modeless
// one, only hides it; FALSE for a window that is not a dialog.
BOOL EndDialog(HWND dialog, int result);
LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The dialog manager's keyboard: Tab and Shift+Tab through WS_TABSTOP controls, arrows within a
// group, Enter for the default button, Esc for IDCANCEL, mnemonics (Alt optional where the
// focus takes no characters). TRUE when the message was for the dialog and is now handled.
BOOL IsDialogMessage(HWND dialog, LPMSG msg);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

// Controls of a dialog by id (GetDlgItem and GetDlgCtrlID are USER's).
void SetDlgItemText(HWND dialog, int id, LPCSTR text);
int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size);
void SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
// The number the control's text holds; *translated (when given) tells whether it was one.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
void CheckDlgButton(HWND dialog, int id, UINT check);
void CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);
UINT IsDlgButtonChecked(HWND dialog, int id);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
// Converts dialog units to the dialog's pixels in place.
void MapDialogRect(HWND dialog, LPRECT rect);
// The base units of the system font: MAKELONG(average character width, height).
LONG GetDialogBaseUnits();

// Lists the files matching `pathSpec` (attributes DDL_), and with DDL_DIRECTORY the directories
// as "[name]" and with DDL_DRIVES the drives as "[-c-]", in list box `listId`; the directory part
// of pathSpec becomes the current directory, shown in `staticId` (0 for none). On return pathSpec
// holds the pattern alone. 0 when pathSpec names no existing directory.
int DlgDirList(HWND dialog, LPSTR pathSpec, int listId, int staticId, UINT attributes);
// Copies the selected entry of list `listId` into `out` (room for 128 characters with the 0):
// a file's name, a directory as "name\", a drive as "c:". TRUE for a directory or a drive.
BOOL DlgDirSelect(HWND dialog, LPSTR out, int listId);
// The same for a combo box's list.
int DlgDirListComboBox(HWND dialog, LPSTR pathSpec, int comboId, int staticId, UINT attributes);
BOOL DlgDirSelectComboBox(HWND dialog, LPSTR out, int comboId);

// Message boxes.
inline constexpr UINT MB_OK = 0x0000;
inline constexpr UINT MB_OKCANCEL = 0x0001;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x0002;
inline constexpr UINT MB_YESNOCANCEL = 0x0003;
inline constexpr UINT MB_YESNO = 0x0004;
inline constexpr UINT MB_RETRYCANCEL = 0x0005;
inline constexpr UINT MB_TYPEMASK = 0x000F;
inline constexpr UINT MB_ICONHAND = 0x0010;
inline constexpr UINT MB_ICONSTOP = MB_ICONHAND;
inline constexpr UINT MB_ICONQUESTION = 0x0020;
inline constexpr UINT MB_ICONEXCLAMATION = 0x0030;
inline constexpr UINT MB_ICONASTERISK = 0x0040;
inline constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
inline constexpr UINT MB_ICONMASK = 0x00F0;
inline constexpr UINT MB_DEFBUTTON1 = 0x0000;
inline constexpr UINT MB_DEFBUTTON2 = 0x0100;
inline constexpr UINT MB_DEFBUTTON3 = 0x0200;
inline constexpr UINT MB_DEFMASK = 0x0F00;
inline constexpr UINT MB_APPLMODAL = 0x0000;
inline constexpr UINT MB_SYSTEMMODAL = 0x1000;
inline constexpr UINT MB_TASKMODAL = 0x2000;
inline constexpr UINT MB_NOFOCUS = 0x8000;

// Shows `text` under `caption` ("Error" when null) with the buttons of `type` and runs until
// one is chosen: IDOK ... IDNO; 0 when the box could not be made. Esc answers IDCANCEL where
// there is a Cancel button and IDOK for a box with OK alone.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
