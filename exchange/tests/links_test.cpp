// The linking dialogs through the testing API: Import Link Extents, Link Import to Table for
// Update Table and Create Objects, Create Table, and File > Import from the menu.
#include <gtest/gtest.h>

#include "app/adapter.h"
#include "exchange/dbf.h"
#include "exchange/filecmd.h"
#include "exchange/links.h"
#include "exchange/tests/program_fixture.h"
#include "exchange/wk1.h"

namespace exchange_test {
namespace {

using win16::testing::OnNextDialog;

class LinksTest : public ImportTest {
  protected:
    void SetUp() override {
        ImportTest::SetUp();
        parts = MakeTable("Parts");
        AddAttribute(Wnd->frameWindow, parts, "Name", 'C', ' ', "", 8, 0);
        AddAttribute(Wnd->frameWindow, parts, "Qty", 'N', ' ', "", 5, 0);
        AddRecord(parts, "r1", "Bolt       12");
        AddRecord(parts, "r2", "Nut        40");
        KceTable* list[] = {parts};
        ASSERT_EQ(ExportWk1(list, 0, Wnd->frameWindow, Dos("p.wk1").c_str()), 0);
        ASSERT_EQ(ExportDbf(list, 0, Wnd->frameWindow, Dos("p.dbf").c_str()), 0);
        stock = MakeTable("Stock");
        AddAttribute(Wnd->frameWindow, stock, "Item", 'C', ' ', "", 8, 0);
        AddAttribute(Wnd->frameWindow, stock, "Count", 'N', ' ', "", 6, 0);
        AddRecord(stock, "s1", "Nut          0");
        App->currentTable = stock;
    }
    // Pairs an import line with a table attribute.
    void Pair(HWND dialog, const std::string& line, const std::string& attribute) {
        Choose(dialog, IDC_LINK_IMPORT_ATTRIBUTES,
               IndexOf(dialog, IDC_LINK_IMPORT_ATTRIBUTES, line));
        Choose(dialog, IDC_ATTRIBUTE_LIST, IndexOf(dialog, IDC_ATTRIBUTE_LIST, attribute));
        Click(dialog, IDC_LINK_ADD);
    }
    KceTable* parts = nullptr;
    KceTable* stock = nullptr;
};

TEST_F(LinksTest, ExtentsAreReadAsColumnsAndRows) {
    FileImportSource source(Dos("p.wk1"), FORMAT_WK1);
    LinkSourceScope scope(source);
    const struct {
        const char *start, *end, *first, *last;
        int message;  // 0: accepted
        const char* extents;
    } cases[] = {
        {"A", "B", "1", "3", 0, "A B 1       3       "},
        {"27", "ac", "2", "9", 0, "AAAC2       9       "},
        {"c", "iv", "1", "65535", 0, "C IV1       65535   "},
        {"AA", "B", "1", "3", 25, ""},
        {"JA", "JB", "1", "3", 8, ""},
        {"A", "B", "5", "3", 25, ""},
        {"A", "B", "0", "3", 25, ""},
        {"A", "B", "1x", "3", 25, ""},
        {"A$", "B", "1", "3", 25, ""},
    };
    for (const auto& c : cases) {
        messages.Clear();
        messages.Answer();
        App->extentsText[0] = '\0';
        HWND dialog = OpenDialog("LINKEXTENTS", KRV_LINKEXTENTS_DLGPROC);
        Type(dialog, IDC_LINK_START_COLUMN, c.start);
        Type(dialog, IDC_LINK_END_COLUMN, c.end);
        Type(dialog, IDC_LINK_START_ROW, c.first);
        Type(dialog, IDC_LINK_END_ROW, c.last);
        Click(dialog, IDOK);
        EXPECT_EQ(messages.Numbers(), c.message ? std::vector<int>{c.message} : std::vector<int>{})
            << c.start << " " << c.end << " " << c.first << " " << c.last;
        EXPECT_EQ(std::string(App->extentsText), c.extents) << c.start;
        DestroyWindow(dialog);
    }
}

TEST_F(LinksTest, UpdateTableNeedsAKeyAndUpdatesTheMatchingRecords) {
    FileImportSource source(Dos("p.wk1"), FORMAT_WK1);
    LinkSourceScope scope(source);
    App->linkChoice = LINK_UPDATE_TABLE;
    std::snprintf(App->extentsText, sizeof App->extentsText, "%s", "A B 1       3       ");
    HWND dialog = OpenDialog("LINKUPDATE", KRV_LINKUPDATE_DLGPROC);
    EXPECT_EQ(Text(dialog, IDC_LINK_FILE), "Import File: p.wk1");
    EXPECT_EQ(Text(dialog, IDC_LINK_TABLE), "Table: Stock");
    EXPECT_EQ(Text(dialog, IDC_LINK_COUNT), "Count : 3");
    EXPECT_EQ(Entries(dialog, IDC_LINK_IMPORT_ATTRIBUTES),
              (std::vector<std::string>{"A  :Name", "B  :Qty"}));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_LINK_OK)));

    // An attribute leaves the table attributes while it is paired, and comes back.
    Pair(dialog, "A  :Name", "Item");
    EXPECT_EQ(IndexOf(dialog, IDC_ATTRIBUTE_LIST, "Item"), -1);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_LINK_OK)));
    Choose(dialog, IDC_LINK_CROSS_REFERENCES, 0);
    Click(dialog, IDC_LINK_DELETE);
    EXPECT_NE(IndexOf(dialog, IDC_ATTRIBUTE_LIST, "Item"), -1);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_LINK_OK)));

    // Nothing chosen to pair: message 6. Cross references but no key: message 4.
    messages.Answer(2);
    Click(dialog, IDC_LINK_ADD);
    Pair(dialog, "A  :Name", "Item");
    Pair(dialog, "B  :Qty", "Count");
    Click(dialog, IDC_LINK_OK);
    EXPECT_EQ(messages.Numbers(), (std::vector<int>{6, 4}));

    messages.Clear();
    messages.Answer();
    Choose(dialog, IDC_LINK_CROSS_REFERENCES,
           IndexOf(dialog, IDC_LINK_CROSS_REFERENCES, "A  :Item"));
    EXPECT_EQ(Text(dialog, IDC_LINK_KEY), "A  :Item");
    Click(dialog, IDC_LINK_OK);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Number of Objects Updated : 1"});
    EXPECT_EQ(Fields(stock->firstRecord), "Nut         40");
    DestroyWindow(dialog);
}

TEST_F(LinksTest, CreateObjectsAddsARecordPerRow) {
    FileImportSource source(Dos("p.dbf"), FORMAT_DBF);
    LinkSourceScope scope(source);
    App->linkChoice = LINK_CREATE_OBJECTS;
    HWND dialog = OpenDialog("LINKUPDATE", KRV_LINKUPDATE_DLGPROC);
    EXPECT_EQ(Text(dialog, IDC_LINK_KEY), "No Link Necessary");
    EXPECT_EQ(Text(dialog, IDC_LINK_COUNT), "Count : 2");
    EXPECT_NE(IndexOf(dialog, IDC_ATTRIBUTE_LIST, "[OBJECT_NAME]"), -1);
    EXPECT_EQ(IndexOf(dialog, IDC_ATTRIBUTE_LIST, "[OBJECT_WIDTH]"), -1);
    Pair(dialog, "NAME       |Bolt    ", "Item");
    Pair(dialog, "QTY        |   12", "Count");
    Click(dialog, IDC_LINK_OK);
    EXPECT_EQ(stock->recordCount, 3u);
    EXPECT_EQ(Fields(stock->firstRecord->next), "Bolt        12");
    EXPECT_EQ(Fields(stock->firstRecord->next->next), "Nut         40");
    DestroyWindow(dialog);
}

TEST_F(LinksTest, OptionsOfferWhatTheDrawingAllows) {
    FileImportSource source(Dos("p.wk1"), FORMAT_WK1);
    LinkSourceScope scope(source);
    // With the current table chosen: Update Table, Ok enabled; Create Table needs picked objects.
    HWND dialog = OpenDialog("LINKOPTIONS", KRV_LINKOPTIONS_DLGPROC);
    EXPECT_EQ(App->linkChoice, LINK_UPDATE_TABLE);
    EXPECT_TRUE(IsDlgButtonChecked(dialog, IDC_LINK_UPDATE_TABLE));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_LINK_OK)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_LINK_CREATE_TABLE)));
    EXPECT_EQ(Entries(dialog, IDC_TABLE_LIST), (std::vector<std::string>{"Parts", "Stock"}));
    Click(dialog, IDC_LINK_CREATE_OBJECTS);
    EXPECT_EQ(App->linkChoice, LINK_CREATE_OBJECTS);
    DestroyWindow(dialog);

    // No current table and nothing picked: Ok reports message 12 and the choice is cleared.
    App->currentTable = nullptr;
    dialog = OpenDialog("LINKOPTIONS", KRV_LINKOPTIONS_DLGPROC);
    EXPECT_EQ(App->linkChoice, LINK_CREATE_TABLE);
    Click(dialog, IDC_LINK_UPDATE_TABLE);
    messages.Answer();
    EnableWindow(GetDlgItem(dialog, IDC_LINK_OK), TRUE);
    Click(dialog, IDC_LINK_OK);
    EXPECT_EQ(messages.Numbers(), std::vector<int>{12});
    EXPECT_EQ(App->linkChoice, 0);
    DestroyWindow(dialog);
}

TEST_F(LinksTest, FileImportBuildsANewTableThroughTheDialogs) {
    // The picked rectangle becomes the new table's symbol.
    Select({AddRectangle({100, 100, 200, 160})});
    SetSelectionKind(1);
    OnNextDialog([](HWND dialog) {                           // IMPORTFILE
        SendMessage(dialog, WM_COMMAND, IDC_FORMAT_DBF, 0);  // at once, before the typing
        win16::testing::TypeInto(dialog, IDC_NAME_EDIT, "D:\\p.dbf");
        win16::testing::PressEnter();
    });
    OnNextDialog([](HWND dialog) {  // LINKOPTIONS
        win16::testing::ClickControl(dialog, IDC_LINK_CREATE_TABLE);
        win16::testing::ClickControl(dialog, IDC_LINK_OK);
    });
    OnNextDialog([](HWND dialog) {       // LINKBLDNEW: the fields in the file's order
        win16::testing::RunUntilIdle();  // the lists are filled when the dialog is shown
        win16::testing::SelectListItem(dialog, IDC_LINK_IMPORT_ATTRIBUTES, 0);
        win16::testing::SelectListItem(dialog, IDC_LINK_IMPORT_ATTRIBUTES, 1);
        win16::testing::ClickControl(dialog, IDC_LINK_OK);
    });
    NameNextTable("Imported");
    messages.Answer(3);
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_IMPORT, 0);
    win16::testing::RunUntilIdle();
    KceTable* made = FindTableByName(CurrentDocument, "Imported");
    ASSERT_TRUE(made) << ::testing::PrintToString(messages.Texts());
    EXPECT_EQ(AttributeList(made), (std::vector<std::string>{"NAME C8.0", "QTY N5.0"}));
    EXPECT_EQ(AllFields(made), (std::vector<std::string>{"Bolt       12", "Nut        40"}));
    EXPECT_TRUE(made->prototype);
}

}  // namespace
}  // namespace exchange_test

namespace exchange_test {
namespace {

TEST_F(LinksTest, FileExportWritesTheChosenTableAsksBeforeOverwriting) {
    Write("old.xls", {'o', 'l', 'd'});
    auto exportAs = [&](const char* name, int answer) {
        OnNextDialog([name](HWND dialog) {  // EXPORTFILE
            SendMessage(dialog, WM_COMMAND, IDC_FORMAT_XLS, 0);
            win16::testing::RunUntilIdle();
            win16::testing::TypeInto(dialog, IDC_NAME_EDIT, name);  // focus first, then the keys
            win16::testing::SelectListItem(dialog, IDC_TABLE_LIST, 0);  // Parts
            win16::testing::PressEnter();
        });
        messages.Answer(1, answer);
        SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_EXPORT, 0);
        win16::testing::RunUntilIdle();
    };
    // An existing file is overwritten after Yes to the question.
    exportAs("D:\\old", IDYES);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"File Already Exists\n\n Overwrite existing file?"});
    EXPECT_GT(std::filesystem::file_size(Host("old.xls")), 3u);
    // A new name gets the format's extension; the file holds the chosen table.
    messages.Clear();
    exportAs("D:\\fresh", IDOK);
    ASSERT_TRUE(std::filesystem::exists(Host("FRESH.XLS")) ||
                std::filesystem::exists(Host("fresh.xls")));
}

}  // namespace
}  // namespace exchange_test
