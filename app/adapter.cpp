/*
 * Gives null-tolerant access to object lists, the current document, its selection and its change
 * notifier. The list functions take cursors by pointer and move them in place. The selection
 * functions fetch the list from CurrentDocument through GetSelection on each call, so they hold no
 * pointer of their own across a change of document. Handle drawing also needs the canvas window
 * from Wnd. Changes travel the other way: HookRepainter ties KftRepainter to one document's
 * notifier, and the static repainter holds that listener until the next call replaces it.
 */
#include "app/adapter.h"

#include "app/canvas.h"
#include "app/document.h"
#include "app/frame.h"
#include "app/shell.h"
#include "app/status.h"
#include "app/view.h"
#include "draw/render.h"
#include "draw/selection.h"
#include "resources/korva_ids.h"

namespace {

// Null while there is no window block. The handle functions below test this before they open a
// CanvasDC or touch Wnd->handleRects.
HWND CanvasWindow() {
    return Wnd ? Wnd->canvasWindow : HWND{};
}

// The listener KftRepainter is registered as; replaced for each new document.
RepaintListener* repainter = nullptr;

}  // namespace

// Lists ----------------------------------------------------------------------------------------

KcgList_KcgObjectP* ListNew() {
    return new KcgList_KcgObjectP;
}

DWORD ListLength(const KcgList_KcgObjectP* list) {
    return list ? list->GetLength() : 0;
}

KcgListCursor_KcgObjectP* ListCursorNew(const KcgList_KcgObjectP* list) {
    return list ? new KcgListCursor_KcgObjectP(*list) : nullptr;
}

void ListCursorDelete(KcgListCursor_KcgObjectP* cursor) {
    delete cursor;
}

KcgObject* ListElementAt(const KcgList_KcgObjectP* list, const KcgListCursor_KcgObjectP* cursor) {
    if (!list || !cursor || !cursor->IsValid()) {
        return nullptr;
    }
    return list->GetElement(*cursor);
}

void ListEmpty(KcgList_KcgObjectP* list) {
    if (list) {
        list->Empty();
    }
}

namespace {

using CursorStep = KcgListCursor_KcgObjectP (KcgListCursor_KcgObjectP::*)() const;

// The step is a const member that returns a new cursor, and the result is assigned into the
// caller's object. The caller's pointer therefore stays the same and still has to be deleted
// exactly once.
KcgListCursor_KcgObjectP* MoveCursor(KcgListCursor_KcgObjectP* cursor, CursorStep step) {
    if (cursor) {
        *cursor = (cursor->*step)();
    }
    return cursor;
}

}  // namespace

KcgListCursor_KcgObjectP* ListCursorNext(KcgListCursor_KcgObjectP* cursor) {
    return MoveCursor(cursor, &KcgListCursor_KcgObjectP::GetNext);
}

KcgListCursor_KcgObjectP* ListCursorPrev(KcgListCursor_KcgObjectP* cursor) {
    return MoveCursor(cursor, &KcgListCursor_KcgObjectP::GetPrev);
}

KcgListCursor_KcgObjectP* ListCursorHead(KcgListCursor_KcgObjectP* cursor) {
    return MoveCursor(cursor, &KcgListCursor_KcgObjectP::GetHead);
}

KcgListCursor_KcgObjectP* ListCursorTail(KcgListCursor_KcgObjectP* cursor) {
    return MoveCursor(cursor, &KcgListCursor_KcgObjectP::GetTail);
}

Boolean ListCursorValid(const KcgListCursor_KcgObjectP* cursor) {
    return cursor ? cursor->IsValid() : 0;
}

KcgList_KcgObjectP* ListCopy(const KcgList_KcgObjectP* list) {
    return list ? new KcgList_KcgObjectP(*list) : nullptr;
}

void ListAppend(KcgList_KcgObjectP* list, KcgObject* object) {
    if (list) {
        list->Append(object);
    }
}

void ListRemove(KcgList_KcgObjectP* list, KcgObject* object) {
    if (list) {
        list->Remove(object);
    }
}

// Document -------------------------------------------------------------------------------------

KceDocument* GetCurrentDocument() {
    return CurrentDocument;
}

KcgList_KcgObjectP* GetFormulaList(KceDocument* document) {
    return document ? document->GetFormulaList() : nullptr;
}

Boolean AddTableToDocument(KceDocument* document, KceTable* table) {
    return document ? document->AddTable(table, 1) : 0;
}

int NotifyRecordsAdded(KceDocument* document, KceTable* table, KcgList_KcgObjectP* records) {
    if (!document) {
        delete records;
        return 0;
    }
    return document->PlaceObjects(table, records);
}

Boolean AddRecordToTable(KceTable* table, KceObject* record) {
    return table ? table->AddObject(record) : 0;
}

KcgObject* CloneObject(const KcgObject* object) {
    return object ? object->Copy() : nullptr;
}

ChangeNotifier* GetDocumentNotifier(KceDocument* document) {
    return document ? document->GetNotifier() : nullptr;
}

TableAttribute* NewAttributeValue(char type) {
    return AllocateAttribute(type);
}

namespace {

void SetPaletteItem(bool shown) {
    // Only the leading word of the menu text changes. The item names the next action, so a palette
    // that is shown gives "Hide" and a hidden one gives "Show".
    if (Wnd && Wnd->frameWindow) {
        SetMenuItemPrefix(Wnd->frameWindow, IDM_SHOW_OBJECT_PALETTE, shown ? "Hide" : "Show");
    }
}

}  // namespace

void HideObjectPalette() {
    SetPaletteItem(false);
    if (CurrentDocument) {
        CurrentDocument->HideObjectPalette();
    }
}

void ShowObjectPalette() {
    // A palette that could not be made leaves the item offering to show it.
    SetPaletteItem(CurrentDocument && CurrentDocument->ShowObjectPalette());
}

void ToggleObjectPalette() {
    // Without a document this takes the Show branch, where the && gives false, so the menu item
    // simply reads "Show" again.
    if (CurrentDocument && CurrentDocument->IsObjectPaletteShown()) {
        HideObjectPalette();
    } else {
        ShowObjectPalette();
    }
}

// Selection ------------------------------------------------------------------------------------

SelectionList* GetSelection() {
    return CurrentDocument ? CurrentDocument->GetSelection() : nullptr;
}

void SetSelectionKind(WORD kind) {
    if (SelectionList* selection = GetSelection()) {
        selection->kind = kind;
    }
}

WORD GetSelectionKind() {
    const SelectionList* selection = GetSelection();
    return selection ? selection->kind : WORD{SELECTION_NONE};
}

DWORD GetSelectionCount() {
    return ListLength(GetSelection());
}

std::vector<DrawingObject*> SelectedObjects() {
    std::vector<DrawingObject*> objects;
    if (const SelectionList* selection = GetSelection()) {
        // Null elements are skipped, so the vector can be shorter than GetSelectionCount. It is a
        // separate copy of the pointers, which lets a caller change the selection while going
        // through it.
        for (KcgListCursor_KcgObjectP c(*selection); c.IsValid(); c = c.GetNext()) {
            if (DrawingObject* object = selection->ElementAt(c)) {
                objects.push_back(object);
            }
        }
    }
    return objects;
}

DrawingObject* GetFirstSelected() {
    const SelectionList* selection = GetSelection();
    return selection ? selection->GetFirst() : nullptr;
}

void AddToSelection(DrawingObject* object) {
    if (SelectionList* selection = GetSelection()) {
        selection->Add(object);
    }
}

Boolean IsObjectSelected(const DrawingObject* object) {
    const SelectionList* selection = GetSelection();
    return selection ? selection->IsSelected(object) : 0;
}

void DeselectObject(DrawingObject* object) {
    SelectionList* selection = GetSelection();
    if (!selection) {
        return;
    }
    // The search compares pointers and stops at the first match. It returns straight after
    // RemoveAt, so the cursor is not advanced from an element that has just been taken out.
    for (KcgListCursor_KcgObjectP cursor(*selection); cursor.IsValid(); cursor = cursor.GetNext()) {
        if (selection->ElementAt(cursor) == object) {
            selection->RemoveAt(cursor);
            return;
        }
    }
}

// Only the cursor's validity is tested, not which list it belongs to; it must have been made on
// the current document's selection.
DrawingObject* SelectionElementAt(const KcgListCursor_KcgObjectP& cursor) {
    const SelectionList* selection = GetSelection();
    return selection && cursor.IsValid() ? selection->ElementAt(cursor) : nullptr;
}

void ClearSelection() {
    SelectionList* selection = GetSelection();
    if (!selection) {
        return;
    }
    // The kind is reset even when the list is empty, because a kind such as SELECTION_TABLE can
    // stand without selected objects.
    selection->kind = SELECTION_NONE;
    if (selection->GetLength() > 0) {
        // The handles go first: erasing them draws them a second time from the selection, which
        // must still hold its objects and rectangle.
        HideSelectionHandles();
        selection->Clear();
    }
}

void ShowSelectionHandles() {
    SelectionList* selection = GetSelection();
    // This overload supplies the canvas, a DC under the current view and the stored handle
    // rectangles to the drawing overload of the same name. HideSelectionHandles uses the same
    // three, so that the second XOR drawing falls on the first.
    if (selection && CanvasWindow()) {
        const CanvasDC dc(ViewIndex);
        ShowSelectionHandles(CanvasWindow(), dc.get(), *selection, Wnd->handleRects);
    }
}

void HideSelectionHandles() {
    SelectionList* selection = GetSelection();
    if (selection && CanvasWindow()) {
        const CanvasDC dc(ViewIndex);
        HideSelectionHandles(CanvasWindow(), dc.get(), *selection, Wnd->handleRects);
    }
}

RECT GetSelectionRect() {
    const SelectionList* selection = GetSelection();
    return selection ? selection->rect : RECT{};
}

RECT ComputeSelectionRect() {
    SelectionList* selection = GetSelection();
    return selection ? selection->ComputeRect() : RECT{};
}

SelectionList* CopySelection(const SelectionList* selection) {
    return selection ? new SelectionList(*selection) : nullptr;
}

// Change notification --------------------------------------------------------------------------

void NotifyTableChanged(KceTable* table) {
    // A table that is not linked to a document has no notifier to send through, so its change goes
    // unannounced.
    if (!table || !table->document) {
        return;
    }
    KcgChangeIds change;
    change.changeClass = CHANGE_TABLE;
    change.operation = CHANGE_CHANGED;
    change.detail = CHANGE_DETAIL_PROGRAM;
    change.table = table;
    table->document->GetNotifier()->Send(change);
}

bool HookRepainter(KceDocument* document) {
    RepaintListener* next = nullptr;
    // With a null document next stays null, so the code below deletes the old listener and leaves
    // none registered.
    if (document) {
        next = new RepaintListener(document->GetNotifier(), KftRepainter);
        if (!next) {
            return false;
        }
    }
    // The old listener is deleted only after the new one exists, which is what lets the failure
    // path above return with the old one still in place.
    delete repainter;
    repainter = next;
    return true;
}

void KftRepainter(const KcgChangeIds& change, void* /*context*/, void* /*second*/) {
    // Selection changes are handled before the record tests because they need no record: the
    // status bar gets the stored rectangle and nothing is painted.
    if (change.changeClass == CHANGE_SELECTION) {
        StatusBarShowSelection(GetSelectionRect());
        return;
    }
    if (change.changeClass != CHANGE_RECORD || !change.record || !CurrentDocument) {
        return;
    }
    DrawingObject* symbol = change.record->GetSymbol();
    // The canvas is asked of the current document, and a record without a symbol or a document
    // without a canvas ends the work here.
    const HWND canvas = CurrentDocument->GetCanvasWindow();
    if (!symbol || !canvas) {
        return;
    }
    // Renewing the symbol's Based On look and laying its value lines out again come with the
    // conditions and the value display; until then its bounds do not change here, and the area
    // to repaint (the union of its bounds before and after) is its bounds.
    if (change.operation == CHANGE_CHANGED) {
        RECT bounds;
        InvalidateLogicalRect(canvas, GetObjectBounds(bounds, *symbol));
    } else if (change.operation == CHANGE_ADDED) {
        // A new symbol is drawn straight onto the canvas under the current view, without
        // invalidating its area, so no WM_PAINT is needed to show it.
        const CanvasDC dc(ViewIndex);
        DrawObjectAt(*symbol, dc.get(), CanvasDrawSettings());
    }
}
