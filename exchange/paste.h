// Edit > Paste: the first clipboard format on offer that the Clip Format setting allows ("KORVA"
// or "ZEZ_UDOR" data of this program's own copy, a bitmap, a text) becomes drawing objects placed where the
// user clicks; pasted record symbols bring their records, and the tables of the copy are merged
// into the document: matched with the table they were copied from, or with a table of the same
// name and definition, or added as new tables (renamed through "BLDTABLE" when the name is
// taken; a declined name brings the symbols in as plain groups).
#pragma once

#include <kstore/kstore.h>
#include <windows.h>

// Edit > Paste (353): "BIFF" data without "KORVA" data (or with its paste bit clear) go to the
// linking import; copy data holding only tables are merged at once; otherwise paste mode starts
// and the next click on the canvas places the paste.
void PasteCommand(HWND window);
// The clipboard's "BIFF" data through the linking import dialogs, as a spreadsheet named
// "Clipboard"; message 12 when there is neither a current table nor a selected object.
void PasteBiffFromClipboard(HWND window);
// The device size of what a paste would place, at (0, 0); also kept as the window block's
// `pasteRect`. Empty when nothing would be pasted.
RECT MeasureClipboardPaste(HWND canvas);
// The click in paste mode (the canvas has taken its outline away): paste mode ends, the
// selection is cleared (unless nothing, a table or a single line is selected) and the paste
// goes to the window block's `pasteRect` top-left.
void PasteAtPoint(HWND canvas);
// Pastes at the device point into `target` and records the undo of the paste (kind 4); the
// new objects, which also become the outline's bounds (`pasteRect`, logical units).
void PasteFromClipboard(HWND window, ObjectList& target, int x, int y);
// The tables of the copy merged into the document: with `all` every one, else only those that
// neither came from a table of the document nor match one by name and definition. The
// clipboard is open.
void MergeClipTables(HWND window, bool all);
// Whether two tables have the same definition: attribute count, record length and, attribute by
// attribute, the exact name, type, width and decimals.
bool SameTableDefinition(const KceTable& a, const KceTable& b);
