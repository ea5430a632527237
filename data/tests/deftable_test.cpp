// Define Table, New Table Name and Change Table Name: the dialogs driven as a user drives them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "data/deftable.h"
#include "data/display.h"
#include "data/dlgtools.h"
#include "data/tablebuild.h"
#include "data/tests/program_fixture.h"
#include "draw/dib.h"
#include "draw/duplicate.h"
#include "draw/values.h"

namespace data_test {
namespace {

using win16::testing::ClickControl;
using win16::testing::OnNextDialog;
using win16::testing::PressEscape;
using win16::testing::RunUntilIdle;
using win16::testing::SelectListItem;
using win16::testing::TypeInto;

class DefineTableTest : public ProgramTest {
  protected:
    // Fills the entries of the Define Table dialog; the type by its index in the Type list
    // (Char, Num, Date, Log, Time), the place by its entry in the Display list.
    void Enter(HWND dialog, const char* name, int type, const char* length, const char* prec,
               const char* defaultText, const char* place = "None") {
        Type(dialog, IDC_ATTR_NAME, name);
        Choose(dialog, IDC_ATTR_TYPE, type);
        Type(dialog, IDC_ATTR_LENGTH, length);
        Type(dialog, IDC_ATTR_PREC, prec);
        SetDlgItemText(dialog, IDC_ATTR_DEFAULT, defaultText);
        Choose(dialog, IDC_ATTR_DISPLAY, IndexOf(dialog, IDC_ATTR_DISPLAY, place));
    }
};

// Three selected objects become one record symbol of the new table, a copy of its template,
// where they stood; its record is named after the table with the counter 0 and holds the
// defaults, and the value shown at Top widens its area upwards.
TEST_F(DefineTableTest, ATableDefinedFromThreeObjectsLeavesOneSymbolWithItsRecord) {
    DrawingObject* a = AddRectangle({100, 100, 200, 160});
    DrawingObject* b = AddRectangle({220, 100, 300, 160});
    DrawingObject* c = AddRectangle({100, 180, 300, 240});
    Select({a, b, c});
    OnNextDialog([](HWND dialog) {
        TypeInto(dialog, IDC_TABLE_NAME, "Valves");
        ClickControl(dialog, IDC_OK_1003);
    });
    // Typed input goes where the focus is when it is taken, so the entries are set at once;
    // the lists are filled first, as the dialog's own start does.
    OnNextDialog([](HWND dialog) {
        SendMessage(dialog, WM_COMMAND, 1205, 0);
        SetDlgItemText(dialog, IDC_ATTR_NAME, "Count");
        SendDlgItemMessage(dialog, IDC_ATTR_TYPE, LB_SETCURSEL, 1, 0);
        SetDlgItemText(dialog, IDC_ATTR_LENGTH, "4");
        SetDlgItemText(dialog, IDC_ATTR_DEFAULT, "7");
        ClickControl(dialog, IDC_ATTR_ADD);
        ClickControl(dialog, IDC_OK_1003);
    });
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_DEFINE_TABLE, 0);
    RunUntilIdle();

    KceTable* table = App->currentTable;
    ASSERT_NE(table, nullptr);
    EXPECT_STREQ(table->name, "Valves");
    ASSERT_NE(table->prototype, nullptr);
    EXPECT_EQ(table->prototype->area.record.members.count, 3);
    ASSERT_EQ(Wnd->objects.count, 1);
    DrawingObject* symbol = Wnd->objects.first;
    EXPECT_EQ(symbol->kind, KIND_RECORD_SYMBOL);
    EXPECT_EQ(symbol->rect, (RECT{100, 100, 300, 240}));
    EXPECT_EQ(symbol->area.record.members.first, table->prototype->area.record.members.first)
        << "a copy shares its table's graphic";
    KceObject* record = symbol->area.record.record;
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->name, "Valves0");
    EXPECT_EQ(record->symbol, symbol);
    EXPECT_EQ(Fields(record), "   7");
    EXPECT_EQ(table->recordCount, 1u);
    EXPECT_EQ(GetSelectionCount(), 0u);
    // The palette's icon is the template drawn at 32 x 32: white with the rectangles' edges.
    ASSERT_NE(table->icon, HGLOBAL{});
    std::vector<COLORREF> icon(32 * 32);
    ASSERT_TRUE(DibToPixels(table->icon, 32, 32, icon.data()));
    EXPECT_EQ(icon[0], RGB(0, 0, 0)) << "the first rectangle's corner";
    EXPECT_EQ(icon[16 * 32 + 28], RGB(255, 255, 255)) << "inside the third rectangle";
    EXPECT_EQ(symbol->area.record.valueArea, (RECT{0, 0, 200, 140})) << "no value shown";
    // Shown at Top, the value widens the area upwards.
    SetDisplaySlot(table->displayRecord, ' ', 'T', 0, 4);
    LayoutRecordValues(*symbol);
    const RECT area = symbol->area.record.valueArea;
    EXPECT_LT(area.top, 0) << "the Top value stands above the symbol: " << area.left << ","
                           << area.top << "," << area.right << "," << area.bottom;
    EXPECT_EQ(area.bottom, 140);
}

// The drawing counts its objects in 16 bits: a symbol beyond the last it can hold is refused
// with a message, never counted round to zero.
TEST_F(DefineTableTest, AFullDrawingRefusesAnotherSymbol) {
    KceTable* table = MakeTable("Pumps");
    DrawingObject* box = AddRectangle({100, 100, 200, 160});
    Select({box});
    ASSERT_NE(CreateTableSymbol(table), nullptr);
    ASSERT_EQ(Wnd->objects.count, 0);
    const WORD real = Wnd->objects.count;
    Wnd->objects.count = 0xFFFF;  // as full as a drawing gets
    messages.Answer();
    EXPECT_FALSE(
        PlaceTableSymbol(table, RECT{0, 0, 10, 10}, DuplicateObject(*table->prototype, false)));
    Wnd->objects.count = real;
    EXPECT_EQ(messages.Numbers(), std::vector<int>{MSG_NO_MEMORY});
    EXPECT_EQ(table->recordCount, 0u);
}

TEST_F(DefineTableTest, CancellingTheTableNameLeavesTheDrawingAsItWas) {
    DrawingObject* a = AddRectangle({100, 100, 200, 160});
    DrawingObject* b = AddRectangle({220, 100, 300, 160});
    Select({a, b});
    OnNextDialog([](HWND) { PressEscape(); });
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_DEFINE_TABLE, 0);
    RunUntilIdle();
    EXPECT_EQ(App->firstTable, nullptr);
    EXPECT_EQ(Wnd->objects.count, 2);
    EXPECT_EQ(GetSelectionCount(), 2u);
}

TEST_F(DefineTableTest, ATableNameMustBeValidAndFree) {
    MakeTable("Pumps");
    struct Case {
        const char* name;
        int message;
    };
    for (const Case& c :
         {Case{"2Pumps", MSG_BAD_NAME}, Case{"pumps", MSG_BAD_NAME}, Case{"Valves", 0}}) {
        App->scratchName[0] = '\0';
        HWND dialog = OpenDialog("BLDTABLE", KRV_TABLENAME_DLGPROC);
        if (c.message) {
            messages.Answer();
        }
        Type(dialog, IDC_TABLE_NAME, c.name);
        Click(dialog, IDC_OK_1003);
        EXPECT_EQ(IsWindowVisible(dialog) != 0, c.message != 0) << c.name;
        if (!c.message) {
            EXPECT_STREQ(App->tableName, c.name);
        }
        DestroyWindow(dialog);
    }
    EXPECT_EQ(messages.Numbers(), (std::vector<int>{MSG_BAD_NAME, MSG_BAD_NAME}));
}

// What the entries become, or the message that refuses them.
TEST_F(DefineTableTest, TheEntriesAreCheckedAndNormalizedByType) {
    struct Case {
        const char* name;
        int type;
        const char* length;
        const char* prec;
        const char* defaultText;
        int message;
        int width;
        int decimals;
        const char* row;  // the default as the row shows it
    };
    const Case cases[] = {
        {"Count", 1, "4", "0", "7", 0, 4, 0, "   7"},
        {"Open", 3, "5", "2", "yes", 0, 1, 0, "T"},
        {"Since", 2, "10", "0", "12/25/91", 0, 10, 0, "12/25/1991"},
        {"Until", 2, "6", "0", "", 0, 8, 0, "  /  /  "},
        {"At", 4, "3", "0", "9:5", 0, 8, 0, "09:05:00"},
        {"Big", 1, "16", "0", "1", MSG_BAD_ATTRIBUTE_LENGTH, 0, 0, nullptr},
        {"Short", 0, "3", "0", "abcd", MSG_BAD_ATTRIBUTE_LENGTH, 0, 0, nullptr},
        {"Half", 1, "5", "0", "12.5", MSG_BAD_ATTRIBUTE_FORMAT, 0, 0, nullptr},
        {"Wide", 0, "256", "0", "", MSG_BAD_ATTRIBUTE_LENGTH, 0, 0, nullptr},
        {"bad name", 0, "5", "0", "", MSG_BAD_NAME, 0, 0, nullptr},
    };
    KceTable* table = MakeTable("Pumps");
    HWND dialog = OpenDialog("BLDATTR", KRV_DEFTABLE_DLGPROC);
    int added = 0;
    for (const Case& c : cases) {
        messages.Clear();
        if (c.message) {
            messages.Answer();
        }
        Enter(dialog, c.name, c.type, c.length, c.prec, c.defaultText);
        Click(dialog, IDC_ATTR_ADD);
        if (c.message) {
            EXPECT_EQ(messages.Numbers(), std::vector<int>{c.message}) << c.name;
            EXPECT_EQ(table->attributeCount, added) << c.name;
            continue;
        }
        ++added;
        EXPECT_TRUE(messages.Shown().empty()) << c.name;
        int offset = 0;
        const TableAttribute* attribute = AttributeAt(table, added - 1, offset);
        ASSERT_NE(attribute, nullptr) << c.name;
        EXPECT_EQ(attribute->width, c.width) << c.name;
        EXPECT_EQ(attribute->decimals, c.decimals) << c.name;
        EXPECT_EQ(Entries(dialog, IDC_ATTR_LIST)[std::size_t(added - 1)],
                  AttributeRow(c.name, ' ', c.row))
            << c.name;
    }
    EXPECT_EQ(Entries(dialog, IDC_ATTR_LIST).size(), std::size_t(added + 3))
        << "the three pseudo rows stay last";
    DestroyWindow(dialog);
}

// A place taken by an attribute leaves the Display list; selecting the row shows it there
// again; a pseudo row takes a place by Modify; No to the delete question keeps everything.
TEST_F(DefineTableTest, PlacesMoveBetweenTheDisplayListAndTheRows) {
    KceTable* table = MakeTable("Pumps");
    HWND dialog = OpenDialog("BLDATTR", KRV_DEFTABLE_DLGPROC);
    Enter(dialog, "Count", 1, "4", "0", "7", "Top");
    Click(dialog, IDC_ATTR_ADD);
    EXPECT_EQ(Entries(dialog, IDC_ATTR_LIST)[0], "Count               |   T  |   7");
    EXPECT_EQ(Entries(dialog, IDC_ATTR_DISPLAY),
              (std::vector<std::string>{"Bottom", "Left", "Right", "Center", "None"}));

    Choose(dialog, IDC_ATTR_LIST, 0);
    EXPECT_EQ(Text(dialog, IDC_ATTR_NAME), "Count");
    EXPECT_EQ(IndexOf(dialog, IDC_ATTR_DISPLAY, "Top"), ListSelection(dialog, IDC_ATTR_DISPLAY));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_ATTR_DELETE)));

    // [OBJECT_NAME] takes Bottom.
    Choose(dialog, IDC_ATTR_LIST, 1);
    EXPECT_EQ(IndexOf(dialog, IDC_ATTR_DISPLAY, "Top"), -1) << "the row's own place went back";
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_ATTR_DELETE)));
    Choose(dialog, IDC_ATTR_DISPLAY, IndexOf(dialog, IDC_ATTR_DISPLAY, "Bottom"));
    Click(dialog, IDC_ATTR_MODIFY);
    EXPECT_EQ(Entries(dialog, IDC_ATTR_LIST)[1], "[OBJECT_NAME]       |   B  |");
    EXPECT_EQ(DisplayPositionOf(FIELD_OBJECT_NAME, PSEUDO_COLUMN_WIDTH, table->displayRecord), 'B');
    EXPECT_EQ(IndexOf(dialog, IDC_ATTR_DISPLAY, "Bottom"), -1);

    // No to the delete question.
    Choose(dialog, IDC_ATTR_LIST, 0);
    messages.Answer(1, IDNO);
    Click(dialog, IDC_ATTR_DELETE);
    EXPECT_EQ(table->attributeCount, 1);
    EXPECT_EQ(ListSelection(dialog, IDC_ATTR_LIST), 0);
    EXPECT_EQ(messages.Texts().back(), "Delete Attribute : Count               ");
    // Yes deletes it and frees its place.
    messages.Answer(1, IDYES);
    Click(dialog, IDC_ATTR_DELETE);
    EXPECT_EQ(table->attributeCount, 0);
    EXPECT_NE(IndexOf(dialog, IDC_ATTR_DISPLAY, "Top"), -1);
    EXPECT_EQ(Entries(dialog, IDC_ATTR_LIST).size(), 3u);
    DestroyWindow(dialog);
}

// Set... is enabled only for a row or Display entry with a place, and edits that place's slot
// through the Font / Color dialog; Cancel there changes nothing.
TEST_F(DefineTableTest, SetEditsTheLookOfTheChosenPlace) {
    KceTable* table = MakeTable("Pumps");
    HWND dialog = OpenDialog("BLDATTR", KRV_DEFTABLE_DLGPROC);
    Enter(dialog, "Count", 1, "4", "0", "7", "Top");
    Click(dialog, IDC_ATTR_ADD);
    HWND set = GetDlgItem(dialog, IDC_ATTR_SET_LOOK);
    EXPECT_FALSE(IsWindowEnabled(set));
    Choose(dialog, IDC_ATTR_LIST, 1);  // [OBJECT_NAME], no place
    EXPECT_FALSE(IsWindowEnabled(set));
    Choose(dialog, IDC_ATTR_LIST, 0);
    ASSERT_TRUE(IsWindowEnabled(set));

    const auto textColor = [&](int slot) {
        AttributeDisplayRecord record;
        EXPECT_TRUE(LoadDisplayRecord(table->displayRecord, record));
        return record.slots[std::size_t(slot)].textColor;
    };
    const COLORREF before = textColor(0);
    const auto clickRed = [](HWND fontColor, int button) {
        HWND strip = GetDlgItem(fontColor, IDC_FONTCOL_SELECT);
        RECT r{};
        GetClientRect(strip, &r);
        win16::testing::Click(win16::testing::ClientPoint(strip, r.right / 16, r.bottom / 2));
        ClickControl(fontColor, button);
    };
    OnNextDialog([&](HWND fontColor) { clickRed(fontColor, IDCANCEL); });
    Click(dialog, IDC_ATTR_SET_LOOK);
    EXPECT_EQ(textColor(0), before);
    OnNextDialog([&](HWND fontColor) { clickRed(fontColor, IDOK); });
    Click(dialog, IDC_ATTR_SET_LOOK);
    EXPECT_EQ(textColor(0), RGB(255, 0, 0)) << "the Top slot";
    EXPECT_EQ(textColor(1), before) << "no other slot";

    Choose(dialog, IDC_ATTR_DISPLAY, IndexOf(dialog, IDC_ATTR_DISPLAY, "None"));
    EXPECT_FALSE(IsWindowEnabled(set));
    Choose(dialog, IDC_ATTR_DISPLAY, IndexOf(dialog, IDC_ATTR_DISPLAY, "Left"));
    EXPECT_TRUE(IsWindowEnabled(set));
    DestroyWindow(dialog);
}

TEST_F(DefineTableTest, RenamingATableChecksTheNameSpace) {
    KceTable* pumps = MakeTable("Pumps");
    MakeTable("Valves");
    App->currentTable = pumps;
    struct Case {
        const char* typed;
        int message;
        const char* after;
    };
    for (const Case& c : {Case{"Pumps", 0, "Pumps"}, Case{"valves", MSG_BAD_NAME, "Pumps"},
                          Case{"2Wells", MSG_BAD_NAME, "Pumps"}}) {
        messages.Clear();
        if (c.message) {
            messages.Answer();
        }
        NameRequest request{};
        std::strcpy(request.oldName, pumps->name);
        std::strcpy(request.caption, "Korva - Change Table Name");
        request.copyName = 1;
        request.check = RenameTableCheck;
        HWND dialog = OpenDialog("NEWNAME", KRV_ENTERNAMEDLGPROC, LPARAM(&request));
        EXPECT_EQ(Text(dialog, IDC_TABLE_NAME), "Pumps");
        Type(dialog, IDC_TABLE_NAME, c.typed);
        Click(dialog, IDC_OK_1003);
        EXPECT_STREQ(pumps->name, c.after) << c.typed;
        EXPECT_EQ(request.cancelled, 1) << "its own name changes nothing";
        EXPECT_EQ(messages.Numbers().size(), c.message ? 1u : 0u) << c.typed;
        DestroyWindow(dialog);
    }
    // Data > Change Table Name renames the current table and takes the new name.
    OnNextDialog([](HWND dialog) {
        SetDlgItemText(dialog, IDC_TABLE_NAME, "Wells");
        ClickControl(dialog, IDC_OK_1003);
    });
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_RENAME_TABLE, 0);
    RunUntilIdle();
    EXPECT_STREQ(pumps->name, "Wells");
    EXPECT_STREQ(App->tableName, "Wells");
}

}  // namespace
}  // namespace data_test
