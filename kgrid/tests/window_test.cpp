// The Data Editor on the headless display: what it shows, keys and mouse on the grid, the edit
// box, the status line, area selection by drag with auto-scroll, the menu commands, and the
// geometry the views share.
#include <kbase/alloc.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "sheet_fixture.h"

namespace {

using kgrid_test::Take;
namespace wt = win16::testing;

struct Editor : kgrid_test::TwoTables {
    KcsSpreadSheet* sheet = nullptr;
    SpreadSheet* frame = nullptr;

    void SetUp() override {
        TwoTables::SetUp();
        drawing.document->SelectTable(parts);
        sheet = KfsNewSheet(drawing.document);
        ASSERT_TRUE(sheet);
        frame = sheet->GetWindow();
        ASSERT_TRUE(frame);
        frame->Resize(640, 400);
        wt::RunUntilIdle();
    }
    void TearDown() override {
        KfsCloseSheets(drawing.document);
        TwoTables::TearDown();
    }
    SSInfo& Info() { return frame->GetInfo(); }
    Work& Grid() { return frame->GetWork(); }
    // The screen point inside a cell of the grid (columns and rows as the views count them).
    POINT CellPoint(short column, short row) {
        KRVS_Point cell{column, row};
        KRVS_Point pixel;
        Info().CalcCellOffSet(&cell, &pixel);
        return wt::ClientPoint(Grid().GetHandle(), pixel.x + 10, pixel.y + 6);
    }
    void ClickCell(short column, short row) {
        wt::Click(CellPoint(column, row));
        wt::RunUntilIdle();
    }
    void Keys(std::initializer_list<int> keys) {
        for (int key : keys) {
            wt::Key(key);
        }
        wt::RunUntilIdle();
    }
    void Type(const std::string& text) {
        wt::TypeText(text);
        wt::RunUntilIdle();
    }
    std::string Cell(short column, short row) {
        return Take(sheet->GetModel().GetCellChar(WORD(column), WORD(row)));
    }
    std::string EntryText() {
        char text[80];
        frame->GetEntry().GetText(text, 79);
        return text;
    }
    void Command(short id) {
        SendMessage(frame->GetHandle(), WM_COMMAND, id, 0);
        wt::RunUntilIdle();
    }
    UINT MenuState(short id) {
        return GetMenuState(frame->GetMenu().GetMenuHandle(10), id, MF_BYCOMMAND);
    }
};

TEST_F(Editor, OpensOnTheSelectedTableWithItsMenuAndTitle) {
    char title[40];
    GetWindowText(frame->GetHandle(), title, sizeof title);
    EXPECT_STREQ(title, "Data Editor");
    EXPECT_EQ(Cell(1, 1), "Parts");
    EXPECT_EQ(Cell(1, 4), "Gear");
    for (short grey : {104, 105, 106, 107, 114, 118}) {
        EXPECT_TRUE(MenuState(grey) & MF_GRAYED) << grey;
    }
    EXPECT_FALSE(MenuState(113) & MF_GRAYED);
    // The table name is drawn in its colour inside its cell.
    KRVS_Point origin{1, 1};
    KRVS_Point pixel;
    Info().CalcCellOffSet(&origin, &pixel);
    bool blue = false;
    for (int x = pixel.x + 3; x < pixel.x + 40; ++x) {
        for (int y = pixel.y + 2; y < pixel.y + 16; ++y) {
            blue = blue || wt::ClientPixel(Grid().GetHandle(), x, y) == RGB(0, 0, 200);
        }
    }
    EXPECT_TRUE(blue);
}

TEST_F(Editor, TypingEditsCellsAndTheKeysMoveOrEndTheEdit) {
    ClickCell(3, 2);  // Bolt's Qty
    EXPECT_EQ(EntryText(), "12");
    Type("7");
    EXPECT_EQ(Info().GetStatusBarState(), 'E');
    Type("5");
    Keys({VK_RIGHT});  // stores and moves on
    EXPECT_EQ(Cell(3, 2), "75");
    EXPECT_EQ(Info().activeColumn, 4);
    EXPECT_EQ(Info().GetStatusBarState(), 'R');
    // Escape leaves the cell as it was.
    Type("9");
    Keys({VK_ESCAPE});
    EXPECT_EQ(Cell(4, 2), "1.50");
    EXPECT_EQ(Info().GetStatusBarState(), 'R');
    // F2 edits the cell's text; the arrows move the caret, Enter stores.
    Keys({VK_F2});
    EXPECT_EQ(Info().GetStatusBarState(), 'M');
    Keys({VK_END, VK_LEFT, VK_LEFT});
    Type("7");
    Keys({VK_RETURN});
    EXPECT_EQ(Cell(4, 2), "1.75");  // "1.750" kept to two decimals
    EXPECT_EQ(Info().activeColumn, 4);
    // A name typed on the empty last row makes a record.
    ClickCell(1, 5);
    Type("Spring");
    Keys({VK_RETURN});
    EXPECT_EQ(Cell(1, 5), "Spring");
    EXPECT_EQ(parts->recordCount, 4u);
    // Delete empties a value but never a name.
    ClickCell(2, 3);
    Keys({VK_DELETE});
    EXPECT_EQ(Cell(2, 3), "");
    EXPECT_EQ(EntryText(), "");
    ClickCell(1, 3);
    Keys({VK_DELETE});
    EXPECT_EQ(Cell(1, 3), "Nut");
    // Tab and Shift+Tab move along the row; Left stops at column 1.
    Keys({VK_TAB});
    EXPECT_EQ(Info().activeColumn, 2);
    wt::KeyDown(VK_SHIFT);
    Keys({VK_TAB});
    wt::KeyUp(VK_SHIFT);
    EXPECT_EQ(Info().activeColumn, 1);
    Keys({VK_LEFT, VK_UP, VK_UP, VK_UP});
    EXPECT_EQ(Info().activeColumn, 1);
    EXPECT_EQ(Info().activeRow, 1);
}

TEST_F(Editor, TheStatusLineShowsTheCellAndTheState) {
    EXPECT_EQ(Status::StatusText('R', 5, 12), "  5, 12   Ready           ");
    EXPECT_EQ(Status::StatusText('E', 1, 1).size(), 26u);
    EXPECT_EQ(Status::StatusText('M', 100, 2000), "100,2000   Edit            ");
    Command(108);
    EXPECT_TRUE(frame->IsStatusShown());
    char text[40];
    GetMenuString(frame->GetMenu().GetMenuHandle(10), 108, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "&Hide Status Bar");
    Command(108);
    GetMenuString(frame->GetMenu().GetMenuHandle(10), 108, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "&Show Status Bar");
}

TEST_F(Editor, DraggingSelectsRecordsAndTheClipboardPastesIntoAnotherSheet) {
    wt::MouseDown(CellPoint(2, 2));
    wt::RunUntilIdle();
    wt::MouseMove(CellPoint(3, 3));
    wt::AdvanceClock(60);
    wt::RunUntilIdle();
    wt::MouseUp(CellPoint(3, 3));
    wt::RunUntilIdle();
    // Records as whole rows: the block's full width stays marked.
    EXPECT_EQ(Info().selection.left, 1);
    EXPECT_EQ(Info().selection.right, 5);
    EXPECT_EQ(Info().selection.top, 2);
    EXPECT_EQ(Info().selection.bottom, 3);
    EXPECT_FALSE(MenuState(104) & MF_GRAYED);
    Command(104);  // Copy
    EXPECT_FALSE(MenuState(107) & MF_GRAYED);
    ASSERT_TRUE(kcsData::GlobalSelection);
    EXPECT_EQ(kcsData::GlobalSelection->items.GetLength(), 2u);
    // A second sheet on the same document, with nothing selected, takes them.
    drawing.document->GetSelection()->Clear();
    KcsSpreadSheet* second = KfsNewSheet(drawing.document);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->GetModel().Groups().size(), 0u);
    SendMessage(second->GetWindow()->GetHandle(), WM_COMMAND, 107, 0);
    wt::RunUntilIdle();
    EXPECT_EQ(Take(second->GetModel().GetCellChar(1, 2)), "Bolt");
    EXPECT_EQ(Take(second->GetModel().GetCellChar(1, 3)), "Nut");
    EXPECT_EQ(Take(second->GetModel().GetCellChar(1, 4)), "<null>");
    // Closing the window deletes its sheet; the other stays.
    SendMessage(second->GetWindow()->GetHandle(), WM_CLOSE, 0, 0);
    wt::RunUntilIdle();
    EXPECT_EQ(Cell(1, 2), "Bolt");
}

TEST_F(Editor, HoldingTheButtonBelowTheGridScrollsAndExtendsTheSelection) {
    wt::MouseDown(CellPoint(1, 2));
    wt::RunUntilIdle();
    RECT grid;
    GetWindowRect(Grid().GetHandle(), &grid);
    wt::MouseMove(POINT{short(grid.left + 30), short(grid.bottom + 20)});
    for (int tick = 0; tick < 5; ++tick) {
        wt::AdvanceClock(50);
        wt::RunUntilIdle();
    }
    EXPECT_EQ(Info().topRow, 11);  // two rows a tick
    EXPECT_GT(Info().selection.bottom, Info().bottomRow);
    wt::MouseUp(POINT{short(grid.left + 30), short(grid.bottom + 20)});
    wt::RunUntilIdle();
    EXPECT_EQ(Info().selection.top, 2);  // records 1.. of the block, kept whole rows
}

TEST_F(Editor, PageDownAndControlPageDownMoveAPageAtATime) {
    const short bottom = Info().bottomRow;
    Keys({VK_NEXT});
    EXPECT_EQ(Info().topRow, bottom + 1);
    EXPECT_EQ(Info().activeRow, bottom + 1);
    Keys({VK_PRIOR});
    EXPECT_EQ(Info().topRow, 1);
    const short right = Info().rightColumn;
    wt::KeyDown(VK_CONTROL);
    Keys({VK_NEXT});
    wt::KeyUp(VK_CONTROL);
    EXPECT_EQ(Info().leftColumn, right + 1);
    EXPECT_EQ(Info().activeColumn, right + 1);
}

TEST_F(Editor, FindSelectsTheFoundRecordsNameCellInTurn) {
    static KceTable* table;
    table = parts;
    KfsSetSelectProcAddr([](KcgList_KcgObjectP* all) {
        delete all;
        auto* found = new KcgList_KcgObjectP;
        found->Append(table->FindRecord("Gear"));
        found->Append(table->FindRecord("Nut"));
        return found;
    });
    Command(113);
    EXPECT_EQ(Info().activeColumn, 1);
    EXPECT_EQ(Info().activeRow, 4);
    EXPECT_FALSE(MenuState(114) & MF_GRAYED);
    Command(114);
    EXPECT_EQ(Info().activeRow, 3);
    Command(114);
    EXPECT_EQ(Info().activeRow, 4);
}

TEST_F(Editor, DefineTableAtAnEmptyCellPlacesTheNewTableThere) {
    static KceTable* made;
    made = rooms;
    KFSSETSHEETFUNCS([](short code, void*) -> void* { return code == 1 ? made : nullptr; });
    ClickCell(8, 2);
    Command(115);
    EXPECT_EQ(Cell(8, 2), "Rooms");
    // On a block the table's attributes are asked for instead.
    static int asked;
    asked = 0;
    KFSSETSHEETFUNCS([](short code, void*) -> void* {
        asked = code;
        return nullptr;
    });
    ClickCell(2, 2);
    Command(115);
    EXPECT_EQ(asked, 2);
    KFSSETSHEETFUNCS(nullptr);
}

TEST(SheetGeometry, VisibleRangeAndPointsFollowTheColumnWidths) {
    MainKorvaPart application;  // characters 8 by 16: columns 72 wide, rows 24 high
    SSInfo info(&application);
    KRVS_PointSize area{0, 0, 200, 100};
    info.SetLDisplayCol(&area, 1);
    EXPECT_EQ(info.rightColumn, 2);
    area.width = 144;  // column 2 ends exactly at the edge: not counted
    info.SetLDisplayCol(&area, 1);
    EXPECT_EQ(info.rightColumn, 1);
    struct Case {
        short x;
        short column;
    } points[] = {{0, 1}, {1, 1}, {72, 1}, {73, 2}, {-5, 0}};
    for (const Case& c : points) {
        KRVS_Point p{c.x, 0};
        info.CalcCellFromPoint(&p);
        EXPECT_EQ(p.x, c.column) << c.x;
    }
    info.SetColWidth(3, 30);
    EXPECT_EQ(info.GetColWidth(3), 30);
    info.RemoveColWidth(3);
    info.defaultWidth = 50;
    EXPECT_EQ(info.GetColWidth(3), 50);  // follows the default again
    KRVS_Region beyond{40, 40, 41, 41};
    EXPECT_EQ(info.CellToPixel(&beyond), -1);
    EXPECT_EQ(beyond.left, -1);
}

}  // namespace

namespace {

TEST_F(Editor, ASheetIsSavedWithTheDrawingAndOpensAgainWithIt) {
    ClickCell(8, 2);
    kcsData& model = sheet->GetModel();
    model.AddTableNormalize(rooms, 8, 2);
    model.DeleteObject(Record(parts, "Nut"));  // the sheet shows two of Parts' records
    model.BuildIndex();
    const std::string path =
        (std::filesystem::temp_directory_path() / "kgrid-sheet-saved.krv").string();
    ASSERT_EQ(drawing.document->Save(path.c_str()), KCE_SAVE_OK);

    kstore_test::Drawing again;
    ASSERT_EQ(again.document->Open(path.c_str()), KCE_OPEN_OK);
    ASSERT_EQ(again.document->GetViews().GetLength(), 1u);
    auto* frame = static_cast<SpreadSheet*>(again.document->GetViews().GetElement(
        KcgListCursor_KcgObjectP(again.document->GetViews())));
    ASSERT_TRUE(frame && frame->GetSheet());
    kcsData& back = frame->GetSheet()->GetModel();
    EXPECT_EQ(Take(back.GetCellChar(1, 1)), "Parts");
    EXPECT_EQ(Take(back.GetCellChar(1, 2)), "Bolt");
    EXPECT_EQ(Take(back.GetCellChar(1, 3)), "Gear");
    EXPECT_EQ(Take(back.GetCellChar(4, 3)), "12.00");
    EXPECT_EQ(Take(back.GetCellChar(8, 2)), "Rooms");
    EXPECT_NE(back.GetTableGroup(again.firstTable), nullptr);  // the new document's own tables
    // The sheet read back edits the document it came with.
    EXPECT_EQ(back.SetCellChar("Washer", 1, 2), 1);
    EXPECT_TRUE(again.firstTable->FindRecord("Washer"));
    // A file cut inside its sheets is refused and shows nothing.
    std::vector<char> bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size() - 6));
    }
    kstore_test::Drawing broken;
    EXPECT_EQ(broken.document->Open(path.c_str()), KCE_OPEN_FAILED);
    EXPECT_EQ(broken.document->GetViews().GetLength(), 0u);
    EXPECT_EQ(broken.firstTable, nullptr);
    KfsCloseSheets(again.document);
    std::filesystem::remove(path);
}

}  // namespace
