/*
 * Drives the colour palette, the pen palette and the Font / Color dialog with simulated clicks,
 * then checks what reached the drawing or table. PaletteTest starts the program with one
 * rectangle; its tests open a palette by menu command and compare the box with the state kept in
 * Wnd. The click and command helpers run the message loop until idle, so results are settled
 * before a check. FontColorTest adds a table and queues a script before its modal dialog opens.
 */
#include <gtest/gtest.h>
#include <win16/testing.h>
#include <win16/testing_dialogs.h>

#include <functional>
#include <string>

#include "app/dialogs.h"
#include "app/frame.h"
#include "app/grid.h"
#include "app/objects.h"
#include "app/palettes.h"
#include "app/settings.h"
#include "app/tests/shell_fixture.h"
#include "data/display.h"
#include "data/tables.h"
#include "draw/attributes.h"
#include "resources/korva_ids.h"

namespace {

class PaletteTest : public app_test::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can count on a
        // started program.
        ASSERT_TRUE(Start());
        box = ObjectListAppend(Wnd->objects, NewDrawingObject());
        box->kind = KIND_RECTANGLE;
        box->rect = {100, 100, 600, 400};
        box->originX = 100;
        box->originY = 100;
        box->penWidth = 1;
    }
    // Clearing first means a second call still leaves the box selected once. ComputeRect comes
    // last so that it sees the new contents.
    void SelectBox() {
        SelectionList* s = CurrentDocument->GetSelection();
        s->Clear();
        s->Add(box);
        s->ComputeRect();
    }
    static void ClickIn(HWND window, int x, int y) {
        win16::testing::Click(win16::testing::ClientPoint(window, x, y));
        win16::testing::RunUntilIdle();
    }
    static void Command(int command) {
        SendMessage(Wnd->frameWindow, WM_COMMAND, command, 0);
        win16::testing::RunUntilIdle();
    }
    // Looked up on each call, so it follows a palette that was closed and reopened. A colour
    // palette must be open.
    static HWND Strip() { return GetDlgItem(Wnd->colorPalette, IDC_COLOR_STRIP); }
    // Clicks the middle of swatch `i` of the strip as it shows now.
    static void ClickSwatch(int i) {
        // Eight swatches share the width, so i is a position from 0 to 7, not a table index. In a
        // strip 160 pixels wide, i = 2 clicks at 2 * 20 + 10 = 50. Scrolled to 12, position 7
        // reaches entry 19.
        RECT r{};
        GetClientRect(Strip(), &r);
        const int width = r.right / 8;
        ClickIn(Strip(), i * width + width / 2, 5);
    }
    DrawingObject* box = nullptr;
};

TEST_F(PaletteTest, TheColorPaletteColoursTheSelectionsFill) {
    SelectBox();
    Command(IDM_COLOR);
    HWND palette = Wnd->colorPalette;
    ASSERT_TRUE(palette);
    char caption[40] = {};
    GetWindowText(palette, caption, sizeof caption);
    EXPECT_STREQ(caption, "Korva -- Color");
    EXPECT_EQ(Wnd->colorTarget, IDC_COLOR_PATTERN);
    EXPECT_EQ(SendDlgItemMessage(palette, IDC_COLOR_TABLES, LB_GETCURSEL, 0, 0), PRIMARY_TABLE);
    EXPECT_TRUE(GetDlgItem(Strip(), 1)) << "16 swatches, 8 shown: a scroll bar";
    ClickSwatch(2);
    // The selected number counts from 1, and 0 means no swatch, so position 2 reads back as 3.
    EXPECT_EQ(SendMessage(Strip(), STRIP_GET_SELECTED, 0, 0), 3);
    EXPECT_EQ(Wnd->lastColorChoice, RGB(255, 0, 0));
    win16::testing::ClickControl(palette, IDOK);
    win16::testing::RunUntilIdle();
    EXPECT_EQ(box->area.box.fillColor, RGB(255, 0, 0));
    EXPECT_FALSE(IsWindow(palette)) << "without Stay Up OK closes it";
    EXPECT_FALSE(Wnd->colorPalette);
    EXPECT_EQ(windowFlags & WINDOW_COLOR_PALETTE, 0);
}

TEST_F(PaletteTest, ColorStripScrollsAndIgnoresClicksPastItsEnd) {
    Command(IDM_COLOR);
    HWND palette = Wnd->colorPalette;
    win16::testing::SelectListItem(palette, IDC_COLOR_TABLES, 2);  // Green: 20 swatches
    win16::testing::RunUntilIdle();
    HWND bar = GetDlgItem(Strip(), 1);
    ASSERT_TRUE(bar);
    // Starting at -1 shows that GetScrollRange wrote both ends. The upper end is the last entry
    // that can stand leftmost in a full strip: 20 - 8 = 12.
    int low = -1, high = -1;
    GetScrollRange(bar, SB_CTL, &low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 12);
    SendMessage(Strip(), WM_HSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 8);
    // A page is eight swatches; a second one would land on 16, so the position stops at the end of
    // the range.
    SendMessage(Strip(), WM_HSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 12);
    ClickSwatch(7);
    EXPECT_EQ(SendMessage(Strip(), STRIP_GET_COLOR, 0, 0), static_cast<LRESULT>(ColorTable(2)[19]));

    // A short table: clicks past its last swatch choose nothing.
    static constexpr COLORREF three[] = {RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9)};
    // wParam is the length and lParam the array, which is static and so outlives the strip. The
    // new table also drops the selection made above, as the 0 below shows.
    SendMessage(Strip(), STRIP_SET_TABLE, 3, reinterpret_cast<LPARAM>(three));
    EXPECT_FALSE(GetDlgItem(Strip(), 1)) << "three fit: no scroll bar";
    ClickSwatch(5);
    EXPECT_EQ(SendMessage(Strip(), STRIP_GET_SELECTED, 0, 0), 0);
    EXPECT_EQ(static_cast<COLORREF>(SendMessage(Strip(), STRIP_GET_COLOR, 0, 0)), NO_COLOR);
    EXPECT_EQ(static_cast<COLORREF>(SendMessage(Strip(), STRIP_GET_COLOR, 4, 0)), NO_COLOR);
}

TEST_F(PaletteTest, OkWithoutASwatchAppliesNothingAndCancelKeepsTheLastColour) {
    SelectBox();
    box->area.box.fillColor = RGB(9, 9, 9);
    Wnd->lastColorChoice = RGB(1, 1, 1);
    Command(IDM_COLOR);
    win16::testing::ClickControl(Wnd->colorPalette, IDOK);
    win16::testing::RunUntilIdle();
    EXPECT_EQ(box->area.box.fillColor, RGB(9, 9, 9));
    EXPECT_EQ(Wnd->lastColorChoice, RGB(1, 1, 1));

    Command(IDM_COLOR);
    ClickSwatch(4);
    // The click overwrites the remembered colour at once, so Cancel has to put RGB(1, 1, 1) back.
    EXPECT_EQ(Wnd->lastColorChoice, RGB(0, 255, 0));
    win16::testing::ClickControl(Wnd->colorPalette, IDCANCEL);
    win16::testing::RunUntilIdle();
    EXPECT_EQ(Wnd->lastColorChoice, RGB(1, 1, 1)) << "Cancel changes nothing";
    EXPECT_EQ(box->area.box.fillColor, RGB(9, 9, 9));
}

TEST_F(PaletteTest, StayUpKeepsThePaletteAndScreenColoursThePage) {
    SelectBox();
    Command(IDM_COLOR);
    HWND palette = Wnd->colorPalette;
    win16::testing::ClickControl(palette, IDC_COLOR_STAY_UP);
    // Screen turns the palette from the selection to the page. The box is still selected, so
    // checking its fill shows that the colour did not go to both.
    win16::testing::ClickControl(palette, IDC_COLOR_SCREEN);
    win16::testing::RunUntilIdle();
    ClickSwatch(6);  // yellow
    win16::testing::ClickControl(palette, IDOK);
    win16::testing::RunUntilIdle();
    EXPECT_TRUE(IsWindow(palette));
    EXPECT_EQ(Wnd->pageColor, RGB(255, 255, 0)) << "the page, even with objects selected";
    EXPECT_NE(box->area.box.fillColor, RGB(255, 255, 0));
    Command(IDM_COLOR);
    EXPECT_EQ(Wnd->colorPalette, palette) << "opening again only focuses it";
    win16::testing::ClickControl(palette, IDC_COLOR_STAY_UP);
    win16::testing::ClickControl(palette, IDCANCEL);
    win16::testing::RunUntilIdle();
}

TEST_F(PaletteTest, LineCellsGiveTheirPens) {
    const int inch = UnitsPerInch(0);
    struct Case {
        int cell;
        bool inches;
        int style;
        int width;
        const char* label;
    };
    // Cell 108 appears twice because it means 1/16 inch or 1.5 mm depending on VIEW_INCHES.
    // Millimetres become drawing units through 25.4 to the inch, with the fraction cut off. Style
    // 5 in cell 112 is PS_NULL, the pen that draws nothing.
    const Case cases[] = {
        {101, true, PS_SOLID, 1, ""},
        {104, true, PS_DASHDOT, 1, ""},
        {106, true, PS_SOLID, inch / 64, "1/64 Inch"},
        {108, true, PS_SOLID, inch / 16, "1/16 Inch"},
        {108, false, PS_SOLID, static_cast<int>(inch * 1.5 / 25.4), "1.5 mm"},
        {111, false, PS_SOLID, static_cast<int>(inch * 3.0 / 25.4), "3.0 mm"},
        {112, true, 5, 1, ""},
        {113, true, 0, 0, ""},
    };
    for (const Case& c : cases) {
        // Changes one bit of the shared RulerGrid flags and keeps the rest; | and & yield int,
        // hence the cast.
        RulerGrid.flags = static_cast<BYTE>(c.inches ? RulerGrid.flags | VIEW_INCHES
                                                     : RulerGrid.flags & ~VIEW_INCHES);
        // Filled beforehand, so an empty expected label proves that the old text was cleared.
        std::string label = "old";
        const PenRecord pen = PenFromLineButton(c.cell, &label);
        EXPECT_EQ(pen.style, c.style) << c.cell;
        EXPECT_EQ(pen.width, c.width) << c.cell;
        EXPECT_EQ(label, c.label) << c.cell;
    }
    // 200 is 128 + 64 + 8: cell 243 drops the 128 and the 64 and leaves 8. Cell 282 gives 128 +
    // (282 - 251) = 159.
    Wnd->newFillStyle = 200;
    EXPECT_EQ(FillStyleFromPatternCell(243), 8) << "None keeps the style's other bits";
    EXPECT_EQ(FillStyleFromPatternCell(244), 64);
    EXPECT_EQ(FillStyleFromPatternCell(247), 194);
    EXPECT_EQ(FillStyleFromPatternCell(282), 159);
}

TEST_F(PaletteTest, ThePenPaletteGivesTheSelectionItsPenAndFill) {
    SelectBox();
    Command(IDM_PEN);
    HWND palette = Wnd->penPalette;
    ASSERT_TRUE(palette);
    EXPECT_EQ(windowFlags & WINDOW_PEN_PALETTE, WINDOW_PEN_PALETTE);
    HWND lines = GetDlgItem(palette, IDC_PEN_LINES);
    HWND patterns = GetDlgItem(palette, IDC_PEN_PATTERNS);
    RECT r{};
    GetClientRect(lines, &r);
    ClickIn(lines, r.right / 2, r.bottom - 1);  // the last pixel row: None
    EXPECT_EQ(Wnd->lineCell, 112);
    ClickIn(lines, r.right / 2, r.bottom / 2 + 4);  // the first lower band: 1/16 inch
    EXPECT_EQ(Wnd->lineCell, 108);
    char label[32] = {};
    GetDlgItemText(palette, IDC_PEN_LABEL, label, sizeof label);
    EXPECT_STREQ(label, "1/16 Inch");
    GetClientRect(patterns, &r);
    // Cells run down the columns, eight to a column, so column 1, row 2 is 243 + 8 + 2 = 253. The
    // extra 2 pixels keep the click off the cell's edge.
    ClickIn(patterns, r.right / 5 + 2, r.bottom / 8 * 2 + 2);  // column 1, row 2: pattern 2
    EXPECT_EQ(Wnd->patternCell, 243 + 8 + 2);
    win16::testing::ClickControl(palette, IDC_PEN_TRANSPARENT);
    win16::testing::ClickControl(palette, IDOK);
    win16::testing::RunUntilIdle();
    // OK turns the cells into object values: line cell 108 is a sixteenth of an inch, and pattern
    // cell 253 gives 128 + (253 - 251) = 130.
    EXPECT_EQ(box->penWidth, UnitsPerInch(0) / 16);
    EXPECT_EQ(box->area.box.fillStyle, 128 + 2);
    EXPECT_EQ(box->flags & OBJECT_OPAQUE, 0) << "Transparent";
    EXPECT_FALSE(IsWindow(palette));

    Command(IDM_PEN);
    EXPECT_EQ(OpaqueChoice, 1) << "every opening starts at Opaque";
    EXPECT_EQ(IsDlgButtonChecked(Wnd->penPalette, IDC_PEN_OPAQUE), 1u);
    EXPECT_EQ(Wnd->lineCell, 101) << "a new line palette starts at the first cell";
    win16::testing::ClickControl(Wnd->penPalette, IDCANCEL);
    win16::testing::RunUntilIdle();
    EXPECT_FALSE(Wnd->penPalette);
}

}  // namespace

namespace {

// Makes a new table current and reads its display record to see what the dialog changed.
// App->colorChoice must hold the slot number before the dialog opens.
class FontColorTest : public PaletteTest {
  protected:
    void SetUp() override {
        PaletteTest::SetUp();
        table = NewTable(CurrentDocument, "Pumps");
        ASSERT_TRUE(table);
        App->currentTable = table;
    }
    // Loads the stored record on each call and returns a copy, so a slot taken earlier keeps the
    // old colours. gtest's ASSERT macros need a void function, hence EXPECT.
    DisplaySlot Slot(int k) {
        AttributeDisplayRecord record;
        EXPECT_TRUE(LoadDisplayRecord(table->displayRecord, record));
        return record.slots[static_cast<std::size_t>(k)];
    }
    // The script must be queued first, because the modal call returns after the dialog has ended:
    // 1 for OK, 0 for Cancel.
    int Run(std::function<void(HWND)> script) {
        win16::testing::OnNextDialog(script);
        return RunModalDialog(Wnd->frameWindow, App->instance, KRV_FONTCOLOR_DLGPROC, "FONTCOLPAL");
    }
    static void ClickSelectSwatch(HWND dialog, int i) {
        HWND select = GetDlgItem(dialog, IDC_FONTCOL_SELECT);
        RECT r{};
        GetClientRect(select, &r);
        // Scales before cutting to whole pixels, so the error does not grow with i: for i = 7 in a
        // width of 100, 7.5 * 100 / 8 = 93.75 becomes 93.
        win16::testing::Click(win16::testing::ClientPoint(
            select, static_cast<int>((i + 0.5) * r.right / 8.0), r.bottom / 2));
    }
    KceTable* table = nullptr;
};

TEST_F(FontColorTest, BlackForTheTextBackgroundOfOneSlot) {
    App->colorChoice = 1;
    const DisplaySlot before = Slot(1);
    EXPECT_EQ(Run([](HWND dialog) {
                  char caption[40] = {};
                  GetWindowText(dialog, caption, sizeof caption);
                  EXPECT_STREQ(caption, "Korva -- Font / Color");
                  EXPECT_TRUE(GetDlgItem(dialog, IDC_FONTCOL_SELECT));
                  win16::testing::ClickControl(dialog, IDC_COLOR_TEXT_BACKGROUND);
                  ClickSelectSwatch(dialog, 7);
                  win16::testing::ClickControl(dialog, IDOK);
              }),
              1);
    EXPECT_EQ(Slot(1).backgroundColor, RGB(0, 0, 0));
    EXPECT_EQ(Slot(1).textColor, before.textColor);
    EXPECT_EQ(App->colorChoice, 1) << "something changed";
    // Compared with slot 1's earlier background, so this counts on a new table giving both slots
    // the same one.
    EXPECT_EQ(Slot(0).backgroundColor, before.backgroundColor) << "only slot 1";
}

TEST_F(FontColorTest, CancelLeavesTheSlotAndTheSlotNumber) {
    App->colorChoice = 2;
    const DisplaySlot before = Slot(2);
    EXPECT_EQ(Run([](HWND dialog) {
                  ClickSelectSwatch(dialog, 0);  // red text
                  win16::testing::ClickControl(dialog, IDCANCEL);
              }),
              0);
    EXPECT_EQ(Slot(2).textColor, before.textColor);
    EXPECT_EQ(App->colorChoice, 2);
    EXPECT_EQ(ColorChoice.text, before.textColor);
}

}  // namespace
