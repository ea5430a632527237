// WinHelp's viewer: topics by context number and from the index, jumps, Back, refusals of
// malformed help files, and closing.
#include "fixture.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace win16::test {
namespace {

// Drives the help viewer through WinHelp with small help files that the tests write themselves.
// Write puts a file in a temporary directory and returns the DOS path to pass on, and Shown tells
// which topic is on display. The tests look at the viewer as well as at WinHelp's answer, because
// an unknown context or a refused file leaves the window open with no topic. Many expectations
// rest on this text: its index is topic 1, whose first jump leads to 752.
constexpr const char* kHelp =
    "KORVA HELP 1\r\n"
    "TITLE Korva Help\r\n"
    "INDEX 1\r\n"
    "\r\n"
    "TOPIC 1 Contents\r\n"
    "Choose a topic.\r\n"
    "JUMP 752 Keyboard\r\n"
    "JUMP 753 Commands\r\n"
    "TOPIC 752 Keyboard\r\n"
    "F1 shows the index of help. Shift+F1 enters help mode, in which the next\r\n"
    "menu command shows its topic.\r\n"
    "\r\n"
    "\\TOPIC and JUMP lines start with a backslash when they are text.\r\n"
    "JUMP 1 Contents\r\n"
    "TOPIC 753 Commands\r\n"
    "Every command of the menus.\r\n";

class HelpTest : public UserTest {
  protected:
    void SetUp() override {
        UserTest::SetUp();
        // The process id and the test's name keep tests that run at the same time out of each
        // other's files.
        dir = std::filesystem::temp_directory_path() /
              ("korva_help_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        frame = Frame();
    }
    void TearDown() override {
        // The desktop is reset before the directory with the help files is removed.
        UserTest::TearDown();
        std::filesystem::remove_all(dir);
    }
    // Writes a help file and gives its DOS name (drive C: is the root).
    std::string Write(const std::string& name, const std::string& bytes) {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its name is returned. Binary mode keeps the line ends exactly as given.
        std::ofstream(dir / name, std::ios::binary) << bytes;
        // For example /tmp/d/KORVA.HLP becomes C:\tmp\d\KORVA.HLP.
        std::string dos = "C:" + (dir / name).string();
        for (char& c : dos)
            if (c == '/')
                c = '\\';
        return dos;
    }
    DWORD Shown() {
        DWORD context = 0;
        // 0xFFFFFFFF stands for no topic; no help file here uses it as a context number.
        return win16::HelpViewerTopic(&context) ? context : 0xFFFFFFFF;
    }
    std::filesystem::path dir;
    HWND frame;
};

// Counts the pixels of a colour in a client rectangle.
int CountPixels(HWND hwnd, RECT r, COLORREF colour) {
    int n = 0;
    // The right and bottom edges are exclusive, as usual for a RECT, and each matching pixel adds
    // 1.
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            n += win16::testing::ClientPixel(hwnd, x, y) == colour;
    return n;
}

TEST_F(HelpTest, OpensATopicByContextNumber) {
    // KORVA.HLP has nine characters, so cutting nine below removes the name and keeps the
    // directory.
    std::string file = Write("KORVA.HLP", kHelp);
    // The file's name is found whatever its case.
    EXPECT_TRUE(
        WinHelp(frame, (file.substr(0, file.size() - 9) + "korva.hlp").c_str(), HELP_CONTEXT, 752));
    // Lets the viewer paint before its pixels are counted.
    win16::testing::RunUntilIdle();
    HWND viewer = win16::HelpViewerWindow();
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(IsWindowVisible(viewer));
    EXPECT_EQ(GetActiveWindow(), viewer);
    EXPECT_EQ(Shown(), 752u);
    char caption[64];
    GetWindowText(viewer, caption, sizeof caption);
    EXPECT_STREQ(caption, "Korva Help");
    // The title and the text are drawn in black on the window's colour, the jump in green.
    RECT client;
    GetClientRect(viewer, &client);
    // The counts are lower bounds, so the test does not depend on the exact shape of the letters.
    EXPECT_GT(CountPixels(viewer, RECT{0, 0, client.right, 30}, RGB(0, 0, 0)), 50);
    EXPECT_GT(CountPixels(viewer, client, RGB(0, 128, 0)), 20);
    EXPECT_TRUE(win16::testing::SaveWindowPng(viewer, (dir / "viewer.png").string()));

    // The index, and Back to where we were.
    EXPECT_TRUE(WinHelp(frame, file.c_str(), HELP_INDEX, 0));
    EXPECT_EQ(Shown(), 1u);
    // Command 2 is Back: 752 was on display before the index, so 752 returns.
    SendMessage(viewer, WM_COMMAND, 2, 0);
    EXPECT_EQ(Shown(), 752u);
    // Another context in the same viewer.
    EXPECT_TRUE(WinHelp(frame, file.c_str(), HELP_CONTEXT, 753));
    // The same handle shows that the viewer was reused, not opened again.
    EXPECT_EQ(win16::HelpViewerWindow(), viewer);
    EXPECT_EQ(Shown(), 753u);

    EXPECT_TRUE(WinHelp(frame, file.c_str(), HELP_QUIT, 0));
    EXPECT_FALSE(win16::HelpViewerWindow());
    EXPECT_FALSE(IsWindow(viewer));
}

TEST_F(HelpTest, AJumpOpensItsTopic) {
    std::string file = Write("KORVA.HLP", kHelp);
    ASSERT_TRUE(WinHelp(frame, file.c_str(), HELP_INDEX, 0));
    win16::testing::RunUntilIdle();
    HWND viewer = win16::HelpViewerWindow();
    // The first green line is the jump to Keyboard.
    RECT client;
    GetClientRect(viewer, &client);
    bool clicked = false;
    // Rows are searched from the top, so the first green pixel belongs to the upper jump, the one
    // to 752. Setting clicked ends both loops; otherwise later green pixels would be clicked as
    // well.
    for (int y = 0; y < client.bottom && !clicked; ++y)
        for (int x = 0; x < client.right && !clicked; ++x)
            if (win16::testing::ClientPixel(viewer, x, y) == RGB(0, 128, 0)) {
                win16::testing::Click(win16::testing::ClientPoint(viewer, x, y));
                clicked = true;
            }
    ASSERT_TRUE(clicked);
    win16::testing::RunUntilIdle();
    EXPECT_EQ(Shown(), 752u);
}

TEST_F(HelpTest, UnknownContextsAndCommandsAreRefused) {
    std::string file = Write("KORVA.HLP", kHelp);
    EXPECT_FALSE(WinHelp(frame, file.c_str(), HELP_CONTEXT, 999));
    // The viewer opens even though the context was not found.
    EXPECT_TRUE(win16::HelpViewerWindow());
    EXPECT_EQ(Shown(), 0xFFFFFFFFu);
    // The file stays loaded: the index still opens.
    EXPECT_TRUE(WinHelp(frame, file.c_str(), HELP_INDEX, 0));
    EXPECT_EQ(Shown(), 1u);
    EXPECT_FALSE(WinHelp(frame, file.c_str(), 0x0101, 0));  // HELP_KEY is not built
    EXPECT_FALSE(WinHelp(frame, nullptr, HELP_INDEX, 0));
}

TEST_F(HelpTest, AMalformedOrMissingFileIsRefusedWithItsReason) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Apart from the first rows, which fail on their header, the cases start with a valid one and
    // break a single rule further on. The context 99999999999 exceeds 4294967295, the most a DWORD
    // holds, and the last row adds 1 << 20, or 1048576, characters.
    const Case cases[] = {
        {"empty", ""},
        {"another format", "?_\x03\x00 binary help"},
        {"another version", "KORVA HELP 2\nTOPIC 1 A\n"},
        {"no topics", "KORVA HELP 1\nTITLE Nothing\n"},
        {"text before a topic", "KORVA HELP 1\nhello\nTOPIC 1 A\n"},
        {"a topic without a title", "KORVA HELP 1\nTOPIC 1\n"},
        {"a bad context", "KORVA HELP 1\nTOPIC x1 A\n"},
        {"a context too large", "KORVA HELP 1\nTOPIC 99999999999 A\n"},
        {"a context twice", "KORVA HELP 1\nTOPIC 1 A\nTOPIC 1 B\n"},
        {"a jump to nowhere", "KORVA HELP 1\nTOPIC 1 A\nJUMP 2 B\n"},
        {"an index to nowhere", "KORVA HELP 1\nINDEX 5\nTOPIC 1 A\n"},
        {"a file too large", "KORVA HELP 1\nTOPIC 1 A\n" + std::string(1 << 20, 'x')},
    };
    std::string good = Write("GOOD.HLP", kHelp);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts a topic on display before each bad file, so that Shown reporting none afterwards is
        // the work of this refusal and not left over from the round before.
        ASSERT_TRUE(WinHelp(frame, good.c_str(), HELP_CONTEXT, 752));
        std::string bad = Write("BAD.HLP", c.bytes);
        // Several of the bad files do define topic 1, so there the refusal must come from the
        // file's defect and not from an unknown context.
        EXPECT_FALSE(WinHelp(frame, bad.c_str(), HELP_CONTEXT, 1));
        EXPECT_TRUE(win16::HelpViewerWindow());
        EXPECT_EQ(Shown(), 0xFFFFFFFFu);
        win16::testing::RunUntilIdle();
    }
    HWND viewer = win16::HelpViewerWindow();
    EXPECT_TRUE(win16::testing::SaveWindowPng(viewer, (dir / "refused.png").string()));
    // GOOD.HLP has eight characters; replacing them names a file in the same directory that was
    // never written.
    EXPECT_FALSE(
        WinHelp(frame, (good.substr(0, good.size() - 8) + "MISSING.HLP").c_str(), HELP_INDEX, 0));
    EXPECT_EQ(Shown(), 0xFFFFFFFFu);
}

TEST_F(HelpTest, ALongTopicScrollsByKeysAndScrollBar) {
    std::string text = "KORVA HELP 1\nTOPIC 5 Long\n";
    // Sixty paragraphs with blank lines between them make the topic taller than the window,
    // without which there would be no range to scroll.
    for (int i = 0; i < 60; ++i)
        text += "Paragraph " + std::to_string(i) + "\n\n";
    ASSERT_TRUE(WinHelp(frame, Write("LONG.HLP", text).c_str(), HELP_CONTEXT, 5));
    win16::testing::RunUntilIdle();
    HWND viewer = win16::HelpViewerWindow();
    int low = 0, high = 0;
    GetScrollRange(viewer, SB_VERT, &low, &high);
    EXPECT_GT(high, 0);
    EXPECT_EQ(GetScrollPos(viewer, SB_VERT), 0);
    win16::testing::Key(VK_NEXT);
    // Key only queues the input, so the loop must run before the position is read. The SendMessage
    // calls below take effect before they return.
    win16::testing::RunUntilIdle();
    int page = GetScrollPos(viewer, SB_VERT);
    EXPECT_GT(page, 0);
    SendMessage(viewer, WM_VSCROLL, SB_BOTTOM, 0);
    // The top of the scroll range is the last reachable position, so SB_BOTTOM lands on it
    // exactly.
    EXPECT_EQ(GetScrollPos(viewer, SB_VERT), high);
    SendMessage(viewer, WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_LT(GetScrollPos(viewer, SB_VERT), high);
    win16::testing::Key(VK_HOME);
    win16::testing::RunUntilIdle();
    EXPECT_EQ(GetScrollPos(viewer, SB_VERT), 0);
}

TEST_F(HelpTest, QuitForAnotherFileLeavesTheViewerOpen) {
    std::string file = Write("KORVA.HLP", kHelp);
    ASSERT_TRUE(WinHelp(frame, file.c_str(), HELP_INDEX, 0));
    // Quitting for a file the viewer does not show still answers TRUE, so only the window tells
    // that nothing was closed.
    EXPECT_TRUE(WinHelp(frame, "C:\\OTHER.HLP", HELP_QUIT, 0));
    EXPECT_TRUE(win16::HelpViewerWindow());
    // Closing the viewer by hand forgets it; the next call opens a new one.
    DestroyWindow(win16::HelpViewerWindow());
    EXPECT_FALSE(win16::HelpViewerWindow());
    EXPECT_TRUE(WinHelp(frame, file.c_str(), HELP_CONTEXT, 753));
    EXPECT_EQ(Shown(), 753u);
}

}  // namespace
}  // namespace win16::test
