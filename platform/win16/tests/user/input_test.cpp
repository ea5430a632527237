// Input: mouse messages, double clicks, capture, focus, keys, the keyboard hook.
#include "fixture.h"

namespace win16::test {
namespace {

using InputTest = UserTest;
using namespace win16::testing;

// Feeds simulated mouse and keyboard input to the window manager, lets RunUntilIdle carry it
// through the message loop, and then reads what the window procedures logged in Rec(). Creating
// and activating windows causes messages too, so most tests let the queue settle and clear the log
// before the input they judge. Injected input is seen by a window only once the loop runs, which
// is why checks follow RunUntilIdle. The keyboard hook functions keep their state in globals,
// which their test resets before use.
TEST_F(InputTest, MouseMessagesGoToTheWindowUnderThePointWithClientCoordinates) {
    HWND frame = Frame();
    HWND child = Child(frame, 1, 10, 10, 50, 50);
    RunUntilIdle();
    Rec().log.clear();
    KeyDown(VK_SHIFT);
    MouseDown(ClientPoint(child, 5, 6));
    MouseUp(ClientPoint(child, 5, 6));
    KeyUp(VK_SHIFT);
    RunUntilIdle();
    const Logged* down = Rec().Last(WM_LBUTTONDOWN);
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(down->hwnd, child);
    EXPECT_EQ(down->wParam, MK_LBUTTON | MK_SHIFT);
    EXPECT_EQ(down->lParam, MAKELPARAM(5, 6));
    // The button is already up when this message is made, so only Shift is left in wParam.
    EXPECT_EQ(Rec().Last(WM_LBUTTONUP)->wParam, MK_SHIFT);
    EXPECT_GE(Rec().Count(WM_SETCURSOR, child), 2);
    // One hit test for the press and one for the release.
    EXPECT_EQ(Rec().Count(WM_NCHITTEST, child), 2);
}

TEST_F(InputTest, TwoClicksWithinTimeAndDistanceMakeADoubleClickForDblClkClasses) {
    HWND frame = Frame();
    HWND plain = Child(frame, 2, 100, 10, 50, 50, WS_CHILD | WS_VISIBLE, "RecPlain");
    RunUntilIdle();
    struct Case {
        HWND target;
        DWORD gap;
        int dx;
        bool doubled;
    };
    // The first four cases bracket the limits on the frame: a gap of 100 passes and 501 fails, a
    // shift of 2 pixels passes and 3 fails. The last repeats the first timing on the other class,
    // which gets no double click.
    const Case cases[] = {
        {frame, 100, 0, true},  {frame, 100, 2, true},  {frame, 501, 0, false},
        {frame, 100, 3, false}, {plain, 100, 0, false},
    };
    for (const Case& c : cases) {
        Rec().log.clear();
        AdvanceClock(2000);  // forget earlier clicks
        POINT p = ClientPoint(c.target, 20, 20);
        Click(p);
        RunUntilIdle();
        AdvanceClock(c.gap);
        Click(POINT{static_cast<std::int16_t>(p.x + c.dx), p.y});
        RunUntilIdle();
        EXPECT_EQ(Rec().Count(WM_LBUTTONDBLCLK, c.target), c.doubled ? 1 : 0)
            << "gap " << c.gap << " dx " << c.dx;
        // The double-click message takes the place of the second WM_LBUTTONDOWN, so a doubled pair
        // leaves one and a plain pair leaves two.
        EXPECT_EQ(Rec().Count(WM_LBUTTONDOWN, c.target), c.doubled ? 1 : 2);
    }
}

TEST_F(InputTest, CaptureSendsTheMouseToOneWindowAcrossOthers) {
    HWND a = Frame();
    HWND b = CreateWindow("Rec", "B", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 350, 20, 200, 200, HWND(),
                          HMENU(), HINSTANCE(), nullptr);
    RunUntilIdle();
    // SetCapture answers with the previous holder, and there was none.
    EXPECT_EQ(SetCapture(a), HWND());
    EXPECT_EQ(GetCapture(), a);
    Rec().log.clear();
    POINT over = ClientPoint(b, 10, 10);
    MouseMove(over);
    RunUntilIdle();
    const Logged* move = Rec().Last(WM_MOUSEMOVE);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->hwnd, a);
    POINT inA = over;
    ScreenToClient(a, &inA);
    // The point lies over b but is given relative to a. The casts keep the low 16 bits, as the
    // packed lParam does, so a coordinate outside a's client area still compares correctly.
    EXPECT_EQ(move->lParam, MAKELPARAM(static_cast<WORD>(inA.x), static_cast<WORD>(inA.y)));
    EXPECT_EQ(Rec().Count(WM_MOUSEMOVE, b), 0);
    ReleaseCapture();
    MouseMove(ClientPoint(b, 11, 11));
    RunUntilIdle();
    EXPECT_EQ(Rec().Last(WM_MOUSEMOVE)->hwnd, b);
}

TEST_F(InputTest, ClickingAnInactiveWindowActivatesItAndMovesTheFocus) {
    HWND a = Frame();
    HWND b = CreateWindow("Rec", "B", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 350, 20, 200, 200, HWND(),
                          HMENU(), HINSTANCE(), nullptr);
    RunUntilIdle();
    // The window created last is active, so the click on a has something to change.
    EXPECT_EQ(GetActiveWindow(), b);
    Rec().log.clear();
    Click(ClientPoint(a, 10, 10));
    RunUntilIdle();
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(GetFocus(), a);
    EXPECT_EQ(Rec().Count(WM_MOUSEACTIVATE, a), 1);
    // The last WM_ACTIVATE is the one for the window gaining activation, and its wParam tells a
    // click from other causes.
    EXPECT_EQ(Rec().Last(WM_ACTIVATE)->wParam, WA_CLICKACTIVE);
    EXPECT_EQ(Rec().Count(WM_KILLFOCUS, b), 1);
    // The click that activates is not used up by it: the window still gets the button press.
    EXPECT_EQ(Rec().Count(WM_LBUTTONDOWN, a), 1);
    EXPECT_EQ(GetWindow(GetDesktopWindow(), GW_CHILD), a);  // brought to the top
}

TEST_F(InputTest, KeysGoToTheFocusWithRepeatScanAndTransitionBits) {
    HWND frame = Frame();
    HWND child = Child(frame, 1, 0, 0, 50, 50);
    SetFocus(child);
    RunUntilIdle();
    Rec().log.clear();
    KeyDown('A');
    // A second press with no release between is what marks a repeat.
    KeyDown('A');  // auto-repeat
    KeyUp('A');
    RunUntilIdle();
    std::vector<LPARAM> downs;
    for (const Logged& l : Rec().log)
        if (l.message == WM_KEYDOWN)
            downs.push_back(l.lParam);
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(static_cast<DWORD>(downs[0]), 0x001E0001u);  // scan 0x1E, repeat 1
    // Bit 30 says the key was already down: 0x40000000 + 0x001E0001. The release below adds bit 31
    // for the transition, giving 0xC01E0001.
    EXPECT_EQ(static_cast<DWORD>(downs[1]), 0x401E0001u);  // previously down
    EXPECT_EQ(static_cast<DWORD>(Rec().Last(WM_KEYUP)->lParam), 0xC01E0001u);
    EXPECT_EQ(Rec().Last(WM_KEYUP)->hwnd, child);
    // Each of the two presses yields a character and the release yields none. Without Shift the
    // letter is lower case.
    EXPECT_EQ(Rec().Count(WM_CHAR), 2);
    EXPECT_EQ(Rec().Last(WM_CHAR)->wParam, static_cast<WPARAM>('a'));
}

TEST_F(InputTest, TranslateMessageHonoursShiftAndControl) {
    HWND frame = Frame();
    RunUntilIdle();
    Rec().log.clear();
    TypeText("a!Z");
    KeyDown(VK_CONTROL);
    Key('C');
    KeyUp(VK_CONTROL);
    RunUntilIdle();
    std::string typed;
    for (const Logged& l : Rec().log)
        if (l.message == WM_CHAR && l.hwnd == frame)
            typed += static_cast<char>(l.wParam);
    // Control turns C into the control character 3, the low five bits of 0x43. The Shift and
    // Control presses add no characters of their own.
    EXPECT_EQ(typed, std::string("a!Z\x03"));
}

TEST_F(InputTest, KeyStateFollowsTheMessagesTakenAsyncStateTheInput) {
    Frame();
    RunUntilIdle();
    KeyDown(VK_SHIFT);
    // The high bit of the 16-bit result means down, so a pressed key reads as negative. The press
    // is still queued here, so GetKeyState below does not see it until the loop has taken the
    // message.
    EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    RunUntilIdle();
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    KeyUp(VK_SHIFT);
    RunUntilIdle();
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 1, 1);  // toggled by the one press
}

TEST_F(InputTest, AltMakesSystemKeysWithTheContextBit) {
    HWND frame = Frame();
    RunUntilIdle();
    Rec().log.clear();
    KeyDown(VK_MENU);
    KeyDown('X');
    KeyUp('X');
    KeyUp(VK_MENU);
    RunUntilIdle();
    const Logged* sys = nullptr;
    // Alt's own press is also a system key, so the search must match the letter as well as the
    // message.
    for (const Logged& l : Rec().log)
        if (l.message == WM_SYSKEYDOWN && l.wParam == 'X')
            sys = &l;
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(sys->hwnd, frame);
    // Bit 29 of lParam is the context bit, set while Alt is held.
    EXPECT_TRUE(static_cast<DWORD>(sys->lParam) & (1u << 29));
    EXPECT_EQ(Rec().Count(WM_SYSCHAR), 1);
    EXPECT_EQ(Rec().Count(WM_KEYDOWN), 0);
}

// The hook that was installed before SwallowSpace. DefHookProc takes its address to pass a call
// on, so it must be set before any key is processed.
HOOKPROC gNext = nullptr;
std::vector<std::pair<WPARAM, DWORD>> gHooked;

// Notes every call before deciding, so swallowed keys are counted too. A nonzero answer for the
// space bar stops the key there; the rest go on to InnerHook through DefHookProc.
LRESULT SwallowSpace(int code, WPARAM key, LPARAM lParam) {
    gHooked.emplace_back(key, static_cast<DWORD>(lParam));
    if (code == HC_ACTION && key == VK_SPACE)
        return 1;
    return DefHookProc(code, key, lParam, &gNext);
}

int gInnerCalls = 0;
LRESULT InnerHook(int, WPARAM, LPARAM) {
    ++gInnerCalls;
    return 0;
}

TEST_F(InputTest, AKeyboardHookThatAnswersNonzeroSwallowsTheKey) {
    HWND frame = Frame();
    RunUntilIdle();
    gHooked.clear();
    gInnerCalls = 0;
    // InnerHook goes in first so that the next call returns it as the previous hook, which makes
    // SwallowSpace the outer one.
    EXPECT_EQ(SetWindowsHook(WH_KEYBOARD, InnerHook), nullptr);
    gNext = SetWindowsHook(WH_KEYBOARD, SwallowSpace);
    EXPECT_EQ(gNext, &InnerHook);
    Rec().log.clear();
    Key(VK_SPACE);
    Key('B');
    RunUntilIdle();
    // Two keys, each pressed and released, make four calls; the two for B go on to InnerHook.
    EXPECT_EQ(gHooked.size(), 4u);
    EXPECT_EQ(gInnerCalls, 2);  // only B was passed on
    for (const Logged& l : Rec().log) {
        if (l.message == WM_KEYDOWN || l.message == WM_KEYUP) {
            EXPECT_EQ(l.wParam, 'B');
        }
    }
    EXPECT_EQ(Rec().Count(WM_KEYDOWN, frame), 1);
    EXPECT_TRUE(UnhookWindowsHook(WH_KEYBOARD, SwallowSpace));
    EXPECT_FALSE(UnhookWindowsHook(WH_KEYBOARD, SwallowSpace));
    Key(VK_SPACE);
    RunUntilIdle();
    // With SwallowSpace gone the space bar gets through, raising the count from 1 to 2. InnerHook
    // answers 0 and does not stop it.
    EXPECT_EQ(Rec().Count(WM_KEYDOWN, frame), 2);
}

TEST_F(InputTest, ActivationInstallsTheAppWideStateOnce) {
    HWND a = Frame();
    RunUntilIdle();
    EXPECT_EQ(Rec().Count(WM_ACTIVATEAPP), 1);
    EXPECT_EQ(Rec().Last(WM_ACTIVATEAPP)->wParam, static_cast<WPARAM>(TRUE));
    HWND b = Frame();
    EXPECT_EQ(Rec().Count(WM_ACTIVATEAPP), 1);  // the program stays active
    DestroyWindow(b);
    // Destroying the active window hands activation back to the other one, so the program goes
    // inactive only when a is destroyed as well.
    EXPECT_EQ(GetActiveWindow(), a);
    DestroyWindow(a);
    EXPECT_EQ(Rec().Last(WM_ACTIVATEAPP)->wParam, static_cast<WPARAM>(FALSE));
}

TEST_F(InputTest, SetCursorPosMovesTheMouseAndTheCursorFollowsTheClass) {
    HWND frame = Frame();
    RunUntilIdle();
    // The cursor is a property of the class, so it is changed there and shows once the mouse is
    // over the client area.
    SetClassWord(frame, GCW_HCURSOR, static_cast<WORD>(LoadCursor(HINSTANCE(), IDC_CROSS).value));
    POINT p = ClientPoint(frame, 30, 30);
    SetCursorPos(p.x, p.y);
    RunUntilIdle();
    POINT now;
    GetCursorPos(&now);
    EXPECT_EQ(now, p);
    EXPECT_EQ(CurrentCursorId(), 32515);
    RECT wr;
    GetWindowRect(frame, &wr);
    // The right edge of a window rectangle is exclusive, so right - 1 is the last column of the
    // border.
    MouseMove(
        POINT{static_cast<std::int16_t>(wr.right - 1), static_cast<std::int16_t>(wr.top + 60)});
    RunUntilIdle();
    EXPECT_EQ(CurrentCursorId(), 32644);  // the right border sizes west-east
}

}  // namespace
}  // namespace win16::test

namespace win16::test {
namespace {

TEST_F(InputTest, OwnedWindowsStayAboveTheirOwner) {
    HWND frame = Frame();
    HWND palette = CreateWindow("Rec", "Palette", WS_POPUP | WS_CAPTION | WS_VISIBLE, 400, 50, 100,
                                100, frame, HMENU(), HINSTANCE(), nullptr);
    HWND other = CreateWindow("Rec", "Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 350, 250, 200, 150,
                              HWND(), HMENU(), HINSTANCE(), nullptr);
    RunUntilIdle();
    // The desktop's first child is the topmost window. The one created last starts there, above
    // both the frame and its palette.
    EXPECT_EQ(GetWindow(GetDesktopWindow(), GW_CHILD), other);
    Click(ClientPoint(frame, 10, 10));
    RunUntilIdle();
    EXPECT_EQ(GetActiveWindow(), frame);
    // Clicking the frame raised it over the other window and took the palette along, so the order
    // from the top is now palette, frame.
    HWND first = GetWindow(GetDesktopWindow(), GW_CHILD);
    EXPECT_EQ(first, palette);
    EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), frame);
    EXPECT_EQ(GetParent(palette), frame);  // a top-level window's parent is its owner
    DestroyWindow(frame);
    EXPECT_FALSE(IsWindow(palette));  // owned windows go with their owner
    EXPECT_TRUE(IsWindow(other));
}

}  // namespace
}  // namespace win16::test
