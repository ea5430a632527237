/*
 * Runs the whole program on the headless desktop and checks what a user would see of it: windows,
 * titles, menu states, message boxes, files, profile entries and pixels. Start-up fills the
 * globals Wnd, App and CurrentDocument, and the tests read and change these directly as well as
 * through menu commands. Answers for message boxes and dialogs are queued before the command that
 * opens them, because that command returns only after the box has closed. Sent messages act at
 * once, while posted ones and painting need RunUntilIdle before a check. MenuTest adds menu
 * queries and selecting to the fixture, and CommandTest adds placed objects and the canvas's
 * update rectangle.
 */
#include <gtest/gtest.h>
#include <kstore/kstore.h>
#include <win16/testing.h>

#include <cstring>
#include <fstream>

#include "app/dialogs.h"
#include "app/frame.h"
#include "app/objects.h"
#include "app/settings.h"
#include "app/tests/shell_fixture.h"
#include "app/undo.h"
#include "draw/attributes.h"
#include "app/view.h"
#include "resources/korva_ids.h"

namespace {

using app_test::ShellTest;

// The zeroed buffer reads as an empty string if nothing is written to it, so a bad handle shows up
// as a plain mismatch in the caller's comparison. Names are cut at 63 characters.
std::string ClassOf(HWND hwnd) {
    char name[64] = {};
    GetClassName(hwnd, name, sizeof name);
    return name;
}

// Where a child window lies in the frame's client area.
RECT PlaceInFrame(HWND frame, HWND child) {
    // Only the top left corner is converted, and the size is then added from the screen rectangle,
    // since moving between screen and client coordinates shifts a point without scaling. A child
    // at 10,40 to 110,90 whose corner maps to 2,5 comes out as 2,5 to 102,55.
    RECT r{};
    GetWindowRect(child, &r);
    POINT p{r.left, r.top};
    ScreenToClient(frame, &p);
    // The sums are computed as int, and a braced initialiser refuses to narrow an int to the
    // 16-bit fields of RECT, so the casts are needed to compile.
    return RECT{p.x, p.y, static_cast<std::int16_t>(p.x + r.right - r.left),
                static_cast<std::int16_t>(p.y + r.bottom - r.top)};
}

// Follows one run from the first window to the last block given back. It pins down the state the
// other tests take for granted after Start: an empty title suffix, the selector tool, and rulers,
// status bar and tool buttons that exist but are hidden.
TEST_F(ShellTest, StartsWithItsWindowsAndEndsOnExit) {
    // Counted after SetUp and before Start, so that whatever the fixture itself holds is on both
    // sides of the comparison at the end.
    const auto blocksBefore = win16::testing::LiveGlobalBlocks();
    HWND frame = Start();
    ASSERT_TRUE(frame);
    EXPECT_EQ(ClassOf(frame), "KORVA");
    EXPECT_EQ(Title(), "Korva");
    EXPECT_TRUE(IsWindowVisible(frame));
    EXPECT_TRUE(GetMenu(frame));
    EXPECT_TRUE(MainAccelerators);
    ASSERT_TRUE(CurrentDocument);
    // The document works on the window's own list, not on a copy. That is why tests can append to
    // Wnd->objects and then save or open through the document.
    EXPECT_EQ(CurrentDocument->GetDrawing(), &Wnd->objects);
    EXPECT_EQ(CurrentDocument->GetFrameWindow(), frame);
    EXPECT_EQ(CurrentDocument->GetCanvasWindow(), Wnd->canvasWindow);

    struct Child {
        int id;
        const char* className;
        bool visible;
    };
    // The bars are created at start-up and merely hidden, so later tests can show them with
    // ShowWindow or a menu command and never have to create them.
    for (const Child& child :
         {Child{ID_CANVAS, "KRV_Client", true}, Child{ID_VERTICAL_RULER, "KRV_Ruler", false},
          Child{ID_HORIZONTAL_RULER, "KRV_Ruler", false},
          Child{ID_STATUS_BAR, "KRV_WNDSTATUS", false}}) {
        HWND hwnd = GetDlgItem(frame, child.id);
        ASSERT_TRUE(hwnd) << child.id;
        EXPECT_EQ(ClassOf(hwnd), child.className);
        EXPECT_EQ(IsWindowVisible(hwnd) != 0, child.visible) << child.id;
    }
    EXPECT_EQ(GetDlgItem(frame, ID_CANVAS), Wnd->canvasWindow);
    // Button ids run without gaps from ID_FIRST_TOOL, so index i finds the same window by id and
    // in Wnd->toolButtons. Code that maps an id to a button by subtraction depends on this.
    for (int i = 0; i < TOOL_BUTTON_COUNT; ++i) {
        HWND tool = GetDlgItem(frame, ID_FIRST_TOOL + i);
        ASSERT_TRUE(tool) << ID_FIRST_TOOL + i;
        EXPECT_EQ(tool, Wnd->toolButtons[i]);
        EXPECT_EQ(ClassOf(tool), "Button");
        EXPECT_FALSE(IsWindowVisible(tool)) << "shown by the tool box setting";
    }
    EXPECT_EQ(Wnd->currentToolButton, Wnd->toolButtons[0]);
    RECT canvas{};
    RECT client{};
    GetClientRect(Wnd->canvasWindow, &canvas);
    GetClientRect(frame, &client);
    // The canvas's client width may fall short of the frame's by up to 3 pixels. With a frame
    // client 640 wide, a canvas of 637 passes and one of 636 fails.
    EXPECT_GT(canvas.right, client.right - 4) << "the canvas fills the frame";
    EXPECT_EQ(Wnd->gesture.currentTool, TOOL_SELECTOR);
    EXPECT_EQ(Wnd->patternCell, 243);
    EXPECT_EQ(Wnd->lineCell, 101);
    EXPECT_EQ(Wnd->hotHandle, NO_HOT_HANDLE);
    EXPECT_TRUE(Wnd->dottedPen) << "the pen of dotted outlines";

    // Posted, not sent, so that the message loop takes the whole way out: it dispatches the
    // command, the window goes, and RunUntilIdle returns true on seeing WM_QUIT.
    PostMessage(frame, WM_COMMAND, IDM_EXIT, 0);
    EXPECT_TRUE(win16::testing::RunUntilIdle()) << "the loop sees WM_QUIT";
    EXPECT_FALSE(IsWindow(frame));
    // The globals must be null again, not just unused: the fixture's TearDown tests Wnd before it
    // touches the frame, and a stale pointer there would be followed.
    EXPECT_EQ(Wnd, nullptr);
    EXPECT_EQ(App, nullptr);
    EXPECT_EQ(CurrentDocument, nullptr);
    // The memory reserve is a global block that outlives the windows. It is dropped here because
    // it would otherwise be counted as one block more than before the start.
    testing_memory::ResetReserve();
    EXPECT_EQ(win16::testing::LiveGlobalBlocks(), blocksBefore) << "every block given back";
}

// Asks the save question three times over one unsaved line: Cancel at exit, Cancel at the
// session's end and No at exit. Only the last lets the window go.
TEST_F(ShellTest, CancelAtTheSaveQuestionKeepsTheProgramRunning) {
    HWND frame = Start();
    ASSERT_TRUE(frame);
    // Appending an object is enough to make the drawing count as modified, as the check of
    // GetModified further down shows. Tests that want an unsaved drawing rely on this, and those
    // that want a clean one call ClearModified afterwards.
    DrawingObject* line = ObjectListAppend(Wnd->objects, NewDrawingObject());
    line->kind = KIND_LINE;
    // The answer is queued first because SendMessage does not come back until the question has
    // been answered.
    messages.Answer(1, IDCANCEL);
    SendMessage(frame, WM_COMMAND, IDM_EXIT, 0);
    ASSERT_EQ(messages.Shown().size(), 1u);
    // An unnamed drawing leaves nothing after the colon. For a named one the full path follows, as
    // the tests of Open and New check.
    EXPECT_EQ(messages.Shown()[0].text, "Save Changes to Drawing : ");
    EXPECT_EQ(messages.Shown()[0].caption, "Korva");
    // With MB_DEFBUTTON2 the second of Yes, No and Cancel is the default button, which is No.
    EXPECT_EQ(messages.Shown()[0].type, MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
    EXPECT_TRUE(IsWindow(frame));
    EXPECT_EQ(Wnd->objects.count, 1);
    EXPECT_EQ(GetModified(), DOCUMENT_MODIFIED);
    // Each question uses up its queued answer, so another is queued before every new attempt. A
    // zero result from WM_QUERYENDSESSION tells the system that this program does not agree to
    // end.
    messages.Answer(1, IDCANCEL);
    EXPECT_EQ(SendMessage(frame, WM_QUERYENDSESSION, 0, 0), 0) << "the session end is refused";

    messages.Answer(1, IDNO);
    SendMessage(frame, WM_COMMAND, IDM_EXIT, 0);
    EXPECT_FALSE(IsWindow(frame));
    // The list of shown boxes is never cleared in this test, so it holds all three questions:
    // exit, session end and exit again.
    EXPECT_EQ(messages.Shown().size(), 3u);
}

// Answering Yes without a file name leads on to the Save dialog, so two modal steps run inside one
// SendMessage. Both the answer and the dialog script have to be in place before it is sent.
TEST_F(ShellTest, YesAtExitSavesAnUnnamedDrawingUnderTheAskedName) {
    HWND frame = Start();
    ASSERT_TRUE(frame);
    ObjectListAppend(Wnd->objects, NewDrawingObject())->kind = KIND_ELLIPSE;
    MapDriveD();
    messages.Answer(1, IDYES);
    // Drive D: is mapped to the test's folder, so D:\EXITED.KRV becomes EXITED.KRV there, with its
    // upper case kept. The existence check below relies on that exact spelling.
    ChooseInNextFileDialog("D:\\EXITED.KRV");
    SendMessage(frame, WM_COMMAND, IDM_EXIT, 0);
    EXPECT_EQ(fileDialogCaptions, std::vector<std::string>{"Korva - Save File"});
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_TRUE(std::filesystem::exists(PathOf("EXITED.KRV")));
}

// Yes acts as Cancel when the save is cancelled or fails: the drawing is never thrown away
// unsaved.
TEST_F(ShellTest, YesWithAFailedSaveActsAsCancel) {
    HWND frame = Start();
    ASSERT_TRUE(frame);
    ObjectListAppend(Wnd->objects, NewDrawingObject())->kind = KIND_LINE;
    messages.Answer(1, IDYES);
    CancelNextFileDialog();
    // AskSaveChanges is called directly to see its result. The user answered Yes, but the
    // cancelled file dialog turns that into ANSWER_CANCEL, which callers treat as a reason to
    // stop.
    EXPECT_EQ(AskSaveChanges(frame), ANSWER_CANCEL) << "an unnamed drawing asks for a name";
    EXPECT_EQ(fileDialogCaptions, std::vector<std::string>{"Korva - Save File"});
    // The same pair of answers again, this time through WM_CLOSE, to show that the window
    // procedure honours the changed result and leaves the frame alive.
    messages.Answer(1, IDYES);
    CancelNextFileDialog();
    SendMessage(frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(frame));

    // With a name set no dialog comes up, and the save itself fails because the parent folder does
    // not exist. Object and modified state must survive, since nothing has reached the disk.
    SetFileName((dir / "no-such-dir" / "plan.krv").string().c_str());
    messages.Answer(1, IDYES);
    EXPECT_EQ(AskSaveChanges(frame), ANSWER_CANCEL);
    EXPECT_EQ(Wnd->objects.count, 1);
    EXPECT_EQ(GetModified(), DOCUMENT_MODIFIED);

    // The counterpart with a folder that exists. The drawing and the answer are the same, so the
    // earlier ANSWER_CANCEL came from the failed save alone.
    SetFileName(PathOf("plan.krv").c_str());
    messages.Answer(1, IDYES);
    EXPECT_EQ(AskSaveChanges(frame), ANSWER_YES);
    EXPECT_EQ(GetModified(), DOCUMENT_CLEAN);
    EXPECT_TRUE(std::filesystem::exists(PathOf("plan.krv")));
}

// Takes one rectangle through Save, New and Open, and checks title, file name and modified state
// after each step, because the three are changed together and must not drift apart.
TEST_F(ShellTest, NewSaveAndOpenKeepTitleAndState) {
    HWND frame = Start();
    ASSERT_TRUE(frame);
    DrawingObject* box = ObjectListAppend(Wnd->objects, NewDrawingObject());
    box->kind = KIND_RECTANGLE;
    box->rect = RECT{10, 10, 200, 100};
    const std::string path = PathOf("plan.krv");
    // The result 6 alone does not prove that a file was written, as a save into a missing folder
    // returns 6 too. The title and the clean state on the next lines are the real evidence.
    EXPECT_EQ(SaveDrawing(path.c_str()), 6);
    EXPECT_EQ(Title(), "Korva - " + path);
    EXPECT_EQ(GetModified(), DOCUMENT_CLEAN);

    // No answer is queued here: the drawing has just been saved, so New has nothing to ask about.
    SendMessage(frame, WM_COMMAND, IDM_NEW, 0);
    EXPECT_EQ(Wnd->objects.count, 0);
    EXPECT_EQ(Title(), "Korva");
    EXPECT_EQ(GetFileName(), "");

    // The second argument of OpenDrawingCommand decides where the name comes from. With false it
    // takes the path set by SetCurrentPath; with true, as in later tests, it shows the Open
    // dialog.
    ASSERT_TRUE(SetCurrentPath(path));
    EXPECT_EQ(OpenDrawingCommand(frame, false), 1);
    ASSERT_EQ(Wnd->objects.count, 1);
    EXPECT_EQ(Wnd->objects.first->kind, KIND_RECTANGLE);
    EXPECT_EQ(Title(), "Korva - " + path);
    EXPECT_EQ(GetModified(), DOCUMENT_CLEAN);

    // Save As cancelled in its dialog saves nothing and returns 2.
    CancelNextFileDialog();
    // A null path makes SaveDrawing ask for a name. The title check after it shows that a
    // cancelled dialog leaves the old name in force.
    EXPECT_EQ(SaveDrawing(nullptr), 2);
    EXPECT_EQ(Title(), "Korva - " + path);
}

TEST_F(ShellTest, AGarbageOrDamagedFileOnTheCommandLineIsRefusedWithMessage21) {
    // Another program's file, and one of ours cut short after its signature.
    for (const char* content : {"this is not a drawing", "KSTORE\x1a\x00\x01\x00\x00\x01"}) {
        SCOPED_TRACE(content);
        const std::string path = PathOf("junk.krv");
        // Streaming a const char* stops at the first zero byte, so the second case puts seven
        // bytes on disk: the letters KSTORE and 0x1a.
        std::ofstream(path, std::ios::binary) << content;
        // Boxes of the previous round would still be listed, and the exact comparison with a
        // single number would then fail.
        messages.Clear();
        messages.Answer();
        HWND frame = Start(path.c_str());
        // A file that is refused does not stop the start-up. The frame comes up as it would
        // without a command line, with no name and no objects.
        ASSERT_TRUE(frame);
        EXPECT_EQ(messages.Numbers(), std::vector<int>{MSG_NOT_KORVA_FILE});
        EXPECT_EQ(Title(), "Korva");
        EXPECT_EQ(Wnd->objects.count, 0);
        EXPECT_EQ(GetFileName(), "");
        // The program is ended completely before the next round, since Start fills the same
        // globals again.
        DestroyWindow(frame);
        win16::testing::RunUntilIdle();
    }
}

// The comparison is with a list of exactly one number, so a second report of the same missing file
// would fail the test too.
TEST_F(ShellTest, CommandLineFileThatDoesNotExistShowsMessage10Once) {
    messages.Answer();
    HWND frame = Start(PathOf("missing.krv").c_str());
    ASSERT_TRUE(frame);
    EXPECT_EQ(messages.Numbers(), std::vector<int>{MSG_BAD_PATH});
    EXPECT_EQ(Title(), "Korva");
}

TEST_F(ShellTest, CommandLineLongerThanThePathIsRefusedSafely) {
    // One slash, 200 letters and the four characters of .krv make 205 characters. The path is
    // turned down as a whole: App->currentPath stays empty and does not hold a cut-off name that
    // could match another file.
    const std::string longPath = "/" + std::string(200, 'a') + ".krv";
    messages.Answer();
    HWND frame = Start(longPath.c_str());
    ASSERT_TRUE(frame);
    EXPECT_EQ(messages.Numbers(), std::vector<int>{MSG_BAD_PATH});
    EXPECT_EQ(App->currentPath[0], 0);
    EXPECT_EQ(Title(), "Korva");
}

// Two runs in one test: the first writes the drawing and ends, the second finds it on its command
// line. Only the file connects them.
TEST_F(ShellTest, CommandLineDrawingIsOpenedAtStartUp) {
    const std::string path = PathOf("start.krv");
    {
        HWND frame = Start();
        ASSERT_TRUE(frame);
        ObjectListAppend(Wnd->objects, NewDrawingObject())->kind = KIND_ELLIPSE;
        ASSERT_EQ(SaveDrawing(path.c_str()), 6);
        DestroyWindow(frame);
        win16::testing::RunUntilIdle();
    }
    // Named on the Linux command line, the drawing comes by its DOS name, as File > Open
    // names it.
    MapDriveD();
    // ProgramCommandLine turns the host path into a DOS name by means of the drive mapping, so
    // MapDriveD has to come first. The folder part disappears into D: and only \start.krv is left.
    const char* argv[] = {"korva", path.c_str()};
    const std::string line = win16::ProgramCommandLine(2, argv);
    EXPECT_EQ(line, "D:\\start.krv");
    HWND frame = Start(line.c_str());
    ASSERT_TRUE(frame);
    // Opening puts the name into lower case, so D: turns into d: between the command line and the
    // title. Save As, by contrast, keeps the spelling that was typed.
    EXPECT_EQ(Title(), "Korva - d:\\start.krv");
    ASSERT_EQ(Wnd->objects.count, 1);
    EXPECT_TRUE(messages.Shown().empty());
}

// OnCommand is called directly, as SendMessage would not tell which route was taken. The undo
// record is the state under test: it outlives the Undo command itself and is dropped by a number
// that no handler takes.
TEST_F(ShellTest, EveryCommandButUndoClearsTheUndoRecord) {
    HWND frame = Start();
    ASSERT_TRUE(frame);
    RecordAttributeUndo(ATTR_PAGE_COLOR);  // recorded even with nothing selected
    EXPECT_EQ(OnCommand(frame, WM_COMMAND, IDM_UNDO, 0), CommandRoute::Undo);
    EXPECT_EQ(UndoKind(), UNDO_COLOR);
    EXPECT_EQ(OnCommand(frame, WM_COMMAND, 9876, 0), CommandRoute::None);
    EXPECT_EQ(UndoKind(), 0) << "even a command that does nothing";
}

// Routing depends on the command number alone, so this test needs neither the fixture nor a
// window. The flag endsText is checked separately because two commands of one route can differ in
// it: 453 is View and ends typed text, 456 is View and does not.
TEST(CommandRoutes, EveryCommandReachesItsHandler) {
    struct Case {
        int command;
        CommandRoute route;
        bool endsText;
    };
    // Neighbouring numbers can go to different handlers, so a change made by range is risky. 358,
    // 359 and 360 reach three of them, and 560 and 564 reach none although 559, 561, 563 and 565
    // are all Data.
    const Case cases[] = {
        {300, CommandRoute::File, true},           {309, CommandRoute::File, true},
        {315, CommandRoute::File, true},           {316, CommandRoute::File, true},
        {310, CommandRoute::Exit, false},          {311, CommandRoute::About, false},
        {350, CommandRoute::Undo, false},          {351, CommandRoute::CutClear, false},
        {354, CommandRoute::CutClear, false},      {352, CommandRoute::Copy, false},
        {353, CommandRoute::Paste, false},         {355, CommandRoute::ClipFormat, false},
        {357, CommandRoute::PasteLink, false},     {358, CommandRoute::BlockSelect, false},
        {359, CommandRoute::Callback, false},      {360, CommandRoute::SelectNext, false},
        {361, CommandRoute::SelectAll, false},     {365, CommandRoute::SymbolId, false},
        {400, CommandRoute::Tool, false},          {417, CommandRoute::Tool, false},
        {420, CommandRoute::View, true},           {450, CommandRoute::View, true},
        {453, CommandRoute::View, true},           {460, CommandRoute::View, true},
        {456, CommandRoute::View, false},          {458, CommandRoute::View, false},
        {455, CommandRoute::Crosshairs, false},    {459, CommandRoute::Redraw, false},
        {461, CommandRoute::ShowPages, false},     {462, CommandRoute::SaveSettings, false},
        {500, CommandRoute::Graphics, true},       {502, CommandRoute::Graphics, true},
        {503, CommandRoute::Graphics, false},      {512, CommandRoute::Graphics, false},
        {506, CommandRoute::Array, false},         {551, CommandRoute::Data, false},
        {553, CommandRoute::Data, false},          {556, CommandRoute::Data, false},
        {558, CommandRoute::Data, false},          {559, CommandRoute::Data, false},
        {561, CommandRoute::Data, false},          {563, CommandRoute::Data, false},
        {565, CommandRoute::Data, false},          {777, CommandRoute::Data, false},
        {1102, CommandRoute::Data, false},         {552, CommandRoute::Callback, false},
        {557, CommandRoute::Callback, false},      {601, CommandRoute::Callback, false},
        {603, CommandRoute::Callback, false},      {607, CommandRoute::Callback, false},
        {608, CommandRoute::Callback, false},      {725, CommandRoute::Callback, false},
        {605, CommandRoute::LinkMode, false},      {606, CommandRoute::LinkMode, false},
        {650, CommandRoute::ObjectPalette, false}, {651, CommandRoute::Rulers, false},
        {652, CommandRoute::ToolBox, false},       {653, CommandRoute::Snap, false},
        {654, CommandRoute::Preferences, false},   {655, CommandRoute::Grid, false},
        {656, CommandRoute::SetBasedOn, false},    {751, CommandRoute::Help, true},
        {755, CommandRoute::Help, true},           {9999, CommandRoute::Help, true},
        {312, CommandRoute::None, false},          {560, CommandRoute::None, false},
        {564, CommandRoute::None, false},          {604, CommandRoute::None, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RouteOf(c.command), c.route) << c.command;
        EXPECT_EQ(EndsTypedText(c.command), c.endsText) << c.command;
    }
}

TEST_F(ShellTest, LinkModeAndShowItemsKeepTheirTexts) {
    HWND frame = Start();
    ASSERT_TRUE(frame);
    HMENU menu = GetMenu(frame);
    // The two link modes behave as a pair of radio items: setting one must also take the check
    // mark off the other, and both are read back from the menu.
    SendMessage(frame, WM_COMMAND, IDM_LINK_MODE_EDIT, 0);
    EXPECT_TRUE(GetMenuState(menu, IDM_LINK_MODE_EDIT, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_FALSE(GetMenuState(menu, IDM_LINK_MODE_EXECUTE, MF_BYCOMMAND) & MF_CHECKED);

    char before[81] = {};
    GetMenuString(menu, IDM_SHOW_RULERS, before, sizeof before, MF_BYCOMMAND);
    // Asserted, not expected, because the comparison further down skips exactly these four
    // characters with before + 4.
    ASSERT_EQ(std::strncmp(before, "Show", 4), 0) << before;
    SendMessage(frame, WM_COMMAND, IDM_SHOW_RULERS, 0);
    char after[81] = {};
    GetMenuString(menu, IDM_SHOW_RULERS, after, sizeof after, MF_BYCOMMAND);
    // Just the first word is swapped and the rest of the item is carried over, so a text of the
    // form "Show X" has to become "Hide X" with the same X, down to any ampersand or key name.
    EXPECT_EQ(std::string(after), "Hide" + std::string(before + 4));
    EXPECT_TRUE(IsWindowVisible(Wnd->verticalRuler));
    // The flag in windowFlags and the real visibility of the window are two records of one fact,
    // and the command has to change both.
    EXPECT_EQ(windowFlags & WINDOW_RULERS, WINDOW_RULERS);
}

TEST_F(ShellTest, LayoutFrameForRulersAndStatusBar) {
    HWND frame = Start();
    ASSERT_TRUE(frame);
    RECT client{};
    GetClientRect(frame, &client);
    const int W = client.right;
    const int H = client.bottom;
    // Measured anew at each call, since every case moves the canvas.
    auto canvasRect = [frame] { return PlaceInFrame(frame, Wnd->canvasWindow); };
    HWND status = GetDlgItem(frame, ID_STATUS_BAR);
    struct Case {
        bool rulers;
        bool status;
        RECT canvas;
    };
    // With rulers the canvas starts at RULER_WIDTH - 1 and RULER_HEIGHT - 1, so it overlaps their
    // inner edges by one pixel. A ruler 20 wide would put the canvas at 19. The status bar takes
    // its height from the bottom and leaves the other three sides alone.
    const Case cases[] = {
        {false, false, RECT{0, 0, static_cast<std::int16_t>(W), static_cast<std::int16_t>(H)}},
        {true, false,
         RECT{RULER_WIDTH - 1, RULER_HEIGHT - 1, static_cast<std::int16_t>(W),
              static_cast<std::int16_t>(H)}},
        {false, true,
         RECT{0, 0, static_cast<std::int16_t>(W), static_cast<std::int16_t>(H - STATUS_HEIGHT)}},
        {true, true,
         RECT{RULER_WIDTH - 1, RULER_HEIGHT - 1, static_cast<std::int16_t>(W),
              static_cast<std::int16_t>(H - STATUS_HEIGHT)}},
    };
    for (const Case& c : cases) {
        // The bars are shown and hidden directly, without their menu commands, and LayoutFrame
        // still gets the right result. It therefore goes by which windows are visible.
        ShowWindow(Wnd->verticalRuler, c.rulers ? SW_SHOW : SW_HIDE);
        ShowWindow(Wnd->horizontalRuler, c.rulers ? SW_SHOW : SW_HIDE);
        ShowWindow(status, c.status ? SW_SHOW : SW_HIDE);
        LayoutFrame();
        const RECT r = canvasRect();
        EXPECT_EQ(r.left, c.canvas.left) << c.rulers << c.status;
        EXPECT_EQ(r.top, c.canvas.top) << c.rulers << c.status;
        EXPECT_EQ(r.right, c.canvas.right) << c.rulers << c.status;
        EXPECT_EQ(r.bottom, c.canvas.bottom) << c.rulers << c.status;
        if (c.rulers) {
            RECT ruler{};
            GetWindowRect(Wnd->verticalRuler, &ruler);
            EXPECT_EQ(ruler.right - ruler.left, RULER_WIDTH);
        }
    }
}

TEST_F(ShellTest, MenusFollowTheViewHistory) {
    HWND frame = Start();
    ASSERT_TRUE(frame);
    HMENU menu = GetMenu(frame);
    // Graying is worked out by UpdateMenus, so it is called before each reading. Without the
    // second call the item for the previous view would still show its state from before View All.
    UpdateMenus(frame);
    EXPECT_TRUE(GetMenuState(menu, IDM_VIEW_PREV, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_FALSE(GetMenuState(menu, IDM_GO_BACK, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(GetMenuState(menu, IDM_DEFINE_TABLE, MF_BYCOMMAND) & MF_GRAYED);
    // View All adds a view after the starting one, and this gives the command for the previous
    // view something to go back to.
    SendMessage(frame, WM_COMMAND, IDM_VIEW_ALL, 0);
    UpdateMenus(frame);
    EXPECT_FALSE(GetMenuState(menu, IDM_VIEW_PREV, MF_BYCOMMAND) & MF_GRAYED);
}

}  // namespace

namespace {

// Korva's first window as the user sees it: the frame with its caption and menu bar, the white
// canvas filling the client area. KORVA_SCREENSHOT names a file to keep the picture in.
using app_test::ShellTest;

TEST_F(ShellTest, FirstWindowOnTheDesktop) {
    HWND frame = Start();
    ASSERT_TRUE(frame);
    win16::testing::RunUntilIdle();
    // Painting has to be finished before a pixel is read, which is why RunUntilIdle comes first.
    // The point lies on the empty canvas and so must have the background colour.
    EXPECT_EQ(win16::testing::ClientPixel(Wnd->canvasWindow, 100, 100), RGB(255, 255, 255));
    RECT canvas{};
    GetWindowRect(Wnd->canvasWindow, &canvas);
    RECT window{};
    GetWindowRect(frame, &window);
    EXPECT_GT(canvas.top, window.top + 30) << "caption and menu bar above the canvas";
    // Without the variable the picture goes into the test's folder, which TearDown removes. With
    // it the file is kept wherever the variable points.
    const char* keep = std::getenv("KORVA_SCREENSHOT");
    const std::string path = keep ? keep : PathOf("korva.png");
    EXPECT_TRUE(win16::testing::SaveWindowPng(frame, path));
}

}  // namespace

namespace {

TEST_F(ShellTest, TheCanvasPaintsTheDrawingUnderTheView) {
    HWND frame = Start();
    ASSERT_TRUE(frame);
    DrawingObject* box = ObjectListAppend(Wnd->objects, NewDrawingObject());
    box->kind = KIND_RECTANGLE;
    box->rect = RECT{100, 100, 1000, 1000};
    box->area.box.fillStyle = 0;  // no fill: the outline only
    // The object was put into the list behind the program's back and its fields were filled in
    // afterwards, so the canvas is invalidated by hand to have it painted.
    InvalidateRect(Wnd->canvasWindow, nullptr, TRUE);
    win16::testing::RunUntilIdle();
    // 2820 logical units across 525 pixels: the left edge lies near x = 18.
    int dark = 0;
    // Counting over 60 columns allows for rounding in the scale and for the width of the pen. The
    // expected edge is at 100 * 525 / 2820, about 18.6, well inside the range.
    for (int x = 0; x < 60; ++x) {
        dark += win16::testing::ClientPixel(Wnd->canvasWindow, x, 100) == RGB(0, 0, 0);
    }
    EXPECT_GE(dark, 1);
    // Pixel 100 stands for 100 * 2820 / 525, about 537 units across, which is between the sides at
    // 100 and 1000. White here shows that the box is not filled.
    EXPECT_EQ(win16::testing::ClientPixel(Wnd->canvasWindow, 100, 100), RGB(255, 255, 255));
}

TEST_F(ShellTest, CtrlTabIsSwallowedByTheKeyboardHook) {
    HWND frame = Start();
    ASSERT_TRUE(frame);
    // The program is told that it is active before the keys and inactive at the end, as a pair.
    // The hook itself is called by hand in between.
    SendMessage(frame, WM_ACTIVATEAPP, 1, 0);
    // The hook's arguments name only Tab, so the state of Ctrl must come from the keyboard. The
    // key is pressed for real and the queue emptied before the call.
    win16::testing::KeyDown(VK_CONTROL);
    win16::testing::RunUntilIdle();
    // A result of 1 swallows the key, and 0 lets it travel on to the window with the focus.
    EXPECT_EQ(KRV_KEYBOARDHOOK(0, VK_TAB, 0), 1);
    win16::testing::KeyUp(VK_CONTROL);
    win16::testing::RunUntilIdle();
    EXPECT_EQ(KRV_KEYBOARDHOOK(0, VK_TAB, 0), 0) << "a plain Tab goes on";
    SendMessage(frame, WM_ACTIVATEAPP, 0, 0);
}

// The round goes from the frame to the pen palette, on to the colour palette and back to the
// frame. Palettes that are not open are skipped, and focus on a window outside the round starts it
// again at the frame.
TEST_F(ShellTest, CtrlTabCyclesTheFocusRoundTheOpenWindows) {
    HWND frame = Start();
    ASSERT_TRUE(frame);
    // One full keystroke. Bit 31 of the last argument marks a release and bit 30 a key that was
    // down before, so 0xC0000000 carries both. If the release also moved the focus, each keystroke
    // would skip a window.
    const auto ctrlTab = [] {
        KRV_KEYBOARDHOOK(0, VK_TAB, 0);
        KRV_KEYBOARDHOOK(0, VK_TAB, LPARAM(0xC0000000));  // the release moves nothing
    };
    win16::testing::KeyDown(VK_CONTROL);
    win16::testing::RunUntilIdle();
    SetFocus(Wnd->toolButtons[3]);
    ctrlTab();
    EXPECT_EQ(GetFocus(), frame) << "from a window not in the list to the frame";
    ctrlTab();
    EXPECT_EQ(GetFocus(), frame) << "the frame alone";

    HINSTANCE instance = App->instance;
    // Two copies of the ZOOMFIX dialog act as the palettes. That is enough, because the round
    // knows them by the handles in Wnd and the bits in windowFlags.
    HWND pen = CreateDialog(instance, "ZOOMFIX", frame, KRV_ZOOMFIX_DLGPROC);
    HWND colour = CreateDialog(instance, "ZOOMFIX", frame, KRV_ZOOMFIX_DLGPROC);
    ASSERT_TRUE(pen && colour);
    Wnd->penPalette = pen;
    Wnd->colorPalette = colour;
    windowFlags |= WINDOW_PEN_PALETTE | WINDOW_COLOR_PALETTE;
    // A palette given the focus hands it to its first control.
    const auto focusIn = [](HWND palette) {
        // Accepts the palette or one of its children as the holder of the focus. Comparing with
        // the palette alone would fail as soon as a control has taken it.
        return GetFocus() == palette || IsChild(palette, GetFocus());
    };
    ctrlTab();
    EXPECT_TRUE(focusIn(pen));
    // Moves the focus to a certain control first, so the next step has to work out from the child
    // which palette it is leaving.
    SetFocus(GetDlgItem(pen, IDCANCEL));
    ctrlTab();
    EXPECT_TRUE(focusIn(colour)) << "from a control of a palette to the next palette";
    ctrlTab();
    EXPECT_EQ(GetFocus(), frame) << "from the last back to the frame";
    // Only the bit is cleared, while the window and its handle remain. The step from the frame
    // then lands on the colour palette, so the bit decides whether a palette takes part.
    windowFlags &= ~WINDOW_PEN_PALETTE;
    ctrlTab();
    EXPECT_TRUE(focusIn(colour)) << "a closed palette is passed over";

    win16::testing::KeyUp(VK_CONTROL);
    // Bits and handles are reset before the dialogs are destroyed, so that the program never holds
    // the handle of a window that is gone, for instance while TearDown closes the frame.
    windowFlags &= ~WINDOW_COLOR_PALETTE;
    Wnd->penPalette = Wnd->colorPalette = HWND{};
    DestroyWindow(pen);
    DestroyWindow(colour);
}

}  // namespace

namespace {

// The fixture names a win.ini in a fresh, empty folder, so no key is found and the values checked
// here are the built-in ones. The flags are compared whole, which also catches an extra bit.
TEST_F(ShellTest, WithoutAProfileEverySettingKeepsItsStartValue) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(RulerGrid.flags, 0x02);
    EXPECT_EQ(RulerGrid.rulerAcross, 16);
    EXPECT_EQ(statusFlags, 0);
    EXPECT_EQ(preferenceFlags, 0);
    EXPECT_EQ(Settings.rotationAngle, 90);
    EXPECT_FALSE(IsWindowVisible(Wnd->verticalRuler));
    EXPECT_STREQ(Dimensions.unitName, "in");
}

TEST_F(ShellTest, ProfileSettingsAreAppliedAtStartUpAndSavedBack) {
    // Written before Start, since the profile is applied during start-up. Rulers reads as shown, 8
    // across, 12 down, 0 for centimetres and 1 for the position. In Preferences, eight digits are
    // followed by numbers of fixed width: 180 is the angle, a blank and 8 the corner width, 16 the
    // corner height.
    std::ofstream(wininiPath) << "[Korva]\nRulers=1  8 12 0 1\nGrids=1 10 20\nOptions=000\n"
                                 "Status=\nPreferences=00110100180 816\nDimensions=100 2.5\n"
                                 "DimensionName=cm\n";
    ASSERT_TRUE(Start());
    EXPECT_TRUE(IsWindowVisible(Wnd->verticalRuler));
    EXPECT_TRUE(IsWindowVisible(Wnd->horizontalRuler));
    EXPECT_EQ(RulerGrid.rulerAcross, 8);
    EXPECT_EQ(RulerGrid.rulerDown, 12);
    EXPECT_EQ(RulerGrid.flags & VIEW_INCHES, 0) << "centimetres";
    EXPECT_EQ(RulerGrid.flags & VIEW_SHOW_POSITION, VIEW_SHOW_POSITION);
    EXPECT_EQ(RulerGrid.flags & GRID_SHOWN, GRID_SHOWN);
    EXPECT_EQ(RulerGrid.gridAcross, 10);
    EXPECT_EQ(RulerGrid.gridDown, 20);
    EXPECT_EQ(statusFlags, STATUS_FIELDS) << "an empty Status turns on its four fields";
    // Three bits from the eight digits at the front of Preferences. The fourth digit that matters,
    // for the export flags, is kept apart in Settings, as the next line checks.
    EXPECT_EQ(preferenceFlags, 0x04 | 0x08 | PREF_TEXT_PROOF);
    EXPECT_EQ(Settings.exportFlags, 0x02);
    EXPECT_EQ(Settings.rotationAngle, 180);
    EXPECT_EQ(Settings.cornerWidth, 8);
    EXPECT_EQ(Settings.cornerHeight, 16);
    EXPECT_DOUBLE_EQ(Dimensions.scale, 2.5);
    EXPECT_STREQ(Dimensions.unitName, "cm");
    // The canvas moved right of and below the rulers.
    RECT canvas{};
    GetWindowRect(Wnd->canvasWindow, &canvas);
    POINT corner{canvas.left, canvas.top};
    ScreenToClient(Wnd->frameWindow, &corner);
    EXPECT_EQ(corner.x, RULER_WIDTH - 1);

    // The values come back character for character, padding included: 8 is written as a blank and
    // a digit to fill two places. Since the default is an empty string, a key that was not written
    // would fail the comparison.
    SaveSettings();
    char text[40] = {};
    GetProfileString("Korva", "Rulers", "", text, sizeof text);
    EXPECT_STREQ(text, "1  8 12 0 1");
    GetProfileString("Korva", "Preferences", "", text, sizeof text);
    EXPECT_STREQ(text, "00110100180 816");
    GetProfileString("Korva", "Grids", "", text, sizeof text);
    EXPECT_STREQ(text, "1 10 20");
}

// The leading 0 only hides the rulers. The rest of the line is still applied, as the fourth number
// shows: its 0 leaves VIEW_INCHES off.
TEST_F(ShellTest, ARulersValueStartingWithZeroLeavesTheRulersHidden) {
    std::ofstream(wininiPath) << "[Korva]\nRulers=0 16 16 0 0\n";
    ASSERT_TRUE(Start());
    EXPECT_FALSE(IsWindowVisible(Wnd->verticalRuler));
    EXPECT_EQ(RulerGrid.flags & VIEW_INCHES, 0);
}

}  // namespace

namespace {

// Helpers for tests of the menu bar. They go through Wnd and CurrentDocument, so Start has to
// succeed first, and they read the menu as the last UpdateMenus or command left it.
class MenuTest : public ShellTest {
  protected:
    // Looks at the gray bit alone. GetMenuState answers -1 for an item that does not exist, with
    // all bits set, so a missing item counts as not enabled.
    bool Enabled(int item) {
        return !(GetMenuState(GetMenu(Wnd->frameWindow), item, MF_BYCOMMAND) & MF_GRAYED);
    }
    // Adds to the selection and does not replace it: two calls in a row select two objects. The
    // object also stays in the drawing when the selection is cleared later, so objects pile up
    // over a loop.
    DrawingObject* Select(BYTE kind) {
        DrawingObject* object = ObjectListAppend(Wnd->objects, NewDrawingObject());
        object->kind = kind;
        CurrentDocument->GetSelection()->Add(object);
        return object;
    }
    // Returns the raw item text with its ampersand, which is why expected strings look like "Show
    // &Grid". Up to 80 characters fit.
    std::string Text(int item) {
        char text[81] = {};
        GetMenuString(GetMenu(Wnd->frameWindow), item, text, sizeof text, MF_BYCOMMAND);
        return text;
    }
};

// Covers the empty drawing right after start-up. Go Back and the object palette do not depend on a
// selection, and they show that UpdateMenus does not simply gray everything.
TEST_F(MenuTest, NothingSelectedGraysTheDataCommandsButGoBack) {
    ASSERT_TRUE(Start());
    UpdateMenus(Wnd->frameWindow);
    for (int item : {IDM_DEFINE_TABLE, IDM_DEFINE_FORMULA, IDM_DEFINE_LINK, IDM_MODIFY_OBJECT,
                     IDM_CUT, IDM_CLEAR, IDM_COPY, IDM_PRINT, IDM_UNDO, IDM_PASTE, IDM_SORT_TABLE,
                     IDM_SELECT_NEXT, IDM_UNGROUP}) {
        EXPECT_FALSE(Enabled(item)) << item;
    }
    EXPECT_TRUE(Enabled(IDM_GO_BACK));
    EXPECT_TRUE(Enabled(IDM_SHOW_OBJECT_PALETTE));
}

TEST_F(MenuTest, OneObjectByItsKind) {
    ASSERT_TRUE(Start());
    struct Case {
        BYTE kind;
        bool ungroup, open, closed;
    };
    // The connect commands offer the other form of what is selected: a closed path or polygon can
    // become open, an open path or curve can become closed. A group and a rectangle get neither,
    // and both path kinds can also be ungrouped.
    for (const Case& c :
         {Case{KIND_CLOSED_PATH, true, true, false}, Case{KIND_OPEN_PATH, true, false, true},
          Case{KIND_GROUP, true, false, false}, Case{KIND_CURVE, false, false, true},
          Case{KIND_POLYGON, false, true, false}, Case{KIND_RECTANGLE, false, false, false}}) {
        // Without this the second round would have two objects selected, and Group, which must
        // stay gray for a single object, would become available.
        CurrentDocument->GetSelection()->Clear();
        Select(c.kind);
        UpdateMenus(Wnd->frameWindow);
        EXPECT_EQ(Enabled(IDM_UNGROUP), c.ungroup) << int(c.kind);
        EXPECT_EQ(Enabled(IDM_CONNECT_OPEN), c.open) << int(c.kind);
        EXPECT_EQ(Enabled(IDM_CONNECT_CLOSED), c.closed) << int(c.kind);
        EXPECT_TRUE(Enabled(IDM_CUT));
        EXPECT_TRUE(Enabled(IDM_PRINT));
        EXPECT_TRUE(Enabled(IDM_DEFINE_TABLE));
        EXPECT_FALSE(Enabled(IDM_GROUP));
        EXPECT_EQ(Text(IDM_DEFINE_TABLE).substr(0, 6), "Define");
    }
}

TEST_F(MenuTest, SeveralObjectsAndATableMode) {
    ASSERT_TRUE(Start());
    // Two selected objects turn on Group and the connect commands, while Select Next needs a
    // single object to start from and goes gray.
    Select(KIND_LINE);
    Select(KIND_RECTANGLE);
    UpdateMenus(Wnd->frameWindow);
    EXPECT_TRUE(Enabled(IDM_GROUP));
    EXPECT_TRUE(Enabled(IDM_CONNECT_OPEN));
    EXPECT_TRUE(Enabled(IDM_MOVE_TO_BACK));
    EXPECT_FALSE(Enabled(IDM_SELECT_NEXT));
    EXPECT_FALSE(Enabled(IDM_MODIFY_OBJECT)) << "no table exists";

    CurrentDocument->GetSelection()->Clear();
    // Table mode is entered by setting the kind on an empty selection. Copy works there although
    // no object is selected, Cut does not, and Define changes its first word to Modify.
    CurrentDocument->GetSelection()->kind = SELECTION_TABLE;
    UpdateMenus(Wnd->frameWindow);
    EXPECT_TRUE(Enabled(IDM_COPY));
    EXPECT_FALSE(Enabled(IDM_CUT));
    EXPECT_TRUE(Enabled(IDM_RENAME_TABLE));
    EXPECT_EQ(Text(IDM_DEFINE_TABLE).substr(0, 6), "Modify");
}

}  // namespace

namespace {

// Follows one list through three moves: a b becomes b a, c is appended to give b a c, b goes to
// the front for a c b, and c goes to the back for c a b. The back is the start of the list and the
// front its end.
TEST_F(MenuTest, MoveToFrontAndBackChangeTheDrawingOrder) {
    ASSERT_TRUE(Start());
    DrawingObject* a = ObjectListAppend(Wnd->objects, NewDrawingObject());
    DrawingObject* b = ObjectListAppend(Wnd->objects, NewDrawingObject());
    CurrentDocument->GetSelection()->Add(b);
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_MOVE_TO_BACK, 0);
    EXPECT_EQ(Order(Wnd->objects), (std::vector<DrawingObject*>{b, a}));
    EXPECT_EQ(b->next, a) << "two objects: only the first pointer moves";

    DrawingObject* c = ObjectListAppend(Wnd->objects, NewDrawingObject());
    // A move leaves the selection as it was, so it is cleared before another object is picked.
    // Otherwise both would be moved.
    CurrentDocument->GetSelection()->Clear();
    CurrentDocument->GetSelection()->Add(b);
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_MOVE_TO_FRONT, 0);
    EXPECT_EQ(Order(Wnd->objects), (std::vector<DrawingObject*>{a, c, b}));
    CurrentDocument->GetSelection()->Clear();
    CurrentDocument->GetSelection()->Add(c);
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_MOVE_TO_BACK, 0);
    EXPECT_EQ(Order(Wnd->objects), (std::vector<DrawingObject*>{c, a, b}));
    // The objects form a ring: the last one's next is the first, and the first one's previous is
    // the last. Loops over a list must therefore stop by count, as there is no null at the end.
    EXPECT_EQ(b->next, c);
    EXPECT_EQ(c->previous, b);
    EXPECT_EQ(GetModified(), DOCUMENT_MODIFIED);
}

}  // namespace

namespace {

TEST_F(ShellTest, AFailedOpenKeepsTheCurrentDrawing) {
    HWND frame = Start();
    ASSERT_TRUE(frame);
    const std::string good = PathOf("good.krv");
    ObjectListAppend(Wnd->objects, NewDrawingObject())->kind = KIND_ELLIPSE;
    ObjectListAppend(Wnd->objects, NewDrawingObject())->kind = KIND_LINE;
    ASSERT_EQ(SaveDrawing(good.c_str()), 6);
    // The file on disk holds two objects and the drawing in memory three, so the count tells later
    // which of the two is loaded.
    ObjectListAppend(Wnd->objects, NewDrawingObject())->kind = KIND_LINE;  // modified again

    // The beginning matches the signature used in the command line test, so the refusal has to
    // come from what follows it and not from a wrong first letter.
    std::ofstream(PathOf("junk.krv")) << "KSTORE\x1a garbage";
    MapDriveD();
    ChooseInNextFileDialog("D:\\JUNK.KRV");
    messages.Answer();
    EXPECT_EQ(OpenDrawingCommand(frame, true), 0);
    EXPECT_EQ(messages.Numbers(), std::vector<int>{MSG_NOT_KORVA_FILE});
    // Nothing of the current drawing may be given up until the new file has been read: count,
    // state and title are all those from before the attempt.
    EXPECT_EQ(Wnd->objects.count, 3);
    EXPECT_EQ(GetModified(), DOCUMENT_MODIFIED);
    EXPECT_EQ(Title(), "Korva - " + good);

    messages.Clear();
    ChooseInNextFileDialog("D:\\GOOD.KRV");
    // No lets the unsaved third object go. The count of 2 below shows that the drawing was really
    // read from disk and not just marked clean.
    messages.Answer(1, IDNO);
    EXPECT_EQ(OpenDrawingCommand(frame, true), 1);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Save Changes to Drawing : " + good});
    EXPECT_EQ(Wnd->objects.count, 2) << "the saved drawing, without the unsaved line";
    EXPECT_EQ(GetModified(), DOCUMENT_CLEAN);
    EXPECT_EQ(Title(), "Korva - d:\\good.krv");
    EXPECT_EQ(fileDialogCaptions,
              (std::vector<std::string>{"Korva - Open File", "Korva - Open File"}));

    // Cancel in the Open dialog keeps the drawing and asks nothing.
    ObjectListAppend(Wnd->objects, NewDrawingObject())->kind = KIND_LINE;
    CancelNextFileDialog();
    EXPECT_EQ(OpenDrawingCommand(frame, true), 0);
    EXPECT_EQ(Wnd->objects.count, 3);
    // The one box is still the earlier save question. So the file dialog comes first, and the
    // question is put only after a file has been chosen.
    EXPECT_EQ(messages.Shown().size(), 1u);
}

// The file dialogs start in the current drawing's folder, or without one in the current
// directory.
TEST_F(ShellTest, FileDialogsStartInTheDrawingsFolder) {
    HWND frame = Start();
    ASSERT_TRUE(frame);
    MapDriveD();
    std::filesystem::create_directories(dir / "sub");
    // The current drive and directory are shared by the whole process, so the test sets them
    // itself and does not trust what earlier tests left.
    ASSERT_TRUE(win16::SetCurrentDrive('D'));
    ASSERT_TRUE(win16::SetDosCurrentDirectory("D:\\"));
    std::vector<std::string> starts;
    // Notes the folder that the dialog shows in its static field and cancels. Name and drawing
    // thus stay unchanged between the measurements.
    auto cancelNoting = [&] {
        win16::testing::OnNextDialog([&](HWND dialog) {
            char text[80] = {};
            GetDlgItemText(dialog, stc1, text, sizeof text);
            starts.push_back(text);
            win16::testing::PressEscape();
        });
    };
    ObjectListAppend(Wnd->objects, NewDrawingObject())->kind = KIND_LINE;
    cancelNoting();
    EXPECT_EQ(SaveDrawing(nullptr), 2);
    // The folder was created as sub and is named SUB here, so the save relies on DOS names being
    // matched without regard to case.
    ASSERT_EQ(SaveDrawing("D:\\SUB\\PLAN.KRV"), 6);
    // The current directory is put back to the root, so d:\sub in the next dialog can only come
    // from the drawing's own name.
    ASSERT_TRUE(win16::SetDosCurrentDirectory("D:\\"));
    cancelNoting();
    EXPECT_EQ(OpenDrawingCommand(frame, true), 0);
    ASSERT_EQ(SaveDrawing("D:\\TOP.KRV"), 6);
    cancelNoting();
    SendMessage(frame, WM_COMMAND, IDM_SAVE_AS, 0);
    // In order: no name, so the current directory; a drawing in SUB, so that folder; a drawing in
    // the root, whose folder keeps its backslash because d: alone would mean the current directory
    // on the drive.
    EXPECT_EQ(starts, (std::vector<std::string>{"d:\\", "d:\\sub", "d:\\"}));
}

TEST_F(ShellTest, EndingTheProgramUnderABoxOfOpenWaitsForTheAnswer) {
    // The window closed, or the session ended, while Open shows that the file is not ours:
    // the command finds the program still there when the box is answered, and the program
    // ends after it.
    std::ofstream(PathOf("junk.krv")) << "not a drawing";
    for (const bool session : {false, true}) {
        SCOPED_TRACE(session ? "session" : "window");
        messages.Clear();
        HWND frame = Start();
        ASSERT_TRUE(frame);
        ObjectListAppend(Wnd->objects, NewDrawingObject())->kind = KIND_LINE;
        // The drawing is made clean so that no save question gets between the request to end and
        // the box under test.
        ClearModified();
        MapDriveD();
        // The end is asked while the file dialog is up, before the name is typed into it; the
        // box after it is answered by a click queued behind the end asked again.
        win16::testing::OnNextDialog([session, frame](HWND dialog) {
            if (session) {
                EXPECT_FALSE(ExitWindows(0, 0)) << "refused while the dialog is up";
            } else {
                // Posted, so the request waits in the queue and is delivered by the message loop
                // of the dialog, while OpenDrawingCommand is still on the stack.
                PostMessage(frame, WM_CLOSE, 0, 0);
            }
            win16::testing::TypeInto(dialog, edt1, "D:\\JUNK.KRV");
            win16::testing::PressEnter();
        });
        messages.Answer();
        EXPECT_EQ(OpenDrawingCommand(frame, true), 0);
        EXPECT_EQ(messages.Numbers(), std::vector<int>{MSG_NOT_KORVA_FILE});
        // The command still uses Wnd after the box returns. If the frame were destroyed from
        // inside the box's loop, the command would go on with freed state.
        ASSERT_TRUE(IsWindow(frame)) << "still there when the box returned";
        ASSERT_NE(Wnd, nullptr);
        EXPECT_EQ(Wnd->objects.count, 1);
        // The test makes no further request to end. The one made under the dialog is carried out
        // now that the command has returned.
        win16::testing::RunUntilIdle();
        EXPECT_FALSE(IsWindow(frame)) << "the program ends once the box is answered";
        EXPECT_EQ(Wnd, nullptr);
    }
}

TEST_F(ShellTest, SaveAsTakesTheAskedNameOnlyWhenSaved) {
    HWND frame = Start();
    ASSERT_TRUE(frame);
    ObjectListAppend(Wnd->objects, NewDrawingObject())->kind = KIND_LINE;
    MapDriveD();
    CancelNextFileDialog();
    EXPECT_EQ(SaveDrawing(nullptr), 2);
    EXPECT_EQ(Title(), "Korva") << "a cancelled Save As keeps the name and title";
    EXPECT_EQ(GetModified(), DOCUMENT_MODIFIED);
    // The typed spelling goes into the title as it is, so D:\ASKED.KRV stays in upper case here,
    // while the Open dialog's names appear in lower case.
    ChooseInNextFileDialog("D:\\ASKED.KRV");
    SendMessage(frame, WM_COMMAND, IDM_SAVE_AS, 0);
    EXPECT_EQ(fileDialogCaptions,
              (std::vector<std::string>{"Korva - Save File", "Korva - Save File"}));
    EXPECT_EQ(fileDialogFilters,
              (std::vector<std::string>{"Korva Files (*.KRV)", "Korva Files (*.KRV)"}));
    EXPECT_EQ(Title(), "Korva - D:\\ASKED.KRV");
    EXPECT_EQ(GetModified(), DOCUMENT_CLEAN);
    EXPECT_TRUE(std::filesystem::exists(PathOf("ASKED.KRV")));

    // Save As onto a file that exists asks before overwriting it.
    ObjectListAppend(Wnd->objects, NewDrawingObject())->kind = KIND_LINE;
    // The answer is for the overwrite question, which comes up from the file dialog once Enter is
    // pressed. A single box in the list also shows that Save As does not ask about unsaved changes
    // first.
    messages.Answer(1, IDYES);
    ChooseInNextFileDialog("D:\\ASKED.KRV");
    SendMessage(frame, WM_COMMAND, IDM_SAVE_AS, 0);
    EXPECT_EQ(messages.Shown().size(), 1u) << "the overwrite question";
    EXPECT_EQ(GetModified(), DOCUMENT_CLEAN);
}

TEST_F(ShellTest, AChosenPathLongerThanTheDialogPathIsRefused) {
    HWND frame = Start();
    ASSERT_TRUE(frame);
    std::filesystem::path deep = dir;
    std::string dosName = "D:";
    // Each folder name has eight characters, the DOS limit, so no part is wrong by itself. Eleven
    // times nine characters after D: make 101, and \PLAN.KRV brings the path to 110, too long for
    // the dialog's path.
    for (int i = 0; i < 11; ++i) {
        deep /= "folder" + std::to_string(10 + i);
        dosName += "\\FOLDER" + std::to_string(10 + i);
    }
    std::filesystem::create_directories(deep);
    ObjectListAppend(Wnd->objects, NewDrawingObject())->kind = KIND_LINE;
    ASSERT_EQ(SaveDrawing((deep / "plan.krv").string().c_str()), 6);
    ClearModified();
    MapDriveD();
    ChooseInNextFileDialog(dosName + "\\PLAN.KRV");
    messages.Answer();
    EXPECT_EQ(OpenDrawingCommand(frame, true), 0);
    EXPECT_EQ(messages.Numbers(), std::vector<int>{MSG_BAD_PATH});
    // As with an overlong command line, the path is left empty and not cut off, and the drawing on
    // screen is kept.
    EXPECT_EQ(App->currentPath[0], 0);
    EXPECT_EQ(Wnd->objects.count, 1) << "the drawing stays";
}

}  // namespace

namespace {

// Adds objects with a given place and access to the selection and the repaint area, for tests that
// send commands and look at their effect on the drawing.
class CommandTest : public MenuTest {
  protected:
    // Puts the object into the list without selecting or repainting it. A test that checks pixels
    // must let the canvas paint first.
    DrawingObject* Add(RECT rect, BYTE kind = KIND_RECTANGLE) {
        DrawingObject* object = ObjectListAppend(Wnd->objects, NewDrawingObject());
        object->kind = kind;
        object->rect = rect;
        return object;
    }
    // Fetched from CurrentDocument at each call, so it needs a started program and always means
    // the document in use.
    SelectionList& Selection() { return *CurrentDocument->GetSelection(); }
    // FALSE asks for no erasing, and reading the rectangle does not validate it, so looking at the
    // pending area does not change it. With nothing pending it is empty.
    RECT CanvasUpdate() {
        RECT update{};
        GetUpdateRect(Wnd->canvasWindow, &update, FALSE);
        return update;
    }
};

// Clears three of four objects at once. Each stands for one risk: a plain box, a line without
// width that adds nothing to a naive union, and a formula symbol that a second list refers to.
TEST_F(CommandTest, ClearRemovesTheSelectionAndRepaintsWhereItWas) {
    ASSERT_TRUE(Start());
    DrawingObject* a = Add(RECT{100, 100, 400, 300});
    DrawingObject* b = Add(RECT{1000, 1000, 1200, 1200});
    DrawingObject* flat = Add(RECT{2000, 500, 2000, 900}, KIND_LINE);  // no width at all
    DrawingObject* formula = Add(RECT{600, 600, 700, 700}, KIND_FORMULA_SYMBOL);
    // The symbol is now in the drawing and in the document's formula list. Clear has to take it
    // out of both, or the formula list would keep a pointer to an object that is no longer in the
    // drawing.
    CurrentDocument->GetFormulaList()->Append(formula);

    // Table mode and a lone line select no objects: Clear does nothing.
    for (WORD kind : {WORD(SELECTION_TABLE), WORD(SELECTION_NO_OBJECTS)}) {
        Selection().Clear();
        Selection().kind = kind;
        SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_CLEAR, 0);
        EXPECT_EQ(Wnd->objects.count, 4) << kind;
    }

    Selection().Clear();
    Selection().Add(a);
    Selection().Add(flat);
    Selection().Add(formula);
    // Paints what is pending and then validates the canvas, so the update rectangle read later
    // holds what Clear itself invalidated and nothing older.
    win16::testing::RunUntilIdle();
    ValidateRect(Wnd->canvasWindow, nullptr);
    RecordUndo(1);
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_CLEAR, 0);
    EXPECT_EQ(Order(Wnd->objects), std::vector<DrawingObject*>{b});
    EXPECT_EQ(Selection().GetLength(), 0);
    EXPECT_EQ(Selection().kind, SELECTION_NONE);
    EXPECT_EQ(CurrentDocument->GetFormulaList()->GetLength(), 0) << "no formula left dangling";
    EXPECT_EQ(UndoKind(), UNDO_CLEAR) << "the cleared objects wait for an undo";
    EXPECT_EQ(GetModified(), DOCUMENT_MODIFIED);
    // The repainted area reaches from the first object to the flat line, on the left of b.
    const RECT update = CanvasUpdate();
    HDC dc = GetDC(Wnd->canvasWindow);
    // The objects are in drawing units and the update rectangle is in pixels. With the current
    // view on the device context, LPtoDP brings both to the same scale.
    ApplyViewToDC(dc, ViewIndex);
    POINT corners[] = {{100, 100}, {2000, 900}, {1100, 1100}};
    LPtoDP(dc, corners, 3);
    ReleaseDC(Wnd->canvasWindow, dc);
    // The cleared box and the flat line together span 100,100 to 2000,900, and the update area
    // must cover that. The lower edge comes from the line, as the box ends at 300.
    EXPECT_LE(update.left, corners[0].x);
    EXPECT_LE(update.top, corners[0].y);
    // Strictly greater, because the right edge of an update rectangle is exclusive. Were it equal
    // to the line's x, the column with the line would not be repainted and the line would stay on
    // screen.
    EXPECT_GT(update.right, corners[1].x) << "the flat line counts";
    EXPECT_GE(update.bottom, corners[1].y);
}

TEST_F(CommandTest, SelectNextAndSelectAll) {
    ASSERT_TRUE(Start());
    DrawingObject* a = Add(RECT{100, 100, 200, 200});
    DrawingObject* b = Add(RECT{300, 100, 400, 200});
    DrawingObject* c = Add(RECT{500, 100, 600, 200});

    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_SELECT_NEXT, 0);
    EXPECT_EQ(Selection().GetLength(), 0) << "nothing selected, nothing to follow";

    Selection().Add(a);
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_SELECT_NEXT, 0);
    ASSERT_EQ(Selection().GetLength(), 1);
    // The next object replaces the selected one and does not join it, hence the length of 1. The
    // order followed is that of the drawing's list, where b comes after a.
    EXPECT_EQ(Selection().GetFirst(), b);
    EXPECT_TRUE(Selection().handlesShown);

    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_SELECT_ALL, 0);
    EXPECT_EQ(Selection().GetLength(), 3);
    // The kind of the selection has to follow its length: three objects make it SELECTION_SEVERAL,
    // and UpdateMenus goes by the kind.
    EXPECT_EQ(Selection().kind, SELECTION_SEVERAL);
    EXPECT_TRUE(Selection().IsSelected(c));
    EXPECT_EQ(Wnd->gesture.currentTool, TOOL_SELECTOR);
}

TEST_F(CommandTest, CrosshairsAndSaveSettingsQuestion) {
    ASSERT_TRUE(Start());
    // The text names what the next click will do, so it reads Hide while the crosshairs are shown.
    // Sending the command twice proves that both directions work and leaves the start state.
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_SHOW_CROSSHAIRS, 0);
    EXPECT_EQ(CrosshairShown, 1);
    EXPECT_EQ(Text(IDM_SHOW_CROSSHAIRS), "Hide &Crosshairs");
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_SHOW_CROSSHAIRS, 0);
    EXPECT_EQ(CrosshairShown, 0);
    EXPECT_EQ(Text(IDM_SHOW_CROSSHAIRS), "Show &Crosshairs");

    char text[40] = {};
    messages.Answer(1, IDNO);
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_SAVE_SETTINGS, 0);
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].text,
              "Save All Options And Preferences\n      as Korva Defaults?");
    EXPECT_EQ(messages.Shown()[0].caption, "Korva - Options & Preferences");
    EXPECT_EQ(messages.Shown()[0].type, UINT(MB_ICONQUESTION | MB_YESNO));
    // The empty default doubles as the sign for "not written": it comes back after No and must be
    // replaced by something after Yes.
    GetProfileString("Korva", "Rulers", "", text, sizeof text);
    EXPECT_STREQ(text, "") << "No saves nothing";
    messages.Answer(1, IDYES);
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_SAVE_SETTINGS, 0);
    GetProfileString("Korva", "Rulers", "", text, sizeof text);
    EXPECT_STRNE(text, "");
}

// A global, because the call back is a lambda without captures and can reach only names with
// static storage.
int newFileCalls = 0;

TEST_F(CommandTest, NewAndOpenCallTheNewFileCallBackUnlessCancelled) {
    ASSERT_TRUE(Start());
    newFileCalls = 0;
    SetNewFileCallback([] { ++newFileCalls; });
    // The drawing is empty and clean, so New runs through without a question and reports once.
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_NEW, 0);
    EXPECT_EQ(newFileCalls, 1);
    Add(RECT{0, 0, 10, 10});
    messages.Answer(1, IDCANCEL);
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_NEW, 0);
    EXPECT_EQ(newFileCalls, 1) << "a cancelled New";
    CancelNextFileDialog();
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_OPEN, 0);
    EXPECT_EQ(newFileCalls, 1) << "a cancelled Open";
    // The registration is taken back at the end, so that New or Open in a later test does not call
    // into this one.
    SetNewFileCallback(nullptr);
}

// A second copy of the program finds the window classes of the first and registers none.
TEST_F(ShellTest, ASecondInstanceRegistersNoWindowClasses) {
    // The program's own handle is passed as the previous instance. All that matters to AppInit
    // here is that it is not null, which makes it skip registering the classes.
    HINSTANCE first = instance;
    for (const char* name : {"KORVA", "KRV_Client", "KRV_Ruler", "KRV_WNDSTATUS"}) {
        // Tests that ran earlier in this process may have registered the classes. They are removed
        // so that the first AppInit really finds none.
        UnregisterClass(name, instance);
    }
    WNDCLASS info{};
    EXPECT_FALSE(AppInit(KRV_KORVA_WNDPROC, instance, first, "", SW_SHOW))
        << "without the first instance's classes there is no frame";
    EXPECT_FALSE(GetClassInfo(instance, "KORVA", &info));
    EXPECT_EQ(Wnd, nullptr) << "the failed start-up gave its blocks back";

    // An ordinary start registers the classes, and they outlast its windows. The next AppInit with
    // a previous instance can therefore create its frame without registering anything.
    HWND frame = Start();
    ASSERT_TRUE(frame);
    DestroyWindow(frame);
    win16::testing::RunUntilIdle();
    frame = AppInit(KRV_KORVA_WNDPROC, instance, first, "", SW_SHOW);
    ASSERT_TRUE(frame);
    EXPECT_EQ(ClassOf(frame), "KORVA");
    EXPECT_EQ(ClassOf(Wnd->canvasWindow), "KRV_Client");
    EXPECT_EQ(ClassOf(Wnd->verticalRuler), "KRV_Ruler");
    EXPECT_EQ(ClassOf(GetDlgItem(frame, ID_STATUS_BAR)), "KRV_WNDSTATUS");
}

}  // namespace

namespace {

// The menus of a selected data symbol, formula symbol or link symbol, and of one object that
// holds a data symbol somewhere inside it.
TEST_F(MenuTest, SymbolsOfEveryKind) {
    ASSERT_TRUE(Start());
    struct Case {
        BYTE objectKind;
        WORD selectionKind;
        std::vector<int> enabled;
        std::vector<int> grayed;
        std::vector<std::pair<int, const char*>> prefixes;
    };
    // Each kind of symbol may modify its own definition but not define the other two kinds.
    // Graying and wording are checked together, as the same command reads Define or Modify
    // depending on what is selected.
    const Case cases[] = {
        {KIND_RECORD_SYMBOL,
         SELECTION_RECORD,
         {IDM_DEFINE_TABLE, IDM_MODIFY_OBJECT, IDM_EXPORT, IDM_BASED_ON, IDM_COPY, IDM_CUT},
         {IDM_RENAME_TABLE, IDM_DEFINE_FORMULA, IDM_DEFINE_LINK, IDM_EXECUTE_LINK,
          IDM_MODIFY_SYMBOL_ID},
         {{IDM_DEFINE_TABLE, "Modify"}, {IDM_MODIFY_OBJECT, "&Modify"}}},
        {KIND_FORMULA_SYMBOL,
         SELECTION_FORMULA,
         {IDM_DEFINE_FORMULA, IDM_RECALCULATE, IDM_BASED_ON, IDM_SELECT_NEXT},
         {IDM_DEFINE_TABLE, IDM_DEFINE_LINK, IDM_MODIFY_OBJECT, IDM_ATTACH_OBJECTS},
         {{IDM_DEFINE_FORMULA, "Modify"}}},
        {KIND_LINK_SYMBOL,
         SELECTION_LINK,
         {IDM_DEFINE_LINK, IDM_EXECUTE_LINK, IDM_MOVE_TO_FRONT},
         {IDM_DEFINE_TABLE, IDM_DEFINE_FORMULA, IDM_BASED_ON, IDM_GROUP},
         {{IDM_DEFINE_LINK, "Modify"}}},
    };
    for (const Case& c : cases) {
        CurrentDocument->GetSelection()->Clear();
        Select(c.objectKind);
        // Set by hand after the object has been added, so that UpdateMenus sees exactly the kind
        // of selection the case describes.
        CurrentDocument->GetSelection()->kind = c.selectionKind;
        UpdateMenus(Wnd->frameWindow);
        for (int item : c.enabled) {
            EXPECT_TRUE(Enabled(item)) << int(c.objectKind) << " item " << item;
        }
        for (int item : c.grayed) {
            EXPECT_FALSE(Enabled(item)) << int(c.objectKind) << " item " << item;
        }
        for (const auto& [item, word] : c.prefixes) {
            // rfind with start position 0 can match only at the very beginning, so this tests a
            // prefix. The rest of the item text is free to change.
            EXPECT_EQ(Text(item).rfind(word, 0), 0u) << Text(item);
        }
    }

    // One group holding a record symbol deep inside is no plain object: no Define, no symbol id.
    CurrentDocument->GetSelection()->Clear();
    DrawingObject* group = Select(KIND_GROUP);
    DrawingObject* path = NewDrawingObject();
    path->kind = KIND_CLOSED_PATH;
    // Builds a group that holds a closed path that holds a record symbol. A search through the
    // group's direct members would meet only the path, so the menus have to look deeper.
    ObjectListAppend(group->area.group.members, path);
    DrawingObject* symbol = NewDrawingObject();
    symbol->kind = KIND_RECORD_SYMBOL;
    ObjectListAppend(path->area.path.members, symbol);
    // The members were linked in after the group had been selected, so the kind is stated here as
    // one ordinary object.
    CurrentDocument->GetSelection()->kind = SELECTION_ONE;
    UpdateMenus(Wnd->frameWindow);
    for (int item : {IDM_DEFINE_TABLE, IDM_DEFINE_FORMULA, IDM_DEFINE_LINK, IDM_MODIFY_SYMBOL_ID,
                     IDM_REPLACE_ICON}) {
        EXPECT_FALSE(Enabled(item)) << item;
    }
    EXPECT_TRUE(Enabled(IDM_UNGROUP));
    // A plain object takes a symbol id.
    CurrentDocument->GetSelection()->Clear();
    Select(KIND_RECTANGLE);
    UpdateMenus(Wnd->frameWindow);
    EXPECT_TRUE(Enabled(IDM_MODIFY_SYMBOL_ID));
    EXPECT_FALSE(Enabled(IDM_REPLACE_ICON)) << "no table and no formula yet";
}

// Needs no running program, only objects built by hand. The same tree is asked twice, before and
// after a symbol is added two levels down, so the answer must come from the symbol and not from
// the container's kind.
TEST(HoldsDataSymbols, AtAnyDepthOfGroupsAndPaths) {
    auto make = [](BYTE kind) {
        DrawingObject* object = NewDrawingObject();
        object->kind = kind;
        return object;
    };
    // A null object is a valid question and holds nothing, so callers can pass the first object of
    // an empty selection.
    EXPECT_FALSE(HoldsDataSymbols(nullptr));
    for (BYTE kind : {KIND_RECORD_SYMBOL, KIND_LINK_SYMBOL, KIND_FORMULA_SYMBOL}) {
        DrawingObject* symbol = make(kind);
        EXPECT_TRUE(HoldsDataSymbols(symbol)) << int(kind);
        FreeDrawingObject(symbol);
    }
    for (BYTE outerKind : {KIND_GROUP, KIND_CLOSED_PATH, KIND_OPEN_PATH}) {
        DrawingObject* outer = make(outerKind);
        DrawingObject* inner = make(KIND_GROUP);
        // Members gives the list that belongs to the object's kind, so groups and both kinds of
        // path are filled by the same code.
        LinkObjectAtEnd(*outer->Members(), inner);
        LinkObjectAtEnd(*inner->Members(), make(KIND_RECTANGLE));
        EXPECT_FALSE(HoldsDataSymbols(outer)) << int(outerKind);
        LinkObjectAtEnd(*inner->Members(), make(KIND_FORMULA_SYMBOL));
        EXPECT_TRUE(HoldsDataSymbols(outer)) << int(outerKind);
        FreeDrawingObject(outer);
    }
    DrawingObject* text = make(KIND_TEXT);
    EXPECT_FALSE(HoldsDataSymbols(text));
    FreeDrawingObject(text);
}

// View All shows every page on the canvas, View Used the whole pages the objects reach (up to
// ten units past a page edge do not count), View Page the page of the view's origin.
TEST_F(ShellTest, ViewAllUsedAndPage) {
    HWND frame = Start();
    ASSERT_TRUE(frame);
    const int pw = Page.width;
    const int ph = Page.height;
    ASSERT_GT(pw, 100);
    RECT canvas{};
    GetClientRect(Wnd->canvasWindow, &canvas);
    // Reads the view at the moment of the call. View commands move ViewIndex, so a reference kept
    // from before would show an old view.
    auto current = [] { return Views.views[ViewIndex]; };

    SendMessage(frame, WM_COMMAND, IDM_VIEW_ALL, 0);
    // The starting view has index 0 and View All is stored as the next one, which leaves the old
    // view to return to.
    EXPECT_EQ(ViewIndex, 1);
    EXPECT_EQ(current().windowOrgX, 0);
    EXPECT_EQ(current().windowExtX, Page.across * pw);
    EXPECT_EQ(current().windowExtY, Page.down * ph);
    EXPECT_EQ(current().viewportExtX, canvas.right) << "the whole drawing fills the canvas";
    EXPECT_EQ(current().viewportExtY, canvas.bottom);

    DrawingObject* box = ObjectListAppend(Wnd->objects, NewDrawingObject());
    box->kind = KIND_RECTANGLE;
    struct Case {
        RECT rect;
        int left, top, right, bottom;
    };
    const auto s16 = [](int v) { return static_cast<std::int16_t>(v); };
    // The right edge at pw + 9 is within the ten units of grace and stays on one page, while pw +
    // 11 needs the second. The third box starts inside the second page both ways and ends exactly
    // on its lower edge at 2 * ph, which does not reach a further page.
    for (const Case& c : {Case{RECT{100, 100, s16(pw + 9), 200}, 0, 0, pw, ph},
                          Case{RECT{100, 100, s16(pw + 11), 200}, 0, 0, 2 * pw, ph},
                          Case{RECT{s16(pw + 100), s16(ph + 5), s16(pw + 200), s16(2 * ph)}, pw, ph,
                               2 * pw, 2 * ph}}) {
        box->rect = c.rect;
        SendMessage(frame, WM_COMMAND, IDM_VIEW_USED, 0);
        EXPECT_EQ(ZoomRect.left, c.left) << c.rect.right;
        EXPECT_EQ(ZoomRect.top, c.top) << c.rect.right;
        EXPECT_EQ(ZoomRect.right, c.right) << c.rect.right;
        EXPECT_EQ(ZoomRect.bottom, c.bottom) << c.rect.right;
        EXPECT_EQ(current().viewportExtX, 525);
    }

    // The last view starts in the second page across and down: Page shows that page.
    SendMessage(frame, WM_COMMAND, IDM_VIEW_PAGE, 0);
    HMENU menu = GetMenu(frame);
    EXPECT_EQ(current().windowOrgX, pw);
    EXPECT_EQ(current().windowOrgY, ph);
    EXPECT_EQ(current().windowExtX, pw);
    EXPECT_EQ(current().windowExtY, ph);
    EXPECT_EQ(current().viewportExtX, canvas.right);
    EXPECT_EQ(PageViewFlag, 1);
    EXPECT_TRUE(GetMenuState(menu, IDM_VIEW_PAGE, MF_BYCOMMAND) & MF_CHECKED);
    // The index is kept so that going back can be checked as one step down, whatever number the
    // views before have reached. The page flag and its check mark belong to the page view and must
    // go with it.
    const WORD index = ViewIndex;
    SendMessage(frame, WM_COMMAND, IDM_VIEW_PREV, 0);
    EXPECT_EQ(ViewIndex, index - 1);
    EXPECT_EQ(PageViewFlag, 0);
    EXPECT_FALSE(GetMenuState(menu, IDM_VIEW_PAGE, MF_BYCOMMAND) & MF_CHECKED);
}

// The tool box, rulers and status bar in every combination: the canvas takes what is left.
TEST_F(ShellTest, LayoutFrameForEveryBarCombination) {
    HWND frame = Start();
    ASSERT_TRUE(frame);
    RECT client{};
    GetClientRect(frame, &client);
    const int W = client.right;
    const int H = client.bottom;
    HWND status = GetDlgItem(frame, ID_STATUS_BAR);
    auto placeOf = [frame](HWND child) { return PlaceInFrame(frame, child); };
    struct Case {
        bool tools, rulers, status;
        int canvasLeft, canvasTop;
    };
    const int T = TOOL_BOX_WIDTH;
    const int R = RULER_WIDTH;
    const int Q = RULER_HEIGHT;
    // All eight combinations. The tool box moves the canvas and the rulers to the right by its
    // full width, and the rulers then take their size less one pixel, so with both the canvas
    // starts at T + R - 1.
    for (const Case& c :
         {Case{false, false, false, 0, 0}, Case{true, false, false, T, 0},
          Case{false, true, false, R - 1, Q - 1}, Case{true, true, false, T + R - 1, Q - 1},
          Case{false, false, true, 0, 0}, Case{true, false, true, T, 0},
          Case{false, true, true, R - 1, Q - 1}, Case{true, true, true, T + R - 1, Q - 1}}) {
        for (HWND button : Wnd->toolButtons) {
            ShowWindow(button, c.tools ? SW_SHOW : SW_HIDE);
        }
        ShowWindow(Wnd->verticalRuler, c.rulers ? SW_SHOW : SW_HIDE);
        ShowWindow(Wnd->horizontalRuler, c.rulers ? SW_SHOW : SW_HIDE);
        ShowWindow(status, c.status ? SW_SHOW : SW_HIDE);
        // Goes through the frame's own handling of WM_SIZE, with the width in the low word and the
        // height in the high word, where the earlier layout test calls LayoutFrame directly.
        SendMessage(frame, WM_SIZE, 0, MAKELPARAM(W, H));
        const std::string name =
            std::to_string(c.tools) + std::to_string(c.rulers) + std::to_string(c.status);
        const RECT canvas = placeOf(Wnd->canvasWindow);
        EXPECT_EQ(canvas.left, c.canvasLeft) << name;
        EXPECT_EQ(canvas.top, c.canvasTop) << name;
        EXPECT_EQ(canvas.right, W) << name;
        EXPECT_EQ(canvas.bottom, H - (c.status ? STATUS_HEIGHT : 0)) << name;
        if (c.tools) {
            // Checks the first button and the eighteenth. The buttons are stacked without gaps, so
            // the last one's top is 17 button heights down, and an error in spacing would be
            // largest there.
            for (int i : {0, 17}) {
                const RECT button = placeOf(Wnd->toolButtons[i]);
                EXPECT_EQ(button.left, 0) << name;
                EXPECT_EQ(button.top, TOOL_BUTTON_HEIGHT * i) << name;
                EXPECT_EQ(button.right - button.left, TOOL_BOX_WIDTH) << name;
                EXPECT_EQ(button.bottom - button.top, TOOL_BUTTON_HEIGHT) << name;
            }
        }
        // The rulers leave the corner between them free: the vertical one starts one pixel below
        // the other's height, the horizontal one a pixel past its neighbour's width. Both move
        // right with the tool box, but only the horizontal one's top is 0.
        if (c.rulers) {
            const RECT vertical = placeOf(Wnd->verticalRuler);
            const RECT horizontal = placeOf(Wnd->horizontalRuler);
            const int t = c.tools ? T : 0;
            EXPECT_EQ(vertical.left, t) << name;
            EXPECT_EQ(vertical.top, Q + 1) << name;
            EXPECT_EQ(vertical.right - vertical.left, R) << name;
            EXPECT_EQ(horizontal.left, t + R + 1) << name;
            EXPECT_EQ(horizontal.top, 0) << name;
            EXPECT_EQ(horizontal.bottom - horizontal.top, Q) << name;
        }
    }
}

// The space bar over the canvas is a click of the left button there; held down it repeats
// nothing, with Alt or while a text is typed it is a key again, and elsewhere it is no click.
std::vector<std::pair<UINT, LPARAM>> canvasButtons;
// The canvas's real window procedure while RecordButtons is in its place. It is a global because a
// window procedure has no argument through which a test could pass it.
LONG canvasProc = 0;

// Keeps presses and releases from the canvas, so that a recorded click starts no gesture with the
// current tool. All other messages go on to the real procedure, without which the canvas would not
// paint or follow the mouse.
LRESULT RecordButtons(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP) {
        EXPECT_EQ(wParam, WPARAM(MK_LBUTTON));
        canvasButtons.emplace_back(message, lParam);
        return 0;
    }
    return CallWindowProc(canvasProc, hwnd, message, wParam, lParam);
}

TEST_F(ShellTest, TheSpaceBarClicksTheCanvas) {
    HWND frame = Start();
    ASSERT_TRUE(frame);
    canvasButtons.clear();
    canvasProc = SetWindowLong(Wnd->canvasWindow, GWL_WNDPROC, WndProcToLong(RecordButtons));
    // A space bar click happens where the cursor is, so the cursor is moved and the move processed
    // before the first key. The 50,60 chosen here comes back in the recorded messages.
    win16::testing::MouseMove(win16::testing::ClientPoint(Wnd->canvasWindow, 50, 60));
    win16::testing::RunUntilIdle();
    // Bits of the key data: 30 says that the key was already down, 31 that it is being released
    // and 29 that Alt is held. A real release has bit 30 set as well, so the constant includes it.
    constexpr LPARAM repeat = LPARAM(1) << 30;
    constexpr LPARAM release = (LPARAM(1) << 31) | repeat;
    constexpr LPARAM alt = LPARAM(1) << 29;
    KRV_KEYBOARDHOOK(0, VK_SPACE, 0);
    KRV_KEYBOARDHOOK(0, VK_SPACE, repeat);
    KRV_KEYBOARDHOOK(0, VK_SPACE, release);
    const std::vector<std::pair<UINT, LPARAM>> click = {{WM_LBUTTONDOWN, MAKELPARAM(50, 60)},
                                                        {WM_LBUTTONUP, MAKELPARAM(50, 60)}};
    // Three keys give two messages: the press and the release count, and the repeat between them
    // adds nothing.
    EXPECT_EQ(canvasButtons, click);

    canvasButtons.clear();
    KRV_KEYBOARDHOOK(0, VK_SPACE, alt);
    KRV_KEYBOARDHOOK(0, VK_SPACE, release | alt);
    // Marks a text as being typed just for these two keys. With Alt before it and the open text
    // here, both halves of the keystroke must be ignored, since a lone button release would reach
    // the canvas as half a click.
    Wnd->gesture.textOpen = 1;
    KRV_KEYBOARDHOOK(0, VK_SPACE, 0);
    KRV_KEYBOARDHOOK(0, VK_SPACE, release);
    Wnd->gesture.textOpen = 0;
    EXPECT_TRUE(canvasButtons.empty());

    // While a modal dialog or message box holds the frame disabled, a space typed into it
    // clicks nothing behind it, even with the cursor over the canvas.
    EnableWindow(frame, FALSE);
    KRV_KEYBOARDHOOK(0, VK_SPACE, 0);
    KRV_KEYBOARDHOOK(0, VK_SPACE, release);
    EnableWindow(frame, TRUE);
    EXPECT_TRUE(canvasButtons.empty());

    // Over the frame's caption the space bar clicks nothing.
    RECT window{};
    GetWindowRect(frame, &window);
    // Five pixels below the window's top edge is still in the caption, which belongs to the frame
    // and not to the canvas.
    win16::testing::MouseMove(POINT{static_cast<std::int16_t>(window.left + 100),
                                    static_cast<std::int16_t>(window.top + 5)});
    win16::testing::RunUntilIdle();
    KRV_KEYBOARDHOOK(0, VK_SPACE, 0);
    KRV_KEYBOARDHOOK(0, VK_SPACE, release);
    EXPECT_TRUE(canvasButtons.empty());
    // The real procedure is put back so that the canvas handles its own messages when TearDown
    // destroys it.
    SetWindowLong(Wnd->canvasWindow, GWL_WNDPROC, canvasProc);
}

}  // namespace

namespace {

// The Options toggles: each flips its state and swaps its item's first word, twice over.
TEST_F(MenuTest, OptionTogglesFlipTheirStateAndText) {
    ASSERT_TRUE(Start());
    struct Case {
        int command;
        bool (*on)();
        const char* offText;
        const char* onText;
    };
    // The state tests are lambdas without captures, which convert to the plain function pointers
    // in the table. Each reads the global state afresh when it is called, before and after the
    // command.
    const Case cases[] = {
        {IDM_SHOW_PAGES, [] { return (statusFlags & 0x40) != 0; }, "Show &Pages", "Hide &Pages"},
        {IDM_SHOW_GRID, [] { return (RulerGrid.flags & GRID_SHOWN) != 0; }, "Show &Grid",
         "Hide &Grid"},
        {IDM_SNAP, [] { return (statusFlags & 0x20) != 0; }, "&Snap On", "&Snap Off"},
        {IDM_SHOW_TOOLS,
         [] {
             // The tool box is recorded in three places: the windows themselves, windowFlags and
             // the flags saved with the rulers. All three have to agree for it to count as shown.
             return IsWindowVisible(Wnd->toolButtons[17]) && (windowFlags & WINDOW_TOOL_BOX) &&
                    (RulerGrid.flags & TOOL_BOX_SHOWN);
         },
         "Show &Tools", "Hide &Tools"},
    };
    for (const Case& c : cases) {
        // The start state is asserted, because the test flips twice from "off". If an option began
        // as on, both later expectations would be reversed.
        ASSERT_FALSE(c.on()) << c.command;
        ASSERT_EQ(Text(c.command), c.offText);
        SendMessage(Wnd->frameWindow, WM_COMMAND, c.command, 0);
        EXPECT_TRUE(c.on()) << c.command;
        EXPECT_EQ(Text(c.command), c.onText);
        SendMessage(Wnd->frameWindow, WM_COMMAND, c.command, 0);
        EXPECT_FALSE(c.on()) << c.command;
        EXPECT_EQ(Text(c.command), c.offText);
    }
}

// Keys are offered to an open palette first; while a text tool is current no key is an
// accelerator, so Delete reaches the text being typed.
TEST_F(CommandTest, PalettesFirstAndNoAcceleratorsWhileTyping) {
    ASSERT_TRUE(Start());
    DrawingObject* box = Add(RECT{100, 100, 200, 200});
    // Feeds one key message to the filter that the message loop asks first. A result of 1 means
    // that the filter has used the key up, and 0 that it goes on to the window.
    auto keyDown = [](HWND target, WPARAM key) {
        MSG msg{};
        msg.hwnd = target;
        msg.message = WM_KEYDOWN;
        msg.wParam = key;
        return KRV_ISDIALOGMESSAGE(&msg);
    };
    Selection().Add(box);
    // The same key to the same window, with only the current tool changed. Under both text tools
    // it is let through and the selected box stays; under the selector it becomes the Clear
    // command.
    Wnd->gesture.currentTool = TOOL_TEXT;
    EXPECT_EQ(keyDown(Wnd->canvasWindow, VK_DELETE), 0);
    Wnd->gesture.currentTool = TOOL_TEXT_BLOCKS;
    EXPECT_EQ(keyDown(Wnd->canvasWindow, VK_DELETE), 0);
    EXPECT_EQ(Wnd->objects.count, 1);
    Wnd->gesture.currentTool = TOOL_SELECTOR;
    EXPECT_EQ(keyDown(Wnd->canvasWindow, VK_DELETE), 1) << "Delete is Clear";
    win16::testing::RunUntilIdle();
    EXPECT_EQ(Wnd->objects.count, 0);

    HWND palette = CreateDialog(instance, "ZOOMFIX", Wnd->frameWindow, KRV_ZOOMFIX_DLGPROC);
    ASSERT_TRUE(palette);
    // The filter finds open palettes through the handles in Wnd, so storing the dialog there is
    // enough. It is reset before the dialog is destroyed, so no dead handle is asked about keys.
    Wnd->penPalette = palette;
    EXPECT_EQ(keyDown(GetDlgItem(palette, IDOK), VK_TAB), 1) << "the palette takes its keys";
    EXPECT_EQ(keyDown(Wnd->canvasWindow, VK_TAB), 0) << "and only its own";
    Wnd->penPalette = HWND{};
    DestroyWindow(palette);
}

}  // namespace

namespace {

// A drawing read from an older file counts as unsaved even untouched; a save that fails keeps
// the name, the title and the state, and reports nothing.
TEST_F(ShellTest, AnOlderFileDrawingAsksAndAFailedSaveKeepsNameAndTitle) {
    HWND frame = Start();
    ASSERT_TRUE(frame);
    ObjectListAppend(Wnd->objects, NewDrawingObject())->kind = KIND_LINE;
    const std::string good = PathOf("good.krv");
    ASSERT_EQ(SaveDrawing(good.c_str()), 6);
    // Set directly after a good save, in place of reading an old file. The drawing has no changes
    // at this point, so the question further down can come only from this state.
    DocumentState = DOCUMENT_FROM_OLD_FILE;

    const std::string bad = (dir / "no-such-dir" / "other.krv").string();
    // The call returns 6 although nothing was written, the same as for a save that worked. Callers
    // have to look at the modified state to learn the outcome, as the checks below do.
    EXPECT_EQ(SaveDrawing(bad.c_str()), 6);
    EXPECT_TRUE(messages.Shown().empty()) << "a failed save shows no message";
    EXPECT_EQ(Title(), "Korva - " + good);
    EXPECT_EQ(GetFileName(), good);
    EXPECT_EQ(GetModified(), DOCUMENT_FROM_OLD_FILE);
    EXPECT_FALSE(std::filesystem::exists(bad));

    messages.Answer(1, IDNO);
    SendMessage(frame, WM_COMMAND, IDM_NEW, 0);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Save Changes to Drawing : " + good});
    // New replaces the state along with the drawing, so the mark of the old file does not stick to
    // the empty one.
    EXPECT_EQ(GetModified(), DOCUMENT_CLEAN);
    EXPECT_EQ(Title(), "Korva");
    EXPECT_EQ(Wnd->objects.count, 0);
}

}  // namespace

namespace {

// Redraw takes the handles of an editable selection away and repaints the whole canvas.
TEST_F(CommandTest, RedrawHidesTheHandlesAndRepaintsAll) {
    ASSERT_TRUE(Start());
    DrawingObject* box = Add(RECT{100, 100, 200, 200});
    Selection().Add(box);
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_SELECT_NEXT, 0);  // shows the handles
    ASSERT_TRUE(Selection().handlesShown);
    win16::testing::RunUntilIdle();
    // With the canvas validated, an update rectangle that covers the whole client area can come
    // only from Redraw.
    ValidateRect(Wnd->canvasWindow, nullptr);
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_REDRAW, 0);
    EXPECT_FALSE(Selection().handlesShown);
    RECT client{};
    GetClientRect(Wnd->canvasWindow, &client);
    const RECT update = CanvasUpdate();
    EXPECT_EQ(update.left, 0);
    EXPECT_EQ(update.top, 0);
    EXPECT_EQ(update.right, client.right);
    EXPECT_EQ(update.bottom, client.bottom);
}

}  // namespace

namespace {

// Letting Shift go ends the marking: the inverted rectangle of the last Shift-click goes.
TEST_F(CommandTest, ReleasingShiftErasesTheMarkedRectangle) {
    ASSERT_TRUE(Start());
    DrawingObject* box = Add(RECT{100, 100, 1000, 1000});
    Selection().Add(box);
    // The box is painted first and the inversion drawn on top of it. A paint still pending would
    // wipe the inverted area later and hide whether the release erased it.
    win16::testing::RunUntilIdle();
    Wnd->markRect = RECT{100, 100, 1000, 1000};
    HDC dc = GetDC(Wnd->canvasWindow);
    ApplyViewToDC(dc, ViewIndex);
    // Inverting is its own undo: white turns black now, and inverting the same rectangle under the
    // same view turns it white again. The mark is therefore kept in drawing units in markRect.
    InvertRect(dc, &Wnd->markRect);  // as the Shift-click showed it
    POINT inside{500, 500};
    LPtoDP(dc, &inside, 1);
    ReleaseDC(Wnd->canvasWindow, dc);
    // Makes sure that the mark is visible at all; otherwise the white pixel checked after the
    // release would prove nothing.
    ASSERT_EQ(win16::testing::ClientPixel(Wnd->canvasWindow, inside.x, inside.y), RGB(0, 0, 0));
    Wnd->gesture.shiftMarking = 1;
    SendMessage(Wnd->frameWindow, WM_KEYUP, VK_SHIFT, 0);
    EXPECT_EQ(Wnd->gesture.shiftMarking, 0);
    EXPECT_TRUE(IsRectEmpty(&Wnd->markRect));
    EXPECT_EQ(win16::testing::ClientPixel(Wnd->canvasWindow, inside.x, inside.y),
              RGB(255, 255, 255));
    // The flag is down and the rectangle empty by now. A second inversion here would paint a black
    // block that nobody marked.
    SendMessage(Wnd->frameWindow, WM_KEYUP, VK_SHIFT, 0);  // nothing marked: nothing inverted
    EXPECT_EQ(win16::testing::ClientPixel(Wnd->canvasWindow, inside.x, inside.y),
              RGB(255, 255, 255));
}

}  // namespace

namespace {

// The frame shows the cursor while it has the focus and takes that back when it loses it: the
// cursor stays visible wherever the focus goes among the program's windows.
TEST_F(ShellTest, TheCursorStaysShownAsTheFocusMoves) {
    HWND frame = Start();
    ASSERT_TRUE(frame);
    win16::testing::RunUntilIdle();
    // ShowCursor returns the counter after changing it, so it is raised, one is subtracted, and it
    // is lowered again. From 0 the first call gives 1, the result is 0, and the counter ends at 0
    // as before.
    auto count = [] {
        const int shown = ShowCursor(TRUE) - 1;
        ShowCursor(FALSE);
        return shown;
    };
    SetFocus(Wnd->canvasWindow);
    // The level without focus on the frame, used as the base. The frame may add exactly one to it.
    const int away = count();
    EXPECT_GE(away, 0) << "the cursor is shown";
    SetFocus(frame);
    EXPECT_EQ(count(), away + 1) << "the frame with the focus shows it once more";
    for (HWND target : {Wnd->canvasWindow, frame, Wnd->canvasWindow}) {
        SetFocus(target);
        EXPECT_GE(count(), 0) << "the cursor is shown";
    }
    // After further moves to and fro the counter is back at its base, so gains and losses of the
    // focus cancel out and do not add up over time.
    EXPECT_EQ(count(), away);
}

}  // namespace
