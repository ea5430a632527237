/*
 * Takes an import source through a chain of modal dialogs, from the choice of table and action to
 * the link run or the building of a new table. RunImportLinks drives the chain and passes results
 * between the dialogs through App: linkChoice holds the action (0 for none), extentsText the range
 * and linkIndex the position of the key pair. The dialogs reach the source through one pointer
 * that LinkSourceScope sets and restores. Dialogs with lists show first and fill them on a posted
 * LINK_FILL_LISTS. Spreadsheet and dBASE sources part ways at IsSheet, in the preview as in the
 * run.
 */
#include "exchange/links.h"

#include <cctype>
#include <cstdio>

#include "app/adapter.h"
#include "app/dialogs.h"
#include "app/messages.h"
#include "app/shell.h"
#include "data/dlgtools.h"
#include "data/fieldformat.h"
#include "data/lists.h"
#include "data/symbols.h"
#include "data/tables.h"
#include "resources/korva_ids.h"
#include "exchange/ddepaste.h"

namespace {

// Not owned. It points at the source of the innermost LinkSourceScope and is null outside of one;
// three of the dialog procedures turn every message away while it is null, since their handlers
// dereference it unchecked.
ImportSource* Source = nullptr;
DbfPreview Preview;  // the dBASE fields, from the preview to the Link or Cancel

bool IsSheet() {
    return Source && Source->Format() != FORMAT_DBF;
}

// Asks for the length first and sizes the buffer from it. LB_GETTEXTLEN answers a bad index with
// LB_ERR, which is negative, so that case and texts over 400 characters both come back as an empty
// string.
std::string ListText(HWND dialog, int id, LRESULT index) {
    const LRESULT length = SendDlgItemMessage(dialog, id, LB_GETTEXTLEN, WPARAM(index), 0);
    if (length < 0 || length > 400) {
        return {};
    }
    // One character more than the length, because LB_GETTEXT also writes the terminating null; the
    // resize below takes it off again.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    SendDlgItemMessage(dialog, id, LB_GETTEXT, WPARAM(index), LPARAM(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

std::string SelectedText(HWND dialog, int id) {
    const LRESULT index = SendDlgItemMessage(dialog, id, LB_GETCURSEL, 0, 0);
    return index == LB_ERR ? std::string() : ListText(dialog, id, index);
}

std::vector<std::string> Lines(HWND dialog, int id) {
    std::vector<std::string> lines;
    const LRESULT count = SendDlgItemMessage(dialog, id, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        lines.push_back(ListText(dialog, id, i));
    }
    return lines;
}

std::vector<std::string> SelectedLines(HWND dialog, int id) {
    std::vector<std::string> lines;
    const LRESULT count = SendDlgItemMessage(dialog, id, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        if (SendDlgItemMessage(dialog, id, LB_GETSEL, WPARAM(i), 0) > 0) {
            lines.push_back(ListText(dialog, id, i));
        }
    }
    return lines;
}

// "Import File: " and the source's name without its directory, which the line has no room for.
void ShowFileName(HWND dialog) {
    std::string name = Source->Name();
    if (const std::size_t slash = name.find_last_of("\\:"); slash != std::string::npos) {
        name.erase(0, slash + 1);
    }
    SetDlgItemText(dialog, IDC_LINK_FILE, ("Import File: " + name).c_str());
}

ImportRange CurrentRange() {
    ImportRange range;
    ParseExtentsText(App->extentsText, range);
    return range;
}

void AddLines(HWND dialog, int id, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        SendDlgItemMessage(dialog, id, LB_ADDSTRING, 0, LPARAM(line.c_str()));
    }
}

// The preview of the source into list 1653 and the count text; false when it failed.
bool FillPreview(HWND dialog) {
    char count[40];
    if (IsSheet()) {
        const ImportRange range = CurrentRange();
        std::vector<std::string> lines;
        if (!SheetFillPreview(dialog, *Source, range, lines)) {
            return false;
        }
        // Both ends of the range belong to it, hence the 1 added below: rows 5 to 20 count as 16.
        // A last row of 65534 or more shows "XX" in place of a number.
        if (range.lastRow >= 65534) {
            std::snprintf(count, sizeof count, "Count : XX");
        } else {
            std::snprintf(count, sizeof count, "Count : %ld", range.lastRow - range.firstRow + 1);
        }
        AddLines(dialog, IDC_LINK_IMPORT_ATTRIBUTES, lines);
    } else {
        // Fills the shared Preview, whose header gives the count and which RunLink and
        // RunCreateTable later hand to the dBASE functions, so this has to succeed before either
        // of them runs.
        if (!DbfFillPreview(dialog, *Source, Preview)) {
            return false;
        }
        std::snprintf(count, sizeof count, "Count : %lu",
                      static_cast<unsigned long>(Preview.header.recordCount));
        AddLines(dialog, IDC_LINK_IMPORT_ATTRIBUTES, Preview.lines);
    }
    SetDlgItemText(dialog, IDC_LINK_COUNT, count);
    return true;
}

// The import column of a preview line: the letters of a spreadsheet line, the field name of a
// dBASE line.
std::string LineSource(std::string_view line) {
    // These widths have to agree with the layout of the preview lines. A spreadsheet line starting
    // with "B " gives "B", and a dBASE line with the name "CITY" padded to ten characters gives
    // "CITY".
    std::string source(line.substr(0, IsSheet() ? 2 : 10));
    while (!source.empty() && source.back() == ' ') {
        source.pop_back();
    }
    return source;
}

// Link Import to Table ---------------------------------------------------------------------------

void ShowKey(HWND dialog, const std::string& text) {
    SetDlgItemText(dialog, IDC_LINK_KEY, text.c_str());
}

void UpdateLinkButton(HWND dialog) {
    EnableItem(dialog, IDC_LINK_OK,
               SendDlgItemMessage(dialog, IDC_LINK_CROSS_REFERENCES, LB_GETCOUNT, 0, 0) > 0);
}

// Pairs the selected import line with the selected attribute. The attribute leaves its list, so it
// can be paired just once, while the import line stays and can feed several attributes. When
// either side has no selection, message 6 is shown and nothing changes.
void AddCrossReference(HWND dialog) {
    const std::string line = SelectedText(dialog, IDC_LINK_IMPORT_ATTRIBUTES);
    const LRESULT attribute = SendDlgItemMessage(dialog, IDC_ATTRIBUTE_LIST, LB_GETCURSEL, 0, 0);
    if (line.empty() || attribute == LB_ERR) {
        ShowMessage(dialog, 6);
        return;
    }
    const std::string name = ListText(dialog, IDC_ATTRIBUTE_LIST, attribute);
    const std::string text = CrossReferenceText(Source->Format(), {LineSource(line), name});
    SendDlgItemMessage(dialog, IDC_ATTRIBUTE_LIST, LB_DELETESTRING, WPARAM(attribute), 0);
    SendDlgItemMessage(dialog, IDC_LINK_CROSS_REFERENCES, LB_ADDSTRING, 0, LPARAM(text.c_str()));
    SendDlgItemMessage(dialog, IDC_ATTRIBUTE_LIST, LB_SETCURSEL, WPARAM(-1), 0);
    UpdateLinkButton(dialog);
}

// Undoes AddCrossReference: the pair's text is parsed back to its attribute name, which returns to
// the attribute list so that it can be paired again. With no line selected nothing happens.
void DeleteCrossReference(HWND dialog) {
    const LRESULT index = SendDlgItemMessage(dialog, IDC_LINK_CROSS_REFERENCES, LB_GETCURSEL, 0, 0);
    if (index == LB_ERR) {
        return;
    }
    const CrossReference reference =
        ParseCrossReference(Source->Format(), ListText(dialog, IDC_LINK_CROSS_REFERENCES, index));
    SendDlgItemMessage(dialog, IDC_LINK_CROSS_REFERENCES, LB_DELETESTRING, WPARAM(index), 0);
    SendDlgItemMessage(dialog, IDC_ATTRIBUTE_LIST, LB_ADDSTRING, 0,
                       LPARAM(reference.attribute.c_str()));
    // Deleting a line moves up those below it, so a stored key index could then point at another
    // pair. The key is dropped whichever line goes, and the user has to pick it again. Create
    // Objects uses no key, so its text is left alone.
    if (App->linkChoice != LINK_CREATE_OBJECTS) {
        ShowKey(dialog, "None");
        App->linkIndex = -1;
    }
    UpdateLinkButton(dialog);
}

// Collects the pairs in the order the link functions get them: the key pair first, then the others
// in list order. With linkIndex 2 and four pairs that is 2, 0, 1, 3. Without a valid key message 4
// is shown and the dialog stays open.
void RunLink(HWND dialog) {
    const std::vector<std::string> texts = Lines(dialog, IDC_LINK_CROSS_REFERENCES);
    // Create Objects has no key to choose, so the first pair stands in for it and passes the check
    // below; an empty list still fails there.
    if (App->linkChoice == LINK_CREATE_OBJECTS && !texts.empty()) {
        App->linkIndex = 0;
    }
    if (App->linkIndex < 0 || App->linkIndex >= static_cast<int>(texts.size())) {
        ShowMessage(dialog, 4);
        return;
    }
    std::vector<CrossReference> references;
    references.push_back(
        ParseCrossReference(Source->Format(), texts[static_cast<std::size_t>(App->linkIndex)]));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (static_cast<int>(i) != App->linkIndex) {
            references.push_back(ParseCrossReference(Source->Format(), texts[i]));
        }
    }
    const HCURSOR previous = SetCursor(LoadCursor(HINSTANCE{}, IDC_WAIT));
    // FromDde is asked first because IsSheet looks at the format alone and could be true for DDE
    // data as well. The cast relies on FromDde being true only for a DdeImportSource.
    if (Source->FromDde()) {
        LinkUpdateFromDde(dialog, static_cast<const DdeImportSource&>(*Source), App->currentTable,
                          references);
    } else if (IsSheet()) {
        SheetLinkRun(dialog, *Source, App->currentTable, App->linkChoice, references,
                     CurrentRange(), false);
    } else {
        DbfLinkRun(dialog, *Source, App->currentTable, App->linkChoice, references, Preview);
    }
    SetCursor(previous);
    EndDialog(dialog, 1);
}

// Create Table --------------------------------------------------------------------------------

void RunCreateTable(HWND dialog) {
    const std::vector<std::string> lines = SelectedLines(dialog, IDC_LINK_IMPORT_ATTRIBUTES);
    App->linkIndex = static_cast<std::int16_t>(lines.size());
    if (lines.empty()) {
        ShowMessage(dialog, 4);
        return;
    }
    const HCURSOR previous = SetCursor(LoadCursor(HINSTANCE{}, IDC_WAIT));
    int result = 0;
    if (IsSheet()) {
        std::vector<int> columns;
        for (const std::string& line : lines) {
            columns.push_back(ColumnIndex(line.substr(0, 2)));
        }
        const bool names = IsDlgButtonChecked(dialog, IDC_LINK_NAMES_ROW) != 0;
        std::vector<CrossReference> references;
        const ImportRange range = CurrentRange();
        // Builds the table and fills `references` with its column and attribute pairs, which the
        // link run below needs to bring in the rows. The same `names` goes to both calls, so that
        // both treat the first row alike.
        result = BuildTableFromImport(dialog, *Source, columns, range, names, references);
        if (result == 0 || result == 1) {
            SheetLinkRun(dialog, *Source, App->currentTable, LINK_CREATE_OBJECTS, references, range,
                         names);
        }
    } else {
        std::vector<std::string> fields;
        for (const std::string& line : lines) {
            fields.push_back(LineSource(line));
        }
        result = DbfBuildTable(dialog, *Source, fields, Preview);
    }
    SetCursor(previous);
    // For a sheet, 2 means that the source could not be opened and 5 that an attribute could not
    // be added. The other results end the dialog without a message here.
    if (result == 2) {
        ShowMessage(dialog, 5);
    } else if (result == 5) {
        ShowMessage(dialog, MSG_INTERNAL_ERROR, 300);
    }
    EndDialog(dialog, 1);
}

// Import Link Extents -------------------------------------------------------------------------

// A column field as its two letters: a number (1 to 256) or letters (A to IV). 0, or the
// message to refuse it with.
int ReadColumnField(HWND dialog, int id, std::string& letters) {
    char text[8] = {};
    GetDlgItemText(dialog, id, text, 3);
    std::string field = FitLeft(text, 2);
    for (char& c : field) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    const bool number = std::isdigit(static_cast<unsigned char>(field[0])) ||
                        (field[0] == ' ' && std::isdigit(static_cast<unsigned char>(field[1])));
    if (number) {
        const long value = ReadWholeNumber(field);
        if (value > 256) {
            return 8;
        }
        if (value < 1) {
            return 25;
        }
        // Numbers count from 1 and ColumnLetters from 0: 1 gives "A " and 27 gives "AA".
        letters = ColumnLetters(static_cast<int>(value - 1));
        return 0;
    }
    // A single letter behind a blank moves to the front, so " C" becomes "C "; the column is
    // compared and stored with its letter first.
    if (field[0] == ' ') {
        field = std::string(1, field[1]) + ' ';
    }
    for (char c : field) {
        if (c != ' ' && (c < 'A' || c > 'Z')) {
            return 25;
        }
    }
    // Only a field of two blanks still starts with one here, and it names no column.
    if (field[0] == ' ') {
        return 25;
    }
    if (ColumnIndex(field) > 255) {
        return 8;
    }
    letters = field;
    return 0;
}

// Only digits and blanks pass. A blank field passes too, since AcceptExtents judges the value
// afterwards.
int ReadRowField(HWND dialog, int id, std::string& row) {
    char text[10] = {};
    GetDlgItemText(dialog, id, text, 8);
    row = FitLeft(text, 8);
    for (char c : row) {
        if (c != ' ' && !std::isdigit(static_cast<unsigned char>(c))) {
            return 25;
        }
    }
    return 0;
}

// Stops at the first field that fails and shows its message, leaving App->extentsText as it was.
// The range must run forward: an end column before the start, a row below 1 or a last row before
// the first gives message 25. A single column or row, as in C to C, is allowed.
bool AcceptExtents(HWND dialog) {
    std::string start, end, first, last;
    int message = ReadColumnField(dialog, IDC_LINK_START_COLUMN, start);
    if (!message) {
        message = ReadColumnField(dialog, IDC_LINK_END_COLUMN, end);
    }
    if (!message && ColumnIndex(end) < ColumnIndex(start)) {
        message = 25;
    }
    if (!message) {
        message = ReadRowField(dialog, IDC_LINK_START_ROW, first);
    }
    if (!message) {
        message = ReadRowField(dialog, IDC_LINK_END_ROW, last);
    }
    if (!message) {
        const long from = ReadWholeNumber(first), to = ReadWholeNumber(last);
        if (from < 1 || to < 1 || from > to) {
            message = 25;
        }
    }
    if (message) {
        ShowMessage(dialog, message);
        return false;
    }
    // The four pieces are joined without separators, so ParseExtentsText has to find them by
    // position; changing a width here means changing it there too.
    const std::string text = start + end + first + last;
    std::snprintf(App->extentsText, sizeof App->extentsText, "%s", text.c_str());
    return true;
}

}  // namespace

// Scopes may nest: the source set before is kept and put back by the destructor. `source` is only
// borrowed and must outlive the scope.
LinkSourceScope::LinkSourceScope(ImportSource& source) : previous_(Source) {
    Source = &source;
}
LinkSourceScope::~LinkSourceScope() {
    Source = previous_;
    // Clearing this too keeps the dBASE fields of one import from showing up in the next.
    Preview = {};
}

void ForgetLinkChoice() {
    App->linkChoice = 0;
}

// Link Options' OK: the chosen table becomes the current one; without one only a selection of
// objects may go on (message 12, and the choice is dropped).
bool AcceptLinkOptions(HWND dialog) {
    App->currentTable = FindTableByName(GetCurrentDocument(), SelectedText(dialog, IDC_TABLE_LIST));
    const WORD kind = GetSelectionKind();
    if (App->currentTable || kind == 1 || kind == 2) {
        return true;
    }
    ShowMessage(dialog, 12);
    App->linkChoice = 0;
    return false;
}

// The Link Update and Build New Table dialogs start alike: the file named, no cross-reference
// chosen, and their lists filled once they show (LINK_FILL_LISTS).
void StartLinkRun(HWND dialog) {
    ShowFileName(dialog);
    App->linkIndex = -1;
    PostMessage(dialog, WM_COMMAND, LINK_FILL_LISTS, 0);
}

// Their Link button runs `run`, which ends the dialog when it has linked; Cancel ends it with 0.
// False for any other control.
bool LinkRunCommand(HWND dialog, int id, void (*run)(HWND dialog)) {
    if (id == IDC_LINK_OK) {
        run(dialog);
        return true;
    }
    if (id == IDCANCEL) {
        EndDialog(dialog, 0);
        return true;
    }
    return false;
}

// Offers only the actions that fit the source and the document: DDE data allows Create Objects
// alone, a document with tables all three unless the selection rules out Create Table, and one
// without tables Create Table alone. WM_INITDIALOG greys the buttons; LINK_FILL_LISTS presets the
// choice once the table list is filled.
BOOL KRV_LINKOPTIONS_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!Source) {
        return FALSE;
    }
    switch (message) {
        case WM_INITDIALOG: {
            if (Source->FromDde()) {
                EnableItem(dialog, IDC_LINK_UPDATE_TABLE, false);
                EnableItem(dialog, IDC_LINK_CREATE_TABLE, false);
                CheckDlgButton(dialog, IDC_LINK_CREATE_OBJECTS, 1);
                EnableItem(dialog, IDC_LINK_OK, false);
            } else if (App->firstTable) {
                const WORD kind = GetSelectionKind();
                if (SelectionHasSymbols() || kind == 0 || kind == 5 || kind == 6) {
                    EnableItem(dialog, IDC_LINK_CREATE_TABLE, false);
                }
                EnableItem(dialog, IDC_LINK_OK, false);
            } else {
                EnableItem(dialog, IDC_LINK_UPDATE_TABLE, false);
                EnableItem(dialog, IDC_LINK_CREATE_OBJECTS, false);
            }
            ShowFileName(dialog);
            PostMessage(dialog, WM_COMMAND, LINK_FILL_LISTS, 0);
            return TRUE;
        }
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            switch (id) {
                case LINK_FILL_LISTS:
                    FillTableList(dialog, false);
                    if (Source->FromDde()) {
                        App->linkChoice = LINK_CREATE_OBJECTS;
                    } else if (App->currentTable) {
                        App->linkChoice = LINK_UPDATE_TABLE;
                        CheckRadioButton(dialog, IDC_LINK_UPDATE_TABLE, IDC_LINK_CREATE_TABLE,
                                         IDC_LINK_UPDATE_TABLE);
                        const std::vector<std::string> tables = Lines(dialog, IDC_TABLE_LIST);
                        for (std::size_t at = 0; at < tables.size(); ++at) {
                            if (tables[at] == App->currentTable->name) {
                                SendDlgItemMessage(dialog, IDC_TABLE_LIST, LB_SETCURSEL, WPARAM(at),
                                                   0);
                                EnableItem(dialog, IDC_LINK_OK, true);
                            }
                        }
                    } else {
                        App->linkChoice = LINK_CREATE_TABLE;
                        CheckRadioButton(dialog, IDC_LINK_UPDATE_TABLE, IDC_LINK_CREATE_TABLE,
                                         IDC_LINK_CREATE_TABLE);
                        EnableItem(dialog, IDC_LINK_OK,
                                   IsWindowEnabled(GetDlgItem(dialog, IDC_LINK_CREATE_TABLE)) != 0);
                    }
                    return TRUE;
                case IDC_TABLE_LIST:
                    if (HIWORD(lParam) == LBN_SELCHANGE || HIWORD(lParam) == LBN_DBLCLK) {
                        if (App->linkChoice == LINK_UPDATE_TABLE ||
                            App->linkChoice == LINK_CREATE_OBJECTS) {
                            EnableItem(dialog, IDC_LINK_OK,
                                       !SelectedText(dialog, IDC_TABLE_LIST).empty());
                        }
                    }
                    return TRUE;
                case IDC_LINK_UPDATE_TABLE:
                case IDC_LINK_CREATE_OBJECTS:
                case IDC_LINK_CREATE_TABLE:
                    CheckRadioButton(dialog, IDC_LINK_UPDATE_TABLE, IDC_LINK_CREATE_TABLE, id);
                    // The choice is the button's distance from IDC_LINK_UPDATE_TABLE plus 1, so
                    // Update Table gives 1 and 0 stays free for no choice. The ids must be
                    // consecutive and in the order of the LINK_ values.
                    App->linkChoice = static_cast<WORD>(id - IDC_LINK_UPDATE_TABLE + 1);
                    EnableItem(dialog, IDC_LINK_OK,
                               App->linkChoice == LINK_CREATE_TABLE ||
                                   !SelectedText(dialog, IDC_TABLE_LIST).empty());
                    return TRUE;
                default:
                    return EndOkOrForget(dialog, id, IDC_LINK_OK, AcceptLinkOptions,
                                         ForgetLinkChoice);
            }
        }
        default:
            return FALSE;
    }
}

BOOL KRV_LINKEXTENTS_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message != WM_COMMAND) {
        return message == WM_INITDIALOG;
    }
    // Cancelling empties the range text, and RunImportLinks takes the empty text as its sign to
    // stop.
    return EndOkOrForget(dialog, LOWORD(wParam), IDOK, AcceptExtents,
                         [] { App->extentsText[0] = '\0'; });
}

// Cross-references are added and deleted here as lines of text, which RunLink parses at the end;
// the list box is their only store. Link stays off until the first pair is in.
BOOL KRV_LINKUPDATE_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!Source) {
        return FALSE;
    }
    switch (message) {
        case WM_INITDIALOG:
            UseFixedFont(dialog, IDC_LINK_CROSS_REFERENCES);
            StartLinkRun(dialog);
            SetDlgItemText(
                dialog, IDC_LINK_TABLE,
                (std::string("Table: ") + (App->currentTable ? App->currentTable->name : ""))
                    .c_str());
            if (App->linkChoice == LINK_CREATE_OBJECTS) {
                ShowKey(dialog, "No Link Necessary");
            }
            EnableItem(dialog, IDC_LINK_OK, false);
            return TRUE;
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            switch (id) {
                case LINK_FILL_LISTS:
                    UseFixedFont(dialog, IDC_LINK_IMPORT_ATTRIBUTES);
                    UseFixedFont(dialog, IDC_ATTRIBUTE_LIST);
                    if (!FillPreview(dialog)) {
                        EndDialog(dialog, 1);
                        return TRUE;
                    }
                    // DDE is tested before the choice, because a DDE source also carries
                    // LINK_CREATE_OBJECTS and would otherwise get 1 instead of 0.
                    FillAttributeList(dialog, App->currentTable ? App->currentTable->name : "",
                                      Source->FromDde()                      ? 0
                                      : App->linkChoice == LINK_UPDATE_TABLE ? 2
                                                                             : 1);
                    return TRUE;
                case IDC_LINK_ADD:
                    AddCrossReference(dialog);
                    return TRUE;
                case IDC_LINK_DELETE:
                    DeleteCrossReference(dialog);
                    return TRUE;
                case IDC_LINK_CROSS_REFERENCES:
                    // Selecting a pair makes it the key, but only for Update Table, which needs
                    // one; in Create Objects a click changes nothing.
                    if (HIWORD(lParam) == LBN_SELCHANGE && App->linkChoice == LINK_UPDATE_TABLE) {
                        const LRESULT index = SendDlgItemMessage(dialog, IDC_LINK_CROSS_REFERENCES,
                                                                 LB_GETCURSEL, 0, 0);
                        App->linkIndex = static_cast<std::int16_t>(index == LB_ERR ? -1 : index);
                        ShowKey(dialog, index == LB_ERR
                                            ? "None"
                                            : ListText(dialog, IDC_LINK_CROSS_REFERENCES, index));
                    }
                    return TRUE;
                default:
                    return LinkRunCommand(dialog, id, RunLink);
            }
        }
        default:
            return FALSE;
    }
}

BOOL KRV_LINKBLDNEW_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (!Source) {
        return FALSE;
    }
    switch (message) {
        case WM_INITDIALOG:
            StartLinkRun(dialog);
            EnableItem(dialog, IDC_LINK_NAMES_ROW, IsSheet());
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case LINK_FILL_LISTS:
                    if (!IsSheet()) {
                        UseFixedFont(dialog, IDC_LINK_IMPORT_ATTRIBUTES);
                    }
                    if (!FillPreview(dialog)) {
                        EndDialog(dialog, 1);
                    }
                    return TRUE;
                default:
                    return LinkRunCommand(dialog, LOWORD(wParam), RunCreateTable);
            }
        default:
            return FALSE;
    }
}

// The scope keeps the source in place for all the dialogs and takes it off on each return path. A
// sheet is turned away before any dialog when there is neither a current table nor a selection of
// kind 1 or 2.
void RunImportLinks(HWND owner, ImportSource& source) {
    LinkSourceScope scope(source);
    const bool sheet = source.Format() != FORMAT_DBF;
    if (sheet) {
        const WORD kind = GetSelectionKind();
        if (!App->currentTable && kind != 1 && kind != 2) {
            ShowMessage(owner, 12);
            return;
        }
    }
    App->linkChoice = 0;
    if (RunModalDialog(owner, App->instance, KRV_LINKOPTIONS_DLGPROC, "LINKOPTIONS") != 1 ||
        App->linkChoice == 0) {
        return;
    }
    if (sheet && !source.FromDde()) {  // DDE data comes with its range
        // Emptied first, so text left by an earlier import cannot pass for an answer.
        App->extentsText[0] = '\0';
        RunModalDialog(owner, App->instance, KRV_LINKEXTENTS_DLGPROC, "LINKEXTENTS");
        if (!App->extentsText[0]) {
            return;
        }
    }
    if (App->linkChoice == LINK_CREATE_TABLE) {
        RunModalDialog(owner, App->instance, KRV_LINKBLDNEW_DLGPROC, "LINKBLDNEW");
    } else {
        RunModalDialog(owner, App->instance, KRV_LINKUPDATE_DLGPROC, "LINKUPDATE");
    }
}
