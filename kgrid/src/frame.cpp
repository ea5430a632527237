// The Data Editor frame: its children, their layout, the menu and the commands.
#include <kgrid/window.h>

#include <cstdio>
#include <set>
#include <vector>

#include "internal.h"

namespace {

// Builds the editor window with its entry line, row and column headings, status bar and work area,
// and turns menu commands into changes to the sheet's model or to the view. Each frame enters
// itself in a set of live frames and among the document's views; looking for frames in both is how
// a document's sheets are found. MenuSelectionHandler deals with window commands itself and passes
// the others to MenuItem, which lets DataMenuHandler act on the model and then updates the
// selection, menu items and drawing. The active cell, marked range and cell sizes live in info_,
// which the commands read and change. While constructing_ is set, size messages are ignored.
constexpr short MENU_ID = 10;

// Every frame alive, so that a document's sheets can be found among its views.
std::set<SpreadSheet*>& Frames() {
    // Built on first use, so it exists by the time the first frame enters itself.
    static std::set<SpreadSheet*> frames;
    return frames;
}

}  // namespace

namespace {

std::vector<SpreadSheet*> FramesOf(KceDocument* document) {
    std::vector<SpreadSheet*> open;
    if (document) {
        const KcgList_KcgObjectP& views = document->GetViews();
        for (KcgListCursor_KcgObjectP c(views); c.IsValid(); c = c.GetNext()) {
            auto* frame = static_cast<SpreadSheet*>(views.GetElement(c));
            // The cast pointer is only looked up, not followed, until the set confirms it; views
            // of another kind drop out here.
            if (Frames().contains(frame)) {
                open.push_back(frame);
            }
        }
    }
    return open;
}

}  // namespace

std::vector<KcsSpreadSheet*> KcsSheetsOf(KceDocument* document) {
    std::vector<KcsSpreadSheet*> sheets;
    for (SpreadSheet* frame : FramesOf(document)) {
        // A frame being destroyed has already cleared its sheet and is skipped.
        if (frame->GetSheet()) {
            sheets.push_back(frame->GetSheet());
        }
    }
    return sheets;
}

extern "C" void KfsCloseSheets(KceDocument* document) {
    // Each destructor takes its frame out of the document's views, so the loop needs the separate
    // vector from FramesOf.
    for (SpreadSheet* frame : FramesOf(document)) {
        delete frame;  // the window, then the sheet and its model
    }
}

// Creates the window, then its children, menu and layout, and joins the document's views last. The
// margins are one and a half character heights and three character widths: characters 16 high and
// 8 wide give 24 for both.
SpreadSheet::SpreadSheet(MainKorvaPart* application, short x, short y, short width, short height,
                         KcsSpreadSheet* sheet)
    : View(KgridInstance()),
      menu_(KgridInstance()),
      heightMargin_(short(application->charHeight + application->charHeight / 2)),
      widthMargin_(short(3 * application->charWidth)),
      entry_(this),
      rows_(this),
      cols_(this),
      status_(this),
      work_(this),
      info_(application),
      sheet_(sheet),
      application_(application) {
    Frames().insert(this);
    // A failed Create leaves a frame without children that is not among the document's views,
    // though it is in Frames until destroyed.
    if (!Create("SS", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, "Data Editor")) {
        return;
    }
    SetTitle("Data Editor");
    entry_.CreateChild("edit", WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, 1, this);
    cols_.CreateChild("SS", WS_CHILD | WS_BORDER, 2, this);
    rows_.CreateChild("SS", WS_CHILD | WS_BORDER, 3, this);
    status_.CreateChild("SS", WS_CHILD | WS_BORDER, 4, this);
    status_.Hide();
    work_.CreateChildView("SS", WS_CHILD | WS_BORDER | WS_VSCROLL | WS_HSCROLL, 5, this);

    menu_.Attach(this);
    if (menu_.Load(MENU_ID, "SSMenu")) {
        menu_.Activate(MENU_ID);
        // These wait for a reason to be used: AreaSelect enables 104 to 106, commands 104 and 105
        // enable 107, and 113 enables 114.
        for (short item : {104, 105, 106, 107, 118, 119, 114}) {
            menu_.DisableItem(MENU_ID, item);
        }
        menu_.EnableItem(MENU_ID, 117);
        menu_.EnableItem(MENU_ID, 113);
    }
    Move(x, y, width, height, 1);
    Show();
    AdjustViews();
    // Cleared only after the first layout, so size messages sent by Move and Show do not start
    // layouts of their own.
    constructing_ = 0;
    if (KceDocument* document = application_->GetDocument()) {
        document->AddView(this);
    }
}

SpreadSheet::~SpreadSheet() {
    Frames().erase(this);
    if (KceDocument* document = application_->GetDocument()) {
        document->RemoveView(this);
    }
    if (KcsSpreadSheet* sheet = sheet_) {
        // Cleared before CloseGUI, so a call that comes back to this frame finds no model.
        sheet_ = nullptr;
        sheet->CloseGUI();
    }
}

kcsData* SpreadSheet::GetModel() const {
    return sheet_ ? &sheet_->GetModel() : nullptr;
}

Boolean SpreadSheet::CenterOn(short column, short row) {
    // Cells count from 1 here; a lower column or row leaves the active cell alone, yet the result
    // is still 1.
    if (column >= 1 && row >= 1) {
        info_.activeColumn = column;
        info_.activeRow = row;
    }
    return 1;
}

Boolean SpreadSheet::Resize(short width, short height) {
    View::Resize(width, height, 1);
    Show();
    return 1;
}

Boolean SpreadSheet::MoveTo(short x, short y) {
    View::MoveTo(x, y);
    Show();
    return 1;
}

char* SpreadSheet::GetCell(short column, short row) {
    kcsData* model = GetModel();
    return model ? model->GetCellChar(WORD(column), WORD(row)) : nullptr;
}

void SpreadSheet::SetCell(short column, short row, const char* text) {
    if (kcsData* model = GetModel()) {
        model->SetCellChar(text, WORD(column), WORD(row));
    }
}

Boolean SpreadSheet::ForceSelect(short left, short top, short right, short bottom) {
    // Only a single cell moves the active cell; a larger area changes nothing and still returns 1.
    if (left == right && top == bottom && left >= 1 && top >= 1) {
        work_.UnselectSelection(1);
        // Has to run while info_ still names the old cell; the scroll below needs the new one.
        work_.ShowActiveCell(0);
        info_.activeColumn = left;
        info_.activeRow = top;
        work_.ScrollToActiveCell();
    }
    return 1;
}

Boolean SpreadSheet::Redraw() {
    work_.Invalidate();
    return 1;
}

Boolean SpreadSheet::AreaSelect(KRVS_Region* region) {
    kcsData* model = GetModel();
    auto* selection = new kcsSelection;
    if (!model || !selection) {
        delete selection;
        return 0;
    }
    selection->top = WORD(region->top);
    selection->left = WORD(region->left);
    selection->bottom = WORD(region->bottom);
    selection->right = WORD(region->right);
    // The model keeps the selection when it accepts it and deletes it when it refuses.
    if (!model->AreaSelect(selection)) {
        return 0;
    }
    // The region is filled from the selection the model kept, so the caller sees the bounds in
    // force even where they differ from those it asked for.
    const kcsSelection* kept = model->GetCurrentSelection();
    region->left = short(kept->left);
    region->right = short(kept->right);
    region->top = short(kept->top);
    region->bottom = short(kept->bottom);
    for (short item : {104, 105, 106}) {
        menu_.EnableItem(MENU_ID, item);
    }
    return 1;
}

void SpreadSheet::Layout(short& width, short& height, short& margins) const {
    KRVS_PointSize area;
    GetClientArea(&area);
    width = area.width;
    height = area.height;
    // The status bar adds a third margin, which is why statusShown_ must be set before children
    // are placed.
    margins = statusShown_ ? 3 : 2;
}

void SpreadSheet::AdjustViews() {
    // The work area is placed first during construction and last afterwards, once the other
    // children have their places.
    if (constructing_) {
        work_.AdjustView();
    }
    entry_.AdjustView();
    rows_.AdjustView();
    cols_.AdjustView();
    status_.AdjustView();
    if (!constructing_) {
        work_.AdjustView();
    }
}

short SpreadSheet::SizeHandler(WORD, short, short) {
    if (constructing_) {
        return 0;
    }
    if (IsIconic()) {
        work_.AdjustView();
    } else {
        AdjustViews();
    }
    return 0;
}

short SpreadSheet::FocusHandler(Boolean gained) {
    if (gained) {
        if (info_.GetStatusBarState() == 'R') {
            work_.SetFocus();
        } else {
            entry_.SetFocus();
        }
    }
    return 0;
}

short SpreadSheet::CloseHandler() {
    // No member may be touched after this, so the result is a constant.
    delete this;  // the window goes with the frame, and the sheet with the window
    return 1;
}

short SpreadSheet::MenuSelectionHandler(short command) {
    // Commands outside 100 to 120 are reported as handled without doing anything.
    if (command < 100 || command > 120) {
        return 1;
    }
    switch (command) {
        case 100:
            delete this;
            return 1;
        case 101:
            SetColWidth();
            return 1;
        case 102:
            SetRowHeight();
            return 1;
        case 108:
            if (statusShown_) {
                menu_.SetItemText(MENU_ID, 108, 0, "&Show Status Bar");
                statusShown_ = 0;
                status_.Hide();
            } else {
                menu_.SetItemText(MENU_ID, 108, 0, "&Hide Status Bar");
                statusShown_ = 1;
                // Placed before it is shown, so the bar does not appear at an old position.
                status_.AdjustView();
                status_.Show();
            }
            work_.Invalidate();
            rows_.Invalidate();
            // The work area and row headings share the height the bar takes or gives back, so both
            // are fitted again.
            work_.AdjustView();
            rows_.AdjustView();
            return 1;
        case 103:
        case 111:
        case 112:
        case 119:
            return 1;
        default:
            MenuItem(command);
            return 1;
    }
}

short SpreadSheet::MenuItem(short command) {
    // When the model's handler declines, selection, menu and focus stay as they were.
    if (!DataMenuHandler(GetModel(), command, WORD(info_.activeColumn), WORD(info_.activeRow))) {
        return 0;
    }
    SetFocus();
    auto greyEditItems = [&] {
        for (short item : {104, 105, 106}) {
            menu_.DisableItem(MENU_ID, item);
        }
    };
    switch (command) {
        case 104:
            work_.UnselectSelection(1);
            greyEditItems();
            // 107 becomes available after either 104 or 105; 105 also needs a redraw.
            menu_.EnableItem(MENU_ID, 107);
            break;
        case 105:
            work_.UnselectSelection(1);
            greyEditItems();
            menu_.EnableItem(MENU_ID, 107);
            Redraw();
            break;
        case 106:
        case 107:
            work_.UnselectSelection(1);
            greyEditItems();
            Redraw();
            break;
        case 109:
        case 110:
            greyEditItems();
            Redraw();
            break;
        case 113:
            menu_.EnableItem(MENU_ID, 114);
            break;
        case 115:
        case 117:
            Redraw();  // a block added or grown shows at once
            break;
        default:
            break;
    }
    return 1;
}

namespace {

// The first and last of the marked columns (rows), or the active one alone.
void MarkedRange(short first, short last, short active, bool none, short& from, short& to) {
    if (none) {
        from = to = active;
        return;
    }
    // A range may have been marked backwards: 5 to 2 becomes 2 to 5, so the loops of the callers
    // can count upwards.
    from = std::min(first, last);
    to = std::max(first, last);
}

}  // namespace

void SpreadSheet::SetColWidth() {
    short from, to;
    // Columns count from 1, so a left edge of 0 means nothing is marked and the active column is
    // used.
    MarkedRange(info_.selection.left, info_.selection.right, info_.activeColumn,
                info_.selection.left == 0, from, to);
    short current = info_.GetColWidth(from);
    for (short c = from; c <= to; ++c) {
        if (info_.GetColWidth(c) != current) {
            // -1 tells the dialog that the marked columns differ in width. With widths 8, 8 and 12
            // the third one sets it and ends the search.
            current = -1;
            break;
        }
    }
    const short answer = RunRowColDialog('C', info_.defaultWidth, current);
    // A negative answer leaves all widths untouched.
    if (answer < 0) {
        return;
    }
    for (short c = from; c <= to; ++c) {
        // The old entry goes first and a new one is set only for a width other than the default,
        // so info_ holds no entries for default columns.
        info_.RemoveColWidth(c);
        if (answer != info_.defaultWidth) {
            info_.SetColWidth(c, answer);
        }
    }
    work_.Invalidate();
    cols_.Invalidate();
    work_.AdjustView();
    cols_.AdjustView();
    // New widths may have pushed the active cell out of view.
    work_.ScrollToActiveCell();
}

void SpreadSheet::SetRowHeight() {
    short from, to;
    // The test for no marking looks at the left edge for rows too, as in SetColWidth.
    MarkedRange(info_.selection.top, info_.selection.bottom, info_.activeRow,
                info_.selection.left == 0, from, to);
    short current = info_.GetRowHeight(from);
    for (short r = from; r <= to; ++r) {
        if (info_.GetRowHeight(r) != current) {
            current = -1;
            break;
        }
    }
    const short answer = RunRowColDialog('R', info_.defaultHeight, current);
    if (answer < 0) {
        return;
    }
    for (short r = from; r <= to; ++r) {
        // Heights follow the same rule as widths: remove first, then store only what differs from
        // the default.
        info_.RemoveRowHeight(r);
        if (answer != info_.defaultHeight) {
            info_.SetRowHeight(r, answer);
        }
    }
    work_.Invalidate();
    rows_.Invalidate();
    work_.AdjustView();
    rows_.AdjustView();
    work_.ScrollToActiveCell();
}
