// The link record of a link symbol (kind 25): what following the symbol does. The symbol owns
// its record (DrawingObject::area.link.link, null for none); the program makes, copies and
// frees it, the engine saves and reads it with the symbol.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "kstore/tables.h"

// The actions of a link.
inline constexpr char LINK_OPEN_DRAWING = 'L';
inline constexpr char LINK_RUN_PROGRAM = 'E';
inline constexpr char LINK_GO_BACK = 'G';
inline constexpr char LINK_GO_BACK_LEVELS = 'S';
inline constexpr char LINK_NO_ACTION = ' ';

// Flag bits: the file name is built from the selected record symbol, from its table's name or
// from the value of one of its attributes; the file text is then a directory.
inline constexpr BYTE LINK_USE_SELECTED = 0x01;
inline constexpr BYTE LINK_FROM_TABLE_NAME = 0x02;
inline constexpr BYTE LINK_FROM_ATTRIBUTE = 0x04;

// The table name that matches any table.
inline constexpr const char* LINK_ANY_TABLE = "[ALL]";

struct LinkRecord {
    char name[KCE_NAME_SIZE] = {};  // always empty
    char action = LINK_NO_ACTION;
    BYTE flags = 0;
    std::optional<std::string> program;
    // The drawing to open or the program's argument; with LINK_USE_SELECTED a directory.
    std::optional<std::string> file;
    char tableName[KCE_NAME_SIZE] = {};
    char attributeName[KCE_NAME_SIZE] = {};
};
