// "LISTBOX" and "COMBOBOX": the LB_ and CB_ messages, selection styles and notifications.
#include "dialog_fixture.h"

namespace win16::test {
namespace {

using win16::testing::Key;
using win16::testing::RunUntilIdle;

// Serves list boxes and combo boxes alike: the helpers take the class or the message as an
// argument, with the list box as the default.
class ListControls : public DialogTest {
  protected:
    // Unlike a helper that prepares for typing, this neither sets the focus nor clears the log;
    // tests that send keys or compare codes do that after filling the list.
    HWND Make(DWORD style, LPCSTR cls = "ListBox", int height = 100) {
        parent_ = Frame();
        return CreateWindow(cls, "", WS_CHILD | WS_VISIBLE | WS_BORDER | style, 10, 10, 150, height,
                            parent_, HMENU(DWORD{30}), HINSTANCE(), nullptr);
    }
    // Reads the frame of the latest Make, in order of arrival.
    std::vector<WORD> Codes() const {
        std::vector<WORD> out;
        for (auto& c : Commands(parent_))
            out.push_back(c.second);
        return out;
    }
    // Fetches one item's text. A combo box needs CB_GETLBTEXT passed as the message. Items must
    // stay below 64 characters, the size of the buffer.
    static std::string At(HWND l, int i, UINT get = LB_GETTEXT) {
        char text[64] = {};
        SendMessage(l, get, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        return text;
    }
    // Returns the index where the item landed, which is how the sorted tests see its place.
    static LRESULT Add(HWND l, const char* s, UINT add = LB_ADDSTRING) {
        return SendMessage(l, add, 0, reinterpret_cast<LPARAM>(s));
    }
    // Set anew by Make; it is also what SelectListItem is given to find the list with id 30.
    HWND parent_;
};

TEST_F(ListControls, StringMessages) {
    HWND l = Make(LBS_SORT | LBS_NOTIFY);
    EXPECT_EQ(Add(l, "pear"), 0);
    EXPECT_EQ(Add(l, "Apple"), 0);  // sorted without regard to case
    EXPECT_EQ(Add(l, "fig"), 1);
    // LB_INSERTSTRING puts the item where it is told even in a sorted list. The order is now
    // Apple, kiwi, fig, pear, which the indexes below rely on.
    EXPECT_EQ(SendMessage(l, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("kiwi")), 1);
    EXPECT_EQ(SendMessage(l, LB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(At(l, 0), "Apple");
    EXPECT_EQ(SendMessage(l, LB_GETTEXTLEN, 1, 0), 4);
    EXPECT_EQ(SendMessage(l, LB_GETTEXTLEN, 9, 0), LB_ERR);
    // The search starts after the given index and wraps round: from 3, the last item, "a" finds
    // Apple at 0. An index of -1 searches from the top, and case is ignored.
    struct Find {
        int after;
        const char* prefix;
        LRESULT found;
    } finds[] = {{-1, "f", 2}, {-1, "P", 3}, {3, "a", 0}, {-1, "z", LB_ERR}, {0, "", 1}};
    for (const Find& f : finds)
        EXPECT_EQ(SendMessage(l, LB_FINDSTRING, static_cast<WPARAM>(f.after),
                              reinterpret_cast<LPARAM>(f.prefix)),
                  f.found)
            << f.prefix;
    EXPECT_EQ(
        SendMessage(l, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("ki")),
        1);
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 1);
    // An index out of range is an error and also removes the selection that LB_SELECTSTRING had
    // set at 1.
    EXPECT_EQ(SendMessage(l, LB_SETCURSEL, 9, 0), LB_ERR);
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), LB_ERR);
    SendMessage(l, LB_SETITEMDATA, 2, 0xBEEF);
    EXPECT_EQ(SendMessage(l, LB_GETITEMDATA, 2, 0), 0xBEEF);
    // The result is the number of items left, 3 of 4, not the index removed.
    EXPECT_EQ(SendMessage(l, LB_DELETESTRING, 0, 0), 3);
    EXPECT_EQ(SendMessage(l, LB_DELETESTRING, 5, 0), LB_ERR);
    EXPECT_EQ(SendMessage(l, LB_GETSELCOUNT, 0, 0), LB_ERR);  // single selection
    SendMessage(l, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(l, LB_GETCOUNT, 0, 0), 0);
    EXPECT_TRUE(Codes().empty());  // a program's changes are not notified
}

// A list made with WS_VSCROLL shows its bar when its items overflow, hides it when they fit
// again, and shows it once more: an empty list at creation does not lose the bar for good.
TEST_F(ListControls, TheScrollBarComesAndGoesWithTheItems) {
    HWND l = Make(LBS_NOTIFY | WS_VSCROLL, "ListBox", 60);
    // Reads the style afresh at each call, since the list changes its WS_VSCROLL bit as the bar
    // comes and goes.
    auto shown = [&] { return (GetWindowLong(l, GWL_STYLE) & WS_VSCROLL) != 0; };
    EXPECT_FALSE(shown());
    for (int i = 0; i < 20; ++i)
        Add(l, "item");
    EXPECT_TRUE(shown());
    SendMessage(l, LB_RESETCONTENT, 0, 0);
    EXPECT_FALSE(shown());
    for (int i = 0; i < 20; ++i)
        Add(l, "item");
    EXPECT_TRUE(shown());
    // Without WS_VSCROLL at creation, the same overflow must not bring up a bar.
    HWND plain = Make(LBS_NOTIFY, "ListBox", 60);
    for (int i = 0; i < 20; ++i)
        Add(plain, "item");
    EXPECT_FALSE(GetWindowLong(plain, GWL_STYLE) & WS_VSCROLL);
}

TEST_F(ListControls, MouseAndKeysSelectAndNotify) {
    HWND l = Make(LBS_NOTIFY | WS_VSCROLL, "ListBox", 60);
    for (const char* s : {"one", "two", "three", "four", "five", "six", "seven", "eight"})
        Add(l, s);
    SetFocus(l);
    // Drops what filling and focusing logged, so the codes compared below come from the mouse and
    // keys alone.
    Rec().log.clear();
    win16::testing::SelectListItem(parent_, 30, 1);
    RunUntilIdle();
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 1);
    // From item 1, Down goes to 2 and End to 7, the last of eight.
    Key(VK_DOWN);
    Key(VK_END);
    RunUntilIdle();
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 7);
    EXPECT_GT(SendMessage(l, LB_GETTOPINDEX, 0, 0), 0);  // scrolled to show it
    Key('T');                                            // the next item starting with the letter
    RunUntilIdle();
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 1);
    // One LBN_SELCHANGE for each of the click, Down, End and the letter T, which wraps from item 7
    // round to "two" at 1.
    EXPECT_EQ(Codes(),
              (std::vector<WORD>{LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE}));
    Rec().log.clear();
    // Scrolls back to the top, so that item 2 is in view for the mouse.
    SendMessage(l, LB_SETTOPINDEX, 0, 0);
    win16::testing::SelectListItem(parent_, 30, 2, true);
    RunUntilIdle();
    // The double click reports one change of selection, from its first click, and then LBN_DBLCLK.
    EXPECT_EQ(Codes(), (std::vector<WORD>{LBN_SELCHANGE, LBN_DBLCLK}));
    EXPECT_EQ(SendMessage(l, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTCHARS);
}

TEST_F(ListControls, MultipleAndExtendedSelection) {
    HWND m = Make(LBS_MULTIPLESEL | LBS_NOTIFY);
    for (const char* s : {"a", "b", "c", "d"})
        Add(m, s);
    // Clicks toggle items here: 0 on, 2 on, then 0 off, which leaves item 2 alone.
    win16::testing::SelectListItem(parent_, 30, 0);
    win16::testing::SelectListItem(parent_, 30, 2);
    win16::testing::SelectListItem(parent_, 30, 0);  // a second click takes it away
    RunUntilIdle();
    EXPECT_EQ(SendMessage(m, LB_GETSELCOUNT, 0, 0), 1);
    EXPECT_EQ(SendMessage(m, LB_GETSEL, 2, 0), 1);
    // An index of -1 applies the change to the whole list, so all four items become selected.
    SendMessage(m, LB_SETSEL, TRUE, static_cast<LPARAM>(-1));
    int items[8] = {};
    EXPECT_EQ(SendMessage(m, LB_GETSELITEMS, 8, reinterpret_cast<LPARAM>(items)), 4);
    // wParam is the room in the array; with four selected and room for two, two are copied and
    // counted.
    EXPECT_EQ(SendMessage(m, LB_GETSELITEMS, 2, reinterpret_cast<LPARAM>(items)), 2);
    // LB_SETCURSEL belongs to single-selection lists and fails here.
    EXPECT_EQ(SendMessage(m, LB_SETCURSEL, 1, 0), LB_ERR);

    HWND x = Make(LBS_EXTENDEDSEL);
    for (const char* s : {"a", "b", "c", "d", "e"})
        Add(x, s);
    SetFocus(x);
    // The click sets the anchor at 1. Shift with Down twice moves the caret to 3 and selects 1, 2
    // and 3.
    win16::testing::SelectListItem(parent_, 30, 1);
    win16::testing::KeyDown(VK_SHIFT);
    Key(VK_DOWN);
    Key(VK_DOWN);
    win16::testing::KeyUp(VK_SHIFT);
    RunUntilIdle();
    EXPECT_EQ(SendMessage(x, LB_GETSELITEMS, 8, reinterpret_cast<LPARAM>(items)), 3);
    EXPECT_EQ(items[0], 1);
    EXPECT_EQ(items[2], 3);
    Key(VK_UP);  // without Shift, the caret's item alone
    RunUntilIdle();
    EXPECT_EQ(SendMessage(x, LB_GETSELCOUNT, 0, 0), 1);
    // The caret was on 3, so Up lands on 2.
    EXPECT_EQ(SendMessage(x, LB_GETSEL, 2, 0), 1);
}

TEST_F(ListControls, ComboBoxesPassTheirMessagesOn) {
    // The three kinds share the list messages but differ in the field: a drop-down list has no
    // edit, so the limit and the keys are checked apart.
    for (DWORD kind : {CBS_SIMPLE, CBS_DROPDOWN, CBS_DROPDOWNLIST}) {
        HWND c = Make(kind | CBS_SORT, "ComboBox", 120);
        EXPECT_EQ(Add(c, "red", CB_ADDSTRING), 0);
        // Sorting puts blue before red, so red moves to index 1.
        EXPECT_EQ(Add(c, "blue", CB_ADDSTRING), 0);
        EXPECT_EQ(SendMessage(c, CB_GETCOUNT, 0, 0), 2);
        EXPECT_EQ(At(c, 1, CB_GETLBTEXT), "red");
        EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), CB_ERR);
        SendMessage(c, CB_SETCURSEL, 1, 0);
        EXPECT_EQ(Text(c), "red") << kind;  // the field shows the selection
        EXPECT_EQ(SendMessage(c, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                              reinterpret_cast<LPARAM>("bl")),
                  0);
        EXPECT_EQ(Text(c), "blue");
        EXPECT_EQ(SendMessage(c, CB_LIMITTEXT, 5, 0), kind == CBS_DROPDOWNLIST ? CB_ERR : TRUE);
        Rec().log.clear();
        if (kind == CBS_DROPDOWNLIST) {
            // Arrows on a closed drop-down list change the selection; F4 drops it down.
            SetFocus(c);
            // "bl" had selected index 0, so Down moves to 1.
            Key(VK_DOWN);
            RunUntilIdle();
            EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 1);
            Key(VK_F4);
            RunUntilIdle();
            auto codes = Codes();
            // Looks for the code anywhere in the sequence, since other notifications may come
            // around it.
            EXPECT_NE(std::find(codes.begin(), codes.end(), CBN_SELCHANGE), codes.end());
            EXPECT_NE(std::find(codes.begin(), codes.end(), CBN_DROPDOWN), codes.end());
        } else {
            SetFocus(c);
            win16::testing::TypeText("x");
            RunUntilIdle();
            auto codes = Codes();
            EXPECT_NE(std::find(codes.begin(), codes.end(), CBN_SETFOCUS), codes.end());
            EXPECT_NE(std::find(codes.begin(), codes.end(), CBN_EDITCHANGE), codes.end());
        }
        SendMessage(c, CB_RESETCONTENT, 0, 0);
        EXPECT_EQ(SendMessage(c, CB_GETCOUNT, 0, 0), 0);
        // Removes the combo with its frame before the next kind is made.
        DestroyWindow(parent_);
    }
}

}  // namespace
}  // namespace win16::test
