// The tool box: the icons of the eighteen tool buttons and the switch between tools and modes
// that the Draw menu, the buttons, Esc, F2, the right mouse button and the end of a zoom all go
// through.
#pragma once

#include "draw/tools.h"

#include <kstore/selection.h>
#include <windows.h>

#include <functional>

inline constexpr int TOOL_COUNT = 18;

inline bool IsDrawTool(int command) {
    return command >= TOOL_SELECTOR && command <= TOOL_TEXT_BLOCKS;
}

// Draws the tool's icon with black lines and no fill into the button's client rectangle; a
// pressed button shows it two pixels further right and down.
void PaintToolIcon(HDC dc, const RECT& client, int tool, bool pressed);

// What the tool switch works on: the frame's menu, the canvas and its cursors, the buttons, and
// the tool words of the window block.
struct ToolSwitch {
    HMENU menu{};
    HWND canvas{};
    HWND buttons[TOOL_COUNT]{};  // index = tool - 400
    HWND currentToolButton{};
    WORD currentTool = TOOL_SELECTOR;  // 0 in table mode
    // The Selector's mode word: 401 while Zoom Area is armed, 358 (Block Select) after the
    // Selector was chosen, 0 after the modes ended.
    WORD previousTool = 0;
    // The tool Esc, F2 and a right-button release go back to.
    WORD savedTool = TOOL_SELECTOR;
    WORD textOpen = 0;
    WORD moveActive = 0;
    HCURSOR cursorArrow{};
    HCURSOR cursorIBeam{};
    HCURSOR cursorZoom{};
    HCURSOR canvasCursor{};
    // The canvas's end of a gesture and the status bar's selection-size field; wired by the
    // program, skipped while empty.
    std::function<void()> endGesture;
    std::function<void()> clearSelectionSize;
    // Where the program keeps these words elsewhere too: `load` copies them in before a switch,
    // `store` copies them back after it. Skipped while empty.
    std::function<void()> load;
    std::function<void()> store;
    // The program's keyboard handlers, which the buttons hand their keys to; a nonzero answer
    // of keyDown lets the BUTTON procedure have the key too.
    std::function<int(int key)> keyDown;
    std::function<void(int key)> keyUp;
    std::function<void(int character)> character;
    // The program's way to the switch (SelectDrawTool with what it keeps around it), which a
    // button's click takes when it is set.
    std::function<void(int tool)> select;
};

// Sets the canvas cursor: remembered, shown now and made the canvas class's cursor.
void SetCanvasCursor(ToolSwitch& tools, HCURSOR cursor);

// Inverts the window's client area.
void InvertWindow(HWND window);

// Leaves the modes: the arrow cursor, Zoom Area and Block Select unchecked, an open text closed.
// Kind 0 or 1 keeps the tool; a selection kind 5 or 6 also ends the gesture, drops the tool
// (its button is inverted back) and sets that selection kind.
void EndToolModes(ToolSwitch& tools, SelectionList& selection, int kind);

// Switches from the old tool (or 0, table mode) to the new one. The selection is kept only when
// one text object is selected and a text tool is chosen. After any drawing tool the saved tool
// becomes the Selector, so Esc after drawing goes back to the Selector and Esc in the Selector
// goes back to the last tool.
void SelectDrawTool(ToolSwitch& tools, SelectionList& selection, int oldTool, int newTool);

// Makes the button the current tool button: the one before is inverted back and this one is
// inverted (the current button always shows inverted). Nothing when it is current already.
void MakeCurrentToolButton(ToolSwitch& tools, HWND button);

// The tool buttons: one child window of the system "BUTTON" class per tool, its id the tool's
// command, subclassed with KRV_DRAW_WNDPROC. A button paints its face and its icon, shows the
// icon pressed while the left button is held on it, and on release ends the canvas's gesture and
// switches to its tool itself (it never sends BN_CLICKED, so a click switches once); WM_USER
// makes it the current tool button. The buttons work on the program's one tool switch and the
// selection `selection` returns at the time of the click.
void UseToolSwitch(ToolSwitch* tools, std::function<SelectionList*()> selection);
void UseToolSwitch(ToolSwitch* tools, SelectionList* selection);
LRESULT KRV_DRAW_WNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Creates the eighteen buttons (visible) in a column of `size` x `size` pixels from (x, y) of
// the parent and stores them in `tools.buttons`; 0 when one cannot be made (those made are
// destroyed).
BOOL CreateToolButtons(ToolSwitch& tools, HWND parent, HINSTANCE instance, int x, int y, int size);
