// The Data Editor window of one sheet: the frame (SpreadSheet) with its menu, the edit box
// (Entry), the column and row headers (Col, Row), the status line (Status), the cell grid (Work)
// with its auto-scroll timer (Scroll), and the geometry they share (SSInfo).
//
// Columns and rows are 1-based throughout the views; the grid asks the model for exactly the
// cells it shows. Pixel positions inside the grid are measured from the corner of the left
// display column and the top display row.
#pragma once

#include <kgrid/sheet.h>
#include <kview/controls.h>
#include <kview/painter.h>

class SpreadSheet;

// Geometry, active cell, selection and status state of one sheet window.
class SSInfo {
  public:
    explicit SSInfo(const MainKorvaPart* application);

    short GetColWidth(short column) const;
    short GetRowHeight(short row) const;
    void SetColWidth(short column, short width);
    void SetRowHeight(short row, short height);
    void RemoveColWidth(short column) { widths_.Remove(column); }
    void RemoveRowHeight(short row) { heights_.Remove(row); }
    void SetLDisplayCol(const KRVS_PointSize* area, short column);
    void SetTDisplayRow(const KRVS_PointSize* area, short row);
    void ReCalcRowsCols(const KRVS_PointSize* area);
    short CalcLColFromRCol(const KRVS_PointSize* area, short column) const;
    short CalcTRowFromBRow(const KRVS_PointSize* area, short row) const;
    void SetRDisplayCol(const KRVS_PointSize* area, short column);
    void SetBDisplayRow(const KRVS_PointSize* area, short row);
    short GetPrePageCol(const KRVS_PointSize* area) const;
    short GetPrePageRow(const KRVS_PointSize* area) const;
    void CalcCellFromPoint(KRVS_Point* point) const;
    void CalcCellOffSet(const KRVS_Point* cell, KRVS_Point* out) const;
    long CalcColDif(short from, short to) const;
    long CalcRowDif(short from, short to) const;
    short CellToPixel(KRVS_Region* region) const;
    void SetStatusBarState(char state) { status_ = state; }
    char GetStatusBarState() const { return status_; }

    short leftColumn = 1;
    short rightColumn = 1;
    short topRow = 1;
    short bottomRow = 1;
    short defaultWidth;
    short defaultHeight;
    short columnRange = 64;
    short rowRange = 64;
    short activeColumn = 1;
    short activeRow = 1;
    KRVS_Region selection;  // left 0: none; corners as marked

  private:
    char status_ = 'R';
    KeyedArray heights_;
    KeyedArray widths_;
};

class Scroll : public Timer {
  public:
    explicit Scroll(SpreadSheet* frame);
    short TimerHandler() override;

  private:
    SpreadSheet* frame_;
};

class Work : public View {
  public:
    explicit Work(SpreadSheet* frame);
    ~Work() override;

    Boolean CreateChildView(const char* className, DWORD style, short id, View* parent);
    void AdjustView();
    void Initialize(const KRVS_PointSize* area);

    short MouseClickHandler(UINT message, short x, short y, WORD keys) override;
    short PaintHandler(KRVS_PointSize* area) override;
    short KeyHandler(UINT message, WORD key) override;
    short CharHandler(WORD character) override;
    short ScrollHandler(UINT message, WORD code, View* control, short position) override;

    void DisplayCellBlock(HDC dc, const KRVS_Region* block);
    void DisplayActiveCellContents();
    void PaintSelection(const KRVS_Region* pixels);
    void ShowActiveCell(short flag);
    short GetCurrentSelection(KRVS_Region* out);
    void ProcessSelection(const KRVS_Point* cell);
    void UpdateSelection(const KRVS_Region* block);
    void UnselectSelection(short clear);
    void NoShiftArrowKey(WORD key);
    void ShiftArrowKey(WORD key);
    void MoveActiveCellHorizontal(short n);
    void MoveActiveCellVertical(short n);
    void ScrollHorizontal(WORD code, short position = 0);
    void ScrollVertical(WORD code, short position = 0);
    void ScrollColsRelative(short n);
    void ScrollRowsRelative(short n);
    void CheckIfScrollNeeded(const KRVS_Point* cell);
    void ScrollToActiveCell();
    Scroll& GetTimer() { return timer_; }

  private:
    SSInfo& Info() const;
    // Scrolls by n columns (across) or rows.
    void ScrollBy(short n, bool across);
    void ActiveCellRect(short& x, short& y, short& w, short& h) const;

    SpreadSheet* frame_;
    ScrollBar vertical_;
    ScrollBar horizontal_;
    Scroll timer_;
    short initialised_ = 0;
    short lastWidth_ = 0;
    short lastHeight_ = 0;
    short painting_ = 0;
};

class Col : public View {
  public:
    explicit Col(SpreadSheet* frame) : View(KgridInstance()), frame_(frame) {}
    void AdjustView();
    short PaintHandler(KRVS_PointSize* area) override;

  private:
    SpreadSheet* frame_;
};

class Row : public View {
  public:
    explicit Row(SpreadSheet* frame) : View(KgridInstance()), frame_(frame) {}
    void AdjustView();
    short PaintHandler(KRVS_PointSize* area) override;

  private:
    SpreadSheet* frame_;
};

class Status : public View {
  public:
    explicit Status(SpreadSheet* frame) : View(KgridInstance()), frame_(frame) {}
    void AdjustView();
    void DisplayStatus();
    short PaintHandler(KRVS_PointSize* area) override;
    // The text shown for a state and a cell: 26 characters.
    static std::string StatusText(char state, short column, short row);

  private:
    SpreadSheet* frame_;
};

class Entry : public EditBox {
  public:
    explicit Entry(SpreadSheet* frame) : EditBox(KgridInstance()), frame_(frame) {}
    ~Entry() override;
    void AdjustView();
    short FocusHandler(Boolean gained) override;
    short KeyHandler(UINT message, WORD key) override;
    short CharHandler(WORD character) override;
    void UpdateCell();
    void ExitEntryBox();
    Boolean HasSavedText() const { return saved_ != nullptr; }

  private:
    SpreadSheet* frame_;
    short arrowsLeave_ = 0;
    KRVS_Point cell_;
    char* saved_ = nullptr;
};

// The Data Editor frame.
class SpreadSheet : public View {
  public:
    SpreadSheet(MainKorvaPart* application, short x, short y, short width, short height,
                KcsSpreadSheet* sheet);
    ~SpreadSheet() override;

    short GetCursorRow() const { return info_.activeRow; }
    short GetCursorColumn() const { return info_.activeColumn; }
    Boolean CenterOn(short column, short row);
    Boolean Iconify() { return View::Iconify(), 1; }
    Boolean Resize(short width, short height);
    Boolean MoveTo(short x, short y);
    char* GetCell(short column, short row);
    void SetCell(short column, short row, const char* text);
    Boolean ForceSelect(short left, short top, short right, short bottom);
    Boolean Redraw();
    Boolean AreaSelect(KRVS_Region* region);
    short GetHeightMargin() const { return heightMargin_; }
    short GetWidthMargin() const { return widthMargin_; }
    Boolean IsStatusShown() const { return statusShown_; }
    void AdjustViews();
    short MenuItem(short command);
    void SetColWidth();
    void SetRowHeight();
    // W, H and s of the layout: the client size and the number of margins taken from the
    // height.
    void Layout(short& width, short& height, short& margins) const;

    short SizeHandler(WORD sizeType, short width, short height) override;
    short FocusHandler(Boolean gained) override;
    short MenuSelectionHandler(short command) override;
    short CloseHandler() override;

    SSInfo& GetInfo() { return info_; }
    Work& GetWork() { return work_; }
    Entry& GetEntry() { return entry_; }
    Status& GetStatus() { return status_; }
    Row& GetRow() { return rows_; }
    Col& GetCol() { return cols_; }
    Menu& GetMenu() { return menu_; }
    KcsSpreadSheet* GetSheet() const { return sheet_; }
    kcsData* GetModel() const;

  private:
    Menu menu_;
    short heightMargin_;
    short widthMargin_;
    short constructing_ = 1;
    Entry entry_;
    Row rows_;
    Col cols_;
    Status status_;
    Work work_;
    SSInfo info_;
    KcsSpreadSheet* sheet_;
    MainKorvaPart* application_;
    Boolean statusShown_ = 0;
};

// The row height and column width dialog "ROWCOL": answers the size chosen (above 10), or -1
// after Cancel.
short RunRowColDialog(char kind, short defaultSize, short currentSize);
