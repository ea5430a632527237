// Update regions, painting, erasing with the class brush, clipping and scrolling.
#include "fixture.h"

#include <cstdlib>

namespace win16::test {
namespace {

using namespace win16::testing;
using PaintTest = UserTest;

// Drives the window painting calls on test windows and checks the results as update rectangles,
// logged messages and pixels read back. Tests usually build windows with Frame and Child, then
// call RunUntilIdle so that pending paints are done before anything is changed or measured. Where
// a test must act on a message, it puts a lambda in Rec().handler: returning true makes r the
// answer, returning false leaves the message to the normal handling. Drawing goes through Fill, on
// a DC from GetDC or BeginPaint, so the same call shows different clipping depending on where the
// DC came from.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// The edges are half-open, so r and b are the first column and row left unpainted. RECT has 16-bit
// fields and brace initialisation refuses a narrowing int, hence the casts. The brush is never
// selected into the DC, so it can be deleted as soon as FillRect returns.
void Fill(HDC dc, int l, int t, int r, int b, COLORREF c) {
    HBRUSH brush = CreateSolidBrush(c);
    RECT rect{static_cast<std::int16_t>(l), static_cast<std::int16_t>(t),
              static_cast<std::int16_t>(r), static_cast<std::int16_t>(b)};
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

TEST_F(PaintTest, InvalidRectanglesMergeAndBeginPaintClearsThem) {
    HWND h = Frame();
    RunUntilIdle();
    std::vector<RECT> painted;
    // The lambda holds painted by reference and records rcPaint between BeginPaint and EndPaint.
    // BeginPaint is what empties the update region; without it the window would stay invalid and
    // WM_PAINT would keep coming.
    Rec().handler = [&](HWND hwnd, UINT m, WPARAM, LPARAM, LRESULT& r) {
        if (m != WM_PAINT)
            return false;
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        painted.push_back(ps.rcPaint);
        EndPaint(hwnd, &ps);
        r = 0;
        return true;
    };
    // The bounds take the smallest left and top and the largest right and bottom: a and b give
    // left 10, top 5, right 40, bottom 20. Neither rectangle contains the other, so a result equal
    // to either one would fail.
    RECT a{10, 10, 20, 20}, b{30, 5, 40, 15};
    InvalidateRect(h, &a, FALSE);
    InvalidateRect(h, &b, FALSE);
    RECT update;
    EXPECT_TRUE(GetUpdateRect(h, &update, FALSE));
    EXPECT_EQ(update, (RECT{10, 5, 40, 20}));
    RunUntilIdle();
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0], (RECT{10, 5, 40, 20}));
    EXPECT_FALSE(GetUpdateRect(h, &update, FALSE));
    RunUntilIdle();
    EXPECT_EQ(painted.size(), 1u);  // nothing left to paint

    // Validating before the queue runs cancels the paint, so the count stays at 1. A null
    // rectangle stands for the whole client area in both calls.
    InvalidateRect(h, nullptr, FALSE);
    ValidateRect(h, nullptr);
    RunUntilIdle();
    EXPECT_EQ(painted.size(), 1u);
    InvalidateRect(h, &a, FALSE);
    ValidateRect(h, &a);
    // With a null rectangle GetUpdateRect only answers whether anything is invalid.
    EXPECT_FALSE(GetUpdateRect(h, nullptr, FALSE));
    RECT outside{-50, -50, -10, -10};
    InvalidateRect(h, &outside, FALSE);  // clipped to the client area: nothing
    EXPECT_FALSE(GetUpdateRect(h, nullptr, FALSE));
}

// A few invalid rectangles stay apart (the paint is clipped to them); thousands of them before
// one paint become the rectangle around them instead of a region of thousands of pieces.
TEST_F(PaintTest, ManyInvalidRectanglesBecomeTheRectangleAroundThem) {
    HWND h = Frame();
    RunUntilIdle();
    RECT a{10, 10, 20, 20}, b{60, 60, 70, 70};
    InvalidateRect(h, &a, FALSE);
    InvalidateRect(h, &b, FALSE);
    // GetUpdateRgn copies into a region that must already exist, so an empty one is made first. It
    // is reused after the loop and belongs to the test, which deletes it at the end.
    HRGN update = CreateRectRgn(0, 0, 0, 0);
    GetUpdateRgn(h, update, FALSE);
    // (40, 40) lies between the pieces ending at 20 and starting at 60. It is inside their
    // bounding box but in neither piece, so it tells a two-piece region from a merged one.
    EXPECT_FALSE(PtInRegion(update, 40, 40)) << "two pieces stay apart";
    ValidateRect(h, nullptr);
    // The dots are 2 by 2 on a grid of 4, 50 to a row and 40 rows. No messages run inside the
    // loop, so no paint can empty the region halfway.
    for (int i = 0; i < 2000; ++i) {
        const auto x = static_cast<std::int16_t>(4 * (i % 50));
        const auto y = static_cast<std::int16_t>(4 * (i / 50));
        RECT dot{x, y, static_cast<std::int16_t>(x + 2), static_cast<std::int16_t>(y + 2)};
        InvalidateRect(h, &dot, FALSE);
    }
    GetUpdateRgn(h, update, FALSE);
    // (3, 3) falls in the gap after the first dot, which covers 0 and 1, and before the next at 4.
    // It can only be in the region once the dots have been replaced by their bounds.
    EXPECT_TRUE(PtInRegion(update, 3, 3));
    RECT box{};
    EXPECT_TRUE(GetUpdateRect(h, &box, FALSE));
    // The last column starts at 4 * 49 = 196 and the last row at 4 * 39 = 156; adding the dot size
    // of 2 gives 198 and 158.
    EXPECT_EQ(box, (RECT{0, 0, 198, 158}));
    DeleteObject(update);
}

TEST_F(PaintTest, BeginPaintErasesWithTheClassBrushAndDrawsOnlyInTheUpdate) {
    HWND h = Frame();
    RunUntilIdle();
    EXPECT_EQ(ClientPixel(h, 5, 5), kWhite);  // COLOR_WINDOW + 1
    HDC dc = GetDC(h);
    // Red laid down outside any paint serves as a marker: where it survives the later paint,
    // neither the erase nor the blue fill reached.
    Fill(dc, 0, 0, 100, 100, kRed);
    ReleaseDC(h, dc);
    EXPECT_EQ(ClientPixel(h, 50, 50), kRed);
    bool erased = false;
    Rec().handler = [&](HWND hwnd, UINT m, WPARAM, LPARAM, LRESULT& r) {
        if (m != WM_PAINT)
            return false;
        PAINTSTRUCT ps;
        HDC pdc = BeginPaint(hwnd, &ps);
        // fErase is nonzero when the background still needs erasing, so zero here means BeginPaint
        // already had it done through WM_ERASEBKGND.
        erased = !ps.fErase;
        Fill(pdc, 0, 0, 100, 100, kBlue);  // clipped to the update
        EndPaint(hwnd, &ps);
        r = 0;
        return true;
    };
    // Only 10 to 20 is invalid, while the handler fills 0 to 100. (15, 15) must therefore turn
    // blue and (50, 50) stay red.
    RECT part{10, 10, 20, 20};
    InvalidateRect(h, &part, TRUE);
    RunUntilIdle();
    EXPECT_TRUE(erased);
    EXPECT_EQ(ClientPixel(h, 15, 15), kBlue);
    EXPECT_EQ(ClientPixel(h, 50, 50), kRed);
    // The log is not cleared after creation, so this counts the erase of the first paint as well
    // as the one for the invalidated part.
    EXPECT_EQ(Rec().Count(WM_ERASEBKGND), 2);
}

TEST_F(PaintTest, ChildrenAndSiblingsClipWhereTheStylesAsk) {
    HWND parent = Frame(WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN);
    // In the parent, a covers 10 to 50 and b covers 30 to 70, so they overlap from 30 to 50. b is
    // created later and so lies on top.
    HWND a = Child(parent, 1, 10, 10, 40, 40, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
    HWND b = Child(parent, 2, 30, 30, 40, 40, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
    RunUntilIdle();
    HDC dc = GetDC(parent);
    Fill(dc, 0, 0, 200, 150, kRed);
    ReleaseDC(parent, dc);
    EXPECT_EQ(ClientPixel(parent, 5, 5), kRed);
    EXPECT_EQ(ClientPixel(a, 5, 5), kWhite);  // children are left out
    dc = GetDC(a);
    Fill(dc, 0, 0, 40, 40, kBlue);
    ReleaseDC(a, dc);
    EXPECT_EQ(ClientPixel(a, 5, 5), kBlue);
    // (35, 35) in a is (45, 45) in the parent, which is (15, 15) in b. WS_CLIPSIBLINGS on a keeps
    // its blue out of there, though the fill spans the whole of a.
    EXPECT_EQ(ClientPixel(a, 35, 35), kWhite);  // b lies above a there
    EXPECT_EQ(ClientPixel(b, 5, 5), kWhite);
}

// Children placed to reach past the client area (as a frame's rulers are) are cut at its edge:
// the scroll bars and the border beyond stay the frame's after every move, resize, maximise and
// restore.
TEST_F(PaintTest, ChildrenReachingPastTheClientAreaLeaveTheFrameAlone) {
    // The class has a red background and DefWindowProc as its procedure, so erasing alone paints
    // these children, and any red found outside the client area must come from them.
    WNDCLASS red{};
    red.lpfnWndProc = DefWindowProc;
    red.hbrBackground = CreateSolidBrush(kRed);
    red.lpszClassName = "RedChild";
    ASSERT_NE(RegisterClass(&red), 0);
    HWND h = Frame(WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL | WS_VISIBLE);
    SetScrollRange(h, SB_VERT, 0, 100, FALSE);
    SetScrollRange(h, SB_HORZ, 0, 100, TRUE);
    // Sized from the client area at each WM_SIZE: a bar along the top as wide as the client
    // area but starting 40 pixels in, and one down the left as tall but starting 30 down.
    HWND top = Child(h, 1, 0, 0, 10, 10, WS_CHILD | WS_VISIBLE, "RedChild");
    HWND left = Child(h, 2, 0, 0, 10, 10, WS_CHILD | WS_VISIBLE, "RedChild");
    // WM_SIZE carries the client width and height in the low and high words of l. With a width of
    // 200 the top bar would span 40 to 240, 40 pixels too far. Returning false lets the message go
    // on to its normal handling.
    Rec().handler = [&](HWND hwnd, UINT m, WPARAM, LPARAM l, LRESULT&) {
        if (hwnd == h && m == WM_SIZE) {
            MoveWindow(top, 40, 0, LOWORD(l), 30, TRUE);
            MoveWindow(left, 0, 30, 30, HIWORD(l), TRUE);
        }
        return false;
    };
    // Counts red pixels in the two strips just outside the client area. Each strip runs 40 pixels
    // from the client origin, which takes in the 30-pixel thickness of the bar that overruns
    // there. Pending paints are run first, since a stray one could still draw over the frame.
    auto expectFrameIntact = [&](const char* step) {
        SCOPED_TRACE(step);
        RunUntilIdle();
        RECT wr, cr;
        GetWindowRect(h, &wr);
        GetClientRect(h, &cr);
        POINT o{0, 0};
        ClientToScreen(h, &o);
        int reds = 0;
        // The vertical bar with its up arrow, the horizontal bar and the bottom border.
        for (int x = o.x + cr.right; x < wr.right; ++x)
            for (int y = o.y; y < o.y + 40; ++y)
                reds += ScreenPixel(x, y) == kRed;
        for (int y = o.y + cr.bottom; y < wr.bottom; ++y)
            for (int x = o.x; x < o.x + 40; ++x)
                reds += ScreenPixel(x, y) == kRed;
        EXPECT_EQ(reds, 0);
        // Without these two checks the step would also pass if the children had not been drawn at
        // all.
        EXPECT_EQ(ClientPixel(top, 5, 5), kRed);
        EXPECT_EQ(ClientPixel(left, 5, 5), kRed);
    };
    expectFrameIntact("created");
    // The size sent is zero, so the handler makes the top bar 0 wide and the left bar 0 tall. The
    // two moves below then give them the real client size.
    SendMessage(h, WM_SIZE, SIZENORMAL, MAKELPARAM(0, 0));  // the first layout
    RECT cr;
    GetClientRect(h, &cr);
    MoveWindow(top, 40, 0, cr.right, 30, TRUE);
    MoveWindow(left, 0, 30, 30, cr.bottom, TRUE);
    expectFrameIntact("laid out");
    // From here on the children are laid out by the handler alone, through the WM_SIZE that each
    // change of the frame's size brings.
    MoveWindow(h, 30, 30, 260, 180, TRUE);
    expectFrameIntact("smaller");
    MoveWindow(h, 10, 10, 400, 300, TRUE);
    expectFrameIntact("larger");
    ShowWindow(h, SW_MAXIMIZE);
    expectFrameIntact("maximised");
    ShowWindow(h, SW_RESTORE);
    expectFrameIntact("restored");
    // The lambda refers to h, top and left on this stack frame, so it must be gone before the test
    // returns and later messages arrive.
    Rec().handler = nullptr;
}

TEST_F(PaintTest, ScrollWindowMovesThePixelsAndInvalidatesWhatItUncovers) {
    HWND h = Frame();
    RunUntilIdle();
    HDC dc = GetDC(h);
    Fill(dc, 0, 0, 10, 10, kRed);
    ReleaseDC(h, dc);
    HWND child = Child(h, 1, 100, 100, 10, 10);
    RunUntilIdle();
    // The red square moves from 0..10 to 20..30 across and 5..15 down, so (25, 10) turns red.
    ScrollWindow(h, 20, 5, nullptr, nullptr);
    EXPECT_EQ(ClientPixel(h, 25, 10), kRed);
    RECT update;
    ASSERT_TRUE(GetUpdateRect(h, &update, FALSE));
    RECT client;
    GetClientRect(h, &client);
    // The strip uncovered is 20 wide on the left and 5 high along the top. Together they touch all
    // four client edges, so their bounds equal the whole client area.
    EXPECT_EQ(update, client);  // the uncovered L-shape's bounds
    RECT cr;
    GetWindowRect(child, &cr);
    POINT at{cr.left, cr.top};
    ScreenToClient(h, &at);
    EXPECT_EQ(at, (POINT{120, 105}));  // children move too
    // The first scroll's update must go, or it would be merged into the one measured next.
    ValidateRect(h, nullptr);
    RECT area{0, 0, 50, 50};
    // Rows 10 to 50 of the area move up by 10, which leaves rows 40 to 50 to be repainted. The
    // same rectangle is passed as scroll area and clip.
    ScrollWindow(h, 0, -10, &area, &area);
    ASSERT_TRUE(GetUpdateRect(h, &update, FALSE));
    EXPECT_EQ(update, (RECT{0, 40, 50, 50}));
}

TEST_F(PaintTest, GetDCGivesADefaultStateEachTime) {
    HWND h = Frame();
    RunUntilIdle();
    HDC dc = GetDC(h);
    // Both settings differ from the defaults checked below, so a DC handed out again with its old
    // state would show.
    SetTextColor(dc, kRed);
    SetMapMode(dc, MM_ANISOTROPIC);
    ReleaseDC(h, dc);
    dc = GetDC(h);
    EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
    EXPECT_EQ(GetMapMode(dc), MM_TEXT);
    EXPECT_EQ(ReleaseDC(h, dc), 1);
    // The DC has already been given back, so a second release reports 0.
    EXPECT_EQ(ReleaseDC(h, dc), 0);
}

TEST_F(PaintTest, UncoveringAWindowRepaintsWhatWasUnderIt) {
    HWND under = Frame();
    HWND over = CreateWindow("Rec", "Over", WS_POPUP | WS_VISIBLE | WS_BORDER, 60, 60, 100, 100,
                             HWND(), HMENU(), HINSTANCE(), nullptr);
    RunUntilIdle();
    // Creation has already logged paints for the lower window, so the log is emptied to count only
    // the one caused by uncovering it.
    Rec().log.clear();
    DestroyWindow(over);
    RunUntilIdle();
    EXPECT_EQ(Rec().Count(WM_PAINT, under), 1);
    // The popup covered 60 to 160 in both directions, so (100, 100) was under it.
    EXPECT_EQ(ScreenPixel(100, 100), kWhite);
}

TEST_F(PaintTest, TheCaretBlinksOnTheClockAndHidesWhilePainting) {
    HWND h = Frame();
    RunUntilIdle();
    ASSERT_TRUE(CreateCaret(h, HBITMAP(), 2, 16));
    SetCaretPos(10, 10);
    EXPECT_FALSE(CaretVisible());  // hidden until shown
    ShowCaret(h);
    EXPECT_TRUE(CaretVisible());
    // The caret is 2 wide and 16 high with its corner at (10, 10), so this pixel is its top left
    // one. It is drawn by inverting what is below.
    COLORREF on = ClientPixel(h, 10, 10);
    EXPECT_EQ(on, RGB(0, 0, 0));  // white inverted
    // Moving the clock by one blink time flips the caret once; RunUntilIdle then lets the change
    // take effect. The second round brings it back, which the paint check after it needs.
    AdvanceClock(GetCaretBlinkTime());
    RunUntilIdle();
    EXPECT_FALSE(CaretVisible());
    EXPECT_EQ(ClientPixel(h, 10, 10), kWhite);
    AdvanceClock(GetCaretBlinkTime());
    RunUntilIdle();
    EXPECT_TRUE(CaretVisible());
    InvalidateRect(h, nullptr, TRUE);
    RunUntilIdle();  // painting erases under the caret, which comes back after
    EXPECT_TRUE(CaretVisible());
    EXPECT_EQ(ClientPixel(h, 10, 10), RGB(0, 0, 0));
    HideCaret(h);
    // The white must be back without running the queue, so hiding restores the pixels at once.
    EXPECT_EQ(ClientPixel(h, 10, 10), kWhite);
    DestroyCaret();
    EXPECT_FALSE(CaretVisible());
}

TEST_F(PaintTest, AFrameWithMenuCaptionAndScrollBarsLooksLikeWindows) {
    // The bar is handed to CreateWindow as the window's menu and goes with the window, so the test
    // does not destroy it.
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 1, "&New\tCtrl+N");
    AppendMenu(bar, MF_POPUP, PopupItem(file), "&File");
    AppendMenu(bar, MF_STRING, 2, "&Edit");
    AppendMenu(bar, MF_STRING | MF_GRAYED, 3, "&View");
    HWND h = CreateWindow("Rec", "Korva - PLAN.KRV",
                          WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL | WS_VISIBLE, 40, 30, 360,
                          260, HWND(), bar, HINSTANCE(), nullptr);
    SetScrollRange(h, SB_VERT, 0, 100, FALSE);
    SetScrollPos(h, SB_VERT, 30, TRUE);
    SetScrollRange(h, SB_HORZ, 0, 100, TRUE);
    RunUntilIdle();
    RECT wr;
    GetWindowRect(h, &wr);
    // The active caption is dark blue and its text white; the frame black outside.
    EXPECT_EQ(ScreenPixel(wr.left, wr.top), RGB(0, 0, 0));
    EXPECT_EQ(ScreenPixel(wr.left + 100, wr.top + 5), RGB(0, 0, 128));
    EXPECT_EQ(ScreenPixel(wr.left + 2, wr.top + 50), GetSysColor(COLOR_ACTIVEBORDER));
    // The scan leaves out 30 pixels on the left and 40 on the right, away from the boxes at the
    // caption's ends. More than 20 white pixels are enough, so the exact shape of the letters does
    // not matter.
    int captionText = 0;
    for (int x = wr.left + 30; x < wr.right - 40; ++x)
        for (int y = wr.top + 4; y < wr.top + 20; ++y)
            if (ScreenPixel(x, y) == RGB(255, 255, 255))
                ++captionText;
    EXPECT_GT(captionText, 20);
    // With the variable set, the picture is kept in that directory. Otherwise it goes to the
    // current directory and is removed at the end. The null check is needed because a std::string
    // cannot be built from a null pointer.
    const char* dir = std::getenv("KORVA_SCREENSHOT_DIR");
    std::string path = std::string(dir ? dir : ".") + "/user_frame.png";
    EXPECT_TRUE(SaveWindowPng(h, path));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    unsigned char sig[8] = {};
    EXPECT_EQ(std::fread(sig, 1, 8, f), 8u);
    std::fclose(f);
    // A PNG signature holds the letters PNG from its second byte, so index 1 must be P.
    EXPECT_EQ(sig[1], 'P');
    if (!dir)
        std::remove(path.c_str());
}

}  // namespace
}  // namespace win16::test
