// Data > Modify Data and what the program does for the Data Editor through its call-back.
#include <kgrid/sheet.h>
#include <kgrid/window.h>

#include "app/datacmd.h"
#include "app/frame.h"
#include "app/sheetfuncs.h"
#include "data/formularecord.h"
#include "data/formulas.h"
#include "data/tests/program_fixture.h"

namespace {

namespace wt = win16::testing;

class DataEditorCommand : public data_test::ProgramTest {};

// The sheet's formula requests with the program wired up as at start-up.
class SheetFormulaRequests : public data_test::ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        AppWireUp();
    }
    void TearDown() override {
        SetCommandCallback(nullptr);
        SetNewFileCallback(nullptr);
        KfsSetSelectProcAddr(nullptr);
        ProgramTest::TearDown();
    }
    // The title of the formula dialog the next call opens; `text` is typed into it before OK,
    // or it is cancelled when `text` is null.
    static void AnswerFormulaDialog(std::string& title, const char* text) {
        wt::OnNextDialog([&title, text](HWND dialog) {
            char caption[80];
            GetWindowText(dialog, caption, sizeof caption);
            title = caption;
            if (text) {
                wt::TypeInto(dialog, IDC_DEFINE_FORMULA_TEXT, text);
                wt::ClickControl(dialog, IDOK);
            } else {
                wt::ClickControl(dialog, IDC_FORMULA_CANCEL);
            }
        });
    }
};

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

TEST_F(SheetFormulaRequests, DefineAndModifyFromTheDataEditorRunTheFormulaDialogs) {
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_MODIFY_DATA, 0);
    wt::RunUntilIdle();
    HWND editor = FindWindow(nullptr, "Data Editor");
    ASSERT_TRUE(editor);
    auto* sheet = static_cast<SpreadSheet*>(View::FromHandle(editor));
    ASSERT_TRUE(sheet);
    auto cell = [sheet](WORD column, WORD row) {
        char* text = sheet->GetCell(column, row);
        std::string out = text ? text : "";
        KfgFree(text);
        return out;
    };
    auto defineFormula = [editor] {  // the sheet's Define Formula at its active cell
        SendMessage(editor, WM_COMMAND, 116, 0);
        wt::RunUntilIdle();
    };

    // A name given up: no formula and no block; the new rectangle stays the selection.
    wt::OnNextDialog([](HWND dialog) { wt::ClickControl(dialog, IDC_FORMULA_CANCEL); });
    defineFormula();
    DrawingObject* rectangle = GetFirstSelected();
    ASSERT_TRUE(rectangle);
    EXPECT_EQ(rectangle->kind, KIND_RECTANGLE);
    EXPECT_EQ(CurrentDocument->GetFormulaList()->GetLength(), 0u);
    EXPECT_EQ(cell(1, 1), "");

    // Named and defined: the new symbol is selected and its formula is placed at the cell.
    std::string title;
    wt::OnNextDialog([](HWND dialog) {
        wt::TypeInto(dialog, IDC_FORMULA_NAME, "Total");
        wt::ClickControl(dialog, IDOK);
    });
    AnswerFormulaDialog(title, "1 + 2");
    defineFormula();
    DrawingObject* symbol = GetFirstSelected();
    ASSERT_TRUE(IsFormulaSymbol(symbol));
    FormulaRecord* record = FormulaLock(symbol).get();
    EXPECT_EQ(CurrentDocument->GetFormulaList()->GetLength(), 1u);
    EXPECT_EQ(cell(1, 1), "Total");
    EXPECT_EQ(cell(2, 1), "3.000000");

    // On the formula's block the sheet modifies it, as a double click on the canvas (command
    // 725) does, through the same dialog; a cancelled one changes nothing.
    AnswerFormulaDialog(title, nullptr);
    defineFormula();
    EXPECT_EQ(title, "Modify Formula - Total");
    EXPECT_EQ(BlockText(record->formulaText), "1 + 2");
    title.clear();
    AnswerFormulaDialog(title, "4 * 5");
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_MODIFY_FORMULA, 0);
    wt::RunUntilIdle();
    EXPECT_EQ(title, "Modify Formula - Total");
    EXPECT_EQ(BlockText(record->formulaText), "4 * 5");
    EXPECT_DOUBLE_EQ(record->lastValue, 20.0);
    EXPECT_EQ(cell(2, 1), "20.000000") << "the sheet follows the new value";

    // A record whose name no formula bears opens no dialog and changes nothing.
    FormulaRecord unknown{};
    std::snprintf(unknown.name, sizeof unknown.name, "%s", "Nothing");
    EXPECT_EQ(KRV_PROCESSSHEETFUNCS(4, &unknown), nullptr);
    EXPECT_EQ(BlockText(record->formulaText), "4 * 5");
}

}  // namespace
