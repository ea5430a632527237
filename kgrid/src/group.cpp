// One block of the sheet: the cells of a table block, typing into them, and its stream form.
#include <kbase/alloc.h>
#include <kbase/objectstream.h>

#include <cstdio>
#include <cstring>

#include "internal.h"

namespace {

// Maps absolute sheet cells to what one rectangular block shows: a cell call subtracts the origin
// to get an offset (dc, dr), then hands the work to the kcsTable or the formula record. A table
// block has names in row 0 and column 0, values inside, and a blank last column and last row; text
// typed in that last row makes a new record. height therefore has to move in step with the records
// in table_. After Read a formula block holds just a name, and ResolveFormula must find its
// record.
const char kGroupClass[] = "kcsGroup";

// Stream codes of the block kinds.
constexpr WORD CODE_NON_OBJECT = 1;
constexpr WORD CODE_FORMULA = 2;
constexpr WORD CODE_TABLE = 3;

bool IsEmptyText(const char* text) {
    if (!text) {
        return true;
    }
    while (*text == ' ') {
        ++text;
    }
    return *text == 0;
}

}  // namespace

const char* kcsGroup::GetType() {
    return kGroupClass;
}

// Compares addresses, not characters: pass the pointer that GetType returns, since an equal string
// stored elsewhere does not match here.
Boolean kcsGroup::IsA(const char* type) const {
    return type == GetType() || KcgPersistent::IsA(type);
}

kcsGroup::~kcsGroup() {
    delete table_;
}

bool kcsGroup::SetHeight(DWORD rows) {
    if (!Fits(originRow, rows)) {
        return false;
    }
    height = WORD(rows);
    return true;
}

// The block takes ownership of table on success and deletes it in its destructor. A 0 return has
// stored nothing, so the table stays with the caller.
Boolean kcsGroup::Init(kcsTable* table, WORD column, WORD row) {
    if (!table) {
        return 0;
    }
    // Two more than the contents, for the names and a blank edge: three attributes and four
    // records give width 5 and height 6. The sums stay 32-bit until Fits has passed, since 65534 +
    // 2 narrowed to a WORD would be 0.
    const DWORD columns = DWORD(table->GetNumberOfProps()) + 2;
    const DWORD rows = table->GetNumberOfObjects() + 2;
    if (!Fits(column, columns) || !Fits(row, rows)) {
        return 0;
    }
    kind = BLOCK_TABLE;
    table_ = table;
    originColumn = column;
    originRow = row;
    width = WORD(columns);
    height = WORD(rows);
    return 1;
}

Boolean kcsGroup::Init(KcsFormula* formula, WORD column, WORD row) {
    if (!formula || !Fits(column, 3) || !Fits(row, 2)) {
        return 0;
    }
    kind = BLOCK_FORMULA;
    formula_ = formula;
    originColumn = column;
    originRow = row;
    width = 3;
    height = 2;
    return 1;
}

namespace {

// The last value as "%f" in a 41-byte text; a magnitude whose "%f" would not fit is shown in
// the shortest exponent form instead, so nothing is written past the text.
char* FormulaValueText(double value) {
    char text[41];
    // snprintf returns the length the whole text would have, so 41 or more means it was cut. 1e32
    // takes 40 characters and stays; 1e33 would take 41 and becomes "1e+33".
    if (std::snprintf(text, sizeof text, "%f", value) >= int(sizeof text)) {
        std::snprintf(text, sizeof text, "%g", value);
    }
    return KcsNewText(text);
}

}  // namespace

char* kcsGroup::GetCellChar(WORD column, WORD row) const {
    if (kind == BLOCK_NON_OBJECT) {
        return KcsNewText("NON-OBJECT");
    }
    if (kind == BLOCK_FORMULA) {
        // A cell left of the origin wraps to a large offset: column 3 against origin 5 gives
        // 65534, which the test dc > 1 turns away.
        const WORD dc = WORD(column - originColumn);
        const WORD dr = WORD(row - originRow);
        if (!formula_ || dr != 0 || dc > 1) {
            return nullptr;
        }
        return dc == 0 ? KcsNewText(formula_->name) : FormulaValueText(formula_->lastValue);
    }
    if (!IsUsableTable()) {
        return nullptr;
    }
    const WORD dc = WORD(column - originColumn);
    const WORD dr = WORD(row - originRow);
    if (dc == 0 && dr == 0) {
        return table_->GetTableNameChar();
    }
    if (dr == 0 && dc < width - 1) {
        return table_->GetNthPropNameChar(dc);
    }
    if (dc == 0 && dr < height - 1) {
        return table_->GetNthObjectNameChar(dr);
    }
    if (dc < width - 1 && dr < height - 1) {
        return table_->GetObjectPropChar(dr, dc);
    }
    return nullptr;
}

// Sorts cells as GetCellChar does, but also flags what the cell is. CELL_BORROWED goes with text
// that points into the formula record and with the branches that set no text; text made for the
// cell goes without it.
kcsCell* kcsGroup::GetCell(WORD column, WORD row) const {
    auto* cell = new kcsCell;
    if (!cell) {
        return nullptr;
    }
    const WORD dc = WORD(column - originColumn);
    const WORD dr = WORD(row - originRow);
    if (kind == BLOCK_FORMULA && formula_) {
        if (dr == 0 && dc == 0) {
            cell->text = formula_->name;
            cell->flags = CELL_FORMULA_NAME | CELL_BORROWED;
        } else if (dr == 0 && dc == 1) {
            cell->text = FormulaValueText(formula_->lastValue);
            cell->flags = cell->text ? 0 : CELL_FORMULA_NO_TEXT | CELL_BORROWED;
        } else {
            cell->flags = CELL_EMPTY | CELL_BORROWED;
        }
        return cell;
    }
    if (!IsUsableTable()) {
        cell->flags = CELL_NON_OBJECT | CELL_BORROWED;
        return cell;
    }
    if (dc == 0 && dr == 0) {
        cell->text = table_->GetTableNameChar();
        cell->flags = CELL_TABLE_NAME;
    } else if (dr == 0 && dc < width - 1) {
        cell->text = table_->GetNthPropNameChar(dc);
        cell->flags = CELL_ATTRIBUTE_NAME;
    } else if (dc == 0 && dr < height - 1) {
        cell->text = table_->GetNthObjectNameChar(dr);
        cell->flags = CELL_RECORD_NAME;
    } else if (dc < width - 1 && dr < height - 1) {
        cell->text = table_->GetObjectPropChar(dr, dc);
        cell->flags = CELL_VALUE;
    } else {
        cell->flags = CELL_EMPTY | CELL_BORROWED;
    }
    return cell;
}

// The result says whether the text was taken, and grew whether a row was added with it, so grew is
// reset before the first return.
Boolean kcsGroup::SetCellChar(const char* text, WORD column, WORD row) {
    grew = 0;
    if (!IsUsableTable()) {
        return 0;
    }
    const WORD dc = WORD(column - originColumn);
    const WORD dr = WORD(row - originRow);
    const bool nameCell = dr == 0 || dc == 0;
    if (nameCell && IsEmptyText(text)) {
        // Delete or an empty Enter on a name: no record is renamed to "" nor made.
        return 0;
    }
    if (dc == 0 && dr == 0) {
        return table_->SetTableNameChar(text);
    }
    if (dr == 0 && dc < width - 1) {
        return table_->SetNthPropNameChar(text, dc);
    }
    if (dc == 0 && dr < height - 1) {
        return table_->SetNthObjectNameChar(text, dr);
    }
    if (dc < width - 1 && dr < height - 1) {
        return table_->SetObjectPropChar(text, dr, dc);
    }
    // Past this test the text starts a new record: it is not blank and stands in the last row,
    // left of the blank column. With four records height is 6, so that row is dr 5.
    if (dr != height - 1 || dc >= width - 1 || IsEmptyText(text)) {
        return 0;
    }
    // Tested before the record is made; otherwise the engine table could already hold it when the
    // block's AddObject finds no room.
    if (!Fits(originRow, DWORD(height) + 1)) {
        return 0;
    }
    KceTable* engine = GetEngineTable();
    if (dc == 0 && !KcsNameAllowed(text, false)) {
        return 0;
    }
    if (dc == 0 && engine->IsNameTaken(text)) {
        KcsReportBadName();
        return 0;
    }
    auto* record = new KceObject(engine, dc == 0 ? text : nullptr);
    if (!record) {
        return 0;
    }
    if (dc != 0) {
        // The value is checked on the record before it enters the table: a value that does
        // not convert makes no record.
        const TableAttribute* attribute = table_->GetAttribute(dc);
        // SetValueText returns 0 for success. The engine table does not hold the record yet, so it
        // is deleted here.
        if (!attribute || record->SetValueText(attribute->name, text) != 0) {
            delete record;
            return 0;
        }
    }
    if (!engine->AddObject(record)) {
        delete record;
        return 0;
    }
    // The engine table has the record by now, and the block's own table and height follow. The
    // document is told last, so that listeners find the row in place.
    AddObject(record);
    grew = 1;
    if (engine->document) {
        engine->document->ObjectValuesChanged(engine, record);
    }
    return 1;
}

// Fits is tested before table_->AddObject, so a block without room refuses before its table has
// changed.
Boolean kcsGroup::AddObject(KceObject* record) {
    if (!IsUsableTable() || !Fits(originRow, DWORD(height) + 1) || !table_->AddObject(record)) {
        return 0;
    }
    ++height;
    return 1;
}

Boolean kcsGroup::Delete(KceObject* record) {
    if (!IsUsableTable() || !table_->Remove(record)) {
        return 0;
    }
    --height;
    return 1;
}

WORD kcsGroup::AddAllObjects() {
    // With origin row 1 the limit handed to the table is 65532 records; the name row and the blank
    // row make 65534 rows, ending on row 65534.
    if (!IsUsableTable()) {
        return height;
    }
    // Records past what a block can show are left out (the block never wraps past row 65534).
    table_->AddAllObjects(DWORD(0xFFFE) - originRow - 2 + 1);
    height = WORD(table_->GetNumberOfObjects() + 2);
    return height;
}

// row is a sheet row. At the origin the whole block moves down one, whatever its kind, and no
// record is made. Elsewhere a record is created: with origin row 10, row 12 makes one before
// offset 2.
Boolean kcsGroup::InsertRow(WORD row) {
    if (row == originRow) {
        if (!Fits(DWORD(originRow) + 1, height)) {
            return 0;
        }
        ++originRow;
        return 1;
    }
    if (!IsUsableTable() || !Fits(originRow, DWORD(height) + 1)) {
        return 0;
    }
    if (!table_->CreateObjectBefore(WORD(row - originRow))) {
        return 0;
    }
    ++height;
    grew = 1;
    return 1;
}

// Brings the width in line when attributes came or went: a fourth one takes it from 5 to 6. If the
// new width does not fit, the old one stays and the result is still 1.
Boolean kcsGroup::RethinkTable() {
    if (!IsUsableTable()) {
        return 0;
    }
    table_->Rethink();
    const DWORD columns = DWORD(table_->GetNumberOfProps()) + 2;
    if (Fits(originColumn, columns)) {
        width = WORD(columns);
    }
    return 1;
}

WORD kcsGroup::GetColumn(const KceObject*) const {
    return IsUsableTable() ? originColumn : 0;
}

WORD kcsGroup::GetRow(const KceObject* record) const {
    return IsUsableTable() ? WORD(originRow + table_->GetRow(record)) : 0;
}

Boolean kcsGroup::IsOwner(const KceObject* record) const {
    return IsUsableTable() && table_->IsOwner(record) ? 1 : 0;
}

Boolean kcsGroup::IsOwner(const KceTable* table) const {
    return IsUsableTable() && GetEngineTable() == table ? 1 : 0;
}

// Cuts the marked area to this block and widens it to whole items. A top below the name row takes
// records across the full width, a start at the corner takes the table, and a start further along
// the name row takes attributes down to the last row. With origin row 3, rows marked from 5 up to
// 4 become record offsets 1 to 2.
Boolean kcsGroup::NormalizeSelection(kcsSelection* selection) const {
    if (!IsUsableTable() || !selection) {
        return 0;
    }
    // Corners marked in any order: the top-left is the smaller of each pair.
    if (selection->bottom < selection->top) {
        std::swap(selection->bottom, selection->top);
    }
    if (selection->right < selection->left) {
        std::swap(selection->right, selection->left);
    }
    selection->top = std::max(selection->top, originRow);
    selection->bottom = std::min(selection->bottom, LastRow());
    selection->left = std::max(selection->left, originColumn);
    selection->right = std::min(selection->right, LastColumn());
    if (selection->top != originRow) {
        selection->left = originColumn;
        selection->right = LastColumn();
        table_->SelectObjects(WORD(selection->top - originRow), WORD(selection->bottom - originRow),
                              selection);
    } else if (selection->left == originColumn) {
        selection->bottom = LastRow();
        selection->right = LastColumn();
        selection->kind = SEL_TABLE;
        selection->table = GetEngineTable();
        table_->SelectObjects(0, 65535, selection);
    } else {
        selection->bottom = LastRow();
        table_->SelectAttribs(WORD(selection->left - originColumn),
                              WORD(selection->right - originColumn), selection);
    }
    return 1;
}

// Origin row, origin column, width, height and kind code as 16-bit words; a table block's
// kcsTable follows, a formula block's formula name (21 bytes: its record is the drawing's, not
// an object of the stream). The reader takes exactly that, and the formula is found again by
// its name once the sheet is back with its document.
Boolean kcsGroup::Write(KcgObjectWriter& writer) const {
    const WORD code = kind == BLOCK_TABLE     ? CODE_TABLE
                      : kind == BLOCK_FORMULA ? CODE_FORMULA
                                              : CODE_NON_OBJECT;
    if (KcgStream* stream = writer.GetStream()) {
        stream->Write(std::uint16_t(originRow));
        stream->Write(std::uint16_t(originColumn));
        stream->Write(std::uint16_t(width));
        stream->Write(std::uint16_t(height));
        stream->Write(std::uint16_t(code));
    }
    if (code == CODE_TABLE) {
        writer.WriteObj(table_, 1);
    } else if (code == CODE_FORMULA && writer.GetStream()) {
        char name[FORMULA_NAME_SIZE] = {};
        if (formula_) {
            std::memcpy(name, formula_->name, FORMULA_NAME_SIZE - 1);
        }
        writer.GetStream()->Write(name, FORMULA_NAME_SIZE);
    }
    return 1;
}

// A formula already found is just passed to KcsFormulaAlive. Otherwise the document's formula
// symbols are searched for the name that Read kept, and the first match ends the loop through
// !formula_. After a false result a later call searches again.
bool kcsGroup::ResolveFormula(KceDocument* document) {
    if (kind != BLOCK_FORMULA || !document) {
        return false;
    }
    if (formula_) {
        return KcsFormulaAlive(document, formula_);
    }
    const KcgList_KcgObjectP* symbols = document->GetFormulaList();
    for (KcgListCursor_KcgObjectP c(*symbols); c.IsValid() && !formula_; c = c.GetNext()) {
        const auto* symbol = static_cast<const DrawingObject*>(symbols->GetElement(c));
        HGLOBAL block = symbol ? symbol->area.formula.formula : HGLOBAL{};
        auto* record = block ? static_cast<KcsFormula*>(GlobalLock(block)) : nullptr;
        if (record && KceNamesEqual(record->name, formulaName_)) {
            formula_ = record;
        }
        if (block) {
            GlobalUnlock(block);
        }
    }
    return formula_ != nullptr;
}

// Takes the fields in the order Write gives them, row before column. Without a stream the words
// stay 0, so the switch reaches default and kind keeps its value.
Boolean kcsGroup::Read(KcgObjectReader& reader, DWORD /*version*/) {
    std::uint16_t words[5] = {};
    if (KcgStream* stream = reader.GetStream()) {
        for (std::uint16_t& w : words) {
            stream->Read(w);
        }
    }
    originRow = words[0];
    originColumn = words[1];
    width = words[2];
    height = words[3];
    switch (words[4]) {
        case CODE_NON_OBJECT:
            kind = BLOCK_NON_OBJECT;
            break;
        case CODE_FORMULA:
            kind = BLOCK_FORMULA;
            if (KcgStream* stream = reader.GetStream()) {
                stream->Read(formulaName_, FORMULA_NAME_SIZE);
                formulaName_[FORMULA_NAME_SIZE - 1] = 0;
            }
            break;
        case CODE_TABLE: {
            kind = BLOCK_TABLE;
            KcgPersistent* read = reader.ReadObj(nullptr);
            // The object read may be null or of another class. A kcsTable is kept and owned by the
            // block; another object is deleted.
            if (read && read->IsA(kcsTable::GetType())) {
                table_ = static_cast<kcsTable*>(read);
            } else {
                delete read;
            }
            break;
        }
        default:
            break;
    }
    return 1;
}
