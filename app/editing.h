// The Graphics menu's editing commands that need the shell (the selection, the drawing list,
// the canvas) around the operations of the drawing editor, and the palettes' way in: the
// attribute codes applied to the selection or to the look of new objects.
#pragma once

#include <windows.h>

// Graphics > Group (507): the selected objects (selection kind 2) become one group on top of
// the drawing, which becomes the selection. Recorded for undo.
void GroupSelection();
// Graphics > UnGroup (508): the one selected group or connected path is taken apart.
void UngroupSelection();

// A palette's attribute code with its value: for code 1024 a pointer to a PenRecord (its fill
// style in `valueByte`), for the others a COLORREF. The pen and colour codes mark the
// document modified, record undo and go to the selection, or with nothing selected (or a
// single line chosen, kind 6) to the look of new objects; the page colour (1044) repaints the
// whole canvas when it changed.
void ApplyPaletteCommand(HWND window, WORD code, BYTE valueByte, LPARAM value);
