// Objects gathered into one: the selection taken out of the drawing in drawing order, and a
// group-like object (a group, a connected path, a record or formula symbol) made around a list.
#pragma once

#include <kstore/drawing.h>
#include <windows.h>

// A new list of the selected top-level objects in drawing order. With `move` they are taken
// out of the drawing (the document is marked modified); without it the list holds deep copies
// and the drawing is left as it is.
ObjectList CollectSelection(bool move);

// A new object of `kind` (2, 17, 20 or 24) around the list, which it takes over: its origin
// is the list's top-left, its rectangle their bounds, the members are made relative to the
// origin and their parent links set. Null, the list left as it was, when memory fails.
DrawingObject* MakeGroupObject(BYTE kind, ObjectList& list);
