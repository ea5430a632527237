// Fill styles and their brushes.
//
// The fill style byte of a fillable object chooses its brush:
//   0-63 none, 64-127 solid in the fill colour, 128-159 one of 32 8x8 patterns,
//   160-191 none, 192-255 a hatch (style = value AND 0x3F) in the fill colour.
// Pattern rows are top row first, most significant bit leftmost; a 1 bit shows the DC's
// background colour and a 0 bit its text colour, which the painter sets to the fill colour.
#pragma once

#include <windows.h>

#include <array>

using FillStyle = BYTE;

inline constexpr FillStyle FILL_SOLID_FIRST = 64;
inline constexpr FillStyle FILL_PATTERN_FIRST = 128;
inline constexpr FillStyle FILL_NONE_SECOND_FIRST = 160;
inline constexpr FillStyle FILL_HATCH_FIRST = 192;
inline constexpr int FILL_PATTERN_COUNT = 32;

// The eight rows of fill pattern `number` (0..31).
const std::array<BYTE, 8>& FillPatternRows(int number);

// The brush of a fill style, or 0 when the style has none. A hatch style beyond the six that
// Windows knows has no brush.
HBRUSH CreateFillBrush(HDC dc, FillStyle style, COLORREF fill, COLORREF background);

// The pattern brush of styles 128-159 (0 for any other style), on a monochrome 8x8 bitmap that
// the brush keeps and DeleteFillBrush frees.
HBRUSH CreatePatternFillBrush(HDC dc, FillStyle style, COLORREF fill, COLORREF background);

// Deletes a brush made by CreateFillBrush and, for a pattern brush, its bitmap.
void DeleteFillBrush(HBRUSH brush);
