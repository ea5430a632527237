// The window manager: moving and sizing by mouse and keyboard, the caption boxes.
#include "fixture.h"

namespace win16::test {
namespace {

using namespace win16::testing;
using WindowManagerTest = UserTest;

// POINT holds 16-bit coordinates, and brace initialisation refuses to narrow an int, so each sum
// is cast explicitly.
POINT Off(const RECT& r, int dx, int dy) {
    return POINT{static_cast<std::int16_t>(r.left + dx), static_cast<std::int16_t>(r.top + dy)};
}

TEST_F(WindowManagerTest, DraggingTheCaptionMovesTheWindow) {
    HWND h = Frame();
    RunUntilIdle();
    RECT before;
    GetWindowRect(h, &before);
    // The press and the release are 130 - 100 = 30 and 50 - 10 = 40 pixels apart, which is the
    // offset the window has to show below.
    MouseDown(Off(before, 100, 10));
    MouseMove(Off(before, 130, 50));
    MouseUp(Off(before, 130, 50));
    RunUntilIdle();
    RECT after;
    GetWindowRect(h, &after);
    RECT want = before;
    OffsetRect(&want, 30, 40);
    EXPECT_EQ(after, want);
    // The end of the drag has to give the mouse capture back, or later clicks would still go to
    // this window.
    EXPECT_EQ(GetCapture(), HWND());
}

TEST_F(WindowManagerTest, DraggingTheCornerSizesAndEscapeCancels) {
    HWND h = Frame();
    RunUntilIdle();
    RECT before;
    GetWindowRect(h, &before);
    // The right and bottom of a RECT lie just outside the window, so 2 less falls on its sizing
    // border at the corner.
    POINT corner{static_cast<std::int16_t>(before.right - 2),
                 static_cast<std::int16_t>(before.bottom - 2)};
    MouseDown(corner);
    MouseMove(
        POINT{static_cast<std::int16_t>(corner.x + 40), static_cast<std::int16_t>(corner.y + 20)});
    MouseUp(
        POINT{static_cast<std::int16_t>(corner.x + 40), static_cast<std::int16_t>(corner.y + 20)});
    RunUntilIdle();
    RECT after;
    GetWindowRect(h, &after);
    // The size grows by the distance the pointer moved, 40 by 20, not to the pointer itself, so
    // the 2 pixels between grab point and edge must not show up here.
    EXPECT_EQ(after.right - after.left, before.right - before.left + 40);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top + 20);
    EXPECT_EQ(Rec().Last(WM_SIZE)->hwnd, h);

    // Smaller than the minimum tracking size is not allowed.
    MouseDown(POINT{static_cast<std::int16_t>(after.right - 2),
                    static_cast<std::int16_t>(after.bottom - 2)});
    MouseMove(
        POINT{static_cast<std::int16_t>(after.left + 5), static_cast<std::int16_t>(after.top + 5)});
    // Escape arrives while the button is still down, so the window has to keep the rectangle it
    // had before this second drag, not a clamped one.
    Key(VK_ESCAPE);
    RunUntilIdle();
    RECT cancelled;
    GetWindowRect(h, &cancelled);
    EXPECT_EQ(cancelled, after);
    // The cancelled drag left the button down; this lets it go before the test ends.
    MouseUp(POINT{});
    RunUntilIdle();
}

TEST_F(WindowManagerTest, CaptionBoxesAndDoubleClickMinimiseAndMaximise) {
    HWND h = Frame();
    RunUntilIdle();
    RECT wr;
    GetWindowRect(h, &wr);
    int frame = GetSystemMetrics(SM_CXFRAME), box = GetSystemMetrics(SM_CXSIZE);
    // The maximise box is the rightmost one and ends where the frame begins, so half a box further
    // in is its middle.
    POINT maxBox{static_cast<std::int16_t>(wr.right - frame - box / 2),
                 static_cast<std::int16_t>(wr.top + frame + 5)};
    Click(maxBox);
    RunUntilIdle();
    EXPECT_TRUE(IsZoomed(h));
    EXPECT_EQ(Rec().Last(WM_SYSCOMMAND)->wParam, SC_MAXIMIZE);
    // Maximising moved the edges, so the rectangle is read again before points are taken from it.
    GetWindowRect(h, &wr);
    POINT caption = Off(wr, 200, frame + 5);
    // The long pause keeps the next click from pairing with the one on the box; the two caption
    // clicks, 100 ms apart, then make the double click that restores the window.
    AdvanceClock(1000);
    Click(caption);
    AdvanceClock(100);
    Click(caption);
    RunUntilIdle();
    EXPECT_FALSE(IsZoomed(h));
    GetWindowRect(h, &wr);
    // The minimise box is one box width to the left of the maximise box, hence the extra box in
    // the sum.
    POINT minBox{static_cast<std::int16_t>(wr.right - frame - box - box / 2),
                 static_cast<std::int16_t>(wr.top + frame + 5)};
    Click(minBox);
    RunUntilIdle();
    EXPECT_TRUE(IsIconic(h));
    EXPECT_NE(GetActiveWindow(), h);
}

// As in Windows 3.0, a click on the system box drops the system menu and leaves it down; a
// second click on the box takes it up again, and a double click closes the window.
TEST_F(WindowManagerTest, AClickOnTheSystemBoxDropsTheSystemMenu) {
    HWND h = Frame();
    RunUntilIdle();
    RECT wr;
    GetWindowRect(h, &wr);
    const int frame = GetSystemMetrics(SM_CXFRAME), box = GetSystemMetrics(SM_CXSIZE);
    const POINT sysBox = Off(wr, frame + box / 2, frame + 5);
    int waits = 0;
    // The hook runs while the menu is down and waiting for input, so the checks and the second
    // click happen in the middle of the RunUntilIdle below.
    OnIdle([&] {
        ++waits;
        // GW_CHILD of the desktop gives the topmost window; with the menu down that is the popup,
        // and afterwards the frame again.
        HWND popup = GetWindow(GetDesktopWindow(), GW_CHILD);
        EXPECT_NE(popup, h) << "the menu is down";
        EXPECT_TRUE(IsWindowVisible(popup));
        // A full second makes the coming click a separate one; a shorter gap would count as a
        // double click and close the window.
        AdvanceClock(1000);
        Click(sysBox);
        // The hook removes itself, so it clicks once only; the count of waits checks that.
        OnIdle(nullptr);
        return true;
    });
    Click(sysBox);
    RunUntilIdle();
    EXPECT_EQ(waits, 1);
    // One popup message shows that the second click closed the menu and did not open it anew.
    EXPECT_EQ(Rec().Count(WM_INITMENUPOPUP), 1);
    EXPECT_TRUE(IsWindow(h));
    EXPECT_EQ(GetWindow(GetDesktopWindow(), GW_CHILD), h) << "and up again";

    // Chosen with the mouse: the release over an item takes it.
    OnIdle([&] {
        Key('C');  // &Close
        OnIdle(nullptr);
        return true;
    });
    AdvanceClock(1000);
    Click(sysBox);
    RunUntilIdle();
    EXPECT_FALSE(IsWindow(h));

    // A double click on the box closes the window.
    HWND other = Frame();
    RunUntilIdle();
    AdvanceClock(1000);
    // The second click comes 100 ms after the first, when the menu is already down, and still has
    // to count as a double click on the box.
    OnIdle([&] {
        AdvanceClock(100);
        Click(sysBox);
        OnIdle(nullptr);
        return true;
    });
    // The point was worked out from the first window, so this relies on Frame() putting the new
    // one in the same place.
    Click(sysBox);
    RunUntilIdle();
    EXPECT_FALSE(IsWindow(other));
}

// A caption is plain text: an '&' in it is shown, not taken as the mark of a mnemonic.
TEST_F(WindowManagerTest, ACaptionShowsItsAmpersands) {
    // Counts the pixels in the caption text colour for a given title, so that titles can be
    // compared by what is drawn and not by font metrics.
    auto captionInk = [&](const char* title) {
        HWND h = Frame(WS_OVERLAPPEDWINDOW | WS_VISIBLE, title);
        RunUntilIdle();
        RECT wr;
        GetWindowRect(h, &wr);
        const int frame = GetSystemMetrics(SM_CXFRAME), box = GetSystemMetrics(SM_CXSIZE);
        int ink = 0;
        // The system box on the left and the two boxes on the right are left out, so their drawing
        // adds nothing to the count.
        for (int x = wr.left + frame + box; x < wr.right - frame - 2 * box; ++x)
            for (int y = wr.top + frame; y < wr.top + GetSystemMetrics(SM_CYCAPTION); ++y)
                ink += ScreenPixel(x, y) == GetSysColor(COLOR_CAPTIONTEXT);
        DestroyWindow(h);
        RunUntilIdle();
        return ink;
    };
    EXPECT_GT(captionInk("&"), 0);
    // Were '&' read as a mnemonic mark, "&&" would collapse into a single ampersand and the two
    // counts would be equal.
    EXPECT_EQ(captionInk("&&"), 2 * captionInk("&"));
    // The two titles differ only in the ampersand, spaces included, so the extra ink can only be
    // its own.
    EXPECT_GT(captionInk("Options & Preferences"), captionInk("Options  Preferences"));
}

TEST_F(WindowManagerTest, AltF4AndTheSystemMenuMove) {
    HWND h = Frame();
    RunUntilIdle();
    RECT before;
    GetWindowRect(h, &before);
    KeyDown(VK_MENU);
    Key(VK_SPACE);
    KeyUp(VK_MENU);
    Key('M');       // &Move
    Key(VK_RIGHT);  // 8 pixels a press
    Key(VK_RIGHT);
    Key(VK_RETURN);
    RunUntilIdle();
    RECT after;
    GetWindowRect(h, &after);
    // Two presses of 8 pixels make 16, and Return keeps the new place.
    EXPECT_EQ(after.left, before.left + 16);
    EXPECT_EQ(after.top, before.top);
    KeyDown(VK_MENU);
    Key(VK_SPACE);
    KeyUp(VK_MENU);
    Key('S');      // &Size
    Key(VK_DOWN);  // picks the bottom edge
    Key(VK_DOWN);
    Key(VK_RETURN);
    RunUntilIdle();
    RECT sized;
    GetWindowRect(h, &sized);
    // The first Down only chooses the edge and the second moves it, so the height grows by 8 and
    // not by 16.
    EXPECT_EQ(sized.bottom - sized.top, after.bottom - after.top + 8);
    EXPECT_EQ(sized.right - sized.left, after.right - after.left);
    KeyDown(VK_MENU);
    Key(VK_F4);
    KeyUp(VK_MENU);
    RunUntilIdle();
    EXPECT_FALSE(IsWindow(h));
}

}  // namespace
}  // namespace win16::test
