// Edit > Copy and Cut's copying half: the selection goes on the clipboard in the formats the
// Clip Format setting allows, rendered only when asked for from a private copy made at the
// moment of copying; the main window's clipboard messages; and the private copy that Paste
// reads back.
//
// The private copy holds duplicates of the selected objects in drawing order, moved so that the
// selection's top-left is at (0, 0), copies of the tables of the copied record symbols (each
// with the document table it came from) and, per copied record symbol, a copy of its record that
// refers to the table copy. It lives until the clipboard is emptied (WM_DESTROYCLIPBOARD) or the
// program ends as the clipboard's owner.
//
// The "KORVA" data name the private copy by a serial number, never by an address: Paste uses
// them only while this program owns the clipboard and its private copy bears that number, so
// the same bytes from another program are refused.
#pragma once

#include <kstore/kstore.h>
#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "exchange/clipformats.h"
#include "exchange/copies.h"

// A table of the private copy and the document table it was copied from (null once the
// document is closed: a later paste then treats it as a foreign table).
struct ClipTable {
    KceTable* copy = nullptr;
    KceTable* origin = nullptr;
};

struct ClipboardCopy {
    std::uint32_t serial = 0;
    ObjectList objects;
    std::vector<ClipTable> tables;
    HGLOBAL biff{};  // the BIFF data prepared at the copy, until the clipboard takes them
    // The record copy that the rendered "ZEZ_UDOR" data count.
    std::unique_ptr<ObjectHeap> heap;
    MgxRecordList records;
};

// The "KORVA" block: the serial (32), the object count (16) and the table count (32).
inline constexpr DWORD KORVA_BLOCK_SIZE = 10;

// Edit > Copy (352).
void CopyToClipboard(HWND window);
// WM_RENDERFORMAT, WM_RENDERALLFORMATS and WM_DESTROYCLIPBOARD of the main window.
void RenderClipboardFormat(HWND window, UINT format);
void RenderAllClipboardFormats(HWND window);
void DestroyClipboardCopy();

// The private copy that the clipboard's "KORVA" data name, or null: no such data, data of
// another program, of an earlier copy, or malformed. The clipboard must be open.
const ClipboardCopy* OwnClipboardCopy();
// The private copy's own "ZEZ_UDOR" data on the clipboard: the copy, null when the data are not
// this program's (refused) or not there; `malformed` is set (and message 5 shown in `owner`
// unless it is null) for records whose lengths do not fit. The clipboard must be open.
const ClipboardCopy* OwnZezUdorCopy(HWND owner, bool& malformed);
// WM_PAINTCLIPBOARD: the private copy painted into the viewer's DC (the PAINTSTRUCT block).
void PaintClipboardCopy(HGLOBAL paintStruct);
// The BIFF data of the selection for the clipboard (BIFF2 in memory): in table mode the current
// table, else the records of the selected record symbols of the first table among them. 0 when
// there is none.
HGLOBAL PrepareClipboardBiff(HWND window);

// The private copy as it stands (tests and the paste of the same program), null when none.
const ClipboardCopy* CurrentClipboardCopy();
// Clears the origin of every table of the private copy (the document's tables are going).
void ForgetClipTableOrigins();

// The block of "ZEZ_UDOR" records: each a 16-bit length (head included), a kind byte and a
// body; kind 1 (length 54) a font record, kind 2 (length 9) the record list, kind 0 (length 3)
// the end.
inline constexpr BYTE ZEZ_UDOR_END = 0;
inline constexpr BYTE ZEZ_UDOR_FONT = 1;
inline constexpr BYTE ZEZ_UDOR_LIST = 2;
struct ZezUdorRecord {
    BYTE kind = 0;
    std::vector<BYTE> body;
};
// The records up to the end record, every length checked: false for a record shorter than its
// head, of the wrong length for its kind, reaching past the block, or a block without end
// record (`records` then holds those read before).
bool ReadZezUdorRecords(const BYTE* bytes, DWORD size, std::vector<ZezUdorRecord>& records);
