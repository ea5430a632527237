// The drawing's single level of undo. Before (or, for some kinds, just after) an editing
// operation changes the drawing it records an undo kind and a snapshot of what it changes; Edit
// > Undo restores from the snapshot and leaves a record that undoes the undo. The command
// dispatcher clears the record before every command but Undo.
//
// A snapshot owns the objects it holds only while they are out of the drawing (a cleared
// object, a new object or duplicates taken away by an undo): those are freed once, when the
// record is replaced. Every other snapshot only points to objects the drawing holds.
#pragma once

#include <kstore/drawing.h>
#include <windows.h>

#include <vector>

#include "draw/groups.h"

enum UndoKindCode : WORD {
    UNDO_NONE = 0,
    UNDO_MOVE = 1,
    UNDO_RESIZE = 2,
    UNDO_CUT = 3,
    UNDO_PASTE = 4,
    UNDO_NEW_OBJECT = 5,
    UNDO_PEN = 6,
    UNDO_COLOR = 7,
    UNDO_FONT = 8,
    UNDO_ROTATE = 9,
    UNDO_FLIP = 10,
    UNDO_GROUP = 11,
    UNDO_UNGROUP = 12,
    UNDO_DUPLICATE = 15,
    UNDO_DUPLICATE_UNDONE = 16,
    UNDO_NEW_OBJECT_UNDONE = 17,
    UNDO_CLEAR = 18,
    UNDO_CLEAR_UNDONE = 19,
};

// What an operation hands over with its kind: 1 the displacement, 2 the old rectangle, 4 the
// pasted objects, 5 the new object, 7 the attribute code, 9 the angle, 10 the direction, 11 the
// new object (and, for a group or connection of several objects, where they stood), 12 the
// object to take apart (null: the first selected). The other kinds snapshot the selection:
// 6, 7 and 8 keep the look, size and font fields of every object they reach (members of
// groups and symbols too) and swap them on Undo; Clear (18) keeps where each object stood.
struct UndoData {
    POINT displacement{};
    RECT rect{};
    WORD code = 0;
    int angle = 0;
    BYTE direction = 0;
    DrawingObject* object = nullptr;
    std::vector<DrawingObject*> objects;
    std::vector<ListPlace> places;
};

// Frees the previous snapshot and records the kind with its snapshot; nonzero when recorded.
// Kind 0 only clears. When the snapshot cannot be built (kinds 6, 7 and 8 with no object
// selected, except the page colour) the kind becomes 0. Cut (3), like Clear, keeps the objects
// it removes and where each stood: its undo puts them back and leaves a paste record (4). Kind 1 also marks the document modified.
int RecordUndo(WORD kind, const UndoData& data = {});
// The pen palette's code (1024) records kind 6, any other attribute code kind 7.
int RecordAttributeUndo(WORD code);
// The kind recorded, 0 when nothing can be undone.
WORD UndoKind();
// Edit > Undo: restores by the recorded kind; nothing for kind 0.
void PerformUndo();

// Edit > Clear's and Cut's hand-over of an object it has taken out of the drawing: the object's
// record symbols leave their tables and its formula symbols the formula list. True when the
// Clear or Cut record (kind 18 or 3) keeps the object to put back; otherwise the caller frees
// it.
bool HandOverClearedObject(DrawingObject& object);
