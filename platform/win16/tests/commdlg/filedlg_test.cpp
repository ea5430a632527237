// The file dialogs over a temporary directory mapped as drive D:.
#include <commdlg.h>
#include <win16/testing_dialogs.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
namespace t = win16::testing;

// Drives the Open and Save As dialogs over real files in a temporary directory and checks the
// returned path, the offsets and the error codes. A test queues its script before the modal call;
// the script runs as the dialog starts, and the keys and clicks it queues are read by the dialog's
// loop afterwards. Steps that depend on that input having been handled therefore sit in an idle
// handler. The filter holds pairs of a label and a pattern, each ended by a zero, and the
// literal's own zero closes the list.
const char kFilter[] = "Drawings (*.krv)\0*.krv\0All Files (*.*)\0*.*\0";

std::vector<std::string> Entries(HWND dlg, int id) {
    std::vector<std::string> out;
    HWND list = GetDlgItem(dlg, id);
    int n = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        char text[64] = {};
        SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        out.push_back(text);
    }
    return out;
}

std::string Item(HWND dlg, int id) {
    char text[128] = {};
    GetDlgItemText(dlg, id, text, sizeof text);
    return text;
}

// `ofn_` points into `file_` and `title_`, so the buffers live as long as the fixture, and a
// second dialog in the same test starts with what the first one left there.
class FileDialogs : public ::testing::Test {
  protected:
    void SetUp() override {
        t::ResetKernel();
        t::ResetDesktop(640, 480);
        t::ResetDialogScripts();
        // The process id keeps test runs going on at the same time out of each other's files.
        root_ = fs::path(::testing::TempDir()) / ("korva_filedlg_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        // Creates the root as well, and has to come before the files, as one of them lies in
        // `plans`.
        fs::create_directories(root_ / "plans");
        for (const char* name : {"alpha.krv", "beta.krv", "notes.txt", "plans/castle.krv"})
            std::ofstream(root_ / name) << "x";
        ASSERT_TRUE(win16::SetDriveMapping('D', root_.string()));
        ofn_.lStructSize = sizeof(OPENFILENAME);
        ofn_.lpstrFilter = kFilter;
        ofn_.nFilterIndex = 1;
        ofn_.lpstrFile = file_;
        ofn_.nMaxFile = sizeof file_;
        ofn_.lpstrFileTitle = title_;
        ofn_.nMaxFileTitle = sizeof title_;
        ofn_.lpstrInitialDir = "D:\\";
        ofn_.lpstrDefExt = "krv";
        ofn_.Flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    }
    void TearDown() override {
        t::ResetDialogScripts();
        // Done again here so that windows left by a failed test don't reach the next one.
        t::ResetDesktop(640, 480);
        fs::remove_all(root_);
    }
    fs::path root_;
    OPENFILENAME ofn_;
    char file_[128] = {};
    char title_[32] = {};
};

TEST_F(FileDialogs, OpenListsTheDirectoryAndReturnsTheChosenPath) {
    std::vector<std::string> files, dirs;
    std::string where;
    t::OnNextDialog([&](HWND dlg) {
        files = Entries(dlg, lst1);
        dirs = Entries(dlg, lst2);
        where = Item(dlg, stc1);
        EXPECT_EQ(Item(dlg, cmb2), "d:");  // the current drive
        EXPECT_EQ(Item(dlg, cmb1), "Drawings (*.krv)");
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, chx1)));  // OFN_HIDEREADONLY
        // Index 1 is beta.krv, as the list is sorted and the filter hides notes.txt. The click
        // selects it and Enter then accepts the dialog.
        t::SelectListItem(dlg, lst1, 1);
        t::PressEnter();
    });
    ASSERT_TRUE(GetOpenFileName(&ofn_));
    EXPECT_EQ(files, (std::vector<std::string>{"alpha.krv", "beta.krv"}));
    EXPECT_EQ(dirs, (std::vector<std::string>{"[plans]"}));
    EXPECT_EQ(where, "d:\\");
    EXPECT_STREQ(file_, "D:\\BETA.KRV");
    EXPECT_STREQ(title_, "BETA.KRV");
    // Both offsets count from 0 in "D:\BETA.KRV": the name starts after the three characters
    // "D:\", and the extension's K is at 8, just past the dot at 7.
    EXPECT_EQ(ofn_.nFileOffset, 3u);
    EXPECT_EQ(ofn_.nFileExtension, 8u);
    EXPECT_EQ(ofn_.nFilterIndex, 1u);
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(FileDialogs, TypedDirectoriesPatternsAndTheDefaultExtension) {
    std::vector<std::string> afterPattern;
    t::OnNextDialog([&](HWND dlg) {
        // Into the subdirectory, then a name without its extension.
        t::TypeText("plans\r");
        // The extension comes from `lpstrDefExt`. Both lines are queued at once; the first Enter
        // changes directory and leaves the dialog open for the second.
        t::TypeText("castle\r");
        (void)dlg;
    });
    ASSERT_TRUE(GetOpenFileName(&ofn_));
    EXPECT_STREQ(file_, "D:\\PLANS\\CASTLE.KRV");
    // "D:\PLANS\" takes places 0 to 8, so the name starts at 9.
    EXPECT_EQ(ofn_.nFileOffset, 9u);

    // A pattern typed in the name field lists what it matches; the file type list does too.
    win16::SetDosCurrentDirectory("D:\\");
    t::OnNextDialog([&](HWND dlg) {
        t::TypeText("*.txt\r");
        // The list still shows the old pattern while the script runs, so it is read once the typed
        // keys have been handled. The handler then installs another in its place, for the step
        // after the file type has changed.
        t::OnIdle([dlg, &afterPattern] {
            afterPattern = Entries(dlg, lst1);
            t::SelectListItem(dlg, cmb1, 1);  // All Files
            t::OnIdle([dlg] {
                // alpha.krv, beta.krv and notes.txt; the directory is in the other list.
                EXPECT_EQ(Entries(dlg, lst1).size(), 3u);
                t::PressEscape();
                // Removed so that it doesn't run again after this dialog.
                t::OnIdle(nullptr);
                return true;
            });
            return true;
        });
    });
    // With no directory named, the dialog starts in the current one, which was set back to the
    // root because the first dialog had moved into `plans`.
    ofn_.lpstrInitialDir = nullptr;
    EXPECT_FALSE(GetOpenFileName(&ofn_));
    EXPECT_EQ(CommDlgExtendedError(), 0u);  // cancelled
    EXPECT_EQ(afterPattern, (std::vector<std::string>{"notes.txt"}));
}

TEST_F(FileDialogs, FileMustExistAndOverwritePrompt) {
    // Open refuses a missing file with a message and stays open.
    t::AnswerNextMessageBox(IDOK);
    t::OnNextDialog([](HWND) {
        t::TypeText("missing.krv\r");
        // Runs when the message box has been answered and the file dialog waits again. Escape then
        // closes it, which is why the call returns FALSE with one box shown.
        t::OnIdle([] {
            t::PressEscape();
            t::OnIdle(nullptr);
            return true;
        });
    });
    EXPECT_FALSE(GetOpenFileName(&ofn_));
    ASSERT_EQ(t::MessageBoxesShown().size(), 1u);
    EXPECT_NE(t::MessageBoxesShown()[0].text.find("File not found"), std::string::npos);

    // Save As asks before replacing a file; No keeps the dialog, Yes takes the name.
    t::ResetDialogScripts();
    // OFN_FILEMUSTEXIST is left out, so that a name that doesn't exist yet can be saved.
    ofn_.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
    ofn_.lpstrTitle = "Save Drawing As";
    // Answers are taken in the order queued: No for the first "alpha", Yes for the second, which
    // makes the two boxes counted below.
    t::AnswerNextMessageBox(IDNO);
    t::AnswerNextMessageBox(IDYES);
    t::OnNextDialog([](HWND dlg) {
        // "Save Drawing As" has 15 characters, so the length shows that the title was taken over.
        EXPECT_EQ(GetWindowTextLength(dlg), 15);
        t::TypeText("alpha\r");
        // Once the first question is answered, the same name again.
        t::OnIdle([] {
            t::TypeText("alpha\r");
            t::OnIdle(nullptr);
            return true;
        });
    });
    ASSERT_TRUE(GetSaveFileName(&ofn_));
    EXPECT_STREQ(file_, "D:\\ALPHA.KRV");
    ASSERT_EQ(t::MessageBoxesShown().size(), 2u);
    EXPECT_EQ(t::MessageBoxesShown()[0].caption, "Save Drawing As");
    // A new name needs no question.
    t::ResetDialogScripts();
    t::OnNextDialog([](HWND) { t::TypeText("fresh\r"); });
    ASSERT_TRUE(GetSaveFileName(&ofn_));
    EXPECT_STREQ(file_, "D:\\FRESH.KRV");
    EXPECT_TRUE(t::MessageBoxesShown().empty());
}

// Checks that WM_INITDIALOG brings the caller's own structure, then fills in the name field.
// Returning 0 leaves other messages to the dialog.
UINT HookProc(HWND dlg, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* ofn = reinterpret_cast<OPENFILENAME*>(lParam);
        EXPECT_EQ(ofn->lCustData, 77);
        SetDlgItemText(dlg, edt1, "beta.krv");
        return TRUE;
    }
    return 0;
}

TEST_F(FileDialogs, HookSeesInitDialogAndErrorsAreReported) {
    ofn_.Flags |= OFN_ENABLEHOOK;
    ofn_.lpfnHook = HookProc;
    ofn_.lCustData = 77;
    // Only Enter is pressed, so the path returned can come from nowhere but the name the hook put
    // in.
    t::OnNextDialog([](HWND) { t::PressEnter(); });
    ASSERT_TRUE(GetOpenFileName(&ofn_));
    EXPECT_STREQ(file_, "D:\\BETA.KRV");

    // Each case starts from a fresh copy of the working structure and spoils one thing, so the
    // error code can be laid to that alone.
    OPENFILENAME bad = ofn_;
    bad.lStructSize = 10;
    EXPECT_FALSE(GetOpenFileName(&bad));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
    bad = ofn_;
    // OFN_ENABLEHOOK is still set in the copied flags, so a null hook is an error.
    bad.lpfnHook = nullptr;
    EXPECT_FALSE(GetOpenFileName(&bad));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_NOHOOK);
    bad = ofn_;
    // Replaces all flags, so no hook is asked for and the search for the template is what fails.
    bad.Flags = OFN_ENABLETEMPLATE;
    bad.hInstance = HINSTANCE(DWORD{0x777});
    bad.lpTemplateName = "NOSUCH";
    EXPECT_FALSE(GetOpenFileName(&bad));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_FINDRESFAILURE);

    // A buffer too small for the path gets the size it needs in its first word.
    char small[6] = {};
    bad = ofn_;
    bad.Flags = OFN_HIDEREADONLY;
    bad.lpfnHook = nullptr;
    bad.lpstrFile = small;
    bad.nMaxFile = sizeof small;
    t::OnNextDialog([](HWND) { t::TypeText("alpha.krv\r"); });
    EXPECT_FALSE(GetOpenFileName(&bad));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    // "D:\ALPHA.KRV" has 12 characters and needs 13 with its zero, more than the 6 given. The size
    // is read low byte first.
    EXPECT_EQ(static_cast<BYTE>(small[0]) | (static_cast<BYTE>(small[1]) << 8), 13);
}

TEST_F(FileDialogs, LooksLikeTheStandardDialog) {
    t::OnNextDialog([](HWND dlg) {
        // The script runs before the dialog's loop gets to paint, so painting is forced here. Each
        // child needs its own call, as UpdateWindow paints just the window it is given.
        UpdateWindow(dlg);
        for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            UpdateWindow(c);
        // The picture is left for a person to look at; the test checks only that it was written.
        EXPECT_TRUE(t::SaveWindowPng(dlg, ::testing::TempDir() + "open_dialog.png"));
        t::PressEscape();
    });
    EXPECT_FALSE(GetOpenFileName(&ofn_));
}

}  // namespace
