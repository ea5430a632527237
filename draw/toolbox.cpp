/*
 * Paints the tool buttons and moves the program from one tool to another. Releasing the mouse on a
 * button reaches KRV_DRAW_WNDPROC, which goes through the `select` hook or calls SelectDrawTool
 * directly. That leaves the running mode, decides whether the selection survives, and updates
 * cursor, menu check and current button. Load and Store bracket a switch, so the tool words are
 * worked on as one copy. The buttons find their state through UseToolSwitch, and until it is
 * called a click changes no tool.
 */
#include "draw/toolbox.h"

#include "resources/korva_ids.h"

#include <span>

namespace {

std::int16_t s16(int v) {
    return std::int16_t(v);
}

void Line(HDC dc, int x1, int y1, int x2, int y2) {
    MoveTo(dc, x1, y1);
    LineTo(dc, x2, y2);
}

void Lines(HDC dc, std::span<const POINT> points) {
    Polyline(dc, points.data(), int(points.size()));
}

void Letter(HDC dc, int x, int y) {
    SetBkMode(dc, TRANSPARENT);
    TextOut(dc, x, y, "T", 1);
}

// Without a menu this does nothing, so a tool switch also works before the menu is wired. The item
// is a command number, not a position.
void CheckItem(HMENU menu, int item, bool checked) {
    if (menu) {
        CheckMenuItem(menu, UINT(item), checked ? MF_CHECKED : MF_UNCHECKED);
    }
}

bool IsTextTool(int tool) {
    return tool == TOOL_TEXT || tool == TOOL_TEXT_BLOCKS;
}

}  // namespace

// The icon is laid out from the button's size: a client of 32 by 32 gives L = 5, R = 23, T = 1, B
// = 25 and Y = 3, with the middle at (14, 14). A tool without a case draws nothing.
void PaintToolIcon(HDC dc, const RECT& c, int tool, bool pressed) {
    const int L = c.left + 5, R = c.right - 9, B = c.bottom - 7, T = c.top + 1;
    const int Y = T + 2, M = (L + R) / 2, N = (Y + B) / 2;
    SaveDC(dc);
    // A negative window origin moves the drawing right and down: -2 puts logical (0, 0) at pixel
    // (2, 2), and -4 for a pressed button at (4, 4). RestoreDC at the end undoes this along with
    // the pen, brush and text colour.
    SetWindowOrg(dc, pressed ? -4 : -2, pressed ? -4 : -2);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    SetTextColor(dc, RGB(0, 0, 0));
    auto P = [](int x, int y) { return POINT{s16(x), s16(y)}; };
    switch (tool) {
        case TOOL_SELECTOR: {
            const POINT arrow[] = {P(9, 19),  P(9, 10),  P(3, 10),  P(12, 2),
                                   P(21, 10), P(15, 10), P(15, 19), P(9, 19)};
            Lines(dc, arrow);
            break;
        }
        case TOOL_ZOOM_AREA:
            Ellipse(dc, 1, 1, 15, 15);
            Line(dc, 5, 5, 12, 12);
            Line(dc, 5, 11, 12, 4);
            Line(dc, 20, 21, 12, 12);
            break;
        case TOOL_ARC:
            // The box reaches to twice R and B, so its centre lies near (R, B). Arcs run
            // counterclockwise, so from the top to the left side this leaves just the upper left
            // quarter.
            Arc(dc, L, Y, 2 * R, 2 * B, R, Y, L, B);
            break;
        case TOOL_CIRCLE:
            Ellipse(dc, L + 1, T + 3, R - 2, B - 2);
            break;
        case TOOL_CURVE:
            // Two three-quarter arcs meet at (M, N): the upper one is open at its lower left, the
            // lower one at its upper right, which together give one winding line.
            Arc(dc, L, Y, R, N, M, N, L, (Y + N) / 2);
            Arc(dc, L, N, R, B, M, N, R, (B + N) / 2);
            break;
        case TOOL_ELLIPTICAL_ARC:
            Arc(dc, L, Y, R, B, R, Y + 1, L, B);
            break;
        case TOOL_ELLIPSE:
            Ellipse(dc, L, T + 5, R, B - 3);
            break;
        case TOOL_FREEHAND: {
            const POINT line[] = {P(L, Y),          P(L + 4, T + 4),   P(L + 8, Y),
                                  P(L + 7, T + 10), P(L + 12, T + 12), P(L + 16, T + 14),
                                  P(R, B)};
            Lines(dc, line);
            break;
        }
        case TOOL_HORZ_VERT_LINE:
            Line(dc, L, N, R, N);
            Line(dc, M, Y, M, B);
            break;
        case TOOL_LINE:
            Line(dc, L, Y, R, B);
            break;
        case TOOL_PARABOLA:
            // The box is mirrored below B, which puts its centre line on B; the arc from right to
            // left over the top is then its upper half.
            Arc(dc, L, Y, R, 2 * B - Y, R, B, L, B);
            break;
        case TOOL_PIE:
            Pie(dc, L, Y, R, B, R - 3, T + 6, R, B - 4);
            break;
        case TOOL_POLYLINE: {
            const POINT line[] = {P(L, Y), P(R / 3 + 3, N), P(2 * (R / 3), Y), P(R, B)};
            Lines(dc, line);
            break;
        }
        case TOOL_ROUND_RECTANGLE:
            RoundRect(dc, L, T + 4, R, B - 2, 10, 10);
            break;
        case TOOL_RECTANGLE:
            Rectangle(dc, L, T + 4, R, B - 2);
            break;
        case TOOL_SQUARE: {
            const int s = (B - Y) / 8;
            Rectangle(dc, L + s, Y + s, R - s, B - s);
            break;
        }
        case TOOL_TEXT:
            Letter(dc, L + 5, T + 3);
            break;
        case TOOL_TEXT_BLOCKS: {
            Letter(dc, L + 5, Y);
            const int s = (B - Y) / 16;
            Rectangle(dc, L + s, Y, R - s, B);
            break;
        }
        default:
            break;
    }
    RestoreDC(dc, -1);
}

// Setting the class cursor matters because the default handling of mouse moves puts the class's
// cursor back; SetCursor alone would last until the next move. It applies to the whole window
// class of the canvas.
void SetCanvasCursor(ToolSwitch& tools, HCURSOR cursor) {
    tools.canvasCursor = cursor;
    SetCursor(cursor);
    if (tools.canvas) {
        SetClassLong(tools.canvas, GCW_HCURSOR, LONG(cursor.value));
    }
}

// Inverting twice gives the first picture back, so callers use this both to mark a button and to
// unmark it. The mark is just pixels: a repaint loses it and WM_PAINT has to put it back.
void InvertWindow(HWND window) {
    RECT r;
    GetClientRect(window, &r);
    HDC dc = GetDC(window);
    InvertRect(dc, &r);
    ReleaseDC(window, dc);
}

namespace {

void Load(ToolSwitch& tools) {
    if (tools.load) {
        tools.load();
    }
}

void Store(ToolSwitch& tools) {
    if (tools.store) {
        tools.store();
    }
}

void LeaveModes(ToolSwitch& tools, SelectionList& selection, int kind);

}  // namespace

// The steps live in LeaveModes so that SelectDrawTool can run them inside its own Load and Store;
// calling this function there would load and store in the middle of a switch.
void EndToolModes(ToolSwitch& tools, SelectionList& selection, int kind) {
    Load(tools);
    LeaveModes(tools, selection, kind);
    Store(tools);
}

namespace {

void LeaveModes(ToolSwitch& tools, SelectionList& selection, int kind) {
    SetCanvasCursor(tools, tools.cursorArrow);
    CheckItem(tools.menu, IDM_ZOOM_AREA, false);
    CheckItem(tools.menu, IDM_BLOCK_SELECT, false);
    tools.previousTool = 0;
    if (IsTextTool(tools.currentTool) && tools.canvas) {
        // SendMessage returns after the canvas has handled the message, so the text is closed
        // while the current tool is still the text tool.
        SendMessage(tools.canvas, WM_LBUTTONDBLCLK, 0, 0);  // closes the text being typed
    }
    const bool dropTool = kind == SELECTION_TABLE || kind == SELECTION_NO_OBJECTS;
    if (dropTool && tools.endGesture) {
        tools.endGesture();
    }
    if (tools.clearSelectionSize) {
        tools.clearSelectionSize();
    }
    if (!dropTool) {
        return;
    }
    tools.moveActive = 0;
    selection.kind = WORD(kind);
    if (tools.currentToolButton) {
        InvertWindow(tools.currentToolButton);
        tools.currentToolButton = HWND();
        // The dropped tool is remembered as the saved tool before its word is cleared, so there is
        // a tool to go back to from table mode.
        if (IsDrawTool(tools.currentTool)) {
            tools.savedTool = tools.currentTool;
            CheckItem(tools.menu, tools.currentTool, false);
            tools.currentTool = 0;
        }
    }
}

}  // namespace

// The early return keeps the highlight right: inverting the current button a second time would
// make it look unselected. The old button is tested with IsWindow because its window may be gone
// by now.
void MakeCurrentToolButton(ToolSwitch& tools, HWND button) {
    if (!button || button == tools.currentToolButton) {
        return;
    }
    if (tools.currentToolButton && IsWindow(tools.currentToolButton)) {
        InvertWindow(tools.currentToolButton);
    }
    tools.currentToolButton = button;
    InvertWindow(button);
}

void SelectDrawTool(ToolSwitch& tools, SelectionList& selection, int oldTool, int newTool) {
    Load(tools);
    // The kind is read before LeaveModes, which sends a message to the canvas and so runs other
    // code; the test for keeping the selection needs the kind from before the switch.
    const WORD kind = selection.kind;
    LeaveModes(tools, selection, 0);
    if (newTool == TOOL_ZOOM_AREA) {
        tools.previousTool = TOOL_ZOOM_AREA;
        SetCanvasCursor(tools, tools.cursorZoom);
    } else if (newTool == TOOL_SELECTOR) {
        tools.previousTool = IDM_BLOCK_SELECT;
    }
    const DrawingObject* only = selection.GetFirst();
    const bool keep = kind == SELECTION_ONE && only &&
                      (only->kind == KIND_TEXT || only->kind == KIND_TEXT_BLOCK) &&
                      IsTextTool(newTool);
    if (!keep) {
        selection.Clear();
    }
    // This has to come after LeaveModes, which has just set the arrow cursor.
    if (IsTextTool(newTool)) {
        tools.textOpen = 0;
        SetCanvasCursor(tools, tools.cursorIBeam);
    }
    if (IsDrawTool(oldTool)) {
        CheckItem(tools.menu, oldTool, false);
    }
    // Going from the Selector (400) to Line (409) saves 400; going back from 409 to 400 saves 409.
    // Leaving for table mode (0) saves the old tool as well.
    tools.savedTool =
        WORD(newTool > TOOL_SELECTOR && IsDrawTool(newTool) ? TOOL_SELECTOR : oldTool);
    if (IsDrawTool(newTool)) {
        // IsDrawTool has limited the number to 400 through 417, so the index stays within 0 to 17.
        // An empty slot is skipped and the switch goes on without a button.
        HWND button = tools.buttons[newTool - TOOL_SELECTOR];
        if (button && button != tools.currentToolButton) {
            MakeCurrentToolButton(tools, button);
            // The button answers WM_USER with MakeCurrentToolButton, which returns at once because
            // the line above has already made it current in the active switch.
            SendMessage(button, WM_USER, 0, 0);
        }
        CheckItem(tools.menu, newTool, true);
    }
    // The word changes this late because LeaveModes reads the old tool to know whether a text must
    // be closed. Store then hands the finished words back.
    tools.currentTool = WORD(newTool);
    Store(tools);
}

namespace {

// The program's one tool switch and where its selection is, which the buttons act on, and the
// BUTTON class's own procedure that the subclass hands everything else to.
ToolSwitch* activeTools = nullptr;
std::function<SelectionList*()> activeSelection;
LONG buttonProc = 0;

// buttonProc is zero until CreateToolButtons has subclassed its first button; the default
// procedure stands in until then.
LRESULT CallButton(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return buttonProc ? CallWindowProc(buttonProc, window, message, wParam, lParam)
                      : DefWindowProc(window, message, wParam, lParam);
}

// The control id is the tool's command number, so the window itself says which icon to draw.
void PaintIcon(HWND window, bool pressed) {
    RECT client;
    GetClientRect(window, &client);
    HDC dc = GetDC(window);
    PaintToolIcon(dc, client, GetDlgCtrlID(window), pressed);
    ReleaseDC(window, dc);
}

// The face as the BUTTON procedure paints it, the icon, and the inversion of the current button.
void Repaint(HWND window) {
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
}

}  // namespace

// The pointer is kept, not a copy, so the ToolSwitch must outlive the buttons' use of it or be
// replaced here first. The selection is asked for at the time of a click and may differ between
// clicks.
void UseToolSwitch(ToolSwitch* tools, std::function<SelectionList*()> selection) {
    activeTools = tools;
    activeSelection = std::move(selection);
}

void UseToolSwitch(ToolSwitch* tools, SelectionList* selection) {
    UseToolSwitch(tools, selection
                             ? std::function<SelectionList*()>([selection] { return selection; })
                             : std::function<SelectionList*()>());
}

LRESULT KRV_DRAW_WNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            // Pressed while the BUTTON procedure shows the press (its highlight state).
            constexpr LRESULT highlighted = 0x0004;
            const bool pressed = (CallButton(window, BM_GETSTATE, 0, 0) & highlighted) != 0;
            // The BUTTON procedure paints the whole face, so the icon and the inversion have to
            // follow it; painted earlier, they would be covered.
            CallButton(window, message, wParam, lParam);
            PaintIcon(window, pressed);
            if (activeTools && activeTools->currentToolButton == window) {
                InvertWindow(window);
            }
            return 0;
        }
        case WM_KEYDOWN:
            // A key goes on to the BUTTON procedure when keyDown answers nonzero. With a zero
            // answer or no handler it stops here, which keeps keys such as space from pressing the
            // button.
            if (activeTools && activeTools->keyDown && activeTools->keyDown(int(wParam))) {
                return CallButton(window, message, wParam, lParam);
            }
            return 0;
        case WM_KEYUP:
            if (activeTools && activeTools->keyUp) {
                activeTools->keyUp(int(wParam));
            }
            return 0;
        case WM_CHAR:
            if (activeTools && activeTools->character) {
                activeTools->character(int(wParam));
            }
            return 0;
        // A double click counts as another press, so quick clicks are not lost. The capture brings
        // the release to this button even when the pointer has left it.
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            SetCapture(window);
            CallButton(window, message, wParam, lParam);
            PaintIcon(window, true);
            return 0;
        case WM_LBUTTONUP: {
            ReleaseCapture();
            // The BUTTON procedure lets go of its press without a click: the pointer leaves the
            // button first, so no BN_CLICKED reaches the frame and the tool switches once.
            CallButton(window, WM_MOUSEMOVE, 0, MAKELPARAM(WORD(-1), WORD(-1)));
            CallButton(window, WM_LBUTTONUP, wParam, MAKELPARAM(WORD(-1), WORD(-1)));
            // The selection is fetched now, and without one no tool is switched. The canvas's
            // gesture ends before the switch, while the old tool is still current.
            SelectionList* selection = activeSelection ? activeSelection() : nullptr;
            if (activeTools && selection) {
                if (activeTools->endGesture) {
                    activeTools->endGesture();
                }
                if (activeTools->select) {
                    activeTools->select(GetDlgCtrlID(window));
                } else {
                    SelectDrawTool(*activeTools, *selection, activeTools->currentTool,
                                   GetDlgCtrlID(window));
                }
            }
            Repaint(window);
            return 0;
        }
        case WM_USER:
            if (activeTools) {
                MakeCurrentToolButton(*activeTools, window);
            }
            return 0;
        default:
            return CallButton(window, message, wParam, lParam);
    }
}

// Button i sits `i * size` pixels below the first and has id 400 + i: with size 32 the third is at
// y + 64 with id 402.
BOOL CreateToolButtons(ToolSwitch& tools, HWND parent, HINSTANCE instance, int x, int y, int size) {
    for (int i = 0; i < TOOL_COUNT; ++i) {
        HWND button = CreateWindow("BUTTON", "", WS_CHILD | WS_VISIBLE, x, y + i * size, size, size,
                                   parent, HMENU(DWORD(TOOL_SELECTOR + i)), instance, nullptr);
        if (button) {
            const LONG own = SetWindowLong(button, GWL_WNDPROC, WndProcToLong(KRV_DRAW_WNDPROC));
            // The buttons come from one window class and so share their first procedure; keeping
            // it once serves them all.
            if (!buttonProc) {
                buttonProc = own;
            }
        }
        tools.buttons[i] = button;
        if (!button) {
            // On failure the buttons before this one are destroyed and their slots cleared, so no
            // slot names a destroyed window.
            for (int k = 0; k < i; ++k) {
                DestroyWindow(tools.buttons[k]);
                tools.buttons[k] = HWND();
            }
            return 0;
        }
    }
    return 1;
}
