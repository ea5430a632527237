// A dialog from a script compiled by korva_rc: its tab order, default button and modal run.
#include "dialog_fixture.h"

#include <cstdlib>
#include <string>
#include "dialog_script/dialogs_ids.h"

// Runs a dialog whose template comes from a compiled resource table instead of bytes built by the
// test. The fixture attaches the table to a module handle, and DialogBox looks FINDTEXT up under
// that handle. Because DialogBox is modal, each test registers an OnNextDialog callback first; it
// inspects the open dialog and sends the input that ends it.
extern const win16::ResourceTable user_dialog_resources;

namespace win16::test {
namespace {

using namespace win16::testing;

// Attaching, DialogBox and detaching must all use this same handle.
const HINSTANCE kScriptModule{DWORD{0x5432}};

// Answering TRUE to WM_INITDIALOG leaves the focus on the first tab stop, which the tab order test
// relies on.
BOOL PlainDialog(HWND dlg, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
        // The added 100 shows that the result came through EndDialog here: IDOK, 1, returns as 101
        // and IDCANCEL, 2, as 102.
        EndDialog(dlg, static_cast<int>(wParam) + 100);
        return TRUE;
    }
    return FALSE;
}

class CompiledDialog : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        ASSERT_TRUE(AttachResources(kScriptModule, user_dialog_resources));
    }
    void TearDown() override {
        // Undoes SetUp in reverse order.
        DetachResources(kScriptModule);
        DialogTest::TearDown();
    }
};

TEST_F(CompiledDialog, TabOrderFollowsTheScriptAndEnterChoosesTheDefaultButton) {
    std::vector<int> visited;
    OnNextDialog([&visited](HWND dlg) {
        // The reply packs the default button's id in the low word and DC_HASDEFID in the high
        // word.
        EXPECT_EQ(SendMessage(dlg, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
        visited.push_back(GetDlgCtrlID(GetFocus()));
        HWND item = GetFocus();
        // There are five tab stops, so five steps lead back to IDC_WHAT and show the wrap.
        // GetNextDlgTabItem only looks; the focus stays where it was.
        for (int i = 0; i < 5; ++i) {
            item = GetNextDlgTabItem(dlg, item, FALSE);
            visited.push_back(GetDlgCtrlID(item));
        }
        TypeInto(dlg, IDC_WHAT, "korva");
        PressEnter();
    });
    EXPECT_EQ(DialogBox(kScriptModule, "FINDTEXT", Frame(), PlainDialog), IDOK + 100);
    // The first tab stop has the focus; the radio buttons after the first are no tab stops.
    const std::vector<int> expected = {IDC_WHAT, IDC_CASE, IDC_UP, IDOK, IDCANCEL, IDC_WHAT};
    EXPECT_EQ(visited, expected);
}

TEST_F(CompiledDialog, EscapeAnswersCancel) {
    OnNextDialog([](HWND) { PressEscape(); });
    EXPECT_EQ(DialogBox(kScriptModule, "FINDTEXT", Frame(), PlainDialog), IDCANCEL + 100);
}

// The state of the Down button when OK was chosen.
int downChecked = -1;

BOOL RememberingDialog(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
    // The check state is read before PlainDialog ends the dialog.
    if (message == WM_COMMAND && wParam == IDOK)
        downChecked = int(IsDlgButtonChecked(dlg, IDC_DOWN));
    return PlainDialog(dlg, message, wParam, lParam);
}

TEST_F(CompiledDialog, AClickThroughAGroupBoxReachesTheButtonInside) {
    OnNextDialog([](HWND dlg) {
        HWND down = GetDlgItem(dlg, IDC_DOWN);
        RECT r;
        GetClientRect(down, &r);
        // If the group box took this click, Down would stay unchecked and the result would be 0.
        Click(ClientPoint(down, r.right / 2, r.bottom / 2));
        PressEnter();
    });
    // Neither 0 nor 1, so a run in which OK never arrived cannot pass for an answer.
    downChecked = -1;
    EXPECT_EQ(DialogBox(kScriptModule, "FINDTEXT", Frame(), RememberingDialog), IDOK + 100);
    EXPECT_EQ(downChecked, 1);
}

TEST_F(CompiledDialog, AGroupBoxShowsTheDialogBackgroundInside) {
    OnNextDialog([](HWND dlg) {
        RECT r;
        GetWindowRect(GetDlgItem(dlg, IDC_UP), &r);
        // Between the group box's frame and its buttons, above the Up button.
        const COLORREF inside = ScreenPixel(r.left + 2, r.top - 2);
        EXPECT_EQ(inside, GetSysColor(COLOR_WINDOW));
        // The picture is optional; the checks do not depend on it.
        if (const char* dir = std::getenv("KORVA_SCREENSHOT_DIR"))
            SaveWindowPng(dlg, std::string(dir) + "/compiled_dialog.png");
        PressEscape();
    });
    EXPECT_EQ(DialogBox(kScriptModule, "FINDTEXT", Frame(), PlainDialog), IDCANCEL + 100);
}

}  // namespace
}  // namespace win16::test
