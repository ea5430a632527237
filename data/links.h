// Link symbols: their records (copy, release, the older drawing file's bodies), making a link
// symbol from the selection, working out where a link leads, following it, and the Data menu's
// link commands. The go-back stack and the link dialogs are goback.h.
#pragma once

#include <kstore/drawing.h>
#include <kstore/links.h>
#include <windows.h>

#include <span>
#include <string>

// The older drawing file's link record body (tag 54) is exactly this long.
inline constexpr std::size_t LINK_RECORD_BODY = 73;
// The longest path a link builds, without its terminator.
inline constexpr std::size_t LINK_PATH_LIMIT = 255;

// A record from a 73-byte body: its program and file texts are present (empty) where the body's
// pointer fields are not null, to be filled from the text records that follow. Null for a body
// of another length.
LinkRecord* LinkRecordFromBody(std::span<const BYTE> body);

// The target gets its own copy of the source's record (none when the source has none).
void CopyLinkRecord(DrawingObject& target, const DrawingObject& source);
// Frees the symbol's record with its texts; the field becomes null.
void FreeLinkRecord(DrawingObject& symbol);

// The selection moved into a new link symbol carrying a copy of the record, appended to the
// drawing and selected alone. Null (nothing changed) when nothing is selected or memory fails.
DrawingObject* CreateLinkSymbol(const LinkRecord& record);
// The link dialog's result: nothing for a data, formula or text symbol or table mode, a new
// record for the first selected link symbol, else a new link symbol.
void StoreLinkRecord(const LinkRecord& record);

// Where following a link leads, worked out without doing it.
struct LinkTarget {
    enum class Kind { Nothing, OpenDrawing, RunProgram, GoBack, GoBackLevels, Refused };
    Kind kind = Kind::Nothing;
    std::string path;         // the drawing to open, or the program's argument
    std::string commandLine;  // RunProgram: the program, a blank and the argument
};
// `drawingFile` is the current drawing's file name (empty when untitled), `selected` the
// selected object or null. A path longer than LINK_PATH_LIMIT, or a value taken from a record
// (a table name, an attribute value) that would add an argument or lead out of the folder the
// link names ('\', '/', ':', '"', "..", control characters), is Refused.
LinkTarget ResolveLink(const LinkRecord& link, const std::string& drawingFile,
                       const DrawingObject* selected);

// Follows the link symbol's record. When a drawing was left for another, `leftName` receives
// its file name (empty for an untitled one) and `leftView` its view.
void FollowLinkRecord(const DrawingObject& symbol, const DrawingObject* selected,
                      std::string& leftName, STR_ZOOM& leftView);

// The Data menu: Define Link... (601), Execute Link (602, `symbol` null) or following a given
// link symbol (607), Go Back (603) and Go Back... (608).
void DefineLinkCommand();
void FollowLink(const DrawingObject* symbol);
void GoBack();
void GoBackLevels();
