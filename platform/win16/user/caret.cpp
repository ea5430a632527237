// The caret: one for the desktop, owned by a window, drawn by inverting its rectangle and
// blinking on the layer's clock.
#include "user/state.h"

namespace win16::user {

namespace {

struct Caret {
    HWND owner;
    int width = 0;
    int height = 0;
    POINT pos;
    int hideCount = 1;  // a new caret is hidden until ShowCaret
    bool drawn = false;
    bool paintHidden = false;
    DWORD lastToggle = 0;
    // Milliseconds between two toggles, so a full on and off cycle takes twice as long.
    WORD blinkTime = 500;
};

Caret& C() {
    static Caret c;
    return c;
}

// Inverting twice restores the pixels, so one routine both draws and erases. That holds only while
// position and size stay unchanged between the two calls; change them only after Erase().
void Invert() {
    Caret& c = C();
    Window* w = W(c.owner);
    if (!w)
        return;
    HDC dc = MakeWindowDC(*w, true, nullptr);
    PatBlt(dc, c.pos.x, c.pos.y, c.width, c.height, DSTINVERT);
    DeleteDC(dc);
    c.drawn = !c.drawn;
}

void Erase() {
    if (C().drawn)
        Invert();
}

bool Showing() {
    return C().owner && C().hideCount == 0 && !C().paintHidden;
}

// Restarting the blink period here gives a caret that has just appeared its full time on screen.
void DrawNow() {
    if (Showing() && !C().drawn) {
        Invert();
        C().lastToggle = Now();
    }
}

}  // namespace

// Blinks the caret when its time has come; called whenever the queue is looked at.
void TickCaret() {
    Caret& c = C();
    if (!Showing())
        return;
    DWORD now = Now();
    // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFF00 to 0x100 is 512 ms,
    // which is past a blink time of 500.
    if (now - c.lastToggle >= c.blinkTime) {
        Invert();
        c.lastToggle = now;
    }
}

std::optional<DWORD> NextCaretBlink() {
    if (!Showing())
        return std::nullopt;
    return C().lastToggle + C().blinkTime;
}

bool CaretIsDrawn() {
    return C().drawn;
}

// Painting over an inverted caret would spoil the next inversion, so it is erased first. A flag of
// its own keeps the program's hide count untouched.
void HideCaretForPaint(HWND hwnd) {
    if (C().owner != hwnd)
        return;
    Erase();
    C().paintHidden = true;
}

void ShowCaretAfterPaint(HWND hwnd) {
    if (C().owner != hwnd || !C().paintHidden)
        return;
    C().paintHidden = false;
    DrawNow();
}

void ResetCaret() {
    C() = Caret{};
}

void DestroyCaretOf(HWND hwnd) {
    if (C().owner == hwnd) {
        // With this cleared, the Erase() inside DestroyCaret() does nothing.
        C().drawn = false;  // the window's pixels go with it
        DestroyCaret();
    }
}

}  // namespace win16::user

using namespace win16::user;

BOOL CreateCaret(HWND hwnd, HBITMAP, int width, int height) {
    if (!IsWindow(hwnd))
        return FALSE;
    // The old caret must be erased while its owner, position and size are still known, before the
    // state is replaced.
    DestroyCaret();
    Caret& c = C();
    // The blink time belongs to the desktop, not to one caret, so it is carried over.
    WORD blink = c.blinkTime;
    c = Caret{};
    c.blinkTime = blink;
    c.owner = hwnd;
    c.width = width > 0 ? width : GetSystemMetrics(SM_CXBORDER);
    c.height = height > 0 ? height : GetSystemMetrics(SM_CYBORDER);
    return TRUE;
}

void DestroyCaret() {
    Erase();
    Caret& c = C();
    c.owner = HWND();
    c.hideCount = 1;
}

// Hides add up: two calls need two ShowCaret calls. A null window stands for whichever window owns
// the caret.
void HideCaret(HWND hwnd) {
    Caret& c = C();
    if (!c.owner || (hwnd && hwnd != c.owner))
        return;
    Erase();
    ++c.hideCount;
}

// A call at count 0 is ignored, so extra shows cannot be saved up against later hides.
void ShowCaret(HWND hwnd) {
    Caret& c = C();
    if (!c.owner || (hwnd && hwnd != c.owner) || c.hideCount == 0)
        return;
    if (--c.hideCount == 0)
        DrawNow();
}

void SetCaretPos(int x, int y) {
    Caret& c = C();
    if (!c.owner)
        return;
    bool wasDrawn = c.drawn;
    // The erase has to use the old position, so it comes before the assignment.
    Erase();
    c.pos = POINT{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
    // A caret in the dark half of its blink is also drawn at once, so it stays visible while it
    // moves.
    if (wasDrawn || Showing())
        DrawNow();
}

void GetCaretPos(LPPOINT point) {
    if (point)
        *point = C().pos;
}

void SetCaretBlinkTime(WORD milliseconds) {
    C().blinkTime = milliseconds ? milliseconds : 500;
}

WORD GetCaretBlinkTime() {
    return C().blinkTime;
}
