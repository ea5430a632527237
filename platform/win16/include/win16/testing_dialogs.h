// The testing API of dialogs and message boxes: answering message boxes, scripting modal
// dialogs and driving their controls by id, and listing the open windows with their texts.
// Only tests call these.
#pragma once

#include <win16/testing.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace win16::testing {

// Forgets every queued answer and script and the record of message boxes shown. Call it in a
// test's set-up beside ResetDesktop.
void ResetDialogScripts();

// The next message box is answered by clicking its button `answer` (IDOK ... IDNO) as soon as
// it shows; answers queue, one per box.
void AnswerNextMessageBox(int answer);

struct MessageBoxRecord {
    std::string text;
    std::string caption;
    UINT type = 0;
    int answer = 0;  // the scripted answer, 0 when the box was left to other scripting
};
// Every message box shown since ResetDialogScripts, in order.
const std::vector<MessageBoxRecord>& MessageBoxesShown();

// Runs `script` with the next modal dialog (message boxes aside) when its loop starts; scripts
// queue, one per dialog. A script queues input (the functions below) that the dialog's loop then
// takes, or calls EndDialog itself.
void OnNextDialog(std::function<void(HWND dialog)> script);

// Driving a dialog's controls by id. Each queues input as a user would give it.
// Gives the control the focus, selects its text and types `text` (for a combo box, into its
// edit field).
void TypeInto(HWND dialog, int id, const std::string& text);
// Clicks the middle of the control.
void ClickControl(HWND dialog, int id);
// Clicks item `index` of a list box (scrolled into view first), or chooses it in a combo box
// (its selection changes and the dialog hears CBN_SELCHANGE); `twice` double-clicks a list box
// item.
void SelectListItem(HWND dialog, int id, int index, bool twice = false);
void PressEnter();
void PressEscape();

// One window on the desktop, top-level windows first in z-order with their children after them.
struct OpenWindow {
    HWND hwnd;
    HWND parent;  // null for a top-level window
    int depth = 0;
    std::string className;
    std::string text;
    int id = 0;  // of a child
    bool visible = false;
    bool enabled = false;
};
std::vector<OpenWindow> ListOpenWindows();
// The same as text, one window a line, indented by depth: "Button #1 \"OK\"".
std::string DescribeOpenWindows();
// The visible top-level window whose text is `text`, null when there is none.
HWND FindTopWindow(const std::string& text);

}  // namespace win16::testing
