// Message boxes: the buttons of each type, the default button, Esc, modality, and their look.
#include "dialog_fixture.h"

namespace win16::test {
namespace {

using win16::testing::MessageBoxesShown;

// Opens message boxes on the headless desktop and checks which buttons they offer, what they
// return, what they disable and how they paint. MessageBox does not return until the box is
// answered, so the tests that inspect a live box first install an OnIdle callback, which examines
// the box and answers it from inside the call. The callback then removes itself with
// OnIdle(nullptr). One test instead queues its answers beforehand and reads back the record of
// what was asked.
class MessageBoxes : public DialogTest {};

// The buttons a box of each type shows, in order, by id.
std::vector<int> ButtonsShown(HWND box) {
    std::vector<int> ids;
    // The ids keep the order of ListOpenWindows, and the caller compares that order too. Testing
    // the parent and the class leaves out the box's other children and the buttons of other
    // windows.
    for (const auto& w : win16::testing::ListOpenWindows())
        if (w.parent == box && w.className == "Button")
            ids.push_back(w.id);
    return ids;
}

TEST_F(MessageBoxes, EachTypeShowsItsButtonsAndAnswersWithTheOneClicked) {
    // Three rows click a button other than the first, so a box that always answered with its first
    // button would fail.
    struct Case {
        UINT type;
        std::vector<int> buttons;
        int click;
    } cases[] = {
        {MB_OK, {IDOK}, IDOK},
        {MB_OKCANCEL, {IDOK, IDCANCEL}, IDCANCEL},
        {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}, IDIGNORE},
        {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}, IDNO},
        {MB_YESNO, {IDYES, IDNO}, IDYES},
        {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, IDRETRY},
    };
    HWND owner = Frame();
    for (const Case& c : cases) {
        // Filled inside the modal call and compared after it returns, so it has to live outside
        // the callback.
        std::vector<int> seen;
        win16::testing::OnIdle([&] {
            HWND box = GetActiveWindow();
            seen = ButtonsShown(box);
            EXPECT_FALSE(IsWindowEnabled(owner));
            win16::testing::ClickControl(box, c.click);
            // The callback holds seen and c by reference, so it must be gone before this round of
            // the loop ends.
            win16::testing::OnIdle(nullptr);
            return true;
        });
        EXPECT_EQ(MessageBox(owner, "Save changes?", "Korva", c.type | MB_ICONQUESTION), c.click);
        EXPECT_EQ(seen, c.buttons) << c.type;
        EXPECT_TRUE(IsWindowEnabled(owner));
    }
}

TEST_F(MessageBoxes, KeyboardDefaultButtonAndEsc) {
    struct Case {
        UINT type;
        // Either a virtual key or a capital letter, whose virtual key code equals its character
        // code.
        int key;
        int answer;
    } cases[] = {
        {MB_YESNO, VK_RETURN, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, VK_RETURN, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, VK_RETURN, IDCANCEL},
        {MB_OKCANCEL, VK_ESCAPE, IDCANCEL},
        {MB_OK, VK_ESCAPE, IDOK},  // OK alone answers Esc
        {MB_YESNO, 'N', IDNO},     // a mnemonic
    };
    for (const Case& c : cases) {
        // The key waits for the idle callback because the box does not exist before MessageBox is
        // called.
        win16::testing::OnIdle([&] {
            win16::testing::Key(c.key);
            win16::testing::OnIdle(nullptr);
            return true;
        });
        EXPECT_EQ(MessageBox(HWND(), "Text", "Caption", c.type), c.answer) << c.type;
    }
    // Esc does nothing in a Yes/No box: the box is still there until answered.
    int escapes = 0;
    // Runs on two idle turns. On the first, escapes is 0 and Esc is sent; on the next it is 1, the
    // box must still be found by its caption, and Y ends it.
    win16::testing::OnIdle([&] {
        if (escapes++ == 0)
            win16::testing::PressEscape();
        else {
            EXPECT_TRUE(win16::testing::FindTopWindow("Caption"));
            win16::testing::Key('Y');
            win16::testing::OnIdle(nullptr);
        }
        return true;
    });
    EXPECT_EQ(MessageBox(HWND(), "Text", "Caption", MB_YESNO), IDYES);
}

TEST_F(MessageBoxes, ScriptedAnswersAreRecorded) {
    // Answers are used in the order they were queued: the first box gets IDNO, the second IDOK. No
    // idle callback is needed.
    win16::testing::AnswerNextMessageBox(IDNO);
    win16::testing::AnswerNextMessageBox(IDOK);
    EXPECT_EQ(MessageBox(HWND(), "Replace the file?", "Save As", MB_YESNO | MB_ICONEXCLAMATION),
              IDNO);
    EXPECT_EQ(MessageBox(HWND(), "Done.", nullptr, MB_OK), IDOK);
    // Stops the test here on a wrong count, since the lines below index both entries.
    ASSERT_EQ(MessageBoxesShown().size(), 2u);
    EXPECT_EQ(MessageBoxesShown()[0].text, "Replace the file?");
    EXPECT_EQ(MessageBoxesShown()[0].caption, "Save As");
    EXPECT_EQ(MessageBoxesShown()[0].type, MB_YESNO | MB_ICONEXCLAMATION);
    EXPECT_EQ(MessageBoxesShown()[0].answer, IDNO);
    EXPECT_EQ(MessageBoxesShown()[1].caption, "Error");  // the caption of a null caption
}

TEST_F(MessageBoxes, SystemModalBoxDisablesEveryWindow) {
    HWND a = Frame(), b = Frame();
    // Window b does not own the box, so finding it disabled is what tells system modality from the
    // ordinary kind.
    win16::testing::OnIdle([&] {
        EXPECT_FALSE(IsWindowEnabled(a));
        EXPECT_FALSE(IsWindowEnabled(b));
        win16::testing::PressEnter();
        win16::testing::OnIdle(nullptr);
        return true;
    });
    EXPECT_EQ(MessageBox(a, "Disk full", "Korva", MB_OK | MB_SYSTEMMODAL | MB_ICONHAND), IDOK);
    EXPECT_TRUE(IsWindowEnabled(a));
    EXPECT_TRUE(IsWindowEnabled(b));
}

TEST_F(MessageBoxes, LooksLikeWindows30) {
    // Fixes the screen size from which the expected centre at the end, 320 by 240, is derived.
    win16::testing::ResetDesktop(640, 480);
    HWND owner = Frame();
    RECT boxRect{};
    win16::testing::OnIdle([&] {
        HWND box = GetActiveWindow();
        // Paints the box and then each child at once, so that the pixels read below are not those
        // of a window still waiting for WM_PAINT.
        UpdateWindow(box);
        for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            UpdateWindow(c);
        GetWindowRect(box, &boxRect);
        EXPECT_TRUE(win16::testing::SaveWindowPng(box, ::testing::TempDir() + "msgbox.png"));
        // The caption bar is the active caption colour; the face is white; the icon's red
        // stop sign stands at the left.
        RECT client;
        GetClientRect(box, &client);
        EXPECT_EQ(win16::testing::ClientPixel(box, 2, client.bottom - 3),
                  GetSysColor(COLOR_WINDOW));
        bool red = false;
        // Looks for one pure red pixel in the top left 60 by 48 pixels; both loop conditions test
        // red, so the search ends at the first hit.
        for (int y = 0; y < 48 && !red; ++y)
            for (int x = 0; x < 60 && !red; ++x)
                red = win16::testing::ClientPixel(box, x, y) == RGB(255, 0, 0);
        EXPECT_TRUE(red);
        win16::testing::PressEnter();
        win16::testing::OnIdle(nullptr);
        return true;
    });
    EXPECT_EQ(MessageBox(owner, "The drawing could not be saved.\nThe disk is full.", "Korva",
                         MB_OKCANCEL | MB_ICONHAND),
              IDOK);
    // Centred on the screen.
    EXPECT_NEAR((boxRect.left + boxRect.right) / 2, 320, 8);
    // The tolerance of 8 accepts a vertical midpoint from 232 to 248.
    EXPECT_NEAR((boxRect.top + boxRect.bottom) / 2, 240, 8);
}

}  // namespace
}  // namespace win16::test
