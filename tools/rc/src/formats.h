// The binary forms of Windows 3.0 (16-bit) resources that the compiler writes. All values are
// little-endian and nothing is padded or aligned. The reading side is win16/resource.h.
//
// Dialog (RT_DIALOG): DWORD style, BYTE item count, WORD x, y, cx, cy, the menu (a byte 0 for
//   none, 0xFF and a WORD ordinal, or a zero-terminated name), the class (zero-terminated, empty
//   for the dialog class), the caption (zero-terminated) and, when the style has DS_SETFONT,
//   WORD point size and the zero-terminated face name. Then each item: WORD x, y, cx, cy, WORD id,
//   DWORD style, the class (one byte 0x80 Button, 0x81 Edit, 0x82 Static, 0x83 ListBox,
//   0x84 ScrollBar, 0x85 ComboBox, or a zero-terminated name), the text (zero-terminated, or 0xFF
//   and a WORD ordinal) and BYTE count of creation data (always 0 here).
// Menu (RT_MENU): WORD version 0, WORD header size 0, then items: WORD options, a WORD id unless
//   the item is a popup (MF_POPUP), and the zero-terminated text; a popup's items follow it. The
//   last item of each level carries MF_END. A separator is options 0, id 0 and empty text.
// Accelerators (RT_ACCELERATOR): entries of BYTE flags, WORD key, WORD command id; the last entry
//   carries 0x80.
// Strings (RT_STRING): block n (ordinal name n) holds ids (n-1)*16 to (n-1)*16+15, each a BYTE
//   length and that many characters, no terminator; an absent string has length 0.
// Icons and cursors: each image of an .ico/.cur file becomes an RT_ICON/RT_CURSOR resource with an
//   ordinal of its own; an RT_GROUP_ICON/RT_GROUP_CURSOR resource under the script's name lists
//   them: WORD 0, WORD type (1 icon, 2 cursor), WORD count, then per image for icons BYTE width,
//   BYTE height, BYTE colour count (0 for 256 or more), BYTE 0, WORD planes, WORD bits per pixel,
//   DWORD size, WORD ordinal; for cursors WORD width, WORD height (twice the image's, the masks
//   being stacked), WORD planes, WORD bits per pixel, DWORD size, WORD ordinal. An icon image is
//   the DIB of the file (BITMAPINFOHEADER, colour table, XOR bits, AND mask); a cursor image is
//   WORD hotspot x, WORD hotspot y and then that DIB.
// Bitmap (RT_BITMAP): the packed DIB of the .bmp file: its info header, colour table and bits,
//   without the 14-byte file header.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rc {

using Bytes = std::vector<std::uint8_t>;

// A name or a 16-bit ordinal.
struct NameOrOrdinal {
    bool is_ordinal = false;
    std::uint16_t ordinal = 0;
    std::string name;
};

struct DialogItem {
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::uint16_t id = 0;
    std::uint32_t style = 0;
    std::uint8_t class_code = 0;  // 0x80-0x85 for a predefined class, else class_name is used
    std::string class_name;
    NameOrOrdinal text;
};

struct Dialog {
    std::uint32_t style = 0;
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::optional<NameOrOrdinal> menu;
    std::string class_name;
    std::string caption;
    std::uint16_t point_size = 0;  // written when style has DS_SETFONT
    std::string face;
    std::vector<DialogItem> items;  // at most 255
};

struct MenuItem {
    std::uint16_t options = 0;  // MF_* bits; MF_POPUP and MF_END are set by the encoder
    std::uint16_t id = 0;
    std::string text;
    bool popup = false;
    std::vector<MenuItem> children;  // a popup has at least one
};

struct Accelerator {
    std::uint8_t flags = 0;  // 0x80 is set by the encoder on the last entry
    std::uint16_t key = 0;
    std::uint16_t id = 0;
};

inline constexpr std::uint32_t kDsSetFont = 0x40;
inline constexpr std::uint16_t kMfPopup = 0x0010;
inline constexpr std::uint16_t kMfEnd = 0x0080;

Bytes EncodeDialog(const Dialog& dialog);
Bytes EncodeMenu(const std::vector<MenuItem>& items);
Bytes EncodeAccelerators(const std::vector<Accelerator>& entries);
// Each string is at most 255 characters.
Bytes EncodeStringBlock(const std::array<std::optional<std::string>, 16>& strings);

// The resources made from an .ico or .cur file.
struct IconResources {
    std::vector<Bytes> images;  // ordinals first_ordinal, first_ordinal + 1, ...
    Bytes group;
};

// Converts an .ico (cursor false) or .cur file; on a malformed file returns nullopt and sets
// `error`.
std::optional<IconResources> ConvertIconFile(std::span<const std::uint8_t> file, bool cursor,
                                             std::uint16_t first_ordinal, std::string& error);

// Converts a .bmp file to its packed DIB; on a malformed file returns nullopt and sets `error`.
std::optional<Bytes> ConvertBitmapFile(std::span<const std::uint8_t> file, std::string& error);

}  // namespace rc
