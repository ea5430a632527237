/*
 * Runs the dialog that adds, changes and deletes the current table's attributes and gives them, or
 * three object pseudo-columns, one of five display places. The dialog procedure hands messages to
 * handlers: selecting a row fills the fields, CheckEntries turns the fields back into a
 * definition, and Add, Modify and Delete apply it to the table at once and tell the document. The
 * Display list offers the free places and "None"; a selected row's own place is added for the time
 * being, its index kept in App->savedListIndex. Open begins the document's change and Close ends
 * it, after laying out the records' values again where a shown place changed.
 */
#include "data/deftable.h"

#include <cstdlib>

#include "app/adapter.h"
#include "app/datacmd.h"
#include "app/dialogs.h"
#include "app/document.h"
#include "app/fields.h"
#include "app/messages.h"
#include "app/palettes.h"
#include "app/shell.h"
#include "app/view.h"
#include "data/attributes.h"
#include "data/display.h"
#include "data/dlgtools.h"
#include "data/fieldformat.h"
#include "data/tables.h"
#include "draw/selection.h"
#include "draw/values.h"
#include "resources/korva_ids.h"

namespace {

// Command the dialog posts to itself from Open, so that the lists are filled after the
// initialization has returned.
constexpr int CMD_FILL = 1205;
constexpr std::size_t LETTER_COLUMN = 24;
// Rows written by Add and Modify show at most this many characters of the default; the attribute
// itself keeps its whole text.
constexpr std::size_t ROW_DEFAULT_LIMIT = 30;
// Indexed by display slot, in the order PositionIndex numbers them. The first letter of a name is
// the position letter used in the rows and the display record, so the initials must stay distinct.
constexpr const char* POSITION_NAMES[DISPLAY_SLOTS] = {"Top", "Bottom", "Left", "Right", "Center"};
constexpr const char* NONE_ENTRY = "None";
// The first letter is the attribute's type code, and the index is the row in the type list; Open
// adds the names in this order, so a list selection can be used as an index here.
constexpr const char* TYPE_NAMES[] = {"Char", "Num", "Date", "Log", "Time"};
constexpr const char* PSEUDO_NAMES[] = {PSEUDO_OBJECT_NAME, PSEUDO_OBJECT_HEIGHT,
                                        PSEUDO_OBJECT_WIDTH};

// One Define Table dialog at a time.
struct DialogState {
    // Row in the attribute list, -1 for none. For an attribute row it is also the attribute's
    // place in the table's chain, which AttributeAt counts on.
    int selectedRow = -1;
    // Display slot that Set... edits, -1 for none. It follows the selection in the Display list as
    // well as the selected row.
    int chosenSlot = -1;
    char rowLetter = ' ';  // the position of the selected row when it was selected
    // Collects over the whole dialog that something shown has changed; Close does the layout once
    // for all of it.
    bool repaint = false;
};
DialogState state;

KceTable* Table() {
    return App->currentTable;
}

bool IsPosition(char letter) {
    return PositionIndex(letter) >= 0;
}

std::string PseudoRow(int which, char letter) {
    // The default column stays empty: a pseudo-column has no attribute behind it and so no default
    // value.
    return AttributeRow(PSEUDO_NAMES[which], letter, "");
}

// The pseudo-column of a row (-1, -2, -3), or 0 for an attribute row.
int PseudoOffsetOf(const std::string& row) {
    // The shared start of the pseudo names; the one letter after it tells them apart. The length
    // test below keeps the read of that letter inside the text.
    constexpr std::string_view prefix = "[OBJECT_";
    if (row.compare(0, prefix.size(), prefix) != 0 || row.size() <= prefix.size()) {
        return 0;
    }
    switch (row[prefix.size()]) {
        case 'N':
            return FIELD_OBJECT_NAME;
        case 'H':
            return FIELD_OBJECT_HEIGHT;
        case 'W':
            return FIELD_OBJECT_WIDTH;
        default:
            return 0;
    }
}

void SetRow(HWND dialog, int index, const std::string& row) {
    HWND list = GetDlgItem(dialog, IDC_ATTR_LIST);
    // A list box has no message to replace a string, so the row is deleted and inserted again at
    // the same index. Deleting it loses the selection, which the callers clear afterwards anyway.
    SendMessage(list, LB_DELETESTRING, WPARAM(index), 0);
    SendMessage(list, LB_INSERTSTRING, WPARAM(index), LPARAM(row.c_str()));
}

// Looks for the exact text and gives its present index, or -1. Indexes shift as places come and
// go, so callers search again instead of keeping them.
int FindDisplayEntry(HWND dialog, std::string_view name) {
    const int count = int(SendDlgItemMessage(dialog, IDC_ATTR_DISPLAY, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        if (ListEntry(dialog, IDC_ATTR_DISPLAY, i) == name) {
            return i;
        }
    }
    return -1;
}

void SelectNone(HWND dialog) {
    SendDlgItemMessage(dialog, IDC_ATTR_DISPLAY, LB_SETCURSEL,
                       WPARAM(FindDisplayEntry(dialog, NONE_ENTRY)), 0);
    // The free places stay in view from the first: choosing "None" scrolled them away.
    SendDlgItemMessage(dialog, IDC_ATTR_DISPLAY, LB_SETTOPINDEX, 0, 0);
}

// Takes a place that is now in use out of the list of free ones; a blank letter or a place that is
// not listed changes nothing.
void RemoveDisplayEntry(HWND dialog, char letter) {
    const int slot = PositionIndex(letter);
    if (slot < 0) {
        return;
    }
    const int entry = FindDisplayEntry(dialog, POSITION_NAMES[slot]);
    if (entry >= 0) {
        SendDlgItemMessage(dialog, IDC_ATTR_DISPLAY, LB_DELETESTRING, WPARAM(entry), 0);
        // Entries behind the deleted one move up by one, so the saved index follows: with 3 saved
        // and entry 1 deleted, the same text is now at 2.
        if (App->savedListIndex > entry) {
            --App->savedListIndex;
        }
    }
}

// Puts a position back into the Display list, before "None", and selects it.
int AddDisplayEntry(HWND dialog, char letter) {
    const int slot = PositionIndex(letter);
    if (slot < 0) {
        return -1;
    }
    const int none = FindDisplayEntry(dialog, NONE_ENTRY);
    // Inserting at the index of "None" keeps that entry last: in Top, Left, None the new place
    // goes to index 2 and "None" moves to 3.
    const auto at = SendDlgItemMessage(dialog, IDC_ATTR_DISPLAY, LB_INSERTSTRING, WPARAM(none),
                                       LPARAM(POSITION_NAMES[slot]));
    SendDlgItemMessage(dialog, IDC_ATTR_DISPLAY, LB_SETCURSEL, WPARAM(at), 0);
    return int(at);
}

// Ends the temporary showing of the selected row's place, which is in use and must not be offered
// to other rows. Without a saved index it does nothing, so it can be called twice.
void DropSavedDisplayEntry(HWND dialog) {
    if (App->savedListIndex >= 0) {
        SendDlgItemMessage(dialog, IDC_ATTR_DISPLAY, LB_DELETESTRING, WPARAM(App->savedListIndex),
                           0);
        App->savedListIndex = -1;
    }
}

void DisableRowButtons(HWND dialog) {
    EnableItem(dialog, IDC_ATTR_MODIFY, false);
    EnableItem(dialog, IDC_ATTR_DELETE, false);
    EnableItem(dialog, IDC_ATTR_SET_LOOK, false);
}

void Fill(HWND dialog) {
    KceTable* table = Table();
    HWND list = GetDlgItem(dialog, IDC_ATTR_LIST);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    SendDlgItemMessage(dialog, IDC_ATTR_DISPLAY, LB_RESETCONTENT, 0, 0);
    if (!table) {
        return;
    }
    // Attributes lie one after another in a record, so the widths add up to each one's offset:
    // widths 10 and 5 put the third attribute at 15. The display record knows a column by its
    // offset and width, not by its name.
    int offset = 0;
    for (const TableAttribute* a = table->firstAttribute; a; a = a->next) {
        const char letter = DisplayPositionOf(offset, a->width, table->displayRecord);
        const std::string row =
            AttributeRow(a->name, letter, DefaultValueText(a->type, a->defaultText));
        SendMessage(list, LB_ADDSTRING, 0, LPARAM(row.c_str()));
        offset += a->width;
    }
    // The pseudo rows come last, at offsets -1, -2 and -3, so the rows before them keep the same
    // numbers as the attributes in the chain.
    for (int i = 0; i < 3; ++i) {
        const char letter = DisplayPositionOf(-1 - i, PSEUDO_COLUMN_WIDTH, table->displayRecord);
        SendMessage(list, LB_ADDSTRING, 0, LPARAM(PseudoRow(i, letter).c_str()));
    }
    AttributeDisplayRecord display;
    LoadDisplayRecord(table->displayRecord, display);
    for (int slot = 0; slot < DISPLAY_SLOTS; ++slot) {
        // A slot of width 0 is unused; just these are offered as free places.
        if (display.slots[std::size_t(slot)].width == 0) {
            SendDlgItemMessage(dialog, IDC_ATTR_DISPLAY, LB_ADDSTRING, 0,
                               LPARAM(POSITION_NAMES[slot]));
        }
    }
    SendDlgItemMessage(dialog, IDC_ATTR_DISPLAY, LB_ADDSTRING, 0, LPARAM(NONE_ENTRY));
    SelectNone(dialog);
}

void Deselect(HWND dialog) {
    state.selectedRow = -1;
    SendDlgItemMessage(dialog, IDC_ATTR_LIST, LB_SETCURSEL, WPARAM(-1), 0);
    DropSavedDisplayEntry(dialog);
    DisableRowButtons(dialog);
}

void SelectRow(HWND dialog, int row) {
    KceTable* table = Table();
    // The previously selected row's place goes first; otherwise the new saved index would
    // overwrite its index and leave a used place in the list.
    DropSavedDisplayEntry(dialog);
    const std::string text = ListEntry(dialog, IDC_ATTR_LIST, row);
    const int pseudo = PseudoOffsetOf(text);
    char letter = ' ';
    if (pseudo == 0) {
        int offset = 0;
        const TableAttribute* a = AttributeAt(table, row, offset);
        if (!a) {
            return;
        }
        SetDlgItemText(dialog, IDC_ATTR_NAME, a->name);
        for (int i = 0; i < 5; ++i) {
            // Compares the first letter only, which is the stored type code.
            if (TYPE_NAMES[i][0] == a->type) {
                SendDlgItemMessage(dialog, IDC_ATTR_TYPE, LB_SETCURSEL, WPARAM(i), 0);
            }
        }
        SetDlgItemInt(dialog, IDC_ATTR_LENGTH, a->width, FALSE);
        SetDlgItemInt(dialog, IDC_ATTR_PREC, a->decimals, FALSE);
        SetDlgItemText(dialog, IDC_ATTR_DEFAULT, DefaultValueText(a->type, a->defaultText).c_str());
        letter = DisplayPositionOf(offset, a->width, table->displayRecord);
    } else {
        SetDlgItemText(dialog, IDC_ATTR_NAME, "");
        SetDlgItemText(dialog, IDC_ATTR_DEFAULT, "");
        SetDlgItemText(dialog, IDC_ATTR_LENGTH, "0");
        SetDlgItemText(dialog, IDC_ATTR_PREC, "0");
        letter = DisplayPositionOf(pseudo, PSEUDO_COLUMN_WIDTH, table->displayRecord);
    }
    // The row's place is in use and therefore not in the list; it is added so that the selection
    // can show it, and its index is saved so that it can be taken out again.
    if (IsPosition(letter)) {
        App->savedListIndex = std::int16_t(AddDisplayEntry(dialog, letter));
    } else {
        SelectNone(dialog);
    }
    state.selectedRow = row;
    state.rowLetter = letter;
    state.chosenSlot = PositionIndex(letter);
    EnableItem(dialog, IDC_ATTR_SET_LOOK, state.chosenSlot >= 0);
    EnableItem(dialog, IDC_ATTR_MODIFY, true);
    // A pseudo row can be given another place but not deleted, as the table has no attribute for
    // it.
    EnableItem(dialog, IDC_ATTR_DELETE, pseudo == 0);
}

// The entries of the dialog checked and made into an attribute's definition.
struct Entries {
    std::string name;
    char type = 'C';
    int width = 0;
    int decimals = 0;
    std::string defaultText;
    char letter = ' ';
};

// Reads and normalizes the fields, with a false result when the definition cannot be used.
// `adding` matters only for the display place: Modify may keep the selected row's own place, Add
// may not take it.
bool CheckEntries(HWND dialog, bool adding, Entries& e) {
    e.name = ControlText(dialog, IDC_ATTR_NAME, MAX_NAME_LENGTH);
    if (!ValidateName(dialog, e.name, true)) {
        return false;
    }
    const int type = ListSelection(dialog, IDC_ATTR_TYPE);
    if (type < 0) {
        ShowMessage(dialog, MSG_BAD_ATTRIBUTE_FORMAT);
        return false;
    }
    e.type = TYPE_NAMES[type][0];
    e.decimals = int(ReadWholeNumber(ControlText(dialog, IDC_ATTR_PREC, 20)));
    e.width = int(ReadWholeNumber(ControlText(dialog, IDC_ATTR_LENGTH, 20)));
    if (e.width > MAX_FIELD_WIDTH) {
        ShowMessage(dialog, MSG_BAD_ATTRIBUTE_LENGTH);
        return false;
    }
    e.defaultText = ControlText(dialog, IDC_ATTR_DEFAULT, 256);
    switch (e.type) {
        case 'N':
            if (e.width > 15) {
                ShowMessage(dialog, MSG_BAD_ATTRIBUTE_LENGTH);
                return false;
            }
            // The decimals are tested first, so the number is formatted only with 0 to 9 of them.
            // A result other than 0 refuses the text; the message here is for the decimals alone.
            if (e.decimals < 0 || e.decimals > 9 ||
                FormatNumberField(dialog, e.defaultText, e.width, e.decimals, true) != 0) {
                if (e.decimals < 0 || e.decimals > 9) {
                    ShowMessage(dialog, MSG_BAD_ATTRIBUTE_FORMAT);
                }
                return false;
            }
            break;
        case 'L':
            // A logical value is one character, so length and decimals typed by the user are
            // replaced and the default becomes T or F.
            e.decimals = 0;
            e.width = 1;
            e.defaultText = IsTruthText(e.defaultText) ? "T" : "F";
            break;
        case 'D': {
            // Only a typed length of 10 gives the long date; any other, 12 for instance, becomes
            // 8. The default is then written in that width.
            e.width = e.width == 10 ? 10 : 8;
            e.decimals = 0;
            const double day = ValidateDateText(e.defaultText);
            e.defaultText = FormatDate(day, e.width);
            break;
        }
        case 'T':
            NormalizeTimeText(e.defaultText);
            e.decimals = 0;
            e.width = 8;
            break;
        default:
            e.decimals = 0;
            break;
    }
    // Tested after the type's own adjustments, so it judges the final width and text: a Char of
    // length 3 with the default "abcd" is refused, as is a width of 0.
    if (e.width <= 0 || std::size_t(e.width) < e.defaultText.size()) {
        ShowMessage(dialog, MSG_BAD_ATTRIBUTE_LENGTH);
        return false;
    }
    const int entry = ListSelection(dialog, IDC_ATTR_DISPLAY);
    const std::string chosen = ListEntry(dialog, IDC_ATTR_DISPLAY, entry);
    e.letter = entry < 0 || chosen == NONE_ENTRY ? ' ' : chosen[0];
    if (adding && entry >= 0 && entry == App->savedListIndex) {
        // The entry only showed the selected row's own place, which the new attribute cannot take.
        e.letter = ' ';
        DropSavedDisplayEntry(dialog);
    }
    // Shows the values really used, such as 1 for the length of a Log attribute whatever was
    // typed.
    SetDlgItemInt(dialog, IDC_ATTR_LENGTH, UINT(e.width), FALSE);
    SetDlgItemInt(dialog, IDC_ATTR_PREC, UINT(e.decimals), FALSE);
    return true;
}

// Shared end of a successful Add or Modify. It forgets the saved index without deleting an entry,
// so the callers must have brought the Display list up to date before.
void CommonEnd(HWND dialog, const Entries& e) {
    // An attribute with no place before or after is not drawn, so only a new or a previous place
    // asks for the repaint.
    if (e.letter != ' ' || IsPosition(state.rowLetter)) {
        state.repaint = true;
    }
    SetDlgItemText(dialog, IDC_ATTR_DEFAULT, e.defaultText.c_str());
    SendDlgItemMessage(dialog, IDC_ATTR_LIST, LB_SETCURSEL, WPARAM(-1), 0);
    App->savedListIndex = -1;
    DisableRowButtons(dialog);
    state.selectedRow = -1;
    state.rowLetter = ' ';
    SetModified();
    SetFocus(GetDlgItem(dialog, IDC_ATTR_LIST));
}

void Add(HWND dialog) {
    KceTable* table = Table();
    Entries e;
    if (!table || !CheckEntries(dialog, true, e)) {
        return;
    }
    TableAttribute* attribute =
        AddAttribute(dialog, table, e.name, e.type, e.letter, e.defaultText, e.width, e.decimals);
    if (!attribute) {
        // CheckEntries may already have dropped the selected row's place from the list. The row is
        // still selected after a failed add, so its place is shown and saved again; the search
        // avoids a second entry.
        if (IsPosition(state.rowLetter) &&
            FindDisplayEntry(dialog, POSITION_NAMES[PositionIndex(state.rowLetter)]) < 0) {
            App->savedListIndex = std::int16_t(AddDisplayEntry(dialog, state.rowLetter));
        }
        return;
    }
    if (KceDocument* document = GetCurrentDocument()) {
        document->PropertyAdded(table, attribute);
    }
    e.defaultText = DefaultValueText(attribute->type, attribute->defaultText);
    const std::string row =
        AttributeRow(e.name, e.letter, e.defaultText.substr(0, ROW_DEFAULT_LIMIT));
    const int count = int(SendDlgItemMessage(dialog, IDC_ATTR_LIST, LB_GETCOUNT, 0, 0));
    // Goes in front of the three pseudo rows: with two attributes the list has 5 rows and the new
    // one lands at 2, its place in the chain.
    SendDlgItemMessage(dialog, IDC_ATTR_LIST, LB_INSERTSTRING, WPARAM(count - 3),
                       LPARAM(row.c_str()));
    DropSavedDisplayEntry(dialog);
    RemoveDisplayEntry(dialog, e.letter);
    SelectNone(dialog);
    CommonEnd(dialog, e);
}

void ModifyPseudoRow(HWND dialog, int row, int pseudo) {
    KceTable* table = Table();
    const int entry = ListSelection(dialog, IDC_ATTR_DISPLAY);
    const std::string chosen = ListEntry(dialog, IDC_ATTR_DISPLAY, entry);
    const char letter = entry < 0 || chosen == NONE_ENTRY ? ' ' : chosen[0];
    state.repaint = true;
    // Moves the pseudo-column from its old place to the new one in the display record; a blank
    // letter stands for no place on either side.
    SetDisplaySlot(table->displayRecord, state.rowLetter, letter, pseudo, PSEUDO_COLUMN_WIDTH);
    // Turns the offset back into the name's index: -1, -2, -3 give 0, 1, 2.
    SetRow(dialog, row, PseudoRow(-1 - pseudo, letter));
    if (entry >= 0 && entry == App->savedListIndex) {
        App->savedListIndex = -1;  // the row keeps its place: the entry is taken again below
    }
    DropSavedDisplayEntry(dialog);
    RemoveDisplayEntry(dialog, letter);
    if (IsPosition(state.rowLetter) && state.rowLetter != letter &&
        FindDisplayEntry(dialog, POSITION_NAMES[PositionIndex(state.rowLetter)]) < 0) {
        // The returned index is not saved, so the drop in Deselect below leaves this free place in
        // the list.
        AddDisplayEntry(dialog, state.rowLetter);  // the place the row left is free again
    }
    SelectNone(dialog);
    Deselect(dialog);
    SetModified();
    if (KceDocument* document = GetCurrentDocument()) {
        document->TableChanged(table);
    }
}

void Modify(HWND dialog) {
    KceTable* table = Table();
    const int row = state.selectedRow;
    if (!table || row < 0) {
        return;
    }
    const int pseudo = PseudoOffsetOf(ListEntry(dialog, IDC_ATTR_LIST, row));
    if (pseudo != 0) {
        ModifyPseudoRow(dialog, row, pseudo);
        return;
    }
    Entries e;
    if (!CheckEntries(dialog, false, e)) {
        return;
    }
    int offset = 0;
    const TableAttribute* old = AttributeAt(table, row, offset);
    if (!old) {
        return;
    }
    // Copied before the change, since `old` points into the attribute that ModifyAttribute works
    // on; the document needs the former name to see a rename.
    const std::string oldName = old->name;
    // The row's own place stays free for it.
    const char letter = e.letter;
    TableAttribute* attribute = ModifyAttribute(dialog, table, e.name, e.type, letter,
                                                e.defaultText, e.width, e.decimals, row);
    if (!attribute) {
        return;
    }
    if (KceDocument* document = GetCurrentDocument()) {
        const bool renamed = !KceNamesEqual(oldName.c_str(), attribute->name);
        document->PropertyModified(table, attribute, renamed ? oldName.c_str() : nullptr);
    }
    e.defaultText = DefaultValueText(attribute->type, attribute->defaultText);
    SetRow(dialog, row,
           AttributeRow(attribute->name, letter, e.defaultText.substr(0, ROW_DEFAULT_LIMIT)));
    if (App->savedListIndex >= 0 &&
        ListSelection(dialog, IDC_ATTR_DISPLAY) == App->savedListIndex) {
        App->savedListIndex = -1;  // kept by the row: removed below as a used place
    }
    DropSavedDisplayEntry(dialog);
    RemoveDisplayEntry(dialog, letter);
    // A row moved from Top to Left: the drop has taken out Top, the removal Left, and Top now
    // returns as a free place. A row that kept its place adds nothing.
    if (IsPosition(state.rowLetter) && state.rowLetter != letter &&
        FindDisplayEntry(dialog, POSITION_NAMES[PositionIndex(state.rowLetter)]) < 0) {
        AddDisplayEntry(dialog, state.rowLetter);
    }
    SelectNone(dialog);
    CommonEnd(dialog, e);
}

void Delete(HWND dialog) {
    KceTable* table = Table();
    const int row = state.selectedRow;
    if (!table || row < 0) {
        return;
    }
    const std::string text = ListEntry(dialog, IDC_ATTR_LIST, row);
    if (PseudoOffsetOf(text) != 0) {
        return;
    }
    // The row begins with the name padded to this length, so the cut ends just before the first
    // column bar.
    const std::string name = text.substr(0, MAX_NAME_LENGTH);
    const std::string question = "Delete Attribute : " + name;
    if (MessageBox(dialog, question.c_str(), "Korva", MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return;
    }
    int offset = 0;
    TableAttribute* attribute = AttributeAt(table, row, offset);
    // The document is told before the deletion, while the attribute is still in the table and its
    // pointer can be used.
    if (KceDocument* document = GetCurrentDocument(); document && attribute) {
        document->PropertyDeleted(table, attribute);
    }
    const char letter = state.rowLetter;
    if (DeleteAttributeByName(table, name) == 0) {
        SendDlgItemMessage(dialog, IDC_ATTR_LIST, LB_DELETESTRING, WPARAM(row), 0);
        SendDlgItemMessage(dialog, IDC_ATTR_LIST, LB_SETCURSEL, WPARAM(-1), 0);
        DisableRowButtons(dialog);
        SendDlgItemMessage(dialog, IDC_ATTR_DISPLAY, LB_SETCURSEL, WPARAM(-1), 0);
        if (App->savedListIndex >= 0) {
            App->savedListIndex = -1;  // the place of the deleted attribute is free: it stays
        } else if (IsPosition(letter)) {
            AddDisplayEntry(dialog, letter);
        }
    }
    SetFocus(GetDlgItem(dialog, IDC_ATTR_LIST));
    state.selectedRow = -1;
    App->savedListIndex = -1;
    state.repaint = true;
    state.chosenSlot = -1;
    SetModified();
}

// Set...: the Font / Color dialog edits the chosen place's slot of the table's display record.
void SetLook(HWND dialog) {
    if (state.chosenSlot < 0 || !Table()) {
        return;
    }
    // The field carries the slot into the dialog and is read again afterwards: a value other than
    // 0 together with result 1 means a changed look.
    App->colorChoice = WORD(state.chosenSlot);
    const int result =
        RunModalDialog(dialog, App->instance, KRV_FONTCOLOR_DLGPROC, "FONTCOLPAL");
    // A look changed earlier in this dialog still needs its repaint.
    if (result == 1 && App->colorChoice != 0) {
        state.repaint = true;
    }
}

// Serves OK and Cancel alike: the table was changed at each button press, so nothing is left to
// apply and Cancel takes nothing back.
void Close(HWND dialog) {
    KceTable* table = Table();
    if (state.repaint && table) {
        state.repaint = false;
        RECT area{};
        for (KceObject* record = table->firstRecord; record; record = record->next) {
            DrawingObject* symbol = record->symbol;
            if (!symbol) {
                continue;
            }
            // Every record with a symbol is laid out again, as they all share the table's display
            // record. The covered areas are joined and invalidated once; with no symbol the area
            // stays empty and nothing is repainted.
            const RECT covered = RelayoutRecordValues(*symbol);
            UnionRect(&area, &area, &covered);
        }
        if (!IsRectEmpty(&area)) {
            InvalidateLogicalRect(Wnd->canvasWindow, area);
        }
    }
    if (KceDocument* document = GetCurrentDocument()) {
        document->EndChange();
    }
    EndDialog(dialog, 1);
}

void Open(HWND dialog) {
    state = DialogState{};
    std::string caption;
    if (GetSelectionKind() == SELECTION_RECORD) {
        // A selected record symbol decides the table; with any other selection the current table
        // stays as it was before the dialog opened.
        if (KceObject* record = SymbolRecord(GetFirstSelected()); record && record->table) {
            RecordToModify = record;
            App->currentTable = record->table;
        }
        caption = "Modify Table - ";
    } else {
        caption = "Table Name - ";
    }
    if (Table()) {
        caption += Table()->name;
    }
    SetWindowText(dialog, caption.c_str());
    PostMessage(dialog, WM_COMMAND, CMD_FILL, 0);
    for (const char* type : TYPE_NAMES) {
        SendDlgItemMessage(dialog, IDC_ATTR_TYPE, LB_ADDSTRING, 0, LPARAM(type));
    }
    SendDlgItemMessage(dialog, IDC_ATTR_TYPE, LB_SETCURSEL, 0, 0);
    SetFocus(GetDlgItem(dialog, IDC_ATTR_NAME));
    for (int id : {IDC_ATTR_LIST, IDC_ATTR_HEADER, IDC_ATTR_DEFAULT, IDC_ATTR_NAME}) {
        UseFixedFont(dialog, id);
    }
    App->savedListIndex = -1;
    DisableRowButtons(dialog);
    if (KceDocument* document = GetCurrentDocument()) {
        // Paired with EndChange in Close, so all edits made while the dialog is open fall between
        // the two.
        document->BeginChange();
    }
}

void Scroll(HWND dialog, WPARAM code, LPARAM lParam) {
    SetModified();
    if (HWND bar = ScrollBarOfMessage(dialog, lParam, IDC_ATTR_LENGTH_SPIN)) {
        SpinNumericField(dialog, int(code), bar, IDC_ATTR_LENGTH, IDC_ATTR_LENGTH_SPIN, 0, 255, 1,
                         0);
    } else if (HWND prec = ScrollBarOfMessage(dialog, lParam, IDC_ATTR_PREC_SPIN)) {
        SpinNumericField(dialog, int(code), prec, IDC_ATTR_PREC, IDC_ATTR_PREC_SPIN, 0, 9, 1, 0);
    }
}

}  // namespace

// Builds the fixed columns of a list row: padded name, bar, position letter, bar, default. Delete
// reads the name back from the front and PseudoOffsetOf the prefix, so the name must stay first. A
// zero letter is shown as a blank, since it would otherwise end the text for the list box.
std::string AttributeRow(std::string_view name, char letter, std::string_view defaultText) {
    std::string row = Padded(name, MAX_NAME_LENGTH);
    row += "|   ";
    row += letter ? letter : ' ';
    row += "  |";
    row += defaultText;
    return row;
}

BOOL KRV_DEFTABLE_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            Open(dialog);
            // Zero tells Windows to leave the focus where Open has set it, on the name field.
            return 0;
        case WM_VSCROLL:
            Scroll(dialog, wParam, lParam);
            return 0;
        case WM_COMMAND: {
            const int id = int(LOWORD(wParam));
            const int code = int(HIWORD(DWORD(lParam)));
            switch (id) {
                case CMD_FILL:
                    Fill(dialog);
                    break;
                case IDC_ATTR_LIST:
                    if (code == LBN_SELCHANGE) {
                        const int row = ListSelection(dialog, IDC_ATTR_LIST);
                        if (row >= 0) {
                            SelectRow(dialog, row);
                        }
                    } else if (code == LBN_DBLCLK &&
                               ListSelection(dialog, IDC_ATTR_LIST) == state.selectedRow) {
                        // A double click on the selected row releases it, which also takes its
                        // place out of the Display list.
                        Deselect(dialog);
                    }
                    break;
                case IDC_ATTR_DISPLAY:
                    if (code == LBN_SELCHANGE) {
                        const std::string entry = ListEntry(
                            dialog, IDC_ATTR_DISPLAY, ListSelection(dialog, IDC_ATTR_DISPLAY));
                        // Choosing a place only aims the Set... button at its slot; the table gets
                        // the place with Add or Modify.
                        state.chosenSlot = entry.empty() ? -1 : PositionIndex(entry[0]);
                        EnableItem(dialog, IDC_ATTR_SET_LOOK, state.chosenSlot >= 0);
                    }
                    break;
                case IDC_ATTR_SET_LOOK:
                    SetLook(dialog);
                    break;
                case IDC_ATTR_ADD:
                    Add(dialog);
                    break;
                case IDC_ATTR_MODIFY:
                    Modify(dialog);
                    break;
                case IDC_ATTR_DELETE:
                    Delete(dialog);
                    break;
                case IDC_OK_1003:
                case IDCANCEL:
                    Close(dialog);
                    break;
                default:
                    break;
            }
            return 0;
        }
        default:
            return 0;
    }
}
