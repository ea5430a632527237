// Micrografx Draw files ("*.DRW"): the reader and the writer of the format, and the version
// dialog of the export.
//
// A file is a sequence of records, each a head (the decoded body length in one byte when it is
// at most 254, else 0xFF and a 16-bit little-endian word; then the kind byte) and a body coded
// with the interchange run-length coding (exchange/stream.h; each body coded alone).
// The header (kind 255, length 1, byte 2) comes first and the end record (254, length 0) last.
// Every object record (7) is followed by its id text (4), then its points (6) or text (8), and a
// group or connected path by its members, each with its own records.
//
// Reading checks every body against its length and what it fills: a malformed or truncated
// file is refused as a whole with a message, and the drawing is left as it was.
#pragma once

#include <kstore/drawing.h>
#include <windows.h>

#include <optional>
#include <span>
#include <vector>

inline constexpr int MGX_STATUS_OK = 0;
inline constexpr int MGX_STATUS_NOT_DRAWING = 3;  // the first record is not the header
inline constexpr int MGX_STATUS_MALFORMED = 4;    // a record cut short or not fitting its use
inline constexpr int MGX_STATUS_NO_MEMORY = 5;
inline constexpr int MGX_STATUS_NO_FILE = 6;

// The deepest nesting of groups and connected paths a file may hold.
inline constexpr int MGX_MAX_DEPTH = 32;
inline constexpr DWORD MGX_MAX_FILE = 16u << 20;

// Set by the link dialog while it reads for Update Objects, Create Objects or Add To Drawing:
// the file's page colour and view are not applied.
extern bool MgxReadingForLink;

// What a file holds.
struct MgxDrawing {
    ObjectList objects;
    std::optional<COLORREF> pageColor;
    std::optional<STR_ZOOM> view;  // window origin and extent
    MgxDrawing() = default;
    MgxDrawing(const MgxDrawing&) = delete;
    MgxDrawing& operator=(const MgxDrawing&) = delete;
    ~MgxDrawing();
};

// Parses a whole file; on any status but MGX_STATUS_OK `out` holds no objects.
int ParseMicrografxDrawing(std::span<const BYTE> bytes, MgxDrawing& out);

// Reads the file into `list`: appended with `append`, else the list is replaced. Unless reading
// for a link, the page colour and view of the file become the drawing's. A file that cannot be
// opened shows message 20 and returns MGX_STATUS_NO_FILE; a refused file shows message 5 (2 when
// memory ran out) and returns its status; `list` is then as it was.
int ReadMicrografxDrawing(HWND owner, const char* fileName, ObjectList& list, bool append);
// The two steps of ReadMicrografxDrawing: the file read and parsed aside (the messages and
// status above; nothing of the drawing touched), then its objects put into `list`.
int LoadMicrografxDrawing(HWND owner, const char* fileName, MgxDrawing& drawing);
void InstallMicrografxDrawing(MgxDrawing& drawing, ObjectList& list, bool append);

// Appends one record: head, then the body (coded, except for kinds 96 to 160).
void WriteMgxRecord(std::vector<BYTE>& out, std::span<const BYTE> body, BYTE kind);

// The export version: 2 (Version 2.0) at start and after every export, 1 for Version 1.x.
extern BYTE MgxExportVersion;
// The bytes of a file of the list, with the drawing's page colour, current view and fonts;
// closed Beziers are written as polygons for version 1. False when memory ran out.
bool BuildMicrografxDrawing(const ObjectList& list, BYTE version, std::vector<BYTE>& out);
// File > Export as Micrografx Draw: asks for the version when the list's top level holds a
// Bezier (a cancel writes nothing), then writes the file beside its target and puts it in its
// place. A file that cannot be written shows message 5; 0 when written.
int ExportMgxDraw(HWND window, const char* fileName, const ObjectList& list);
BOOL KRV_MGXVERSION_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
