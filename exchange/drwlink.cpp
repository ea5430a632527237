/*
 * Turns the choices made in the Micrografx link dialog into changes to the drawing. Button clicks
 * set and clear bits in one file-wide `flags` byte, and the table and attribute lists are filled
 * by private messages the dialog sends to itself. OK passes through RunWaiting to Run, which reads
 * the bits and the list selections and then updates symbols, creates symbols, appends plain
 * objects or replaces the drawing. WM_INITDIALOG resets the byte, so the state belongs to one open
 * dialog at a time. RecordMatchesId decides which records an object of the file updates.
 */
#include "exchange/drwlink.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/adapter.h"
#include "app/dialogs.h"
#include "app/document.h"
#include "app/files.h"
#include "app/memory.h"
#include "app/objects.h"
#include "app/objectwalk.h"
#include "app/replace.h"
#include "app/shell.h"
#include "data/dlgtools.h"
#include "data/tablebuild.h"
#include "data/tables.h"
#include "draw/duplicate.h"
#include "draw/groups.h"
#include "draw/values.h"
#include "exchange/drw.h"
#include "resources/korva_ids.h"

namespace {

// kUpdate and kCreate exclude each other, and with neither set the objects are read as plain
// graphics. kAdd clear means a new drawing. kTablesFilled must be cleared whenever the lists are
// emptied, or FillTables will not fill them again.
constexpr BYTE kUpdate = 0x01;
constexpr BYTE kCreate = 0x02;
constexpr BYTE kAdd = 0x04;
constexpr BYTE kTablesFilled = 0x08;
constexpr BYTE kStack = 0x10;
constexpr BYTE kStackDisabled = 0x20;
// Both are sent with SendMessage, not posted, so the lists are complete before the sender's next
// line runs.
constexpr UINT kFillTables = WM_USER + 181;
constexpr UINT kFillAttributes = WM_USER + 385;
constexpr char kNoAttributes[] = "You Cannot Update a Table that has no Attributes";

// The dialog's state while it is open.
BYTE flags = 0;

bool HasTables() {
    return App && App->firstTable;
}

void EmptyLists(HWND dialog) {
    SendDlgItemMessage(dialog, IDC_MGX_TABLES, LB_RESETCONTENT, 0, 0);
    SendDlgItemMessage(dialog, IDC_MGX_ATTRIBUTES, LB_RESETCONTENT, 0, 0);
}

// Gives an empty string when nothing is selected and when the text would not fit; the callers take
// both as no choice.
std::string Selection(HWND dialog, int id) {
    const LRESULT index = SendDlgItemMessage(dialog, id, LB_GETCURSEL, 0, 0);
    if (index == LB_ERR) {
        return {};
    }
    char text[KCE_NAME_SIZE + 1] = {};
    // The reported length leaves out the terminating null, and LB_GETTEXT takes no buffer size. A
    // text of KCE_NAME_SIZE characters just fits with its null; one character more is refused
    // here.
    if (SendDlgItemMessage(dialog, id, LB_GETTEXTLEN, WPARAM(index), 0) >= LRESULT(sizeof text)) {
        return {};
    }
    SendDlgItemMessage(dialog, id, LB_GETTEXT, WPARAM(index), LPARAM(text));
    return text;
}

// The list box holds names alone, so the table is found again by exact name, and the first of
// equal names wins. Null when nothing is selected.
KceTable* ChosenTable(HWND dialog) {
    const std::string name = Selection(dialog, IDC_MGX_TABLES);
    for (KceTable* t = App->firstTable; t && !name.empty(); t = t->next) {
        if (name == t->name) {
            return t;
        }
    }
    return nullptr;
}

// Accepts a null table and then returns null, so Run can pass on ChosenTable's result unchecked.
TableAttribute* ChosenAttribute(KceTable* table, HWND dialog) {
    const std::string name = Selection(dialog, IDC_MGX_ATTRIBUTES);
    for (TableAttribute* a = table ? table->firstAttribute : nullptr; a && !name.empty();
         a = a->next) {
        if (name == a->name) {
            return a;
        }
    }
    return nullptr;
}

std::string IdOf(const DrawingObject& object) {
    if (!object.idText) {
        return {};
    }
    MemLockGuard lock(object.idText);
    if (!lock) {
        return {};
    }
    // The block's size bounds the search for the terminator, so an id text that fills its block
    // without a null is not read past its end.
    const auto size = std::size_t(GlobalSize(object.idText));
    return std::string(lock.get<const char>(), strnlen(lock.get<const char>(), size));
}

// The sizes are compared first because std::equal would otherwise read past a shorter `b`. The
// casts are needed because tolower is undefined for negative values, which characters above 127
// are where char is signed.
bool EqualNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The object alone at 0, 0 inside a group of its own, as a symbol's graphic.
DrawingObject* GraphicAtOrigin(const DrawingObject& object) {
    DrawingObject* copy = DuplicateObject(object, false);
    if (!copy) {
        return nullptr;
    }
    // An object that is already a group serves as it is; anything else is wrapped, so the caller
    // can rely on Members().
    if (copy->kind != KIND_GROUP) {
        ObjectList alone;
        LinkObjectAtEnd(alone, copy);
        DrawingObject* group = MakeGroupObject(KIND_GROUP, alone);
        if (!group) {
            // No group was made, so the copy is still in `alone` and is freed with it.
            FreeObjectList(alone);
            return nullptr;
        }
        copy = group;
    }
    // With the corner at 300, 120 the offset is -300, -120, which brings the corner to 0, 0.
    OffsetObject(*copy, -copy->rect.left, -copy->rect.top);
    return copy;
}

// The file is read into a list of its own, so the drawing changes only through symbols that match.
// One object can update several records; if two objects carry the same id, the later one visited
// replaces the graphic of the earlier.
void UpdateObjects(HWND dialog, KceTable* table, TableAttribute* attribute) {
    ObjectList read;
    if (ReadMicrografxDrawing(dialog, App->currentPath, read, false) != MGX_STATUS_OK) {
        return;
    }
    ForEachInList(read, [&](const DrawingObject& object) {
        const std::string id = IdOf(object);
        if (id.empty()) {
            return;
        }
        for (KceObject* record = table->firstRecord; record; record = record->next) {
            DrawingObject* symbol = record->GetSymbol();
            if (!symbol || !RecordMatchesId(*record, *attribute, id)) {
                continue;
            }
            // A fresh copy is made for every matching record, since the symbol takes over the
            // members it is given.
            if (DrawingObject* graphic = GraphicAtOrigin(object)) {
                ReplaceSymbolGraphic(*symbol, *graphic);
                *graphic->Members() = ObjectList{};  // the symbol took them over
                FreeDrawingObject(graphic);
                // The new graphic may differ in size, so the bounds of a group that holds the
                // symbol are worked out again.
                if (symbol->parent) {
                    RecalcGroupBounds(*symbol->parent);
                }
            }
        }
    });
    // The symbols received copies, so the objects read are still owned here.
    FreeObjectList(read);
    InvalidateRect(Wnd->canvasWindow, nullptr, TRUE);
}

// The old selection is dropped before the file is read, so it is gone even if the read fails. The
// symbols placed become the new selection.
void CreateObjects(HWND dialog, KceTable* table, TableAttribute* attribute) {
    ClearSelection();
    ObjectList read;
    if (ReadMicrografxDrawing(dialog, App->currentPath, read, false) != MGX_STATUS_OK) {
        return;
    }
    // Each pass takes the first object out of the list, so `continue` cannot repeat an object and
    // the list is empty at the end.
    while (DrawingObject* object = read.first) {
        UnlinkObjectFromList(read, object);
        // The position must be saved before OffsetObject changes the rectangle: an object at 50,
        // 80 is moved to 0, 0 as a graphic, while `at` still tells PlaceTableSymbol 50, 80.
        const RECT at = object->rect;
        const std::string id = IdOf(*object);
        OffsetObject(*object, -at.left, -at.top);
        ObjectList members;
        LinkObjectAtEnd(members, object);
        DrawingObject* symbol = MakeGroupObject(KIND_RECORD_SYMBOL, members);
        if (!symbol) {
            FreeObjectList(members);
            continue;
        }
        if (!PlaceTableSymbol(table, at, symbol)) {
            continue;
        }
        // A missing attribute or id does not stop the symbol from being placed; its record then
        // just gets no id. The layout is redone after the value is set, since it depends on the
        // text.
        if (attribute && !id.empty() && symbol->area.record.record) {
            symbol->area.record.record->SetValueText(attribute->name, id.c_str());
            RelayoutRecordValues(*symbol);
        }
        AddToSelection(symbol);
    }
    ShowSelectionHandles();
}

void FillTables(HWND dialog) {
    // Once filled, the lists are left alone, so switching between Update Objects and Create
    // Objects keeps the chosen table.
    if ((flags & kTablesFilled) || !HasTables()) {
        return;
    }
    for (KceTable* t = App->firstTable; t; t = t->next) {
        SendDlgItemMessage(dialog, IDC_MGX_TABLES, LB_ADDSTRING, 0, LPARAM(t->name));
    }
    SendDlgItemMessage(dialog, IDC_MGX_TABLES, LB_SETCURSEL, 0, 0);
    // LB_SETCURSEL sends no LBN_SELCHANGE, so the attributes of the first table have to be asked
    // for here, after the selection is set.
    SendMessage(dialog, kFillAttributes, 0, 0);
    flags |= kTablesFilled;
}

// Runs again at every change of table, hence the reset first. Without a chosen table the list
// stays empty.
void FillAttributes(HWND dialog) {
    SendDlgItemMessage(dialog, IDC_MGX_ATTRIBUTES, LB_RESETCONTENT, 0, 0);
    KceTable* table = ChosenTable(dialog);
    for (TableAttribute* a = table ? table->firstAttribute : nullptr; a; a = a->next) {
        SendDlgItemMessage(dialog, IDC_MGX_ATTRIBUTES, LB_ADDSTRING, 0, LPARAM(a->name));
    }
    SendDlgItemMessage(dialog, IDC_MGX_ATTRIBUTES, LB_SETCURSEL, 0, 0);
}

// Ok: false keeps the dialog open.
bool Run(HWND dialog) {
    KceTable* table = ChosenTable(dialog);
    if (flags & (kUpdate | kCreate)) {
        MgxReadingForLink = true;
        TableAttribute* attribute = ChosenAttribute(table, dialog);
        if (flags & kUpdate) {
            // An update needs an attribute to match by, while Create Objects below can do without
            // one but reads nothing without a table.
            if (!attribute || !table) {
                MessageBox(dialog, kNoAttributes, "Korva", MB_OK);
                // This return bypasses the reset at the end; a flag left set would keep later
                // reads from applying a file's page colour and view.
                MgxReadingForLink = false;
                return false;
            }
            UpdateObjects(dialog, table, attribute);
        } else if (table) {
            CreateObjects(dialog, table, attribute);
        }
    } else if (flags & kAdd) {
        MgxReadingForLink = true;
        ReadMicrografxDrawing(dialog, App->currentPath, Wnd->objects, true);
        InvalidateRect(Wnd->canvasWindow, nullptr, TRUE);
    } else {
        // A new drawing: the file is read aside first, so that one that cannot be read leaves
        // the current drawing as it was; only then is the current one closed.
        MgxDrawing drawing;
        // The loader has already shown its message, so the dialog ends. The link flag was not set
        // on this path and needs no reset.
        if (LoadMicrografxDrawing(dialog, App->currentPath, drawing) != MGX_STATUS_OK) {
            return true;
        }
        // A result of 2 keeps the dialog open with the parsed file not installed.
        if (CloseDocument(nullptr) == 2) {
            return false;
        }
        // The link flag is clear here, so the file's page colour and view are applied too.
        InstallMicrografxDrawing(drawing, Wnd->objects, false);
    }
    MgxReadingForLink = false;
    return true;
}

// Ok with the wait cursor while the drawing is read.
bool RunWaiting(HWND dialog) {
    // The previous cursor is kept and put back whatever Run returns, since the dialog may stay
    // open.
    const HCURSOR previous = SetCursor(LoadCursor(HINSTANCE{}, IDC_WAIT));
    const bool done = Run(dialog);
    SetCursor(previous);
    return done;
}

}  // namespace

void TrimTrailingBlanks(std::string& text) {
    // For "AB  " the last other character is at 1, so erasing starts at 2. For blanks only the
    // search gives npos, and npos + 1 wraps to 0, which erases everything.
    text.erase(text.find_last_not_of(' ') + 1);
}

void TrimLeadingBlanks(std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    // Without this test, npos as the count would erase a text of blanks only.
    if (first != std::string::npos) {
        text.erase(0, first);
    }
}

// Only the record's field is trimmed; trailing blanks in `id` still count in the text comparison.
bool RecordMatchesId(const KceObject& record, const TableAttribute& attribute,
                     const std::string& id) {
    std::string field;
    record.ReadValueText(&attribute, field);
    TrimTrailingBlanks(field);
    switch (attribute.type) {
        case 'N':
            // Compared as numbers, so "12.50" matches "12.5". An empty field is ruled out first
            // because atof would read it as 0.
            return !field.empty() && std::atof(field.c_str()) == std::atof(id.c_str());
        case 'L': {
            // The first character of the id decides: "Yes" gives '1', "no" gives '0', and an empty
            // id counts as false.
            const bool truth = !id.empty() && std::strchr("tTyY1", id[0]) != nullptr;
            return !field.empty() && field[0] == (truth ? '1' : '0');
        }
        default:
            return EqualNoCase(field, id);
    }
}

BOOL KRV_MGXLNK_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            // Stacking the new records for the data engine is not offered: Stack Objects stays
            // disabled.
            flags = kStackDisabled;
            CheckRadioButton(dialog, IDC_MGX_ADD_TO_DRAWING, IDC_MGX_NEW_DRAWING,
                             IDC_MGX_NEW_DRAWING);
            CheckRadioButton(dialog, IDC_MGX_UPDATE_OBJECTS, IDC_MGX_GRAPHICS_ONLY,
                             IDC_MGX_GRAPHICS_ONLY);
            for (int id : {IDC_MGX_UPDATE_OBJECTS, IDC_MGX_CREATE_OBJECTS, IDC_MGX_STACK_OBJECTS}) {
                EnableItem(dialog, id, false);
            }
            return TRUE;
        case kFillTables:
            FillTables(dialog);
            return TRUE;
        case kFillAttributes:
            FillAttributes(dialog);
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDC_MGX_ADD_TO_DRAWING:
                    if (!(flags & kAdd)) {
                        // Update Objects and Create Objects need a table to work on; without one
                        // they stay disabled.
                        if (HasTables()) {
                            EnableItem(dialog, IDC_MGX_UPDATE_OBJECTS, true);
                            EnableItem(dialog, IDC_MGX_CREATE_OBJECTS, true);
                        }
                        CheckRadioButton(dialog, IDC_MGX_ADD_TO_DRAWING, IDC_MGX_NEW_DRAWING,
                                         IDC_MGX_ADD_TO_DRAWING);
                        flags |= kAdd;
                    }
                    return TRUE;
                case IDC_MGX_NEW_DRAWING:
                    // Leaving Add To Drawing falls back to Graphics Only, because both table
                    // choices depend on kAdd. Clicking the button already chosen changes nothing.
                    if (flags & kAdd) {
                        for (int id : {IDC_MGX_UPDATE_OBJECTS, IDC_MGX_CREATE_OBJECTS,
                                       IDC_MGX_STACK_OBJECTS}) {
                            EnableItem(dialog, id, false);
                        }
                        CheckRadioButton(dialog, IDC_MGX_ADD_TO_DRAWING, IDC_MGX_NEW_DRAWING,
                                         IDC_MGX_NEW_DRAWING);
                        CheckDlgButton(dialog, IDC_MGX_STACK_OBJECTS, 0);
                        EmptyLists(dialog);
                        CheckRadioButton(dialog, IDC_MGX_UPDATE_OBJECTS, IDC_MGX_GRAPHICS_ONLY,
                                         IDC_MGX_GRAPHICS_ONLY);
                        flags &= BYTE(~(kUpdate | kCreate | kAdd | kTablesFilled));
                    }
                    return TRUE;
                case IDC_MGX_UPDATE_OBJECTS:
                    // The lists are filled on the first choice of a table mode; FillTables ignores
                    // later requests until they are emptied.
                    SendMessage(dialog, kFillTables, 0, 0);
                    CheckRadioButton(dialog, IDC_MGX_UPDATE_OBJECTS, IDC_MGX_GRAPHICS_ONLY,
                                     IDC_MGX_UPDATE_OBJECTS);
                    flags = BYTE((flags | kUpdate) & ~kCreate);
                    return TRUE;
                case IDC_MGX_CREATE_OBJECTS:
                    SendMessage(dialog, kFillTables, 0, 0);
                    CheckRadioButton(dialog, IDC_MGX_UPDATE_OBJECTS, IDC_MGX_GRAPHICS_ONLY,
                                     IDC_MGX_CREATE_OBJECTS);
                    if (!(flags & kStackDisabled)) {
                        EnableItem(dialog, IDC_MGX_STACK_OBJECTS, true);
                        CheckDlgButton(dialog, IDC_MGX_STACK_OBJECTS, (flags & kStack) ? 1 : 0);
                    }
                    flags = BYTE((flags | kCreate) & ~kUpdate);
                    return TRUE;
                case IDC_MGX_GRAPHICS_ONLY:
                    EmptyLists(dialog);
                    CheckRadioButton(dialog, IDC_MGX_UPDATE_OBJECTS, IDC_MGX_GRAPHICS_ONLY,
                                     IDC_MGX_GRAPHICS_ONLY);
                    // kTablesFilled goes with the emptied lists, so the next table choice fills
                    // them anew.
                    flags &= BYTE(~(kUpdate | kCreate | kTablesFilled));
                    return TRUE;
                case IDC_MGX_STACK_OBJECTS:
                    flags ^= kStack;
                    CheckDlgButton(dialog, IDC_MGX_STACK_OBJECTS, (flags & kStack) ? 1 : 0);
                    return TRUE;
                case IDC_MGX_TABLES:
                    // The notification code is in the high word of lParam, as 16-bit Windows packs
                    // WM_COMMAND.
                    if (HIWORD(lParam) == LBN_SELCHANGE) {
                        SendMessage(dialog, kFillAttributes, 0, 0);
                    }
                    return TRUE;
                default:
                    return EndOkOrForget(dialog, LOWORD(wParam), IDOK, RunWaiting, nullptr);
            }
    }
    return FALSE;
}
