// kgrid's sheet model: table blocks laid out on one grid of cells, the cells handed to the
// windows, selections, the sheet clipboard, and the facade that ties a model to its window and
// to the document's change notification.
//
// Cells are addressed by (column, row), unsigned 16-bit, from 0 at the sheet's top-left. A
// table block shows its table's name at its origin, the attribute names along its first row,
// one record a row below it (name first, then the values) and an empty last row where typing
// creates a record. Texts handed out (cell texts, value texts) come from KfgAlloc and are the
// receiver's to free with KfgFree; cells and arrays of cells are the receiver's to delete.
#pragma once

#include <kbase/kbase.h>
#include <kstore/formula.h>
#include <kstore/kstore.h>

#include <unordered_set>
#include <vector>

class KcsSpreadSheet;
class SpreadSheet;
class MainKorva;
class kcsSelection;

// The main program's sheet call-back: 1 define a table (answers the new KceTable or null), 2
// modify the attributes of the given table, 3 define a formula, 4 modify the given formula.
using SheetFuncsProc = void* (*)(short code, void* data);
// The main program's find procedure: takes a new list of every record the sheet shows and
// answers a new list of those that match a search condition (empty when the user cancels).
using SelectObjectsProc = KcgList_KcgObjectP* (*)(KcgList_KcgObjectP* records);

extern "C" {
// A new Data Editor on the document, filled with the document's selection; null when it
// cannot be made. The window owns the sheet: closing it deletes the sheet.
KcsSpreadSheet* KfsNewSheet(KceDocument* document);
// Closes every Data Editor open on the document (before its tables end).
void KfsCloseSheets(KceDocument* document);
void KfsSetSelectProcAddr(SelectObjectsProc procedure);
WORD KFSSETSHEETFUNCS(SheetFuncsProc callback);
}
// The kept call-back called with (code, data); null while none is installed.
void* CallSheetFunc(short code, void* data);
// The kept find procedure, or null.
SelectObjectsProc GetSelectProc();
// The library's module instance (its resources: the menu "SSMenu", the dialog "ROWCOL").
HINSTANCE KgridInstance();

// Flags of a cell.
inline constexpr WORD CELL_PROTECTED = 1;
inline constexpr WORD CELL_HIDDEN = 2;
inline constexpr WORD CELL_TABLE_NAME = 4;
inline constexpr WORD CELL_ATTRIBUTE_NAME = 8;
inline constexpr WORD CELL_RECORD_NAME = 16;
inline constexpr WORD CELL_VALUE = 32;
inline constexpr WORD CELL_FORMULA_NAME = 64;
inline constexpr WORD CELL_FORMULA_NO_TEXT = 128;
inline constexpr WORD CELL_EMPTY = 512;
inline constexpr WORD CELL_BORROWED = 1024;  // the text is not the cell's own
inline constexpr WORD CELL_NON_OBJECT = 2048;
inline constexpr WORD CELL_KIND_MASK = 0x2FC;

// A new KfgAlloc copy of a text, or null when memory runs out.
char* KcsNewText(const char* text);

// One cell's text and kind, handed to the grid.
class kcsCell : public KcgPersistent {
  public:
    kcsCell() noexcept = default;
    ~kcsCell() override;  // frees the text unless it is borrowed
    WORD row = 0;
    WORD column = 0;
    WORD flags = 0;
    char* text = nullptr;

    Boolean Protect() { return flags |= CELL_PROTECTED, 1; }
    Boolean Unprotect() { return flags &= ~CELL_PROTECTED, 1; }
    Boolean Hide() { return flags |= CELL_HIDDEN, 1; }
    Boolean Show() { return flags &= ~CELL_HIDDEN, 1; }
    Boolean IsProtected() const { return (flags & CELL_PROTECTED) ? 1 : 0; }
    Boolean IsHidden() const { return (flags & CELL_HIDDEN) ? 1 : 0; }
    Boolean Clear() { return flags = 0, 1; }
    WORD GetRow() const { return row; }
    WORD GetColumn() const { return column; }
};

// Selection kinds.
inline constexpr short SEL_NONE = 0;
inline constexpr short SEL_ATTRIBUTES = 2;
inline constexpr short SEL_RECORDS = 3;
inline constexpr short SEL_TABLE = 4;

// The selection item of one attribute column: the attribute and a copy of the values shown.
class kcsAttributeColumn : public KcgPersistent {
  public:
    kcsAttributeColumn(KceTable* table, TableAttribute* attribute) noexcept
        : table(table), attribute(attribute) {}
    ~kcsAttributeColumn() override;  // frees the value texts
    KceTable* table;
    TableAttribute* attribute;
    KcgList_KcgObjectP values;  // texts from KfgAlloc, as char* cast to KcgObject*
};

// A rectangle of cells and what it selects: records (not owned), a whole table, or attribute
// columns (owned).
class kcsSelection : public KcgPersistent {
  public:
    kcsSelection() noexcept = default;
    ~kcsSelection() override;
    WORD top = 0;
    WORD left = 0;
    WORD bottom = 0;
    WORD right = 0;
    short kind = SEL_NONE;
    KcgList_KcgObjectP items;
    KceTable* table = nullptr;

    // Takes every entry of the record out of the items; the number removed.
    DWORD Drop(const KceObject* record);
};

// The sheet's view of one engine table: its attributes and the records it shows, numbered from
// 1 in their order.
class kcsTable : public KcgPersistent {
  public:
    kcsTable() noexcept = default;
    ~kcsTable() override = default;
    DWORD GetVersion() const override { return 0; }
    const char* GetDynamicType() const override { return GetType(); }
    Boolean IsA(const char* type) const override;
    KcgObject* Copy() const override { return nullptr; }
    Boolean Read(KcgObjectReader& reader, DWORD version) override;
    Boolean Write(KcgObjectWriter& writer) const override;
    static const char* GetType();

    Boolean Init(KceTable* table);
    void Rethink();
    // Appends the engine's records that are not listed yet (each record once), until `most`
    // are listed; the number appended.
    DWORD AddAllObjects(DWORD most = 0xFFFFFFFF);
    Boolean AddObject(KceObject* record);
    Boolean IsOwner(const KceObject* record) const { return shown_.contains(record) ? 1 : 0; }
    Boolean Remove(KceObject* record);
    DWORD GetRow(const KceObject* record) const;
    Boolean CreateObjectBefore(DWORD n);
    WORD GetNumberOfProps() const { return WORD(attributes_.size()); }
    DWORD GetNumberOfObjects() const { return DWORD(records_.size()); }
    KceTable* GetEngineTable() const { return table_; }
    bool operator==(const kcsTable& other) const { return table_ == other.table_; }
    TableAttribute* GetAttribute(DWORD k) const;
    KceObject* GetObject(DWORD n) const;
    const std::vector<KceObject*>& GetObjects() const { return records_; }

    char* GetTableNameChar() const;
    Boolean SetTableNameChar(const char* text);
    char* GetNthPropNameChar(DWORD k) const;
    Boolean SetNthPropNameChar(const char* text, DWORD k);
    char* GetNthPropDefaultChar(DWORD k) const;
    char* GetNthObjectNameChar(DWORD n) const;
    Boolean SetNthObjectNameChar(const char* text, DWORD n);
    char* GetObjectPropChar(DWORD n, DWORD k) const;
    Boolean SetObjectPropChar(const char* text, DWORD n, DWORD k);
    void SelectObjects(DWORD first, DWORD last, kcsSelection* selection) const;
    void SelectAttribs(DWORD first, DWORD last, kcsSelection* selection) const;
    Boolean ReturnObjectsToKorva(KceDocument* document) const;

  private:
    KceTable* table_ = nullptr;
    std::vector<TableAttribute*> attributes_;
    // The records shown, and the same as a set, so that a cell of any row and the test whether
    // a record is shown take constant time however long the table.
    std::vector<KceObject*> records_;
    std::unordered_set<const KceObject*> shown_;
};

// Block kinds.
inline constexpr short BLOCK_NON_OBJECT = 0;
inline constexpr short BLOCK_FORMULA = 1;
inline constexpr short BLOCK_TABLE = 2;

// The formula record the engine knows a formula by: its name first, then its last value.
using KcsFormula = FormulaRecord;
// Whether a formula symbol of the document holds the record.
bool KcsFormulaAlive(KceDocument* document, const KcsFormula* formula);

// One block of the sheet: a table (through its own kcsTable) or a formula (its name and last
// value side by side) at an origin cell.
class kcsGroup : public KcgPersistent {
  public:
    kcsGroup() noexcept = default;
    ~kcsGroup() override;
    DWORD GetVersion() const override { return 0; }
    const char* GetDynamicType() const override { return GetType(); }
    Boolean IsA(const char* type) const override;
    KcgObject* Copy() const override { return nullptr; }
    Boolean Read(KcgObjectReader& reader, DWORD version) override;
    Boolean Write(KcgObjectWriter& writer) const override;
    static const char* GetType();

    // Takes the table (the block owns it); 0 for a null table or one too large for a block at
    // that origin.
    Boolean Init(kcsTable* table, WORD column, WORD row);
    // A formula block, 3 columns by 2 rows; 0 for a null formula or one that does not fit.
    Boolean Init(KcsFormula* formula, WORD column, WORD row);
    KcsFormula* GetFormula() const { return kind == BLOCK_FORMULA ? formula_ : nullptr; }
    // A formula block read back names its formula; this finds the record among the document's
    // formula symbols. False when none bears the name.
    bool ResolveFormula(KceDocument* document);
    kcsTable* GetTable() const { return kind == BLOCK_TABLE ? table_ : nullptr; }
    KceTable* GetEngineTable() const { return table_ ? table_->GetEngineTable() : nullptr; }
    bool IsUsableTable() const { return kind == BLOCK_TABLE && table_ && GetEngineTable(); }

    WORD LastRow() const { return WORD(originRow + height - 1); }
    WORD LastColumn() const { return WORD(originColumn + width - 1); }
    bool Contains(WORD column, WORD row) const {
        return originColumn <= column && column <= LastColumn() && originRow <= row &&
               row <= LastRow();
    }
    bool Overlaps(const kcsGroup& other) const {
        return originRow <= other.LastRow() && other.originRow <= LastRow() &&
               originColumn <= other.LastColumn() && other.originColumn <= LastColumn();
    }
    // Whether a block of `height` rows fits below 0xFFFF from `row` (no wrap of the last row).
    static bool Fits(DWORD row, DWORD height) { return height >= 1 && row + height - 1 < 0xFFFF; }

    char* GetCellChar(WORD column, WORD row) const;
    kcsCell* GetCell(WORD column, WORD row) const;
    // Applies typed text: 1 accepted, 0 refused (the record, the name or the value stays).
    Boolean SetCellChar(const char* text, WORD column, WORD row);
    Boolean AddObject(KceObject* record);
    Boolean Delete(KceObject* record);
    WORD AddAllObjects();
    Boolean InsertRow(WORD row);
    Boolean RethinkTable();
    WORD GetColumn(const KceObject* record) const;
    WORD GetRow(const KceObject* record) const;
    Boolean IsOwner(const KceObject* record) const;
    Boolean IsOwner(const KceTable* table) const;
    Boolean NormalizeSelection(kcsSelection* selection) const;

    WORD originRow = 0;
    WORD originColumn = 0;
    WORD width = 0;
    WORD height = 0;
    short kind = BLOCK_NON_OBJECT;
    WORD grew = 0;

  private:
    // Sets the height, refused (0) when it would run the block past the last row.
    bool SetHeight(DWORD rows);
    kcsTable* table_ = nullptr;
    KcsFormula* formula_ = nullptr;             // the engine's, never freed by the block
    char formulaName_[FORMULA_NAME_SIZE] = {};  // read back, until resolved
};

// The model of one sheet: its blocks in list order, the cell index, the current selection and
// the Find state.
class kcsData : public KcgPersistent {
  public:
    kcsData(MainKorvaPart* application, KcsSpreadSheet* owner) noexcept;
    // The sheet and the application of a model read back: its formula blocks find their
    // formulas in the application's document by name (those that find none are dropped).
    void Attach(MainKorvaPart* application, KcsSpreadSheet* owner);
    kcsData() noexcept;
    ~kcsData() override;
    kcsData(const kcsData&) = delete;
    kcsData& operator=(const kcsData&) = delete;
    DWORD GetVersion() const override { return 0; }
    const char* GetDynamicType() const override { return GetType(); }
    Boolean IsA(const char* type) const override;
    KcgObject* Copy() const override { return nullptr; }
    Boolean Read(KcgObjectReader& reader, DWORD version) override;
    Boolean Write(KcgObjectWriter& writer) const override;
    static const char* GetType();

    // The sheet clipboard, shared by every sheet of the process.
    static kcsSelection* GlobalSelection;

    // Cells.
    char* GetCellChar(WORD column, WORD row) const;
    char** GetCellArray(WORD column, WORD row, WORD columns, WORD rows) const;
    kcsCell* GetCell(WORD column, WORD row) const;
    kcsCell** GetCellArray2(WORD column, WORD row, WORD columns, WORD rows) const;
    Boolean SetCellChar(const char* text, WORD column, WORD row);
    Boolean AreaSelect(kcsSelection* selection);
    Boolean DblClickSelect(WORD, WORD, kcsSelection*) { return 0; }

    // Lookups.
    Boolean IsOwner(const KceObject* record) const;
    Boolean IsOwner(const KceTable* table) const;
    kcsGroup* GetTableGroup(const KceTable* table) const;
    kcsGroup* FindGroup(const KceObject* record) const;
    KceTable* FindTable(WORD column, WORD row) const;
    KcsFormula* FindFormula(WORD column, WORD row) const;
    kcsGroup* GetFormulaGroup(const KcsFormula* formula) const;
    Boolean IsOwner(const KcsFormula* formula) const { return GetFormulaGroup(formula) ? 1 : 0; }
    // The block that shows the record's name cell: 0 (and `found` false) when none shows it.
    WORD GetColumn(const KceObject* record) const;
    WORD GetRow(const KceObject* record) const;
    WORD GetColumn(const KceTable* table) const;
    WORD GetRow(const KceTable* table) const;
    void Redraw() const;

    // Blocks.
    kcsGroup* AddTable(KceTable* table, WORD column, WORD row);
    kcsGroup* AddTableNormalize(KceTable* table, WORD column, WORD row);
    Boolean AddObject(KceObject* record);
    Boolean AddObjectNormalize(KceObject* record);
    // Takes the record out of every block, the current selection, the shared selection and the
    // Find results of this sheet; 1 when a block showed it.
    Boolean DeleteObject(KceObject* record);
    Boolean DeleteGroup(kcsGroup* group);
    Boolean RethinkTable(KceTable* table);
    // Drops the blocks of a table the engine deleted (and the table's records from every
    // holder); 1 when something was dropped.
    Boolean DeleteTable(KceTable* table);
    kcsGroup* AddFormula(KcsFormula* formula, WORD column, WORD row);
    kcsGroup* AddFormulaNormalize(KcsFormula* formula, WORD column, WORD row);
    // Drops the blocks of formulas that no formula symbol of the document holds any more (the
    // deleted one among them); 1 when something was dropped.
    Boolean DeleteFormula(const KcsFormula* formula);
    void ArrayGroups();
    void ReOrderGroups();
    void BuildIndex();

    // Commands.
    Boolean CopySelection();
    Boolean CutSelection();
    Boolean PasteSelection(kcsSelection* selection, WORD column, WORD row);
    void AddKorvaSelection(WORD column, WORD row);
    void AddAllEngineTables(WORD column, WORD row);
    Boolean FindObjects();
    Boolean FindNext();
    Boolean InsertRow(WORD column, WORD row);
    Boolean ReturnObjectsToKorva();

    KceDocument* GetDocument() const;
    MainKorvaPart* GetApplication() const { return application_; }
    KcsSpreadSheet* GetOwner() const { return owner_; }
    kcsSelection* GetCurrentSelection() const { return selection_; }
    // The blocks in list order (null entries of a damaged stream are dropped on reading).
    std::vector<kcsGroup*> Groups() const;
    WORD GetRowSpacing() const { return spacing_; }

  private:
    kcsGroup* BlockAt(WORD column, WORD row) const;          // through the index
    kcsGroup* FirstContaining(WORD column, WORD row) const;  // through the list
    void SelectFound();
    void DropFindResults();
    void DropRecordEverywhere(const KceObject* record);

    KcsSpreadSheet* owner_ = nullptr;
    KcgList_KcgObjectP blocks_;
    KcgList_KcgObjectP* found_ = nullptr;
    KcgListCursor_KcgObjectP* findCursor_ = nullptr;
    WORD spacing_ = 2;
    WORD firstRow_ = 0xFFFF;
    WORD lastRow_ = 0;
    WORD firstColumn_ = 0xFFFF;
    WORD lastColumn_ = 0;
    // One entry a cell of the bounds, row by row: the block that shows it, or null.
    std::vector<kcsGroup*> index_;
    DWORD indexColumns_ = 0;
    kcsSelection* selection_ = nullptr;
    MainKorvaPart* application_ = nullptr;
};

// The menu dispatcher of a sheet's commands at the active cell; 0 when the command did nothing.
short DataMenuHandler(kcsData* model, short command, WORD column, WORD row);

// Every sheet of the process, so that a record one sheet deletes leaves all of them.
void KcsForgetRecordEverywhere(const KceObject* record);

// One sheet: its model, its window and its listeners on the document.
class KcsSpreadSheet : public KcgPersistent {
  public:
    explicit KcsSpreadSheet(MainKorvaPart* application);
    KcsSpreadSheet() noexcept;
    ~KcsSpreadSheet() override;
    DWORD GetVersion() const override { return 0; }
    const char* GetDynamicType() const override { return GetType(); }
    Boolean IsA(const char* type) const override;
    KcgObject* Copy() const override { return nullptr; }
    Boolean Read(KcgObjectReader& reader, DWORD version) override;
    Boolean Write(KcgObjectWriter& writer) const override;
    static const char* GetType();

    void AddKorvaSelection();
    void AddAllEngineTables();
    Boolean AddTable(KceTable* table);
    Boolean AddTableNormalize(KceTable* table);
    Boolean DeleteTable(KceTable* table);
    Boolean AddFormula(KcsFormula* formula);
    Boolean AddFormulaNormalize(KcsFormula* formula);
    Boolean CenterOn(const KcsFormula* formula);
    Boolean AddNonObject(const char*) { return 0; }
    Boolean CenterOn(const KceObject* record);
    Boolean CenterOn(const KceTable* table);
    Boolean CenterOn(WORD column, WORD row);
    Boolean SetCell(WORD column, WORD row, const char* text);
    Boolean Redraw();
    Boolean Iconify();
    Boolean Resize(short width, short height);
    Boolean MoveTo(short x, short y);
    Boolean Print() { return 1; }
    Boolean Init() { return 1; }
    // The window is gone: forgets it and deletes this sheet.
    void CloseGUI();
    // A sheet read back with its document: it takes the document's application object and
    // gets its window and listeners again. False (nothing shown) when the window cannot be
    // made; the caller then deletes the sheet.
    bool Reopen(MainKorvaPart* application);

    kcsData& GetModel() { return model_; }
    SpreadSheet* GetWindow() const { return window_; }
    MainKorvaPart* GetApplication() const { return application_; }

  private:
    void InstallListeners(bool on);
    static void ChangeHandler(const KcgChangeIds& change, void* context, void* second);
    static void IdleHandler(void* context, void* second);
    WORD CursorColumn() const;
    WORD CursorRow() const;

    kcsData model_;
    SpreadSheet* window_ = nullptr;
    MainKorvaPart* application_ = nullptr;
    ChangeListener* changeListener_ = nullptr;
    IdleListener* idleListener_ = nullptr;
};

// The redraw-pending flag shared by every sheet (set by a change, cleared by the first idle
// round that redraws).
extern WORD KcsRedrawPending;
