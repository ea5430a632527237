// Data > Modify Data and what the program does for the Data Editor through its call-back.
#include <kgrid/sheet.h>
#include <kgrid/window.h>

#include "app/sheetfuncs.h"
#include "data/tests/program_fixture.h"

namespace {

namespace wt = win16::testing;

class DataEditorCommand : public data_test::ProgramTest {};

TEST_F(DataEditorCommand, ModifyDataOpensAnEditorThatClosesWithTheDrawing) {
    KceTable* table = MakeTable("Parts");
    ASSERT_TRUE(table);
    AddRecord(table, "Bolt");
    CurrentDocument->SelectTable(table);
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_MODIFY_DATA, 0);
    wt::RunUntilIdle();
    ASSERT_EQ(CurrentDocument->GetViews().GetLength(), 1u);
    HWND editor = FindWindow(nullptr, "Data Editor");
    ASSERT_TRUE(editor);
    auto* frame = static_cast<SpreadSheet*>(View::FromHandle(editor));
    ASSERT_TRUE(frame);
    char* name = frame->GetCell(1, 2);
    EXPECT_STREQ(name, "Bolt");
    KfgFree(name);
    // A new drawing closes the editors of the old one before its tables go.
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_NEW, 0);
    wt::RunUntilIdle();
    EXPECT_FALSE(IsWindow(editor));
}

TEST_F(DataEditorCommand, TheCallBackDefinesAttributesAndGivesUpCleanly) {
    KceTable* parts = MakeTable("Parts");
    KceTable* rooms = MakeTable("Rooms");
    ASSERT_TRUE(parts && rooms);
    App->currentTable = rooms;
    // The attribute dialog runs over the given table, and the current table comes back.
    KceTable* seen = nullptr;
    wt::OnNextDialog([&](HWND dialog) {
        seen = App->currentTable;
        EndDialog(dialog, 0);
    });
    EXPECT_EQ(KRV_PROCESSSHEETFUNCS(2, parts), nullptr);
    EXPECT_EQ(seen, parts);
    EXPECT_EQ(App->currentTable, rooms);
    // A table name given up makes no table.
    wt::OnNextDialog([](HWND dialog) { EndDialog(dialog, 0); });
    EXPECT_EQ(KRV_PROCESSSHEETFUNCS(1, nullptr), nullptr);
    // Modify Formula of a name no formula bears, or of no record, changes nothing.
    FormulaRecord unknown{};
    std::snprintf(unknown.name, sizeof unknown.name, "%s", "Nothing");
    const WORD objects = Wnd->objects.count;
    EXPECT_EQ(KRV_PROCESSSHEETFUNCS(4, &unknown), nullptr);
    EXPECT_EQ(KRV_PROCESSSHEETFUNCS(4, nullptr), nullptr);
    EXPECT_EQ(KRV_PROCESSSHEETFUNCS(9, nullptr), nullptr);
    EXPECT_EQ(Wnd->objects.count, objects);
}

}  // namespace
