// The common dialogs: choosing a file to open or to save as.
//
// GetOpenFileName and GetSaveFileName show the standard file dialog over the kernel's DOS
// names: a file name field, the files of the current directory that match the chosen filter,
// the directories and the drives. OK with a name returns its full DOS path; a pattern (with * or
// ?) lists the files it matches; a directory's name moves there. With OFN_ENABLETEMPLATE the
// dialog comes from the caller's template (hInstance, lpTemplateName), which keeps the standard
// controls' ids; with OFN_ENABLEHOOK the hook procedure sees every message first (WM_INITDIALOG
// with lParam the OPENFILENAME) and a nonzero answer keeps it from the dialog.
#pragma once

#include <windows.h>

using LPOFNHOOKPROC = UINT (*)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAME {
    DWORD lStructSize = 0;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter = nullptr;  // pairs of description and pattern, ended by an empty string
    LPSTR lpstrCustomFilter = nullptr;
    DWORD nMaxCustFilter = 0;
    DWORD nFilterIndex = 0;  // 1 for the first pair of lpstrFilter, 0 for the custom filter
    LPSTR lpstrFile = nullptr;
    DWORD nMaxFile = 0;
    LPSTR lpstrFileTitle = nullptr;
    DWORD nMaxFileTitle = 0;
    LPCSTR lpstrInitialDir = nullptr;
    LPCSTR lpstrTitle = nullptr;
    DWORD Flags = 0;
    UINT nFileOffset = 0;
    UINT nFileExtension = 0;
    LPCSTR lpstrDefExt = nullptr;
    LPARAM lCustData = 0;
    LPOFNHOOKPROC lpfnHook = nullptr;
    LPCSTR lpTemplateName = nullptr;
};
using LPOPENFILENAME = OPENFILENAME*;

inline constexpr DWORD OFN_READONLY = 0x00000001;
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
inline constexpr DWORD OFN_SHOWHELP = 0x00000010;
inline constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
inline constexpr DWORD OFN_ENABLETEMPLATE = 0x00000040;
inline constexpr DWORD OFN_NOVALIDATE = 0x00000100;
inline constexpr DWORD OFN_EXTENSIONDIFFERENT = 0x00000400;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr DWORD OFN_CREATEPROMPT = 0x00002000;
inline constexpr DWORD OFN_NOREADONLYRETURN = 0x00008000;

// The ids of the standard file dialog's controls, which a template of one's own keeps.
inline constexpr int chx1 = 0x0410;  // read only
inline constexpr int pshHelp = 0x040E;
inline constexpr int stc1 = 0x0440;  // the current directory
inline constexpr int stc2 = 0x0441;
inline constexpr int stc3 = 0x0442;
inline constexpr int stc4 = 0x0443;
inline constexpr int lst1 = 0x0460;  // files
inline constexpr int lst2 = 0x0461;  // directories
inline constexpr int cmb1 = 0x0470;  // file types
inline constexpr int cmb2 = 0x0471;  // drives
inline constexpr int edt1 = 0x0480;  // file name

// CommDlgExtendedError codes.
inline constexpr DWORD CDERR_DIALOGFAILURE = 0xFFFF;
inline constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
inline constexpr DWORD CDERR_INITIALIZATION = 0x0002;
inline constexpr DWORD CDERR_NOTEMPLATE = 0x0003;
inline constexpr DWORD CDERR_NOHINSTANCE = 0x0004;
inline constexpr DWORD CDERR_FINDRESFAILURE = 0x0006;
inline constexpr DWORD CDERR_LOADRESFAILURE = 0x0007;
inline constexpr DWORD CDERR_NOHOOK = 0x000B;
inline constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;
// lpstrFile was too small: its first WORD holds the size the path needs (with its 0).
inline constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

// TRUE when a file was chosen; FALSE when cancelled (CommDlgExtendedError 0) or on an error.
BOOL GetOpenFileName(LPOPENFILENAME ofn);
BOOL GetSaveFileName(LPOPENFILENAME ofn);
// The error of the last common dialog call, 0 when it succeeded or was cancelled.
DWORD CommDlgExtendedError();
