// The message queue: send versus post, filters, broadcast, quit, timers on the test clock.
#include "fixture.h"

namespace win16::test {
namespace {

using MessageTest = UserTest;
using win16::testing::AdvanceClock;
using win16::testing::RunUntilIdle;

// Checks the order and timing in which messages reach a window procedure or come out of the queue.
// Some tests let RunUntilIdle dispatch and then count entries in Rec(); others take messages
// themselves with PeekMessage or GetMessage to see the exact order. Time moves only through
// AdvanceClock, so timer results do not depend on how fast the tests run. Most tests first run the
// loop until idle so that messages from creating the window do not mix with their own.
TEST_F(MessageTest, SendCallsTheProcedureAtOncePostWaitsForTheLoop) {
    HWND h = Frame();
    RunUntilIdle();
    Rec().log.clear();
    Rec().handler = [](HWND, UINT m, WPARAM w, LPARAM, LRESULT& r) {
        if (m != WM_USER)
            return false;
        r = static_cast<LRESULT>(w * 2);
        return true;
    };
    // The handler doubles wParam, so 42 shows that its answer came back through SendMessage with
    // no loop running.
    EXPECT_EQ(SendMessage(h, WM_USER, 21, 0), 42);
    EXPECT_EQ(Rec().Count(WM_USER), 1);
    EXPECT_TRUE(PostMessage(h, WM_USER + 1, 0, 0));
    EXPECT_EQ(Rec().Count(WM_USER + 1), 0);
    RunUntilIdle();
    EXPECT_EQ(Rec().Count(WM_USER + 1), 1);
    // No window has this handle, so the post is refused.
    EXPECT_FALSE(PostMessage(HWND(DWORD{0x7777}), WM_USER, 0, 0));
    EXPECT_FALSE(InSendMessage());
}

TEST_F(MessageTest, PostedMessagesComeOutInOrderAndAFullQueueRefuses) {
    HWND h = Frame();
    RunUntilIdle();
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(PostMessage(h, WM_USER, static_cast<WPARAM>(i), 0));
    EXPECT_FALSE(PostMessage(h, WM_USER, 8, 0));  // the Windows 3.0 queue holds 8
    MSG m;
    // Taking out all eight also leaves the queue empty before its size is changed.
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(PeekMessage(&m, HWND(), 0, 0, PM_REMOVE));
        EXPECT_EQ(m.wParam, static_cast<WPARAM>(i));
    }
    EXPECT_TRUE(SetMessageQueue(20));
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(PostMessage(h, WM_USER, 0, 0));
    EXPECT_FALSE(PostMessage(h, WM_USER, 0, 0));
}

TEST_F(MessageTest, PeekFiltersByWindowAndRangeAndCanLeaveTheMessage) {
    HWND a = Frame();
    HWND b = Frame();
    RunUntilIdle();
    PostMessage(a, WM_USER + 5, 0, 0);
    PostMessage(b, WM_USER + 1, 0, 0);
    PostMessage(a, WM_USER + 2, 0, 0);
    MSG m;
    // Skips the older message for a, and PM_NOREMOVE leaves b's message queued for the GetMessage
    // call further down.
    ASSERT_TRUE(PeekMessage(&m, b, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_USER + 1);
    // The range is inclusive and passes over WM_USER + 5 and WM_USER + 1, which keep their places.
    // A range of 0 to 0, as used below, lets every message through.
    ASSERT_TRUE(PeekMessage(&m, HWND(), WM_USER + 2, WM_USER + 3, PM_REMOVE));
    EXPECT_EQ(m.hwnd, a);
    EXPECT_EQ(m.message, WM_USER + 2);
    EXPECT_FALSE(PeekMessage(&m, HWND(), WM_USER + 2, WM_USER + 3, PM_REMOVE));
    ASSERT_TRUE(PeekMessage(&m, a, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 5);
    ASSERT_TRUE(GetMessage(&m, HWND(), 0, 0));
    EXPECT_EQ(m.message, WM_USER + 1);
    EXPECT_FALSE(PeekMessage(&m, HWND(), 0, 0, PM_REMOVE));
}

TEST_F(MessageTest, QuitEndsGetMessageAfterWhatWasPostedBeforeIt) {
    HWND h = Frame();
    RunUntilIdle();
    PostMessage(h, WM_USER, 0, 0);
    PostQuitMessage(3);
    MSG m;
    EXPECT_TRUE(GetMessage(&m, HWND(), 0, 0));
    EXPECT_EQ(m.message, WM_USER);
    // GetMessage returns zero for WM_QUIT, which ends a usual loop, but still fills in the
    // message; wParam holds the exit code.
    EXPECT_FALSE(GetMessage(&m, HWND(), 0, 0));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 3u);
}

TEST_F(MessageTest, BroadcastReachesEveryTopLevelWindowButNoChild) {
    HWND a = Frame();
    HWND b = Frame();
    HWND c = Child(a, 1, 0, 0, 10, 10);
    Rec().log.clear();
    SendMessage(HWND_BROADCAST, WM_USER + 9, 1, 2);
    EXPECT_EQ(Rec().Count(WM_USER + 9, a), 1);
    EXPECT_EQ(Rec().Count(WM_USER + 9, b), 1);
    EXPECT_EQ(Rec().Count(WM_USER + 9, c), 0);
    EXPECT_TRUE(PostMessage(HWND_BROADCAST, WM_USER + 8, 0, 0));
    RunUntilIdle();
    // One copy for each of the two top-level windows, and none for the child.
    EXPECT_EQ(Rec().Count(WM_USER + 8), 2);
}

TEST_F(MessageTest, MessagesOfADestroyedWindowAreDropped) {
    HWND h = Frame();
    PostMessage(h, WM_USER, 0, 0);
    DestroyWindow(h);
    MSG m;
    // The filter admits WM_USER alone, so other messages still waiting cannot affect the result.
    EXPECT_FALSE(PeekMessage(&m, HWND(), WM_USER, WM_USER, PM_REMOVE));
}

// A timer procedure is a plain function and cannot capture a local, so the count is global and is
// reset before use.
int gTimerProcCalls = 0;
void CountingTimerProc(HWND, UINT, UINT, DWORD) {
    ++gTimerProcCalls;
}

TEST_F(MessageTest, TimersFireOnlyWhenTheTestClockReachesThem) {
    HWND h = Frame();
    RunUntilIdle();
    EXPECT_EQ(SetTimer(h, 5, 100, nullptr), 5);
    Rec().log.clear();
    RunUntilIdle();
    EXPECT_EQ(Rec().Count(WM_TIMER), 0);
    AdvanceClock(99);
    RunUntilIdle();
    EXPECT_EQ(Rec().Count(WM_TIMER), 0);
    // 99 + 1 reaches the period of 100 exactly, and that is enough to fire.
    AdvanceClock(1);
    RunUntilIdle();
    ASSERT_EQ(Rec().Count(WM_TIMER), 1);
    EXPECT_EQ(Rec().Last(WM_TIMER)->wParam, 5u);
    // A late program gets one tick, not a burst.
    AdvanceClock(1000);
    RunUntilIdle();
    // The 1000 just passed spans ten periods, yet the count rises only from 1 to 2.
    EXPECT_EQ(Rec().Count(WM_TIMER), 2);
    EXPECT_TRUE(KillTimer(h, 5));
    EXPECT_FALSE(KillTimer(h, 5));
    AdvanceClock(1000);
    RunUntilIdle();
    EXPECT_EQ(Rec().Count(WM_TIMER), 2);

    gTimerProcCalls = 0;
    // A timer without a window gets its id from the system, so the returned value must be kept for
    // KillTimer.
    UINT id = SetTimer(HWND(), 0, 50, CountingTimerProc);
    EXPECT_NE(id, 0);
    AdvanceClock(50);
    RunUntilIdle();
    EXPECT_EQ(gTimerProcCalls, 1);
    EXPECT_TRUE(KillTimer(HWND(), id));
}

TEST_F(MessageTest, PaintAndTimerComeAfterPostedMessages) {
    HWND h = Frame();
    RunUntilIdle();
    SetTimer(h, 1, 10, nullptr);
    AdvanceClock(10);
    // The timer is already due and the paint is pending before the message is posted, so the order
    // below comes from priority and not from age.
    InvalidateRect(h, nullptr, TRUE);
    PostMessage(h, WM_USER, 0, 0);
    MSG m;
    ASSERT_TRUE(GetMessage(&m, HWND(), 0, 0));
    EXPECT_EQ(m.message, WM_USER);
    ASSERT_TRUE(GetMessage(&m, HWND(), 0, 0));
    EXPECT_EQ(m.message, WM_PAINT);
    // The window must paint here: WM_PAINT is produced again while an area stays invalid, and it
    // would keep coming ahead of the timer.
    DispatchMessage(&m);
    ASSERT_TRUE(GetMessage(&m, HWND(), 0, 0));
    EXPECT_EQ(m.message, WM_TIMER);
    EXPECT_EQ(GetMessageTime(), 10);
}

TEST_F(MessageTest, WaitingWithNothingToComeRunsTheIdleScript) {
    HWND h = Frame();
    RunUntilIdle();
    int calls = 0;
    // The queue is empty, so GetMessage below would have nothing to return. The script runs during
    // that wait and posts the message that ends it.
    win16::testing::OnIdle([&] {
        ++calls;
        PostMessage(h, WM_USER, 0, 0);
        return true;
    });
    MSG m;
    ASSERT_TRUE(GetMessage(&m, HWND(), 0, 0));
    EXPECT_EQ(m.message, WM_USER);
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace win16::test
