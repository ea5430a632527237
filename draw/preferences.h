// The bits of the program's preference flags (preferenceFlags), read by the settings, the
// shell and the renderer alike.
#pragma once

#include <windows.h>

inline constexpr BYTE PREF_AUTO_CALC = 0x01;      // formulas recalculate as data changes
inline constexpr BYTE PREF_DRAW_PATTERNS = 0x04;  // fills and patterns are painted
inline constexpr BYTE PREF_DRAW_BASED_ON = 0x08;  // applied condition looks are used
inline constexpr BYTE PREF_TEXT_HIDE = 0x10;      // text objects are not painted
inline constexpr BYTE PREF_TEXT_DRAFT = 0x20;
inline constexpr BYTE PREF_TEXT_PROOF = 0x40;
