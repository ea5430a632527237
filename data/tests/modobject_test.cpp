// Modify Object: walking the records of a table, editing their names and values, Cancel, and
// deleting a record's symbol; Create Object.
#include <gtest/gtest.h>

#include "app/datacmd.h"
#include "data/dlgtools.h"
#include "data/modobject.h"
#include "data/tests/program_fixture.h"
#include "draw/groups.h"

namespace data_test {
namespace {

using win16::testing::ClickControl;
using win16::testing::OnNextDialog;
using win16::testing::RunUntilIdle;

// Drives a modeless copy of the dialog one step at a time, so that stored fields can be checked
// between clicks. Each test destroys the dialog itself.
class ModifyObjectTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        table = MakeTable("Pumps");
        // The three widths 6, 5 and 8 make a field text of 19 characters without separators:
        // "valve   2.512/31/91" is "valve ", "  2.5" and "12/31/91". Test data that is one blank
        // off would shift every later field.
        ASSERT_TRUE(AddAttribute(HWND{}, table, "Kind", 'C', 'T', "", 6, 0));
        ASSERT_TRUE(AddAttribute(HWND{}, table, "Flow", 'N', ' ', "", 5, 1));
        ASSERT_TRUE(AddAttribute(HWND{}, table, "Since", 'D', ' ', "", 8, 0));
    }
    KceObject* Placed(const char* name, const char* fields, int x) {
        return PlaceRecord(table, name, fields, x);
    }
    HWND Open(KceObject* start) {
        // The dialog gets no record as a parameter, so the start record has to be in this global
        // before the dialog is created.
        RecordToModify = start;
        return OpenDialog("MODOBJECT", KRV_EDITOBJECT_DLGPROC);
    }
    void EditValue(HWND dialog, int row, const std::string& text) {
        // Selecting the row may itself commit an edit pending on another row. The text typed
        // afterwards stays in the edit control until the row or the record is left.
        Choose(dialog, IDC_ATTRIBUTE_LIST, row);
        Type(dialog, IDC_MODOBJ_VALUE, text);
    }
    KceTable* table = nullptr;
};

TEST_F(ModifyObjectTest, ShowsARecordAndWalksRoundTheTable) {
    KceObject* a = Placed("North", "valve   2.512/31/91", 100);
    KceObject* b = Placed("South", "pump    7.001/01/92", 200);
    KceObject* c = Placed("East", "gate    0.0  /  /  ", 300);
    // Opened on the middle record, so that one Next reaches the end and the second has to wrap.
    HWND dialog = Open(b);
    EXPECT_EQ(Text(dialog, IDC_MODOBJ_TABLE), "Pumps");
    EXPECT_EQ(Text(dialog, IDC_NAME_EDIT), "South");
    // Names are padded to 20 characters before the bar. Values lose their trailing blanks, as in
    // "pump", but keep leading ones, so the number shows as "  7.0".
    EXPECT_EQ(Entries(dialog, IDC_ATTRIBUTE_LIST),
              (std::vector<std::string>{"Kind                |pump", "Flow                |  7.0",
                                        "Since               |01/01/92"}));
    EXPECT_EQ(Text(dialog, IDC_MODOBJ_VALUE), "pump") << "the first row is shown";
    Click(dialog, IDC_MODOBJ_NEXT);
    EXPECT_EQ(Text(dialog, IDC_NAME_EDIT), "East");
    Click(dialog, IDC_MODOBJ_NEXT);
    EXPECT_EQ(Text(dialog, IDC_NAME_EDIT), "North") << "Next wraps round";
    Click(dialog, IDC_MODOBJ_PREV);
    EXPECT_EQ(Text(dialog, IDC_NAME_EDIT), "East") << "and Prev too";
    EXPECT_STREQ(App->tableName, "Pumps");
    DestroyWindow(dialog);
    (void)a;
    (void)c;
}

// Values typed become field text of their type when the user leaves the row or the record.
TEST_F(ModifyObjectTest, EditedValuesAreStoredAsFieldText) {
    KceObject* record = Placed("North", "valve   2.512/31/91", 100);
    struct Case {
        int row;
        const char* typed;
        const char* fields;
        int message;
    };
    // The rows build on one another, as all edit the same record. A date that does not exist,
    // 02/30/92, is stored as a blank date without a message. 12.25 is rounded to one decimal and
    // right-aligned to 5 characters, " 12.3". 123456 does not fit that width, so the message
    // appears and the old field text stays.
    const Case cases[] = {
        {2, "02/29/92", "valve   2.502/29/92", 0},
        {2, "02/30/92", "valve   2.5  /  /  ", 0},
        {1, "12.25", "valve  12.3  /  /  ", 0},
        {0, "gate", "gate   12.3  /  /  ", 0},
        {1, "123456", "gate   12.3  /  /  ", MSG_BAD_ATTRIBUTE_FORMAT},
    };
    HWND dialog = Open(record);
    for (const Case& c : cases) {
        messages.Clear();
        if (c.message) {
            messages.Answer();
        }
        EditValue(dialog, c.row, c.typed);
        // Row 0 is left for row 1 and the others for row 0, so that the selection really changes
        // every time.
        Choose(dialog, IDC_ATTRIBUTE_LIST, c.row == 0 ? 1 : 0);  // leaving the row commits
        EXPECT_EQ(Fields(record), c.fields) << c.typed;
        EXPECT_EQ(messages.Numbers(), c.message ? std::vector<int>{c.message} : std::vector<int>{})
            << c.typed;
        if (c.message) {
            EXPECT_EQ(ListSelection(dialog, IDC_ATTRIBUTE_LIST), c.row) << "the row stays";
        }
    }
    DestroyWindow(dialog);
}

TEST_F(ModifyObjectTest, ARecordIsRenamedOnlyToAFreeName) {
    KceObject* north = Placed("North", "valve   2.512/31/91", 100);
    Placed("South", "pump    7.001/01/92", 200);
    HWND dialog = Open(north);
    // "south" differs from the taken name only in case, so it is refused as a duplicate. Next then
    // stays on North and does not move on.
    messages.Answer();
    Type(dialog, IDC_NAME_EDIT, "south");
    Click(dialog, IDC_MODOBJ_NEXT);
    EXPECT_EQ(messages.Numbers(), std::vector<int>{MSG_BAD_NAME});
    EXPECT_EQ(Text(dialog, IDC_NAME_EDIT), "North") << "the old name is shown again";
    EXPECT_STREQ(north->name, "North");
    Type(dialog, IDC_NAME_EDIT, "North West");
    Click(dialog, IDC_MODOBJ_NEXT);
    EXPECT_STREQ(north->name, "North West");
    EXPECT_EQ(Text(dialog, IDC_NAME_EDIT), "South");
    DestroyWindow(dialog);
}

// Cancel takes back the values edited on the shown record, and the engine hears of it; what
// Next committed on an earlier record stays.
TEST_F(ModifyObjectTest, CancelRestoresTheShownRecordsValues) {
    KceObject* north = Placed("North", "valve   2.512/31/91", 100);
    KceObject* south = Placed("South", "pump    7.001/01/92", 200);
    HWND dialog = Open(north);
    EditValue(dialog, 0, "gate");
    // Next commits North for good, which is why the later Cancel must not touch it.
    Click(dialog, IDC_MODOBJ_NEXT);
    EXPECT_EQ(Fields(north), "gate    2.512/31/91");
    EditValue(dialog, 0, "drain");
    EditValue(dialog, 1, "9");
    // Moving to row 2 stores the pending "9" as "  9.0", so both edits are already in the record
    // before Cancel and have to be undone, not merely discarded.
    Choose(dialog, IDC_ATTRIBUTE_LIST, 2);
    EXPECT_EQ(Fields(south), "drain   9.001/01/92");
    int told = 0;
    // Attached only after the edits, so that their own notifications are not counted. Cancel
    // restores two fields but must report a single record change.
    ChangeListener listener(
        CurrentDocument->GetNotifier(),
        [](const KcgChangeIds& change, void* context, void*) {
            if (change.changeClass == CHANGE_RECORD) {
                ++*static_cast<int*>(context);
            }
        },
        CHANGE_MASK_ALL, &told);
    Click(dialog, IDCANCEL);
    EXPECT_EQ(Fields(south), "pump    7.001/01/92");
    EXPECT_EQ(Fields(north), "gate    2.512/31/91");
    EXPECT_EQ(told, 1);
    DestroyWindow(dialog);
}

TEST_F(ModifyObjectTest, DeletingTheOnlyRecordsSymbolClosesTheDialog) {
    KceObject* north = Placed("North", "valve   2.512/31/91", 100);
    Placed("South", "pump    7.001/01/92", 200);
    HWND dialog = Open(north);
    Click(dialog, IDC_MODOBJ_DELETE);
    EXPECT_EQ(table->recordCount, 1u);
    EXPECT_EQ(Wnd->objects.count, 1);
    // After the deletion the dialog moves to the record that remains. The symbol goes together
    // with its record, so both counts drop.
    EXPECT_EQ(Text(dialog, IDC_NAME_EDIT), "South");
    Click(dialog, IDC_MODOBJ_DELETE);
    EXPECT_EQ(table->recordCount, 0u);
    EXPECT_EQ(Wnd->objects.count, 0);
    // With no record left to show the dialog is hidden, but this modeless copy still exists and
    // has to be destroyed.
    EXPECT_FALSE(IsWindowVisible(dialog));
    DestroyWindow(dialog);
}

// Modify Object through the menu: with nothing of a table selected the Create Object dialog
// makes a symbol of the selection with a record of the table chosen.
TEST_F(ModifyObjectTest, CreateObjectMakesASymbolOfTheSelection) {
    DrawingObject* a = AddRectangle({100, 100, 160, 150});
    DrawingObject* b = AddRectangle({200, 100, 260, 150});
    Select({a, b});
    // The handler is set before the command because the dialog is modal to it. Pumps is the only
    // table, hence entry 0.
    OnNextDialog([](HWND dialog) {
        win16::testing::SelectListItem(dialog, IDC_TABLE_LIST, 0);
        ClickControl(dialog, IDC_OK_1003);
    });
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_MODIFY_OBJECT, 0);
    RunUntilIdle();
    ASSERT_EQ(Wnd->objects.count, 1);
    const DrawingObject* symbol = Wnd->objects.first;
    EXPECT_EQ(symbol->kind, KIND_RECORD_SYMBOL);
    // The symbol's rectangle is the union of both boxes: left edge 100 from the first, right edge
    // 260 from the second.
    EXPECT_EQ(symbol->rect, (RECT{100, 100, 260, 150}));
    ASSERT_NE(symbol->area.record.record, nullptr);
    // The record is named after its table with a number added, 0 for the first.
    EXPECT_STREQ(symbol->area.record.record->name, "Pumps0");
    EXPECT_EQ(table->recordCount, 1u);
}

}  // namespace
}  // namespace data_test
