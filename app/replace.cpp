/*
 * Runs the popup that holds one graphic and puts it into data symbols. OpenReplaceObject gathers
 * the selection into Wnd->replaceObjects, and the popup's WM_CREATE turns that list into the group
 * kept in replacement until WM_DESTROY frees it. Ok and Replace go through Replace, which works on
 * the canvas selection or, for a selected table, asks in a dialog that calls ReplaceTable. Symbols
 * are changed by ReplaceSymbolGraphic, which hands over a member list without copying the members,
 * so its callers settle who owns them afterwards.
 */
#include "app/replace.h"

#include <kstore/kstore.h>

#include "app/adapter.h"
#include "app/canvas.h"
#include "app/dialogs.h"
#include "app/document.h"
#include "app/objects.h"
#include "app/objectwalk.h"
#include "app/shell.h"
#include "app/view.h"
#include "data/tablebuild.h"
#include "draw/dib.h"
#include "draw/duplicate.h"
#include "draw/geometry.h"
#include "draw/groups.h"
#include "draw/render.h"
#include "draw/selection.h"
#include "draw/values.h"
#include "resources/korva_ids.h"

namespace {

HWND popup{};
// Lives from WM_CREATE to WM_DESTROY. It stays null in an open popup when the group could not be
// made, so code that reads through it tests it first.
DrawingObject* replacement = nullptr;

bool IsSymbolKind(BYTE kind) {
    return kind == KIND_RECORD_SYMBOL || kind == KIND_FORMULA_SYMBOL || kind == KIND_LINK_SYMBOL;
}

// A fresh copy of the replacement into the symbol; the copy's emptied record is freed.
void ReplaceWithCopy(DrawingObject& symbol, bool keepLooks) {
    // ReplaceSymbolGraphic gives its source's members away, so the symbol needs a copy of its own;
    // the replacement stays whole for the next symbol or the next press of Replace.
    DrawingObject* copy = DuplicateObject(*replacement, keepLooks);
    if (!copy) {
        return;
    }
    // From here the symbol and the copy point at the same members. The copy's list must be emptied
    // before the copy is freed, or the members would go with it while the symbol still uses them.
    ReplaceSymbolGraphic(symbol, *copy);
    *copy->Members() = ObjectList{};
    FreeDrawingObject(copy);
}

// Every data symbol in the object, at any depth of groups and paths, gets the graphic.
void ReplaceWithin(DrawingObject& object) {
    if (IsSymbolKind(object.kind)) {
        ReplaceWithCopy(object, false);
        return;
    }
    if (!IsGroupOrPath(object.kind)) {
        return;
    }
    // The recursion comes first, so a nested group has its new bounds before the group around it
    // is measured.
    ForEachInList(*object.Members(), [&object](DrawingObject& member) {
        ReplaceWithin(member);
        RecalcGroupBounds(object);
    });
}

void ReplaceSelection() {
    SelectionList* selection = GetSelection();
    const WORD kind = GetSelectionKind();
    if (!selection || !replacement) {
        return;
    }
    if (kind == SELECTION_RECORD || kind == SELECTION_FORMULA || kind == SELECTION_LINK) {
        if (DrawingObject* first = selection->GetFirst()) {
            ReplaceWithCopy(*first, false);
        }
    } else if (kind == SELECTION_ONE || kind == SELECTION_SEVERAL) {
        // Objects that are neither symbols nor containers of symbols pass through ReplaceWithin
        // unchanged.
        for (KcgListCursor_KcgObjectP c(*selection); c.IsValid(); c = c.GetNext()) {
            ReplaceWithin(*selection->ElementAt(c));
        }
    }
    ComputeSelectionRect();
}

void Replace() {
    const WORD kind = GetSelectionKind();
    if (kind == SELECTION_TABLE) {
        // A modal dialog disables only its owner, here the frame, so the popup is disabled by
        // hand; otherwise its buttons could start a second replacement meanwhile.
        EnableWindow(popup, FALSE);
        RunModalDialog(Wnd->frameWindow, App->instance, KRV_REPSELECT_DLGPROC, "REPSELECT");
        EnableWindow(popup, TRUE);
        return;
    }
    // Handles come down while the symbols still have their old bounds and go up again after
    // ReplaceSelection has worked out the new selection rectangle.
    const bool handles = kind != SELECTION_NONE && kind != SELECTION_NO_OBJECTS;
    if (handles) {
        HideSelectionHandles();
    }
    SetModified();
    ReplaceSelection();
    if (handles) {
        ShowSelectionHandles();
    }
}

void PaintPopup(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (replacement) {
        // Width and height are scaled separately to 130 pixels, so the graphic fills a square
        // whatever its shape: one of 260 by 65 units is halved across and doubled down. The
        // maximum with 1 keeps a flat object from giving a zero extent.
        SetMapMode(dc, MM_ANISOTROPIC);
        SetViewportOrg(dc, 0, 0);
        SetWindowOrg(dc, -2, -2);
        SetViewportExt(dc, 130, 130);
        SetWindowExt(dc, std::max(replacement->rect.right - replacement->rect.left, 1),
                     std::max(replacement->rect.bottom - replacement->rect.top, 1));
        DrawObjectAt(*replacement, dc, CanvasDrawSettings());
    }
    EndPaint(hwnd, &ps);
}

void CreatePopup(HWND hwnd) {
    windowFlags |= WINDOW_REPLACE_OBJECT;
    popup = hwnd;
    const std::pair<const char*, int> buttons[] = {
        {"Ok", IDOK}, {"Cancel", IDCANCEL}, {"Replace", REPLACE_BUTTON}};
    int y = 5;
    for (const auto& [text, id] : buttons) {
        CreateWindow("button", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 154, y, 70, 30, hwnd,
                     HMENU(static_cast<DWORD>(id)), App->instance, nullptr);
        y += 35;
    }
    // The group takes over the collected objects, and the list in Wnd is then emptied so the next
    // OpenReplaceObject does not free them too. If no group is made, the list keeps them until
    // that call.
    replacement = MakeGroupObject(KIND_GROUP, Wnd->replaceObjects);
    if (replacement) {
        Wnd->replaceObjects = ObjectList{};  // the group's members now
        // PaintPopup maps logical (0, 0) near the window's corner, so the graphic's top left must
        // lie there.
        OffsetObject(*replacement, -replacement->rect.left, -replacement->rect.top);
        replacement->originX = 0;
        replacement->originY = 0;
    }
}

// Replace - Selection: the current table's icon and template symbol.
void ReplaceTable(bool icon, bool symbol) {
    KceTable* table = App->currentTable;
    if (!table || !replacement) {
        return;
    }
    if (icon) {
        if (HGLOBAL dib = RenderObjectToDib(*replacement, 32, 32, CanvasDrawSettings())) {
            SetTableIcon(table, dib, true);
            CurrentDocument->TableSymbolReplaced(table);
            InvalidateRect(Wnd->auxiliaryWindow, nullptr, TRUE);
        }
    }
    DrawingObject* old = table->prototype;
    if (!symbol || !old) {
        return;
    }
    DrawingObject* fresh = DuplicateObject(*replacement, true);
    if (!fresh) {
        return;
    }
    // The new template: a record symbol around the copy's members.
    DrawingObject& templ = *fresh;
    // The list is saved by value first, because the kind changes and the whole area is overwritten
    // below.
    const ObjectList taken = *templ.Members();
    templ.kind = KIND_RECORD_SYMBOL;
    templ.area.record = RecordSymbolArea{};  // every field of the record symbol's area
    templ.area.record.members = taken;
    // A record's symbol counts as showing the template when its list starts with this very member;
    // symbols with a graphic of their own are left alone.
    const DrawingObject* graphic = old->area.record.members.first;
    SetModified();
    for (KceObject* record = table->firstRecord; record; record = record->next) {
        DrawingObject* shown = record->GetSymbol();
        if (shown && shown->area.record.members.first == graphic) {
            // table->prototype must still be the old template here, since ReplaceSymbolGraphic
            // asks whether the symbol shares its table's graphic before it frees members.
            ReplaceSymbolGraphic(*shown, templ);
            if (shown->parent) {
                RecalcGroupBounds(*shown->parent);
            }
        }
    }
    // Each replaced record made its own symbol the parent of the shared members, so the template
    // claims them back after the loop.
    SetObjectListParent(templ.area.record.members, &templ);
    table->prototype = &templ;
    // A list of one: the template is its own neighbour on both sides.
    templ.next = templ.previous = &templ;
    templ.parent = nullptr;
    // The old template and its members go; the records now share the new one's.
    FreeDrawingObject(old);
}

}  // namespace

void ReplaceSymbolGraphic(DrawingObject& symbol, DrawingObject& source) {
    RECT before{};
    // Taken before anything changes, for the document's notice and the repaint at the end.
    GetObjectBounds(before, symbol);
    ObjectList* old = symbol.Members();
    const bool ownsMembers =
        old && !(symbol.kind == KIND_RECORD_SYMBOL && SharesTableGraphic(symbol));
    if (old && ownsMembers) {
        while (DrawingObject* member = old->first) {
            UnlinkObjectFromList(*old, member);
            FreeDrawingObject(member);
        }
    }
    // The centre stays and the size comes from the source, in whole halves: a symbol from 10 to 30
    // has centre 20, and a source 25 wide gives half 12, so the result runs from 8 to 32.
    const int cx = (symbol.rect.left + symbol.rect.right) / 2;
    const int cy = (symbol.rect.top + symbol.rect.bottom) / 2;
    const int hw = (source.rect.right - source.rect.left) / 2;
    const int hh = (source.rect.bottom - source.rect.top) / 2;
    // The borrowed-id flag tells about the symbol's own id, which is kept, so that bit alone is
    // not taken from the source.
    symbol.flags = static_cast<BYTE>((source.flags & ~OBJECT_BORROWED_ID) |
                                     (symbol.flags & OBJECT_BORROWED_ID));
    symbol.angle = source.angle;
    symbol.stretchX = source.stretchX;
    symbol.stretchY = source.stretchY;
    symbol.penColor = source.penColor;
    symbol.backgroundColor = source.backgroundColor;
    symbol.penWidth = source.penWidth;
    symbol.rect = {static_cast<std::int16_t>(cx - hw), static_cast<std::int16_t>(cy - hh),
                   static_cast<std::int16_t>(cx + hw), static_cast<std::int16_t>(cy + hh)};
    symbol.originX = symbol.rect.left;
    symbol.originY = symbol.rect.top;
    symbol.centerX = static_cast<std::int16_t>(cx);
    symbol.centerY = static_cast<std::int16_t>(cy);
    // Only the list header is copied. The source still points at the same members, and their
    // parent is now this symbol.
    if (ObjectList* members = symbol.Members()) {
        if (const ObjectList* given = source.Members()) {
            *members = *given;
        }
        SetObjectListParent(*members, &symbol);
    }
    if (symbol.kind == KIND_RECORD_SYMBOL) {
        LayoutRecordValues(symbol);
        if (KceObject* record = symbol.area.record.record; record && CurrentDocument) {
            CurrentDocument->SymbolGeometryChanged(record->table, record, &symbol, &before);
        }
    }
    RECT after{};
    GetObjectBounds(after, symbol);
    // Covers the old and the new bounds, so a smaller graphic leaves nothing of a larger one on
    // the canvas.
    RECT area{};
    UnionRectSkipEmpty(area, before, after);
    if (Wnd && Wnd->canvasWindow) {
        InvalidateLogicalRect(Wnd->canvasWindow, area);
    }
}

HWND OpenReplaceObject(HWND frame) {
    if (popup) {
        SetFocus(popup);
        return popup;
    }
    // The list must be ready before CreateWindow, which sends WM_CREATE, and so runs CreatePopup,
    // before it returns.
    FreeObjectList(Wnd->replaceObjects);
    CollectSelection(Wnd->replaceObjects, false);
    HWND window =
        CreateWindow("KRV_ReplaceObject", "Korva - Replace Object", WS_POPUPWINDOW | WS_DLGFRAME,
                     56, 300, 230, 160, frame, HMENU{}, App->instance, nullptr);
    if (window) {
        ShowWindow(window, SW_SHOW);
    }
    return window;
}

HWND ReplaceObjectWindow() {
    return popup;
}

LRESULT KRV_REPLACEOBJECT_WNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            CreatePopup(hwnd);
            return 0;
        case WM_PAINT:
            PaintPopup(hwnd);
            return 0;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK:
                case REPLACE_BUTTON:
                    Replace();
                    if (LOWORD(wParam) == IDOK) {
                        // Ok is Replace followed by a close; posting lets this message finish
                        // before the window is destroyed.
                        PostMessage(hwnd, WM_COMMAND, IDCANCEL, 0);
                    }
                    return 0;
                case IDCANCEL:
                    DestroyWindow(hwnd);
                    return 0;
                default:
                    return 0;
            }
        // Clearing popup is what lets OpenReplaceObject create a new window instead of giving the
        // focus to this one.
        case WM_DESTROY:
            FreeDrawingObject(replacement);
            replacement = nullptr;
            windowFlags &= ~WINDOW_REPLACE_OBJECT;
            popup = HWND{};
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

BOOL KRV_REPSELECT_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    const auto accept = [](HWND d) {
        ReplaceTable(IsDlgButtonChecked(d, IDC_REPLACE_TABLE_ICON) == 1,
                     IsDlgButtonChecked(d, IDC_REPLACE_SYMBOL) == 1);
        return 1;
    };
    switch (message) {
        case WM_INITDIALOG:
            return TRUE;
        case WM_COMMAND:
            return EndWithResult(dialog, LOWORD(wParam), IDOK, accept, 0);
        default:
            return FALSE;
    }
}

void RegisterReplaceObjectClass(HINSTANCE instance) {
    WNDCLASS wc{};
    wc.lpfnWndProc = KRV_REPLACEOBJECT_WNDPROC;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(HINSTANCE{}, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "KRV_ReplaceObject";
    RegisterClass(&wc);
}
