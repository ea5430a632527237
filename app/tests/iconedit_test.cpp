/*
 * Drives the icon editor through window messages and simulated mouse input, then checks its pixel
 * buffer, its menu and the icon stored on the table. Every test starts with a fresh table and must
 * call Open() before the cell and command helpers, because they dereference IconEditor(), which is
 * null while no editor is open. Painting changes only the editor's own pixels; the table's icon
 * changes on Save, so the two are read separately.
 */
#include <gtest/gtest.h>
#include <kstore/dib.h>
#include <win16/testing.h>
#include <win16/testing_dialogs.h>

#include <vector>

#include "app/adapter.h"
#include "app/iconedit.h"
#include "app/tests/shell_fixture.h"
#include "data/tables.h"
#include "draw/dib.h"
#include "resources/korva_ids.h"

namespace {

constexpr COLORREF WHITE = RGB(255, 255, 255);
constexpr COLORREF BLACK = RGB(0, 0, 0);

class IconEditorTest : public app_test::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(Start());
        table = NewTable(CurrentDocument, "Valves");
        ASSERT_TRUE(table);
    }
    void TearDown() override {
        // A test may end with the editor still open. It is closed here while the base fixture's
        // application is still up; after Save or Quit the pointer is null and this is skipped.
        if (IconEditor()) {
            SendMessage(IconEditor()->editor, WM_COMMAND, IDM_ICON_QUIT, 0);
        }
        ShellTest::TearDown();
    }
    // The frame answers 1 when it opens an editor and 0 when one is already open. A failed ASSERT
    // returns from this helper only, not from the calling test.
    void Open() {
        ASSERT_EQ(SendMessage(Wnd->frameWindow, WM_USER + 3, 0, reinterpret_cast<LPARAM>(table)),
                  1);
        win16::testing::RunUntilIdle();
        ASSERT_TRUE(IconEditor());
    }
    // Takes row before column but builds x from the column and y from the row. The 4 moves the
    // point off the cell's border.
    static POINT Cell(int row, int column) {
        return win16::testing::ClientPoint(IconEditor()->pixelWindow, column * ICON_CELL + 4,
                                           row * ICON_CELL + 4);
    }
    static void ClickCell(int row, int column, int button = 0) {
        win16::testing::Click(Cell(row, column), button);
        win16::testing::RunUntilIdle();
    }
    static void Command(int id) {
        SendMessage(IconEditor()->editor, WM_COMMAND, id, 0);
        win16::testing::RunUntilIdle();
    }
    static COLORREF Pixel(int row, int column) { return IconEditor()->Pixel(row, column); }
    // Counts cells that differ from white, so a cell painted white is not counted.
    static int Painted() {
        int n = 0;
        for (COLORREF c : IconEditor()->pixels) {
            n += c != WHITE ? 1 : 0;
        }
        return n;
    }
    // Decodes the stored icon row by row: row 16, column 16 is at 16 * 32 + 16 = 528. The buffer
    // starts at 0, which is black, so an unfilled one cannot pass for a white background.
    std::vector<COLORREF> IconPixels() const {
        std::vector<COLORREF> pixels(ICON_SIZE * ICON_SIZE, 0);
        EXPECT_TRUE(DibToPixels(table->icon, ICON_SIZE, ICON_SIZE, pixels.data()));
        return pixels;
    }
    KceTable* table = nullptr;
};

TEST_F(IconEditorTest, OpensOverTheCanvasOnceAndDisablesTheFrame) {
    Open();
    EXPECT_EQ(SendMessage(Wnd->frameWindow, WM_USER + 3, 0, reinterpret_cast<LPARAM>(table)), 0)
        << "one editor at a time";
    // Kept in a local because IconEditor() is null after Quit, when the handle is still needed for
    // IsWindow.
    HWND editor = IconEditor()->editor;
    char title[64] = {};
    GetWindowText(editor, title, sizeof title);
    EXPECT_STREQ(title, "Object Palette - Icon Editor");
    EXPECT_TRUE(GetMenu(editor));
    EXPECT_FALSE(IsWindowEnabled(Wnd->frameWindow));
    EXPECT_EQ(Painted(), 0) << "a table without an icon starts white";
    Command(IDM_ICON_QUIT);
    EXPECT_FALSE(IconEditor());
    EXPECT_FALSE(IsWindow(editor));
    EXPECT_TRUE(IsWindowEnabled(Wnd->frameWindow));
    EXPECT_FALSE(table->icon) << "Quit leaves the table as it was";
}

TEST_F(IconEditorTest, PensOfThreeCellsStopAtTheEdges) {
    Open();
    Command(IDM_ICON_SIZE_MEDIUM);
    // The 3x3 pen is centred on the cell, so rows and columns -1 to 1 are cut to 0 to 1, leaving 2
    // * 2 = 4 cells.
    ClickCell(0, 0);
    EXPECT_EQ(Painted(), 4) << "rows 0-1, columns 0-1";
    EXPECT_EQ(Pixel(1, 1), BLACK);
    ClickCell(31, 31);
    EXPECT_EQ(Painted(), 8);
    EXPECT_EQ(Pixel(30, 30), BLACK);
    // Dragged out left of the window (the window holds the capture): no cell, no wrap.
    win16::testing::MouseDown(Cell(20, 0));
    // Signed division of -4 by a larger cell size gives column 0, so the position has to be
    // rejected before it is turned into a cell.
    win16::testing::MouseMove(win16::testing::ClientPoint(IconEditor()->pixelWindow, -4, 164));
    win16::testing::MouseUp(win16::testing::ClientPoint(IconEditor()->pixelWindow, -4, 164));
    win16::testing::RunUntilIdle();
    // Still 8, so the press in cell (20, 0) paints nothing by itself either.
    EXPECT_EQ(Painted(), 8);
}

TEST_F(IconEditorTest, StraightStrokesKeepTheirFirstDirection) {
    Open();
    Command(IDM_ICON_DRAW_STRAIGHT);
    win16::testing::MouseDown(Cell(10, 10));
    // This move within the pressed cell paints the starting point, the one cell counted below.
    win16::testing::MouseMove(Cell(10, 10));
    win16::testing::MouseMove(Cell(12, 12));  // diagonal: waits
    win16::testing::RunUntilIdle();
    EXPECT_EQ(Painted(), 1);
    win16::testing::MouseMove(Cell(10, 14));  // along its row: a horizontal line
    // The direction is already fixed, so only column 15 is used and the paint lands on (10, 15).
    win16::testing::MouseMove(Cell(13, 15));  // the rows stay
    win16::testing::MouseUp(Cell(13, 15));
    win16::testing::RunUntilIdle();
    EXPECT_EQ(Pixel(10, 14), BLACK);
    EXPECT_EQ(Pixel(10, 15), BLACK);
    EXPECT_EQ(Pixel(13, 15), WHITE);
    EXPECT_EQ(IconEditor()->straight, 1) << "armed again for the next stroke";
    // Both buttons held paint nothing.
    win16::testing::MouseDown(Cell(20, 20));
    win16::testing::MouseDown(Cell(20, 20), 1);
    win16::testing::MouseMove(Cell(21, 20));
    win16::testing::MouseUp(Cell(21, 20), 1);
    win16::testing::MouseUp(Cell(21, 20));
    win16::testing::RunUntilIdle();
    EXPECT_EQ(Pixel(21, 20), WHITE);
}

TEST_F(IconEditorTest, TheColourButtonsChooseEachButtonsColour) {
    Open();
    HWND palette = IconEditor()->paletteButton;
    RECT r{};
    GetClientRect(palette, &r);
    const int swatch = r.right / ICON_COLOR_COUNT;
    // Swatches share the button's width equally; this x is 2 pixels inside the one with index 3.
    // Button 1 is the right button.
    win16::testing::Click(win16::testing::ClientPoint(palette, 3 * swatch + 2, 5), 1);
    win16::testing::RunUntilIdle();
    EXPECT_EQ(IconEditor()->rightColor, 3) << "yellow for the right button";
    win16::testing::Click(win16::testing::ClientPoint(palette, 3 * swatch + 2, 5));
    win16::testing::RunUntilIdle();
    EXPECT_EQ(IconEditor()->leftColor, 3);
    // The menu's check mark follows the left button's colour.
    EXPECT_EQ(
        GetMenuState(GetMenu(IconEditor()->editor), IDM_ICON_YELLOW, MF_BYCOMMAND) & MF_CHECKED,
        MF_CHECKED);
    ClickCell(5, 5, 1);
    EXPECT_EQ(Pixel(5, 5), RGB(255, 255, 0));
}

TEST_F(IconEditorTest, SavedIconsReachTheTableAndTheObjectPalette) {
    Open();
    Command(IDM_ICON_MAGENTA);
    Command(IDM_ICON_SIZE_X_LARGE);
    // The largest pen used here covers 7x7 cells, rows and columns 13 to 19, so no edge cuts it
    // and 49 cells are painted.
    ClickCell(16, 16);
    Command(IDM_ICON_GRID_OFF);
    Command(IDM_ICON_GRID_ON);
    EXPECT_EQ(Painted(), 49) << "the grid leaves the pixels alone";
    Command(IDM_ICON_SAVE);
    EXPECT_FALSE(IconEditor());
    ASSERT_TRUE(table->icon);
    std::vector<COLORREF> icon = IconPixels();
    EXPECT_EQ(icon[16 * 32 + 16], RGB(255, 0, 255));
    EXPECT_EQ(icon[0], WHITE);

    // The object palette shows the icon.
    ShowObjectPalette();
    win16::testing::RunUntilIdle();
    HWND objects = CurrentDocument->GetObjectPaletteWindow();
    ASSERT_TRUE(objects);
    RECT r{};
    GetClientRect(objects, &r);
    int magenta = 0;
    // Scans the whole client area, so the test does not depend on where the palette places the
    // icon.
    for (int y = 0; y < r.bottom; ++y) {
        for (int x = 0; x < r.right; ++x) {
            magenta += win16::testing::ClientPixel(objects, x, y) == RGB(255, 0, 255) ? 1 : 0;
        }
    }
    EXPECT_GE(magenta, 30);

    // Reopened, the editor shows the saved icon; Clear then close without saving keeps it.
    Open();
    EXPECT_EQ(Pixel(16, 16), RGB(255, 0, 255));
    Command(IDM_ICON_CLEAR);
    EXPECT_EQ(Painted(), 0);
    // The reply must be set before WM_CLOSE, because SendMessage returns only after the prompt has
    // been handled.
    messages.Answer(1, IDNO);
    SendMessage(IconEditor()->editor, WM_CLOSE, 0, 0);
    win16::testing::RunUntilIdle();
    EXPECT_FALSE(IconEditor());
    // One message in the whole test means that the earlier Save closed the editor without asking.
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].text, "Save Changes To Icon?");
    EXPECT_EQ(IconPixels()[16 * 32 + 16], RGB(255, 0, 255));
}

}  // namespace
