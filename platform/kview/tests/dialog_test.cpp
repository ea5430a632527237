// Dialog classes run from templates and driven through the testing API; control objects bound
// to items; lists loaded from resources; menus from resources; message boxes; the toolkit
// classes as persistent classes.
#include <kbase/kbase.h>
#include <kbase/objectstream.h>
#include <kview/controls.h>
#include <win16/resource.h>
#include <win16/testing.h>
#include <win16/testing_dialogs.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Declared outside the unnamed namespace so that it refers to the table defined elsewhere; inside,
// it would name a different object.
extern const win16::ResourceTable kview_test_resources;

namespace {

class KviewDialogTest : public ::testing::Test {
  protected:
    // Clears the simulated system's shared state so that no window or queued script carries over
    // from an earlier test. A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        win16::testing::ResetKernel();
        win16::testing::ResetDesktop();
        win16::testing::ResetDialogScripts();
        ASSERT_TRUE(AttachResources(win16::ProgramInstance(), kview_test_resources));
    }
};

struct FormulaDialog;

// The function list: a bound control object that gets its own notifications.
struct FunctionList : ListBox {
    // Borrowed from the dialog, whose constructor must set it before a notification arrives.
    std::vector<std::string>* log = nullptr;
    short ListBoxHandler(WORD notification, short id) override {
        char text[21];
        // The limit of 20 leaves room for the terminating null in 21 characters.
        GetSelectedText(text, 20);
        log->push_back("functions " + std::to_string(notification) + " " + std::to_string(id) +
                       " " + text);
        // A nonzero answer stops RouteCommand from offering the notification to the dialog, which
        // would add a "list" line to the log.
        return 1;
    }
};

// OK and Cancel: bound buttons that end the dialog.
struct EndButton : Button {
    // Set by the dialog's constructor. The handler is defined further down because it needs the
    // complete FormulaDialog.
    FormulaDialog* owner = nullptr;
    short ButtonHandler(short id) override;
};

struct FormulaDialog : DialogBoxView {
    // Declared before functions, which points to it, so it is destroyed after that object.
    std::vector<std::string> log;
    EditBox formula;
    FunctionList functions;
    ComboBox formulas;
    Button params;
    EndButton ok, cancel;
    std::string finalText;
    bool finalChecked = false;

    FormulaDialog() {
        functions.log = &log;
        ok.owner = cancel.owner = this;
    }
    short DialogBoxStartUp() override {
        log.push_back("startup");
        // The items exist once the dialog's window does, so the binding is made here and repeated
        // at each Run. The ids must match those in the FORMULA template.
        formula.AttachToDialogItem(this, 430);
        functions.AttachToDialogItem(this, 294);
        formulas.AttachToDialogItem(this, 295);
        params.AttachToDialogItem(this, 260);
        ok.AttachToDialogItem(this, 1);
        cancel.AttachToDialogItem(this, 370);
        functions.LoadList("FUNCS");
        formulas.AddString("Total");
        formulas.AddString("Net");
        formula.SetText("Price*2");
        formula.SelectAll();
        params.Check();
        return 1;
    }
    // The combo box object is bound but leaves its notifications to the dialog; the scroll bar
    // and Recalc are not bound at all.
    short ListBoxHandler(WORD notification, short id) override {
        log.push_back("list " + std::to_string(notification) + " " + std::to_string(id));
        return 1;
    }
    // Hears the buttons that have no object of their own, such as Recalc, and bound ones whose
    // object answers 0.
    short ButtonHandler(short id) override {
        log.push_back("button " + std::to_string(id));
        return 1;
    }
    short ScrollHandler(UINT message, WORD code, View* control, short) override {
        // An unbound bar gives a null control, so the suffix is missing from the expected log.
        log.push_back("scroll " + std::to_string(message) + " " + std::to_string(code) +
                      (control ? " object" : ""));
        return 1;
    }
};

short EndButton::ButtonHandler(short id) {
    owner->log.push_back("end " + std::to_string(id));
    char text[6];
    // "Price*2" is cut to the five characters "Price", and the sixth place holds the terminating
    // null.
    owner->formula.GetText(text, 5);
    owner->finalText = text;
    // The text and the check mark are read before Close, because the controls disappear with the
    // dialog's window.
    owner->finalChecked = owner->params.IsChecked();
    owner->SetResult(id);
    owner->Close();
    return 1;
}

// Clicks the top arrow of the scroll bar `id`, then its bottom arrow.
void ClickArrows(HWND dialog, int id) {
    RECT r;
    GetWindowRect(GetDlgItem(dialog, id), &r);
    // Both clicks fall midway across the bar and on the third pixel row from an end. The bottom
    // edge is exclusive, so the last row is bottom - 1 and the third from the end is bottom - 3.
    win16::testing::Click(POINT{static_cast<std::int16_t>((r.left + r.right) / 2),
                                static_cast<std::int16_t>(r.top + 2)});
    win16::testing::Click(POINT{static_cast<std::int16_t>((r.left + r.right) / 2),
                                static_cast<std::int16_t>(r.bottom - 3)});
}

TEST_F(KviewDialogTest, DialogRunsModallyAndItsHandlersGetIdsAndCodes) {
    FormulaDialog dialog;
    // The script must be queued before Run, which does not return until the modal dialog has
    // ended.
    win16::testing::OnNextDialog([](HWND d) {
        win16::testing::SelectListItem(d, 295, 1);        // "Net", chosen at once
        win16::testing::SelectListItem(d, 294, 1, true);  // "AVG", double click
        win16::testing::ClickControl(d, 340);             // Recalc, not bound
        win16::testing::ClickControl(d, 260);             // the plain check box, bound
        ClickArrows(d, 355);
        win16::testing::ClickControl(d, 1);
    });
    EXPECT_EQ(dialog.Run(1, "FORMULA"), 1);
    EXPECT_FALSE(dialog.GetHandle());
    // The double click gives two lines, selection changed (1) and then double click (2). Message
    // 277 is WM_VSCROLL; an arrow click sends line up (0) or line down (1), then end of scroll
    // (8). No "button 260" appears, since the check box's object handled that click itself.
    EXPECT_EQ(dialog.log,
              (std::vector<std::string>{"startup", "list 1 295", "functions 1 294 AVG",
                                        "functions 2 294 AVG", "button 340", "scroll 277 0",
                                        "scroll 277 8", "scroll 277 1", "scroll 277 8", "end 1"}));
    EXPECT_EQ(dialog.finalText, "Price");  // at most 5 characters
    EXPECT_FALSE(dialog.finalChecked);     // Button's default handler unchecked it
}

TEST_F(KviewDialogTest, CancelEndsWithItsIdAndTheDialogCanRunAgain) {
    FormulaDialog dialog;
    win16::testing::OnNextDialog([](HWND d) { win16::testing::ClickControl(d, 370); });
    EXPECT_EQ(dialog.Run(1, "FORMULA"), 370);
    // Enter presses the default button, whose id is 1. The same object runs again, so its log
    // holds both runs and the last line is what counts.
    win16::testing::OnNextDialog([](HWND) { win16::testing::PressEnter(); });
    EXPECT_EQ(dialog.Run(1, "FORMULA"), 1);
    EXPECT_EQ(dialog.log.back(), "end 1");
    // Startup checks the box again on the second run, and this script does not click it.
    EXPECT_TRUE(dialog.finalChecked);

    DialogBoxView missing;
    // A template that cannot be found answers -1, which differs from the button ids used here.
    EXPECT_EQ(missing.Run(1, "NO_SUCH_TEMPLATE"), -1);
}

TEST_F(KviewDialogTest, LoadListFillsTheListAndRefusesBrokenLists) {
    struct Probe : DialogBoxView {
        ListBox list;
        ComboBox combo;
        std::vector<std::string> entries;
        // Both start at 1, so the expectations of false below hold only if LoadList really
        // answered 0.
        Boolean brokenLoaded = 1, missingLoaded = 1;
        short found = 0, notFound = 0, selected = 0;
        std::string comboText;
        short DialogBoxStartUp() override {
            list.AttachToDialogItem(this, 294);
            combo.AttachToDialogItem(this, 295);
            EXPECT_TRUE(list.LoadList("FUNCS"));
            brokenLoaded = list.LoadList("BROKEN");
            missingLoaded = list.LoadList("NONE");
            // Runs after both failed loads, so the three expected entries also show that those
            // loads neither added to the list nor emptied it.
            for (short i = 0; i < list.GetCount(); ++i) {
                list.SetSelection(i);
                char text[10];
                list.GetSelectedText(text, 9);
                entries.push_back(text);
            }
            found = list.FindString("COUNT");
            notFound = list.FindString("COUN");  // whole entries only
            // Removing "AVG" moves "COUNT" from index 2 to index 1, the value expected of
            // SelectString.
            list.RemoveString("AVG");
            selected = list.SelectString("COUNT");
            combo.LoadList("FUNCS");
            combo.SelectString("AVG");
            char text[10];
            combo.GetSelectedText(text, 9);
            comboText = text;
            // Closing during startup ends the dialog without any input, so no script is queued. No
            // result was set, and Run answers 1.
            Close();
            return 1;
        }
    } probe;
    EXPECT_EQ(probe.Run(1, "FORMULA"), 1);
    EXPECT_EQ(probe.entries, (std::vector<std::string>{"SUM", "AVG", "COUNT"}));
    EXPECT_FALSE(probe.brokenLoaded);
    EXPECT_FALSE(probe.missingLoaded);
    EXPECT_EQ(probe.found, 2);
    EXPECT_EQ(probe.notFound, -1);
    EXPECT_EQ(probe.selected, 1);
    EXPECT_EQ(probe.comboText, "AVG");
}

TEST_F(KviewDialogTest, EditBoxSelectionAndReplacement) {
    struct Probe : DialogBoxView {
        EditBox edit;
        std::string text;
        // The starting value -1 cannot pass for any of the expected positions or lengths.
        short start = -1, end = -1, caret = -1, length = -1;
        short DialogBoxStartUp() override {
            edit.AttachToDialogItem(this, 430);
            edit.SetText("Price+Tax");
            // Characters 5 up to but excluding 6 are the "+" of "Price+Tax". After the replacement
            // the selection is empty and the caret stands behind the "*", at 6; the length stays
            // 9.
            edit.SetSelection(5, 6);
            edit.ReplaceSelection("*");
            edit.GetSelection(&start, &end);
            caret = edit.GetCaret();
            length = edit.GetTextLength();
            char buffer[40];
            edit.GetText(buffer, 39);
            text = buffer;
            Close();
            return 1;
        }
    } probe;
    probe.Run(1, "FORMULA");
    EXPECT_EQ(probe.text, "Price*Tax");
    EXPECT_EQ(probe.start, 6);
    EXPECT_EQ(probe.end, 6);
    EXPECT_EQ(probe.caret, 6);
    EXPECT_EQ(probe.length, 9);
}

TEST_F(KviewDialogTest, MessageDialogAnswersTheButtonPressed) {
    MessageDialog box;
    // The answer is queued first because Show returns only with a button's id.
    win16::testing::AnswerNextMessageBox(IDNO);
    EXPECT_EQ(box.Show("Error!", "Result type not supported!", MB_YESNO), IDNO);
    // An ASSERT, because the next lines index the first element and must not run on an empty list.
    ASSERT_EQ(win16::testing::MessageBoxesShown().size(), 1u);
    EXPECT_EQ(win16::testing::MessageBoxesShown()[0].caption, "Error!");
    EXPECT_EQ(win16::testing::MessageBoxesShown()[0].text, "Result type not supported!");
}

TEST_F(KviewDialogTest, MenuFromResourcesTellsItsOwnerOfChoices) {
    struct Frame : View {
        std::vector<short> commands;
        short MenuSelectionHandler(short command) override {
            commands.push_back(command);
            return 1;
        }
    } frame;
    ASSERT_TRUE(frame.Create("KvFrame", WS_OVERLAPPEDWINDOW, "Data Editor"));
    // Measured before the menu bar exists, as the size that Activate has to preserve.
    RECT client{};
    GetClientRect(frame.GetHandle(), &client);
    // Declared after the frame and so destroyed before it: the window still shows the bar then,
    // and the Menu destructor leaves that menu to the window.
    Menu menu;
    menu.Attach(&frame);
    ASSERT_TRUE(menu.Load(10, "TESTMENU"));
    EXPECT_FALSE(menu.Load(11, "NO_SUCH_MENU"));
    ASSERT_TRUE(menu.Activate(10));
    // The first menu bar does not take its height from the client area (a dialog's controls
    // stay in view); a second Activate changes nothing of the size.
    RECT withMenu{};
    GetClientRect(frame.GetHandle(), &withMenu);
    EXPECT_EQ(withMenu.bottom, client.bottom);
    EXPECT_EQ(withMenu.right, client.right);
    // The window already has a bar this time, so Activate skips the height correction; growing
    // again would change the client height.
    ASSERT_TRUE(menu.Activate(10));
    GetClientRect(frame.GetHandle(), &withMenu);
    EXPECT_EQ(withMenu.bottom, client.bottom);
    EXPECT_TRUE(menu.DisableItem(10, 104));
    EXPECT_TRUE(menu.SetItemText(10, 108, 0, "&Show Status Bar"));
    // Fetched through the window, so the checks look at the menu actually shown. Items 104 and 108
    // sit in its first popup.
    HMENU edit = GetSubMenu(GetMenu(frame.GetHandle()), 0);
    EXPECT_EQ(GetMenuState(edit, 104, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    char text[40] = {};
    GetMenuString(edit, 108, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "&Show Status Bar");
    // A zero lParam names no control, so RouteCommand takes the message as a menu choice and calls
    // MenuSelectionHandler(108).
    SendMessage(frame.GetHandle(), WM_COMMAND, 108, 0);
    EXPECT_EQ(frame.commands, (std::vector<short>{108}));
}

// The precision bar of the formula dialog: a bound scroll bar object handles its own moves.
struct PrecisionBar : ScrollBar {
    std::vector<WORD> codes;
    short ScrollHandler(UINT, WORD code, View* control, short) override {
        // RouteScroll hands the bound bar its own object as the control.
        EXPECT_EQ(control, this);
        codes.push_back(code);
        // The nonzero answer keeps the move from the dialog, whose log must stay empty.
        return 1;
    }
};

// An edit box that hears the clicks in it before the control handles them.
struct ClickedEdit : EditBox {
    std::vector<UINT> clicks;
    short MouseClickHandler(UINT message, short, short, WORD) override {
        clicks.push_back(message);
        // Dispatch ignores this answer for button presses, so the edit box still processes the
        // click.
        return 1;
    }
};

TEST_F(KviewDialogTest, BoundControlsGetTheirOwnMouseAndScrollMessages) {
    struct Probe : DialogBoxView {
        PrecisionBar bar;
        ClickedEdit edit;
        std::vector<std::string> log;
        bool focused = false;
        short DialogBoxStartUp() override {
            bar.AttachToDialogItem(this, 355);
            edit.AttachToDialogItem(this, 430);
            return 1;
        }
        short ScrollHandler(UINT, WORD, View*, short) override {
            log.push_back("dialog scroll");
            return 1;
        }
        short ButtonHandler(short id) override {
            // Read while the dialog is open; after Close the edit box has no window to hold the
            // focus.
            focused = edit.HasFocus();
            SetResult(id);
            Close();
            return 1;
        }
    } probe;
    win16::testing::OnNextDialog([](HWND d) {
        ClickArrows(d, 355);
        win16::testing::ClickControl(d, 430);
        win16::testing::ClickControl(d, 1);
    });
    EXPECT_EQ(probe.Run(1, "FORMULA"), 1);
    // The same two arrow clicks as in the modal test: line up, end, line down, end.
    EXPECT_EQ(probe.bar.codes, (std::vector<WORD>{0, 8, 1, 8}));
    EXPECT_TRUE(probe.log.empty());
    EXPECT_EQ(probe.edit.clicks, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
    EXPECT_FALSE(probe.focused);  // the OK click took the focus
    // The object lost its handle when the dialog destroyed the item, although the view never owned
    // that window.
    EXPECT_FALSE(probe.edit.GetHandle());
}

TEST_F(KviewDialogTest, AttachedScrollBarDrivesItsOwnersBars) {
    struct Grid : View {
        std::vector<std::string> log;
        short ScrollHandler(UINT message, WORD code, View* control, short position) override {
            log.push_back(std::to_string(message) + " " + std::to_string(code) + " " +
                          std::to_string(position) + (control ? " object" : ""));
            return 1;
        }
    } grid;
    ASSERT_TRUE(grid.Create("KvGrid", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL));
    grid.Move(0, 0, 300, 200, 1);
    grid.Show();
    ScrollBar across, down;
    // With neither a window nor an owner there is no bar to set, so the call must fail.
    EXPECT_FALSE(across.SetRange(0, 64));  // neither a control nor attached
    // Attach gives the object an owner but no window, so it works on the bars in the grid's own
    // frame.
    ASSERT_TRUE(across.Attach(&grid));
    ASSERT_TRUE(down.Attach(&grid));
    // Orientation 0 stands for the horizontal bar and 1 for the vertical one.
    across.SetOrientation(0);
    down.SetOrientation(1);
    ASSERT_TRUE(across.SetRange(0, 64));
    ASSERT_TRUE(down.SetRange(0, 64));
    down.SetPosition(12);
    EXPECT_EQ(down.GetPosition(), 12);
    // Asks the system directly, to show that the position reached the grid's vertical bar; the
    // next line shows that the horizontal one stayed put.
    EXPECT_EQ(GetScrollPos(grid.GetHandle(), SB_VERT), 12);
    EXPECT_EQ(across.GetPosition(), 0);
    SendMessage(grid.GetHandle(), WM_HSCROLL, 1, 0);
    // 276 is WM_HSCROLL. The zero lParam carries no bar handle, so the handler gets position 0 and
    // a null control.
    EXPECT_EQ(grid.log, (std::vector<std::string>{"276 1 0"}));
}

std::vector<UINT> seenByPretranslate;
// Globals, because the message loop takes a plain function that cannot carry the test's variables.
HWND modelessDialog;
BOOL DialogPretranslate(MSG* message) {
    seenByPretranslate.push_back(message->message);
    // A nonzero answer tells the loop that the dialog manager has consumed the message, so it is
    // not dispatched again.
    return modelessDialog && IsWindow(modelessDialog) && IsDialogMessage(modelessDialog, message);
}

TEST_F(KviewDialogTest, ModelessDialogIsServedByTheLoopsPretranslate) {
    struct Sizes : DialogBoxView {
        std::vector<short> buttons;
        short ButtonHandler(short id) override {
            buttons.push_back(id);
            if (id == 370) {
                Close();
                // Ends the message loop; the 0 is the exit code that RunMessageLoop is expected to
                // answer.
                PostQuitMessage(0);
            }
            return 1;
        }
    } sizes;
    // A first argument of 0 runs the dialog modeless: Run answers 1 at once and the window stays
    // open.
    ASSERT_EQ(sizes.Run(0, "FORMULA"), 1);
    ASSERT_TRUE(sizes.GetHandle());
    EXPECT_FALSE(sizes.IsModal());
    modelessDialog = sizes.GetHandle();
    seenByPretranslate.clear();
    // The input is queued before the loop starts and handled in order, with 370 last because it
    // ends the loop.
    win16::testing::PressEnter();  // the dialog manager's default button, through IsDialogMessage
    win16::testing::ClickControl(sizes.GetHandle(), 340);
    win16::testing::ClickControl(sizes.GetHandle(), 370);
    EXPECT_EQ(RunMessageLoop(win16::ProgramInstance(), &DialogPretranslate), 0);
    // Enter arrives as button 1 just because the pretranslate function passes the key to
    // IsDialogMessage.
    EXPECT_EQ(sizes.buttons, (std::vector<short>{1, 340, 370}));
    EXPECT_FALSE(sizes.GetHandle());
    EXPECT_FALSE(seenByPretranslate.empty());
    // Reset so that the global keeps no handle of a destroyed window.
    modelessDialog = HWND();
}

// The caller owns the new object and must delete it, as the test below does.
KcgPersistent* MakeComboBox() {
    return new ComboBox;
}

TEST(KviewPersistent, ToolkitClassesAnswerTheirTypesAndBuildFromFactories) {
    ComboBox combo;
    // Compares addresses, which IsA relies on as well.
    EXPECT_EQ(combo.GetDynamicType(), ComboBox::GetType());
    EXPECT_TRUE(combo.IsA(ListBox::GetType()));
    EXPECT_TRUE(combo.IsA(View::GetType()));
    EXPECT_FALSE(combo.IsA(Menu::GetType()));
    DialogBoxView dialog;
    EXPECT_EQ(dialog.GetVersion(), 1u);
    EXPECT_STREQ(dialog.GetDynamicType(), "DialogBoxView");
    EXPECT_STREQ(ListBox().GetDynamicType(), "ListBox");

    ASSERT_TRUE(KfgRegister(ComboBox::GetType(), &MakeComboBox));
    // Looked up with a separate literal, so the name's text has to match and not its address.
    KcgFactory factory = KfgFindFactory("ComboBox");
    ASSERT_NE(factory, nullptr);
    KcgPersistent* made = factory();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsOnHeap());
    EXPECT_TRUE(made->IsA(ComboBox::GetType()));
    delete made;

    // Memory for placement new needs the alignment and size of ComboBox. The object is not on the
    // heap, so it is ended by an explicit destructor call; delete would be wrong here.
    alignas(ComboBox) unsigned char storage[sizeof(ComboBox)];
    auto* placed = new (storage) ComboBox;
    EXPECT_FALSE(placed->IsOnHeap());
    placed->~ComboBox();
}

}  // namespace
