// System facts and the layer's clock.
//
// The clock: GetTickCount (and GetCurrentTime) count milliseconds since the layer started, and
// LocalTimeNow gives the local date and time. Everything of the layer that needs time (timers,
// caret blinking, double-click intervals) reads this clock, so a test that sets it
// (<win16/kernel_testing.h>) controls all of them.
#pragma once

#include <win16/types.h>

#include <ctime>

// Low word: Windows 3.0 (major 3 in the low byte, minor 0 in the high byte); high word: DOS 5.0.
DWORD GetVersion();

inline constexpr DWORD WF_PMODE = 0x0001;
inline constexpr DWORD WF_CPU286 = 0x0002;
inline constexpr DWORD WF_CPU386 = 0x0004;
inline constexpr DWORD WF_CPU486 = 0x0008;
inline constexpr DWORD WF_STANDARD = 0x0010;
inline constexpr DWORD WF_WIN286 = 0x0010;
inline constexpr DWORD WF_ENHANCED = 0x0020;
inline constexpr DWORD WF_WIN386 = 0x0020;
inline constexpr DWORD WF_CPU086 = 0x0040;
inline constexpr DWORD WF_CPU186 = 0x0080;
inline constexpr DWORD WF_LARGEFRAME = 0x0100;
inline constexpr DWORD WF_SMALLFRAME = 0x0200;
inline constexpr DWORD WF_80x87 = 0x0400;

// 386 enhanced mode on a 386 with a maths coprocessor, unless a test set other flags.
DWORD GetWinFlags();

// Milliseconds since the layer started (or as a test set them).
DWORD GetTickCount();
DWORD GetCurrentTime();

namespace win16 {

// The local date and time (as std::localtime gives it), from the layer's clock.
std::tm LocalTimeNow();

}  // namespace win16
