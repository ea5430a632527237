// The resource compiler: reads a Windows 3.0 resource script (.rc) and the files it names and
// produces the module's resources in their 16-bit binary forms (formats.h), ready to be written
// out as a C++ table (emit.h).
//
// Statements: name DIALOG x, y, cx, cy with STYLE, CAPTION, FONT, MENU, CLASS and the controls
// CONTROL, LTEXT, RTEXT, CTEXT, PUSHBUTTON, DEFPUSHBUTTON, CHECKBOX, AUTOCHECKBOX, RADIOBUTTON,
// AUTORADIOBUTTON, GROUPBOX, EDITTEXT, LISTBOX, COMBOBOX, SCROLLBAR and ICON; name MENU with POPUP,
// MENUITEM and MENUITEM SEPARATOR (options CHECKED, GRAYED, INACTIVE, MENUBREAK, MENUBARBREAK,
// HELP); name ACCELERATORS with "c", "^c" or numeric events (ASCII, VIRTKEY, NOINVERT, SHIFT,
// CONTROL, ALT); name ICON, CURSOR or BITMAP file; STRINGTABLE; name RCDATA and name TYPE (a word,
// string or number) with a data block of strings and numbers (a number is a WORD, with an L suffix
// a DWORD; strings get no terminator) or a file. BEGIN/END and braces are interchangeable, keywords
// ignore case, and names given as words or strings are kept in capitals, as Windows compares
// them without regard to case. Memory options (PRELOAD, MOVEABLE, DISCARDABLE...) are accepted and
// have no effect. Styles take '|' and NOT (which clears the bits of its term).
#pragma once

#include <string>
#include <vector>

#include "formats.h"
#include "script.h"

namespace rc {

inline constexpr std::uint16_t kRtCursor = 1;
inline constexpr std::uint16_t kRtBitmap = 2;
inline constexpr std::uint16_t kRtIcon = 3;
inline constexpr std::uint16_t kRtMenu = 4;
inline constexpr std::uint16_t kRtDialog = 5;
inline constexpr std::uint16_t kRtString = 6;
inline constexpr std::uint16_t kRtAccelerator = 9;
inline constexpr std::uint16_t kRtRcData = 10;
inline constexpr std::uint16_t kRtGroupCursor = 12;
inline constexpr std::uint16_t kRtGroupIcon = 14;

struct Resource {
    NameOrOrdinal type;
    NameOrOrdinal name;
    Bytes data;
};

struct CompileResult {
    bool ok = false;
    std::vector<Resource> resources;  // in the order of the script
    ScriptError error;                // when !ok: the first fault, with its file and line
    std::vector<std::string> files_read;
};

CompileResult Compile(const std::string& path, const SourceFiles& sources);

}  // namespace rc
