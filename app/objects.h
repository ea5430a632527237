// The drawing's objects and their lists: creation, linking in drawing order, removal and
// disposal of every kind with what it owns.
//
// An ObjectList owns the objects it holds; a group, connected path or symbol owns its member
// list, except that a record symbol may share its members with its table's template symbol.
#pragma once

#include <kstore/drawing.h>
#include <windows.h>

// A new object with every field 0, or null when memory runs out.
DrawingObject* NewDrawingObject();

// Links the object at the end (on top) and returns it; marks the document modified unless it
// was read from an older drawing file and not saved since.
DrawingObject* ObjectListAppend(ObjectList& list, DrawingObject* object);

// Links the object just before `next` (null: at the end, on top) without marking the document
// modified: how an undo puts an object back where it stood.
void ObjectListInsertBefore(ObjectList& list, DrawingObject* object, DrawingObject* next);

// Takes the object out of the list; the object's own links are left as they were.
void UnlinkObject(ObjectList& list, DrawingObject* object);

// Marks the document modified, unlinks the object and puts the area it covered (its full
// bounds) into `covered`, for repainting. Returns the object.
DrawingObject* RemoveObject(ObjectList& list, DrawingObject* object, RECT& covered);

// Removes and frees every object of the list; the list ends empty.
void FreeObjectList(ObjectList& list);
// The same for a list that is no part of the drawing (a copy, a read that was refused): the
// drawing's modified state stays as it was.
void FreeDetachedObjectList(ObjectList& list);

// Releases what the object owns (id text unless borrowed, points, text, bitmap, members, a
// record symbol's record), then the object itself. Null is ignored.
void FreeDrawingObject(DrawingObject* object);

// True when a record symbol shares its member list with its table's template symbol, or has
// no record (its members then belong to nobody but the template's owner).
bool SharesTableGraphic(const DrawingObject& symbol);

// Placeholder list handles of the canvas, New and the clipboard copy: nothing reads them.
inline int NewObjectList(int /*kind*/, int /*size*/) {
    return 1;
}
inline void DropObjectList(int /*handle*/) {}
