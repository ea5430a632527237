/*
 * Keeps the stack of drawings that were left through links and runs the two dialogs around it: one
 * defines or modifies a link record, the other picks a level to return to. A node is pushed at the
 * end, popped from there, or cut off together with all later ones when a level is chosen; going
 * back then closes the document, restores the saved view and opens the named drawing. In the link
 * dialog the chosen action and the "use selected" box decide which controls are enabled, so a
 * change to either has to run its handler. The dialog's shared state is reset before each run.
 */
#include "data/goback.h"

#include <cctype>
#include <cstring>

#include "app/adapter.h"
#include "app/dialogs.h"
#include "app/files.h"
#include "app/shell.h"
#include "app/view.h"
#include "data/dlgtools.h"
#include "data/links.h"
#include "data/tables.h"
#include "resources/korva_ids.h"

namespace {

// Oldest first: index 0 is level 1, and the back is the drawing left most recently.
std::vector<KcnNestNode> nestList;

constexpr int kPathBuffer = 256;
// Put ahead of the table's own attributes when a single table is chosen.
constexpr const char* kObjectColumns[] = {"[OBJECT_NAME]", "[OBJECT_HEIGHT]", "[OBJECT_WIDTH]"};

// ---- the link dialog -------------------------------------------------------------------------

struct NestDialogState {
    // Borrowed, and read only while the dialog starts up, so storing a new record at OK does not
    // depend on it.
    const LinkRecord* record = nullptr;  // the record being modified, null when defining
    bool noTables = false;
};
// One state for the dialog procedure and its helpers, so one link dialog can run at a time.
NestDialogState nest;

bool Checked(HWND dialog, int id) {
    return IsDlgButtonChecked(dialog, id) != 0;
}

void Check(HWND dialog, int id, bool on) {
    CheckDlgButton(dialog, id, on ? 1 : 0);
}

// The packed range runs from 0 to 32767, which selects the whole text so that typing replaces it.
// The control has to be enabled beforehand, since a disabled window does not take the focus.
void SetText(HWND dialog, int id, const char* text, bool selectAndFocus = false) {
    SetDlgItemText(dialog, id, text);
    if (selectAndFocus) {
        SendDlgItemMessage(dialog, id, EM_SETSEL, 0, MAKELPARAM(0, 0x7FFF));
        SetFocus(GetDlgItem(dialog, id));
    }
}

std::string ComboChoice(HWND dialog, int id) {
    const LRESULT at = SendDlgItemMessage(dialog, id, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL gives -1 when nothing is chosen; callers then get an empty string.
    if (at < 0) {
        return {};
    }
    char text[kPathBuffer] = {};
    SendDlgItemMessage(dialog, id, CB_GETLBTEXT, WPARAM(at), LPARAM(text));
    return text;
}

bool GoingBack(HWND dialog) {
    return Checked(dialog, IDC_NEST_GO_BACK) || Checked(dialog, IDC_NEST_GO_BACK_LEVELS);
}

// The index of the entry that is the name (any case), -1 for none.
int FindEntry(HWND dialog, int id, const char* name) {
    const int count = int(SendDlgItemMessage(dialog, id, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char text[kPathBuffer] = {};
        SendDlgItemMessage(dialog, id, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
        if (lstrcmpi(text, name) == 0) {
            return i;
        }
    }
    return -1;
}

// Case is ignored, so "Name" in one table and "NAME" in another give one entry, spelled as it was
// met first.
void AddOnce(HWND dialog, const char* name) {
    if (FindEntry(dialog, IDC_NEST_ATTRIBUTES, name) < 0) {
        SendDlgItemMessage(dialog, IDC_NEST_ATTRIBUTES, CB_ADDSTRING, 0, LPARAM(name));
    }
}

// Must be called by hand after the table is set from code, because CB_SETCURSEL sends no
// CBN_SELCHANGE.
void FillAttributes(HWND dialog) {
    const std::string table = ComboChoice(dialog, IDC_NEST_TABLES);
    if (table == LINK_ANY_TABLE) {
        // Every table's attributes are added once; the list is not emptied first.
        for (KceTable* t = App->firstTable; t; t = t->next) {
            for (TableAttribute* a = t->firstAttribute; a; a = a->next) {
                AddOnce(dialog, a->name);
            }
        }
        // Entries of the table shown before, and the object columns if they were there, stay in
        // front, and the current choice is not moved.
        return;
    }
    SendDlgItemMessage(dialog, IDC_NEST_ATTRIBUTES, CB_RESETCONTENT, 0, 0);
    for (const char* column : kObjectColumns) {
        SendDlgItemMessage(dialog, IDC_NEST_ATTRIBUTES, CB_ADDSTRING, 0, LPARAM(column));
    }
    // If no table has the name, the list holds just the object columns.
    if (KceTable* t = FindTableByName(GetCurrentDocument(), table)) {
        for (TableAttribute* a = t->firstAttribute; a; a = a->next) {
            SendDlgItemMessage(dialog, IDC_NEST_ATTRIBUTES, CB_ADDSTRING, 0, LPARAM(a->name));
        }
    }
    SendDlgItemMessage(dialog, IDC_NEST_ATTRIBUTES, CB_SETCURSEL, 0, 0);
}

// The entry for all tables is offered only when there is at least one. With none, the list stays
// empty and nothing is selected.
void FillTables(HWND dialog) {
    SendDlgItemMessage(dialog, IDC_NEST_TABLES, CB_RESETCONTENT, 0, 0);
    if (App->firstTable) {
        SendDlgItemMessage(dialog, IDC_NEST_TABLES, CB_ADDSTRING, 0, LPARAM(LINK_ANY_TABLE));
    }
    for (KceTable* t = App->firstTable; t; t = t->next) {
        SendDlgItemMessage(dialog, IDC_NEST_TABLES, CB_ADDSTRING, 0, LPARAM(t->name));
    }
    SendDlgItemMessage(dialog, IDC_NEST_TABLES, CB_SETCURSEL, 0, 0);
}

void EnableFileBoxes(HWND dialog, bool on) {
    EnableItem(dialog, IDC_NEST_FILE_NAME, on);
    EnableItem(dialog, IDC_NEST_FILE_SELECT, on);
}

// Brings the dependent controls in line with the box. When on, the path field replaces the file
// name, which is cleared, and the two lists are open only for the attribute choice. When off, both
// source choices are unchecked, so no stale one is left when the box is set again, and the file
// controls open unless the action is going back.
void UseSelectedChanged(HWND dialog) {
    if (Checked(dialog, IDC_NEST_USE_SELECTED)) {
        SetText(dialog, IDC_NEST_FILE_NAME, "");
        EnableItem(dialog, IDC_NEST_ATTRIBUTE_NAME, true);
        EnableItem(dialog, IDC_NEST_TABLE_NAME, true);
        EnableItem(dialog, IDC_NEST_PATH, true);
        EnableFileBoxes(dialog, false);
        const bool combos = Checked(dialog, IDC_NEST_ATTRIBUTE_NAME);
        EnableItem(dialog, IDC_NEST_TABLES, combos);
        EnableItem(dialog, IDC_NEST_ATTRIBUTES, combos);
        return;
    }
    Check(dialog, IDC_NEST_ATTRIBUTE_NAME, false);
    Check(dialog, IDC_NEST_TABLE_NAME, false);
    for (int id : {IDC_NEST_ATTRIBUTE_NAME, IDC_NEST_TABLE_NAME, IDC_NEST_PATH, IDC_NEST_TABLES,
                   IDC_NEST_ATTRIBUTES}) {
        EnableItem(dialog, id, false);
    }
    EnableFileBoxes(dialog, !GoingBack(dialog));
}

// CheckDlgButton sends no click notification, so the handler is called directly. The box itself is
// enabled only if there are tables and the action is not going back.
void ResetUseSelected(HWND dialog) {
    Check(dialog, IDC_NEST_USE_SELECTED, false);
    UseSelectedChanged(dialog);
    EnableItem(dialog, IDC_NEST_USE_SELECTED, !nest.noTables && !GoingBack(dialog));
}

// Replaces the program and, unless the box is set, the file name with defaults, so text from a
// record has to be put in after this has run.
void LinkToFileChosen(HWND dialog) {
    SetText(dialog, IDC_NEST_PROGRAM, "");
    EnableItem(dialog, IDC_NEST_PROGRAM, false);
    if (Checked(dialog, IDC_NEST_USE_SELECTED)) {
        EnableFileBoxes(dialog, false);
    } else {
        EnableFileBoxes(dialog, true);
        SetText(dialog, IDC_NEST_FILE_NAME, "*.KRV", true);
    }
    EnableItem(dialog, IDC_NEST_USE_SELECTED, !nest.noTables);
}

void ExecuteProgramChosen(HWND dialog) {
    EnableItem(dialog, IDC_NEST_USE_SELECTED, !nest.noTables);
    // Enabled before the text is set, because SetText also moves the focus there.
    EnableItem(dialog, IDC_NEST_PROGRAM, true);
    SetText(dialog, IDC_NEST_PROGRAM, "Korva", true);
    if (Checked(dialog, IDC_NEST_USE_SELECTED)) {
        EnableFileBoxes(dialog, false);
    } else {
        SetText(dialog, IDC_NEST_FILE_NAME, "*.*");
        EnableFileBoxes(dialog, true);
    }
}

void GoBackChosen(HWND dialog) {
    SetText(dialog, IDC_NEST_FILE_NAME, "");
    SetText(dialog, IDC_NEST_PROGRAM, "");
    ResetUseSelected(dialog);
    EnableItem(dialog, IDC_NEST_PROGRAM, false);
    EnableFileBoxes(dialog, false);
}

// The radio button is set first, because the handlers ask GoingBack, which reads the buttons.
// CheckRadioButton clears the others in the range, so the four ids have to lie between the first
// and last one given here.
void ChooseAction(HWND dialog, int id) {
    CheckRadioButton(dialog, IDC_NEST_LINK_FILE, IDC_NEST_GO_BACK_LEVELS, id);
    switch (id) {
        case IDC_NEST_EXEC_PROGRAM:
            ExecuteProgramChosen(dialog);
            break;
        case IDC_NEST_GO_BACK:
        case IDC_NEST_GO_BACK_LEVELS:
            GoBackChosen(dialog);
            break;
        default:
            LinkToFileChosen(dialog);
            break;
    }
}

// Shows a stored table and attribute. If the table is not listed nothing changes; if only the
// attribute is missing, the choice FillAttributes left stands.
void SelectTableAndAttribute(HWND dialog, const char* table, const char* attribute) {
    if (nest.noTables || GoingBack(dialog)) {
        return;
    }
    const int at = FindEntry(dialog, IDC_NEST_TABLES, table);
    if (at < 0) {
        return;
    }
    SendDlgItemMessage(dialog, IDC_NEST_TABLES, CB_SETCURSEL, WPARAM(at), 0);
    FillAttributes(dialog);
    const int chosen = FindEntry(dialog, IDC_NEST_ATTRIBUTES, attribute);
    if (chosen >= 0) {
        SendDlgItemMessage(dialog, IDC_NEST_ATTRIBUTES, CB_SETCURSEL, WPARAM(chosen), 0);
    }
}

void StartNestDialog(HWND dialog) {
    const LinkRecord* record = nest.record;
    SetWindowText(dialog, record ? "Korva -- Modify File Link" : "Korva -- Define File Link");
    FillTables(dialog);
    // Set before ChooseAction runs, since its handlers use it to decide whether the "use selected"
    // box is available.
    nest.noTables = App->firstTable == nullptr;
    if (!nest.noTables) {
        FillAttributes(dialog);
    } else {
        EnableItem(dialog, IDC_NEST_USE_SELECTED, false);
    }
    // In each case the action is chosen first and the record's text written second; the other way
    // round the defaults "Korva", "*.*" or "*.KRV" would overwrite it.
    if (record) {
        switch (record->action) {
            case LINK_RUN_PROGRAM:
                ChooseAction(dialog, IDC_NEST_EXEC_PROGRAM);
                SetText(dialog, IDC_NEST_PROGRAM, record->program.value_or("").c_str(), true);
                SetText(dialog, IDC_NEST_FILE_NAME, record->file.value_or("").c_str());
                break;
            case LINK_GO_BACK:
                ChooseAction(dialog, IDC_NEST_GO_BACK);
                break;
            case LINK_GO_BACK_LEVELS:
                ChooseAction(dialog, IDC_NEST_GO_BACK_LEVELS);
                break;
            default:
                ChooseAction(dialog, IDC_NEST_LINK_FILE);
                SetText(dialog, IDC_NEST_FILE_NAME, record->file.value_or("").c_str(), true);
                break;
        }
        // The record has a single file field. With this flag it holds the text of the path
        // control, so it is shown there, and UseSelectedChanged below clears the copy in the file
        // name.
        if (record->flags & LINK_USE_SELECTED) {
            Check(dialog, IDC_NEST_USE_SELECTED, true);
            SetText(dialog, IDC_NEST_PATH, record->file.value_or("").c_str());
            const bool attribute = (record->flags & LINK_FROM_ATTRIBUTE) != 0;
            Check(dialog, attribute ? IDC_NEST_ATTRIBUTE_NAME : IDC_NEST_TABLE_NAME, true);
            SelectTableAndAttribute(dialog, record->tableName, record->attributeName);
        }
    } else {
        ChooseAction(dialog, IDC_NEST_LINK_FILE);
    }
    // The box may have been set from code, without a notification, so the enabled states are
    // worked out once more from what is checked now.
    UseSelectedChanged(dialog);
    // With no earlier drawing there is nowhere to go back to. The buttons are disabled last, and a
    // record that already goes back keeps its button checked.
    if (NestListIsEmpty()) {
        EnableItem(dialog, IDC_NEST_GO_BACK, false);
        EnableItem(dialog, IDC_NEST_GO_BACK_LEVELS, false);
    }
}

// Cuts a long name so that the terminator fits: a name of exactly KCE_NAME_SIZE characters loses
// its last one.
void CopyField(char (&field)[KCE_NAME_SIZE], const std::string& text) {
    const std::size_t n = std::min<std::size_t>(text.size(), KCE_NAME_SIZE - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

// OK: the new record is built whole from the controls, then stored in place of the old one.
void EndNestDialog(HWND dialog) {
    LinkRecord record;
    // A record that goes back carries the action alone; program, file and flags keep their initial
    // values.
    if (Checked(dialog, IDC_NEST_GO_BACK) || Checked(dialog, IDC_NEST_GO_BACK_LEVELS)) {
        record.action = Checked(dialog, IDC_NEST_GO_BACK) ? LINK_GO_BACK : LINK_GO_BACK_LEVELS;
        StoreLinkRecord(record);
        EndDialog(dialog, 1);
        return;
    }
    const bool run = Checked(dialog, IDC_NEST_EXEC_PROGRAM);
    record.action = run ? LINK_RUN_PROGRAM : LINK_OPEN_DRAWING;
    if (run) {
        record.program = ControlText(dialog, IDC_NEST_PROGRAM, kPathBuffer - 1);
    }
    // The file field is read from one of two controls, the file name or, with the box set, the
    // path. StartNestDialog uses the same flag to put it back in the right one.
    int source = IDC_NEST_FILE_NAME;
    if (Checked(dialog, IDC_NEST_USE_SELECTED)) {
        record.flags = LINK_USE_SELECTED;
        if (Checked(dialog, IDC_NEST_ATTRIBUTE_NAME)) {
            record.flags |= LINK_FROM_ATTRIBUTE;
            CopyField(record.tableName, ComboChoice(dialog, IDC_NEST_TABLES));
            CopyField(record.attributeName, ComboChoice(dialog, IDC_NEST_ATTRIBUTES));
        } else if (Checked(dialog, IDC_NEST_TABLE_NAME)) {
            record.flags |= LINK_FROM_TABLE_NAME;
        }
        source = IDC_NEST_PATH;
    }
    record.file = ControlText(dialog, source, kPathBuffer - 1);
    StoreLinkRecord(record);
    EndDialog(dialog, 1);
}

// The current text, which may be a pattern such as "*.KRV", is handed to the file dialog as its
// starting value. The control is rewritten only when a file was chosen.
void BrowseForFile(HWND dialog) {
    char path[kPathBuffer] = {};
    GetDlgItemText(dialog, IDC_NEST_FILE_NAME, path, sizeof path);
    if (FileCommonDialog(dialog, App->instance, "Korva - Link File", path, sizeof path,
                         FileDialogType::Browse)) {
        SetDlgItemText(dialog, IDC_NEST_FILE_NAME, path);
    }
}

// ---- the Go Back Level dialog ----------------------------------------------------------------

int GoBackSelection(HWND dialog) {
    return int(SendDlgItemMessage(dialog, IDC_GOBACK_LIST, LB_GETCURSEL, 0, 0));
}

std::string GoBackLine(HWND dialog, int line) {
    char text[kPathBuffer + 1] = {};
    if (line >= 0) {
        SendDlgItemMessage(dialog, IDC_GOBACK_LIST, LB_GETTEXT, WPARAM(line), LPARAM(text));
    }
    return text;
}

// The file and level of the selected line; true when there is one.
bool ShowGoBackChoice(HWND dialog) {
    const int line = GoBackSelection(dialog);
    const std::string text = GoBackLine(dialog, line);
    if (text.empty()) {
        return false;
    }
    SetDlgItemText(dialog, IDC_GOBACK_FILE, text.c_str());
    SetDlgItemInt(dialog, IDC_GOBACK_LEVEL, UINT(line + 1), FALSE);
    return true;
}

void EndGoBackDialog(HWND dialog) {
    const int line = GoBackSelection(dialog);
    const std::string name = GoBackLine(dialog, line);
    EndDialog(dialog, 1);
    STR_ZOOM view{};
    if (line >= 0 && TrimNestList(line + 1, view)) {
        GoBackToFile(name, view);
    }
}

void StepGoBack(HWND dialog, int code) {
    const int line = GoBackSelection(dialog);
    const int count = int(SendDlgItemMessage(dialog, IDC_GOBACK_LIST, LB_GETCOUNT, 0, 0));
    int next = line;
    if (code == SB_LINEUP && line > 0) {
        next = line - 1;
    } else if (code == SB_LINEDOWN && line + 1 < count) {
        next = line + 1;
    }
    if (next != line) {
        SendDlgItemMessage(dialog, IDC_GOBACK_LIST, LB_SETCURSEL, WPARAM(next), 0);
        // LB_SETCURSEL sends no LBN_SELCHANGE, so the file and level fields are refreshed here.
        ShowGoBackChoice(dialog);
    }
}

}  // namespace

// A reference to the live stack: a push, pop or trim changes what the caller sees and may
// invalidate its iterators.
const std::vector<KcnNestNode>& NestList() {
    return nestList;
}

void PushNestNode(KcnNestNode node) {
    nestList.push_back(std::move(node));
}

bool NestListIsEmpty() {
    return nestList.empty();
}

// Name and view are copied out before the node is destroyed. On an empty stack both stay as the
// caller left them.
bool PopNestNode(std::string& name, STR_ZOOM& view) {
    if (nestList.empty()) {
        return false;
    }
    name = nestList.back().GetFileName();
    nestList.back().GetZoomInfo(view);
    nestList.pop_back();
    return true;
}

// Removes the chosen level as well as the later ones, since that drawing is about to be current
// again. With 4 nodes and level 2, the view of index 1 is returned and 1 node remains; levels 0
// and 5 are refused and change nothing.
bool TrimNestList(int level, STR_ZOOM& view) {
    if (level < 1 || std::size_t(level) > nestList.size()) {
        return false;
    }
    nestList[std::size_t(level - 1)].GetZoomInfo(view);
    nestList.erase(nestList.begin() + (level - 1), nestList.end());
    return true;
}

void GoBackToFile(const std::string& name, const STR_ZOOM& view) {
    // A result of 2 from CloseDocument leaves the current drawing in place: no view is restored
    // and nothing is opened.
    if (name.empty() || CloseDocument(nullptr) == 2) {
        return;
    }
    RestoreViewRecord(&view);
    if (SetCurrentPath(name)) {
        OpenDrawingCommand(Wnd->frameWindow, false);
    }
}

void EmptyNestList() {
    nestList.clear();
}

void RunNestDialog(const LinkRecord* record) {
    // Resets the whole state, so nothing of an earlier run, such as its record, shows up when a
    // new link is defined.
    nest = NestDialogState{};
    nest.record = record;
    RunModalDialog(Wnd->frameWindow, App->instance, KRV_NEST_DLGPROC, "TNESTING");
}

void RunGoBackDialog() {
    RunModalDialog(Wnd->frameWindow, App->instance, KRV_GOBACK_DLGPROC, "NESTGOBACKLEVEL");
}

BOOL KRV_NEST_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            StartNestDialog(dialog);
            return 0;  // the focus is set
        case WM_COMMAND: {
            const int id = int(LOWORD(wParam));
            // The notification code is read from the high word of lParam, the layout WM_COMMAND
            // has in 16-bit Windows.
            const int code = int(HIWORD(DWORD(lParam)));
            switch (id) {
                case IDC_NEST_LINK_FILE:
                case IDC_NEST_EXEC_PROGRAM:
                case IDC_NEST_GO_BACK:
                case IDC_NEST_GO_BACK_LEVELS:
                    // ChooseAction overwrites text fields with defaults, so a notification from a
                    // button that is not checked must not get there.
                    if (Checked(dialog, id)) {
                        ChooseAction(dialog, id);
                    }
                    return 1;
                case IDC_NEST_USE_SELECTED:
                    UseSelectedChanged(dialog);
                    return 1;
                case IDC_NEST_ATTRIBUTE_NAME:
                case IDC_NEST_TABLE_NAME: {
                    // The lists matter for the attribute choice alone; EndNestDialog does not read
                    // them for the table name.
                    const bool combos = Checked(dialog, IDC_NEST_ATTRIBUTE_NAME);
                    EnableItem(dialog, IDC_NEST_TABLES, combos);
                    EnableItem(dialog, IDC_NEST_ATTRIBUTES, combos);
                    return 1;
                }
                case IDC_NEST_TABLES:
                    if (code == CBN_SELCHANGE) {
                        FillAttributes(dialog);
                    }
                    return 1;
                case IDC_NEST_FILE_SELECT:
                    BrowseForFile(dialog);
                    return 1;
                case IDC_NEST_OK:
                    EndNestDialog(dialog);
                    return 1;
                case IDC_NEST_CANCEL:
                // The dialog manager sends IDCANCEL for the Escape key, so it ends the dialog like
                // the button, with nothing stored.
                case IDCANCEL:
                    EndDialog(dialog, 0);
                    return 1;
                default:
                    return 0;
            }
        }
        default:
            return 0;
    }
}

BOOL KRV_GOBACK_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            // Line n has to stay node n, because the selected line is later used as an index into
            // the stack; the list box must therefore keep the order of insertion.
            for (const KcnNestNode& node : nestList) {
                std::string upper = node.GetFileName();
                for (char& c : upper) {
                    // The cast keeps characters above 127 from reaching toupper as negative
                    // values, for which it is undefined. Only the copy is changed, so the stack
                    // keeps the name as it was pushed.
                    c = char(std::toupper(static_cast<unsigned char>(c)));
                }
                SendDlgItemMessage(dialog, IDC_GOBACK_LIST, LB_ADDSTRING, 0, LPARAM(upper.c_str()));
            }
            if (!nestList.empty()) {
                // Starts on the oldest drawing, level 1.
                SendDlgItemMessage(dialog, IDC_GOBACK_LIST, LB_SETCURSEL, 0, 0);
                ShowGoBackChoice(dialog);
            }
            return 1;
        case WM_VSCROLL:
            StepGoBack(dialog, int(LOWORD(wParam)));
            return 1;
        case WM_COMMAND: {
            const int id = int(LOWORD(wParam));
            const int code = int(HIWORD(DWORD(lParam)));
            switch (id) {
                case IDC_GOBACK_LIST:
                    // A click and a double click both show the line. Only a double click on an
                    // existing line goes on to close the dialog, since ShowGoBackChoice is false
                    // without one.
                    if ((code == LBN_SELCHANGE || code == LBN_DBLCLK) && ShowGoBackChoice(dialog) &&
                        code == LBN_DBLCLK) {
                        EndGoBackDialog(dialog);
                    }
                    return 1;
                case IDC_GOBACK_OK:
                    EndGoBackDialog(dialog);
                    return 1;
                case IDC_GOBACK_CANCEL:
                case IDCANCEL:
                    EndDialog(dialog, 0);
                    return 1;
                default:
                    return 0;
            }
        }
        default:
            return 0;
    }
}
