// Ending the session and the default control colours.
#include "fixture.h"

namespace win16::test {
namespace {

using namespace win16::testing;
using SessionTest = UserTest;

// Checks that one window's refusal stops ExitWindows, that a second call without it destroys both
// windows and queues WM_QUIT, and which colours a control gets by default.
TEST_F(SessionTest, ExitWindowsAsksEveryWindowAndStopsAtARefusal) {
    HWND a = Frame();
    HWND b = Frame();
    RunUntilIdle();
    Rec().handler = [b](HWND h, UINT m, WPARAM, LPARAM, LRESULT& r) {
        if (m != WM_QUERYENDSESSION || h != b)
            return false;
        r = FALSE;
        return true;
    };
    EXPECT_FALSE(ExitWindows(0, 0));
    EXPECT_TRUE(IsWindow(a));
    // After a refusal WM_ENDSESSION still arrives, with a false wParam to say the session goes on.
    const Logged* end = Rec().Last(WM_ENDSESSION);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->wParam, static_cast<WPARAM>(FALSE));
    Rec().handler = nullptr;
    Rec().log.clear();
    EXPECT_TRUE(ExitWindows(0, 7));
    EXPECT_EQ(Rec().Count(WM_ENDSESSION), 2);
    EXPECT_FALSE(IsWindow(a));
    EXPECT_FALSE(IsWindow(b));
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, HWND(), 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 7u);
}

TEST_F(SessionTest, ControlColoursDefaultToTheWindowColours) {
    HWND h = Frame();
    HDC dc = GetDC(h);
    // The control type travels in the high word of lParam; the colours are set on the DC itself,
    // the brush is returned.
    LRESULT brush = DefWindowProc(h, WM_CTLCOLOR, dc.value, MAKELPARAM(0, CTLCOLOR_EDIT));
    EXPECT_NE(brush, 0);
    EXPECT_EQ(GetBkColor(dc), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(GetTextColor(dc), GetSysColor(COLOR_WINDOWTEXT));
    ReleaseDC(h, dc);
}

}  // namespace
}  // namespace win16::test
