/*
 * Paints an icon in a window that works like a modal dialog, around one shared state object that
 * lives from just before the window is created until Quit. OpenIconEditor makes the state first,
 * because WM_CREATE already stores handles in it, then adds the pixel window and has the table's
 * icon loaded. Mouse messages of the pixel window go through OnMove and OnButtonUp to PaintStroke,
 * which changes the pixel array and draws the same cells on the screen, while WM_PAINT redraws
 * from the array. Menu commands and the colour buttons set the pen, the colours and the grid. The
 * table keeps its old icon until Save turns the array into a DIB.
 */
#include "app/iconedit.h"

#include <algorithm>
#include <memory>

#include "app/dialogs.h"
#include "app/palettes.h"
#include "app/shell.h"
#include "data/tablebuild.h"
#include "draw/dib.h"
#include "resources/korva_ids.h"

namespace {

// The order must match the colour menu ids counted from IDM_ICON_RED, since an index here is the
// id minus that base.
constexpr COLORREF COLORS[ICON_COLOR_COUNT] = {
    RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(0, 0, 255),     RGB(255, 255, 0),
    RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255), RGB(0, 0, 0)};

// Non-null means that an editor is open or being opened. The window procedures test it first,
// because messages can also come when there is no state.
std::unique_ptr<IconEditorState> state;

// The casts keep the sign of each half: with the mouse captured, a point 5 pixels left of the
// window arrives as 0xFFFB and must become -5, not 65531.
POINT PointOf(LPARAM lParam) {
    return {static_cast<std::int16_t>(LOWORD(static_cast<DWORD>(lParam))),
            static_cast<std::int16_t>(HIWORD(static_cast<DWORD>(lParam)))};
}

void FillWith(HDC dc, const RECT& r, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// The cell under a point of the pixel window; false outside the 32 x 32 cells (no position
// left of or above the window wraps round into a cell).
bool CellAt(POINT p, int& row, int& column) {
    // Tested before the division, which rounds towards zero: -5 / 8 is 0 and would pass for the
    // first cell. At the other end 255 / 8 is 31, the last cell, and 256 / 8 is 32, which the
    // return rejects.
    if (p.x < 0 || p.y < 0) {
        return false;
    }
    row = p.y / ICON_CELL;
    column = p.x / ICON_CELL;
    return row < ICON_SIZE && column < ICON_SIZE;
}

// The span of cells the pen covers around one cell, cut off at the icon's edge; it serves columns
// as well as rows. With penSize 2, cell 10 gives 8 to 12 and cell 0 gives 0 to 2.
void SquareRows(int row, int& first, int& last) {
    first = std::max(row - state->penSize, 0);
    last = std::min(row + state->penSize, ICON_SIZE - 1);
}

void PaintCell(HDC dc, int row, int column, COLORREF color) {
    // With the grid on, a cell leaves out its left and top pixel line, where PaintPixels draws the
    // grid, so painting does not wipe the lines. Column 3 fills x 25 to 31 and spares the line at
    // 24. Column 0 and row 0 have no line before them and are filled whole.
    const int inset = state->grid ? 1 : 0;
    RECT r{static_cast<std::int16_t>(column * ICON_CELL + (column > 0 ? inset : 0)),
           static_cast<std::int16_t>(row * ICON_CELL + (row > 0 ? inset : 0)),
           static_cast<std::int16_t>(column * ICON_CELL + ICON_CELL),
           static_cast<std::int16_t>(row * ICON_CELL + ICON_CELL)};
    FillWith(dc, r, color);
}

// Paints the cells from firstRow to lastRow and firstColumn to lastColumn, which the caller must
// have set. Array, pixel window and sample are updated together, so no repaint is needed after a
// stroke.
void PaintStroke(bool left) {
    const COLORREF color = IconColor(left ? state->leftColor : state->rightColor);
    HDC cells = GetDC(state->pixelWindow);
    HDC sample = GetDC(state->editor);
    for (int row = state->firstRow; row <= state->lastRow; ++row) {
        for (int column = state->firstColumn; column <= state->lastColumn; ++column) {
            state->Pixel(row, column) = color;
            PaintCell(cells, row, column, color);
            // The sample frame is 64 pixels wide and high, so an offset of 16 centres the 32 x 32
            // picture in it. PaintEditor uses the same offset.
            SetPixel(sample, state->sample.left + 16 + column, state->sample.top + 16 + row, color);
        }
    }
    ReleaseDC(state->editor, sample);
    ReleaseDC(state->pixelWindow, cells);
}

void SetStrokeAround(int row, int column) {
    SquareRows(row, state->firstRow, state->lastRow);
    SquareRows(column, state->firstColumn, state->lastColumn);
}

// Extends a stroke while one button is held. The first move of a stroke paints at once; later ones
// paint only when the mouse leaves the square painted last.
void OnMove(WPARAM keys, POINT p) {
    // An exact comparison, not a bit test: MK_LBUTTON together with another key or button flag
    // must not count as the left button.
    const bool left = keys == MK_LBUTTON;
    if (!state->buttonDown || (keys != MK_LBUTTON && keys != MK_RBUTTON)) {
        return;  // both buttons, or Shift or Control with one, paint nothing
    }
    int row = 0, column = 0;
    if (!CellAt(p, row, column)) {
        return;
    }
    if (!state->moved) {
        state->moved = true;
        SetStrokeAround(row, column);
        PaintStroke(left);
        return;
    }
    // These compare the new cell with the square painted last, not with the stroke's start.
    const bool inRows = row >= state->firstRow && row <= state->lastRow;
    const bool inColumns = column >= state->firstColumn && column <= state->lastColumn;
    if (inRows && inColumns) {
        return;
    }
    // The first cell outside the square fixes the direction. With a one-cell pen at row 10, column
    // 10, a move to row 10, column 11 keeps the rows (2) and a move to row 11, column 10 keeps the
    // columns (3). A diagonal step to row 11, column 11 paints nothing and leaves the choice open.
    if (state->straight == 1) {
        if (inRows) {
            state->straight = 2;
        } else if (inColumns) {
            state->straight = 3;
        } else {
            return;  // waiting for a horizontal or vertical direction
        }
    }
    // Only the free direction follows the mouse. With the rows kept at 10, a mouse at row 12,
    // column 14 paints row 10, column 14.
    if (state->straight == 2) {
        SquareRows(column, state->firstColumn, state->lastColumn);
    } else if (state->straight == 3) {
        SquareRows(row, state->firstRow, state->lastRow);
    } else {
        SetStrokeAround(row, column);
    }
    PaintStroke(left);
}

// Ends the stroke. A click without a move has painted nothing yet, so its square is painted here;
// after a drag the cells are already done. The button comes from the message, as the key flags no
// longer hold the released button.
void OnButtonUp(bool left, POINT p) {
    ReleaseCapture();
    if (!state->buttonDown) {
        return;
    }
    state->buttonDown = false;
    // The direction belongs to one stroke: straight drawing goes back to armed, so the next stroke
    // chooses its own.
    if (state->straight >= 2) {
        state->straight = 1;
    }
    if (state->moved) {
        state->moved = false;
        return;
    }
    int row = 0, column = 0;
    if (CellAt(p, row, column)) {
        SetStrokeAround(row, column);
        PaintStroke(left);
    }
}

void PaintPixels(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    for (int row = 0; row < ICON_SIZE; ++row) {
        for (int column = 0; column < ICON_SIZE; ++column) {
            RECT r{static_cast<std::int16_t>(column * ICON_CELL),
                   static_cast<std::int16_t>(row * ICON_CELL),
                   static_cast<std::int16_t>(column * ICON_CELL + ICON_CELL),
                   static_cast<std::int16_t>(row * ICON_CELL + ICON_CELL)};
            FillWith(dc, r, state->Pixel(row, column));
        }
    }
    if (state->grid) {
        HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
        // The lines start at 1, so none lies on the left or top edge; PaintCell relies on this
        // when it insets cells.
        for (int i = 1; i < ICON_SIZE; ++i) {
            MoveTo(dc, i * ICON_CELL, 0);
            LineTo(dc, i * ICON_CELL, ICON_CELL * ICON_SIZE);
            MoveTo(dc, 0, i * ICON_CELL);
            LineTo(dc, ICON_CELL * ICON_SIZE, i * ICON_CELL);
        }
        SelectObject(dc, old);
    }
    EndPaint(hwnd, &ps);
}

void PaintEditor(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN));
    // The null brush makes Rectangle draw only the frame, leaving the inside to the background and
    // the pixels set below.
    HGDIOBJ brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    const RECT& s = state->sample;
    Rectangle(dc, s.left, s.top, s.right, s.bottom);
    SelectObject(dc, brush);
    SelectObject(dc, pen);
    for (int row = 0; row < ICON_SIZE; ++row) {
        for (int column = 0; column < ICON_SIZE; ++column) {
            SetPixel(dc, s.left + 16 + column, s.top + 16 + row, state->Pixel(row, column));
        }
    }
    SetBkMode(dc, TRANSPARENT);
    TextOut(dc, 276, 216, "Color Palette for Mouse Buttons", 31);
    TextOut(dc, 276, 151, "Mouse buttons", 13);
    TextOut(dc, 276, 166, "Left -  Right", 13);
    EndPaint(hwnd, &ps);
}

// A null icon or one that cannot be read causes no repaint. Both windows are invalidated because
// each shows the pixels in its own way. The pixel window must exist by then.
void Load(HGLOBAL icon) {
    if (icon && DibToPixels(icon, ICON_SIZE, ICON_SIZE, state->pixels.data())) {
        InvalidateRect(state->pixelWindow, nullptr, TRUE);
        InvalidateRect(state->editor, &state->sample, TRUE);
    }
}

void Clear() {
    state->pixels.fill(RGB(255, 255, 255));
    InvalidateRect(state->pixelWindow, nullptr, TRUE);
    InvalidateRect(state->editor, &state->sample, TRUE);
}

// The pixels as the table's icon; a DIB that cannot be made leaves the old icon.
void Save() {
    HGLOBAL icon = DibFromPixels(state->pixels.data(), ICON_SIZE, ICON_SIZE);
    if (!icon || !state->table) {
        return;
    }
    SetTableIcon(state->table, icon, true);
    if (state->table->document) {
        state->table->document->TableSymbolReplaced(state->table);
    }
}

// Closes the editor and undoes the disabling done in CreateEditor. The state is freed only after
// DestroyWindow, which sends messages to the window procedures while it runs. Callers must not
// touch the state afterwards.
void Quit() {
    HWND editor = state->editor;
    state->editor = HWND{};
    if (editor) {
        DestroyWindow(editor);
    }
    state.reset();
    EnableToolWindows(TRUE);
    EnableWindow(Wnd->frameWindow, TRUE);
    EnableWindow(Wnd->canvasWindow, TRUE);
}

// Moves the check mark within a group of menu items. The reference is to the state's colorItem or
// sizeItem, so the new item is remembered as the one to uncheck next time.
void MoveCheck(HWND hwnd, WORD& checked, int item) {
    HMENU menu = GetMenu(hwnd);
    CheckMenuItem(menu, checked, MF_BYCOMMAND | MF_UNCHECKED);
    checked = static_cast<WORD>(item);
    CheckMenuItem(menu, checked, MF_BYCOMMAND | MF_CHECKED);
}

void SetGrid(HWND hwnd, bool on) {
    // Choosing the setting already in force does nothing, which saves a full repaint of the pixel
    // window.
    if ((state->grid != 0) == on) {
        return;
    }
    state->grid = on ? 1 : 0;
    InvalidateRect(state->pixelWindow, nullptr, TRUE);
    HMENU menu = GetMenu(hwnd);
    const int now = on ? IDM_ICON_GRID_ON : IDM_ICON_GRID_OFF;
    const int other = on ? IDM_ICON_GRID_OFF : IDM_ICON_GRID_ON;
    CheckMenuItem(menu, now, MF_BYCOMMAND | MF_CHECKED);
    EnableMenuItem(menu, now, MF_BYCOMMAND | MF_GRAYED);
    CheckMenuItem(menu, other, MF_BYCOMMAND | MF_UNCHECKED);
    EnableMenuItem(menu, other, MF_BYCOMMAND | MF_ENABLED);
}

void EditorCommand(HWND hwnd, int id) {
    switch (id) {
        case IDM_ICON_CLEAR:
            Clear();
            break;
        case IDM_ICON_RESTORE:
            // Goes back to the icon the table holds now, dropping the strokes made since; without
            // a table the null handle changes nothing.
            Load(state->table ? state->table->icon : HGLOBAL{});
            break;
        case IDM_ICON_SAVE:
            Save();
            // Quit frees the state, so nothing after it in this command may use it.
            Quit();
            break;
        case IDM_ICON_QUIT:
            Quit();
            break;
        case IDM_ICON_GRID_ON:
        case IDM_ICON_GRID_OFF:
            SetGrid(hwnd, id == IDM_ICON_GRID_ON);
            break;
        case IDM_ICON_DRAW_STRAIGHT:
            // Any non-zero value, also a direction already chosen, switches to off; off switches
            // to armed.
            state->straight = state->straight == 0 ? 1 : 0;
            CheckMenuItem(GetMenu(hwnd), IDM_ICON_DRAW_STRAIGHT,
                          MF_BYCOMMAND | (state->straight ? MF_CHECKED : MF_UNCHECKED));
            break;
        default:
            if (id >= IDM_ICON_SIZE_SMALL && id <= IDM_ICON_SIZE_X_LARGE) {
                // The menu ids run in order of size, so the distance from the smallest is the pen
                // size: the third item gives 2, a square of 5 cells.
                state->penSize = static_cast<BYTE>(id - IDM_ICON_SIZE_SMALL);
                MoveCheck(hwnd, state->sizeItem, id);
            } else if (id >= IDM_ICON_RED && id <= IDM_ICON_BLACK) {
                state->leftColor = id - IDM_ICON_RED;
                MoveCheck(hwnd, state->colorItem, id);
                InvalidateRect(state->pairButton, nullptr, TRUE);
            }
            break;
    }
}

HWND MakeChild(const char* className, HWND parent, int id, int x, int y, int width, int height,
               DWORD style) {
    // For a child window the menu argument carries its id, which GetDlgCtrlID reads back in
    // KRV_COLBUTTON_WNDPROC.
    return CreateWindow(className, "", style, x, y, width, height, parent,
                        HMENU(static_cast<DWORD>(id)), App->instance, nullptr);
}

// Runs during WM_CREATE, before CreateWindow has returned to OpenIconEditor. The pixel window does
// not exist yet, so nothing here may use it.
void CreateEditor(HWND hwnd) {
    state->editor = hwnd;
    state->pixels.fill(RGB(255, 255, 255));
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    const int x = ICON_CELL * ICON_SIZE + 20;
    state->paletteButton = MakeChild("ColButton", hwnd, ICON_PALETTE_BUTTON, x,
                                     ICON_CELL * ICON_SIZE - 20, 224, 24, style);
    state->pairButton = MakeChild("ColButton", hwnd, ICON_PAIR_BUTTON, x,
                                  ICON_CELL * ICON_SIZE - 70, 80, 24, style);
    // Disabling the tool windows, the frame and the canvas keeps the user in the editor; Quit must
    // enable the same three again.
    EnableToolWindows(FALSE);
    EnableWindow(Wnd->frameWindow, FALSE);
    EnableWindow(Wnd->canvasWindow, FALSE);
}

int ColorIndexAt(HWND button, int x) {
    RECT r{};
    GetClientRect(button, &r);
    // At least 1, so a very narrow button cannot cause a division by zero. The palette button is
    // made 224 wide, giving 28 a colour: x 60 is index 2. The clamp catches pixels left over at
    // the right end.
    const int width = std::max(r.right / ICON_COLOR_COUNT, 1);
    return std::clamp(x / width, 0, ICON_COLOR_COUNT - 1);
}

}  // namespace

COLORREF IconColor(int index) {
    return index >= 0 && index < ICON_COLOR_COUNT ? COLORS[index] : RGB(0, 0, 0);
}

IconEditorState* IconEditor() {
    return state.get();
}

int OpenIconEditor(HWND, KceTable* table) {
    if (state) {
        return 0;
    }
    state = std::make_unique<IconEditorState>();
    // The pointer is kept until Quit and used again by Restore and Save, so the table must outlive
    // the editor. It may be null, and then the editor starts white.
    state->table = table;
    RECT client{};
    GetClientRect(Wnd->canvasWindow, &client);
    POINT origin{0, 0};
    ClientToScreen(Wnd->canvasWindow, &origin);
    HWND editor = CreateWindow("KRV_ICONEDIT", "Object Palette - Icon Editor",
                               WS_POPUPWINDOW | WS_DLGFRAME | WS_THICKFRAME | WS_MAXIMIZEBOX,
                               origin.x, origin.y, client.right, client.bottom, Wnd->canvasWindow,
                               HMENU{}, App->instance, nullptr);
    if (!editor || !state) {
        state.reset();
        return 0;
    }
    ShowWindow(editor, SW_SHOWNORMAL);
    state->pixelWindow =
        MakeChild("KRV_IE_PIXEL", editor, 0, 0, 0, ICON_PIXEL_WINDOW, ICON_PIXEL_WINDOW,
                  WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_BORDER);
    // Sent last, because loading invalidates the pixel window. The handle only tells whether there
    // is an icon; the window procedure takes the icon itself from the table.
    SendMessage(editor, WM_USER, reinterpret_cast<WPARAM>(table ? table->icon.value : 0), 0);
    return 1;
}

LRESULT KRV_IE_WNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // While the editor handle is still null, messages are let through, so that WM_CREATE can store
    // it; from then on only that window is served.
    if (!state || (state->editor && state->editor != hwnd)) {
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    switch (message) {
        case WM_CREATE:
            CreateEditor(hwnd);
            return 0;
        case WM_USER:
            if (wParam && state->table) {
                Load(state->table->icon);
            }
            return 0;
        case WM_PAINT:
            PaintEditor(hwnd);
            return 0;
        case WM_CLOSE:
            if (MessageBox(hwnd, "Save Changes To Icon?", "Modify Object Icon ?", MB_YESNO) ==
                IDYES) {
                Save();
            }
            // Reached for either answer: No drops the changes, and there is no way to stay in the
            // editor. Quit destroys the window, so DefWindowProc must not see this message.
            Quit();
            return 0;
        case WM_COMMAND:
            EditorCommand(hwnd, LOWORD(wParam));
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

LRESULT KRV_IE_PIXEL_WNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!state) {
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    switch (message) {
        case WM_PAINT:
            PaintPixels(hwnd);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            // With the capture the button-up arrives even when the mouse has left the window, so a
            // stroke cannot stay open.
            SetCapture(hwnd);
            state->buttonDown = true;
            return 0;
        case WM_MOUSEMOVE:
            OnMove(wParam, PointOf(lParam));
            return 0;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
            OnButtonUp(message == WM_LBUTTONUP, PointOf(lParam));
            return 0;
        case WM_USER:
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

LRESULT KRV_COLBUTTON_WNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const int id = GetDlgCtrlID(hwnd);
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            RECT r{};
            GetClientRect(hwnd, &r);
            if (id == ICON_PALETTE_BUTTON) {
                PaintColorSwatches(dc, r.bottom, r.right / ICON_COLOR_COUNT);
            } else if (state) {
                const std::int16_t half = static_cast<std::int16_t>(r.right / 2);
                FillWith(dc, RECT{0, 0, half, r.bottom}, IconColor(state->leftColor));
                FillWith(dc, RECT{half, 0, r.right, r.bottom}, IconColor(state->rightColor));
            }
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_LBUTTONDOWN:
            // A left click goes to the editor as the matching colour menu command, so the menu's
            // check mark moves too. The right colour has no menu item and is set directly below.
            if (id == ICON_PALETTE_BUTTON) {
                SendMessage(
                    GetParent(hwnd), WM_COMMAND,
                    static_cast<WPARAM>(IDM_ICON_RED + ColorIndexAt(hwnd, PointOf(lParam).x)), 0);
            }
            return 0;
        case WM_RBUTTONDOWN:
            if (id == ICON_PALETTE_BUTTON && state) {
                state->rightColor = ColorIndexAt(hwnd, PointOf(lParam).x);
                InvalidateRect(state->pairButton, nullptr, TRUE);
            }
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// Must run before OpenIconEditor, which creates windows of all three classes by name.
void RegisterIconEditClasses(HINSTANCE instance) {
    struct Class {
        const char* name;
        WNDPROC proc;
        const char* menu;
    };
    const Class classes[] = {{"KRV_ICONEDIT", KRV_IE_WNDPROC, "KRV_Icon_Edit"},
                             {"KRV_IE_PIXEL", KRV_IE_PIXEL_WNDPROC, nullptr},
                             {"ColButton", KRV_COLBUTTON_WNDPROC, nullptr}};
    for (const Class& c : classes) {
        WNDCLASS wc{};
        wc.lpfnWndProc = c.proc;
        wc.hInstance = instance;
        wc.hCursor = LoadCursor(HINSTANCE{}, IDC_ARROW);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszMenuName = c.menu;
        wc.lpszClassName = c.name;
        RegisterClass(&wc);
    }
}
