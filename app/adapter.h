// The one layer through which the program reaches the class library's object lists and the data
// engine: list operations, the current document and the parts of it the program uses, the object
// palette, the selection of the current document, and the program's own side of change
// notification (the table-changed notice and the repaint listener).
//
// Every operation is null-safe: a null list, cursor, document, table or object gives 0 (or null)
// and changes nothing, and the selection operations do nothing while there is no document.
#pragma once

#include <kstore/kstore.h>
#include <windows.h>

#include <vector>

// Lists ----------------------------------------------------------------------------------------

// A new empty list (the caller deletes it), null when memory runs out.
KcgList_KcgObjectP* ListNew();
DWORD ListLength(const KcgList_KcgObjectP* list);
// A new cursor on the list's first element (invalid on an empty list); the caller gives it back
// with ListCursorDelete.
KcgListCursor_KcgObjectP* ListCursorNew(const KcgList_KcgObjectP* list);
void ListCursorDelete(KcgListCursor_KcgObjectP* cursor);
// The object pointer at the cursor; null for an invalid cursor.
KcgObject* ListElementAt(const KcgList_KcgObjectP* list, const KcgListCursor_KcgObjectP* cursor);
// Removes every element (never the objects).
void ListEmpty(KcgList_KcgObjectP* list);
// Move the cursor itself and return it.
KcgListCursor_KcgObjectP* ListCursorNext(KcgListCursor_KcgObjectP* cursor);
KcgListCursor_KcgObjectP* ListCursorPrev(KcgListCursor_KcgObjectP* cursor);
KcgListCursor_KcgObjectP* ListCursorHead(KcgListCursor_KcgObjectP* cursor);
KcgListCursor_KcgObjectP* ListCursorTail(KcgListCursor_KcgObjectP* cursor);
// Nonzero while the cursor stands on an element.
Boolean ListCursorValid(const KcgListCursor_KcgObjectP* cursor);
// A new list with the same element pointers; null for a null list or when memory runs out.
KcgList_KcgObjectP* ListCopy(const KcgList_KcgObjectP* list);
// Adds at the end; removes the first element equal to the pointer.
void ListAppend(KcgList_KcgObjectP* list, KcgObject* object);
void ListRemove(KcgList_KcgObjectP* list, KcgObject* object);

// Document -------------------------------------------------------------------------------------

KceDocument* GetCurrentDocument();
KcgList_KcgObjectP* GetFormulaList(KceDocument* document);
// Links a new table at the end of the document's table chain; 0 when it was not added.
Boolean AddTableToDocument(KceDocument* document, KceTable* table);
// Gives the listed records (made by an import or a link update) symbols on the drawing. Takes the
// list and deletes it, also when there is no document. The number of symbols placed.
int NotifyRecordsAdded(KceDocument* document, KceTable* table, KcgList_KcgObjectP* records);
Boolean AddRecordToTable(KceTable* table, KceObject* record);
// The object's own copy; null when it has none.
KcgObject* CloneObject(const KcgObject* object);
ChangeNotifier* GetDocumentNotifier(KceDocument* document);
// A new attribute of the class of the type letter C, D, L, N or T; null for any other letter.
TableAttribute* NewAttributeValue(char type);

// The object palette of the current document and the Options menu item that shows or hides it,
// whose text always says what choosing it does: "Show..." while the palette is hidden, "Hide..."
// while it is shown.
void HideObjectPalette();
void ShowObjectPalette();
void ToggleObjectPalette();

// Selection of the current document ------------------------------------------------------------

SelectionList* GetSelection();
void SetSelectionKind(WORD kind);
WORD GetSelectionKind();
DWORD GetSelectionCount();
// Null when nothing is selected.
DrawingObject* GetFirstSelected();
// The selected objects in selection order (none while there is no document).
std::vector<DrawingObject*> SelectedObjects();
void AddToSelection(DrawingObject* object);
Boolean IsObjectSelected(const DrawingObject* object);
// Takes the object out of the selection; an object that is not selected changes nothing.
void DeselectObject(DrawingObject* object);
DrawingObject* SelectionElementAt(const KcgListCursor_KcgObjectP& cursor);
// Kind 0; when objects are selected, their handles are hidden and the selection emptied.
void ClearSelection();
// The eight handles around the selection's stored rectangle, drawn on the canvas in XOR mode:
// Show draws them when they are not shown and something is selected, Hide draws them again
// (erasing them) when they are shown. Each does nothing in the other cases.
void ShowSelectionHandles();
void HideSelectionHandles();
// The stored rectangle, and the rectangle recomputed from the selected objects (and stored).
RECT GetSelectionRect();
RECT ComputeSelectionRect();
// A new copy (the caller deletes it): the same element pointers, rectangle, handles-shown word
// and kind. Null for a null selection or when memory runs out.
SelectionList* CopySelection(const SelectionList* selection);

// Change notification --------------------------------------------------------------------------

// Tells the listeners of the table's document that its definition was edited.
void NotifyTableChanged(KceTable* table);
// Registers KftRepainter on the document's notifier (none for a null document) and ends the
// repaint listener registered last. Called at start-up and for each new document. False when
// memory ran out for the new listener: the last one then stays.
bool HookRepainter(KceDocument* document);
// The repaint listener. A record whose values changed has its symbol's area repainted (the union
// of its bounds before and after); the symbol of a record just added is drawn on the canvas at
// once. Records without a symbol, and every other change, paint nothing.
void KftRepainter(const KcgChangeIds& change, void* context, void* second);
