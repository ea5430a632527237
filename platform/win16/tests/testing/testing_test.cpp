// The testing API itself: screenshots, scripted typing, running until idle or quit.
#include <win16/testing.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace win16::test {
namespace {

using namespace win16::testing;

// The desktop is made anew at 320 by 200 for each test, and the off-screen rectangle and the
// system metrics below rely on that size.
class TestingApiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetKernel();
        ResetDesktop(320, 200);
    }
};

std::string TempPath(const char* name) {
    return std::string(::testing::TempDir()) + name;
}

TEST_F(TestingApiTest, ScreenshotsAreRgbPngsOfTheScreenOrAWindow) {
    HDC dc = GetDC(HWND());
    RECT r{10, 20, 30, 40};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &r, red);
    DeleteObject(red);
    ReleaseDC(HWND(), dc);
    EXPECT_EQ(ScreenPixel(10, 20), RGB(255, 0, 0));
    std::string path = TempPath("screen.png");
    // The rectangle is 35 - 5 = 30 wide and 45 - 15 = 30 high, which the header must repeat.
    ASSERT_TRUE(SaveRectPng(RECT{5, 15, 35, 45}, path));
    // The signature, then IHDR: width and height big-endian, 8 bits, colour type 2 (RGB).
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // 26 bytes reach just far enough: 8 of signature, 4 of chunk length, the type at 12, width at
    // 16, height at 20, depth at 24 and colour type at 25.
    unsigned char head[26] = {};
    ASSERT_EQ(std::fread(head, 1, sizeof head, f), sizeof head);
    std::fclose(f);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(head + 1), 3), "PNG");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(head + 12), 4), "IHDR");
    EXPECT_EQ((head[16] << 24) | (head[17] << 16) | (head[18] << 8) | head[19], 30);
    EXPECT_EQ((head[20] << 24) | (head[21] << 16) | (head[22] << 8) | head[23], 30);
    EXPECT_EQ(head[24], 8);
    EXPECT_EQ(head[25], 2);
    std::remove(path.c_str());
    // Saving reports failure for an unwritable path, an area outside the screen and an unknown
    // window.
    EXPECT_FALSE(SaveScreenPng("/nonexistent-dir/x.png"));
    EXPECT_FALSE(SaveRectPng(RECT{400, 400, 500, 500}, TempPath("off.png")));  // off the screen
    EXPECT_FALSE(SaveWindowPng(HWND(DWORD{0x4444}), TempPath("none.png")));
}

TEST_F(TestingApiTest, RunUntilIdleStopsAtQuit) {
    PostQuitMessage(0);
    // True means that the run ended at a quit message. That run also consumed it, so the next one
    // just goes idle and returns false.
    EXPECT_TRUE(RunUntilIdle());
    EXPECT_FALSE(RunUntilIdle());
}

TEST_F(TestingApiTest, TheDisplayIsHeadlessAndCursorStartsAsTheArrow) {
    EXPECT_EQ(CurrentCursorId(), 32512);
    // Without a real display nothing has been shown, so there is no colour to return.
    EXPECT_EQ(ShownPixel(0, 0), CLR_INVALID);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 320);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 200);
}

}  // namespace
}  // namespace win16::test
