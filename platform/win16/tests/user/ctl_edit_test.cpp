// "EDIT": typing, selection, the EM_ messages, the styles and the notifications.
#include "dialog_fixture.h"

#include <cstring>

namespace win16::test {
namespace {

using win16::testing::Key;
using win16::testing::KeyDown;
using win16::testing::KeyUp;
using win16::testing::RunUntilIdle;
using win16::testing::TypeText;

// Each test builds its edit through Make, drives it with keys or messages, then checks the text,
// the selection and the notification codes. Codes reads the frame of the latest Make, so after a
// second Make it no longer reports on the first edit.
class Edits : public DialogTest {
  protected:
    // Puts a new edit with id 20 in a new frame and returns it focused, with an empty log. An
    // earlier frame stays alive unless the test destroys it.
    HWND Make(DWORD style, LPCSTR text = "", int width = 200, int height = 24) {
        parent_ = Frame();
        HWND e = CreateWindow("Edit", text, WS_CHILD | WS_VISIBLE | WS_BORDER | style, 10, 10,
                              width, height, parent_, HMENU(DWORD{20}), HINSTANCE(), nullptr);
        // Typed keys go to the focused window, so the edit must have the focus first. The log is
        // cleared after the queue has run, or the focus notification would turn up in the codes a
        // test compares.
        SetFocus(e);
        RunUntilIdle();
        Rec().log.clear();
        return e;
    }
    // Keeps the order of arrival, so tests can compare whole sequences, and drops the control id.
    std::vector<WORD> Codes() const {
        std::vector<WORD> out;
        for (auto& c : Commands(parent_))
            out.push_back(c.second);
        return out;
    }
    // EM_GETSEL packs the start in the low word and the end in the high word. Equal halves mean a
    // bare caret with nothing selected.
    static std::pair<int, int> Sel(HWND e) {
        auto r = static_cast<DWORD>(SendMessage(e, EM_GETSEL, 0, 0));
        return {LOWORD(r), HIWORD(r)};
    }
    // Set by Make, so Codes has a meaning only after it.
    HWND parent_;
};

// Runs a table of keystrokes against a starting text and selection. For "hello" with 1 to 4
// selected, X replaces "ell", which leaves "hxo" and the caret at 2.
TEST_F(Edits, KeysEditTheText) {
    struct Case {
        const char* start;
        // Character offsets, the end not included; equal values place the caret without selecting.
        int selFrom, selTo;
        std::vector<int> keys;  // virtual keys; letters type themselves
        bool shift;
        const char* text;
        int caret;
    } cases[] = {
        {"", 0, 0, {'A', 'B'}, false, "ab", 2},
        {"hello", 5, 5, {VK_BACK}, false, "hell", 4},
        {"hello", 0, 0, {VK_DELETE}, false, "ello", 0},
        {"hello", 1, 4, {'X'}, false, "hxo", 2},
        {"hello", 1, 4, {VK_BACK}, false, "ho", 1},
        {"hello", 5, 5, {VK_HOME, 'X'}, false, "xhello", 1},
        {"hello", 0, 0, {VK_END, VK_LEFT, 'X'}, false, "hellxo", 5},
    };
    for (const Case& c : cases) {
        HWND e = Make(ES_AUTOHSCROLL, c.start);
        // The 16-bit form of the message carries both ends in lParam, the start in the low word.
        SendMessage(e, EM_SETSEL, 0, MAKELPARAM(c.selFrom, c.selTo));
        for (int k : c.keys)
            Key(k);
        RunUntilIdle();
        EXPECT_EQ(Text(e), c.text) << c.start;
        // Both ends must equal the caret, which also proves that no selection is left after the
        // edit.
        EXPECT_EQ(Sel(e), std::make_pair(c.caret, c.caret)) << c.start;
        // The edit is a child and goes with its frame, so the next case starts with a new pair.
        DestroyWindow(parent_);
    }
}

// Extends a selection by keyboard, then by dragging, then by double click, on one edit whose state
// carries over between the steps.
TEST_F(Edits, ShiftKeysAndTheMouseSelect) {
    HWND e = Make(ES_AUTOHSCROLL, "drawing");
    SendMessage(e, EM_SETSEL, 0, MAKELPARAM(2, 2));
    KeyDown(VK_SHIFT);
    Key(VK_RIGHT);
    Key(VK_RIGHT);
    KeyUp(VK_SHIFT);
    RunUntilIdle();
    EXPECT_EQ(Sel(e), std::make_pair(2, 4));
    // The anchor is still 2 from the first step, so Home moves the other end from 4 to 0 and the
    // result is 0 to 2, not 0 to 4.
    KeyDown(VK_SHIFT);
    Key(VK_HOME);
    KeyUp(VK_SHIFT);
    RunUntilIdle();
    EXPECT_EQ(Sel(e), std::make_pair(0, 2));
    // A drag from the left edge to the far right selects everything.
    win16::testing::MouseDown(win16::testing::ClientPoint(e, 0, 10));
    // 190 lies inside the 200 wide control but beyond the seven letters, so the selection ends at
    // the text's end.
    win16::testing::MouseMove(win16::testing::ClientPoint(e, 190, 10));
    win16::testing::MouseUp(win16::testing::ClientPoint(e, 190, 10));
    RunUntilIdle();
    EXPECT_EQ(Sel(e), std::make_pair(0, 7));
    // A double click selects the word.
    SetWindowText(e, "two words");
    POINT p = win16::testing::ClientPoint(e, 4, 10);
    // Two clicks at one point, with no queue run between them, make the double click. The point is
    // over "two", and the space after it stays out of the selection.
    win16::testing::Click(p);
    win16::testing::Click(p);
    RunUntilIdle();
    EXPECT_EQ(Sel(e), std::make_pair(0, 3));
}

TEST_F(Edits, NotificationsAndTheLimit) {
    HWND e = Make(ES_AUTOHSCROLL);
    TypeText("a");
    RunUntilIdle();
    EXPECT_EQ(Codes(), (std::vector<WORD>{EN_UPDATE, EN_CHANGE}));
    Rec().log.clear();
    // The limit counts the text already there: with "a" present, 3 leaves room for b and c, and d
    // is refused.
    SendMessage(e, EM_LIMITTEXT, 3, 0);
    TypeText("bcd");
    RunUntilIdle();
    EXPECT_EQ(Text(e), "abc");
    // Two accepted letters give a pair of codes each; the refused one gives EN_MAXTEXT alone.
    EXPECT_EQ(Codes(), (std::vector<WORD>{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE, EN_MAXTEXT}));
    Rec().log.clear();
    SendMessage(e, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("xyz"));  // cut to the limit
    EXPECT_EQ(Text(e), "abc");
    // The text is already full, so nothing is inserted and neither EN_UPDATE nor EN_CHANGE comes.
    EXPECT_EQ(Codes(), (std::vector<WORD>{EN_MAXTEXT}));
    Rec().log.clear();
    SetFocus(parent_);
    SetFocus(e);
    EXPECT_EQ(Codes(), (std::vector<WORD>{EN_KILLFOCUS, EN_SETFOCUS}));
    // Without ES_AUTOHSCROLL a single line takes no more than shows.
    HWND narrow = Make(0, "", 30);
    // Make has moved the focus to the narrow edit, so the letters land there.
    TypeText("abcdefghijklmnop");
    RunUntilIdle();
    // How many letters fit in 30 pixels depends on the font, so the test only asks that some of
    // the 16 were taken and some refused.
    EXPECT_LT(GetWindowTextLength(narrow), 16);
    EXPECT_GT(GetWindowTextLength(narrow), 0);
    EXPECT_EQ(Codes().back(), EN_MAXTEXT);
}

TEST_F(Edits, ModifyUndoAndClear) {
    HWND e = Make(ES_AUTOHSCROLL, "plan");
    // Text given at creation counts neither as a modification nor as something to undo.
    EXPECT_FALSE(SendMessage(e, EM_GETMODIFY, 0, 0));
    EXPECT_FALSE(SendMessage(e, EM_CANUNDO, 0, 0));
    // An end of 0xFFFF reaches past the text and selects it all, so the typing replaces "plan"
    // instead of adding to it.
    SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    TypeText("map");
    RunUntilIdle();
    EXPECT_TRUE(SendMessage(e, EM_GETMODIFY, 0, 0));
    SendMessage(e, EM_SETMODIFY, FALSE, 0);
    EXPECT_FALSE(SendMessage(e, EM_GETMODIFY, 0, 0));
    // Selects the "m" alone, which WM_CLEAR then deletes without needing the clipboard.
    SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0, 1));
    SendMessage(e, WM_CLEAR, 0, 0);
    EXPECT_EQ(Text(e), "ap");
    EXPECT_TRUE(SendMessage(e, EM_UNDO, 0, 0));
    EXPECT_EQ(Text(e), "map");
    SendMessage(e, WM_UNDO, 0, 0);  // undoing the undo
    EXPECT_EQ(Text(e), "ap");
    SetWindowText(e, "fresh");  // new text forgets undo and modification
    EXPECT_FALSE(SendMessage(e, EM_CANUNDO, 0, 0));
    EXPECT_FALSE(SendMessage(e, EM_GETMODIFY, 0, 0));
}

TEST_F(Edits, CaseAndPasswordStyles) {
    HWND up = Make(ES_AUTOHSCROLL | ES_UPPERCASE);
    TypeText("Plan 9");
    RunUntilIdle();
    EXPECT_EQ(Text(up), "PLAN 9");
    HWND low = Make(ES_AUTOHSCROLL | ES_LOWERCASE);
    TypeText("Plan");
    RunUntilIdle();
    EXPECT_EQ(Text(low), "plan");
    // A password shows stars but keeps its text.
    HWND pw = Make(ES_AUTOHSCROLL | ES_PASSWORD, "secret");
    UpdateWindow(pw);
    EXPECT_EQ(Text(pw), "secret");
    HWND plain = Make(ES_AUTOHSCROLL, "******");
    UpdateWindow(plain);
    // The plain edit holds as many stars as "secret" has letters, so both must draw alike. The
    // check samples one row, y 8, across 60 columns.
    for (int x = 0; x < 60; ++x)
        EXPECT_EQ(win16::testing::ClientPixel(pw, x, 8), win16::testing::ClientPixel(plain, x, 8));
}

TEST_F(Edits, MultiLineLines) {
    HWND e = Make(ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_VSCROLL, "", 200, 80);
    // A typed carriage return is stored as a CR LF pair, and both characters count in the offsets
    // below.
    TypeText("one\rtwo\rthree");
    RunUntilIdle();
    EXPECT_EQ(Text(e), "one\r\ntwo\r\nthree");
    EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 1, 0), 5);
    EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 2, 0), 10);
    EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 3, 0), -1);
    EXPECT_EQ(SendMessage(e, EM_LINEINDEX, static_cast<WPARAM>(-1), 0), 10);  // the caret's
    EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, 6, 0), 1);
    // The argument is a character offset, not a line number: 6 is inside "two", whose length
    // leaves out the line end.
    EXPECT_EQ(SendMessage(e, EM_LINELENGTH, 6, 0), 3);
    char line[16] = {};
    // EM_GETLINE takes the buffer size from the buffer's first word. Setting the low byte to 16
    // over a zeroed array makes that word 16.
    line[0] = sizeof line;
    EXPECT_EQ(SendMessage(e, EM_GETLINE, 2, reinterpret_cast<LPARAM>(line)), 5);
    // The copied line need not end in a null, so the string is built from the returned length.
    EXPECT_EQ(std::string(line, 5), "three");
    // Up moves to the line above; Backspace at a line's start joins it to the one before.
    Key(VK_UP);
    // Home brings the caret to offset 5, the start of "two"; Backspace there must remove both CR
    // and LF.
    Key(VK_HOME);
    Key(VK_BACK);
    RunUntilIdle();
    EXPECT_EQ(Text(e), "onetwo\r\nthree");
    EXPECT_EQ(SendMessage(e, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS, DLGC_WANTALLKEYS);
    // Without ES_AUTOHSCROLL long lines wrap at the width.
    HWND wrap = Make(ES_MULTILINE, "", 80, 100);
    SetWindowText(wrap, "alpha beta gamma delta epsilon");
    const char* words = "alpha beta gamma delta epsilon";
    ASSERT_GT(SendMessage(wrap, EM_GETLINECOUNT, 0, 0), 1);
    LRESULT second = SendMessage(wrap, EM_LINEINDEX, 1, 0);
    EXPECT_EQ(words[second - 1], ' ');  // broken after a word
    // The text holds up to 32766 characters.
    std::string big(40000, 'x');
    SetWindowText(wrap, big.c_str());
    EXPECT_EQ(GetWindowTextLength(wrap), 32766);
}

}  // namespace
}  // namespace win16::test

namespace win16::test {
namespace {

TEST_F(Edits, CutCopyAndPasteGoThroughTheClipboard) {
    HWND e = Make(ES_AUTOHSCROLL, "Korva plan");
    // Offsets 0 to 5 cover "Korva" and leave the space behind.
    SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0, 5));
    SendMessage(e, WM_COPY, 0, 0);
    ASSERT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    ASSERT_TRUE(OpenClipboard(HWND()));
    auto* text = static_cast<const char*>(GlobalLock(HGLOBAL(GetClipboardData(CF_TEXT))));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "Korva");
    // The clipboard owns the block, so the test unlocks it but does not free it.
    GlobalUnlock(HGLOBAL(GetClipboardData(CF_TEXT)));
    CloseClipboard();
    // Shift+Del cuts; Shift+Ins pastes at the caret.
    win16::testing::KeyDown(VK_SHIFT);
    // Copying left 0 to 5 selected, so the cut takes the same word again.
    Key(VK_DELETE);
    win16::testing::KeyUp(VK_SHIFT);
    RunUntilIdle();
    EXPECT_EQ(Text(e), " plan");
    Key(VK_END);
    win16::testing::KeyDown(VK_SHIFT);
    Key(VK_INSERT);
    win16::testing::KeyUp(VK_SHIFT);
    RunUntilIdle();
    EXPECT_EQ(Text(e), " planKorva");
    // A single line takes only the first line of what is pasted.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 12);
    // Ten characters and the closing null make 11 bytes, within the 12 allocated.
    std::memcpy(GlobalLock(block), "two\r\nlines", 11);
    GlobalUnlock(block);
    ASSERT_TRUE(OpenClipboard(HWND()));
    EmptyClipboard();
    // A successful call hands the block to the clipboard, so it is not freed here. The clipboard
    // is closed before WM_PASTE so that the edit can open it.
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
    SetWindowText(e, "");
    SendMessage(e, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(e), "two");
    // A password field never gives its text away.
    HWND pw = Make(ES_AUTOHSCROLL | ES_PASSWORD, "secret");
    SendMessage(pw, EM_SETSEL, 0, MAKELPARAM(0, 6));
    // The cut must leave both the field and the clipboard alone, so the block pasted before is
    // still there below.
    SendMessage(pw, WM_CUT, 0, 0);
    EXPECT_EQ(Text(pw), "secret");
    ASSERT_TRUE(OpenClipboard(HWND()));
    text = static_cast<const char*>(GlobalLock(HGLOBAL(GetClipboardData(CF_TEXT))));
    EXPECT_STREQ(text, "two\r\nlines");
    GlobalUnlock(HGLOBAL(GetClipboardData(CF_TEXT)));
    CloseClipboard();
}

}  // namespace
}  // namespace win16::test
