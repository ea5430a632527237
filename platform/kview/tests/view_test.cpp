// Views on windows: the message loop, handler routing, painting, menus, timers, keyed arrays,
// regions and the application object.
#include <kbase/alloc.h>
#include <kview/painter.h>
#include <kview/view.h>
#include <win16/testing.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives real views on the emulated desktop and compares what their overridden handlers recorded
// with the input that went in. The fixture resets kernel and desktop before each of its tests; the
// region and type-name tests use plain TEST and go without the reset. Sent messages run their
// handler inside the SendMessage call, while clicks, keys and timer ticks take effect when
// RunUntilIdle drains the queue, so that call separates the steps of a test. Tests that count
// paints empty their record after the first show, because showing a window may paint it too.
class KviewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        win16::testing::ResetKernel();
        win16::testing::ResetDesktop();
    }
};

// A window view that records what reaches its handlers.
struct Recording : View {
    // One string per handler call in order of arrival, so a single comparison of the vector checks
    // which handlers ran, with what arguments and in what order.
    std::vector<std::string> log;
    // Kept apart from log, so that paints caused by showing or moving a window do not upset the
    // comparisons of log.
    std::vector<KRVS_PointSize> painted;
    short MouseClickHandler(UINT message, short x, short y, WORD) override {
        // The message goes in as a decimal number: 513 is WM_LBUTTONDOWN and 514 is WM_LBUTTONUP,
        // so one click leaves two strings.
        log.push_back("click " + std::to_string(message) + " " + std::to_string(x) + "," +
                      std::to_string(y));
        return 0;
    }
    short PaintHandler(KRVS_PointSize* area) override {
        painted.push_back(*area);
        return 0;
    }
    short MenuSelectionHandler(short command) override {
        log.push_back("menu " + std::to_string(command));
        return 1;
    }
    short CommandHandler(short id, WORD code) override {
        log.push_back("command " + std::to_string(id) + " " + std::to_string(code));
        return 1;
    }
    short KeyHandler(UINT message, WORD key) override {
        log.push_back("key " + std::to_string(message) + " " + std::to_string(key));
        return 1;
    }
    short ScrollHandler(UINT message, WORD code, View* control, short position) override {
        // The view pointer is reduced to "bar" when a scroll bar control sent the message and
        // "own" when it is null, as for the window's own scroll bar.
        log.push_back("scroll " + std::to_string(message) + " " + std::to_string(code) + " " +
                      (control ? "bar" : "own") + " " + std::to_string(position));
        return 1;
    }
};

// Global because the loop takes a plain function pointer, which cannot carry a reference to a
// test's local vector. A test must clear it before use.
std::vector<UINT> pretranslated;
BOOL SwallowSecond(MSG* message) {
    pretranslated.push_back(message->message);
    // True tells the loop that the message is dealt with, so WM_USER + 2 is recorded here but
    // never dispatched to the window.
    return message->message == WM_USER + 2;
}

TEST_F(KviewTest, LoopHandsEachMessageToPretranslateFirstAndEndsOnQuit) {
    struct Counting : View {
        std::vector<UINT> seen;
        bool Dispatch(UINT message, WPARAM w, LPARAM l, LRESULT& r) override {
            // Creating the window brings system messages through here as well; those below WM_USER
            // are left out of the record but still passed to the base class, which the window
            // needs to work.
            if (message >= WM_USER)
                seen.push_back(message);
            return View::Dispatch(message, w, l, r);
        }
    } view;
    ASSERT_TRUE(view.Create("KvLoop", WS_OVERLAPPED));
    pretranslated.clear();
    // Posting only queues the messages, so nothing is seen until the loop runs. The quit message
    // comes out after them, and its 7 becomes the loop's result.
    for (UINT m : {WM_USER + 1, WM_USER + 2, WM_USER + 3})
        PostMessage(view.GetHandle(), m, 0, 0);
    PostQuitMessage(7);
    EXPECT_EQ(RunMessageLoop(win16::ProgramInstance(), &SwallowSecond), 7);
    std::vector<UINT> users;
    // The hook may also see system messages, so only the test's own are compared: the hook gets
    // all three, the view just the first and third.
    for (UINT m : pretranslated)
        if (m >= WM_USER)
            users.push_back(m);
    EXPECT_EQ(users, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 3}));
    EXPECT_EQ(view.seen, (std::vector<UINT>{WM_USER + 1, WM_USER + 3}));
}

TEST_F(KviewTest, MessagesOfTheWindowReachTheHandlers) {
    Recording frame;
    ASSERT_TRUE(frame.Create("KvFrame", WS_OVERLAPPEDWINDOW, "Frame"));
    frame.Move(20, 20, 300, 200, 1);
    frame.Show();
    win16::testing::RunUntilIdle();
    EXPECT_EQ(View::FromHandle(frame.GetHandle()), &frame);

    // ClientPoint turns a point of the client area into the one Click needs, and the handler gets
    // client coordinates again, hence 10,12 in the log.
    win16::testing::Click(win16::testing::ClientPoint(frame.GetHandle(), 10, 12));
    win16::testing::RunUntilIdle();
    // A zero LPARAM means that no control sent the command, so it arrives as "menu 104" and not
    // through CommandHandler.
    SendMessage(frame.GetHandle(), WM_COMMAND, 104, 0);
    win16::testing::KeyDown(VK_RIGHT);
    // The key waits in the queue while the scroll message below is sent directly; without draining
    // here the scroll would be logged first. VK_RIGHT is 39 and WM_KEYDOWN is 256.
    win16::testing::RunUntilIdle();
    SendMessage(frame.GetHandle(), WM_VSCROLL, 1, 0);
    EXPECT_EQ(frame.log, (std::vector<std::string>{"click 513 10,12", "click 514 10,12", "menu 104",
                                                   "key 256 39", "scroll 277 1 own 0"}));
}

TEST_F(KviewTest, BoundChildGetsItsOwnNotificationsAndClicks) {
    Recording frame, child;
    ASSERT_TRUE(frame.Create("KvFrame", WS_OVERLAPPEDWINDOW));
    frame.Move(0, 0, 300, 200, 1);
    frame.Show();
    ASSERT_TRUE(child.CreateChild("KvFrame", WS_BORDER, 5, &frame));
    child.Move(50, 40, 100, 50, 1);
    child.Show();
    win16::testing::RunUntilIdle();
    EXPECT_EQ(child.GetOwner(), &frame);
    EXPECT_EQ(GetDlgCtrlID(child.GetHandle()), 5);

    const WORD handle = static_cast<WORD>(child.GetHandle().value);
    // The command is sent to the frame, with the id in WPARAM, the child's handle in the low word
    // of LPARAM and the notification code 3 in the high word. The frame passes it back to the view
    // bound to that handle, which logs "command 5 3".
    SendMessage(frame.GetHandle(), WM_COMMAND, 5, MAKELPARAM(handle, 3));
    win16::testing::Click(win16::testing::ClientPoint(child.GetHandle(), 4, 6));
    win16::testing::RunUntilIdle();
    // Neither the notification nor the click may show up in the parent as well, so its log must
    // stay empty.
    EXPECT_TRUE(frame.log.empty());
    EXPECT_EQ(child.log,
              (std::vector<std::string>{"command 5 3", "click 513 4,6", "click 514 4,6"}));
}

TEST_F(KviewTest, InvalidateRepaintsAtOnceWithTheArea) {
    Recording frame;
    ASSERT_TRUE(frame.Create("KvFrame", WS_OVERLAPPED));
    frame.Move(0, 0, 200, 150, 1);
    frame.Show();
    win16::testing::RunUntilIdle();
    frame.painted.clear();
    // The area is a position and a size, not two corners: it covers x from 10 up to 40 and y from
    // 20 up to 60.
    KRVS_PointSize area{10, 20, 30, 40};
    frame.Invalidate(&area);
    ASSERT_EQ(frame.painted.size(), 1u);  // before any message loop ran
    EXPECT_EQ(frame.painted[0].x, 10);
    EXPECT_EQ(frame.painted[0].y, 20);
    EXPECT_EQ(frame.painted[0].width, 30);
    EXPECT_EQ(frame.painted[0].height, 40);

    KRVS_PointSize client;
    ASSERT_TRUE(frame.GetClientArea(&client));
    // Without an argument the whole client area is repainted, so the second recorded size must
    // equal what GetClientArea reported.
    frame.Invalidate();
    ASSERT_EQ(frame.painted.size(), 2u);
    EXPECT_EQ(frame.painted[1].width, client.width);
    EXPECT_EQ(frame.painted[1].height, client.height);
}

TEST_F(KviewTest, APaintHandlerCanWidenItsAreaAndRepaintAtOnce) {
    // As the unfocused grid does: the first call widens the area and invalidates it, relying on
    // the repaint to re-enter the handler before Invalidate returns.
    struct Widening : View {
        // Set only while the outer call is inside Invalidate. Stored with each area, it shows
        // whether a paint came from within another one.
        bool painting = false;
        std::vector<std::pair<bool, KRVS_PointSize>> calls;
        short PaintHandler(KRVS_PointSize* area) override {
            calls.emplace_back(painting, *area);
            // Ends the recursion: the nested call is recorded above and returns, where otherwise
            // it would invalidate again without end.
            if (painting)
                return 0;
            painting = true;
            KRVS_PointSize wide{0, 0, 50, 50};
            Invalidate(&wide);
            // Cleared only after Invalidate returns. If the repaint were put off until later, it
            // would find false here and the check on calls[1].first would fail.
            painting = false;
            return 0;
        }
    } grid;
    ASSERT_TRUE(grid.Create("KvWide", WS_POPUP));
    grid.Move(0, 0, 100, 100, 0);
    grid.Show();
    win16::testing::RunUntilIdle();
    grid.calls.clear();
    KRVS_PointSize cell{10, 10, 5, 5};
    grid.Invalidate(&cell);
    ASSERT_EQ(grid.calls.size(), 2u);
    EXPECT_FALSE(grid.calls[0].first);
    EXPECT_TRUE(grid.calls[1].first);
    EXPECT_EQ(grid.calls[1].second.width, 50);
    EXPECT_EQ(grid.calls[1].second.height, 50);
}

TEST_F(KviewTest, ClosingAndDestroyingUnbindTheWindow) {
    // Declared outside the block so that the handle can still be looked up after the view's
    // destructor has run.
    HWND hwnd;
    {
        Recording frame;
        ASSERT_TRUE(frame.Create("KvFrame", WS_OVERLAPPED));
        hwnd = frame.GetHandle();
    }
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(View::FromHandle(hwnd), nullptr);

    Recording frame;
    ASSERT_TRUE(frame.Create("KvFrame", WS_OVERLAPPED));
    hwnd = frame.GetHandle();
    // Here the window goes first and the view stays alive, so the view has to drop its handle by
    // itself and not keep one to a dead window.
    SendMessage(hwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(frame.GetHandle());
}

TEST_F(KviewTest, MenuItemsEnabledDisabledAndRenamed) {
    Recording frame;
    ASSERT_TRUE(frame.Create("KvFrame", WS_OVERLAPPEDWINDOW));
    Menu menu;
    ASSERT_TRUE(menu.Attach(&frame));
    // Menus go by numbers chosen by the caller. 10 becomes the bar and 15 the Edit popup hung
    // below it; AppendItem takes the number 15 for a popup, not a handle.
    ASSERT_TRUE(menu.CreatePopup(10));
    ASSERT_TRUE(menu.CreatePopup(15));
    ASSERT_TRUE(menu.AppendItem(15, MF_STRING, 104, "&Copy"));
    ASSERT_TRUE(menu.AppendItem(15, MF_STRING, 108, "&Hide Status Bar"));
    ASSERT_TRUE(menu.AppendItem(10, MF_POPUP, 15, "&Edit"));
    ASSERT_TRUE(menu.AppendItem(15, MF_STRING, 113, "&Find"));  // after it joined menu 10
    // No menu 99 was created, so there is nothing to hang in and the append is refused.
    EXPECT_FALSE(menu.AppendItem(10, MF_POPUP, 99, "none"));
    ASSERT_TRUE(menu.Activate(10));
    EXPECT_EQ(GetMenu(frame.GetHandle()), menu.GetMenuHandle(10));

    HMENU edit = menu.GetMenuHandle(15);
    // Item 104 sits in menu 15 but is named through menu 10, so the lookup has to go down into
    // popups. The next call names menu 15 directly.
    EXPECT_TRUE(menu.DisableItem(10, 104));
    EXPECT_TRUE(menu.EnableItem(15, 113));
    EXPECT_TRUE(menu.SetItemText(10, 108, 0, "&Show Status Bar"));
    EXPECT_TRUE(menu.Redraw());
    EXPECT_EQ(GetMenuState(edit, 104, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    EXPECT_EQ(GetMenuState(edit, 113, MF_BYCOMMAND) & MF_GRAYED, 0);
    char text[40] = {};
    GetMenuString(edit, 108, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "&Show Status Bar");
    // Unknown numbers are reported as failure, be it the item (999) or the menu (11).
    EXPECT_FALSE(menu.SetItemText(10, 999, 0, "x"));
    EXPECT_FALSE(menu.EnableItem(11, 104));

    // A disabled item stays disabled when it is renamed.
    EXPECT_TRUE(menu.SetItemText(10, 104, 0, "C&opy"));
    // The rename passed flags 0, which is also the value of MF_ENABLED; the gray state must be
    // carried over from the old item or the rename would enable it.
    EXPECT_EQ(GetMenuState(edit, 104, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
}

TEST_F(KviewTest, TimerFiresOnceOnTheTestClockAndCanRestart) {
    struct Ticking : Timer {
        int ticks = 0;
        bool again = false;
        short TimerHandler() override {
            ++ticks;
            // Restarts the timer from its own handler, which works only if the expired run is
            // finished before the handler is called or Start replaces it.
            if (again)
                Start(50);
            return 1;
        }
    } timer;
    ASSERT_TRUE(timer.Start(50));
    // One millisecond short of the 50, so nothing may fire; the single step after it reaches 50
    // exactly and must.
    win16::testing::AdvanceClock(49);
    win16::testing::RunUntilIdle();
    EXPECT_EQ(timer.ticks, 0);
    win16::testing::AdvanceClock(1);
    win16::testing::RunUntilIdle();
    EXPECT_EQ(timer.ticks, 1);
    EXPECT_FALSE(timer.IsRunning());
    // Four more periods pass without a tick, since a timer that has fired does not rearm itself.
    win16::testing::AdvanceClock(200);
    win16::testing::RunUntilIdle();
    EXPECT_EQ(timer.ticks, 1);

    timer.again = true;
    timer.Start(50);
    // The next run begins only when the handler calls Start, so each round advances one period and
    // then lets the handler run: ticks go from 1 to 4.
    for (int i = 0; i < 3; ++i) {
        win16::testing::AdvanceClock(50);
        win16::testing::RunUntilIdle();
    }
    EXPECT_EQ(timer.ticks, 4);
    // The last tick restarted the timer, so there is a run to stop, and 50 ms more must leave the
    // count at 4.
    EXPECT_TRUE(timer.Stop());
    win16::testing::AdvanceClock(50);
    win16::testing::RunUntilIdle();
    EXPECT_EQ(timer.ticks, 4);
}

TEST_F(KviewTest, KeyedArrayOwnsItsBlocks) {
    KeyedArray widths;
    // Set takes over the block, so it must come from KfgAlloc and the caller must not free it;
    // each one holds a single two-byte WORD.
    auto block = [](WORD value) {
        auto* p = static_cast<WORD*>(KfgAlloc(2));
        *p = value;
        return p;
    };
    EXPECT_EQ(widths.Get(3), nullptr);
    EXPECT_TRUE(widths.Set(3, block(70)));
    EXPECT_TRUE(widths.Set(3, block(90)));  // replaces and frees the old block
    EXPECT_TRUE(widths.Set(-1, block(5)));
    EXPECT_FALSE(widths.Set(4, nullptr));
    EXPECT_EQ(*static_cast<WORD*>(widths.Get(3)), 90);
    // Keys 3 and -1 remain: the second Set on 3 replaced its block, and the null block for 4 was
    // refused without making an entry.
    EXPECT_EQ(widths.GetCount(), 2u);
    EXPECT_TRUE(widths.Remove(3));
    EXPECT_FALSE(widths.Remove(3));
    widths.Empty();
    EXPECT_EQ(widths.GetCount(), 0u);
}

TEST(KviewRegion, IntersectAndUnion) {
    struct Case {
        KRVS_Region a, b;
        Boolean meets;
        KRVS_Region meet;
    };
    // The common part runs from the larger left and top to the smaller right and bottom. In the
    // first row that is 5 (of 0 and 5) to 10 (of 10 and 20) both ways. A region without width
    // meets nothing.
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 20, 20}, 1, {5, 5, 10, 10}},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, 0, {}},  // touching edges do not meet
        {{0, 0, 10, 10}, {2, 3, 4, 5}, 1, {2, 3, 4, 5}},
        {{0, 0, 0, 10}, {0, 0, 10, 10}, 0, {}},
    };
    for (const Case& c : cases) {
        // Filled with ones so that the zeros expected when nothing meets prove that the function
        // clears its output.
        KRVS_Region out{1, 1, 1, 1};
        EXPECT_EQ(RegionIntersect(&c.a, &c.b, &out), c.meets);
        EXPECT_EQ(out.left, c.meet.left);
        EXPECT_EQ(out.top, c.meet.top);
        EXPECT_EQ(out.right, c.meet.right);
        EXPECT_EQ(out.bottom, c.meet.bottom);
    }
    KRVS_Region a{0, 0, 10, 10}, b{20, 5, 30, 40}, empty{}, out;
    // The union is the box around both, gap included: right is the larger of 10 and 30, bottom the
    // larger of 10 and 40.
    RegionUnion(&a, &b, &out);
    EXPECT_EQ(out.right, 30);
    EXPECT_EQ(out.bottom, 40);
    // An empty region adds nothing. Were its zeros counted as a corner, left would be 0 and not
    // 20.
    RegionUnion(&empty, &b, &out);
    EXPECT_EQ(out.left, 20);
}

TEST_F(KviewTest, PainterDrawsFramesAndInvertsRegions) {
    Recording grid;
    ASSERT_TRUE(grid.Create("KvFrame", WS_POPUP));
    grid.Move(0, 0, 100, 80, 1);
    grid.Show();
    win16::testing::RunUntilIdle();
    HWND h = grid.GetHandle();

    RectShape frame;
    // Position and size: columns 10 to 29 and rows 10 to 24, so the last corner pixel is (29, 24).
    frame.Set(10, 10, 20, 15);
    frame.SetPen(PS_SOLID, 1, RGB(0, 255, 0));
    // Color -1 means no fill, which is why the pixel at (15, 15) keeps the white background.
    frame.GetFill().SetColor(-1);
    ASSERT_TRUE(Painter::DrawIn(&grid, &frame));
    EXPECT_EQ(win16::testing::ClientPixel(h, 10, 10), RGB(0, 255, 0));
    EXPECT_EQ(win16::testing::ClientPixel(h, 29, 24), RGB(0, 255, 0));
    EXPECT_EQ(win16::testing::ClientPixel(h, 15, 15), RGB(255, 255, 255));  // not filled

    RegionShape invert;
    // Regions are given by corners, with right and bottom left out: (45, 45) is inverted but (50,
    // 50) is not.
    KRVS_Region block{40, 40, 50, 50};
    invert.SetRegion(&block, 1);
    Painter painter;
    ASSERT_TRUE(painter.Begin(&grid));
    painter.Draw(&invert);
    EXPECT_EQ(win16::testing::ClientPixel(h, 45, 45), RGB(0, 0, 0));
    EXPECT_EQ(win16::testing::ClientPixel(h, 50, 50), RGB(255, 255, 255));
    // Inverting the same block twice brings the old pixels back.
    painter.Draw(&invert);
    painter.End();
    EXPECT_EQ(win16::testing::ClientPixel(h, 45, 45), RGB(255, 255, 255));

    RegionShape clear;
    // The corners 30 and 25 are 10 + 20 and 10 + 15, so this covers just the frame drawn above and
    // wipes it to the background.
    clear.SetCorners(10, 10, 30, 25, 0);
    Painter::DrawIn(&grid, &clear);
    EXPECT_EQ(win16::testing::ClientPixel(h, 10, 10), RGB(255, 255, 255));

    View unbound;
    EXPECT_FALSE(Painter::DrawIn(&unbound, &clear));
}

TEST_F(KviewTest, MainKorvaCarriesTheSystemFontCharacterSize) {
    MainKorva application;
    // The expected size is measured here with the system font on the screen's device context; the
    // old font goes back in before the context is released.
    HDC dc = GetDC(HWND());
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    TEXTMETRIC metrics;
    ASSERT_TRUE(GetTextMetrics(dc, &metrics));
    SelectObject(dc, old);
    ReleaseDC(HWND(), dc);
    EXPECT_EQ(application.charWidth, metrics.tmAveCharWidth);
    EXPECT_EQ(application.charHeight, metrics.tmHeight);
    EXPECT_TRUE(application.IsA(MainKorvaPart::GetType()));
    MainKorvaPart* part = &application;
    EXPECT_STREQ(part->GetDynamicType(), "MainKorva");
}

TEST(KviewTypes, PointerIdentityOfTypeNames) {
    Menu menu;
    EXPECT_EQ(menu.GetVersion(), 1u);
    EXPECT_EQ(menu.GetDynamicType(), Menu::GetType());
    EXPECT_TRUE(menu.IsA(View::GetType()));
    EXPECT_TRUE(menu.IsA(KcgPersistent::GetType()));
    // Same letters at another address: type names are compared by pointer, so this copy must not
    // match.
    const std::string copy = "Menu";
    EXPECT_FALSE(menu.IsA(copy.c_str()));
}

}  // namespace
