// Small drawing helpers of the window manager, the menus and the scroll bars: everything in
// device pixels of a screen DC, in system colours.
#pragma once

#include "user/state.h"

#include <string_view>

namespace win16::user {

void FillSys(HDC dc, const RECT& r, int colorIndex);
// A rectangle outline one pixel wide.
void FrameSys(HDC dc, const RECT& r, int colorIndex);
// A raised button face: face colour, white light edge, shadow edge, black outline if asked.
void DrawButtonFace(HDC dc, const RECT& r, bool pressed, bool outline);
enum class Arrow { Up, Down, Left, Right };
// A solid triangle pointing `dir`, centred in r.
void DrawArrow(HDC dc, const RECT& r, Arrow dir, int colorIndex);

// Text in the system font, placed left, centred or right and centred vertically on one line;
// '&' marks the mnemonic, which is underlined, unless kPlainText is added to the placement
// (captions show every character as it is).
int LabelHeight();
int LabelWidth(std::string_view text);
void DrawLabel(HDC dc, const RECT& r, std::string_view text, COLORREF color, int align);
inline constexpr int kAlignLeft = 0;
inline constexpr int kAlignCenter = 1;
inline constexpr int kAlignRight = 2;
inline constexpr int kPlainText = 4;
// The mnemonic character after '&' (lower case), 0 without one.
char MnemonicOf(std::string_view text);

}  // namespace win16::user
