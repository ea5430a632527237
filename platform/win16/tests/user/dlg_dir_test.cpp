// Directory lists in dialogs over a temporary directory mapped as drive E:, and the static and
// scroll bar controls.
#include "dialog_fixture.h"

#include <unistd.h>
#include <filesystem>
#include <fstream>

namespace win16::test {
namespace {

namespace fs = std::filesystem;

// Control ids shared by the dialog template in SetUp and the tests that look the controls up.
enum : WORD { kList = 40, kPath = 41, kCombo = 42, kBar = 43, kLabel = 44 };

// The dialog procedure is a plain function without access to the fixture, so what it hears is kept
// here. The list outlives a test, and SetUp clears it.
std::vector<std::pair<WPARAM, HWND>>& Heard() {
    static std::vector<std::pair<WPARAM, HWND>> heard;
    return heard;
}

// Records the scroll code with the bar's handle, which the 16-bit message carries in the high word
// of lParam. FALSE leaves other messages to the dialog's default handling.
BOOL HearScrolls(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_HSCROLL)
        return FALSE;
    Heard().emplace_back(wParam, HWND(static_cast<DWORD>(HIWORD(static_cast<DWORD>(lParam)))));
    return TRUE;
}

// Gives each test a fresh directory tree mapped as E: and a dialog with two lists, a path label, a
// scroll bar and a text label.
class DirectoryLists : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        // The process id keeps test processes running at the same time out of each other's
        // directories; leftovers under the same name are removed first.
        root_ = fs::path(::testing::TempDir()) / ("korva_dlgdir_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "sub");
        // The names mix case, extension and depth, so that the listings show what the pattern
        // picks and how names are written.
        for (const char* name : {"one.krv", "two.KRV", "readme.txt", "sub/deep.krv"})
            std::ofstream(root_ / name) << "x";
        ASSERT_TRUE(win16::SetDriveMapping('E', root_.string()));
        TemplateBytes t(WS_POPUP | WS_VISIBLE, 0, 0, 200, 120, "Dir",
                        {{4, 4, 90, 80, kList, WS_BORDER | WS_VSCROLL | LBS_SORT, kListBox, ""},
                         {100, 4, 90, 10, kPath, SS_LEFT, kStatic, ""},
                         {100, 20, 90, 60, kCombo, CBS_DROPDOWNLIST, kComboBox, ""},
                         {100, 90, 90, 10, kBar, SBS_HORZ, kScrollBar, ""},
                         {4, 90, 60, 10, kLabel, SS_CENTER, kStatic, "&Label"}});
        HGLOBAL block = t.Global();
        Heard().clear();
        dlg_ = CreateDialogIndirect(HINSTANCE(), block, Frame(), HearScrolls);
        // The template has served its purpose once the dialog exists, so its block can go.
        GlobalFree(block);
        ASSERT_TRUE(dlg_);
    }
    void TearDown() override {
        DestroyWindow(dlg_);
        fs::remove_all(root_);
        DialogTest::TearDown();
    }
    // Reads a whole list through its count and text messages, so one helper does for the list box
    // and the combo box.
    std::vector<std::string> Entries(UINT count, UINT get, int id) {
        std::vector<std::string> out;
        int n = static_cast<int>(SendDlgItemMessage(dlg_, id, count, 0, 0));
        for (int i = 0; i < n; ++i) {
            char text[64] = {};
            SendDlgItemMessage(dlg_, id, get, static_cast<WPARAM>(i),
                               reinterpret_cast<LPARAM>(text));
            out.push_back(text);
        }
        return out;
    }
    // The host directory behind drive E:, removed again in TearDown.
    fs::path root_;
    HWND dlg_;
};

TEST_F(DirectoryLists, ListsFilesDirectoriesAndDrivesAndSelects) {
    char spec[128] = "E:\\*.krv";
    ASSERT_TRUE(DlgDirList(dlg_, spec, kList, kPath, DDL_DIRECTORY | DDL_DRIVES));
    // The call also moves to the directory in the spec and cuts the buffer down to the bare
    // pattern, so it needs a writable array.
    EXPECT_STREQ(spec, "*.krv");
    EXPECT_EQ(Text(GetDlgItem(dlg_, kPath)), "e:\\");
    auto entries = Entries(LB_GETCOUNT, LB_GETTEXT, kList);
    // The pattern picks out files only: readme.txt is missing, while directories and drives appear
    // regardless. two.KRV is listed in lower case.
    EXPECT_EQ(entries, (std::vector<std::string>{"one.krv", "two.krv", "[sub]", "[-c-]", "[-e-]"}));

    struct Case {
        int index;
        const char* out;
        // TRUE marks a directory or drive. The brackets are taken off so that a pattern can be
        // added: "[sub]" gives "sub\" and "[-e-]" gives "e:".
        BOOL isDir;
    } cases[] = {{0, "one.krv", FALSE}, {4, "e:", TRUE}, {2, "sub\\", TRUE}};
    for (const Case& c : cases) {
        SendDlgItemMessage(dlg_, kList, LB_SETCURSEL, static_cast<WPARAM>(c.index), 0);
        char out[128] = {};
        EXPECT_EQ(DlgDirSelect(dlg_, out, kList), c.isDir) << c.index;
        EXPECT_STREQ(out, c.out);
    }

    // Into the subdirectory: its parent shows as "[..]"; files only with DDL_EXCLUSIVE off.
    char sub[128] = "sub";
    // A relative name without wildcards is taken as a directory under the current one, E:\, where
    // the first listing left it.
    ASSERT_TRUE(DlgDirList(dlg_, sub, kList, kPath, DDL_DIRECTORY));
    EXPECT_EQ(Text(GetDlgItem(dlg_, kPath)), "e:\\sub");
    EXPECT_EQ(Entries(LB_GETCOUNT, LB_GETTEXT, kList),
              (std::vector<std::string>{"deep.krv", "[..]"}));
    char dirsOnly[128] = "*.*";
    // An id of 0 means that no control shows the path.
    ASSERT_TRUE(DlgDirList(dlg_, dirsOnly, kList, 0, DDL_DIRECTORY | DDL_EXCLUSIVE));
    EXPECT_EQ(Entries(LB_GETCOUNT, LB_GETTEXT, kList), (std::vector<std::string>{"[..]"}));
    // A directory that does not exist changes nothing.
    char missing[128] = "E:\\nowhere\\*.*";
    EXPECT_FALSE(DlgDirList(dlg_, missing, kList, kPath, 0));
    // Still the directory entered through "sub", so the failed call did not move.
    EXPECT_EQ(win16::GetDosCurrentDirectory(), "E:\\SUB");

    // The same in a combo box.
    char drives[128] = "E:\\*.txt";
    ASSERT_TRUE(DlgDirListComboBox(dlg_, drives, kCombo, 0, DDL_READWRITE));
    EXPECT_EQ(Entries(CB_GETCOUNT, CB_GETLBTEXT, kCombo), (std::vector<std::string>{"readme.txt"}));
    SendDlgItemMessage(dlg_, kCombo, CB_SETCURSEL, 0, 0);
    char out[128] = {};
    EXPECT_FALSE(DlgDirSelectComboBox(dlg_, out, kCombo));
    EXPECT_STREQ(out, "readme.txt");
}

TEST_F(DirectoryLists, ScrollBarAndStaticControls) {
    HWND bar = GetDlgItem(dlg_, kBar);
    SetScrollRange(bar, SB_CTL, 0, 10, FALSE);
    SetScrollPos(bar, SB_CTL, 4, TRUE);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 4);
    // Starting at -1 shows that both values are really written, as 0 is an expected result.
    int lo = -1, hi = -1;
    GetScrollRange(bar, SB_CTL, &lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 10);
    // The return value is the position before the call, 4; the new one, 99, is brought down to the
    // maximum of 10.
    EXPECT_EQ(SetScrollPos(bar, SB_CTL, 99, TRUE), 4);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 10);  // kept in range
    // The parent hears WM_HSCROLL with the bar in lParam.
    RECT r;
    GetClientRect(bar, &r);
    win16::testing::Click(win16::testing::ClientPoint(bar, 2, r.bottom / 2));  // the left arrow
    MSG m;
    // Empties the queue by hand so that IsDialogMessage sees each message first, as in a program's
    // own loop for a modeless dialog.
    while (PeekMessage(&m, HWND(), 0, 0, PM_REMOVE))
        if (!IsDialogMessage(dlg_, &m)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    auto& heard = Heard();
    // A held arrow may repeat, so the test fixes only the first and last codes and asks for at
    // least two.
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ(heard[0], std::make_pair(WPARAM{SB_LINEUP}, bar));
    EXPECT_EQ(heard.back().first, WPARAM{SB_ENDSCROLL});

    HWND label = GetDlgItem(dlg_, kLabel);
    EXPECT_EQ(SendMessage(label, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
    SetWindowText(label, "New");
    EXPECT_EQ(Text(label), "New");
}

}  // namespace
}  // namespace win16::test
