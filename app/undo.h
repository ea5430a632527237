// The single-level undo record: which kind of edit can be undone (0: none). Performing an
// undo comes with the editing operations that record one.
#pragma once

#include <windows.h>

// Records an edit of that kind (0 clears the record).
void RecordUndo(WORD kind);
// The kind recorded, 0 when nothing can be undone.
WORD UndoKind();
