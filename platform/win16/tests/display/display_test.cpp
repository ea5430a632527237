// The display backends: a small program runs headless under the tests, and in a real SDL2
// window on an X server (Xvfb, started here when no display is set).
#include "demo.h"

#include <win16/testing.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <string>

// SDL's X11 and D-Bus libraries keep allocations to the end of the process, which the leak
// checker of sanitizer builds would report.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\nleak:libX11.so\nleak:libxcb.so\nleak:libSDL2\nleak:libubsan.so\n";
}

namespace win16::test {
namespace {

using namespace win16::testing;

POINT ChildPoint(int x, int y) {
    return ClientPoint(demo::Demo().child, x, y);
}

// Ticks three times, resets from the menu, ends from the menu; checks the pixels on the way.
void Exercise() {
    for (int i = 0; i < 3; ++i) {
        AdvanceClock(100);
        EXPECT_FALSE(RunUntilIdle());
    }
    EXPECT_EQ(demo::Demo().ticks, 3);
    POINT p = ChildPoint(150, 60);
    EXPECT_EQ(ScreenPixel(p.x, p.y), demo::kOdd);
    KeyDown(VK_MENU);
    Key('F');
    KeyUp(VK_MENU);
    Key('R');
    EXPECT_FALSE(RunUntilIdle());
    EXPECT_EQ(demo::Demo().ticks, 0);
    EXPECT_EQ(ScreenPixel(p.x, p.y), demo::kEven);
}

void Quit() {
    KeyDown(VK_MENU);
    Key('F');
    KeyUp(VK_MENU);
    Key('X');
    EXPECT_TRUE(RunUntilIdle());  // WM_QUIT after the frame's WM_DESTROY
    EXPECT_FALSE(IsWindow(demo::Demo().frame));
}

class DisplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetKernel();
        ResetDesktop(640, 480);
    }
    void TearDown() override { ResetDesktop(640, 480); }
};

TEST_F(DisplayTest, TheProgramRunsHeadless) {
    ASSERT_TRUE(demo::Start());
    Exercise();
    Quit();
}

// SetCursorPos moves the person's pointer, not only the one the program reads back.
void ExpectSetCursorPosMovesThePointer() {
    POINT p = ChildPoint(40, 30);
    SetCursorPos(p.x, p.y);
    EXPECT_FALSE(RunUntilIdle());
    POINT read{};
    GetCursorPos(&read);
    EXPECT_EQ(read.x, p.x);
    EXPECT_EQ(read.y, p.y);
    POINT shown = ShownPointer();
    EXPECT_EQ(shown.x, p.x);
    EXPECT_EQ(shown.y, p.y);
}

TEST_F(DisplayTest, SetCursorPosMovesTheShownPointerHeadless) {
    ASSERT_TRUE(demo::Start());
    EXPECT_EQ(ShownPointer().x, -1);
    ExpectSetCursorPosMovesThePointer();
    Quit();
}

// An X server of our own for the real window, ended with the test.
class Xvfb {
  public:
    Xvfb() {
        if (std::getenv("DISPLAY")) {
            ready_ = true;
            return;
        }
        const char* server = "/usr/bin/Xvfb";
        if (access(server, X_OK) != 0)
            return;
        int number = 100 + getpid() % 800;
        std::string display = ":" + std::to_string(number);
        std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
        pid_ = fork();
        if (pid_ == 0) {
            execl(server, server, display.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 100 && pid_ > 0; ++i) {
            struct stat st;
            if (stat(socket.c_str(), &st) == 0) {
                setenv("DISPLAY", display.c_str(), 1);
                ready_ = true;
                return;
            }
            usleep(50 * 1000);
        }
    }
    ~Xvfb() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            unsetenv("DISPLAY");
        }
    }
    bool ready() const { return ready_; }

  private:
    pid_t pid_ = -1;
    bool ready_ = false;
};

TEST_F(DisplayTest, TheProgramRunsInARealWindow) {
    Xvfb x;
    if (!x.ready())
        GTEST_SKIP() << "no X server to open a window on";
    // The window closes (back to headless) before the X server ends.
    struct BackToHeadless {
        ~BackToHeadless() { ResetDesktop(640, 480); }
    } closer;
    ASSERT_TRUE(UseRealDisplay());
    ASSERT_TRUE(demo::Start());
    Exercise();
    // The window shows the framebuffer.
    POINT p = ChildPoint(150, 60);
    EXPECT_EQ(ShownPixel(p.x, p.y), ScreenPixel(p.x, p.y));
    RECT wr;
    GetWindowRect(demo::Demo().frame, &wr);
    EXPECT_EQ(ShownPixel(wr.left + 100, wr.top + 5), RGB(0, 0, 128));
    ExpectSetCursorPosMovesThePointer();
    if (const char* dir = std::getenv("KORVA_SCREENSHOT_DIR"))
        SaveScreenPng(std::string(dir) + "/display_real_window.png");
    Quit();
}

}  // namespace
}  // namespace win16::test
