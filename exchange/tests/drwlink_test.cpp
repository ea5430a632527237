// The Micrografx link dialog through the testing API: its modes and what Ok does in each, and
// the matching of symbol ids with record fields.
#include <gtest/gtest.h>
#include <win16/testing_dialogs.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/adapter.h"
#include "app/dialogs.h"
#include "app/document.h"
#include "app/messages.h"
#include "app/objects.h"
#include "app/shell.h"
#include "app/tests/shell_fixture.h"
#include "data/tablebuild.h"
#include "data/tables.h"
#include "draw/groups.h"
#include "draw/tools.h"
#include "exchange/drw.h"
#include "exchange/drwlink.h"
#include "exchange/tests/objects.h"
#include "resources/korva_ids.h"

namespace {

using namespace exchange_test;

// Runs the link dialog modally with a script that presses its controls, then checks what is left
// in the drawing, the table and the message log. A test first prepares the current path and, for
// the link modes, a table, because the dialog works on those. RunDialog queues the script before
// it opens the dialog, and each script ends with a command that closes it, since the call returns
// after the modal loop ends. The link modes are judged by the records their symbols hold, and the
// field matching and blank trimming beneath them are also called directly.
class DrwLinkTest : public exchange_test::DrawingTest {
  protected:
    // A file of three rectangles with the id texts given ("" for none), as the current path.
    void WriteFile(const std::vector<std::string>& ids) {
        ObjectList list;
        int x = 10;
        for (const std::string& id : ids) {
            // Each rectangle is 30 wide and starts 50 after the last, so the left edges are 10,
            // 60, 110. The create test uses them to recognise position and order.
            DrawingObject* o =
                Shape(list, KIND_RECTANGLE, {std::int16_t(x), 10, std::int16_t(x + 30), 40});
            if (!id.empty()) {
                o->idText = Text(id);
            }
            x += 50;
        }
        std::vector<BYTE> bytes;
        ASSERT_TRUE(BuildMicrografxDrawing(list, 2, bytes));
        FreeObjectList(list);
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before the dialog can open it.
        std::ofstream(PathOf("in.drw"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        SetCurrentPath("D:\\IN.DRW");
    }
    // The order of the attributes matters: Code fills the first five characters of a record, where
    // the create test reads it, and Qty is reached as the attribute after it.
    KceTable* MakeTable() {
        KceTable* table = NewTable(CurrentDocument, "Parts");
        AddAttribute(frame, table, "Code", 'C', ' ', "", 5, 0);
        AddAttribute(frame, table, "Qty", 'N', ' ', "", 6, 1);
        return table;
    }
    // Returns the dialog's own result, which is 1 after Ok. The script has to be handed over
    // first, because RunModalDialog does not come back while the dialog is open.
    int RunDialog(std::function<void(HWND)> script) {
        win16::testing::OnNextDialog(std::move(script));
        return RunModalDialog(frame, App->instance, KRV_MGXLNK_DLGPROC, "MGXLINK");
    }
    // SendMessage returns after the dialog procedure has handled the command, so the next line of
    // a script sees its effect. No button is really clicked, so check marks come from the dialog's
    // code.
    static void Command(HWND dialog, int id) { SendMessage(dialog, WM_COMMAND, id, 0); }
    static bool Enabled(HWND dialog, int id) {
        return IsWindowEnabled(GetDlgItem(dialog, id)) != 0;
    }
    static bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) != 0; }
    static int Items(HWND dialog, int id) {
        return int(SendDlgItemMessage(dialog, id, LB_GETCOUNT, 0, 0));
    }
};

TEST_F(DrwLinkTest, TheModesEnableWhatTheyNeed) {
    // Without tables the link modes stay disabled after Add To Drawing.
    RunDialog([](HWND d) {
        EXPECT_TRUE(Checked(d, IDC_MGX_GRAPHICS_ONLY));
        EXPECT_TRUE(Checked(d, IDC_MGX_NEW_DRAWING));
        for (int id : {IDC_MGX_UPDATE_OBJECTS, IDC_MGX_CREATE_OBJECTS, IDC_MGX_STACK_OBJECTS}) {
            EXPECT_FALSE(Enabled(d, id)) << id;
        }
        Command(d, IDC_MGX_ADD_TO_DRAWING);
        EXPECT_FALSE(Enabled(d, IDC_MGX_UPDATE_OBJECTS));
        EXPECT_FALSE(Enabled(d, IDC_MGX_CREATE_OBJECTS));
        Command(d, IDCANCEL);
    });
    // The table is made between the two runs, so the second dialog differs from the first in
    // nothing but having something to link to.
    MakeTable();
    RunDialog([](HWND d) {
        Command(d, IDC_MGX_ADD_TO_DRAWING);
        EXPECT_TRUE(Enabled(d, IDC_MGX_UPDATE_OBJECTS));
        Command(d, IDC_MGX_CREATE_OBJECTS);
        EXPECT_TRUE(Checked(d, IDC_MGX_ADD_TO_DRAWING));
        EXPECT_TRUE(Checked(d, IDC_MGX_CREATE_OBJECTS));
        EXPECT_FALSE(Enabled(d, IDC_MGX_STACK_OBJECTS));  // stacking is not offered
        EXPECT_EQ(Items(d, IDC_MGX_TABLES), 1);
        EXPECT_EQ(Items(d, IDC_MGX_ATTRIBUTES), 2);
        // Graphics Only empties the lists; Create New Drawing goes back to it.
        Command(d, IDC_MGX_GRAPHICS_ONLY);
        EXPECT_EQ(Items(d, IDC_MGX_TABLES), 0);
        Command(d, IDC_MGX_UPDATE_OBJECTS);
        EXPECT_EQ(Items(d, IDC_MGX_TABLES), 1);
        // This one command has to undo the whole link choice: the mode, its check mark, the
        // enabled buttons and the filled lists.
        Command(d, IDC_MGX_NEW_DRAWING);
        EXPECT_TRUE(Checked(d, IDC_MGX_GRAPHICS_ONLY));
        EXPECT_FALSE(Checked(d, IDC_MGX_UPDATE_OBJECTS));
        EXPECT_FALSE(Enabled(d, IDC_MGX_UPDATE_OBJECTS));
        EXPECT_FALSE(Enabled(d, IDC_MGX_STACK_OBJECTS));
        EXPECT_EQ(Items(d, IDC_MGX_TABLES), 0);
        Command(d, IDCANCEL);
    });
}

TEST_F(DrwLinkTest, GraphicsOnlyAddsToTheDrawingOrReplacesIt) {
    WriteFile({"a", "", "c"});
    // One object beforehand tells the two modes apart: adding three gives 4, replacing gives 3.
    ObjectListAppend(Wnd->objects, NewDrawingObject())->kind = KIND_ELLIPSE;
    Wnd->pageColor = RGB(1, 2, 3);
    EXPECT_EQ(RunDialog([](HWND d) {
                  Command(d, IDC_MGX_ADD_TO_DRAWING);
                  Command(d, IDOK);
              }),
              1);
    EXPECT_EQ(Wnd->objects.count, 4);
    EXPECT_EQ(Wnd->pageColor, RGB(1, 2, 3));  // reading for a link keeps the drawing's page
    // The first run changed the drawing. With the flag cleared, replacing it raises no question
    // about the changes, for which no answer is prepared here.
    ClearModified();
    // No mode is pressed, as the dialog opens on Create New Drawing with Graphics Only.
    EXPECT_EQ(RunDialog([](HWND d) { Command(d, IDOK); }), 1);
    EXPECT_EQ(Wnd->objects.count, 3);
    EXPECT_EQ(Wnd->pageColor, RGB(255, 255, 255));  // the file's

    // A new drawing from a file that cannot be read: the message, and the current drawing
    // stays as it was, neither closed nor asked about.
    std::ofstream(PathOf("in.drw"), std::ios::binary) << "not a drawing";
    SetModified();
    messages.Clear();
    messages.Answer();
    // The result is still 1 although nothing was read: it tells that the dialog was closed with
    // Ok, not that the drawing was loaded.
    EXPECT_EQ(RunDialog([](HWND d) { Command(d, IDOK); }), 1);
    EXPECT_EQ(messages.Numbers(), (std::vector<int>{MSG_INVALID_FORMAT}));
    EXPECT_EQ(Wnd->objects.count, 3);
    EXPECT_NE(GetModified(), DOCUMENT_CLEAN);
}

TEST_F(DrwLinkTest, CreateObjectsMakesSelectedSymbolsWithTheIdsInTheirRecords) {
    KceTable* table = MakeTable();
    WriteFile({"7", "abc", ""});
    EXPECT_EQ(RunDialog([](HWND d) {
                  Command(d, IDC_MGX_ADD_TO_DRAWING);
                  Command(d, IDC_MGX_CREATE_OBJECTS);
                  Command(d, IDOK);
              }),
              1);
    ASSERT_EQ(Wnd->objects.count, 3);
    EXPECT_EQ(SelectedObjects().size(), 3u);
    EXPECT_EQ(table->recordCount, 3);
    std::vector<std::string> codes;
    // Symbols stand in file order, so the walk can be compared by index; the count asserted above
    // keeps it from running off the list.
    DrawingObject* s = Wnd->objects.first;
    for (int i = 0; i < 3; ++i, s = s->next) {
        EXPECT_EQ(s->kind, KIND_RECORD_SYMBOL);
        EXPECT_EQ(s->rect.left, 10 + 50 * i);
        ASSERT_TRUE(s->area.record.record);
        std::string code;
        // Code lies at offset 0 with width 5 and is padded with blanks, so "7" has to be trimmed
        // before it is compared.
        GetFieldText(s->area.record.record, 0, 5, code);
        TrimTrailingBlanks(code);
        codes.push_back(code);
    }
    EXPECT_EQ(codes, (std::vector<std::string>{"7", "abc", ""}));
}

TEST_F(DrwLinkTest, UpdateObjectsReplacesTheGraphicsOfMatchingRecords) {
    KceTable* table = MakeTable();
    // Two placed symbols with records whose Code is ABC and XYZ, each an ellipse.
    for (const char* code : {"ABC", "XYZ"}) {
        ObjectList members;
        LinkObjectAtEnd(members, NewRectObject(KIND_ELLIPSE, {0, 0, 20, 20}, 0, 0));
        DrawingObject* symbol = MakeGroupObject(KIND_RECORD_SYMBOL, members);
        ASSERT_TRUE(PlaceTableSymbol(table, {100, 100, 120, 120}, symbol));
        // Upper case here and "abc" in the file: the update below succeeds only if case is
        // ignored.
        symbol->area.record.record->SetValueText("Code", code);
    }
    WriteFile({"abc", ""});
    // Without an attribute chosen the dialog says so and stays open.
    messages.Answer();
    RunDialog([](HWND d) {
        Command(d, IDC_MGX_ADD_TO_DRAWING);
        Command(d, IDC_MGX_UPDATE_OBJECTS);
        // The table does have attributes, so the list box is emptied by hand to leave Ok without a
        // choice.
        SendDlgItemMessage(d, IDC_MGX_ATTRIBUTES, LB_RESETCONTENT, 0, 0);
        Command(d, IDOK);
        EXPECT_TRUE(IsWindow(d));
        Command(d, IDCANCEL);
    });
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"You Cannot Update a Table that has no Attributes"});

    EXPECT_EQ(RunDialog([](HWND d) {
                  Command(d, IDC_MGX_ADD_TO_DRAWING);
                  Command(d, IDC_MGX_UPDATE_OBJECTS);
                  Command(d, IDOK);
              }),
              1);
    // Still two: the rectangle without an id neither became a new object nor touched XYZ.
    ASSERT_EQ(Wnd->objects.count, 2);
    const DrawingObject* abc = Wnd->objects.first;
    const DrawingObject* xyz = abc->next;
    ASSERT_EQ(abc->area.record.members.count, 1);
    EXPECT_EQ(abc->area.record.members.first->kind, KIND_RECTANGLE);
    EXPECT_EQ(xyz->area.record.members.first->kind, KIND_ELLIPSE);

    // Number fields match by value, character fields regardless of case.
    KceObject& record = *abc->area.record.record;
    // "12.0" and "12" differ as text, so a match proves that the numbers are compared.
    record.SetValueText("Qty", "12.0");
    const TableAttribute& code = *table->firstAttribute;
    const TableAttribute& qty = *code.next;
    EXPECT_TRUE(RecordMatchesId(record, qty, "12"));
    EXPECT_FALSE(RecordMatchesId(record, qty, "13"));
    EXPECT_TRUE(RecordMatchesId(record, code, "aBc"));
    // A beginning of the value is not enough; the whole field has to agree.
    EXPECT_FALSE(RecordMatchesId(record, code, "ab"));
}

TEST(DrwLink, IdsMatchFieldsByTheAttributesType) {
    struct Case {
        std::string text;
        std::string trailing, leading;
    };
    // A text of blanks alone is the special case: trimming the end empties it, while trimming the
    // start leaves it unchanged.
    for (const Case& c :
         std::vector<Case>{{"  ab  ", "  ab", "ab  "}, {"   ", "", "   "}, {"", "", ""}}) {
        std::string t = c.text, l = c.text;
        TrimTrailingBlanks(t);
        TrimLeadingBlanks(l);
        EXPECT_EQ(t, c.trailing) << c.text;
        EXPECT_EQ(l, c.leading) << c.text;
    }
}

}  // namespace
