// Help: the help file "korva.hlp" beside the program, shown by WinHelp; the Help menu; help
// mode, in which the next menu command shows its help topic instead of running; and the About
// box.
#pragma once

#include <windows.h>

#include <string>

// Builds the help file's path from the program's own and loads the help cursor. Returns 1.
int InitHelp(HINSTANCE instance);
// The help file's path ("" before InitHelp).
const std::string& HelpFilePath();
// The Help menu: 751 the index, 752-755 the topic of that number; other numbers nothing.
void ShowHelp(HWND hwnd, int command);
// A command chosen in help mode: shows its topic and leaves help mode, or does nothing (help
// mode stays) for a command without one. The About and Help commands run as usual instead.
void ContextHelp(HWND hwnd, UINT message, int command, LPARAM lParam);
// The help context of a command chosen in help mode, 0 for none; `itemText` is the text of its
// menu item (Define Table and Define Formula have two topics, by their Define/Modify prefix).
DWORD HelpContextOf(int command, const char* itemText);

BOOL IsHelpMode();
// Sets help mode and the help cursor, keeping the cursor it replaces.
void EnterHelpMode();
// Clears help mode and sets the kept cursor again.
void LeaveHelpMode();
void SetHelpCursor();
// Closes the help viewer on the help file (the frame's WM_DESTROY).
void CloseHelp(HWND hwnd);

// The About box ("ABOUTBOX"): OK or Cancel end it with 0.
BOOL KRV_ABOUT_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
