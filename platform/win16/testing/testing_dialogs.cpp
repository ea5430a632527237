// The testing API of dialogs and message boxes.
#include <win16/testing_dialogs.h>

#include "user/ctl_common.h"
#include "user/dlg_internal.h"

#include <strings.h>
#include <cstdio>
#include <deque>

namespace win16::testing {

namespace {

// Keeps the answers and scripts a test queues and plays them when a dialog starts, through a hook
// installed as the program loads. A message box takes the next answer and is recorded; any other
// dialog takes the next script. Both must be queued before the call that opens the dialog, because
// a modal call returns only once it is closed. The other functions press controls by queueing
// input for the dialog's loop, or list the open windows so a test can see what is there.
struct Scripts {
    std::deque<int> answers;
    std::deque<std::function<void(HWND)>> dialogs;
    std::vector<MessageBoxRecord> shown;
};

Scripts& S() {
    static Scripts scripts;
    return scripts;
}

std::string ClassOf(HWND h) {
    char name[64] = {};
    GetClassName(h, name, sizeof name);
    return name;
}

POINT Middle(HWND h) {
    RECT r;
    GetClientRect(h, &r);
    return ClientPoint(h, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// With no answer queued the box is recorded with answer 0 and stays open. Otherwise the click is
// only queued, and the box closes when its loop reads it. An answer without a matching button is
// still used up and recorded.
void Answer(HWND box, const user::MessageBoxFacts& facts) {
    MessageBoxRecord record{facts.text, facts.caption, facts.type, 0};
    if (!S().answers.empty()) {
        record.answer = S().answers.front();
        S().answers.pop_front();
        if (HWND button = GetDlgItem(box, record.answer))
            Click(Middle(button));
        else
            std::fprintf(stderr, "win16 testing: message box \"%s\" has no button %d to answer\n",
                         facts.text.c_str(), record.answer);
    }
    S().shown.push_back(std::move(record));
}

void OnDialogStart(HWND dialog) {
    if (const user::MessageBoxFacts* facts = user::MessageBoxFactsOf(dialog)) {
        Answer(dialog, *facts);
        return;
    }
    if (S().dialogs.empty())
        return;
    // Moved out and removed before it runs, so the script may queue further scripts or reset them
    // all without destroying itself.
    auto script = std::move(S().dialogs.front());
    S().dialogs.pop_front();
    script(dialog);
}

// Exists for its initialiser, which installs the hook without any call from the test.
const bool hooked = [] {
    user::SetDialogStartHook(OnDialogStart);
    return true;
}();

// Lists each window before its children, so depth alone is enough to show the tree. Top-level
// windows have a null parent, and their id is given as 0.
void Walk(HWND parent, HWND first, int depth, std::vector<OpenWindow>& out) {
    for (HWND h = first; h; h = GetWindow(h, GW_HWNDNEXT)) {
        OpenWindow w;
        w.hwnd = h;
        w.parent = parent;
        w.depth = depth;
        w.className = ClassOf(h);
        w.text = user::WindowTextOf(h);
        w.id = parent ? GetDlgCtrlID(h) : 0;
        w.visible = IsWindowVisible(h) != 0;
        w.enabled = IsWindowEnabled(h) != 0;
        out.push_back(std::move(w));
        Walk(h, GetWindow(h, GW_CHILD), depth + 1, out);
    }
}

}  // namespace

void ResetDialogScripts() {
    S() = Scripts{};
}

void AnswerNextMessageBox(int answer) {
    S().answers.push_back(answer);
}

// The reference follows later boxes and is emptied by `ResetDialogScripts`; copy the list to keep
// it.
const std::vector<MessageBoxRecord>& MessageBoxesShown() {
    return S().shown;
}

void OnNextDialog(std::function<void(HWND dialog)> script) {
    S().dialogs.push_back(std::move(script));
}

void TypeInto(HWND dialog, int id, const std::string& text) {
    HWND c = GetDlgItem(dialog, id);
    if (!c)
        return;
    SetFocus(c);
    // Asked for again because a control may pass the focus to a child, such as a combo box's edit
    // field. Selecting all there makes the typed text replace the old.
    HWND focus = GetFocus();
    if (focus)
        SendMessage(focus, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    TypeText(text);
}

void ClickControl(HWND dialog, int id) {
    if (HWND c = GetDlgItem(dialog, id))
        Click(Middle(c));
}

void SelectListItem(HWND dialog, int id, int index, bool twice) {
    HWND c = GetDlgItem(dialog, id);
    if (!c)
        return;
    if (strcasecmp(ClassOf(c).c_str(), "ComboBox") == 0) {
        // CB_SETCURSEL notifies nobody, so the dialog is sent the CBN_SELCHANGE a user's choice
        // would cause. `twice` has no effect on a combo box.
        SendMessage(c, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id),
                    MAKELPARAM(static_cast<WORD>(c.value), CBN_SELCHANGE));
        return;
    }
    RECT item;
    if (SendMessage(c, LB_GETITEMRECT, static_cast<WPARAM>(index),
                    reinterpret_cast<LPARAM>(&item)) < 0)
        return;
    RECT client;
    GetClientRect(c, &client);
    // An item at 96 to 112 in a list 100 high can't be clicked at its middle, so the list is
    // scrolled and the rectangle read again.
    if (item.top < client.top || item.bottom > client.bottom) {
        SendMessage(c, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
        SendMessage(c, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    }
    POINT p = ClientPoint(c, (item.left + item.right) / 2, (item.top + item.bottom) / 2);
    Click(p);
    if (twice)
        Click(p);
}

void PressEnter() {
    Key(VK_RETURN);
}

void PressEscape() {
    Key(VK_ESCAPE);
}

std::vector<OpenWindow> ListOpenWindows() {
    std::vector<OpenWindow> out;
    Walk(HWND(), GetWindow(GetDesktopWindow(), GW_CHILD), 0, out);
    return out;
}

// One line per window, indented two spaces per level, such as `  Button #1 "OK" disabled`. Only
// child windows show an id.
std::string DescribeOpenWindows() {
    std::string out;
    for (const OpenWindow& w : ListOpenWindows()) {
        out += std::string(static_cast<std::size_t>(w.depth) * 2, ' ') + w.className;
        if (w.parent)
            out += " #" + std::to_string(w.id);
        out += " \"" + w.text + "\"";
        if (!w.visible)
            out += " hidden";
        if (!w.enabled)
            out += " disabled";
        out += "\n";
    }
    return out;
}

// Takes the frontmost visible window whose text is exactly `text`, case included, or null if there
// is none.
HWND FindTopWindow(const std::string& text) {
    for (HWND h = GetWindow(GetDesktopWindow(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
        if (IsWindowVisible(h) && user::WindowTextOf(h) == text)
            return h;
    return HWND();
}

}  // namespace win16::testing
