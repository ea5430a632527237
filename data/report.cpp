// The Report Builder dialog.
#include "data/report.h"

#include "app/adapter.h"
#include "app/fields.h"
#include "app/messages.h"
#include "app/shell.h"
#include "data/dlgtools.h"
#include "data/internal.h"
#include "data/lists.h"
#include "data/tables.h"
#include "resources/korva_ids.h"

namespace {

// Builds up a report line column by column on the dialog and hands the result to PrintReport. The
// dialog procedure routes each command to a step function; the steps that add, change or delete a
// column update the list box and state.columns and return a width, which the procedure books into
// state.usedWidth. A row of the column list and its element in state.columns share one index, so
// both must change together. Fill has to run first because it resets the shared state, and
// printing has to come before the columns are cleared.
constexpr int CMD_FILL = 1205;
constexpr int HEADING_LIMIT = 255;

// One Report Builder at a time.
struct DialogState {
    std::vector<ReportColumn> columns;
    // The sum of the column widths plus one separator between neighbours: widths 10, 5 and 8 give
    // 25.
    int usedWidth = 0;
    // 0 when no printer width was found; the attribute list then fills no entries, since its
    // handler asks for more than one free character.
    int pageWidth = 0;
    int selectedWidth = 0;  // of the column chosen in the column list, with its separator
    // Kept from the selection until Add is pressed, because no entry of the dialog holds the type.
    char chosenType = 'C';  // of the attribute chosen last
};
// Outlives the dialog, so Fill starts it afresh and closing clears the columns.
DialogState state;

// The padding lines up the bars in the fixed font that Fill gives the column list. Width and
// decimals are not part of the row.
std::string ColumnRow(const ReportColumn& column) {
    return Padded(column.attribute, MAX_NAME_LENGTH) + " |" + column.heading;
}

// An empty, unreadable or overflowing entry reads as 0, just like a typed 0, so callers bring the
// result into their own range.
int ReadInt(HWND dialog, int id) {
    BOOL ok = FALSE;
    const int value = int(GetDlgItemInt(dialog, id, &ok, TRUE));
    return ok ? value : 0;
}

void ShowUsedWidth(HWND dialog) {
    SetDlgItemInt(dialog, IDC_REPORT_USED_WIDTH, UINT(state.usedWidth), FALSE);
}

void DisableColumnButtons(HWND dialog) {
    for (int id : {IDC_REPORT_ADD, IDC_REPORT_MODIFY, IDC_REPORT_DELETE}) {
        EnableItem(dialog, id, false);
    }
}

// Setting the selection by message sends no LBN_SELCHANGE, so the handler of one list can clear
// the other without starting its handler.
void Unselect(HWND dialog, int list) {
    SendDlgItemMessage(dialog, list, LB_SETCURSEL, WPARAM(-1), 0);
}

// Total and Avg belong to numbers only.
void NumberChecks(HWND dialog, char type, BYTE flags) {
    const bool number = type == 'N';
    EnableItem(dialog, IDC_REPORT_TOTAL, number);
    EnableItem(dialog, IDC_REPORT_AVERAGE, number);
    // Other types have their marks cleared as well as disabled, so a mark left from a number does
    // not stay on view.
    CheckDlgButton(dialog, IDC_REPORT_TOTAL, number && (flags & REPORT_TOTAL) ? 1 : 0);
    CheckDlgButton(dialog, IDC_REPORT_AVERAGE, number && (flags & REPORT_AVERAGE) ? 1 : 0);
}

BYTE CheckedFlags(HWND dialog) {
    return BYTE((IsDlgButtonChecked(dialog, IDC_REPORT_TOTAL) ? REPORT_TOTAL : 0) |
                (IsDlgButtonChecked(dialog, IDC_REPORT_AVERAGE) ? REPORT_AVERAGE : 0));
}

}  // namespace

// `available` already excludes the separator. The type goes back to the caller, which keeps it for
// AddReportColumn.
void ChooseReportAttribute(HWND dialog, int available, char& type) {
    const std::string name = StoredName(
        ListEntry(dialog, IDC_ATTRIBUTE_LIST, ListSelection(dialog, IDC_ATTRIBUTE_LIST)));
    int width = 0, precision = 0;
    // A leading bracket marks a pseudo-attribute, which is not looked up in the table: the name is
    // text, the others are numbers 10 wide without decimals.
    if (!name.empty() && name.front() == '[') {
        const bool isName = KceNamesEqual(name.c_str(), "[OBJECT_NAME]");
        width = isName ? PSEUDO_COLUMN_WIDTH : 10;
        type = isName ? 'C' : 'N';
    } else {
        const FieldPlace place = FindAttribute(App->currentTable, name);
        width = place.width;
        type = place.type ? place.type : 'C';
        precision = place.decimals;
    }
    // With 12 characters free, a field of 15 with 2 decimals is offered as 12 with none.
    if (width > available) {
        width = available;
        precision = 0;
    }
    SetDlgItemInt(dialog, IDC_REPORT_COLUMN_WIDTH, UINT(width), FALSE);
    SetDlgItemInt(dialog, IDC_REPORT_PREC, UINT(precision), FALSE);
    SetDlgItemText(dialog, IDC_REPORT_COLUMN_HEADING, name.c_str());
    Unselect(dialog, IDC_REPORT_COLUMNS);
    EnableItem(dialog, IDC_REPORT_ADD, true);
    EnableItem(dialog, IDC_REPORT_MODIFY, false);
    EnableItem(dialog, IDC_REPORT_DELETE, false);
    NumberChecks(dialog, type, 0);
}

// Returns the bare width; the dialog procedure adds the separator. The checks follow the stored
// type of the column, not the attribute chosen last.
int ShowReportColumn(HWND dialog) {
    const int row = ListSelection(dialog, IDC_REPORT_COLUMNS);
    if (row < 0 || std::size_t(row) >= state.columns.size()) {
        return 0;
    }
    const ReportColumn& column = state.columns[std::size_t(row)];
    SetDlgItemText(dialog, IDC_REPORT_COLUMN_HEADING, column.heading.c_str());
    SetDlgItemInt(dialog, IDC_REPORT_COLUMN_WIDTH, UINT(column.width), FALSE);
    SetDlgItemInt(dialog, IDC_REPORT_PREC, UINT(column.precision), FALSE);
    NumberChecks(dialog, column.type, column.flags);
    EnableItem(dialog, IDC_REPORT_ADD, false);
    EnableItem(dialog, IDC_REPORT_MODIFY, true);
    EnableItem(dialog, IDC_REPORT_DELETE, true);
    return column.width;
}

// `freeWidth` still includes the separator that a further column needs, unlike `available` in
// ChooseReportAttribute. A page of 80 with 30 used leaves 50: the new column may be 49 wide and
// takes 50.
int AddReportColumn(HWND dialog, int freeWidth, char type) {
    const int chosen = ListSelection(dialog, IDC_ATTRIBUTE_LIST);
    if (chosen < 0) {
        ShowMessage(dialog, MSG_NO_ATTRIBUTE);
        return 0;
    }
    ReportColumn column;
    column.attribute = StoredName(ListEntry(dialog, IDC_ATTRIBUTE_LIST, chosen));
    column.heading = ControlText(dialog, IDC_REPORT_COLUMN_HEADING, HEADING_LIMIT);
    column.type = type;
    const bool first = state.columns.empty();
    column.width = std::min(ReadInt(dialog, IDC_REPORT_COLUMN_WIDTH), freeWidth - (first ? 0 : 1));
    // Also catches an empty or unreadable width, which reads as 0. Nothing has been added yet, so
    // the list and the columns still agree.
    if (column.width < 1) {
        ShowMessage(dialog, MSG_BAD_ATTRIBUTE_LENGTH);  // no room left on the line
        return 0;
    }
    column.precision = std::clamp(ReadInt(dialog, IDC_REPORT_PREC), 0, 9);
    // The width must exceed the number of decimals: a width of 3 keeps 2 decimals, but 3 decimals
    // become 0.
    if (column.width < column.precision + 1) {
        column.precision = 0;
    }
    column.flags = type == 'N' ? CheckedFlags(dialog) : 0;
    SendDlgItemMessage(dialog, IDC_REPORT_COLUMNS, LB_ADDSTRING, 0,
                       LPARAM(ColumnRow(column).c_str()));
    Unselect(dialog, IDC_ATTRIBUTE_LIST);
    DisableColumnButtons(dialog);
    // Shows the values after limiting, which may differ from what was typed.
    SetDlgItemInt(dialog, IDC_REPORT_COLUMN_WIDTH, UINT(column.width), FALSE);
    SetDlgItemInt(dialog, IDC_REPORT_PREC, UINT(column.precision), FALSE);
    const int taken = column.width + (first ? 0 : 1);
    state.columns.push_back(std::move(column));
    return taken;
}

int DeleteReportColumn(HWND dialog) {
    const int row = ListSelection(dialog, IDC_REPORT_COLUMNS);
    if (row < 0 || std::size_t(row) >= state.columns.size()) {
        return 0;
    }
    SendDlgItemMessage(dialog, IDC_REPORT_COLUMNS, LB_DELETESTRING, WPARAM(row), 0);
    Unselect(dialog, IDC_REPORT_COLUMNS);
    Unselect(dialog, IDC_ATTRIBUTE_LIST);
    DisableColumnButtons(dialog);
    // Read before the erase, after which the index means the next column or none.
    const int width = state.columns[std::size_t(row)].width;
    state.columns.erase(state.columns.begin() + row);
    // One of several columns takes a separator with it: of widths 10 and 5, using 16, deleting the
    // first gives back 11 and leaves 5. The last one gives back its width alone.
    return state.columns.empty() ? width : width + 1;
}

// Keeps the attribute and type. `freeWidth` is how far the column may grow; its separator is
// already counted in the used width.
int ModifyReportColumn(HWND dialog, int freeWidth) {
    const int row = ListSelection(dialog, IDC_REPORT_COLUMNS);
    if (row < 0 || std::size_t(row) >= state.columns.size()) {
        return 0;
    }
    ReportColumn& column = state.columns[std::size_t(row)];
    int width = ReadInt(dialog, IDC_REPORT_COLUMN_WIDTH);
    int precision = std::clamp(ReadInt(dialog, IDC_REPORT_PREC), 0, 9);
    // Only growth is limited: a column of 10 with 4 free and an entry of 20 becomes 14, without
    // decimals.
    if (width - column.width > freeWidth) {
        width = column.width + freeWidth;
        precision = 0;
        SetDlgItemInt(dialog, IDC_REPORT_COLUMN_WIDTH, UINT(width), FALSE);
        SetDlgItemInt(dialog, IDC_REPORT_PREC, UINT(precision), FALSE);
    }
    width = std::max(width, 1);
    column.heading = ControlText(dialog, IDC_REPORT_COLUMN_HEADING, HEADING_LIMIT);
    // The row is replaced at its own index, which keeps it paired with its element in
    // state.columns.
    SendDlgItemMessage(dialog, IDC_REPORT_COLUMNS, LB_DELETESTRING, WPARAM(row), 0);
    SendDlgItemMessage(dialog, IDC_REPORT_COLUMNS, LB_INSERTSTRING, WPARAM(row),
                       LPARAM(ColumnRow(column).c_str()));
    Unselect(dialog, IDC_ATTRIBUTE_LIST);
    DisableColumnButtons(dialog);
    // Taken before the old width is overwritten. It is negative for a narrower column, so the
    // caller can simply add it.
    const int change = width - column.width;
    column.width = width;
    column.precision = precision;
    column.flags = column.type == 'N' ? CheckedFlags(dialog) : 0;
    return change;
}

namespace {

void Fill(HWND dialog) {
    const KceTable* table = App->currentTable;
    const std::string name = table ? table->name : "";
    SetDlgItemText(dialog, IDC_REPORT_TABLE_NAME, ("Table Name: " + name).c_str());
    SendDlgItemMessage(dialog, IDC_ATTRIBUTE_LIST, LB_RESETCONTENT, 0, 0);
    FillAttributeList(dialog, name, 2);
    DisableColumnButtons(dialog);
    SendDlgItemMessage(dialog, IDC_REPORT_HEADING, EM_LIMITTEXT, 80, 0);
    UseFixedFont(dialog, IDC_REPORT_COLUMNS);
    UseFixedFont(dialog, IDC_REPORT_HEADER);
    // The reset comes before the page width is stored and the used width shown, as it would wipe
    // the one and the other reads it.
    state = DialogState{};
    state.pageWidth = ReportPageWidth();
    ShowUsedWidth(dialog);
    EnableItem(dialog, IDOK, false);
    SetDlgItemInt(dialog, IDC_REPORT_COPIES, 1, FALSE);
    SetDlgItemInt(dialog, IDC_REPORT_COLUMN_WIDTH, 0, FALSE);
}

// The separator that one more column would need; the first column needs none.
int Separator() {
    return state.columns.empty() ? 0 : 1;
}

void Scroll(HWND dialog, WPARAM code, LPARAM lParam) {
    if (HWND bar = ScrollBarOfMessage(dialog, lParam, IDC_REPORT_WIDTH_SPIN)) {
        // A chosen column gets its own room back. With a page of 80 and columns of 10 and 20, 31
        // are used; choosing the second gives 80 - 31 + 21 - 1 = 69, which with 10 and a separator
        // fills the page.
        const int most = state.pageWidth - state.usedWidth + state.selectedWidth - Separator();
        SpinNumericField(dialog, int(code), bar, IDC_REPORT_COLUMN_WIDTH, IDC_REPORT_WIDTH_SPIN, 1,
                         std::max(1, most), 1, 0);
    } else if (HWND prec = ScrollBarOfMessage(dialog, lParam, IDC_REPORT_PREC_SPIN)) {
        SpinNumericField(dialog, int(code), prec, IDC_REPORT_PREC, IDC_REPORT_PREC_SPIN, 0, 9, 1,
                         0);
    } else if (HWND copies = ScrollBarOfMessage(dialog, lParam, IDC_REPORT_COPIES_SPIN)) {
        SpinNumericField(dialog, int(code), copies, IDC_REPORT_COPIES, IDC_REPORT_COPIES_SPIN, 1,
                         99, 1, 0);
    }
}

void Print(HWND dialog) {
    ReportOptions options;
    options.copies = ReadInt(dialog, IDC_REPORT_COPIES);
    // An unreadable count reads as 0 and also becomes one copy.
    if (options.copies <= 0) {
        options.copies = 1;
        SetDlgItemInt(dialog, IDC_REPORT_COPIES, 1, FALSE);
    }
    options.copies = std::min(options.copies, 99);
    options.heading = ControlText(dialog, IDC_REPORT_HEADING, 80);
    options.doubleSpaced = IsDlgButtonChecked(dialog, IDC_REPORT_DOUBLE) != 0;
    // Each mark sets its own bit, so date and page number together give 5.
    options.footer =
        BYTE((IsDlgButtonChecked(dialog, IDC_REPORT_DATE) ? REPORT_DATE : 0) |
             (IsDlgButtonChecked(dialog, IDC_REPORT_TIME) ? REPORT_TIME : 0) |
             (IsDlgButtonChecked(dialog, IDC_REPORT_PAGE_NUMBER) ? REPORT_PAGE_NUMBER : 0));
    if (const KceTable* table = App->currentTable) {
        PrintReport(dialog, *table, state.columns, state.usedWidth, state.pageWidth, options);
    }
}

}  // namespace

BOOL KRV_REPORT_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            // Posted, not called, so the filling runs after WM_INITDIALOG has returned.
            PostMessage(dialog, WM_COMMAND, CMD_FILL, 0);
            return 1;
        case WM_VSCROLL:
            Scroll(dialog, wParam, lParam);
            return 1;
        case WM_COMMAND:
            break;
        default:
            return 0;
    }
    // The notification code is in the high word of lParam, as 16-bit Windows packs WM_COMMAND.
    const int code = int(HIWORD(DWORD(lParam)));
    switch (LOWORD(wParam)) {
        case CMD_FILL:
            Fill(dialog);
            return 1;
        case IDC_ATTRIBUTE_LIST:
            if (code == LBN_SELCHANGE) {
                state.selectedWidth = 0;
                const int available = state.pageWidth - state.usedWidth - Separator();
                // With less room than this the entries and buttons stay as they are.
                if (available > 1) {
                    ChooseReportAttribute(dialog, available, state.chosenType);
                    Unselect(dialog, IDC_REPORT_COLUMNS);
                }
            }
            return 1;
        case IDC_REPORT_COLUMNS:
            if (code == LBN_SELCHANGE) {
                const int width = ShowReportColumn(dialog);
                // The separator counts only when another column exists, matching what a deletion
                // would give back.
                state.selectedWidth = width + (state.columns.size() >= 2 ? 1 : 0);
                Unselect(dialog, IDC_ATTRIBUTE_LIST);
            }
            return 1;
        case IDC_REPORT_ADD: {
            const int taken =
                AddReportColumn(dialog, state.pageWidth - state.usedWidth, state.chosenType);
            // 0 means that nothing was added, so the used width and the buttons stay untouched.
            if (taken > 0) {
                state.usedWidth += taken;
                ShowUsedWidth(dialog);
                EnableItem(dialog, IDC_REPORT_ADD, false);
                EnableItem(dialog, IDOK, true);
                SetFocus(GetDlgItem(dialog, IDC_ATTRIBUTE_LIST));
                state.selectedWidth = 0;
            }
            return 1;
        }
        case IDC_REPORT_DELETE:
            state.usedWidth -= DeleteReportColumn(dialog);
            ShowUsedWidth(dialog);
            // A report needs at least one column, so deleting the last one disables OK again.
            EnableItem(dialog, IDOK, !state.columns.empty());
            SetFocus(GetDlgItem(dialog, IDC_REPORT_COLUMNS));
            return 1;
        case IDC_REPORT_MODIFY:
            state.usedWidth += ModifyReportColumn(dialog, state.pageWidth - state.usedWidth);
            ShowUsedWidth(dialog);
            SetFocus(GetDlgItem(dialog, IDC_ATTRIBUTE_LIST));
            return 1;
        case IDOK:
            Print(dialog);
            state.columns.clear();
            EndDialog(dialog, 1);
            return 1;
        case IDCANCEL:
            state.columns.clear();
            EndDialog(dialog, 0);
            return 1;
        default:
            return 0;
    }
}
