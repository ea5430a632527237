// The dialog manager: templates from resources and from memory, the keyboard interface, modal
// and modeless dialogs, and the helpers that address controls by id.
#include "dialog_fixture.h"

namespace win16::test {
namespace {

using win16::testing::Key;
using win16::testing::KeyDown;
using win16::testing::KeyUp;

const HINSTANCE kModule{DWORD{0x4321}};

enum : WORD { kNameId = 100, kField = 101, kCase = 102, kUp = 103, kDown = 104 };

// A settings dialog: a labelled edit field, a check box, a group of two radio buttons, OK (the
// default) and Cancel.
TemplateBytes SettingsTemplate(DWORD extraStyle = 0) {
    return TemplateBytes(
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE | extraStyle, 20, 20, 180,
        90, "Settings",
        {{6, 8, 30, 10, kNameId, SS_LEFT, kStatic, "&Name:"},
         {40, 6, 80, 12, kField, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, kEdit, "Drawing"},
         {6, 24, 60, 12, kCase, WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX, kButton, "&Case"},
         {6, 40, 60, 12, kUp, WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, kButton, "&Up"},
         {6, 52, 60, 12, kDown, BS_AUTORADIOBUTTON, kButton, "&Down"},
         {130, 6, 40, 14, IDOK, WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, kButton, "OK"},
         {130, 24, 40, 14, IDCANCEL, WS_TABSTOP | BS_PUSHBUTTON, kButton, "Cancel"}});
}

struct ProcLog {
    std::vector<int> commands;
    LPARAM initParam = 0;
    HWND initFocus;
    bool focusFirst = true;
    std::function<void(HWND, int)> onCommand;
};

ProcLog& Log() {
    static ProcLog log;
    return log;
}

BOOL RecordingDialog(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            Log().initParam = lParam;
            Log().initFocus = HWND(static_cast<DWORD>(wParam));
            return Log().focusFirst ? TRUE : FALSE;
        case WM_COMMAND:
            // Only the buttons' choices; the edit field's notifications pass.
            if (HIWORD(static_cast<DWORD>(lParam)) != BN_CLICKED)
                return FALSE;
            Log().commands.push_back(static_cast<int>(wParam));
            if (Log().onCommand)
                Log().onCommand(dlg, static_cast<int>(wParam));
            return TRUE;
        default:
            return FALSE;
    }
}

// What the program's loop does for a modeless dialog.
void Pump(HWND dlg) {
    MSG m;
    while (PeekMessage(&m, HWND(), 0, 0, PM_REMOVE))
        if (!IsDialogMessage(dlg, &m)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
}

void ShiftTab() {
    KeyDown(VK_SHIFT);
    Key(VK_TAB);
    KeyUp(VK_SHIFT);
}

void Alt(char c) {
    KeyDown(VK_MENU);
    Key(c);
    KeyUp(VK_MENU);
}

class DialogManager : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        Log() = ProcLog{};
        settings_ = SettingsTemplate().bytes();
        entries_[0] = win16::ResourceEntry{{5, nullptr}, {0, "SETTINGS"}, settings_};
        ASSERT_TRUE(AttachResources(kModule, win16::ResourceTable{entries_}));
    }
    void TearDown() override {
        DetachResources(kModule);
        DialogTest::TearDown();
    }
    bool IsDefaultLook(HWND dlg, int id) {
        return (GetWindowLong(GetDlgItem(dlg, id), GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON;
    }
    std::vector<BYTE> settings_;
    win16::ResourceEntry entries_[1];
};

TEST_F(DialogManager, TabOrderFollowsTheTemplateAndTheDefaultButtonFollowsTheFocus) {
    HWND owner = Frame();
    HWND dlg = CreateDialog(kModule, "Settings", owner, RecordingDialog);
    ASSERT_TRUE(dlg);
    Pump(dlg);
    // WM_INITDIALOG answered TRUE: the first tab stop has the focus with its text selected.
    EXPECT_EQ(Log().initFocus, GetDlgItem(dlg, kField));
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, kField));
    EXPECT_EQ(SendDlgItemMessage(dlg, kField, EM_GETSEL, 0, 0), MAKELONG(0, 7));
    EXPECT_TRUE(IsDefaultLook(dlg, IDOK));

    const int forward[] = {kCase, kUp, IDOK, IDCANCEL, kField};
    for (int id : forward) {
        Key(VK_TAB);
        Pump(dlg);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), id);
        if (id == IDCANCEL) {
            // A focused push button is the default while it has the focus.
            EXPECT_TRUE(IsDefaultLook(dlg, IDCANCEL));
            EXPECT_FALSE(IsDefaultLook(dlg, IDOK));
        }
    }
    EXPECT_TRUE(IsDefaultLook(dlg, IDOK));
    EXPECT_FALSE(IsDefaultLook(dlg, IDCANCEL));
    ShiftTab();
    Pump(dlg);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDCANCEL);
    EXPECT_EQ(GetNextDlgTabItem(dlg, GetDlgItem(dlg, kField), TRUE), GetDlgItem(dlg, IDCANCEL));
    DestroyWindow(dlg);
}

TEST_F(DialogManager, EnterEscArrowsAndMnemonics) {
    HWND dlg = CreateDialog(kModule, "SETTINGS", Frame(), RecordingDialog);
    ASSERT_TRUE(dlg);
    Pump(dlg);
    // Enter in the edit field chooses the default button, Esc cancels.
    Key(VK_RETURN);
    Key(VK_ESCAPE);
    Pump(dlg);
    EXPECT_EQ(Log().commands, (std::vector<int>{IDOK, IDCANCEL}));

    // Enter on a focused push button chooses that button.
    Log().commands.clear();
    SetFocus(GetDlgItem(dlg, IDCANCEL));
    Key(VK_RETURN);
    Pump(dlg);
    EXPECT_EQ(Log().commands, (std::vector<int>{IDCANCEL}));

    // Arrows move within the radio group and check the button they reach.
    CheckRadioButton(dlg, kUp, kDown, kUp);
    SetFocus(GetDlgItem(dlg, kUp));
    Key(VK_DOWN);
    Pump(dlg);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), kDown);
    EXPECT_EQ(IsDlgButtonChecked(dlg, kDown), 1u);
    EXPECT_EQ(IsDlgButtonChecked(dlg, kUp), 0u);
    Key(VK_DOWN);  // wraps inside the group
    Pump(dlg);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), kUp);

    // A mnemonic of a button presses it; Alt is needed while an edit field has the focus; a
    // static's mnemonic moves to the control after it.
    Key('C');
    Pump(dlg);
    EXPECT_EQ(IsDlgButtonChecked(dlg, kCase), 1u);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), kCase);
    Alt('N');
    Pump(dlg);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), kField);
    Key('C');  // typed into the field
    Pump(dlg);
    EXPECT_EQ(IsDlgButtonChecked(dlg, kCase), 1u);
    EXPECT_EQ(Text(GetDlgItem(dlg, kField)), "c");
    Alt('C');
    Pump(dlg);
    EXPECT_EQ(IsDlgButtonChecked(dlg, kCase), 0u);
    DestroyWindow(dlg);
}

// A group box standing inside a group of radio buttons (as the Zoom dialog's second column
// does) never takes the focus: the arrows go from button to button over it, and over a
// disabled button.
TEST_F(DialogManager, ArrowsPassOverGroupBoxesInAGroup) {
    enum : WORD { kA = 10, kB = 11, kC = 12, kD = 13 };
    TemplateBytes columns(WS_POPUP | WS_VISIBLE, 0, 0, 120, 60, "Z",
                          {{2, 2, 50, 50, WORD(-1), BS_GROUPBOX, kButton, "Left"},
                           {6, 10, 40, 10, kA, WS_GROUP | BS_RADIOBUTTON, kButton, "A"},
                           {6, 24, 40, 10, kB, BS_RADIOBUTTON, kButton, "B"},
                           {56, 2, 50, 50, WORD(-1), BS_GROUPBOX, kButton, "Right"},
                           {60, 10, 40, 10, kC, BS_RADIOBUTTON | WS_DISABLED, kButton, "C"},
                           {60, 24, 40, 10, kD, BS_RADIOBUTTON, kButton, "D"}});
    HGLOBAL block = columns.Global();
    HWND dlg = CreateDialogIndirect(kModule, block, Frame(), RecordingDialog);
    GlobalFree(block);
    ASSERT_TRUE(dlg);
    Pump(dlg);
    SetFocus(GetDlgItem(dlg, kB));
    for (auto [key, id] : {std::pair{VK_DOWN, kD}, std::pair{VK_DOWN, kA}, std::pair{VK_UP, kD},
                           std::pair{VK_UP, kB}}) {
        Key(key);
        Pump(dlg);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), id);
    }
    DestroyWindow(dlg);
}

TEST_F(DialogManager, ModalDialogDisablesItsOwnerAndReturnsEndDialogsValue) {
    HWND owner = Frame();
    bool ownerEnabledInside = true;
    int idles = 0;
    Rec().handler = [&](HWND, UINT m, WPARAM, LPARAM, LRESULT&) {
        if (m == WM_ENTERIDLE)
            ++idles;
        return false;
    };
    win16::testing::OnNextDialog([](HWND dlg) {
        EXPECT_FALSE(IsWindowEnabled(GetParent(dlg)));
        win16::testing::TypeInto(dlg, kField, "Plan");
        win16::testing::ClickControl(dlg, IDOK);
    });
    HWND typed;
    Log().onCommand = [&](HWND dlg, int id) {
        ownerEnabledInside = IsWindowEnabled(owner) != 0;
        typed = GetDlgItem(dlg, kField);
        char text[32];
        GetDlgItemText(dlg, kField, text, sizeof text);
        if (id == IDOK) {
            EXPECT_STREQ(text, "Plan");
        }
        EndDialog(dlg, id == IDOK ? 42 : 7);
    };
    EXPECT_EQ(DialogBoxParam(kModule, "SETTINGS", owner, RecordingDialog, 1234), 42);
    EXPECT_EQ(Log().initParam, 1234);
    EXPECT_FALSE(ownerEnabledInside);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_FALSE(IsWindow(typed));  // the dialog is gone
    EXPECT_EQ(GetActiveWindow(), owner);

    // From a template in memory. With nothing to do the loop tells the owner WM_ENTERIDLE
    // before it waits; Esc ends the dialog through IDCANCEL.
    win16::testing::OnIdle([&] {
        EXPECT_GT(idles, 0);
        win16::testing::PressEscape();
        win16::testing::OnIdle(nullptr);
        return true;
    });
    HGLOBAL block = SettingsTemplate().Global();
    EXPECT_EQ(DialogBoxIndirect(kModule, block, owner, RecordingDialog), 7);
    GlobalFree(block);
    // A missing template or a malformed one makes no dialog.
    EXPECT_EQ(DialogBox(kModule, "NOSUCH", owner, RecordingDialog), -1);
    std::vector<BYTE> cut = SettingsTemplate().bytes();
    cut.resize(cut.size() - 5);
    HGLOBAL bad = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(cut.size()));
    std::copy(cut.begin(), cut.end(), static_cast<BYTE*>(GlobalLock(bad)));
    GlobalUnlock(bad);
    EXPECT_EQ(DialogBoxIndirect(kModule, bad, owner, RecordingDialog), -1);
    GlobalFree(bad);
}

TEST_F(DialogManager, SystemModalDialogDisablesEveryOtherWindow) {
    HWND a = Frame(), b = Frame();
    win16::testing::OnNextDialog([&](HWND dlg) {
        EXPECT_FALSE(IsWindowEnabled(a));
        EXPECT_FALSE(IsWindowEnabled(b));
        EndDialog(dlg, 3);
    });
    HGLOBAL block = SettingsTemplate(DS_SYSMODAL).Global();
    EXPECT_EQ(DialogBoxIndirect(kModule, block, a, RecordingDialog), 3);
    GlobalFree(block);
    EXPECT_TRUE(IsWindowEnabled(a));
    EXPECT_TRUE(IsWindowEnabled(b));
}

TEST_F(DialogManager, InitDialogAnsweringFalseKeepsTheFocusItGave) {
    Log().focusFirst = false;
    HWND dlg = CreateDialog(kModule, "SETTINGS", Frame(), [](HWND d, UINT m, WPARAM w, LPARAM l) {
        if (m == WM_INITDIALOG) {
            SetFocus(GetDlgItem(d, IDCANCEL));
            return FALSE;
        }
        return RecordingDialog(d, m, w, l);
    });
    ASSERT_TRUE(dlg);
    Pump(dlg);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDCANCEL);
    DestroyWindow(dlg);
}

TEST_F(DialogManager, ModelessDialogIsServedByIsDialogMessageAndEndDialogHidesIt) {
    HWND owner = Frame();
    HWND dlg = CreateDialog(kModule, "SETTINGS", owner, RecordingDialog);
    ASSERT_TRUE(dlg);
    EXPECT_TRUE(IsWindowEnabled(owner));  // a modeless dialog leaves its owner alone
    win16::testing::TypeText("Sketch");
    Key(VK_TAB);
    Key(VK_SPACE);
    Pump(dlg);
    EXPECT_EQ(Text(GetDlgItem(dlg, kField)), "Sketch");
    EXPECT_EQ(IsDlgButtonChecked(dlg, kCase), 1u);
    // A message for another window is not the dialog's.
    MSG other{owner, WM_KEYDOWN, VK_TAB, 0, 0, {}};
    EXPECT_FALSE(IsDialogMessage(dlg, &other));
    EXPECT_TRUE(EndDialog(dlg, 5));
    EXPECT_FALSE(IsWindowVisible(dlg));
    EXPECT_FALSE(EndDialog(owner, 5));
    DestroyWindow(dlg);
}

TEST_F(DialogManager, DialogItemIntegers) {
    HWND dlg = CreateDialog(kModule, "SETTINGS", Frame(), RecordingDialog);
    ASSERT_TRUE(dlg);
    struct Case {
        const char* text;
        BOOL isSigned;
        UINT value;
        BOOL translated;
    } cases[] = {
        {"42", FALSE, 42, TRUE},   {"  17 ", FALSE, 17, TRUE},    {"-5", TRUE, UINT(-5), TRUE},
        {"-5", FALSE, 0, FALSE},   {"65535", FALSE, 65535, TRUE}, {"65536", FALSE, 0, FALSE},
        {"32768", TRUE, 0, FALSE}, {"12a", FALSE, 0, FALSE},      {"", FALSE, 0, FALSE},
    };
    for (const Case& c : cases) {
        SetDlgItemText(dlg, kField, c.text);
        BOOL ok = -1;
        EXPECT_EQ(GetDlgItemInt(dlg, kField, &ok, c.isSigned), c.value) << c.text;
        EXPECT_EQ(ok, c.translated) << c.text;
    }
    SetDlgItemInt(dlg, kField, static_cast<UINT>(-300), TRUE);
    EXPECT_EQ(Text(GetDlgItem(dlg, kField)), "-300");
    SetDlgItemInt(dlg, kField, 65000, FALSE);
    EXPECT_EQ(Text(GetDlgItem(dlg, kField)), "65000");

    CheckDlgButton(dlg, kCase, 1);
    EXPECT_EQ(IsDlgButtonChecked(dlg, kCase), 1u);
    CheckRadioButton(dlg, kUp, kDown, kDown);
    EXPECT_EQ(IsDlgButtonChecked(dlg, kUp), 0u);
    EXPECT_EQ(IsDlgButtonChecked(dlg, kDown), 1u);
    EXPECT_EQ(SendDlgItemMessage(dlg, 999, BM_GETCHECK, 0, 0), 0);
    DestroyWindow(dlg);
}

TEST_F(DialogManager, DialogUnitsComeFromTheDialogFont) {
    LONG base = GetDialogBaseUnits();
    HWND dlg = CreateDialog(kModule, "SETTINGS", Frame(), RecordingDialog);
    ASSERT_TRUE(dlg);
    RECT r{4, 8, 40, 16};
    MapDialogRect(dlg, &r);
    EXPECT_EQ(r.left, LOWORD(static_cast<DWORD>(base)));
    EXPECT_EQ(r.top, HIWORD(static_cast<DWORD>(base)));
    // The controls stand where the template puts them, in those units.
    RECT ok;
    GetWindowRect(GetDlgItem(dlg, IDOK), &ok);
    POINT p{ok.left, ok.top};
    ScreenToClient(dlg, &p);
    EXPECT_EQ(p.x, 130 * LOWORD(static_cast<DWORD>(base)) / 4);
    EXPECT_EQ(p.y, 6 * HIWORD(static_cast<DWORD>(base)) / 8);
    // The template gives the client area's size.
    RECT client;
    GetClientRect(dlg, &client);
    EXPECT_EQ(client.right, 180 * LOWORD(static_cast<DWORD>(base)) / 4);
    DestroyWindow(dlg);

    // DS_SETFONT: units of the named font, which every control is given.
    TemplateBytes withFont(WS_POPUP | WS_VISIBLE, 0, 0, 100, 50, "F",
                           {{4, 4, 40, 12, kField, WS_TABSTOP, kEdit, ""}}, 8, "Helv");
    HGLOBAL block = withFont.Global();
    HWND f = CreateDialogIndirect(kModule, block, HWND(), RecordingDialog);
    GlobalFree(block);
    ASSERT_TRUE(f);
    HFONT font = HFONT(static_cast<DWORD>(SendMessage(f, WM_GETFONT, 0, 0)));
    EXPECT_TRUE(font);
    EXPECT_EQ(SendDlgItemMessage(f, kField, WM_GETFONT, 0, 0), static_cast<LRESULT>(font.value));
    DestroyWindow(f);
}

}  // namespace
}  // namespace win16::test

namespace win16::test {
namespace {

TEST_F(DialogManager, LooksLikeWindows30) {
    HWND dlg = CreateDialog(kModule, "SETTINGS", Frame(), RecordingDialog);
    ASSERT_TRUE(dlg);
    CheckDlgButton(dlg, kCase, 1);
    CheckRadioButton(dlg, kUp, kDown, kDown);
    win16::testing::RunUntilIdle();
    RECT wr;
    GetWindowRect(dlg, &wr);
    // A modal frame: black outside, then a band in the active caption's colour.
    EXPECT_EQ(win16::testing::ScreenPixel(wr.left, wr.top + 40), RGB(0, 0, 0));
    EXPECT_EQ(win16::testing::ScreenPixel(wr.left + 2, wr.top + 40),
              GetSysColor(COLOR_ACTIVECAPTION));
    // A white face; the default button's outline is two pixels of black.
    EXPECT_EQ(win16::testing::ClientPixel(dlg, 2, 2), GetSysColor(COLOR_WINDOW));
    HWND ok = GetDlgItem(dlg, IDOK);
    RECT r;
    GetClientRect(ok, &r);
    EXPECT_EQ(win16::testing::ClientPixel(ok, r.right / 2, 0), RGB(0, 0, 0));
    EXPECT_EQ(win16::testing::ClientPixel(ok, r.right / 2, 1), RGB(0, 0, 0));
    EXPECT_EQ(win16::testing::ClientPixel(ok, r.right / 2, 2), RGB(255, 255, 255));
    EXPECT_EQ(win16::testing::ClientPixel(ok, 0, 0), GetSysColor(COLOR_WINDOW));  // round corner
    HWND cancel = GetDlgItem(dlg, IDCANCEL);
    EXPECT_EQ(win16::testing::ClientPixel(cancel, r.right / 2, 1), RGB(255, 255, 255));
    EXPECT_TRUE(win16::testing::SaveWindowPng(dlg, ::testing::TempDir() + "settings_dialog.png"));
    DestroyWindow(dlg);
}

}  // namespace
}  // namespace win16::test
