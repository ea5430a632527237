// "BUTTON": what a click or the space bar does to each kind, the messages of the check state,
// and the notifications.
#include "dialog_fixture.h"

namespace win16::test {
namespace {

using win16::testing::Click;
using win16::testing::ClientPoint;
using win16::testing::Key;
using win16::testing::RunUntilIdle;

// Make builds a 100 by 20 child button whose id travels in the menu argument. ClickOn only queues
// the mouse input and then runs the message loop, so the click has taken full effect when it
// returns.
class Buttons : public DialogTest {
  protected:
    HWND Make(HWND parent, DWORD kind, int id = 10, int y = 10) {
        return CreateWindow("Button", "&Option", WS_CHILD | WS_VISIBLE | WS_TABSTOP | kind, 10, y,
                            100, 20, parent, HMENU(static_cast<DWORD>(id)), HINSTANCE(), nullptr);
    }
    void ClickOn(HWND b) {
        Click(ClientPoint(b, 50, 10));
        RunUntilIdle();
    }
};

TEST_F(Buttons, ClickAndSpaceActOnEachKind) {
    // The second check value is the state after both the mouse click and the space bar, not after
    // the key alone. BS_AUTO3STATE, for example, goes from 0 to 1 and then to 2, while an
    // automatic radio button stays at 1.
    struct Case {
        DWORD kind;
        LRESULT checkAfterOne;
        LRESULT checkAfterTwo;
        LRESULT code;
    } cases[] = {
        {BS_PUSHBUTTON, 0, 0, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
        {BS_DEFPUSHBUTTON, 0, 0, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
        {BS_CHECKBOX, 0, 0, DLGC_BUTTON},  // the program checks a plain one
        {BS_AUTOCHECKBOX, 1, 0, DLGC_BUTTON},
        {BS_3STATE, 0, 0, DLGC_BUTTON},
        {BS_AUTO3STATE, 1, 2, DLGC_BUTTON},
        {BS_RADIOBUTTON, 0, 0, DLGC_BUTTON | DLGC_RADIOBUTTON},
        {BS_AUTORADIOBUTTON, 1, 1, DLGC_BUTTON | DLGC_RADIOBUTTON},
        {BS_OWNERDRAW, 0, 0, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
    };
    for (const Case& c : cases) {
        HWND parent = Frame();
        HWND b = Make(parent, c.kind);
        Rec().log.clear();
        ClickOn(b);  // by mouse
        EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), c.checkAfterOne) << c.kind;
        // Keys go to the window with the focus.
        SetFocus(b);
        Key(VK_SPACE);  // by keyboard
        RunUntilIdle();
        EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), c.checkAfterTwo) << c.kind;
        // Both ways of pressing send BN_CLICKED for each kind, including those whose check state
        // does not change by itself.
        EXPECT_EQ(Commands(parent),
                  (std::vector<std::pair<int, WORD>>{{10, BN_CLICKED}, {10, BN_CLICKED}}))
            << c.kind;
        EXPECT_EQ(SendMessage(b, WM_GETDLGCODE, 0, 0), c.code) << c.kind;
        DestroyWindow(parent);
    }
}

TEST_F(Buttons, PressReleasedOutsideDoesNotClick) {
    HWND parent = Frame();
    HWND b = Make(parent, BS_AUTOCHECKBOX);
    Rec().log.clear();
    win16::testing::MouseDown(ClientPoint(b, 50, 10));
    RunUntilIdle();
    EXPECT_EQ(SendMessage(b, BM_GETSTATE, 0, 0) & 0x0004, 0x0004);  // highlighted while pressed
    // The button is 20 high, so y = 80 lies below it. Moving out before the release cancels the
    // press: no check, no notification, and the mouse capture is given up.
    win16::testing::MouseMove(ClientPoint(b, 50, 80));
    win16::testing::MouseUp(ClientPoint(b, 50, 80));
    RunUntilIdle();
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), 0);
    EXPECT_TRUE(Commands(parent).empty());
    EXPECT_EQ(GetCapture(), HWND());
}

TEST_F(Buttons, CheckStateMessages) {
    HWND parent = Frame();
    // A check box with two states turns a 2 into 1, while a three-state one keeps it. Push buttons
    // and group boxes have no check state and stay at 0.
    struct Case {
        DWORD kind;
        WPARAM set;
        LRESULT got;
    } cases[] = {
        {BS_CHECKBOX, 1, 1},    {BS_CHECKBOX, 2, 1},   {BS_3STATE, 2, 2},
        {BS_RADIOBUTTON, 1, 1}, {BS_PUSHBUTTON, 1, 0}, {BS_GROUPBOX, 1, 0},
    };
    for (const Case& c : cases) {
        HWND b = Make(parent, c.kind);
        SendMessage(b, BM_SETCHECK, c.set, 0);
        EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), c.got) << c.kind;
        // The two low bits of BM_GETSTATE repeat the check state; the higher ones tell of
        // highlight and focus.
        EXPECT_EQ(SendMessage(b, BM_GETSTATE, 0, 0) & 3, c.got) << c.kind;
        DestroyWindow(b);
    }
    HWND b = Make(parent, BS_PUSHBUTTON);
    SendMessage(b, BM_SETSTATE, TRUE, 0);
    // The whole state is compared, so this also shows that the button does not have the focus yet.
    EXPECT_EQ(SendMessage(b, BM_GETSTATE, 0, 0), 0x0004);
    SetFocus(b);
    SendMessage(b, BM_SETSTATE, FALSE, 0);
    // The highlight bit 0x0004 is cleared and the focus bit 0x0008 remains.
    EXPECT_EQ(SendMessage(b, BM_GETSTATE, 0, 0), 0x0008);
    // A checked radio button becomes its group's tab stop.
    HWND r = Make(parent, BS_RADIOBUTTON, 11);
    // Make always sets WS_TABSTOP, so it is removed first; otherwise the check below would prove
    // nothing.
    SetWindowLong(r, GWL_STYLE, GetWindowLong(r, GWL_STYLE) & ~static_cast<LONG>(WS_TABSTOP));
    SendMessage(r, BM_SETCHECK, 1, 0);
    EXPECT_TRUE(GetWindowLong(r, GWL_STYLE) & WS_TABSTOP);
}

TEST_F(Buttons, AutoRadioButtonsClearTheirGroupAndDoubleClicksAreTold) {
    HWND parent = Frame();
    // WS_GROUP starts a group that runs up to the next window with that style: A and B form one,
    // and C starts another.
    HWND a = CreateWindow("Button", "A", WS_CHILD | WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON, 10,
                          10, 80, 20, parent, HMENU(DWORD{1}), HINSTANCE(), nullptr);
    HWND b = CreateWindow("Button", "B", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 10, 40, 80, 20,
                          parent, HMENU(DWORD{2}), HINSTANCE(), nullptr);
    HWND other = CreateWindow("Button", "C", WS_CHILD | WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON,
                              10, 70, 80, 20, parent, HMENU(DWORD{3}), HINSTANCE(), nullptr);
    // Created windows go to the top: put them in creation order, as a dialog does.
    for (HWND h : {a, b, other})
        SetWindowPos(h, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // C is checked beforehand to show that clicks in the first group stop at its border.
    SendMessage(other, BM_SETCHECK, 1, 0);
    ClickOn(a);
    ClickOn(b);
    EXPECT_EQ(SendMessage(a, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(SendMessage(other, BM_GETCHECK, 0, 0), 1);  // another group
    Rec().log.clear();
    POINT p = ClientPoint(b, 40, 10);
    // Both clicks are queued at one point with no clock advance between them, so the second counts
    // as a double click and is told as BN_DOUBLECLICKED in place of a second BN_CLICKED.
    Click(p);
    Click(p);
    RunUntilIdle();
    EXPECT_EQ(Commands(parent),
              (std::vector<std::pair<int, WORD>>{{2, BN_CLICKED}, {2, BN_DOUBLECLICKED}}));
}

TEST_F(Buttons, OwnerDrawnButtonsAskTheirParent) {
    HWND parent = Frame();
    std::vector<DRAWITEMSTRUCT> draws;
    Rec().handler = [&](HWND, UINT m, WPARAM, LPARAM l, LRESULT& r) {
        if (m != WM_DRAWITEM)
            return false;
        // The structure is copied because the pointer in lParam is good only while the message is
        // being handled.
        draws.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(l));
        r = TRUE;
        return true;
    };
    HWND b = Make(parent, BS_OWNERDRAW, 12);
    UpdateWindow(b);
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws.back().CtlType, ODT_BUTTON);
    EXPECT_EQ(draws.back().CtlID, 12u);
    EXPECT_EQ(draws.back().hwndItem, b);
    SendMessage(b, BM_SETSTATE, TRUE, 0);
    // The state change draws at once, within SendMessage, so no UpdateWindow is needed before
    // looking.
    EXPECT_EQ(draws.back().itemState & ODS_SELECTED, ODS_SELECTED);
    EXPECT_EQ(draws.back().itemAction, ODA_SELECT);
}

TEST_F(Buttons, FontColourAndRedraw) {
    HWND parent = Frame();
    int colours = 0;
    HBRUSH mine = CreateSolidBrush(RGB(0, 255, 0));
    Rec().handler = [&](HWND, UINT m, WPARAM, LPARAM l, LRESULT& r) {
        if (m != WM_CTLCOLOR)
            return false;
        // The high word of lParam names the kind of control that asks, and the low word its
        // window.
        EXPECT_EQ(HIWORD(static_cast<DWORD>(l)), CTLCOLOR_BTN);
        ++colours;
        // The brush to paint the background with is returned as the message result, and the button
        // does not take it over: the test deletes it.
        r = static_cast<LRESULT>(mine.value);
        return true;
    };
    HWND b = Make(parent, BS_AUTOCHECKBOX);
    UpdateWindow(b);
    EXPECT_GT(colours, 0);
    // The top right corner lies clear of the check box and its text, so it shows the plain
    // background.
    EXPECT_EQ(win16::testing::ClientPixel(b, 99, 1), RGB(0, 255, 0));
    HFONT font = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    SendMessage(b, WM_SETFONT, font.value, FALSE);
    EXPECT_EQ(SendMessage(b, WM_GETFONT, 0, 0), static_cast<LRESULT>(font.value));
    // With redrawing off a change leaves the screen alone until it is on again.
    SendMessage(b, WM_SETREDRAW, FALSE, 0);
    SendMessage(b, BM_SETCHECK, 1, 0);
    RECT update;
    // The new check mark leaves no update region while redrawing is off; turning it on again marks
    // the button for painting.
    EXPECT_FALSE(GetUpdateRect(b, &update, FALSE));
    SendMessage(b, WM_SETREDRAW, TRUE, 0);
    EXPECT_TRUE(GetUpdateRect(b, &update, FALSE));
    // The button goes first, because it still uses the font that is deleted next.
    DestroyWindow(b);
    DeleteObject(font);
    DeleteObject(mine);
}

}  // namespace
}  // namespace win16::test
