/*
 * Runs the main window: it turns window messages, menu commands and keys into calls on the
 * drawing. KRV_KORVAMESSAGE receives the messages and hands commands to OnCommand, which settles
 * any unfinished gesture or typing, lets RouteOf classify the number and then calls the matching
 * handler. UpdateMenus recomputes the items from the selection whenever a popup opens, and
 * LayoutFrame places canvas, rulers, tool buttons and status bar from what is visible. A keyboard
 * hook adds space bar clicks and Ctrl+Tab while the program is active. The parts share the global
 * Wnd, App, CurrentDocument and the flag words, and most need Wnd to exist.
 */
#include "app/frame.h"

#include <kstore/kstore.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/adapter.h"
#include "app/canvas.h"
#include "app/datacmd.h"
#include "app/dialogs.h"
#include "app/document.h"
#include "app/editing.h"
#include "app/files.h"
#include "app/grid.h"
#include "app/help.h"
#include "app/iconedit.h"
#include "app/objects.h"
#include "app/objectwalk.h"
#include "app/palettes.h"
#include "app/print.h"
#include "app/settings.h"
#include "app/fontdialog.h"
#include "app/shell.h"
#include "app/status.h"
#include "app/textedit.h"
#include "app/undo.h"
#include "app/view.h"
#include "data/conditions.h"
#include "data/attach.h"
#include "data/formularecord.h"
#include "data/tables.h"
#include "draw/duplicate.h"
#include "draw/flip.h"
#include "draw/geometry.h"
#include "draw/groups.h"
#include "draw/rotate.h"
#include "draw/selection.h"
#include "exchange/clipboard.h"
#include "exchange/filecmd.h"
#include "exchange/paste.h"
#include "resources/korva_ids.h"
#include "exchange/ddeconv.h"
#include "exchange/ddepaste.h"

WORD CrosshairShown = 0;
POINT CrosshairPoint{};

namespace {

// The hook that was installed before this one; DefHookProc needs it to pass keys along the chain.
HOOKPROC nextHook = nullptr;
// Guards against installing the hook twice or removing it when it is not there, since both
// activation changes and destruction handle it.
bool hookInstalled = false;
// An end of the program asked for while a command's box or dialog was up: it waits until the
// frame is enabled again, so that the command finds the program still there.
bool closePending = false;
// The window that took the space bar press, kept until the release so that button down and button
// up reach the same window.
HWND spaceTarget{};
// May be null; callers test it before use.
CommandCallback commandCallback = nullptr;
NewFileCallback newFileCallback = nullptr;

HMENU FrameMenu() {
    return Wnd && Wnd->frameWindow ? GetMenu(Wnd->frameWindow) : HMENU{};
}

// Selection kinds without objects to edit: nothing, table mode, a single line.
bool NoObjectsSelected(WORD kind) {
    return kind == SELECTION_NONE || kind == SELECTION_TABLE || kind == SELECTION_NO_OBJECTS;
}

void ShowHandles() {
    CanvasDC dc(ViewIndex);
    ShowSelectionHandles(Wnd->canvasWindow, dc, *CurrentDocument->GetSelection(), Wnd->handleRects);
}

// The object last added by a Shift-click stands inverted; inverting it again erases it.
void EraseMarkRect() {
    if (!IsRectEmpty(&Wnd->markRect)) {
        CanvasDC dc(ViewIndex);
        InvertRect(dc, &Wnd->markRect);
        Wnd->markRect = RECT{};
    }
}

void HideHandles() {
    CanvasDC dc(ViewIndex);
    HideSelectionHandles(Wnd->canvasWindow, dc, *CurrentDocument->GetSelection(), Wnd->handleRects);
}

// Edit > Clear and Cut: the selected objects leave the drawing (kept by the undo record, or freed
// when it could not be made), and the area they covered is repainted. Cut copies them to the
// clipboard first, whose private copy is a copy of its own.
void RemoveSelectionObjects(bool cut) {
    SelectionList& selection = *CurrentDocument->GetSelection();
    if (NoObjectsSelected(selection.kind)) {
        return;
    }
    // The pointers are copied out first, because the loop below takes the objects out of the
    // drawing while the selection still refers to them.
    std::vector<DrawingObject*> removed;
    for (KcgListCursor_KcgObjectP cursor(selection); cursor.IsValid(); cursor = cursor.GetNext()) {
        removed.push_back(selection.ElementAt(cursor));
    }
    // The handles are found through the selection and its objects, so they have to be erased
    // before either changes.
    HideHandles();
    RECT area{};
    CurrentDocument->BeginChange();
    if (cut) {
        CopyToClipboard(Wnd->frameWindow);
    }
    RecordUndo(cut ? UNDO_CUT : UNDO_CLEAR);
    std::vector<DrawingObject*> freed;
    for (DrawingObject* object : removed) {
        // This is a reference, so the widened rectangle also stays behind in Wnd->removedRect.
        RECT& covered = Wnd->removedRect;
        RemoveObject(Wnd->objects, object, covered);
        // An object the undo record accepts now belongs to it. One that is not accepted is put
        // aside here and freed below.
        if (!HandOverClearedObject(*object)) {
            freed.push_back(object);
        }
        // An object without area still counts: a strip one unit wide.
        if (covered.left == covered.right) {
            ++covered.right;
        } else if (covered.top == covered.bottom) {
            ++covered.bottom;
        }
        UnionRectSkipEmpty(area, area, covered);
    }
    selection.Clear();
    CurrentDocument->EndChange();
    // Freeing waits until the selection has been cleared and the change is closed, so the
    // selection does not hold pointers to freed objects.
    for (DrawingObject* object : freed) {
        FreeDrawingObject(object);
    }
    InvalidateLogicalRect(Wnd->canvasWindow, area);
    HWND status = GetDlgItem(Wnd->frameWindow, ID_STATUS_BAR);
    if (status && IsWindowVisible(status) && (statusFlags & 0x02)) {
        InvalidateRect(status, nullptr, TRUE);
    }
    CurrentDocument->SelectionChanged();
}

// Edit > Select Next: the object after the first selected one becomes the selection.
void SelectNextObject() {
    SelectionList& selection = *CurrentDocument->GetSelection();
    DrawingObject* first = selection.GetFirst();
    if (!first) {
        return;
    }
    // With several objects selected, the successor of the first one counts. If there is none, the
    // selection ends up empty.
    DrawingObject* next = NextObject(*first);
    HideHandles();
    selection.Clear();
    if (next) {
        selection.Add(next);
        selection.ComputeRect();
    }
    ShowHandles();
    CurrentDocument->SelectionChanged();
}

// Edit > Select All: the Selector, and every object selected.
void SelectAllObjects() {
    // SendMessage returns after the tool switch is complete, so the selection is built with the
    // Selector already active.
    SendMessage(Wnd->frameWindow, WM_COMMAND, TOOL_SELECTOR, 0);
    SelectionList& selection = *CurrentDocument->GetSelection();
    HideHandles();
    {
        CanvasDC dc(ViewIndex);
        SelectInRect(dc, RECT{}, Wnd->objects, selection, true);
    }
    CurrentDocument->SelectionChanged();
    ShowHandles();
}

void ToggleCrosshairs() {
    CrosshairShown = CrosshairShown ? 0 : 1;
    ChangeMenu(FrameMenu(), IDM_SHOW_CROSSHAIRS,
               CrosshairShown ? "Hide &Crosshairs" : "Show &Crosshairs", IDM_SHOW_CROSSHAIRS,
               MF_CHANGE | MF_BYCOMMAND);
    if (!CrosshairShown) {
        // The crosshair is taken away at its last position, so the point may be reset only after
        // this call.
        DrawCrosshair(Wnd->canvasWindow, HDC{}, CrosshairPoint, 0, 0, false);
    }
    CrosshairPoint = POINT{0, 0};
}

void AskSaveSettings(HWND hwnd) {
    if (MessageBox(hwnd, "Save All Options And Preferences\n      as Korva Defaults?",
                   "Korva - Options & Preferences", MB_ICONQUESTION | MB_YESNO) == IDYES) {
        SaveSettings();
    }
}

// The items for which help can be asked: enabled in help mode whatever the selection.
constexpr int HELP_ITEMS[] = {
    IDM_UNDO,
    IDM_CLEAR,
    IDM_COPY,
    IDM_CUT,
    IDM_PASTE,
    IDM_PASTE_LINK,
    IDM_SELECT,
    IDM_SELECT_NEXT,
    IDM_VIEW_PREV,
    IDM_GROUP,
    IDM_UNGROUP,
    IDM_CONNECT_CLOSED,
    IDM_CONNECT_OPEN,
    IDM_MOVE_TO_FRONT,
    IDM_MOVE_TO_BACK,
    IDM_ARRAY,
    IDM_ROTATE,
    IDM_FLIP_HORIZ,
    IDM_FLIP_VERT,
    IDM_EXPORT,
    IDM_DEFINE_TABLE,
    IDM_MODIFY_OBJECT,
    IDM_SORT_TABLE,
    IDM_REPORTS,
    IDM_BASED_ON,
    IDM_DEFINE_FORMULA,
    IDM_RECALCULATE,
    IDM_ATTACH_OBJECTS,
    IDM_SHOW_ATTACHED_OBJ,
    IDM_SHOW_AREA,
    IDM_ATTACH_AREA,
    IDM_REPLACE_ICON,
};

// Both ends belong to the range.
bool InRange(int command, int first, int last) {
    return command >= first && command <= last;
}

// Without a document the answer is the same as for an empty selection, so callers need no test of
// their own.
WORD SelectionKindNow() {
    return CurrentDocument ? CurrentDocument->GetSelection()->kind : WORD{SELECTION_NONE};
}

void EnableItem(int item, bool enabled) {
    EnableMenuItem(FrameMenu(), item,
                   MF_BYCOMMAND | (enabled ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
}

// Goes by the window itself and not by a flag. IsWindowVisible is also false while the frame is
// hidden, so the tool box counts as hidden then.
bool ToolBoxShown() {
    return Wnd->toolButtons[0] && IsWindowVisible(Wnd->toolButtons[0]);
}

bool RulersShown() {
    return Wnd->verticalRuler && IsWindowVisible(Wnd->verticalRuler);
}

bool IsTextTool() {
    const WORD tool = Wnd->gesture.currentTool;
    return tool == TOOL_TEXT || tool == TOOL_TEXT_BLOCKS;
}

// Stands in for a mouse button at the current cursor position. The frame is activated first, and
// the position is converted because button messages carry client coordinates.
void ClickCanvas(UINT message) {
    POINT cursor{};
    GetCursorPos(&cursor);
    if (GetActiveWindow() != Wnd->frameWindow) {
        SetActiveWindow(Wnd->frameWindow);
    }
    ScreenToClient(Wnd->canvasWindow, &cursor);
    SendMessage(Wnd->canvasWindow, message, MK_LBUTTON, MAKELPARAM(cursor.x, cursor.y));
}

// The window a space bar click goes to. A modal dialog or message box disables the frame (or
// the canvas) behind it; a space typed into the box must not click the drawing under the cursor.
HWND WindowUnderCursor() {
    POINT cursor{};
    GetCursorPos(&cursor);
    HWND under = WindowFromPoint(cursor);
    if (under == Wnd->canvasWindow &&
        (!IsWindowEnabled(Wnd->frameWindow) || !IsWindowEnabled(Wnd->canvasWindow))) {
        return HWND{};
    }
    return under;
}

// Serves both WM_CLOSE and WM_QUERYENDSESSION. DefWindowProc destroys the window for the first and
// answers nonzero for the second, while a 0 returned from here keeps the window or refuses the end
// of the session.
LRESULT OnClose(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!IsWindowEnabled(hwnd)) {
        closePending = true;  // and the session goes on until the box is answered
        return 0;
    }
    if (Wnd->canvasWindow && !IsWindowEnabled(Wnd->canvasWindow)) {
        return 0;  // a box of the canvas is up: the user ends the program again after it
    }
    if (CloseDocument(nullptr) == 2) {
        return 0;  // the user keeps the drawing: the program goes on
    }
    // DDE conversations are ended here once the interchange exists.
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

// Single numbers are tested before ranges, and the order matters: 506 lies within 500 to 512 but
// must become Array, not Graphics. A number that neither part knows, such as 454, gives None and
// OnCommand does nothing further with it.
CommandRoute RouteOf(int command) {
    switch (command) {
        case 310:
            return CommandRoute::Exit;
        case 311:
            return CommandRoute::About;
        case 315:
        case 316:
            return CommandRoute::File;
        case 350:
            return CommandRoute::Undo;
        case 351:
        case 354:
            return CommandRoute::CutClear;
        case 352:
            return CommandRoute::Copy;
        case 353:
            return CommandRoute::Paste;
        case 355:
            return CommandRoute::ClipFormat;
        case 357:
            return CommandRoute::PasteLink;
        case 358:
            return CommandRoute::BlockSelect;
        case 359:
        case 552:
        case 557:
        case 601:
        case 602:
        case 603:
        case 607:
        case 608:
        case 725:
            return CommandRoute::Callback;
        case 360:
            return CommandRoute::SelectNext;
        case 361:
            return CommandRoute::SelectAll;
        case 365:
            return CommandRoute::SymbolId;
        case 420:
        case 460:
            return CommandRoute::View;
        case 455:
            return CommandRoute::Crosshairs;
        case 459:
            return CommandRoute::Redraw;
        case 461:
            return CommandRoute::ShowPages;
        case 462:
            return CommandRoute::SaveSettings;
        case 506:
            return CommandRoute::Array;
        case 551:
        case 1102:
        case 565:
        case 777:
            return CommandRoute::Data;
        case 605:
        case 606:
            return CommandRoute::LinkMode;
        case 650:
            return CommandRoute::ObjectPalette;
        case 651:
            return CommandRoute::Rulers;
        case 652:
            return CommandRoute::ToolBox;
        case 653:
            return CommandRoute::Snap;
        case 654:
            return CommandRoute::Preferences;
        case 655:
            return CommandRoute::Grid;
        case 656:
            return CommandRoute::SetBasedOn;
        case 9999:
            return CommandRoute::Help;
        default:
            break;
    }
    if (InRange(command, 300, 309))
        return CommandRoute::File;
    if (InRange(command, 400, 417))
        return CommandRoute::Tool;
    if (InRange(command, 450, 453) || InRange(command, 456, 458))
        return CommandRoute::View;
    if (InRange(command, 500, 512))
        return CommandRoute::Graphics;
    if (command == 553 || command == 554 || command == 555 || command == 556 || command == 558 ||
        command == 559 || InRange(command, 561, 563)) {
        return CommandRoute::Data;
    }
    if (InRange(command, 751, 755))
        return CommandRoute::Help;
    return CommandRoute::None;
}

// Commands that replace the view or the drawing, print, open a palette or show help must not leave
// a text half typed. OnCommand sends these an Escape character first.
bool EndsTypedText(int command) {
    return InRange(command, 300, 309) || command == 315 || command == 316 || command == 420 ||
           InRange(command, 450, 453) || command == 460 || InRange(command, 500, 502) ||
           InRange(command, 751, 755) || command == 9999;
}

CommandRoute OnCommand(HWND hwnd, UINT message, int command, LPARAM lParam) {
    // In help mode a menu choice asks for its topic, so the command itself is not carried out.
    if (IsHelpMode()) {
        ContextHelp(hwnd, message, command, lParam);
        return CommandRoute::None;
    }
    EndGesture(hwnd, POINT{}, false);
    // Kind 0 is the one UpdateMenus shows as nothing to undo. It is recorded before the handler
    // runs, so that a handler such as Cut can then record its own kind. Undo is left out because
    // it still needs the existing record.
    if (command != IDM_UNDO) {
        RecordUndo(0);
    }
    if (EndsTypedText(command)) {
        // 27 is Escape. OnChar ignores it unless a text is open under a text tool, so it does no
        // harm at other times.
        OnChar(27);
    }
    const CommandRoute route = RouteOf(command);
    switch (route) {
        case CommandRoute::File:
            FileCommand(hwnd, message, command, lParam);
            break;
        case CommandRoute::Exit:
            // Goes through the window's own close message, so leaving by the menu asks the same
            // questions as closing the frame.
            SendMessage(Wnd->frameWindow, WM_CLOSE, 0, 0);
            break;
        case CommandRoute::About:
            RunModalDialog(hwnd, App->instance, KRV_ABOUT_DLGPROC, "ABOUTBOX");
            break;
        case CommandRoute::Undo:
            PerformUndo();
            break;
        case CommandRoute::CutClear:
            RemoveSelectionObjects(command == IDM_CUT);
            break;
        case CommandRoute::Copy:
            // NoObjectsSelected counts a selected table as nothing to edit, yet a table can be
            // copied, hence the second test.
            if (!NoObjectsSelected(SelectionKindNow()) || SelectionKindNow() == SELECTION_TABLE) {
                CopyToClipboard(hwnd);
            }
            break;
        case CommandRoute::Paste:
            PasteCommand(hwnd);
            CurrentDocument->SelectionChanged();
            break;
        case CommandRoute::ClipFormat:
            App->linkChoice = 0;
            RunModalDialog(hwnd, App->instance, KRV_CLIPFORMATS_DLGPROC, "CLIPFORM");
            break;
        case CommandRoute::BlockSelect:
            SendMessage(Wnd->frameWindow, WM_COMMAND, TOOL_SELECTOR, 0);
            CurrentDocument->SelectionChanged();
            break;
        case CommandRoute::Callback:
            // Just command 607 carries an object in lParam; the others pass null.
            if (commandCallback) {
                commandCallback(WORD(command),
                                command == 607 ? reinterpret_cast<void*>(lParam) : nullptr);
            }
            break;
        case CommandRoute::SelectNext:
            SelectNextObject();
            break;
        case CommandRoute::SelectAll:
            SelectAllObjects();
            break;
        case CommandRoute::SymbolId:
            RunModalDialog(hwnd, App->instance, KRV_SYMBOLIDDLGPROC, "SYMBOLID");
            break;
        case CommandRoute::View:
            ViewCommand(hwnd, message, command, lParam);
            break;
        case CommandRoute::Tool:
            SwitchTool(command);
            break;
        case CommandRoute::Crosshairs:
            ToggleCrosshairs();
            break;
        case CommandRoute::Graphics:
            GraphicsCommand(hwnd, message, command, lParam);
            break;
        case CommandRoute::Redraw:
            if (!NoObjectsSelected(SelectionKindNow())) {
                // The handles are erased and forgotten while they are still on the screen, before
                // the whole canvas is repainted.
                HideHandles();
            }
            InvalidateRect(Wnd->canvasWindow, nullptr, TRUE);
            break;
        case CommandRoute::ShowPages:
            // The item names the next action and the flag is read before it flips: pages shown now
            // are about to be hidden, so the text becomes Show. Moving the flip above this line
            // would reverse the wording.
            SetMenuItemPrefix(Wnd->frameWindow, IDM_SHOW_PAGES,
                              (statusFlags & 0x40) ? "Show" : "Hide");
            statusFlags ^= 0x40;
            InvalidateRect(Wnd->canvasWindow, nullptr, TRUE);
            break;
        case CommandRoute::SaveSettings:
            AskSaveSettings(hwnd);
            break;
        case CommandRoute::LinkMode:
            // The two modes exclude each other, so both items are set each time: 605 checks Edit
            // and unchecks Execute, 606 the reverse.
            CheckMenuItem(FrameMenu(), IDM_LINK_MODE_EDIT,
                          MF_BYCOMMAND | (command == 605 ? MF_CHECKED : MF_UNCHECKED));
            CheckMenuItem(FrameMenu(), IDM_LINK_MODE_EXECUTE,
                          MF_BYCOMMAND | (command == 606 ? MF_CHECKED : MF_UNCHECKED));
            break;
        case CommandRoute::Rulers:
            ToggleRulers();
            break;
        case CommandRoute::ToolBox:
            ToggleToolBox();
            break;
        case CommandRoute::Grid:
            ToggleGrid(hwnd);
            break;
        case CommandRoute::Snap:
            statusFlags ^= STATUS_SNAP_ON;
            UpdateSnapMenu(Wnd->frameWindow);
            break;
        case CommandRoute::Preferences:
            RunModalDialog(hwnd, App->instance, KRV_PREFERENCES_DLGPROC, "PREFERENCES");
            break;
        case CommandRoute::SetBasedOn:
            SetBasedOnCommand(hwnd);
            break;
        case CommandRoute::Help:
            ShowHelp(hwnd, command);
            break;
        case CommandRoute::Data:
            DataCommand(hwnd, message, command, lParam);
            break;
        case CommandRoute::Array:
            if (CurrentDocument) {
                // The question for the parameters is inside the change as well, so BeginChange and
                // EndChange have to stay paired around both calls.
                CurrentDocument->BeginChange();
                const ArrayParameters p = CurrentDocument->GetMainKorva()->AskArrayParameters();
                MakeArray(HWND{}, p.rows, p.columns, p.horizontalSpacing, p.verticalSpacing,
                          p.directionFlags);
                CurrentDocument->EndChange();
            }
            break;
        case CommandRoute::ObjectPalette:
            ToggleObjectPalette();
            // Takes the keyboard back from the palette, so that keys go on reaching the drawing.
            SetFocus(Wnd->canvasWindow);
            break;
        case CommandRoute::PasteLink:
            PasteLink(hwnd);
            break;
        default:
            // Set Based On comes with the part of the program it calls.
            break;
    }
    // The caller learns how the command was classified, not whether it succeeded.
    return route;
}

// Gives 0 when no callback is set, so a caller that must tell this from a callback's own 0 asks
// HasCommandCallback first.
WORD CallCommandCallback(WORD command, void* object) {
    return commandCallback ? commandCallback(command, object) : 0;
}

bool HasCommandCallback() {
    return commandCallback != nullptr;
}

void SetCommandCallback(CommandCallback procedure) {
    commandCallback = procedure;
}

void SetNewFileCallback(NewFileCallback procedure) {
    newFileCallback = procedure;
}

int FileCommand(HWND hwnd, UINT, int command, LPARAM) {
    switch (command) {
        case IDM_NEW:
            // 2 means that the user kept the drawing, so the command stops before anything is
            // reset.
            if (CloseDocument(nullptr) == 2) {
                return 0;
            }
            // The path is emptied before the callback runs, so the callback does not see the name
            // of the previous drawing.
            App->currentPath[0] = 0;
            if (newFileCallback) {
                newFileCallback();
            }
            InvalidateRect(Wnd->horizontalRuler, nullptr, TRUE);
            InvalidateRect(Wnd->verticalRuler, nullptr, TRUE);
            break;
        case IDM_OPEN:
            // The callback follows a successful opening; a cancelled or failed one leaves it
            // uncalled.
            if (OpenDrawingCommand(hwnd, true) && newFileCallback) {
                newFileCallback();
            }
            break;
        case IDM_SAVE:
            SaveDrawing(GetFileName().c_str());
            break;
        case IDM_SAVE_AS:
            // A null name here, where Save passes the current file name, is what sets Save As
            // apart.
            SaveDrawing(nullptr);
            break;
        case IDM_DELETE:
            FileCommonDialog(hwnd, App->instance, "Korva - Delete File", App->currentPath,
                             CURRENT_PATH_SIZE, FileDialogType::Delete);
            break;
        case IDM_NEW_WINDOW: {
            char module[256] = {};
            // Starts a second copy of the running program from its own file. A length of 0 means
            // the path could not be read, and nothing is started.
            if (GetModuleFileName(HINSTANCE{}, module, sizeof module) > 0) {
                WinExec(module, SW_SHOW);
            }
            break;
        }
        case IDM_BROWSE_PALETTE:
            BrowsePaletteFile(hwnd);
            break;
        case IDM_PAGE_SETUP:
            PageSetupCommand(hwnd);
            break;
        case IDM_PRINT:
            PrintDrawing(Wnd->canvasWindow);
            break;
        case IDM_PRINTER_SETUP:
            PrinterSetupCommand(hwnd);
            break;
        case IDM_IMPORT:
            ImportCommand(hwnd);
            break;
        case IDM_EXPORT:
            ExportCommand(hwnd);
            break;
        default:
            break;
    }
    return 0;
}

namespace {

// Moves each selected object to the top (front) or bottom (back) of the drawing order and
// repaints the area they cover.
void MoveSelection(bool toFront) {
    // The drawing order is a ring whose first object is the rearmost, and the object before the
    // first is the topmost. Objects are moved one at a time in selection order: with A and B
    // selected, A B X becomes X A B at the front, while X A B becomes B A X at the back.
    SetModified();
    ObjectList& list = Wnd->objects;
    const SelectionList& selection = *CurrentDocument->GetSelection();
    RECT area{};
    for (KcgListCursor_KcgObjectP cursor(selection); cursor.IsValid(); cursor = cursor.GetNext()) {
        DrawingObject* object = selection.ElementAt(cursor);
        RECT bounds{};
        GetObjectRect(*object, bounds);
        UnionRectSkipEmpty(area, area, bounds);
        // A lone object has no order to change, but its area is still repainted.
        if (list.count <= 1) {
            continue;
        }
        if (toFront) {
            UnlinkObject(list, object);
            LinkObjectAtEnd(list, object);
        } else if (object != list.first) {
            // The object is already last in the ring, so turning the ring is enough: in A B C D,
            // making D the first gives D A B C without relinking. With two objects, the one that
            // is not first must be the last.
            if (list.count == 2 || object == list.first->previous) {
                list.first = object;  // the ring's order already puts it before the first
            } else {
                UnlinkObject(list, object);
                // The end of the ring is also the place just before the first object, so linking
                // there and then moving the start puts the object at the back.
                LinkObjectAtEnd(list, object);
                list.first = object;
            }
        }
    }
    InvalidateLogicalRect(Wnd->canvasWindow, area);
}

}  // namespace

int GraphicsCommand(HWND, UINT, int command, LPARAM) {
    switch (command) {
        case IDM_GRAPHICS_TEXT:
            ShowFontPalette(Wnd->frameWindow);
            break;
        case IDM_PEN:
            ShowPenPalette(Wnd->frameWindow);
            break;
        case IDM_COLOR:
            ShowColorPalette(Wnd->frameWindow);
            break;
        case IDM_MOVE_TO_FRONT:
            MoveSelection(true);
            break;
        case IDM_MOVE_TO_BACK:
            MoveSelection(false);
            break;
        case IDM_ROTATE:
            SetModified();
            RotateSelection();
            break;
        case IDM_FLIP_HORIZ:
        case IDM_FLIP_VERT:
            SetModified();
            FlipSelection(command == IDM_FLIP_HORIZ);
            break;
        case IDM_GROUP:
            GroupSelection();
            break;
        case IDM_UNGROUP:
            UngroupSelection();
            break;
        case IDM_CONNECT_OPEN:
        case IDM_CONNECT_CLOSED:
            // The commands that change objects through the draw functions mark the drawing as
            // modified here first; MoveSelection does so itself.
            SetModified();
            ConnectSelection(command);
            break;
        default:
            break;
    }
    return 0;
}

int ViewCommand(HWND hwnd, UINT, int command, LPARAM) {
    switch (command) {
        case IDM_VIEW_ACTUAL:
            ViewPush(true, VIEW_ZOOM);
            break;
        case IDM_VIEW_ALL:
            ViewAll(hwnd);
            break;
        case IDM_VIEW_USED:
            ViewUsed(hwnd);
            break;
        case IDM_VIEW_PREV:
            ViewPrevious();
            break;
        case IDM_VIEW_PAGE:
            ViewPage(hwnd);
            break;
        case IDM_GRID_RULERS:
            GridRulersCommand(hwnd);
            break;
        case IDM_ZOOM:
            RunModalDialog(hwnd, App->instance, KRV_ZOOMFIX_DLGPROC, "ZOOMFIX");
            break;
        case IDM_DIMENSIONS:
            RunModalDialog(hwnd, App->instance, KRV_DIMSELECT_DLGPROC, "DIMENSION");
            break;
        case IDM_STATUS:
            RunModalDialog(hwnd, App->instance, KRV_VIEWSTATUS_DLGPROC, "ViewStatus");
            break;
        default:
            break;
    }
    return 0;
}

// Overwrites the start of the item's text in place and keeps the rest, so the new word must be as
// long as the old one. Show and Hide have four characters, Define and Modify six, and D&efine and
// &Modify seven with the ampersand. A text shorter than the word is left unchanged.
void SetMenuItemPrefix(HWND window, int item, const char* word) {
    HMENU menu = GetMenu(window);
    char text[81] = {};
    GetMenuString(menu, item, text, sizeof text, MF_BYCOMMAND);
    const std::size_t n = std::strlen(word);
    if (std::strlen(text) < n) {
        return;
    }
    // No terminator is copied, so the remainder of the text stays attached to the new word.
    std::memcpy(text, word, n);
    ChangeMenu(menu, item, text, item, MF_CHANGE | MF_BYCOMMAND);
}

// Runs each time a popup opens, so other code need not keep the items up to date. Items that
// depend on the kind of selection are first greyed and then enabled case by case, which makes the
// order of the steps matter.
void UpdateMenus(HWND hwnd) {
    const WORD k = SelectionKindNow();
    const DrawingObject* first =
        CurrentDocument ? CurrentDocument->GetSelection()->GetFirst() : nullptr;
    const bool tableExists = App->firstTable != nullptr;
    const bool formulas = CurrentDocument && CurrentDocument->GetFormulaList()->GetLength() > 0;
    Wnd->gesture.pasteMode = 0;
    // 2. Print and Undo.
    EnableItem(IDM_PRINT, Wnd->objects.count > 0);
    EnableItem(IDM_UNDO, UndoKind() != 0);
    // 3. Paste Link when a spreadsheet offers a link.
    EnableItem(IDM_PASTE, CanPasteFromClipboard());
    EnableItem(IDM_PASTE_LINK, IsClipboardFormatAvailable(RegisterClipboardFormat("LINK")));
    // 4.
    EnableItem(IDM_MODIFY_SYMBOL_ID, k == SELECTION_ONE && first && !HoldsDataSymbols(first));
    // 5. and 6.
    const bool single = k == 1 || k == 3 || k == 4 || k == 7;
    EnableItem(IDM_SELECT_NEXT, single);
    EnableItem(IDM_MOVE_TO_FRONT, single || k == 2);
    EnableItem(IDM_MOVE_TO_BACK, single || k == 2);
    const bool editable = k != 0 && k != 5 && k != 6;
    for (int item :
         {IDM_CLEAR, IDM_COPY, IDM_CUT, IDM_ARRAY, IDM_ROTATE, IDM_FLIP_HORIZ, IDM_FLIP_VERT}) {
        EnableItem(item, editable);
    }
    // 7. UnGroup and Connect by the kind of the one selected object.
    bool ungroup = false;
    bool open = false;
    bool closed = false;
    if (k == SELECTION_ONE && first) {
        // A closed shape can be opened and an open one closed. Paths can also be taken apart
        // again, so they enable UnGroup along with their Connect item.
        switch (first->kind) {
            case KIND_GROUP:
                ungroup = true;
                break;
            case KIND_CLOSED_PATH:
                ungroup = open = true;
                break;
            case KIND_POLYGON:
            case KIND_CLOSED_PARABOLA:
            case KIND_CLOSED_CURVE:
            case KIND_CLOSED_BEZIER:
                open = true;
                break;
            case KIND_OPEN_PATH:
                ungroup = closed = true;
                break;
            case KIND_POLYLINE:
            case KIND_PARABOLA:
            case KIND_CURVE:
            case KIND_BEZIER:
                closed = true;
                break;
            default:
                break;
        }
    }
    EnableItem(IDM_UNGROUP, ungroup);
    EnableItem(IDM_CONNECT_OPEN, open);
    EnableItem(IDM_CONNECT_CLOSED, closed);
    // 8.-12.
    for (int item :
         {IDM_GROUP, IDM_DEFINE_TABLE, IDM_BASED_ON, IDM_REPLACE_ICON, IDM_DEFINE_FORMULA,
          IDM_MODIFY_OBJECT, IDM_DEFINE_LINK, IDM_RENAME_TABLE, IDM_EXECUTE_LINK,
          IDM_ATTACH_OBJECTS, IDM_SHOW_ATTACHED_OBJ, IDM_ATTACH_AREA, IDM_SHOW_AREA}) {
        EnableItem(item, false);
    }
    EnableItem(IDM_GO_BACK, true);
    EnableItem(IDM_RECALCULATE, formulas);
    EnableItem(IDM_SORT_TABLE, tableExists);
    EnableItem(IDM_SELECT, tableExists);
    // The formula count is tested first, so the attached formulas are counted only if there are
    // formulas at all.
    EnableItem(IDM_ATTACH_OBJECTS, k != SELECTION_FORMULA && k != 5 && k != 6 && formulas &&
                                       CountAttachedFormulas() > 0);
    if (k == SELECTION_FORMULA) {
        const BYTE scope = ReadFormulaScope(first);
        EnableItem(IDM_SHOW_ATTACHED_OBJ, scope == SCOPE_ATTACHED);
        if (scope == SCOPE_AREA) {
            // The text names what choosing the item will do: with the area shown now it offers to
            // hide it.
            ChangeMenu(GetMenu(hwnd), IDM_SHOW_AREA,
                       first->area.formula.showArea ? "&Hide Area" : "S&how Area always",
                       IDM_SHOW_AREA, MF_CHANGE | MF_BYCOMMAND);
            EnableItem(IDM_SHOW_AREA, true);
            EnableItem(IDM_ATTACH_AREA, true);
        }
    }
    EnableItem(IDM_REPORTS, TableHasRecords(App->currentTable));
    // 13. and 14.
    switch (k) {
        case SELECTION_SEVERAL: {
            bool data = false;
            const SelectionList& selection = *CurrentDocument->GetSelection();
            for (KcgListCursor_KcgObjectP cursor(selection); cursor.IsValid();
                 cursor = cursor.GetNext()) {
                // One data symbol anywhere in the selection, even deep inside a group, is enough
                // to rule out defining a table, formula or link from it.
                data = data || HoldsDataSymbols(selection.ElementAt(cursor));
            }
            if (!data) {
                SetMenuItemPrefix(hwnd, IDM_DEFINE_TABLE, "Define");
                SetMenuItemPrefix(hwnd, IDM_DEFINE_FORMULA, "Define");
                SetMenuItemPrefix(hwnd, IDM_DEFINE_LINK, "Define");
                EnableItem(IDM_DEFINE_TABLE, true);
                EnableItem(IDM_DEFINE_FORMULA, true);
                EnableItem(IDM_DEFINE_LINK, true);
            }
            EnableItem(IDM_REPLACE_ICON, true);
            if (tableExists) {
                SetMenuItemPrefix(hwnd, IDM_MODIFY_OBJECT, "D&efine");
                EnableItem(IDM_MODIFY_OBJECT, true);
            }
            EnableItem(IDM_GROUP, true);
            EnableItem(IDM_CONNECT_OPEN, true);
            EnableItem(IDM_CONNECT_CLOSED, true);
            break;
        }
        case SELECTION_RECORD:
        case SELECTION_TABLE:
            SetMenuItemPrefix(hwnd, IDM_DEFINE_TABLE, "Modify");
            EnableItem(IDM_DEFINE_TABLE, true);
            SetMenuItemPrefix(hwnd, IDM_MODIFY_OBJECT, "&Modify");
            EnableItem(IDM_MODIFY_OBJECT, true);
            EnableItem(IDM_EXPORT, true);
            EnableItem(IDM_BASED_ON, true);
            if (k == SELECTION_TABLE) {
                EnableItem(IDM_RENAME_TABLE, true);
                // The general step above judged Copy by editable objects. A selected table is
                // copyable too, in agreement with the Copy route in OnCommand.
                EnableItem(IDM_COPY, true);
            }
            break;
        case SELECTION_FORMULA:
            SetMenuItemPrefix(hwnd, IDM_DEFINE_FORMULA, "Modify");
            EnableItem(IDM_DEFINE_FORMULA, true);
            EnableItem(IDM_RECALCULATE, true);
            EnableItem(IDM_BASED_ON, true);
            break;
        case SELECTION_LINK:
            SetMenuItemPrefix(hwnd, IDM_DEFINE_LINK, "Modify");
            EnableItem(IDM_DEFINE_LINK, true);
            EnableItem(IDM_EXECUTE_LINK, true);
            break;
        case SELECTION_ONE:
            // An object that already holds a data symbol gets none of the Define items.
            if (first && !HoldsDataSymbols(first)) {
                SetMenuItemPrefix(hwnd, IDM_DEFINE_TABLE, "Define");
                SetMenuItemPrefix(hwnd, IDM_DEFINE_FORMULA, "Define");
                SetMenuItemPrefix(hwnd, IDM_DEFINE_LINK, "Define");
                EnableItem(IDM_DEFINE_TABLE, true);
                EnableItem(IDM_DEFINE_LINK, true);
                EnableItem(IDM_REPLACE_ICON, formulas || tableExists);
                EnableItem(IDM_DEFINE_FORMULA, true);
                if (tableExists) {
                    SetMenuItemPrefix(hwnd, IDM_MODIFY_OBJECT, "D&efine");
                    EnableItem(IDM_MODIFY_OBJECT, true);
                }
            }
            break;
        default:
            break;
    }
    // 15.
    EnableItem(IDM_VIEW_PREV, ViewIndex > 0);
    EnableItem(IDM_SHOW_OBJECT_PALETTE, true);
    // 16.
    if (IsHelpMode()) {
        for (int item : HELP_ITEMS) {
            EnableItem(item, true);
        }
    }
}

// Looks through nested groups as well as at the object itself. A null object holds nothing.
bool HoldsDataSymbols(const DrawingObject* object) {
    return object && AnyInGroupTree(*object, [](const DrawingObject& o) {
               return o.kind == KIND_RECORD_SYMBOL || o.kind == KIND_LINK_SYMBOL ||
                      o.kind == KIND_FORMULA_SYMBOL;
           });
}

void ToggleGrid(HWND) {
    // The flag flips before the text is chosen, so here a set flag means the grid is now shown and
    // the item offers Hide.
    RulerGrid.flags ^= GRID_SHOWN;
    SetMenuItemPrefix(Wnd->frameWindow, IDM_SHOW_GRID,
                      (RulerGrid.flags & GRID_SHOWN) ? "Hide" : "Show");
    InvalidateRect(Wnd->canvasWindow, nullptr, TRUE);
}

void ToggleToolBox() {
    if (!Wnd->toolButtons[0]) {
        return;  // no tool buttons without the system button class
    }
    RulerGrid.flags ^= TOOL_BOX_SHOWN;
    // Holds the state before the switch, since the buttons have not been touched yet. That is why
    // the expressions below read inverted: shown leads to SW_HIDE, to a cleared flag and to the
    // word Show.
    const bool shown = ToolBoxShown();
    windowFlags = shown ? (windowFlags & ~WINDOW_TOOL_BOX) : (windowFlags | WINDOW_TOOL_BOX);
    for (HWND button : Wnd->toolButtons) {
        ShowWindow(button, shown ? SW_HIDE : SW_SHOW);
    }
    SetMenuItemPrefix(Wnd->frameWindow, IDM_SHOW_TOOLS, shown ? "Show" : "Hide");
    InvalidateRect(Wnd->frameWindow, nullptr, TRUE);
    // LayoutFrame asks the windows whether they are visible, so it has to follow the ShowWindow
    // calls.
    LayoutFrame();
}

void ToggleRulers() {
    RulerGrid.flags ^= RULERS_SHOWN;
    const bool shown = RulersShown();
    if (shown) {
        // The markers are dealt with while the rulers are still visible, before the windows are
        // hidden below.
        MoveRulerMarkers(Wnd->canvasWindow, POINT{}, false);
    }
    SetMenuItemPrefix(Wnd->frameWindow, IDM_SHOW_RULERS, shown ? "Show" : "Hide");
    windowFlags = shown ? (windowFlags & ~WINDOW_RULERS) : (windowFlags | WINDOW_RULERS);
    ShowWindow(Wnd->verticalRuler, shown ? SW_HIDE : SW_SHOW);
    ShowWindow(Wnd->horizontalRuler, shown ? SW_HIDE : SW_SHOW);
    LayoutFrame();
}

// Divides the client area among the child windows. Each hidden part counts with size 0, so the
// canvas takes over its space.
void LayoutFrame() {
    // Size messages can arrive while the frame is still being created, before its children exist.
    if (!Wnd || !Wnd->frameWindow || !Wnd->horizontalRuler || !Wnd->canvasWindow) {
        return;
    }
    RECT client{};
    GetClientRect(Wnd->frameWindow, &client);
    const int W = client.right;
    const int H = client.bottom;
    const bool tools = ToolBoxShown();
    const bool rulers = RulersShown();
    HWND status = GetDlgItem(Wnd->frameWindow, ID_STATUS_BAR);
    const bool statusShown = status && IsWindowVisible(status);
    const int T = tools ? TOOL_BOX_WIDTH : 0;
    const int R = rulers ? RULER_WIDTH : 0;
    const int Q = rulers ? RULER_HEIGHT : 0;
    const int S = statusShown ? STATUS_HEIGHT : 0;
    // With rulers the canvas grows by one unit and overlaps their inner edge. Taking W 640, T 60
    // and R 20 as an example, w is 561 and the canvas starts at 640 - 561 = 79, one less than T +
    // R.
    const int w = rulers ? W - T - R + 1 : W - T;
    const int h = rulers ? H - Q + 1 : H;
    // The height of the status bar comes off the bottom only; the top edge is fixed by h alone.
    MoveWindow(Wnd->canvasWindow, W - w, H - h, w, h - S, TRUE);
    // The rulers get the full client width and height as their length. They run past the edge of
    // the frame, which clips them.
    MoveWindow(Wnd->horizontalRuler, T + R + 1, 0, W, Q, TRUE);
    MoveWindow(Wnd->verticalRuler, T, Q + 1, R, H, TRUE);
    if (tools) {
        for (int i = 0; i < TOOL_BUTTON_COUNT; ++i) {
            MoveWindow(Wnd->toolButtons[i], 0, TOOL_BUTTON_HEIGHT * i, TOOL_BOX_WIDTH,
                       TOOL_BUTTON_HEIGHT, TRUE);
        }
    }
    if (statusShown) {
        PlaceStatusBar(status);
        InvalidateRect(status, nullptr, TRUE);
    }
}

// The checks run from the most general key to the most specific state: help keys, Escape, F2, an
// open text, Shift, and finally moving the cursor. The result 1, given for Shift+F1, makes the
// caller pass the key on to DefWindowProc.
int OnKeyDown(HWND canvas, int key) {
    if (key == VK_F1) {
        if (GetKeyState(VK_SHIFT) & 0x8000) {
            EnterHelpMode();
            return 1;
        }
        ShowHelp(Wnd->frameWindow, IDM_HELP_INDEX);
        return 0;
    }
    // Escape leaves help mode first, and a gesture in progress is not ended by the same key press.
    if (key == VK_ESCAPE && IsHelpMode()) {
        LeaveHelpMode();
        return 0;
    }
    if (key == VK_ESCAPE) {
        // The tool goes back to the saved one only if there was a gesture to end.
        if (EndGesture(Wnd->frameWindow, POINT{}, true)) {
            SwitchToSavedTool();
        }
        return 0;
    }
    if (key == VK_F2) {
        SwitchToSavedTool();
        InvalidateRect(canvas, nullptr, TRUE);
        return 0;
    }
    // While a text is open the arrow and paging keys belong to it, so neither the mouse cursor nor
    // the drawing moves.
    if (IsTextTool() && Wnd->gesture.textOpen) {
        switch (key) {
            case VK_PRIOR:
            case VK_NEXT:
            case VK_END:
            case VK_HOME:
            case VK_LEFT:
            case VK_UP:
            case VK_RIGHT:
            case VK_DOWN:
            case VK_INSERT:
            case VK_DELETE:
                EditTextKey(key);
                break;
            default:
                break;
        }
        return 0;
    }
    if (key == VK_SHIFT) {
        Wnd->gesture.shiftMarking = 1;
        return 0;
    }
    POINT cursor{};
    GetCursorPos(&cursor);
    switch (key) {
        case VK_LEFT:
            // Arrow keys move the mouse cursor by one pixel. Together with the space bar clicks
            // from the hook this allows drawing from the keyboard.
            --cursor.x;
            break;
        case VK_RIGHT:
            ++cursor.x;
            break;
        case VK_UP:
            --cursor.y;
            break;
        case VK_DOWN:
            ++cursor.y;
            break;
        case VK_PRIOR:
            OnVScroll(SB_PAGEUP, 0);
            break;
        case VK_NEXT:
            OnVScroll(SB_PAGEDOWN, 0);
            break;
        default:
            break;
    }
    // Also reached after paging and for other keys, where it puts the cursor back where it already
    // was.
    SetCursorPos(cursor.x, cursor.y);
    return 0;
}

void OnKeyUp(HWND, int key) {
    if (IsTextTool()) {
        return;
    }
    if (key == VK_SHIFT) {
        Wnd->gesture.shiftMarking = 0;
        // With the Shift key up the marking is over, so the inverted rectangle of the last added
        // object is erased.
        if (GetSelectionCount() > 0) {
            EraseMarkRect();
        }
    }
}

void OnChar(int character) {
    // Characters matter just while a text is being edited. The test of Wnd comes first because the
    // other two read through it or rely on it.
    if (Wnd && Wnd->gesture.textOpen && IsTextTool()) {
        EditTextChar(character);
    }
}

void CycleFocus() {
    const HWND frame = Wnd->frameWindow;
    // The window below the frame that holds the focus, or the frame itself.
    HWND from = GetFocus();
    // Climbs from a focused control to the window directly below the frame. For an owned dialog
    // GetParent returns the owner, so the climb from a button in a palette stops at the palette.
    while (from && from != frame && GetParent(from) && GetParent(from) != frame) {
        from = GetParent(from);
    }
    if (!from) {
        from = frame;
    }
    // The Based On, Size Based and Replace Object windows join the list with their dialogs.
    std::vector<HWND> cycle{frame};
    const std::pair<WORD, HWND> open[] = {{WINDOW_PEN_PALETTE, Wnd->penPalette},
                                          {WINDOW_FONT_PALETTE, Wnd->fontPalette},
                                          {WINDOW_COLOR_PALETTE, Wnd->colorPalette},
                                          {WINDOW_AUXILIARY, Wnd->auxiliaryWindow}};
    for (const auto& [flag, window] : open) {
        if ((windowFlags & flag) && window) {
            cycle.push_back(window);
        }
    }
    const auto at = std::find(cycle.begin(), cycle.end(), from);
    // With the pen and colour palettes open, the order is frame, pen, colour and back to the
    // frame. A focused window that is not in the list, such as the canvas, also leads to the
    // frame.
    SetFocus(at == cycle.end() || at + 1 == cycle.end() ? cycle.front() : *(at + 1));
}

LRESULT KRV_KEYBOARDHOOK(int code, WPARAM key, LPARAM lParam) {
    const auto bits = static_cast<DWORD>(lParam);
    // Bit 29 is set while Alt is held down. Such keys belong to the menus and go on unchanged.
    if (code == 0 && (bits & (1u << 29))) {
        return DefHookProc(code, key, lParam, &nextHook);
    }
    // In an open text the space bar types a space and must not click.
    if (code == 0 && key == VK_SPACE && Wnd && !Wnd->gesture.textOpen) {
        const bool released = (bits & (1u << 31)) != 0;
        const bool repeated = (bits & (1u << 30)) != 0;
        // Holding the key repeats the press, and only the first one may count as a button press.
        if (!released && !repeated) {
            spaceTarget = WindowUnderCursor();
            if (spaceTarget == Wnd->canvasWindow) {
                ClickCanvas(WM_LBUTTONDOWN);
            } else {
                spaceTarget = HWND{};
            }
        } else if (released) {
            // No press was recorded on the canvas, so the window under the cursor now decides.
            // After a recorded press this is skipped, and the button is released on the canvas
            // even if the cursor has left it.
            if (!spaceTarget) {
                spaceTarget = WindowUnderCursor();
            }
            if (spaceTarget == Wnd->canvasWindow) {
                ClickCanvas(WM_LBUTTONUP);
            }
            spaceTarget = HWND{};
        }
        return DefHookProc(code, key, lParam, &nextHook);
    }
    if (code == 0 && key == VK_TAB && (GetKeyState(VK_CONTROL) & 0x8000)) {
        if (!(HIWORD(static_cast<DWORD>(lParam)) & 0x8000)) {  // on the press, not the release
            CycleFocus();
        }
        // A nonzero result swallows the key, on the press and the release alike, so that the
        // focused window does not see the Tab.
        return 1;
    }
    return DefHookProc(code, key, lParam, &nextHook);
}

LRESULT KRV_KORVAMESSAGE(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            // The status font the status bar shows its fields in.
            StatusFont = CreateFont(15, 8, 0, 0, 400, 0, 0, 0, ANSI_CHARSET, OUT_STROKE_PRECIS,
                                    CLIP_STROKE_PRECIS, DRAFT_QUALITY, FF_SWISS, "Helv");
            Wnd->gesture.currentTool = TOOL_SELECTOR;
            Wnd->blackPen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
            Wnd->dottedPen = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
            Wnd->nullPen = static_cast<HPEN>(GetStockObject(NULL_PEN));
            Wnd->blackBrush = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
            Wnd->hollowBrush = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
            Wnd->cursorSizeNS = LoadCursor(HINSTANCE{}, IDC_SIZENS);
            Wnd->cursorSizeWE = LoadCursor(HINSTANCE{}, IDC_SIZEWE);
            Wnd->cursorSizeNWSE = LoadCursor(HINSTANCE{}, IDC_SIZENWSE);
            Wnd->cursorSizeNESW = LoadCursor(HINSTANCE{}, IDC_SIZENESW);
            Wnd->cursorIBeam = LoadCursor(HINSTANCE{}, IDC_IBEAM);
            // Clears a request to close that may remain from an earlier frame window.
            closePending = false;
            return 0;
        case WM_RENDERFORMAT:
            // The clipboard asks for a format that was offered without its data.
            // WM_RENDERALLFORMATS asks for all of them before the owner goes away.
            RenderClipboardFormat(hwnd, UINT(wParam));
            return 0;
        case WM_RENDERALLFORMATS:
            RenderAllClipboardFormats(hwnd);
            return 0;
        case WM_DESTROYCLIPBOARD:
            DestroyClipboardCopy();
            return 0;
        case WM_PAINTCLIPBOARD:
            PaintClipboardCopy(HGLOBAL(DWORD(lParam)));
            return 0;
        case WM_DESTROY:
            TerminateAllConversations(TRUE);
            CloseHelp(hwnd);
            // The hook must not outlive the window whose canvas it clicks, and no deactivation
            // message may come before the destruction.
            if (hookInstalled) {
                UnhookWindowsHook(WH_KEYBOARD, KRV_KEYBOARDHOOK);
                hookInstalled = false;
            }
            PostQuitMessage(0);
            return 0;
        case WM_NCDESTROY:
            // The children have had their WM_DESTROY by now: the blocks they read can go.
            ReleaseBlocks();
            return DefWindowProc(hwnd, message, wParam, lParam);
        case WM_SIZE:
            LayoutFrame();
            return DefWindowProc(hwnd, message, wParam, lParam);
        case WM_SETFOCUS:
            // ShowCursor keeps a counter, so each increase on gaining the focus has to be matched
            // by the decrease on losing it.
            ShowCursor(TRUE);
            return 0;
        case WM_KILLFOCUS:
            ShowCursor(FALSE);
            return 0;
        case WM_CLOSE:
            return OnClose(hwnd, message, wParam, lParam);
        case WM_QUERYENDSESSION:
            // Conversations are ended only if the session may really end; after a refusal the
            // program goes on with them.
            if (LRESULT ending = OnClose(hwnd, message, wParam, lParam)) {
                TerminateAllConversations(FALSE);
                return ending;
            }
            return 0;
        case WM_ENABLE:
            if (wParam && closePending) {
                closePending = false;
                // Posted rather than sent, so the close is handled after the code that enabled the
                // frame has finished.
                PostMessage(hwnd, WM_CLOSE, 0, 0);
            }
            return 0;
        case WM_ACTIVATEAPP:
            // The hook is installed when the program becomes active and removed when another one
            // does.
            if (wParam && !hookInstalled) {
                nextHook = SetWindowsHook(WH_KEYBOARD, KRV_KEYBOARDHOOK);
                hookInstalled = true;
            } else if (!wParam && hookInstalled) {
                UnhookWindowsHook(WH_KEYBOARD, KRV_KEYBOARDHOOK);
                hookInstalled = false;
            }
            return 0;
        case WM_KEYDOWN:
            if (OnKeyDown(Wnd->canvasWindow, static_cast<int>(wParam))) {
                return DefWindowProc(hwnd, message, wParam, lParam);
            }
            return 0;
        case WM_KEYUP:
            OnKeyUp(Wnd->canvasWindow, static_cast<int>(wParam));
            return 0;
        case WM_CHAR:
            OnChar(static_cast<int>(wParam));
            return 0;
        case WM_COMMAND:
            OnCommand(hwnd, message, static_cast<int>(LOWORD(wParam)), lParam);
            return 0;
        case WM_INITMENUPOPUP:
            if (IsHelpMode()) {
                SetHelpCursor();
            }
            // Done before the popup appears, so the user sees the current state of the items.
            UpdateMenus(hwnd);
            return 0;
        case WM_HSCROLL:
            OnHScroll(static_cast<int>(wParam), lParam);
            return 0;
        case WM_VSCROLL:
            OnVScroll(static_cast<int>(wParam), lParam);
            return 0;
        case WM_SETCURSOR:
            if (IsHelpMode()) {
                SetHelpCursor();
                // Returning 1 tells Windows that the cursor is set; otherwise the default handling
                // would replace the help cursor.
                return 1;
            }
            return DefWindowProc(hwnd, message, wParam, lParam);
        case WM_ENTERIDLE:
            // F1 held on a highlighted menu item asks for its help: Enter picks the item, which
            // help mode turns into its topic.
            if (wParam == MSGF_MENU && (GetKeyState(VK_F1) & 0x8000)) {
                EnterHelpMode();
                PostMessage(hwnd, WM_KEYDOWN, VK_RETURN, 0);
            }
            return 0;
        case WM_LBUTTONDBLCLK:
            // A double click on the frame outside the canvas ends the text being typed, by the
            // same Escape character that OnCommand uses.
            if (IsTextTool()) {
                OnChar(27);
            }
            return 0;
        case WM_USER + 3:  // the object palette asks for a table's icon editor
            return OpenIconEditor(hwnd, reinterpret_cast<KceTable*>(lParam));
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// The registered entry point adds nothing of its own, so messages are handled in KRV_KORVAMESSAGE.
LRESULT KRV_KORVA_WNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return KRV_KORVAMESSAGE(hwnd, message, wParam, lParam);
}
