/*
 * Exercises the switch between drawing tools by calling SelectDrawTool and EndToolModes directly,
 * and once through mouse clicks on real tool buttons. Each switch is judged by what it leaves
 * behind in the shared ToolSwitch and SelectionList: menu checks, canvas cursor, current, previous
 * and saved tool, and which objects stay selected. The click test hooks both objects up with
 * UseToolSwitch before the first click and unhooks them before the parent window goes. The last
 * test needs no switch and compares tool icons painted on memory bitmaps.
 */
#include <gtest/gtest.h>

#include "draw/tests/shapes.h"
#include "draw/toolbox.h"
#include "resources/korva_ids.h"

#include <win16/testing.h>

#include <cstdlib>

namespace {

// The tool switch over a Draw menu with every tool and Block Select, and a canvas window.
class ToolBoxTest : public ::testing::Test {
  protected:
    ToolBoxTest() {
        win16::testing::ResetKernel();
        win16::testing::ResetDesktop();
        tools.menu = CreateMenu();
        // Tool numbers run without gaps and double as menu item IDs, so a tool constant can be
        // passed straight to Checked.
        for (int id = TOOL_SELECTOR; id <= TOOL_TEXT_BLOCKS; ++id) {
            AppendMenu(tools.menu, MF_STRING, UINT(id), "tool");
        }
        AppendMenu(tools.menu, MF_STRING, IDM_BLOCK_SELECT, "Block Select");
        // Three different system cursors, so comparing handles tells which one a switch chose.
        tools.cursorArrow = LoadCursor(HINSTANCE(), IDC_ARROW);
        tools.cursorIBeam = LoadCursor(HINSTANCE(), IDC_IBEAM);
        tools.cursorZoom = LoadCursor(HINSTANCE(), IDC_CROSS);
        tools.savedTool = TOOL_SELECTOR;
    }
    ~ToolBoxTest() override { DestroyMenu(tools.menu); }

    // Ask only for items the constructor appended: GetMenuState returns -1 for an unknown ID,
    // which has the MF_CHECKED bit set and would read as checked.
    bool Checked(int item) const {
        return (GetMenuState(tools.menu, UINT(item), MF_BYCOMMAND) & MF_CHECKED) != 0;
    }
    // Esc: back to the saved tool.
    void Escape() { SelectDrawTool(tools, selection, tools.currentTool, tools.savedTool); }

    ToolSwitch tools;
    SelectionList selection;
    Shapes shapes;
};

TEST_F(ToolBoxTest, EscapeAlternatesBetweenTheSelectorAndTheLastTool) {
    SelectDrawTool(tools, selection, TOOL_SELECTOR, TOOL_LINE);
    EXPECT_EQ(tools.currentTool, TOOL_LINE);
    EXPECT_TRUE(Checked(TOOL_LINE));
    Escape();
    EXPECT_EQ(tools.currentTool, TOOL_SELECTOR);
    EXPECT_FALSE(Checked(TOOL_LINE));
    EXPECT_TRUE(Checked(TOOL_SELECTOR));
    // Going back to the Selector leaves Block Select as the previous tool, not Line; it is
    // savedTool that brings Line back on the next Esc.
    EXPECT_EQ(tools.previousTool, IDM_BLOCK_SELECT);
    Escape();
    EXPECT_EQ(tools.currentTool, TOOL_LINE);
    Escape();
    EXPECT_EQ(tools.currentTool, TOOL_SELECTOR);
}

// Three cases: a lone text survives the switch to a text tool, a rectangle is deselected by the
// same switch, and leaving the text tool for Rectangle deselects even a text.
TEST_F(ToolBoxTest, TextToolsKeepOneSelectedTextOnly) {
    DrawingObject& text = shapes.Make(KIND_TEXT, {10, 10, 50, 20});
    DrawingObject& box = shapes.Make(KIND_RECTANGLE, {10, 10, 50, 20});
    selection.Add(&text);
    SelectDrawTool(tools, selection, TOOL_SELECTOR, TOOL_TEXT_BLOCKS);
    EXPECT_TRUE(selection.IsSelected(&text));
    EXPECT_EQ(tools.canvasCursor, tools.cursorIBeam);
    selection.Clear();
    selection.Add(&box);
    // The tool being left is an argument, so this case again starts from the Selector although
    // Text Blocks was chosen just before.
    SelectDrawTool(tools, selection, TOOL_SELECTOR, TOOL_TEXT_BLOCKS);
    EXPECT_EQ(selection.GetLength(), 0u);
    selection.Add(&text);
    SelectDrawTool(tools, selection, TOOL_TEXT_BLOCKS, TOOL_RECTANGLE);
    EXPECT_EQ(selection.GetLength(), 0u);
    EXPECT_EQ(tools.canvasCursor, tools.cursorArrow);
}

TEST_F(ToolBoxTest, ZoomAreaIsCheckedWithItsCursorUntilTheNextSwitch) {
    SelectDrawTool(tools, selection, TOOL_SELECTOR, TOOL_ZOOM_AREA);
    EXPECT_TRUE(Checked(IDM_ZOOM_AREA));
    EXPECT_EQ(tools.previousTool, TOOL_ZOOM_AREA);
    EXPECT_EQ(tools.canvasCursor, tools.cursorZoom);
    SelectDrawTool(tools, selection, TOOL_ZOOM_AREA, TOOL_SELECTOR);
    EXPECT_FALSE(Checked(IDM_ZOOM_AREA));
    EXPECT_EQ(tools.canvasCursor, tools.cursorArrow);
    // After Zoom Area, too, Esc goes back to the Selector's saved tool.
    EXPECT_EQ(tools.savedTool, TOOL_ZOOM_AREA);
}

TEST_F(ToolBoxTest, TableModeDropsTheToolAndItsButton) {
    int gestures = 0;
    // The callback counts in a local variable, so it must not run after the test body ends.
    tools.endGesture = [&] { ++gestures; };
    SelectDrawTool(tools, selection, TOOL_SELECTOR, TOOL_PIE);
    EndToolModes(tools, selection, SELECTION_TABLE);
    EXPECT_EQ(gestures, 1);
    EXPECT_EQ(selection.kind, SELECTION_TABLE);
    // No button window here: the tool stays until one is set.
    EXPECT_EQ(tools.currentTool, TOOL_PIE);

    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "ToolButtonTest";
    ASSERT_TRUE(RegisterClass(&wc));
    HWND button = CreateWindow("ToolButtonTest", "", WS_VISIBLE | WS_POPUP, 0, 0, 30, 30, HWND(),
                               HMENU(), HINSTANCE(), nullptr);
    ASSERT_TRUE(button);
    // The buttons array is indexed by distance from the Selector, the first tool.
    tools.buttons[TOOL_PIE - TOOL_SELECTOR] = button;
    // Choosing Pie again makes the switch pick up the new button as currentToolButton, which
    // EndToolModes needs before it drops the tool.
    SelectDrawTool(tools, selection, TOOL_PIE, TOOL_PIE);
    EXPECT_EQ(tools.currentToolButton, button);
    EndToolModes(tools, selection, SELECTION_NO_OBJECTS);
    // Zero stands for no tool at all; Pie moves to savedTool.
    EXPECT_EQ(tools.currentTool, 0);
    EXPECT_EQ(tools.savedTool, TOOL_PIE);
    EXPECT_EQ(tools.currentToolButton, HWND());
    EXPECT_FALSE(Checked(TOOL_PIE));
}

// A global because a window procedure is a plain function and cannot capture a test's local
// counter.
int parentCommands = 0;  // WM_COMMAND (BN_CLICKED) reaching the buttons' parent

LRESULT ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        ++parentCommands;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

// The buttons in a parent window of the test: pressing one shows its icon pressed, releasing it
// ends the gesture and switches to its tool.
TEST_F(ToolBoxTest, ClickingAButtonSwitchesToItsTool) {
    using namespace win16::testing;
    WNDCLASS wc{};
    wc.lpfnWndProc = ParentProc;
    wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "ToolBoxParent";
    ASSERT_TRUE(RegisterClass(&wc));
    HWND parent = CreateWindow("ToolBoxParent", "Tools", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                               200, 500, HWND(), HMENU(), HINSTANCE(), nullptr);
    ASSERT_TRUE(CreateToolButtons(tools, parent, HINSTANCE(), 0, 0, 24));
    int gestures = 0;
    tools.endGesture = [&] { ++gestures; };
    UseToolSwitch(&tools, &selection);
    // Lets pending messages, painting among them, run before pixels are read; the same goes after
    // each mouse action.
    RunUntilIdle();

    HWND line = tools.buttons[TOOL_LINE - TOOL_SELECTOR];
    ASSERT_EQ(GetDlgCtrlID(line), TOOL_LINE);
    char className[32] = {};
    GetClassName(line, className, sizeof className);
    EXPECT_STREQ(className, "Button");
    // Counts from here, so that only commands caused by the clicks matter; none is expected, as
    // the switch happens without the parent being told.
    parentCommands = 0;
    // The Line icon runs from (5, 3) to (15, 17), drawn from (2, 2) on: its first pixel.
    EXPECT_EQ(ClientPixel(line, 7, 5), RGB(0, 0, 0));
    EXPECT_EQ(ClientPixel(line, 12, 4), RGB(192, 192, 192));
    MouseDown(ClientPoint(line, 12, 12));
    RunUntilIdle();
    // A pressed icon moves two pixels right and down, so the black pixel from (7, 5) is now at (9,
    // 7).
    EXPECT_EQ(ClientPixel(line, 9, 7), RGB(0, 0, 0));
    EXPECT_NE(ClientPixel(line, 7, 5), RGB(0, 0, 0));
    MouseUp(ClientPoint(line, 12, 12));
    RunUntilIdle();
    // Released, the icon is back in place, and the button, now the current one, shows inverted.
    EXPECT_EQ(ClientPixel(line, 7, 5), RGB(255, 255, 255));
    // The inverse of the grey face: 255 - 192 = 63.
    EXPECT_EQ(ClientPixel(line, 12, 4), RGB(63, 63, 63));
    EXPECT_EQ(parentCommands, 0);
    EXPECT_EQ(tools.currentTool, TOOL_LINE);
    EXPECT_EQ(tools.currentToolButton, line);
    EXPECT_TRUE(Checked(TOOL_LINE));
    EXPECT_EQ(gestures, 1);
    EXPECT_EQ(tools.savedTool, TOOL_SELECTOR);
    // Another button takes the inversion over.
    HWND pie = tools.buttons[TOOL_PIE - TOOL_SELECTOR];
    Click(ClientPoint(pie, 12, 12));
    RunUntilIdle();
    EXPECT_EQ(tools.currentTool, TOOL_PIE);
    EXPECT_EQ(ClientPixel(line, 7, 5), RGB(0, 0, 0));
    EXPECT_EQ(ClientPixel(line, 12, 4), RGB(192, 192, 192));
    // Optional: a picture of the tool box is written only when the environment variable is set.
    if (const char* path = std::getenv("KORVA_TOOLBOX_PNG")) {
        EXPECT_TRUE(SaveWindowPng(parent, path));
    }
    // The switch and selection belong to the fixture and the gesture callback to this body, so
    // they are unhooked while all still exist.
    UseToolSwitch(nullptr, nullptr);
    DestroyWindow(parent);
}

TEST(ToolIcons, EveryToolDrawsAndAPressedIconMovesTwoPixels) {
    const RECT client{0, 0, 32, 30};
    std::string previous;
    for (int tool = TOOL_SELECTOR; tool <= TOOL_TEXT_BLOCKS; ++tool) {
        // Four pixels larger each way than the 32 x 30 client area, so the shifted reads below, up
        // to (33, 31), stay on the bitmap.
        Canvas up(36, 34), down(36, 34);
        PaintToolIcon(up.dc(), client, tool, false);
        PaintToolIcon(down.dc(), client, tool, true);
        const std::string icon = up.picture();
        EXPECT_NE(icon.find('#'), std::string::npos) << tool;
        // Only neighbours in tool order are compared, so this catches a tool that repeats the icon
        // just before it.
        EXPECT_NE(icon, previous) << tool;
        previous = icon;
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 32; ++x) {
                EXPECT_EQ(GetPixel(up.dc(), x, y), GetPixel(down.dc(), x + 2, y + 2))
                    << tool << " at " << x << "," << y;
            }
        }
    }
}

}  // namespace
