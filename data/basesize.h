// The Size Based dialog ("BASESIZE", modeless): the size rule of the condition the Based On
// dialog shows — which dimension it scales (Width, Height or Both) and by a Fixed factor or by a
// Variable value over a divisor. It reloads whenever the Based On dialog shows another condition
// and, with Stay Up checked, stays open after Ok. Ok writes the factor and the dimension; the
// Fixed/Variable choice is written as soon as its button is pressed.
#pragma once

#include <windows.h>

#include <string_view>

// Window flag while the dialog is open.
inline constexpr WORD WINDOW_SIZE_BASED = 0x200;
// Sent with lParam the condition's text (a const char*): show the edited condition's rule.
inline constexpr UINT SIZE_BASED_RELOAD = WM_USER + 1;

// Opens the dialog beside `owner` for the edited condition, or only focuses it when it is open.
void ShowBaseSizeDialog(HWND owner, std::string_view conditionText);
// The open dialog's window, else 0.
HWND BaseSizeWindow();
// Shows the edited condition's rule again when the dialog is open.
void ReloadBaseSizeDialog(std::string_view conditionText);
// Destroys the dialog when it is open.
void CloseBaseSizeDialog();

BOOL KRV_BASESIZE_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
