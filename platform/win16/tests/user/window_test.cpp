// Window classes and the window tree.
#include "fixture.h"

namespace win16::test {
namespace {

using WindowTest = UserTest;

// Covers the life of a window: creation, activation, the tree, moving and sizing, the words stored
// with it, subclassing and destruction. The windows use a class whose procedure logs what it gets,
// so most tests clear Rec().log, make one call and compare the messages or counts that follow.
// Others read the state back through the matching Get call. A handler placed in Rec().handler can
// answer a message in the procedure's place, which is how creation is made to fail.
TEST_F(WindowTest, CreateSendsNcCreateThenCreateThenSizeAndMove) {
    HWND h = Frame(WS_OVERLAPPEDWINDOW);
    ASSERT_TRUE(IsWindow(h));
    std::vector<UINT> got = Rec().Messages(h);
    std::vector<UINT> want{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE};
    EXPECT_EQ(got, want);
    char text[16];
    EXPECT_EQ(GetWindowText(h, text, sizeof text), 5);
    EXPECT_STREQ(text, "Frame");
}

TEST_F(WindowTest, ShowingATopLevelWindowActivatesAndFocusesIt) {
    HWND h = Frame(WS_OVERLAPPEDWINDOW);
    Rec().log.clear();
    ShowWindow(h, SW_SHOWNORMAL);
    // The whole list is compared, so a further message to this window, or another order, fails the
    // test. The window was made without WS_VISIBLE so that none of these were sent at creation.
    std::vector<UINT> want{WM_SHOWWINDOW, WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS};
    EXPECT_EQ(Rec().Messages(h), want);
    EXPECT_EQ(GetActiveWindow(), h);
    EXPECT_EQ(GetFocus(), h);
    EXPECT_TRUE(IsWindowVisible(h));
}

TEST_F(WindowTest, CreateFailsWhenCreateAnswersMinusOneOrNcCreateZero) {
    // Refusing at WM_CREATE comes after the window exists, so it has to be taken down again, and
    // WM_DESTROY and WM_NCDESTROY arrive once each.
    Rec().handler = [](HWND, UINT m, WPARAM, LPARAM, LRESULT& r) {
        if (m == WM_CREATE) {
            r = -1;
            return true;
        }
        return false;
    };
    EXPECT_FALSE(Frame());
    EXPECT_EQ(Rec().Count(WM_DESTROY), 1);
    EXPECT_EQ(Rec().Count(WM_NCDESTROY), 1);
    Rec().handler = [](HWND, UINT m, WPARAM, LPARAM, LRESULT& r) {
        if (m == WM_NCCREATE) {
            r = 0;
            return true;
        }
        return false;
    };
    EXPECT_FALSE(Frame());
    // An unregistered class and, below it, a WS_CHILD window without a parent both give a null
    // handle.
    EXPECT_FALSE(
        CreateWindow("NoSuchClass", "", 0, 0, 0, 1, 1, HWND(), HMENU(), HINSTANCE(), nullptr));
    EXPECT_FALSE(
        CreateWindow("Rec", "", WS_CHILD, 0, 0, 1, 1, HWND(), HMENU(), HINSTANCE(), nullptr));
}

TEST_F(WindowTest, DestroyGoesToTheWindowThenItsChildrenAndNcDestroyChildrenFirst) {
    HWND frame = Frame();
    HWND child = Child(frame, 1, 0, 0, 50, 50);
    HWND grandchild = Child(child, 2, 0, 0, 10, 10);
    Rec().log.clear();
    EXPECT_TRUE(DestroyWindow(frame));
    std::vector<std::pair<HWND, UINT>> order;
    for (const Logged& l : Rec().log)
        if (l.message == WM_DESTROY || l.message == WM_NCDESTROY)
            order.emplace_back(l.hwnd, l.message);
    // WM_DESTROY goes down the tree, so a parent can still reach its children when it hears of it.
    // WM_NCDESTROY comes back up, the deepest window first, so a window's last message follows
    // those of its children.
    std::vector<std::pair<HWND, UINT>> want{{frame, WM_DESTROY},      {child, WM_DESTROY},
                                            {grandchild, WM_DESTROY}, {grandchild, WM_NCDESTROY},
                                            {child, WM_NCDESTROY},    {frame, WM_NCDESTROY}};
    EXPECT_EQ(order, want);
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(IsWindow(grandchild));
    EXPECT_FALSE(GetActiveWindow());
    EXPECT_FALSE(GetFocus());
}

TEST_F(WindowTest, ChildCreationAndDestructionNotifyTheParent) {
    HWND frame = Frame();
    Rec().log.clear();
    HWND child = Child(frame, 7, 0, 0, 10, 10);
    const Logged* n = Rec().Last(WM_PARENTNOTIFY);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->hwnd, frame);
    // wParam names the event. The low word of lParam holds the child's handle and the high word
    // its id, here 7.
    EXPECT_EQ(n->wParam, WM_CREATE);
    EXPECT_EQ(LOWORD(static_cast<DWORD>(n->lParam)), child.value);
    EXPECT_EQ(HIWORD(static_cast<DWORD>(n->lParam)), 7);
    DestroyWindow(child);
    EXPECT_EQ(Rec().Last(WM_PARENTNOTIFY)->wParam, WM_DESTROY);
}

TEST_F(WindowTest, ClientAreaLiesInsideTheFrameCaptionMenuAndScrollBars) {
    HMENU bar = CreateMenu();
    AppendMenu(bar, MF_STRING, 100, "&File");
    HWND h = CreateWindow("Rec", "T", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL, 10, 20, 300,
                          200, HWND(), bar, HINSTANCE(), nullptr);
    RECT wr, cr;
    GetWindowRect(h, &wr);
    GetClientRect(h, &cr);
    // The right and bottom edges are position plus size: 10 + 300 and 20 + 200.
    EXPECT_EQ(wr, (RECT{10, 20, 310, 220}));
    int frame = GetSystemMetrics(SM_CXFRAME);
    // The height above the client area is the frame, the caption and the menu bar; the caption
    // adds one row less than its metric. The sides and the bottom have only the frame, plus a
    // scroll bar at the right and below.
    int top = frame + GetSystemMetrics(SM_CYCAPTION) - 1 + GetSystemMetrics(SM_CYMENU);
    EXPECT_EQ(cr.right, 300 - 2 * frame - GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(cr.bottom, 200 - top - frame - GetSystemMetrics(SM_CYHSCROLL));
    POINT p{0, 0};
    ClientToScreen(h, &p);
    EXPECT_EQ(p.x, 10 + frame);
    EXPECT_EQ(p.y, 20 + top);
    ScreenToClient(h, &p);
    EXPECT_EQ(p, (POINT{0, 0}));
    RECT adjusted{0, 0, 100, 100};
    AdjustWindowRect(&adjusted, WS_OVERLAPPEDWINDOW, TRUE);
    // The client rectangle grows outwards, so left and top turn negative. No scroll bar is counted
    // here, unlike in the window above.
    EXPECT_EQ(adjusted, (RECT{static_cast<std::int16_t>(-frame), static_cast<std::int16_t>(-top),
                              static_cast<std::int16_t>(100 + frame),
                              static_cast<std::int16_t>(100 + frame)}));
}

TEST_F(WindowTest, TreeRelationsAndPointLookups) {
    HWND frame = Frame();
    // a spans 0 to 50 and b spans 40 to 90, so x = 45 lies in both and shows which is on top,
    // while x = 5 lies only in a. At y = 100 neither is hit and the frame itself is the answer.
    HWND a = Child(frame, 1, 0, 0, 50, 50);
    HWND b = Child(frame, 2, 40, 0, 50, 50);
    EXPECT_EQ(GetParent(a), frame);
    EXPECT_EQ(GetWindow(frame, GW_CHILD), b);  // the newest is on top
    EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDPREV), b);
    EXPECT_TRUE(IsChild(frame, a));
    EXPECT_FALSE(IsChild(a, frame));
    EXPECT_EQ(GetDlgItem(frame, 2), b);
    EXPECT_EQ(GetDlgCtrlID(a), 1);
    EXPECT_EQ(FindWindow("Rec", "Frame"), frame);
    // A null class name matches any class, and the title is compared without regard to case.
    EXPECT_EQ(FindWindow(nullptr, "frame"), frame);
    EXPECT_FALSE(FindWindow("Rec", "Other"));
    EXPECT_EQ(ChildWindowFromPoint(frame, POINT{45, 10}), b);
    EXPECT_EQ(ChildWindowFromPoint(frame, POINT{5, 10}), a);
    EXPECT_EQ(ChildWindowFromPoint(frame, POINT{5, 100}), frame);
    // WindowFromPoint takes screen coordinates, so the client point is converted first;
    // ChildWindowFromPoint above takes the parent's client coordinates.
    EXPECT_EQ(WindowFromPoint(win16::testing::ClientPoint(frame, 45, 10)), b);
    EXPECT_EQ(WindowFromPoint(win16::testing::ClientPoint(frame, 5, 100)), frame);
    EnableWindow(b, FALSE);
    EXPECT_FALSE(IsWindowEnabled(b));
    EXPECT_EQ(WindowFromPoint(win16::testing::ClientPoint(frame, 45, 10)), a);  // b is passed over
    // The two flags make the zero position and size be ignored, so only the stacking order
    // changes.
    SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(frame, GW_CHILD), a);
}

TEST_F(WindowTest, MoveAndSizeSendMoveAndSizeOnlyWhenTheyChange) {
    HWND h = Frame();
    Rec().log.clear();
    // This size has to be the one Frame gives its window, or a WM_SIZE would be counted as well.
    // The second call keeps the position and changes only the width.
    MoveWindow(h, 30, 40, 300, 200, TRUE);
    EXPECT_EQ(Rec().Count(WM_MOVE), 1);
    EXPECT_EQ(Rec().Count(WM_SIZE), 0);
    MoveWindow(h, 30, 40, 320, 200, TRUE);
    EXPECT_EQ(Rec().Count(WM_SIZE), 1);
    RECT cr;
    GetClientRect(h, &cr);
    // WM_SIZE reports the client width, not the 320 of the whole window.
    EXPECT_EQ(LOWORD(static_cast<DWORD>(Rec().Last(WM_SIZE)->lParam)), cr.right);
}

TEST_F(WindowTest, MinimiseMaximiseAndRestore) {
    HWND h = Frame();
    RECT normal;
    GetWindowRect(h, &normal);
    ShowWindow(h, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(IsZoomed(h));
    EXPECT_EQ(Rec().Last(WM_SIZE)->wParam, SIZEFULLSCREEN);
    RECT cr;
    GetClientRect(h, &cr);
    // The screen is 640 wide at first, and a maximised window's client area fills that width, with
    // no side border taking from it.
    EXPECT_EQ(cr.right, 640);
    ShowWindow(h, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(h));
    EXPECT_EQ(Rec().Last(WM_SIZE)->wParam, SIZEICONIC);
    ShowWindow(h, SW_RESTORE);
    EXPECT_TRUE(IsZoomed(h));  // a minimised maximised window comes back maximised
    // The first restore only undid the minimising, so a second one is needed to get back to the
    // rectangle saved in normal.
    ShowWindow(h, SW_RESTORE);
    RECT back;
    GetWindowRect(h, &back);
    EXPECT_EQ(back, normal);
}

TEST_F(WindowTest, AMaximisedWindowFollowsTheScreenSize) {
    HWND h = Frame();
    ShowWindow(h, SW_SHOWMAXIMIZED);
    // The window is not touched after this call, so the new client width and the WM_SIZE come from
    // the screen change itself.
    win16::testing::ResizeScreen(800, 600);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    RECT cr;
    GetClientRect(h, &cr);
    EXPECT_EQ(cr.right, 800);
    EXPECT_EQ(Rec().Last(WM_SIZE)->wParam, SIZEFULLSCREEN);
    RECT desk;
    GetWindowRect(GetDesktopWindow(), &desk);
    EXPECT_EQ(desk, (RECT{0, 0, 800, 600}));
}

TEST_F(WindowTest, WindowAndClassWordsStayInsideTheExtraBytes) {
    HWND h = Frame();
    EXPECT_EQ(SetWindowWord(h, 0, 0x1234), 0);
    EXPECT_EQ(GetWindowWord(h, 0), 0x1234);
    // The long fills bytes 4 to 7 with the low word first, so reading a word at 4 gives 0xDDCC.
    SetWindowLong(h, 4, 0x7FEEDDCC);
    EXPECT_EQ(GetWindowLong(h, 4), 0x7FEEDDCC);
    EXPECT_EQ(GetWindowWord(h, 4), 0xDDCC);
    EXPECT_EQ(SetWindowWord(h, 7, 1), 0);  // would run past the 8 bytes
    // A long at 6 would need bytes 6 to 9. The negative index read next matches no stored field
    // and gives 0.
    EXPECT_EQ(SetWindowLong(h, 6, 1), 0);
    EXPECT_EQ(GetWindowLong(h, -100), 0);
    // WS_CAPTION is made of two style bits, so the masked value is compared with the whole
    // constant; a test for nonzero would pass with just one of them.
    EXPECT_EQ(GetWindowLong(h, GWL_STYLE) & WS_CAPTION, static_cast<LONG>(WS_CAPTION));
    EXPECT_EQ(GetClassWord(h, GCW_STYLE), CS_DBLCLKS);
    HCURSOR wait = LoadCursor(HINSTANCE(), IDC_WAIT);
    SetClassWord(h, GCW_HCURSOR, static_cast<WORD>(wait.value));
    EXPECT_EQ(GetClassWord(h, GCW_HCURSOR), wait.value);
}

// SubclassProc is a plain function and cannot capture anything, so the procedure it passes
// messages on to is kept here. It must be set before the first message is passed on.
LONG gOldProc = 0;
// Counts the messages passed on, not the one SubclassProc answers itself.
int gSubclassCalls = 0;

// Answers WM_USER + 1 with 42 and hands the rest to the earlier procedure. Calling that directly
// is not possible, since it is held as a long, so CallWindowProc does it.
LRESULT SubclassProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_USER + 1)
        return 42;
    ++gSubclassCalls;
    return CallWindowProc(gOldProc, h, m, w, l);
}

TEST_F(WindowTest, SubclassingThroughTheProcedureLong) {
    HWND h = Frame();
    gSubclassCalls = 0;
    gOldProc = SetWindowLong(h, GWL_WNDPROC, WndProcToLong(SubclassProc));
    ASSERT_NE(gOldProc, 0);
    EXPECT_EQ(LongToWndProc(gOldProc), &RecordingProc);
    EXPECT_EQ(SendMessage(h, WM_USER + 1, 0, 0), 42);
    Rec().log.clear();
    SendMessage(h, WM_USER + 2, 5, 6);
    // Only WM_USER + 2 was passed on; WM_USER + 1 returned before the counter. The recorder
    // therefore sees one message too.
    EXPECT_EQ(gSubclassCalls, 1);
    ASSERT_EQ(Rec().log.size(), 1u);
    EXPECT_EQ(Rec().log[0].wParam, 5u);
    // A value that stands for no known procedure is refused with 0, and the subclass procedure
    // stays in place.
    EXPECT_EQ(SetWindowLong(h, GWL_WNDPROC, 12345), 0);  // not a procedure
    EXPECT_EQ(GetWindowLong(h, GWL_WNDPROC), WndProcToLong(SubclassProc));
}

TEST_F(WindowTest, ClassesAreRegisteredOnceAndLeaveWhenUnused) {
    WNDCLASS wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "rec";  // names compare without case
    // The class Rec is already registered, so a name differing only in case is a duplicate and
    // gives 0.
    EXPECT_EQ(RegisterClass(&wc), 0);
    WNDCLASS info;
    EXPECT_TRUE(GetClassInfo(HINSTANCE(), "Rec", &info));
    EXPECT_EQ(info.cbWndExtra, 8);
    HWND h = Frame();
    // A window of the class still exists, so it cannot be removed; after DestroyWindow the same
    // call succeeds.
    EXPECT_FALSE(UnregisterClass("Rec", HINSTANCE()));
    char name[8];
    // The returned length leaves out the terminating zero.
    EXPECT_EQ(GetClassName(h, name, sizeof name), 3);
    DestroyWindow(h);
    EXPECT_TRUE(UnregisterClass("Rec", HINSTANCE()));
}

}  // namespace
}  // namespace win16::test
