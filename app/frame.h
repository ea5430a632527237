// The frame window: its messages, the command dispatcher with its table of commands, the menu
// handlers, the menus kept in step with the selection, the keyboard hook and the layout of the
// frame's children.
#pragma once

#include <kstore/drawing.h>
#include <windows.h>

// Where the dispatcher sends a command.
enum class CommandRoute {
    None,
    File,           // 300-309, 315, 316: FileCommand (after ending a typed text)
    Exit,           // 310
    About,          // 311
    Undo,           // 350
    CutClear,       // 351, 354
    Copy,           // 352
    Paste,          // 353
    ClipFormat,     // 355
    PasteLink,      // 357
    BlockSelect,    // 358
    Callback,       // 359, 552, 557, 601-603, 607, 608, 725: the dialog command call-back
    SelectNext,     // 360
    SelectAll,      // 361
    SymbolId,       // 365
    Tool,           // 400-417
    View,           // 420, 450-453, 460 (after ending a typed text), 456-458
    Crosshairs,     // 455
    Redraw,         // 459
    ShowPages,      // 461
    SaveSettings,   // 462
    Graphics,       // 500-505, 507-512
    Array,          // 506
    Data,           // 551, 553-556, 558, 559, 561-563, 565, 777, 1102
    LinkMode,       // 605, 606
    ObjectPalette,  // 650
    Rulers,         // 651
    ToolBox,        // 652
    Snap,           // 653
    Preferences,    // 654
    Grid,           // 655
    SetBasedOn,     // 656
    Help,           // 751-755, 9999
};
CommandRoute RouteOf(int command);
// Whether the command first ends a text that is being typed.
bool EndsTypedText(int command);

// The command call-back through which the dispatcher reaches the dialogs of the data tools
// (select by formula, Based On, formulas, links): the command and, for following a given link
// (607), the link's object, else null. Null until it is set; its commands then do nothing.
using CommandCallback = WORD (*)(WORD command, void* object);
void SetCommandCallback(CommandCallback procedure);
// Hands a command to the call-back; 0 (nothing done) while none is set.
WORD CallCommandCallback(WORD command, void* object);
bool HasCommandCallback();
// Called after File > New (unless cancelled) and after an Open that did not return 0; null
// until it is set.
using NewFileCallback = void (*)();
void SetNewFileCallback(NewFileCallback procedure);

// The crosshair through the pointer on the canvas (Options > Show Crosshairs): whether it is
// shown, and the point it was last drawn at.
extern WORD CrosshairShown;
extern POINT CrosshairPoint;

LRESULT KRV_KORVAMESSAGE(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Ends the gesture, clears the undo record (except for Undo) and runs the command's handler.
// Returns the route taken.
CommandRoute OnCommand(HWND hwnd, UINT message, int command, LPARAM lParam);

int FileCommand(HWND hwnd, UINT message, int command, LPARAM lParam);
int GraphicsCommand(HWND hwnd, UINT message, int command, LPARAM lParam);
int ViewCommand(HWND hwnd, UINT message, int command, LPARAM lParam);

// Sets the items' enabled states from the drawing, the selection and the view history.
void UpdateMenus(HWND hwnd);
// Whether the object is a record, link or formula symbol, or a group or path holding one.
bool HoldsDataSymbols(const DrawingObject* object);
// Overwrites the first characters of the item's text with `word`, keeping the rest.
void SetMenuItemPrefix(HWND window, int item, const char* word);
void ToggleGrid(HWND hwnd);
void ToggleToolBox();
void ToggleRulers();
// Places the tool box, rulers, canvas and status bar in the frame's client area.
void LayoutFrame();

LRESULT KRV_KEYBOARDHOOK(int code, WPARAM key, LPARAM lParam);
int OnKeyDown(HWND canvas, int key);
void OnKeyUp(HWND canvas, int key);
void OnChar(int character);

// Layout metrics of the frame's children.
inline constexpr int TOOL_BOX_WIDTH = 31;
inline constexpr int TOOL_BUTTON_HEIGHT = 25;
inline constexpr int RULER_WIDTH = 30;
inline constexpr int RULER_HEIGHT = 30;
inline constexpr int STATUS_HEIGHT = 20;

// Bits of RulerGridSettings::flags kept here.
inline constexpr BYTE RULERS_SHOWN = 0x08;
inline constexpr BYTE GRID_SHOWN = 0x10;
inline constexpr BYTE TOOL_BOX_SHOWN = 0x20;
// Bits of windowFlags.
inline constexpr WORD WINDOW_TOOL_BOX = 0x01;
inline constexpr WORD WINDOW_RULERS = 0x02;
inline constexpr WORD WINDOW_AUXILIARY = 0x04;
inline constexpr WORD WINDOW_PEN_PALETTE = 0x20;
inline constexpr WORD WINDOW_FONT_PALETTE = 0x40;
inline constexpr WORD WINDOW_COLOR_PALETTE = 0x80;

// Ctrl+Tab: the focus moves to the next of the program's open windows (the frame, then the
// open palettes and the auxiliary window); from the last one, or from a window not in that
// list (a tool button, the canvas), to the frame.
void CycleFocus();
