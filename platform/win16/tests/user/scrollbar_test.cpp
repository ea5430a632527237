// Standard scroll bars: range and position, and the SB_ codes a press makes.
#include "fixture.h"

namespace win16::test {
namespace {

using namespace win16::testing;

// Presses, drags and keys are fed to scroll bars, and the WM_VSCROLL messages they cause are
// checked. SetUp makes a frame with a vertical bar of range 0 to 100 at position 50, empties the
// log and works out where the bar lies on the screen. Tests turn a height into a point with At,
// send mouse input there, call RunUntilIdle and compare what Codes reads from the log. The later
// tests use a separate scroll bar control, which reports to the same frame.
class ScrollBarTest : public UserTest {
  protected:
    void SetUp() override {
        UserTest::SetUp();
        frame = CreateWindow("Rec", "S", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE, 20, 20, 300,
                             240, HWND(), HMENU(), HINSTANCE(), nullptr);
        SetScrollRange(frame, SB_VERT, 0, 100, FALSE);
        SetScrollPos(frame, SB_VERT, 50, TRUE);
        RunUntilIdle();
        Rec().log.clear();
        GetWindowRect(frame, &wr);
        GetClientRect(frame, &cr);
        POINT o{0, 0};
        ClientToScreen(frame, &o);
        // The bar starts right at the client area's edge, so half its width further is its middle
        // column. top and bottom are its ends, as no horizontal bar shortens it.
        x = static_cast<std::int16_t>(o.x + cr.right + GetSystemMetrics(SM_CXVSCROLL) / 2);
        top = o.y;
        bottom = static_cast<std::int16_t>(o.y + cr.bottom);
    }

    // Gives the scroll code from wParam and the position from the low word of lParam, in the order
    // logged. The cast to a signed 16-bit value keeps a negative position negative.
    std::vector<std::pair<WPARAM, int>> Codes() const {
        std::vector<std::pair<WPARAM, int>> out;
        for (const Logged& l : Rec().log)
            if (l.message == WM_VSCROLL)
                out.emplace_back(l.wParam,
                                 static_cast<std::int16_t>(LOWORD(static_cast<DWORD>(l.lParam))));
        return out;
    }
    POINT At(int y) const { return POINT{x, static_cast<std::int16_t>(y)}; }

    // The points and edges from x to bottom are in screen coordinates, and SetUp works them out
    // once; a test that moves or resizes the frame would have to compute them again.
    HWND frame;
    RECT wr, cr;
    std::int16_t x, top, bottom;
};

TEST_F(ScrollBarTest, RangeAndPositionAreKeptAndClamped) {
    int lo, hi;
    GetScrollRange(frame, SB_VERT, &lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 100);
    // The call returns the previous position, 50, while the requested 500 is cut to the range's
    // end, 100.
    EXPECT_EQ(SetScrollPos(frame, SB_VERT, 500, TRUE), 50);
    EXPECT_EQ(GetScrollPos(frame, SB_VERT), 100);
    SetScrollRange(frame, SB_VERT, 0, 0, TRUE);  // an empty range hides the bar
    EXPECT_FALSE(GetWindowLong(frame, GWL_STYLE) & WS_VSCROLL);
    SetScrollRange(frame, SB_VERT, 0, 10, TRUE);
    EXPECT_TRUE(GetWindowLong(frame, GWL_STYLE) & WS_VSCROLL);
    // The empty range pulled the position down to 0, and widening the range again does not bring
    // the old one back.
    EXPECT_EQ(GetScrollPos(frame, SB_VERT), 0);
}

TEST_F(ScrollBarTest, ArrowsAndPageAreasSendTheirCodesAndEndScroll) {
    struct Case {
        int y;
        WPARAM code;
    };
    // Three pixels from an end is inside an arrow, and 25 is past the arrow but short of the thumb
    // in the middle. The thumb does not move between cases, because the frame never answers the
    // codes with SetScrollPos.
    const Case cases[] = {{top + 3, SB_LINEUP},
                          {bottom - 3, SB_LINEDOWN},
                          {top + 25, SB_PAGEUP},
                          {bottom - 25, SB_PAGEDOWN}};
    for (const Case& c : cases) {
        Rec().log.clear();
        Click(At(c.y));
        RunUntilIdle();
        std::vector<std::pair<WPARAM, int>> want{{c.code, 0}, {SB_ENDSCROLL, 0}};
        EXPECT_EQ(Codes(), want) << "at y " << c.y;
    }
}

TEST_F(ScrollBarTest, HoldingAnArrowRepeatsOnTheClock) {
    MouseDown(At(top + 3));
    int idle = 0;
    // The button is still down when RunUntilIdle starts, so time has to pass from inside this
    // callback. The first call moves the clock 400, past the longer wait before repeating begins;
    // the next two move it 50 each, and the fourth lets go.
    OnIdle([&] {
        ++idle;
        if (idle <= 3) {
            AdvanceClock(idle == 1 ? 400 : 50);
        } else {
            MouseUp(At(top + 3));
        }
        return true;
    });
    RunUntilIdle();
    auto codes = Codes();
    ASSERT_GE(codes.size(), 4u);
    EXPECT_EQ(codes.front().first, SB_LINEUP);
    EXPECT_EQ(codes.back().first, SB_ENDSCROLL);
    // One code for the press, one for each of the three clock steps, and the closing SB_ENDSCROLL.
    EXPECT_EQ(static_cast<int>(codes.size()), 1 + 3 + 1);
}

TEST_F(ScrollBarTest, DraggingTheThumbTracksAndEndsWithItsPosition) {
    // The thumb of position 50 sits in the middle of the track.
    int arrow = GetSystemMetrics(SM_CYVSCROLL), thumb = GetSystemMetrics(SM_CYVTHUMB);
    // This is how far the thumb's top can travel, so the thumb's own height is taken off too. With
    // a travel of 160, position 50 of 100 would put the top 80 below the arrow.
    int trackLen = (bottom - top) - 2 * arrow - thumb;
    int thumbTop = top + arrow + 50 * trackLen / 100;
    MouseDown(At(thumbTop + 2));
    // The thumb was gripped 2 pixels below its top, so the pointer must stop 2 below the arrow to
    // bring the top to the track's start, which is position 0.
    MouseMove(At(top + arrow + 2));  // to the top of the track
    MouseUp(At(top + arrow + 2));
    RunUntilIdle();
    auto codes = Codes();
    // Only a minimum is asked for, since a drag may report tracking more than once; the first and
    // the last two codes are fixed.
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes[0], (std::pair<WPARAM, int>{SB_THUMBTRACK, 0}));
    EXPECT_EQ(codes[codes.size() - 2], (std::pair<WPARAM, int>{SB_THUMBPOSITION, 0}));
    EXPECT_EQ(codes.back().first, SB_ENDSCROLL);
    EXPECT_EQ(GetScrollPos(frame, SB_VERT), 50);  // the program moves the thumb itself
}

}  // namespace
}  // namespace win16::test

namespace win16::test {
namespace {

TEST_F(ScrollBarTest, AScrollBarControlTellsItsParentAndNamesItself) {
    HWND ctl = CreateWindow("ScrollBar", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 10, 10, 17, 100,
                            frame, HMENU(DWORD{5}), HINSTANCE(), nullptr);
    ASSERT_TRUE(ctl);
    SetScrollRange(ctl, SB_CTL, 0, 10, FALSE);
    SetScrollPos(ctl, SB_CTL, 4, TRUE);
    EXPECT_EQ(GetScrollPos(ctl, SB_CTL), 4);
    RunUntilIdle();
    Rec().log.clear();
    Click(ClientPoint(ctl, 8, 95));  // the down arrow
    RunUntilIdle();
    std::vector<std::pair<WPARAM, WORD>> got;
    // The frame has a vertical bar of its own. The high word of lParam tells them apart, as it
    // carries the control's handle.
    for (const Logged& l : Rec().log)
        if (l.message == WM_VSCROLL && l.hwnd == frame)
            got.emplace_back(l.wParam, HIWORD(static_cast<DWORD>(l.lParam)));
    std::vector<std::pair<WPARAM, WORD>> want{{SB_LINEDOWN, static_cast<WORD>(ctl.value)},
                                              {SB_ENDSCROLL, static_cast<WORD>(ctl.value)}};
    EXPECT_EQ(got, want);
    // For SB_CTL the bar is the window itself, so hiding the bar hides the window.
    ShowScrollBar(ctl, SB_CTL, FALSE);
    EXPECT_FALSE(IsWindowVisible(ctl));
}

TEST_F(ScrollBarTest, AFocusedScrollBarControlScrollsByKey) {
    HWND ctl = CreateWindow("ScrollBar", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 10, 10, 17, 100,
                            frame, HMENU(DWORD{5}), HINSTANCE(), nullptr);
    ASSERT_TRUE(ctl);
    // This answer tells a dialog to leave the arrow keys to the control instead of moving the
    // focus.
    EXPECT_EQ(SendMessage(ctl, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
    SetFocus(ctl);
    RunUntilIdle();
    // On a vertical bar the left and right keys act like up and down, so two keys share each line
    // code.
    const struct {
        int key;
        WPARAM code;
    } cases[] = {{VK_UP, SB_LINEUP},      {VK_LEFT, SB_LINEUP},  {VK_DOWN, SB_LINEDOWN},
                 {VK_RIGHT, SB_LINEDOWN}, {VK_PRIOR, SB_PAGEUP}, {VK_NEXT, SB_PAGEDOWN},
                 {VK_HOME, SB_TOP},       {VK_END, SB_BOTTOM}};
    for (const auto& c : cases) {
        Rec().log.clear();
        KeyDown(c.key);
        KeyUp(c.key);
        RunUntilIdle();
        std::vector<WPARAM> got;
        for (const Logged& l : Rec().log)
            if (l.message == WM_VSCROLL && l.hwnd == frame)
                got.push_back(l.wParam);
        EXPECT_EQ(got, (std::vector<WPARAM>{c.code, SB_ENDSCROLL})) << "key " << c.key;
    }
    Rec().log.clear();
    // A key with no scrolling meaning must not send even a lone SB_ENDSCROLL.
    KeyDown('A');
    RunUntilIdle();
    for (const Logged& l : Rec().log)
        EXPECT_NE(l.message, WM_VSCROLL);
}

}  // namespace
}  // namespace win16::test
