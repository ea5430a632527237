// The set-up dialog of the KORVAPDF printer driver.
#pragma once

#include <windows.h>

namespace win16::gdi {

// The copies field of a DEVMODE.
inline constexpr DWORD kDmCopies = 0x0100;
inline constexpr int kMaxCopies = 99;

// Shows the driver's set-up dialog for `device` on `port`, starting from `settings`, owned by
// `owner`; `driver` is the driver module. IDOK with the choices in `settings`, IDCANCEL with
// `settings` as it was, -1 when the dialog could not be made.
int RunPrinterSetup(HINSTANCE driver, HWND owner, LPCSTR device, LPCSTR port, DEVMODE& settings);

}  // namespace win16::gdi
