// Copying drawing objects and placing the copies: the end of a Selector drag (move, or
// duplicate with Shift), Graphics > Array, and the drop of a table's template symbol.
//
// A copy owns blocks of its own for everything its kind holds (points, text, bitmap, id text
// unless borrowed, members), so freeing the source never touches it. A record symbol's copy
// shares its table's template members when the source does, and still points to the source's
// record until it is placed: DuplicateAt and DropTableSymbol give it a record of its own.
// Coordinates of the drawing are logical units; outlines of the canvas gestures device units.
#pragma once

#include <kstore/drawing.h>
#include <windows.h>

// A new moveable zero-filled block holding the first `bytes` bytes of `source` (no more than
// it has), with one extra zero byte when `terminate`. 0 for a null source or when memory fails.
HGLOBAL CopyBytes(HGLOBAL source, DWORD bytes, bool terminate);
// The length of the NUL-terminated text in a block (at most the block's size).
DWORD TextLength(HGLOBAL text);

// A deep copy of the object, linked nowhere (its list links and parent are the source's until
// the caller appends it). Without `keepLooks` the copy carries no applied Based On look. Null
// when no object can be made; a block of the copy that cannot be allocated is left 0.
DrawingObject* DuplicateObject(const DrawingObject& source, bool keepLooks);

// Every object of `source` copied (no looks kept) and appended in order to `out`, which starts
// empty; the copies' parent links are left to the caller.
ObjectList& DuplicateObjectList(ObjectList& out, const ObjectList& source);

// A copy appended to `target`, moved by (dx, dy), given its data links (a record symbol its own
// record, also inside groups and paths) and drawn on the canvas. Null when none was made.
DrawingObject* DuplicateAt(ObjectList& target, const DrawingObject& object, int dx, int dy);

// DuplicateAt for every selected object, in selection order; the copies are not selected.
void DuplicateSelectionAt(ObjectList& target, int dx, int dy);

// Moves the object's origin and rectangle (a group's members are relative and follow).
void MoveObjectBy(DrawingObject& object, int dx, int dy);

// The end of a Selector drag of the selection: the offset is the top-left of `finalOutline`
// less that of `startOutline` (device outlines, converted under the current view). Without
// `duplicate` the selection moves (undo kind 1) and the areas it left and reached are
// repainted; with it the selection is copied by the offset and the copies become the selection
// (undo kind 15). Returns 1.
int MoveOrDuplicateSelection(HWND canvas, ObjectList& drawing, const RECT& startOutline,
                             const RECT& finalOutline, bool duplicate);

// Graphics > Array: copies of the selection in `rows` x `columns` places (the first is the
// selection itself). The spacings are in the drawing's dimension units: the gap between copies,
// or with ARRAY_ACROSS_EDGES / ARRAY_DOWN_EDGES in `directionFlags` the distance from one copy's
// left (top) edge to the next. An array that would reach beyond the drawing shows message 13 in
// `owner` (0: the canvas) and makes nothing.
void MakeArray(HWND owner, int rows, int columns, double horizontalSpacing, double verticalSpacing,
               BYTE directionFlags);

// Places a copy of the current table's template symbol with its top-left at the window block's
// `pasteRect` (device units), erasing the move outline and ending the move; in table mode the
// copy gets a new record of the table (defaults, state '1', a generated name). The new symbol,
// or null when there is no template or no copy could be made.
DrawingObject* DropTableSymbol(HWND canvas);
