// Link symbols: where a link leads, following it between drawings and back along the go-back
// stack, the link and Go Back Level dialogs, and links kept by copies and by the drawing file.
#include <gtest/gtest.h>

#include <cstring>

#include "app/files.h"
#include "app/view.h"
#include "data/goback.h"
#include "data/links.h"
#include "data/tests/program_fixture.h"
#include "draw/duplicate.h"

namespace data_test {
namespace {

using win16::testing::ClickControl;
using win16::testing::OnNextDialog;
using win16::testing::RunUntilIdle;

// A null file or program leaves that optional text unset, which is not the same as an empty one:
// the dialog test checks that a Go Back record has neither. The table and attribute names are
// fixed buffers, filled in afterwards with strcpy where a case needs them.
LinkRecord Link(char action, const char* file, BYTE flags = 0, const char* program = nullptr) {
    LinkRecord link;
    link.action = action;
    link.flags = flags;
    if (file) {
        // The text is copied into the record, so a temporary may be passed, as the case with the
        // 300-character path does.
        link.file = file;
    }
    if (program) {
        link.program = program;
    }
    return link;
}

// Tests build their drawings through the program's own commands and look objects up again after
// every jump, because opening another drawing replaces the object list.
class LinkTest : public ProgramTest {
  protected:
    // A record symbol of table Pumps whose Code field holds `code`.
    DrawingObject* PumpSymbol(const char* code) {
        // The first call makes the table with its one attribute, and later calls add records to
        // the same table. The symbol itself is never put into the drawing's object list, so a test
        // has to hand it over by pointer.
        KceTable* table = FindTableByName(CurrentDocument, "Pumps");
        if (!table) {
            table = MakeTable("Pumps");
            AddAttribute(HWND{}, table, "Code", 'C', ' ', "", 20, 0);
        }
        DrawingObject* symbol = new DrawingObject;
        symbol->kind = KIND_RECORD_SYMBOL;
        // The record text has to fill the field's full width of 20, so "P1" is followed by 18
        // blanks. The subtraction is unsigned: a code longer than 20 characters would wrap round
        // to a huge count instead of giving none.
        const std::string fields = std::string(code) + std::string(20 - std::strlen(code), ' ');
        // The view only borrows the characters, so `fields` has to stay alive until CreateRecord
        // returns.
        const std::string_view text = fields;
        CreateRecord(table, &text, RECORD_SHOWN, "P", symbol, true);
        return symbol;
    }
    // Saves an empty drawing holding one link symbol with `link` as D:\<name>.
    void SaveDrawingWithLink(const char* name, const LinkRecord& link) {
        // New drops the drawing that was open along with the go-back stack, so each saved file
        // holds just one link. The drawing saved last stays open, which is why the tests save the
        // end of the chain first.
        SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_NEW, 0);
        // CreateLinkSymbol takes no objects as arguments and works on the selection, so the
        // rectangle must be selected before the call.
        Select({AddRectangle({10, 10, 60, 40})});
        ASSERT_NE(CreateLinkSymbol(link), nullptr);
        ASSERT_EQ(SaveDrawing((std::string("D:\\") + name).c_str()), 6);
    }
    void Open(const char* dosName) {
        SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_NEW, 0);
        // The open command is given no name, so the path has to be set before it runs. A failed
        // ASSERT here leaves only this helper, and the calling test carries on.
        ASSERT_TRUE(SetCurrentPath(dosName));
        OpenDrawingCommand(Wnd->frameWindow, false);
    }
    DrawingObject* TheLink() {
        // The object list is a ring: the last object's next is the first again, so the walk has to
        // stop there or it would never end when no link exists. The count is tested as well as the
        // pointer, so an empty list yields null.
        for (DrawingObject* o = Wnd->objects.first; o && Wnd->objects.count; o = o->next) {
            if (o->kind == KIND_LINK_SYMBOL) {
                return o;
            }
            if (o->next == Wnd->objects.first) {
                break;
            }
        }
        return nullptr;
    }
    // Names as the file system gives them back, in one case.
    static std::string Upper(std::string name) {
        for (char& c : name) {
            // The cast matters for characters above 127: where char is signed they would reach
            // toupper as negative values, which is undefined.
            c = char(std::toupper(static_cast<unsigned char>(c)));
        }
        return name;
    }
    static std::string Current() { return Upper(GetFileName()); }
    std::vector<std::string> Stack() {
        std::vector<std::string> names;
        // The names come out oldest first: after A led to B and B to C, the result is A, B, and
        // the drawing now open is not in it.
        for (const KcnNestNode& node : NestList()) {
            names.push_back(Upper(node.GetFileName()));
        }
        return names;
    }
};

TEST_F(LinkTest, WhereALinkLeads) {
    using Kind = LinkTarget::Kind;
    DrawingObject* pump = PumpSymbol("Impeller 500X");
    DrawingObject* parent = PumpSymbol("..");
    DrawingObject* spaced = PumpSymbol("a b");
    DrawingObject* plain = AddRectangle({0, 0, 5, 5});
    // LINK_USE_SELECTED says that the name comes from the selected record, and the second bit says
    // whether its table name or one of its attribute values supplies it.
    const BYTE table = LINK_USE_SELECTED | LINK_FROM_TABLE_NAME;
    const BYTE value = LINK_USE_SELECTED | LINK_FROM_ATTRIBUTE;
    LinkRecord byCode = Link('L', "\\PLANTS", value);
    // "[ALL]" accepts a record of whichever table is selected. A specific name such as "Valves"
    // below does not match a Pumps record, so the value stays empty and the path becomes
    // \PLANTS\.KRV.
    std::strcpy(byCode.tableName, "[ALL]");
    std::strcpy(byCode.attributeName, "Code");
    LinkRecord otherTable = byCode;
    std::strcpy(otherTable.tableName, "Valves");
    // Copied only after the table and attribute names are set, so the program link reads the same
    // Code value as the drawing link does.
    LinkRecord runByCode = byCode;
    runByCode.action = 'E';
    runByCode.program = "VIEWER.EXE";
    // The path and command line are compared only for the kinds that open a drawing or run a
    // program. In the other rows the empty strings are fillers and prove nothing.
    struct Case {
        const char* what;
        LinkRecord link;
        const char* drawing;
        DrawingObject* selected;
        Kind kind;
        const char* path;
        const char* commandLine;
    };
    // A relative name replaces the last part of the current drawing's path: C:\DATA\SITE.KRV with
    // PLANS\FLOOR2.KRV gives C:\DATA\PLANS\FLOOR2.KRV. A drive or a leading backslash keeps the
    // link's own path. Names taken from a record get .KRV when a drawing is opened but no
    // extension when a program is run, and "Impeller 500X" is cut to its first 8 characters,
    // "Impeller".
    const Case cases[] = {
        {"relative file", Link('L', "PLANS\\FLOOR2.KRV"), "C:\\DATA\\SITE.KRV", nullptr,
         Kind::OpenDrawing, "C:\\DATA\\PLANS\\FLOOR2.KRV", ""},
        {"file on a drive", Link('L', "D:\\FLOOR2.KRV"), "C:\\DATA\\SITE.KRV", nullptr,
         Kind::OpenDrawing, "D:\\FLOOR2.KRV", ""},
        {"untitled drawing", Link('L', "FLOOR2.KRV"), "", nullptr, Kind::OpenDrawing, "FLOOR2.KRV",
         ""},
        {"table name", Link('L', "\\PLANTS", table), "C:\\DATA\\SITE.KRV", pump, Kind::OpenDrawing,
         "\\PLANTS\\Pumps.KRV", ""},
        {"table name for a program", Link('E', "\\PLANTS", table, "VIEWER.EXE"), "", pump,
         Kind::RunProgram, "\\PLANTS\\Pumps", "VIEWER.EXE \\PLANTS\\Pumps"},
        {"relative directory", Link('L', "SUB", table), "C:\\DATA\\SITE.KRV", pump,
         Kind::OpenDrawing, "C:\\DATA\\SUB\\Pumps.KRV", ""},
        {"first 8 characters of a value", byCode, "", pump, Kind::OpenDrawing,
         "\\PLANTS\\Impeller.KRV", ""},
        {"another table's attribute", otherTable, "", pump, Kind::OpenDrawing, "\\PLANTS\\.KRV",
         ""},
        {"no record symbol selected", Link('L', "\\PLANTS", table), "", plain, Kind::Nothing, "",
         ""},
        {"nothing selected", Link('L', "\\PLANTS", table), "", nullptr, Kind::Nothing, "", ""},
        {"program with its fixed argument", Link('E', "-p A.TXT", 0, "NOTES.EXE"), "", nullptr,
         Kind::RunProgram, "-p A.TXT", "NOTES.EXE -p A.TXT"},
        {"no program text", Link('E', "A.TXT"), "", nullptr, Kind::Nothing, "", ""},
        {"go back", Link('G', nullptr), "", nullptr, Kind::GoBack, "", ""},
        {"go back levels", Link('S', nullptr), "", nullptr, Kind::GoBackLevels, "", ""},
        // Values from records stay one name inside the link's folder and one argument.
        {"value climbing out", byCode, "", parent, Kind::Refused, "", ""},
        {"value with a blank is one argument", runByCode, "", spaced, Kind::RunProgram,
         "\\PLANTS\\a b", "VIEWER.EXE \"\\PLANTS\\a b\""},
        {"path past the buffer", Link('L', std::string(300, 'A').c_str()), "", nullptr,
         Kind::Refused, "", ""},
    };
    for (const Case& c : cases) {
        // Names the row in any failure below, since all rows share the same expectations.
        SCOPED_TRACE(c.what);
        const LinkTarget target = ResolveLink(c.link, c.drawing, c.selected);
        EXPECT_EQ(target.kind, c.kind);
        if (c.kind == Kind::OpenDrawing || c.kind == Kind::RunProgram) {
            EXPECT_EQ(target.path, c.path);
            EXPECT_EQ(target.commandLine, c.commandLine);
        }
    }
    LinkRecord evil = Link('L', "\\PLANTS", value);
    std::strcpy(evil.tableName, "[ALL]");
    std::strcpy(evil.attributeName, "Code");
    // Each value would break the rule that a record supplies one plain name: the first climbs out
    // of the folder, the second names a drive, the third starts with a slash, and the quote in the
    // last would end a quoted argument early. All must be refused, not trimmed into something
    // usable.
    for (const char* code : {"..\\X", "C:\\X", "/etc", "a\"b"}) {
        EXPECT_EQ(ResolveLink(evil, "", PumpSymbol(code)).kind, Kind::Refused) << code;
    }
}

// A -> B -> C by links, then Go Back twice; each step remembers the drawing left and its view.
TEST_F(LinkTest, FollowingLinksAndGoingBackAcrossThreeDrawings) {
    MapDriveD();
    // Saved back to front, so that A is the open drawing when the links are followed.
    SaveDrawingWithLink("C.KRV", Link('G', nullptr));
    SaveDrawingWithLink("B.KRV", Link('L', "C.KRV"));
    SaveDrawingWithLink("A.KRV", Link('L', "B.KRV"));
    ASSERT_TRUE(NestListIsEmpty()) << "File > New empties the stack";
    // Zeroed, like `kept` below, because memcmp compares whole structures: bytes that neither call
    // writes then match too.
    STR_ZOOM viewOfA{};
    // The view has to be captured before the first jump, since afterwards the window shows another
    // drawing.
    SaveViewRecord(&viewOfA);

    // The link travels as a pointer in the message's long parameter. TheLink() is called anew for
    // each jump because a pointer from the drawing just left is no longer valid.
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_FOLLOW_LINK, LPARAM(TheLink()));
    EXPECT_EQ(Current(), "D:\\B.KRV");
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_FOLLOW_LINK, LPARAM(TheLink()));
    EXPECT_EQ(Current(), "D:\\C.KRV");
    EXPECT_EQ(Stack(), (std::vector<std::string>{"D:\\A.KRV", "D:\\B.KRV"}));
    STR_ZOOM kept{};
    // Entry 0 is the drawing left first, A, so its stored view must equal the one captured before
    // the jump.
    NestList()[0].GetZoomInfo(kept);
    EXPECT_EQ(std::memcmp(&kept, &viewOfA, sizeof kept), 0);

    // C's link goes back (603 through the frame).
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_FOLLOW_LINK, LPARAM(TheLink()));
    // Going back takes the top entry off: the stack shrinks from A, B to A here, and the next Go
    // Back empties it. Following a back link must not push C, or the final check for an empty
    // stack would fail.
    EXPECT_EQ(Current(), "D:\\B.KRV");
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_GO_BACK, 0);
    EXPECT_EQ(Current(), "D:\\A.KRV");
    EXPECT_TRUE(NestListIsEmpty());
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_GO_BACK, 0);
    EXPECT_EQ(Current(), "D:\\A.KRV") << "an empty stack does nothing";

    // A missing drawing: message 10, nothing pushed, the drawing stays.
    TheLink()->area.link.link->file = "NOWHERE.KRV";
    ClearModified();
    // The answer must be queued before the command is sent, because SendMessage does not return
    // until the message box has been dismissed.
    messages.Answer();
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_FOLLOW_LINK, LPARAM(TheLink()));
    EXPECT_EQ(messages.Numbers(), std::vector<int>{MSG_BAD_PATH});
    EXPECT_EQ(Current(), "D:\\A.KRV");
    EXPECT_TRUE(NestListIsEmpty());

    // Open empties the stack; a link from an untitled drawing pushes nothing.
    TheLink()->area.link.link->file = "B.KRV";
    // This jump succeeds and pushes A, so that New below has an entry to clear.
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_FOLLOW_LINK, LPARAM(TheLink()));
    ASSERT_FALSE(NestListIsEmpty());
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_NEW, 0);
    EXPECT_TRUE(NestListIsEmpty());
    Select({AddRectangle({1, 1, 9, 9})});
    // The link carries a full path because an untitled drawing has no directory from which a
    // relative name could start.
    CreateLinkSymbol(Link('L', "D:\\C.KRV"));
    ClearModified();
    // Unlike IDM_FOLLOW_LINK this command is sent without a link pointer, so it has to find the
    // link itself.
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_EXECUTE_LINK, 0);
    EXPECT_EQ(Current(), "D:\\C.KRV");
    // The drawing left had no file name, so there would be nothing to reopen when going back.
    EXPECT_TRUE(NestListIsEmpty());
}

TEST_F(LinkTest, GoBackLevelDialogGoesBackToAnyLevel) {
    MapDriveD();
    SaveDrawingWithLink("C.KRV", Link('S', nullptr));
    SaveDrawingWithLink("B.KRV", Link('L', "C.KRV"));
    SaveDrawingWithLink("A.KRV", Link('L', "B.KRV"));
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_FOLLOW_LINK, LPARAM(TheLink()));
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_FOLLOW_LINK, LPARAM(TheLink()));
    ASSERT_EQ(Stack().size(), 2u);

    // Cancel changes nothing; the scroll bar steps the level.
    OnNextDialog([this](HWND dialog) {
        // Level 1 is the drawing left first, so the number counts from the start of the chain and
        // not in steps back from the current drawing.
        EXPECT_EQ(Text(dialog, IDC_GOBACK_FILE), "D:\\A.KRV");
        EXPECT_EQ(Text(dialog, IDC_GOBACK_LEVEL), "1");
        SendMessage(dialog, WM_VSCROLL, SB_LINEDOWN, 0);
        EXPECT_EQ(Text(dialog, IDC_GOBACK_FILE), "D:\\B.KRV");
        EXPECT_EQ(Text(dialog, IDC_GOBACK_LEVEL), "2");
        SendMessage(dialog, WM_VSCROLL, SB_LINEDOWN, 0);
        EXPECT_EQ(Text(dialog, IDC_GOBACK_LEVEL), "2") << "no line below";
        // The handler has to close the dialog itself, as the command that opened it does not
        // return before then.
        ClickControl(dialog, IDC_GOBACK_CANCEL);
    });
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_GO_BACK_LEVELS, 0);
    EXPECT_EQ(Stack().size(), 2u);
    // C's own link opens the dialog; level 1 returns to A and empties the stack.
    OnNextDialog([](HWND dialog) { ClickControl(dialog, IDC_GOBACK_OK); });
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_FOLLOW_LINK, LPARAM(TheLink()));
    RunUntilIdle();
    // Level 1 is selected when the dialog opens, as the first handler saw, so OK alone goes to A.
    // The jump passes over B and drops its entry too, leaving nothing to go back to.
    EXPECT_EQ(Current(), "D:\\A.KRV");
    EXPECT_TRUE(NestListIsEmpty());
    // With an empty stack the list is empty and OK does nothing.
    OnNextDialog([](HWND dialog) {
        EXPECT_EQ(SendDlgItemMessage(dialog, IDC_GOBACK_LIST, LB_GETCOUNT, 0, 0), 0);
        ClickControl(dialog, IDC_GOBACK_OK);
    });
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_GO_BACK_LEVELS, 0);
    EXPECT_EQ(Current(), "D:\\A.KRV");
}

TEST_F(LinkTest, TheLinkDialogDefinesAndModifiesLinks) {
    // No tables, an empty stack: Use Selected, Go Back and Go Back... are disabled.
    DrawingObject* box = AddRectangle({10, 10, 60, 40});
    // The dialog defines a link for the selection, so the box has to be selected before the
    // command is sent.
    Select({box});
    OnNextDialog([this](HWND dialog) {
        char caption[60] = {};
        GetWindowText(dialog, caption, sizeof caption);
        EXPECT_STREQ(caption, "Korva -- Define File Link");
        // With no tables even the "[ALL]" entry is absent; once Pumps exists the list holds two
        // entries.
        EXPECT_EQ(SendDlgItemMessage(dialog, IDC_NEST_TABLES, CB_GETCOUNT, 0, 0), 0);
        for (int id : {IDC_NEST_USE_SELECTED, IDC_NEST_GO_BACK, IDC_NEST_GO_BACK_LEVELS}) {
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, id))) << id;
        }
        EXPECT_TRUE(IsDlgButtonChecked(dialog, IDC_NEST_LINK_FILE));
        EXPECT_EQ(Text(dialog, IDC_NEST_FILE_NAME), "*.KRV");
        SetDlgItemText(dialog, IDC_NEST_FILE_NAME, "PLANS\\FLOOR2.KRV");
        Click(dialog, IDC_NEST_OK);
    });
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_DEFINE_LINK, 0);
    RunUntilIdle();
    DrawingObject* link = TheLink();
    ASSERT_NE(link, nullptr);
    // The link takes in the very same rectangle object as its member, not a copy of it.
    EXPECT_EQ(link->area.link.members.first, box);
    EXPECT_EQ(GetSelectionKind(), SELECTION_LINK);
    ASSERT_NE(link->area.link.link, nullptr);
    EXPECT_EQ(link->area.link.link->action, 'L');
    EXPECT_EQ(link->area.link.link->file, std::optional<std::string>("PLANS\\FLOOR2.KRV"));

    // Modified into a program run from the selected record's attribute value.
    PumpSymbol("P1");
    // PumpSymbol is called here for its table: the symbol is not selected, but the dialog can now
    // offer Pumps and its Code attribute, which enables Use Selected.
    OnNextDialog([this](HWND dialog) {
        char caption[60] = {};
        GetWindowText(dialog, caption, sizeof caption);
        EXPECT_STREQ(caption, "Korva -- Modify File Link");
        EXPECT_EQ(Text(dialog, IDC_NEST_FILE_NAME), "PLANS\\FLOOR2.KRV");
        EXPECT_EQ(SendDlgItemMessage(dialog, IDC_NEST_TABLES, CB_GETCOUNT, 0, 0), 2)
            << "[ALL] and Pumps";
        Click(dialog, IDC_NEST_EXEC_PROGRAM);
        EXPECT_EQ(Text(dialog, IDC_NEST_PROGRAM), "Korva");
        SetDlgItemText(dialog, IDC_NEST_PROGRAM, "VIEWER.EXE");
        Click(dialog, IDC_NEST_USE_SELECTED);
        // With Use Selected the file name comes from the record, so the user gives only a folder
        // in the path field. It ends up in the same `file` text of the record, here \DOCS.
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_NEST_FILE_NAME)));
        Click(dialog, IDC_NEST_ATTRIBUTE_NAME);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_NEST_ATTRIBUTES)));
        // Entry 0 is "[ALL]", so 1 is Pumps. The table has to be chosen before the attributes are
        // counted, because the second list depends on it.
        Choose(dialog, IDC_NEST_TABLES, 1);
        const int code = int(SendDlgItemMessage(dialog, IDC_NEST_ATTRIBUTES, CB_GETCOUNT, 0, 0));
        EXPECT_EQ(code, 4) << "three object columns and Code";
        // Entries 0 to 2 are the object columns, which puts Code at index 3.
        Choose(dialog, IDC_NEST_ATTRIBUTES, 3);
        SetDlgItemText(dialog, IDC_NEST_PATH, "\\DOCS");
        Click(dialog, IDC_NEST_OK);
    });
    // A selected link makes the same command open the dialog for modifying. The symbol stays the
    // same object and only its record changes, as the pointer comparison below checks.
    Select({link});
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_DEFINE_LINK, 0);
    RunUntilIdle();
    ASSERT_EQ(TheLink(), link);
    const LinkRecord& r = *link->area.link.link;
    EXPECT_EQ(r.action, 'E');
    EXPECT_EQ(r.flags, LINK_USE_SELECTED | LINK_FROM_ATTRIBUTE);
    EXPECT_EQ(r.program, std::optional<std::string>("VIEWER.EXE"));
    EXPECT_EQ(r.file, std::optional<std::string>("\\DOCS"));
    EXPECT_STREQ(r.tableName, "Pumps");
    EXPECT_STREQ(r.attributeName, "Code");

    // Go Back stores a record without texts; Cancel changes nothing.
    PushNestNode(KcnNestNode("D:\\A.KRV"));
    // The node pushed just before makes the stack non-empty, which is what enables Go Back. The
    // button is only chosen and never followed, so A.KRV need not exist.
    OnNextDialog([this](HWND dialog) {
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_NEST_GO_BACK)));
        Click(dialog, IDC_NEST_GO_BACK);
        Click(dialog, IDC_NEST_CANCEL);
    });
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_DEFINE_LINK, 0);
    RunUntilIdle();
    EXPECT_EQ(link->area.link.link->action, 'E');
    OnNextDialog([this](HWND dialog) {
        Click(dialog, IDC_NEST_GO_BACK);
        Click(dialog, IDC_NEST_OK);
    });
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_DEFINE_LINK, 0);
    RunUntilIdle();
    EXPECT_EQ(link->area.link.link->action, 'G');
    // Switching from 'E' to 'G' must clear the old texts, not leave \DOCS and VIEWER.EXE behind in
    // a record that no longer uses them.
    EXPECT_FALSE(link->area.link.link->file);
    EXPECT_FALSE(link->area.link.link->program);
}

// A copy has its own record; the drawing file keeps records and texts.
TEST_F(LinkTest, CopiesAndTheDrawingFileKeepLinks) {
    MapDriveD();
    Select({AddRectangle({10, 10, 60, 40})});
    LinkRecord record = Link('E', "A B", LINK_USE_SELECTED | LINK_FROM_ATTRIBUTE, "VIEWER.EXE");
    std::strcpy(record.tableName, "[ALL]");
    std::strcpy(record.attributeName, "Code");
    DrawingObject* link = CreateLinkSymbol(record);
    DrawingObject* copy = DuplicateObject(*link, false);
    ASSERT_NE(copy->area.link.link, nullptr);
    // The copy must own its record. With a shared one, the change below would show in the
    // original, and freeing the copy would take away the record that the save still needs.
    EXPECT_NE(copy->area.link.link, link->area.link.link);
    copy->area.link.link->file = "changed";
    EXPECT_EQ(link->area.link.link->file, std::optional<std::string>("A B"));
    // The copy was never added to the drawing, so the test has to free it.
    FreeDrawingObject(copy);

    ASSERT_EQ(SaveDrawing("D:\\L.KRV"), 6);
    Open("D:\\L.KRV");
    // Opening the file replaces the objects, so `link` must not be used from here on. The values
    // read are compared with the local `record` instead.
    ASSERT_NE(TheLink(), nullptr);
    const LinkRecord* read = TheLink()->area.link.link;
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->action, 'E');
    EXPECT_EQ(read->flags, record.flags);
    EXPECT_EQ(read->program, record.program);
    EXPECT_EQ(read->file, record.file);
    EXPECT_STREQ(read->tableName, "[ALL]");
    EXPECT_STREQ(read->attributeName, "Code");
    // The rectangle inside the link has to come back from the file along with the link's record.
    EXPECT_EQ(TheLink()->area.link.members.count, 1);
}

}  // namespace
}  // namespace data_test
