// The shell's dialogs run as the user meets them: Zoom, About, Symbol ID, the Delete and Browse
// file dialogs; and help: the Help menu, help mode and the context of each command.
#include <gtest/gtest.h>
#include <win16/kernel_files.h>
#include <win16/testing.h>
#include <win16/user_help.h>

#include <fstream>

#include "app/dialogs.h"
#include "app/frame.h"
#include "app/help.h"
#include "app/objects.h"
#include "app/tests/shell_fixture.h"
#include "app/view.h"
#include "resources/korva_ids.h"

namespace {

using app_test::ShellTest;

// Each test queues its dialog script with OnNextDialog first and sends the command second. The
// dialog is modal, so SendMessage returns only when the script has closed it, and results noted
// inside the script are read after that.
class DialogsTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        frame = Start();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests use frame without
        // checking it again.
        ASSERT_TRUE(frame);
    }
    std::string Caption(HWND window) {
        char text[80] = {};
        GetWindowText(window, text, sizeof text);
        return text;
    }
    bool ItemEnabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != 0; }
    // The Zoom dialog opened by View > Zoom, answered with Enter on its starting choice; notes
    // which reductions and enlargements it offered.
    void ZoomWithTheStartingChoice(bool& reduces, bool& enlarges) {
        // The script captures by reference, which holds because it runs inside the SendMessage
        // below, while the caller's two flags are still alive.
        win16::testing::OnNextDialog([&, this](HWND dialog) {
            EXPECT_EQ(Caption(dialog), "Korva - Zoom Size");
            // Both controls of a direction must be enabled for its flag to be true; one greyed
            // control is enough to make it false.
            reduces = ItemEnabled(dialog, IDC_ZOOM_1_8X) && ItemEnabled(dialog, IDC_ZOOM_1_2X);
            enlarges = ItemEnabled(dialog, IDC_ZOOM_2X) && ItemEnabled(dialog, IDC_ZOOM_8X);
            win16::testing::PressEnter();
        });
        SendMessage(frame, WM_COMMAND, IDM_ZOOM, 0);
    }
    // The object goes into the drawing's list first and is then selected, since the Symbol ID
    // command works on the selection. The list keeps the object, so the returned pointer can be
    // read after the dialog has closed.
    DrawingObject* SelectNewObject() {
        DrawingObject* object = ObjectListAppend(Wnd->objects, NewDrawingObject());
        object->kind = KIND_RECTANGLE;
        object->rect = RECT{10, 10, 100, 100};
        CurrentDocument->GetSelection()->Add(object);
        return object;
    }
    // Gives 0 when the viewer has no topic to report, so callers compare with nonzero contexts
    // such as 701.
    DWORD HelpTopic() {
        DWORD context = 0;
        return win16::HelpViewerTopic(&context) ? context : 0;
    }

    HWND frame{};
};

// The three parts build on each other: each accepted zoom pushes a view, and the next part starts
// from the view stack left behind.
TEST_F(DialogsTest, ZoomStartsOnWhatTheViewAllows) {
    // The base view can go either way and starts on 1/2 x: the extent doubles about the centre.
    bool reduces = false;
    bool enlarges = false;
    ZoomWithTheStartingChoice(reduces, enlarges);
    EXPECT_TRUE(reduces);
    EXPECT_TRUE(enlarges);
    ASSERT_EQ(ViewIndex, 1);
    int w = 0;
    int h = 0;
    // The expected extent is passed through ZoomLimits instead of being plainly doubled, so
    // whatever adjustment it makes to the requested size is part of the expectation too.
    ZoomLimits(2 * BASE_WINDOW_EXTENT_X, 2 * BASE_WINDOW_EXTENT_Y, &w, &h);
    EXPECT_EQ(Views.views[1].windowExtX, w);
    EXPECT_EQ(Views.views[1].windowExtY, h);

    // The whole drawing offers only the enlargements and starts on 2 x.
    SendMessage(frame, WM_COMMAND, IDM_VIEW_ALL, 0);
    // Read before the zoom, because the zoom moves ViewIndex on to a new view. Enlarging by 2
    // shows half as much of the drawing, hence wholeX / 2 below.
    const int wholeX = Views.views[ViewIndex].windowExtX;
    ZoomWithTheStartingChoice(reduces, enlarges);
    EXPECT_FALSE(reduces);
    EXPECT_TRUE(enlarges);
    EXPECT_EQ(Views.views[ViewIndex].windowExtX, wholeX / 2);

    // The smallest view offers only the reductions.
    ZoomRect = RECT{100, 100, 100 + MIN_EXTENT_X, 100 + MIN_EXTENT_Y};
    // ViewPush takes its extent from ZoomRect, so the rectangle has to be set first. The view
    // starts at the minimum extent, and the 1/2 x choice then doubles it to 2 * MIN_EXTENT_X.
    ViewPush(false, VIEW_ZOOM);
    ZoomWithTheStartingChoice(reduces, enlarges);
    EXPECT_TRUE(reduces);
    EXPECT_FALSE(enlarges);
    EXPECT_EQ(Views.views[ViewIndex].windowExtX, 2 * MIN_EXTENT_X);
}

TEST_F(DialogsTest, ZoomChoiceAndCancel) {
    const WORD before = ViewIndex;
    win16::testing::OnNextDialog([](HWND) { win16::testing::PressEscape(); });
    SendMessage(frame, WM_COMMAND, IDM_ZOOM, 0);
    EXPECT_EQ(ViewIndex, before) << "Cancel pushes no view";

    win16::testing::OnNextDialog([](HWND dialog) {
        // Picks a choice other than the starting one before OK. 4 x divides both base extents by
        // 4, and the accepted zoom adds exactly one view.
        win16::testing::ClickControl(dialog, IDC_ZOOM_4X);
        win16::testing::ClickControl(dialog, IDOK);
    });
    SendMessage(frame, WM_COMMAND, IDM_ZOOM, 0);
    EXPECT_EQ(ViewIndex, before + 1);
    EXPECT_EQ(Views.views[ViewIndex].windowExtX, BASE_WINDOW_EXTENT_X / 4);
    EXPECT_EQ(Views.views[ViewIndex].windowExtY, BASE_WINDOW_EXTENT_Y / 4);
}

TEST_F(DialogsTest, AboutBoxRunsWithTheToolWindowsDisabled) {
    // A stand-in for the pen palette: a modeless window of the program.
    HWND palette = CreateWindow("STATIC", "Pen", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, frame,
                                HMENU{}, instance, nullptr);
    ASSERT_TRUE(palette);
    // The program finds its palettes through Wnd, so the window must be registered there for the
    // dialog to disable it.
    Wnd->penPalette = palette;
    std::string caption;
    // Starts as true so that the test fails if the dialog never opens and the script never runs.
    bool paletteEnabled = true;
    win16::testing::OnNextDialog([&, this](HWND dialog) {
        caption = Caption(dialog);
        paletteEnabled = IsWindowEnabled(palette) != 0;
        win16::testing::PressEnter();
    });
    SendMessage(frame, WM_COMMAND, IDM_ABOUT, 0);
    EXPECT_EQ(caption, "About Korva");
    EXPECT_FALSE(paletteEnabled);
    EXPECT_TRUE(IsWindowEnabled(palette)) << "enabled again after the dialog";
    EXPECT_TRUE(IsWindowEnabled(frame));
    // The handle is cleared before the window is destroyed, so Wnd never refers to a dead palette
    // during the teardown.
    Wnd->penPalette = HWND{};
    DestroyWindow(palette);
}

TEST_F(DialogsTest, SymbolIdIsCheckedKeptAndCleared) {
    DrawingObject* object = SelectNewObject();
    // One round of the dialog: type the id, press its own OK button, which is IDC_OK_1003 and not
    // IDOK. The selected object is then read directly by the test.
    auto runDialog = [&](const std::string& typed) {
        win16::testing::OnNextDialog([=](HWND dialog) {
            win16::testing::TypeInto(dialog, IDC_SYMBOL_ID, typed);
            // Typing an empty string sends no keys and would leave the old id in place, so Delete
            // is needed to empty the field.
            if (typed.empty()) {
                win16::testing::Key(VK_DELETE);  // the selected old text goes
            }
            win16::testing::ClickControl(dialog, IDC_OK_1003);
        });
        SendMessage(frame, WM_COMMAND, IDM_MODIFY_SYMBOL_ID, 0);
    };
    runDialog("Pump_1");
    EXPECT_EQ(GetObjectIdText(*object), "Pump_1");

    // The dialog shows the id it starts with.
    std::string shown;
    win16::testing::OnNextDialog([&](HWND dialog) {
        char text[40] = {};
        GetDlgItemText(dialog, IDC_SYMBOL_ID, text, sizeof text);
        shown = text;
        win16::testing::ClickControl(dialog, IDCANCEL);
    });
    SendMessage(frame, WM_COMMAND, IDM_MODIFY_SYMBOL_ID, 0);
    EXPECT_EQ(shown, "Pump_1");

    // A refused name shows message 15 and keeps the dialog open.
    bool stayed = false;
    // The answer is queued before the dialog opens, because the message box appears while the OK
    // command below is still being handled.
    messages.Answer();
    win16::testing::OnNextDialog([&](HWND dialog) {
        SetDlgItemText(dialog, IDC_SYMBOL_ID, "2 bad");
        // SendMessage comes back only after the refusal has been shown and answered, so the next
        // line sees the dialog as the refusal left it.
        SendMessage(dialog, WM_COMMAND, IDC_OK_1003, 0);
        stayed = IsWindowVisible(dialog) != 0;
        // The refused name leaves the dialog running; without Escape the outer SendMessage would
        // not return.
        win16::testing::PressEscape();
    });
    SendMessage(frame, WM_COMMAND, IDM_MODIFY_SYMBOL_ID, 0);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(messages.Numbers(), std::vector<int>{MSG_BAD_NAME});
    EXPECT_EQ(GetObjectIdText(*object), "Pump_1") << "a refused name changes nothing";

    runDialog("");
    EXPECT_FALSE(object->idText) << "an empty id frees the object's block";
}

// There is no shell fixture here, so the test resets the kernel and the memory reserve itself, and
// resets the reserve again at the end.
TEST(ObjectIdText, LongTextsAreCutAndBorrowedBlocksAreNeverFreed) {
    win16::testing::ResetKernel();
    testing_memory::ResetReserve();
    DrawingObject object;
    // An id holds at most 20 characters: of the 30 given, the first 20 are kept and the call still
    // succeeds.
    ASSERT_TRUE(SetObjectIdText(object, std::string(30, 'x')));
    EXPECT_EQ(GetObjectIdText(object), std::string(20, 'x'));

    // A borrowed id (another object's block) is replaced by a block of the object's own.
    DrawingObject owner;
    ASSERT_TRUE(SetObjectIdText(owner, "Shared"));
    // The object's own block is freed before its handle is overwritten with the borrowed one, as
    // nothing else refers to it.
    MemFree(object.idText);
    object.idText = owner.idText;
    // This flag is what tells SetObjectIdText that the block belongs to another object and must be
    // left alone. It is cleared once the object gets a block of its own.
    object.flags |= OBJECT_BORROWED_ID;
    ASSERT_TRUE(SetObjectIdText(object, "Own"));
    EXPECT_NE(object.idText, owner.idText);
    EXPECT_EQ(object.flags & OBJECT_BORROWED_ID, 0);
    EXPECT_EQ(GetObjectIdText(owner), "Shared");

    object.idText = owner.idText;
    object.flags |= OBJECT_BORROWED_ID;
    ASSERT_TRUE(SetObjectIdText(object, ""));
    EXPECT_FALSE(object.idText);
    EXPECT_EQ(GetObjectIdText(owner), "Shared") << "clearing a borrowed id keeps its block";
    // The shared block is freed once, through its owner; object.idText is already null by now.
    MemFree(owner.idText);
    owner.idText = HGLOBAL{};
    testing_memory::ResetReserve();
}

// Chooses the file in the Delete dialog's list, as a click does, and presses Delete; the
// question it asks is answered by the boxes queued.
void DeleteListedFile(HWND dialog, const char* name) {
    HWND files = GetDlgItem(dialog, lst1);
    // A start index of -1 searches the whole list from the top. The search matches a prefix
    // without regard to case and gives a negative LB_ERR when nothing fits, which the assertion
    // below catches.
    const int index = int(SendMessage(files, LB_FINDSTRING, WPARAM(-1), LPARAM(name)));
    ASSERT_GE(index, 0) << name;
    SendMessage(files, LB_SETCURSEL, WPARAM(index), 0);
    // LB_SETCURSEL does not notify the parent, so the selection change a click would cause is sent
    // by hand. In the 16-bit form lParam holds the control's handle in the low word and the
    // notification code in the high word.
    SendMessage(dialog, WM_COMMAND, lst1, MAKELPARAM(WORD(files.value), LBN_SELCHANGE));
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
}

TEST_F(DialogsTest, DeleteAsksAndKeepsTheDialogOpen) {
    MapDriveD();
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before the dialog lists it.
    std::ofstream(PathOf("OLD.KRV")) << "x";
    std::ofstream(PathOf("KEEP.KRV")) << "x";
    // The dialog opens in the current directory, so drive and directory are both set to the place
    // where the files were made.
    ASSERT_TRUE(win16::SetCurrentDrive('D'));
    ASSERT_TRUE(win16::SetDosCurrentDirectory("D:\\"));
    bool stayed = false;
    std::string nameAfter;
    win16::testing::OnNextDialog([&, this](HWND dialog) {
        NoteFileDialog(dialog);
        // Each answer is queued just before the deletion it belongs to: No first, then Yes for the
        // same file, which must still be listed.
        messages.Answer(1, IDNO);
        DeleteListedFile(dialog, "old.krv");
        EXPECT_TRUE(std::filesystem::exists(PathOf("OLD.KRV"))) << "No keeps the file";
        messages.Answer(1, IDYES);
        DeleteListedFile(dialog, "old.krv");
        stayed = IsWindowVisible(dialog) != 0;
        char text[40] = {};
        GetDlgItemText(dialog, edt1, text, sizeof text);
        nameAfter = text;
        win16::testing::PressEscape();
    });
    SendMessage(frame, WM_COMMAND, IDM_DELETE, 0);
    EXPECT_EQ(fileDialogCaptions, std::vector<std::string>{"Korva - Delete File"});
    ASSERT_EQ(messages.Shown().size(), 2u);
    EXPECT_EQ(messages.Shown()[0].text, "Delete File : old.krv");
    EXPECT_EQ(messages.Shown()[0].caption, "Korva");
    EXPECT_EQ(messages.Shown()[0].type, UINT(MB_YESNO | MB_ICONQUESTION));
    EXPECT_TRUE(stayed);
    // After a deletion the name field goes back to the pattern and no longer names the deleted
    // file.
    EXPECT_EQ(nameAfter, "*.krv");
    EXPECT_FALSE(std::filesystem::exists(PathOf("OLD.KRV")));
    EXPECT_TRUE(std::filesystem::exists(PathOf("KEEP.KRV")));
}

TEST_F(DialogsTest, DeletingAFileThatVanishedShowsMessage10) {
    MapDriveD();
    std::ofstream(PathOf("GONE.KRV")) << "x";
    ASSERT_TRUE(win16::SetCurrentDrive('D'));
    ASSERT_TRUE(win16::SetDosCurrentDirectory("D:\\"));
    bool stayed = false;
    win16::testing::OnNextDialog([&, this](HWND dialog) {
        // Removing the file inside the script matters: before the dialog opened, it would not have
        // been listed and could not be chosen.
        std::filesystem::remove(PathOf("GONE.KRV"));  // listed already, gone now
        messages.Answer();
        DeleteListedFile(dialog, "gone.krv");
        stayed = IsWindowVisible(dialog) != 0;
        win16::testing::PressEscape();
    });
    SendMessage(frame, WM_COMMAND, IDM_DELETE, 0);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(messages.Numbers(), std::vector<int>{MSG_BAD_PATH});
}

TEST_F(DialogsTest, BrowseStartsInThePathsDirectoryWithItsExtension) {
    MapDriveD();
    std::filesystem::create_directories(dir / "DATA");
    std::string directory;
    win16::testing::OnNextDialog([&, this](HWND dialog) {
        NoteFileDialog(dialog);
        char text[80] = {};
        GetDlgItemText(dialog, stc1, text, sizeof text);
        directory = text;
        win16::testing::TypeInto(dialog, edt1, "NEWNAME");
        win16::testing::PressEnter();
    });
    // The buffer works both ways: its directory and extension set up the dialog, and the chosen
    // path is written back over it. Here D:\DATA\PUMPS.DAT gives the directory d:\data and the
    // filter *.DAT, and the typed NEWNAME comes back as D:\DATA\NEWNAME.DAT.
    char path[CURRENT_PATH_SIZE] = "D:\\DATA\\PUMPS.DAT";
    ASSERT_TRUE(FileCommonDialog(frame, App->instance, "Korva - Browse File", path, sizeof path,
                                 FileDialogType::Browse));
    EXPECT_EQ(directory, "d:\\data");
    EXPECT_EQ(fileDialogFilters, std::vector<std::string>{"User Files (*.DAT)"});
    EXPECT_STREQ(path, "D:\\DATA\\NEWNAME.DAT") << "the pattern's extension is the default";
}

TEST(SplitPathName, DirectoryNameAndPattern) {
    struct Case {
        const char* path;
        const char* directory;
        const char* name;
        const char* pattern;
    };
    // The edge cases: a drive without a backslash is still the directory; a pattern keeps three
    // letters of the extension, so .DATA gives *.DAT; no extension gives *.*. A name is cut to 12
    // characters, so VERYLONGNAME.TXT loses its extension and also gets *.*.
    const Case cases[] = {
        {"C:\\DRAW\\PLAN.KRV", "C:\\DRAW", "PLAN.KRV", "*.KRV"},
        {"C:PLAN.DATA", "C:", "PLAN.DATA", "*.DAT"},
        {"README", "", "README", "*.*"},
        {"D:\\A\\VERYLONGNAME.TXT", "D:\\A", "VERYLONGNAME", "*.*"},
    };
    for (const Case& c : cases) {
        const SplitPath split = SplitPathName(c.path);
        EXPECT_EQ(split.directory, c.directory) << c.path;
        EXPECT_EQ(split.name, c.name) << c.path;
        EXPECT_EQ(split.pattern, c.pattern) << c.path;
    }
}

TEST(HelpContexts, EveryCommandHasItsTopic) {
    struct Case {
        int command;
        const char* text;
        DWORD context;
    };
    // Contexts do not follow from command numbers by one fixed offset: 300 gives 100 but 402 gives
    // 303. A context of 0 means no topic, as for 565. For 551 and 557 the menu text decides
    // between the Define and Modify topics, such as 600 and 614.
    const Case cases[] = {
        {300, "", 100},
        {310, "", 110},
        {350, "", 200},
        {355, "", 205},
        {357, "", 206},
        {361, "", 210},
        {400, "", 301},
        {401, "", 407},
        {402, "", 303},
        {417, "", 318},
        {420, "", 406},
        {450, "", 401},
        {451, "", 402},
        {460, "", 403},
        {452, "", 404},
        {453, "", 405},
        {456, "", 408},
        {459, "", 411},
        {500, "", 501},
        {508, "", 509},
        {509, "", 511},
        {510, "", 510},
        {511, "", 512},
        {512, "", 513},
        {552, "", 601},
        {556, "", 605},
        {558, "", 607},
        {563, "", 612},
        {777, "", 613},
        {651, "", 701},
        {455, "", 700},
        {652, "", 703},
        {656, "", 707},
        {461, "", 708},
        {650, "", 709},
        {462, "", 710},
        {565, "", 0},
        {601, "", 0},
        {356, "", 0},
        {506, "", 507},
        {551, "Define &Table...", 600},
        {551, "Modify &Table...", 614},
        {557, "Define &Formula...", 606},
        {557, "Modify &Formula...", 615},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HelpContextOf(c.command, c.text), c.context) << c.command << " " << c.text;
    }
}

TEST_F(DialogsTest, HelpModeShowsTheTopicOfTheNextCommandInstead) {
    // Only the last 10 characters, the backslash and the file name, are compared, because the
    // directory depends on where the program runs.
    EXPECT_EQ(HelpFilePath().substr(HelpFilePath().size() - 10), "\\korva.hlp");
    // The F1 message does not carry the Shift state, so Shift is held down, and the input
    // processed, before the message is sent.
    win16::testing::KeyDown(VK_SHIFT);
    win16::testing::RunUntilIdle();
    SendMessage(frame, WM_KEYDOWN, VK_F1, 0);
    win16::testing::KeyUp(VK_SHIFT);
    win16::testing::RunUntilIdle();
    ASSERT_TRUE(IsHelpMode());

    // Every item with a topic can be chosen in help mode.
    UpdateMenus(frame);
    EXPECT_FALSE(GetMenuState(GetMenu(frame), IDM_GROUP, MF_BYCOMMAND) & MF_GRAYED);

    // Without a topic nothing happens and help mode stays.
    SendMessage(frame, WM_COMMAND, IDM_RENAME_TABLE, 0);
    EXPECT_TRUE(IsHelpMode());
    EXPECT_FALSE(win16::HelpViewerWindow());

    // A command with a topic shows it instead of running, and help mode ends.
    SendMessage(frame, WM_COMMAND, IDM_SHOW_RULERS, 0);
    EXPECT_FALSE(IsHelpMode());
    EXPECT_EQ(HelpTopic(), 701u);
    EXPECT_FALSE(IsWindowVisible(Wnd->verticalRuler)) << "the command itself did not run";

    // Define Table whose text starts with Modify shows the Modify topic.
    EnterHelpMode();
    SetMenuItemPrefix(frame, IDM_DEFINE_TABLE, "Modify");
    SendMessage(frame, WM_COMMAND, IDM_DEFINE_TABLE, 0);
    EXPECT_EQ(HelpTopic(), 614u);

    // Help > Index in help mode shows the index and ends help mode.
    EnterHelpMode();
    SendMessage(frame, WM_COMMAND, IDM_HELP_KEYBOARD, 0);
    EXPECT_FALSE(IsHelpMode());
    EXPECT_EQ(HelpTopic(), 752u);
}

TEST_F(DialogsTest, F1HeldInAMenuEntersHelpMode) {
    // The same idle message is sent with F1 up and then down, which shows that the key's state,
    // and not the message alone, starts help mode.
    SendMessage(frame, WM_ENTERIDLE, MSGF_MENU, 0);
    EXPECT_FALSE(IsHelpMode()) << "F1 is not down";
    win16::testing::KeyDown(VK_F1);
    win16::testing::RunUntilIdle();
    SendMessage(frame, WM_ENTERIDLE, MSGF_MENU, 0);
    EXPECT_TRUE(IsHelpMode());
    MSG posted{};
    // PM_REMOVE takes the posted Enter off the queue, so the later RunUntilIdle does not deliver
    // it to the frame.
    EXPECT_TRUE(PeekMessage(&posted, frame, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
    EXPECT_EQ(posted.wParam, WPARAM(VK_RETURN)) << "Enter picks the highlighted item";
    win16::testing::KeyUp(VK_F1);
    win16::testing::RunUntilIdle();
}

TEST_F(DialogsTest, F1ShowsTheIndexAndEscapeLeavesHelpMode) {
    // Shift is up here, so F1 opens the index at once and does not enter help mode.
    SendMessage(frame, WM_KEYDOWN, VK_F1, 0);
    EXPECT_EQ(HelpTopic(), 751u);
    EXPECT_FALSE(IsHelpMode());
    SendMessage(frame, WM_COMMAND, IDM_HELP_PROCEDURES, 0);
    EXPECT_EQ(HelpTopic(), 754u);

    EnterHelpMode();
    SendMessage(frame, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(IsHelpMode());
    // In help mode this same command would show topic 701 and leave the ruler hidden; a visible
    // ruler proves that Escape restored normal handling.
    SendMessage(frame, WM_COMMAND, IDM_SHOW_RULERS, 0);
    EXPECT_TRUE(IsWindowVisible(Wnd->verticalRuler)) << "commands run again";

    // The viewer is still open from the topics shown above, so this checks that destroying the
    // frame closes it.
    DestroyWindow(frame);
    EXPECT_FALSE(win16::HelpViewerWindow()) << "the frame closes help as it goes";
}

}  // namespace
