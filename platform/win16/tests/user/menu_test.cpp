// Menus as data, pulled down by keyboard and mouse, and accelerators.
#include "fixture.h"

namespace win16::test {
namespace {

using namespace win16::testing;

class MenuTest : public UserTest {
  protected:
    void SetUp() override {
        UserTest::SetUp();
        file = CreatePopupMenu();
        AppendMenu(file, MF_STRING, 100, "&New\tCtrl+N");
        AppendMenu(file, MF_STRING | MF_GRAYED, 101, "&Open...");
        AppendMenu(file, MF_SEPARATOR, 0, nullptr);
        AppendMenu(file, MF_STRING, 102, "E&xit");
        edit = CreatePopupMenu();
        AppendMenu(edit, MF_STRING, 200, "&Undo");
        AppendMenu(edit, MF_STRING | MF_CHECKED, 201, "&Cut");
        bar = CreateMenu();
        AppendMenu(bar, MF_POPUP, PopupItem(file), "&File");
        AppendMenu(bar, MF_POPUP, PopupItem(edit), "&Edit");
        AppendMenu(bar, MF_STRING, 300, "&Help");
        frame = CreateWindow("Rec", "Menus", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 400, 300,
                             HWND(), bar, HINSTANCE(), nullptr);
        RunUntilIdle();
        Rec().log.clear();
    }

    // The queue run by a loop that gives the accelerators the first look at each message.
    void Pump(HACCEL accel) {
        MSG m;
        while (PeekMessage(&m, HWND(), 0, 0, PM_REMOVE)) {
            if (TranslateAccelerator(frame, accel, &m))
                continue;
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }

    std::vector<WPARAM> Commands() const {
        std::vector<WPARAM> ids;
        for (const Logged& l : Rec().log)
            if (l.message == WM_COMMAND)
                ids.push_back(l.wParam);
        return ids;
    }

    // The centre of a bar title or a pop-up item, on the screen, from the window manager's
    // layout as it is drawn.
    POINT BarItem(int index) {
        RECT wr;
        GetWindowRect(frame, &wr);
        int x = wr.left + GetSystemMetrics(SM_CXFRAME) + 1;
        for (int i = 0; i < index; ++i)
            x += TitleWidth(i);
        int y = wr.top + GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CYCAPTION) - 1 +
                GetSystemMetrics(SM_CYMENU) / 2;
        return POINT{static_cast<std::int16_t>(x + TitleWidth(index) / 2),
                     static_cast<std::int16_t>(y)};
    }
    int TitleWidth(int index) {
        char text[32];
        GetMenuString(bar, static_cast<UINT>(index), text, sizeof text, MF_BYPOSITION);
        HDC dc = GetDC(frame);
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
        RECT r{0, 0, 0, 0};
        DrawText(dc, text, -1, &r, DT_CALCRECT | DT_SINGLELINE);
        ReleaseDC(frame, dc);
        return r.right + 16;
    }

    HMENU file, edit, bar;
    HWND frame;
};

TEST_F(MenuTest, ItemsByCommandAndByPositionWithTheirStates) {
    EXPECT_EQ(GetMenu(frame), bar);
    EXPECT_EQ(GetMenuItemCount(bar), 3);
    EXPECT_EQ(GetSubMenu(bar, 0), file);
    EXPECT_EQ(GetMenuItemID(bar, 0), 0xFFFF);
    EXPECT_EQ(GetMenuItemID(file, 3), 102);
    EXPECT_EQ(GetMenuState(bar, 101, MF_BYCOMMAND), MF_GRAYED);  // found inside the pop-up
    EXPECT_EQ(GetMenuState(bar, 0, MF_BYPOSITION) >> 8, 4u);     // a pop-up's item count
    EXPECT_EQ(GetMenuState(bar, 999, MF_BYCOMMAND), 0xFFFF);
    EXPECT_EQ(EnableMenuItem(bar, 101, MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
    EXPECT_EQ(GetMenuState(file, 101, MF_BYCOMMAND), 0u);
    EXPECT_EQ(EnableMenuItem(bar, 999, MF_GRAYED), -1);
    EXPECT_EQ(CheckMenuItem(edit, 201, MF_UNCHECKED), static_cast<BOOL>(MF_CHECKED));
    EXPECT_EQ(CheckMenuItem(edit, 1, MF_BYPOSITION | MF_CHECKED), 0);
    EXPECT_EQ(GetMenuState(edit, 201, MF_BYCOMMAND), MF_CHECKED);
    char text[32];
    EXPECT_EQ(GetMenuString(file, 100, text, sizeof text, MF_BYCOMMAND), 11);
    EXPECT_STREQ(text, "&New\tCtrl+N");
    EXPECT_EQ(GetMenuString(file, 100, text, 4, MF_BYCOMMAND), 3);
    EXPECT_STREQ(text, "&Ne");
}

TEST_F(MenuTest, InsertModifyChangeAndDelete) {
    EXPECT_TRUE(InsertMenu(file, 102, MF_BYCOMMAND | MF_STRING, 150, "&Save"));
    EXPECT_EQ(GetMenuItemID(file, 3), 150);
    EXPECT_TRUE(InsertMenu(file, 0xFFFF, MF_BYPOSITION | MF_STRING, 160, "Last"));
    EXPECT_EQ(GetMenuItemID(file, 5), 160);
    EXPECT_TRUE(ChangeMenu(bar, 150, "S&how", 150, MF_CHANGE));
    char text[16];
    GetMenuString(bar, 150, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "S&how");
    EXPECT_TRUE(ModifyMenu(file, 150, MF_BYCOMMAND | MF_STRING | MF_GRAYED, 151, "Other"));
    EXPECT_EQ(GetMenuState(file, 151, MF_BYCOMMAND), MF_GRAYED);
    EXPECT_TRUE(DeleteMenu(file, 151, MF_BYCOMMAND));
    EXPECT_FALSE(DeleteMenu(file, 151, MF_BYCOMMAND));
    EXPECT_TRUE(DeleteMenu(bar, 1, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(edit));  // deleting a pop-up item destroys the pop-up
    EXPECT_FALSE(AppendMenu(file, MF_POPUP, PopupItem(bar), "loop"));
}

TEST_F(MenuTest, AltAndArrowsReachTheChosenCommand) {
    Key(VK_MENU);
    Key(VK_DOWN);  // opens File on its first item
    Key(VK_DOWN);  // Open... (grayed, but it can be highlighted)
    Key(VK_DOWN);  // the separator is passed over: Exit
    Key(VK_RETURN);
    RunUntilIdle();
    EXPECT_EQ(Commands(), std::vector<WPARAM>{102});
    EXPECT_EQ(Rec().Count(WM_INITMENU), 1);
    EXPECT_EQ(Rec().Last(WM_INITMENU)->wParam, bar.value);
    EXPECT_EQ(Rec().Count(WM_INITMENUPOPUP), 1);
    EXPECT_EQ(Rec().Last(WM_INITMENUPOPUP)->wParam, file.value);
    const Logged* closing = Rec().Last(WM_MENUSELECT);
    ASSERT_NE(closing, nullptr);
    EXPECT_EQ(LOWORD(static_cast<DWORD>(closing->lParam)), 0xFFFF);
    EXPECT_EQ(GetCapture(), HWND());
}

TEST_F(MenuTest, AGrayedItemIsRefusedAndEscapeLeavesWithoutACommand) {
    Key(VK_MENU);
    Key(VK_DOWN);
    Key(VK_DOWN);  // Open..., grayed
    Key(VK_RETURN);
    Key(VK_ESCAPE);  // closes File
    Key(VK_ESCAPE);  // leaves the bar
    RunUntilIdle();
    EXPECT_TRUE(Commands().empty());
    std::vector<WPARAM> selected;
    for (const Logged& l : Rec().log)
        if (l.message == WM_MENUSELECT)
            selected.push_back(l.wParam);
    EXPECT_EQ(selected, (std::vector<WPARAM>{file.value, 100, 101, 0}));
}

TEST_F(MenuTest, RightArrowMovesToTheNextPopupAndMnemonicsChoose) {
    Key(VK_MENU);
    Key(VK_DOWN);
    Key(VK_RIGHT);  // Edit, opened
    Key('C');       // &Cut
    RunUntilIdle();
    EXPECT_EQ(Commands(), std::vector<WPARAM>{201});
    Rec().log.clear();
    KeyDown(VK_MENU);
    Key('F');  // Alt+F opens File
    KeyUp(VK_MENU);
    Key('N');
    RunUntilIdle();
    EXPECT_EQ(Commands(), std::vector<WPARAM>{100});
    Rec().log.clear();
    Key(VK_F10);
    Key(VK_RIGHT);
    Key(VK_RIGHT);  // Help, a command on the bar itself
    Key(VK_RETURN);
    RunUntilIdle();
    EXPECT_EQ(Commands(), std::vector<WPARAM>{300});
}

TEST_F(MenuTest, MouseOnTheBarPullsDownAndAClickChooses) {
    POINT title = BarItem(1);
    Click(title);
    Click(title);  // clicking the open title again closes the menu
    RunUntilIdle();
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(Rec().Count(WM_INITMENUPOPUP), 1);

    // While the menu waits, the script clicks the pop-up's second item where it is drawn.
    Click(title);
    win16::testing::OnIdle([] {
        HWND popup = GetWindow(GetDesktopWindow(), GW_CHILD);
        RECT r;
        GetWindowRect(popup, &r);
        TEXTMETRIC tm;
        HDC dc = GetDC(popup);
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
        GetTextMetrics(dc, &tm);
        ReleaseDC(popup, dc);
        int itemHeight = tm.tmHeight + 3;
        Click(POINT{static_cast<std::int16_t>(r.left + 20),
                    static_cast<std::int16_t>(r.top + 1 + itemHeight + itemHeight / 2)});
        win16::testing::OnIdle(nullptr);
        return true;
    });
    RunUntilIdle();
    EXPECT_EQ(Commands(), std::vector<WPARAM>{201});
}

TEST_F(MenuTest, TheSystemMenuClosesTheWindow) {
    KeyDown(VK_MENU);
    Key(VK_SPACE);
    KeyUp(VK_MENU);
    Key('C');  // &Close
    RunUntilIdle();
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_EQ(Rec().Count(WM_CLOSE), 1);
}

TEST_F(MenuTest, AcceleratorsOfVirtualAndAsciiKeys) {
    ACCEL table[] = {{FVIRTKEY | FCONTROL, 'N', 100},
                     {FVIRTKEY | FCONTROL, 'O', 101},
                     {0, '?', 300},
                     {FVIRTKEY | FSHIFT, VK_F1, 301}};
    HACCEL accel = CreateAcceleratorTable(table, 4);
    ASSERT_TRUE(accel);
    KeyDown(VK_CONTROL);
    Key('N');
    Key('O');  // its menu item is grayed: no command
    KeyUp(VK_CONTROL);
    Key('N');  // without Control: just a key
    TypeText("?");
    KeyDown(VK_SHIFT);
    Key(VK_F1);
    KeyUp(VK_SHIFT);
    Pump(accel);
    EXPECT_EQ(Commands(), (std::vector<WPARAM>{100, 300, 301}));
    const Logged* cmd = nullptr;
    for (const Logged& l : Rec().log)
        if (l.message == WM_COMMAND && !cmd)
            cmd = &l;
    EXPECT_EQ(HIWORD(static_cast<DWORD>(cmd->lParam)), 1);  // from an accelerator
    EXPECT_EQ(Rec().Count(WM_INITMENU), 3);  // brought up to date for each command in it
    EXPECT_TRUE(DestroyAcceleratorTable(accel));
}

TEST_F(MenuTest, AltReleasedAfterAnAltAcceleratorLeavesTheMenuBarAlone) {
    ACCEL table[] = {{FVIRTKEY | FALT, VK_BACK, 200}};
    HACCEL accel = CreateAcceleratorTable(table, 1);
    ASSERT_TRUE(accel);
    KeyDown(VK_MENU);
    Key(VK_BACK);  // taken by the accelerator: no window procedure sees it
    KeyUp(VK_MENU);
    Pump(accel);
    EXPECT_EQ(Commands(), std::vector<WPARAM>{200});
    EXPECT_EQ(Rec().Count(WM_SYSCOMMAND), 0);  // no SC_KEYMENU: the bar is not entered
    Rec().log.clear();
    Key(VK_MENU);  // Alt alone still opens it
    Key(VK_DOWN);
    Key(VK_RETURN);
    Pump(accel);
    EXPECT_EQ(Commands(), std::vector<WPARAM>{100});
    EXPECT_TRUE(DestroyAcceleratorTable(accel));
}

TEST_F(MenuTest, TrackPopupMenuPostsTheChosenCommand) {
    HMENU popup = CreatePopupMenu();
    AppendMenu(popup, MF_STRING, 500, "&One");
    AppendMenu(popup, MF_STRING, 501, "&Two");
    Key(VK_DOWN);
    Key(VK_DOWN);
    Key(VK_RETURN);
    EXPECT_TRUE(TrackPopupMenu(popup, TPM_LEFTALIGN, 100, 100, 0, frame, nullptr));
    EXPECT_EQ(Rec().Count(WM_INITMENUPOPUP), 1);
    RunUntilIdle();
    EXPECT_EQ(Commands(), std::vector<WPARAM>{501});
    DestroyMenu(popup);
}

TEST_F(MenuTest, AnEnterPostedWhileTheMenuIdlesPicksTheHighlightedItem) {
    // As the program's help mode does: on WM_ENTERIDLE with MSGF_MENU it posts Enter.
    Rec().handler = [](HWND h, UINT m, WPARAM w, LPARAM, LRESULT& r) {
        if (m != WM_ENTERIDLE || w != MSGF_MENU)
            return false;
        PostMessage(h, WM_KEYDOWN, VK_RETURN, 0);
        r = 0;
        return true;
    };
    Key(VK_MENU);
    Key(VK_DOWN);
    RunUntilIdle();
    EXPECT_EQ(Commands(), std::vector<WPARAM>{100});
    EXPECT_GE(Rec().Count(WM_ENTERIDLE), 1);
}

TEST_F(MenuTest, ABackspaceSetsTheAcceleratorTextAtTheRightLikeATab) {
    // The screen while the File menu is pulled down, once for each way of writing the item.
    auto pulledDown = [this](const char* text) {
        ModifyMenu(file, 100, MF_BYCOMMAND | MF_STRING, 100, text);
        std::vector<COLORREF> shown;
        Rec().handler = [&shown](HWND h, UINT m, WPARAM w, LPARAM, LRESULT& r) {
            if (m != WM_ENTERIDLE || w != MSGF_MENU || !shown.empty())
                return false;
            for (int y = 0; y < 300; ++y)
                for (int x = 0; x < 400; ++x)
                    shown.push_back(ScreenPixel(x, y));
            PostMessage(h, WM_KEYDOWN, VK_ESCAPE, 0);
            PostMessage(h, WM_KEYDOWN, VK_ESCAPE, 0);
            r = 0;
            return true;
        };
        Key(VK_MENU);
        Key(VK_DOWN);
        RunUntilIdle();
        Rec().handler = nullptr;
        return shown;
    };
    const std::vector<COLORREF> withTab = pulledDown("&New\tCtrl+N");
    ASSERT_FALSE(withTab.empty());
    EXPECT_EQ(pulledDown("&New\bCtrl+N"), withTab);
}

TEST_F(MenuTest, MenuTemplatesBuildMenus) {
    // Windows 3.0 form: header, then items; MF_POPUP items have no id; MF_END ends a level.
    const BYTE bytes[] = {0,    0, 0,   0,                      // header
                          0x10, 0, 'F', 'i', 'l', 'e', 0,       // popup "File"
                          0x00, 0, 10,  0,   'N', 'e', 'w', 0,  // "New" id 10
                          0x81, 0, 11,  0,   'O', 'l', 'd', 0,  // grayed "Old", end
                          0x80, 0, 20,  0,   'Q', 0};           // "Q" id 20, end
    HMENU m = LoadMenuIndirect(bytes, sizeof bytes);
    ASSERT_TRUE(m);
    EXPECT_EQ(GetMenuItemCount(m), 2);
    EXPECT_EQ(GetMenuItemID(GetSubMenu(m, 0), 1), 11);
    EXPECT_EQ(GetMenuState(m, 11, MF_BYCOMMAND), MF_GRAYED);
    EXPECT_EQ(GetMenuItemID(m, 1), 20);
    EXPECT_FALSE(LoadMenuIndirect(bytes, 9));  // cut short
}

}  // namespace
}  // namespace win16::test
