// KceDocument: one drawing's data as the engine keeps it.
//
// The program owns the table chain, the current table, the drawing's object list and its
// settings records; the document works through their addresses, given at construction or
// handed over afterwards. The document owns its selection, its formula list (which never owns
// the formula symbols in it) and its change notifier.
//
// Files: Save writes the whole document into a new file beside the old one and puts it in the
// old one's place only when it is complete, so a failed save leaves the old file as it was.
// Open reads a file written by Save; it adds the tables to the table chain and the objects to
// the drawing (both empty after the program closed the previous drawing) only when the whole
// file was read, so a damaged file leaves the document as it was.
#pragma once

#include <kstore/change.h>
#include <kstore/drawing.h>
#include <kstore/selection.h>
#include <kstore/tables.h>

#include <memory>
#include <span>

class KceDocument;
namespace kstore {
class ObjectPalette;
class BrowsePalette;
}  // namespace kstore

// A window handle as the document takes the frame and canvas windows.
struct WindowHolder {
    HWND window{};
};
inline HWND GetHolderWindow(const WindowHolder* holder) {
    return holder ? holder->window : HWND{};
}

// The parameters of the Array command: the Array dialog's answer.
struct ArrayParameters {
    WORD ownerWindow = 0;  // 0: the canvas
    WORD rows = 1;
    WORD columns = 1;
    double horizontalSpacing = 0;  // in dimension units
    double verticalSpacing = 0;
    BYTE directionFlags = 0;  // ARRAY_ACROSS_EDGES, ARRAY_DOWN_EDGES
};
// Direction flags: the spacing is the distance from one copy's left (top) edge to the next
// one's; without the flag it is the gap between copies.
inline constexpr BYTE ARRAY_ACROSS_EDGES = 0x10;
inline constexpr BYTE ARRAY_DOWN_EDGES = 0x01;
// The most rows or columns the Array dialog takes.
inline constexpr WORD ARRAY_MOST_COPIES = 32767;

// The document-side part of the application object: the document it belongs to, the last
// parameters of the Array command, and the system font's character size that the spreadsheet
// lays its cells out with (set by whoever knows the font; 8 by 16 until then).
class MainKorvaPart : public KcgObject {
  public:
    MainKorvaPart() noexcept = default;
    WORD charWidth = 8;
    WORD charHeight = 16;

    KceDocument* GetDocument() const { return document_; }
    void SetDocument(KceDocument* document) { document_ = document; }
    // The Array command's parameters: runs the engine's Array dialog ("Korva - Array", owned by
    // the document's frame window), which starts from the last parameters accepted, and answers
    // what the user accepted with OK (owner window 0, the canvas), keeping it for the next
    // time. Cancel, or a dialog that cannot be shown, answers one row and one column without
    // spacing, of which the Array command makes no copy; the last parameters stay.
    // Rows and columns are whole numbers from 1 to ARRAY_MOST_COPIES; a spacing is a number
    // of 0 or more in the drawing's dimension units and, once the document knows its units per
    // inch, no longer than 32767 logical units. An entry outside these is refused with a
    // message and the dialog stays open on it. The document's palettes are disabled meanwhile.
    ArrayParameters AskArrayParameters();
    // The last parameters accepted.
    const ArrayParameters& GetArrayParameters() const { return array_; }
    void SetArrayParameters(const ArrayParameters& parameters) { array_ = parameters; }

    const char* GetDynamicType() const override;
    Boolean IsA(const char* type) const override;
    static const char* GetType();

  private:
    KceDocument* document_ = nullptr;
    ArrayParameters array_;
};

// Sent by the object palette to the canvas window (SendMessage) when a table chosen in the
// palette is dragged out of it and dropped on the canvas's client area: wParam 0, lParam
// MAKELPARAM(x, y), the drop point in the canvas's client (device) coordinates. The press that
// began the drag made the table the current table and selected it for table mode (selection
// kind 5), as a click in the palette does; the canvas places a copy of the table's template
// symbol with its top-left at the point, as at the end of a table-mode move.
inline constexpr UINT KCE_TABLE_DROPPED = WM_USER + 0x100;

// Results of Open.
inline constexpr int KCE_OPEN_OK = 0;
inline constexpr int KCE_OPEN_FAILED = 1;     // ours but damaged, or unreadable
inline constexpr int KCE_OPEN_NOT_OURS = 2;   // not a document of the engine
inline constexpr int KCE_OPEN_NO_MEMORY = 3;  // ours, but memory ran out while reading it
// Results of Save.
inline constexpr int KCE_SAVE_OK = 0;
inline constexpr int KCE_SAVE_FAILED = 1;

class KceDocument : public KcgObject {
  public:
    KceDocument(KceTable** firstTable, KceTable** currentTable, ObjectList* drawing,
                DimensionRecord* dimensions, RulerGridSettings* rulers);
    ~KceDocument() override;
    KceDocument(const KceDocument&) = delete;
    KceDocument& operator=(const KceDocument&) = delete;

    // What the program hands over after construction.
    void SetFrameWindow(const WindowHolder* holder) { frame_ = holder; }
    void SetCanvasWindow(const WindowHolder* holder) { canvas_ = holder; }
    HWND GetFrameWindow() const { return GetHolderWindow(frame_); }
    HWND GetCanvasWindow() const { return GetHolderWindow(canvas_); }
    void SetViewHistory(ViewHistory* history, WORD* index);
    void SetFontTable(FontTable* fonts) { fonts_ = fonts; }
    FontTable* GetFontTable() const { return fonts_; }
    // The application object, never null: the document's own until the program hands over
    // its own one, which is then told that this is its document (it is not owned).
    void SetMainKorva(MainKorvaPart* application);
    MainKorvaPart* GetMainKorva() const { return application_; }
    // Logical units per inch of the canvas, for record widths and heights in dimension units.
    // Until it is set (0) they are given in logical units.
    void SetUnitsPerInch(WORD alongX, WORD alongY);
    WORD GetUnitsPerInch(bool alongX) const { return alongX ? unitsPerInchX_ : unitsPerInchY_; }

    // Files.
    int Save(const char* fileName);
    int Open(const char* fileName);
    // The same on bytes in memory; `Open` reads the whole file and then calls this.
    int OpenBytes(std::span<const BYTE> bytes);
    // Brackets the program's own reading of an older drawing: nothing is sent meanwhile, and
    // the end sends one document-wide change.
    void BeginLoad();
    void EndLoad();

    // Tables.
    KceTableList& GetTableList() { return tables_; }
    KceTable* GetFirstTable() const { return *firstTable_; }
    KceTable* GetCurrentTable() const { return *currentTable_; }
    // Sets the program's current-table pointer (the object palette's choice).
    void SetCurrentTable(KceTable* table) {
        if (currentTable_) {
            *currentTable_ = table;
        }
    }
    // Links a table into the table chain: at the end with 1, at the front with 0. The table's
    // document becomes this one. 0 for a null table or one already in the chain.
    Boolean AddTable(KceTable* table, Boolean atEnd = 1);
    // The table of that name, or null.
    KceTable* FindTable(const char* tableName) const;
    KceTable* LookupTable(const char* tableName) const { return FindTable(tableName); }
    // Gives each listed record without a symbol a copy of its table's template symbol on the
    // drawing (sharing the template's members), laid out in rows from the template's place,
    // and enters records that are in no table into `table`. Takes the list and deletes it.
    // Returns the number of symbols placed.
    int PlaceObjects(KceTable* table, KcgList_KcgObjectP* records);
    // Takes a record symbol out of the drawing (or its group) and the selection, cuts its tie
    // with its record and deletes the symbol with the blocks it owns; the record stays.
    void RemoveSymbol(DrawingObject* symbol);
    // A record's symbol's width and height (rectangle plus stretch) in dimension units.
    double GetObjectWidth(const KceObject* record) const;
    double GetObjectHeight(const KceObject* record) const;

    // The formula symbols of the drawing.
    KcgList_KcgObjectP* GetFormulaList() { return &formulas_; }

    // The selection.
    SelectionList* GetSelection() { return &selection_; }
    // New lists the caller deletes: the records of the selected record symbols (groups
    // searched through), and the formula records of the selected formula symbols.
    KcgList_KcgObjectP* GetSelectedObjects() const;
    KcgList_KcgObjectP* GetSelectedFormulas() const;
    // The table chosen for table mode (selection kind 5), else the table of the first selected
    // record, else null.
    KceTable* GetSelectedTable() const;
    // Table mode: selects no objects, kind 5.
    void SelectTable(KceTable* table);
    void SelectionChanged();

    // The object palette: a small window owned by the frame window with a cell for each table
    // of the document, its icon and its name, kept up to date as tables come and change.
    // Clicking a cell makes its table the current table and selects it for table mode
    // (SelectTable), so that the next press on the canvas places a copy of its template symbol;
    // double-clicking asks the frame window for the table's icon editor (WM_USER + 3, lParam the
    // table). Closing it only hides it. Show makes it the first time (0 when it cannot be made).
    Boolean ShowObjectPalette();
    void HideObjectPalette();
    Boolean IsObjectPaletteShown() const;
    HWND GetObjectPaletteWindow() const;
    // A browse palette: a document file of ours read into a palette of its own ("Object
    // Palette - " and the file name) beside this one. Choosing a table there brings a copy of
    // its definition (attributes, display record, icon, template symbol; no records) into this
    // document, unless this one has a table of that name already, and chooses that table as
    // this document's palette does. One at a time: a new one replaces the last. 1 shown; 0 for
    // a file that is not one of ours or cannot be read (the last browse palette stays).
    Boolean OpenBrowsePalette(const char* fileName);
    HWND GetBrowsePaletteWindow() const;

    // Change notification.
    ChangeNotifier* GetNotifier() { return &notifier_; }
    void BeginChange() { notifier_.BeginBatch(); }
    void EndChange() { notifier_.EndBatch(); }
    void PropertyAdded(KceTable* table, TableAttribute* attribute);
    void PropertyDeleted(KceTable* table, TableAttribute* attribute);
    // `oldName` is the attribute's name before a rename, or null.
    void PropertyModified(KceTable* table, TableAttribute* attribute, const char* oldName);
    void ObjectValuesChanged(KceTable* table, KceObject* record);
    void ObjectDeleted(KceObject* record);
    void ObjectRestored(KceObject* record);
    // With a previous rectangle the change carries detail 2 (the symbol moved or changed
    // size); without one (told before a flip, rotation or resize) it is a plain record change.
    // A null symbol means the record's own.
    void SymbolGeometryChanged(KceTable* table, KceObject* record, DrawingObject* symbol = nullptr,
                               const RECT* previous = nullptr);
    void SymbolGeometryChanged(KceTable* table, KceObject* record, RECT previous);
    void TableAdded(KceTable* table);
    // With a new name the table is renamed first.
    void TableChanged(KceTable* table, const char* newName = nullptr);
    void TableSymbolReplaced(KceTable* table);
    // A formula record (its name is its first field) or a formula's name.
    void FormulaDefined(const tagKceFormula* formula);
    void FormulaDefined(const char* formulaName);
    void FormulaSymbolChanged(const char* formulaName);
    void FormulaSymbolDeleted(const char* formulaName);

    // The views (spreadsheet windows) open on the document.
    void AddView(KcgObject* view);
    void RemoveView(KcgObject* view);
    const KcgList_KcgObjectP& GetViews() const { return views_; }

    // The program's records the document saves.
    ObjectList* GetDrawing() const { return drawing_; }
    DimensionRecord* GetDimensions() const { return dimensions_; }
    RulerGridSettings* GetRulers() const { return rulers_; }
    ViewHistory* GetViewHistory() const { return history_; }
    WORD* GetViewIndex() const { return historyIndex_; }

    const char* GetDynamicType() const override;
    Boolean IsA(const char* type) const override;
    static const char* GetType();

    // The program's DDE conversations as it keeps them in its files: a block it fills before
    // Save and takes (setting this to null) after Open; null for none. Freed with the document.
    HGLOBAL ddeLinks{};

  private:
    int ReadDocumentBytes(std::span<const BYTE> bytes);
    double SymbolExtent(const KceObject* record, bool alongX) const;
    void SendRecordChange(WORD operation, WORD detail, KceTable* table, KceObject* record);
    void SendFormulaChange(WORD operation, const tagKceFormula* formula, const char* name);

    KceTable** firstTable_;
    KceTable** currentTable_;
    ObjectList* drawing_;
    DimensionRecord* dimensions_;
    RulerGridSettings* rulers_;
    const WindowHolder* frame_ = nullptr;
    const WindowHolder* canvas_ = nullptr;
    ViewHistory* history_ = nullptr;
    WORD* historyIndex_ = nullptr;
    FontTable* fonts_ = nullptr;
    MainKorvaPart ownApplication_;
    MainKorvaPart* application_ = &ownApplication_;
    WORD unitsPerInchX_ = 0;
    WORD unitsPerInchY_ = 0;
    KceTable* selectedTable_ = nullptr;

    KceTableList tables_;
    SelectionList selection_;
    KcgList_KcgObjectP formulas_;
    KcgList_KcgObjectP views_;
    ChangeNotifier notifier_;
    std::unique_ptr<kstore::BrowsePalette> browse_;
    std::unique_ptr<kstore::ObjectPalette> palette_;  // these end before the notifier
};

// The spreadsheet library's part of the document file. The sheets open on a document are
// written after the drawing's end mark (a file without them, or a reader that knows nothing of
// them, reads as before); those read back, once the whole file was read, are handed over to be
// shown again. The reader makes objects of the engine's classes and, while sheets are read,
// of the classes `admits` names; nothing else.
struct KceSheetHooks {
    // The sheets to save, in order: a new list the engine deletes (never its elements).
    KcgList_KcgObjectP* (*collect)(KceDocument* document) = nullptr;
    bool (*admits)(const char* className) = nullptr;
    // Takes a sheet read back; it belongs to the callee from then on.
    void (*reopen)(KceDocument* document, KcgPersistent* sheet) = nullptr;
};
void KceSetSheetHooks(const KceSheetHooks& hooks);

// The document's browse palette for a file (KceDocument::OpenBrowsePalette); 0 for a null
// document.
Boolean OpenBrowsePalette(const char* fileName, KceDocument* document);
