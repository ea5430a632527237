// The sheet model: its blocks, the rule that keeps them apart, the cell index and the stream
// form.
#include <kbase/alloc.h>
#include <kbase/objectstream.h>
#include <kgrid/window.h>

#include <algorithm>

#include "internal.h"

namespace {
// Keeps a list of blocks, each showing a table or a formula on a grid of cells, and answers which
// block and which value lie at a column and row. Adding with a Normalize method puts the block in
// the list, lets ReOrderGroups push overlapping blocks down, then has BuildIndex repaint a
// rectangle of block pointers. Cell reads go through that index, while edits and lookups by table,
// record or formula walk the list itself. The index, the selections and the find results hold
// plain pointers, so they have to be brought up to date when what they point at goes. After a
// stream read, Attach ties the formula blocks to the records of the document.
const char kDataClass[] = "kcsData";
}  // namespace

kcsSelection* kcsData::GlobalSelection = nullptr;

const char* kcsData::GetType() {
    return kDataClass;
}

Boolean kcsData::IsA(const char* type) const {
    // The type is compared by address, so it has to be the string GetType hands out; an equal text
    // stored elsewhere falls through to the base class.
    return type == GetType() || KcgPersistent::IsA(type);
}

kcsData::kcsData(MainKorvaPart* application, KcsSpreadSheet* owner) noexcept
    : owner_(owner), application_(application) {
    KcsRegisterModel(this);
}

// A model made this way gets its application and owner from Attach.
kcsData::kcsData() noexcept {
    KcsRegisterModel(this);
}

kcsData::~kcsData() {
    KcsUnregisterModel(this);
    // The loop runs over the copy that Groups returns, so deleting a block does not disturb it;
    // the list is emptied afterwards and keeps no freed pointers.
    for (kcsGroup* group : Groups()) {
        delete group;
    }
    blocks_.Empty();
    delete selection_;
    DropFindResults();
}

KceDocument* kcsData::GetDocument() const {
    return application_ ? application_->GetDocument() : nullptr;
}

// Returns a copy in list order, so callers may delete blocks while they walk it. List order
// matters: the earlier block wins wherever two overlap.
std::vector<kcsGroup*> kcsData::Groups() const {
    std::vector<kcsGroup*> groups;
    groups.reserve(blocks_.GetLength());
    for (KcgListCursor_KcgObjectP c(blocks_); c.IsValid(); c = c.GetNext()) {
        if (KcgObject* element = blocks_.GetElement(c)) {
            groups.push_back(static_cast<kcsGroup*>(element));
        }
    }
    return groups;
}

void kcsData::Redraw() const {
    if (owner_) {
        owner_->Redraw();
    }
}

// Index ------------------------------------------------------------------------------------

void kcsData::BuildIndex() {
    index_.clear();
    indexColumns_ = 0;
    // The bounds start inside out, so the first block sets all four through min and max.
    firstRow_ = 0xFFFF;
    lastRow_ = 0;
    firstColumn_ = 0xFFFF;
    lastColumn_ = 0;
    const std::vector<kcsGroup*> groups = Groups();
    for (const kcsGroup* g : groups) {
        firstColumn_ = std::min(firstColumn_, g->originColumn);
        lastColumn_ = std::max(lastColumn_, g->LastColumn());
        firstRow_ = std::min(firstRow_, g->originRow);
        lastRow_ = std::max(lastRow_, g->LastRow());
    }
    if (groups.empty()) {
        return;
    }
    // Counted as DWORD because a span from 0 to 0xFFFF is 65536 cells, one more than a WORD can
    // hold.
    indexColumns_ = DWORD(lastColumn_ - firstColumn_) + 1;
    const DWORD rows = DWORD(lastRow_ - firstRow_) + 1;
    try {
        index_.assign(std::size_t(rows) * indexColumns_, nullptr);
    } catch (const std::bad_alloc&) {
        index_.clear();  // no index: every cell reads as empty until the next rebuild
        indexColumns_ = 0;
        return;
    }
    // The first block in list order wins where blocks overlap: paint the list backwards.
    for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
        const kcsGroup* g = *it;
        // The DWORD counter can step past a last row of 0xFFFF and end the loop, where a WORD
        // would wrap to 0.
        for (DWORD r = g->originRow; r <= g->LastRow(); ++r) {
            // Rows lie one after another. With firstRow_ 3, firstColumn_ 2 and 6 index columns,
            // row 4 starts at entry 6, and a block on columns 6 to 7 fills entries 10 and 11.
            kcsGroup** line = &index_[std::size_t(r - firstRow_) * indexColumns_];
            std::fill(line + (g->originColumn - firstColumn_),
                      line + (g->LastColumn() - firstColumn_) + 1, const_cast<kcsGroup*>(g));
        }
    }
}

kcsGroup* kcsData::BlockAt(WORD column, WORD row) const {
    // An empty index stands for both no blocks and a failed allocation. The range tests must come
    // before the subtractions below, which would otherwise give an entry outside the index.
    if (index_.empty() || column < firstColumn_ || column > lastColumn_ || row < firstRow_ ||
        row > lastRow_) {
        return nullptr;
    }
    kcsGroup* g = index_[std::size_t(row - firstRow_) * indexColumns_ + (column - firstColumn_)];
    // A block that shrank since the last rebuild no longer shows its old last row.
    return g && g->Contains(column, row) ? g : nullptr;
}

// Walks the list instead of the index, so it finds a block even when the index is empty or out of
// date. The first match wins, as in BuildIndex.
kcsGroup* kcsData::FirstContaining(WORD column, WORD row) const {
    for (kcsGroup* g : Groups()) {
        if (g->Contains(column, row)) {
            return g;
        }
    }
    return nullptr;
}

// Cells ------------------------------------------------------------------------------------

bool KcsFormulaAlive(KceDocument* document, const KcsFormula* formula) {
    // The formula is compared by address and not read, so the question can be asked about a record
    // that has already been freed.
    if (!document || !formula) {
        return false;
    }
    const KcgList_KcgObjectP* symbols = document->GetFormulaList();
    for (KcgListCursor_KcgObjectP c(*symbols); c.IsValid(); c = c.GetNext()) {
        const auto* symbol = static_cast<const DrawingObject*>(symbols->GetElement(c));
        HGLOBAL block = symbol ? symbol->area.formula.formula : HGLOBAL{};
        if (!block) {
            continue;
        }
        // The lock only turns the handle into an address; nothing is read through it, so the block
        // can be unlocked before the comparison.
        const void* record = GlobalLock(block);
        GlobalUnlock(block);
        if (record == formula) {
            return true;
        }
    }
    return false;
}

// A formula block reads its record only while a formula symbol of the document holds it.
static bool Readable(const kcsGroup* g, KceDocument* document) {
    return g && (g->kind != BLOCK_FORMULA || KcsFormulaAlive(document, g->GetFormula()));
}

char* kcsData::GetCellChar(WORD column, WORD row) const {
    const kcsGroup* g = BlockAt(column, row);
    return Readable(g, GetDocument()) ? g->GetCellChar(column, row) : nullptr;
}

kcsCell* kcsData::GetCell(WORD column, WORD row) const {
    const kcsGroup* g = BlockAt(column, row);
    return Readable(g, GetDocument()) ? g->GetCell(column, row) : nullptr;
}

// The result is one KfgAlloc array laid out row by row: with 3 columns, the cell one row down and
// two across is entry 1 * 3 + 2 = 5. Its entries are the pointers GetCellChar returned, null where
// no readable block lies. No cells or no memory gives null.
char** kcsData::GetCellArray(WORD column, WORD row, WORD columns, WORD rows) const {
    const DWORD count = DWORD(columns) * rows;
    if (count == 0) {
        return nullptr;
    }
    auto** array = static_cast<char**>(KfgAlloc(count * sizeof(char*)));
    if (!array) {
        return nullptr;
    }
    for (DWORD r = 0; r < rows; ++r) {
        for (DWORD c = 0; c < columns; ++c) {
            array[r * columns + c] = GetCellChar(WORD(column + c), WORD(row + r));
        }
    }
    return array;
}

// Same layout as GetCellArray, filled from GetCell.
kcsCell** kcsData::GetCellArray2(WORD column, WORD row, WORD columns, WORD rows) const {
    const DWORD count = DWORD(columns) * rows;
    if (count == 0) {
        return nullptr;
    }
    auto** array = static_cast<kcsCell**>(KfgAlloc(count * sizeof(kcsCell*)));
    if (!array) {
        return nullptr;
    }
    for (DWORD r = 0; r < rows; ++r) {
        for (DWORD c = 0; c < columns; ++c) {
            array[r * columns + c] = GetCell(WORD(column + c), WORD(row + r));
        }
    }
    return array;
}

Boolean kcsData::SetCellChar(const char* text, WORD column, WORD row) {
    kcsGroup* g = FirstContaining(column, row);
    KceDocument* document = GetDocument();
    if (!g || !document) {
        return 0;
    }
    ChangeNotifier* notifier = document->GetNotifier();
    // MarkForFlush and Flush bracket the edit and run for a refused text too. Layout and index are
    // renewed before Flush, so what it sets off finds the cells in their final places.
    notifier->MarkForFlush();
    const Boolean accepted = g->SetCellChar(text, column, row);
    // An edit that does not grow the block leaves the index as it is, since no cell changes its
    // block.
    if (accepted && g->grew) {
        ReOrderGroups();
        BuildIndex();
    }
    notifier->Flush();
    return accepted;
}

// Lookups ----------------------------------------------------------------------------------

kcsGroup* kcsData::GetTableGroup(const KceTable* table) const {
    if (!table) {
        return nullptr;
    }
    for (kcsGroup* g : Groups()) {
        if (g->IsOwner(table)) {
            return g;
        }
    }
    return nullptr;
}

// Goes by the record's table, so the block found need not show this record; IsOwner asks the block
// itself.
kcsGroup* kcsData::FindGroup(const KceObject* record) const {
    return record ? GetTableGroup(record->table) : nullptr;
}

Boolean kcsData::IsOwner(const KceObject* record) const {
    const kcsGroup* g = FindGroup(record);
    return g && g->IsOwner(record) ? 1 : 0;
}

Boolean kcsData::IsOwner(const KceTable* table) const {
    return GetTableGroup(table) ? 1 : 0;
}

KceTable* kcsData::FindTable(WORD column, WORD row) const {
    const kcsGroup* g = FirstContaining(column, row);
    return g && g->IsUsableTable() ? g->GetEngineTable() : nullptr;
}

KcsFormula* kcsData::FindFormula(WORD column, WORD row) const {
    for (const kcsGroup* g : Groups()) {
        // The first formula block over the cell decides: if its record is gone the answer is null,
        // and later blocks are not tried.
        if (g->kind == BLOCK_FORMULA && g->Contains(column, row)) {
            return KcsFormulaAlive(GetDocument(), g->GetFormula()) ? g->GetFormula() : nullptr;
        }
    }
    return nullptr;
}

kcsGroup* kcsData::GetFormulaGroup(const KcsFormula* formula) const {
    if (!formula) {
        return nullptr;
    }
    for (kcsGroup* g : Groups()) {
        if (g->GetFormula() == formula) {
            return g;
        }
    }
    return nullptr;
}

WORD kcsData::GetColumn(const KceObject* record) const {
    const kcsGroup* g = FindGroup(record);
    // A record without a block gives 0, while the table overload gives 1 for a table that is not
    // shown.
    return g ? g->GetColumn(record) : 0;
}

WORD kcsData::GetRow(const KceObject* record) const {
    const kcsGroup* g = FindGroup(record);
    return g ? g->GetRow(record) : 0;
}

WORD kcsData::GetColumn(const KceTable* table) const {
    const kcsGroup* g = GetTableGroup(table);
    return g ? g->originColumn : 1;
}

WORD kcsData::GetRow(const KceTable* table) const {
    const kcsGroup* g = GetTableGroup(table);
    return g ? g->originRow : 1;
}

// Blocks -----------------------------------------------------------------------------------

kcsGroup* kcsData::AddTable(KceTable* table, WORD column, WORD row) {
    if (!table) {
        return nullptr;
    }
    // A table already shown keeps its block and place; the column and row passed in are ignored.
    if (kcsGroup* existing = GetTableGroup(table)) {
        return existing;
    }
    auto* view = new kcsTable;
    auto* group = new kcsGroup;
    if (!view || !group) {
        delete view;
        delete group;
        return nullptr;
    }
    view->Init(table);
    // Until Init succeeds, view and block are freed separately. After it the block answers for the
    // view, so the failed insert below deletes the block alone.
    if (!group->Init(view, column, row)) {
        delete view;
        delete group;
        return nullptr;
    }
    const DWORD before = blocks_.GetLength();
    blocks_.Insert(group);
    // An unchanged length is the sign that the list did not take the block.
    if (blocks_.GetLength() == before) {
        delete group;
        return nullptr;
    }
    return group;
}

kcsGroup* kcsData::AddTableNormalize(KceTable* table, WORD column, WORD row) {
    // Asked before AddTable, because afterwards a new block and an existing one look alike. Only a
    // new one needs a layout.
    const bool shown = GetTableGroup(table) != nullptr;
    kcsGroup* group = AddTable(table, column, row);
    if (group && !shown) {
        ReOrderGroups();
        BuildIndex();
    }
    return group;
}

Boolean kcsData::AddObject(KceObject* record) {
    kcsGroup* g = FindGroup(record);
    return g ? g->AddObject(record) : 0;
}

Boolean kcsData::AddObjectNormalize(KceObject* record) {
    if (!AddObject(record)) {
        return 0;
    }
    // The added record may have made the block taller, so it may now overlap the one below.
    ReOrderGroups();
    BuildIndex();
    return 1;
}

Boolean kcsData::DeleteObject(KceObject* record) {
    // Selections and find results let go of the record first, and do so even when no block shows
    // its table.
    DropRecordEverywhere(record);
    kcsGroup* g = FindGroup(record);
    return g ? g->Delete(record) : 0;
}

// Leaves the index alone so that callers can delete several blocks and rebuild once. BlockAt looks
// into the blocks it finds there, so the rebuild has to come before the next cell read.
Boolean kcsData::DeleteGroup(kcsGroup* group) {
    for (KcgListCursor_KcgObjectP c(blocks_); c.IsValid(); c = c.GetNext()) {
        if (blocks_.GetElement(c) == group) {
            blocks_.Remove(c);
            delete group;
            return 1;
        }
    }
    return 0;
}

Boolean kcsData::RethinkTable(KceTable* table) {
    kcsGroup* g = GetTableGroup(table);
    if (!g) {
        return 0;
    }
    // The block takes its new size first, as the overlap test and the index work from it.
    g->RethinkTable();
    ReOrderGroups();
    BuildIndex();
    return 1;
}

Boolean kcsData::DeleteTable(KceTable* table) {
    bool dropped = false;
    // Loops because Read does not weed out two blocks on the same table, though AddTable prevents
    // them.
    while (kcsGroup* g = GetTableGroup(table)) {
        // The records are listed through the block's own view, so they must be dropped before the
        // block goes.
        for (KceObject* record : g->GetTable()->GetObjects()) {
            DropRecordEverywhere(record);
        }
        DeleteGroup(g);
        dropped = true;
    }
    for (kcsSelection* s : {selection_, GlobalSelection}) {
        if (s && s->table == table) {
            s->table = nullptr;
            // A table selection cannot stand without its table, so it falls back to a record
            // selection.
            if (s->kind == SEL_TABLE) {
                s->kind = SEL_RECORDS;
            }
        }
    }
    if (selection_ && selection_->kind == SEL_ATTRIBUTES) {
        // Attribute columns of the table would name its freed attributes.
        for (KcgListCursor_KcgObjectP c(selection_->items); c.IsValid(); c = c.GetNext()) {
            if (static_cast<kcsAttributeColumn*>(selection_->items.GetElement(c))->table == table) {
                delete selection_;
                selection_ = nullptr;
                // The list being walked was freed with the selection, so the loop must end here.
                break;
            }
        }
    }
    if (dropped) {
        BuildIndex();
    }
    return dropped ? 1 : 0;
}

kcsGroup* kcsData::AddFormula(KcsFormula* formula, WORD column, WORD row) {
    // Unlike AddTable, a formula already shown gives null, not its existing block.
    if (!formula || GetFormulaGroup(formula)) {
        return nullptr;
    }
    auto* group = new kcsGroup;
    if (!group) {
        return nullptr;
    }
    const DWORD before = blocks_.GetLength();
    // Insert runs only after a successful Init; the comma expression then compares the new length
    // with the old.
    if (!group->Init(formula, column, row) ||
        (blocks_.Insert(group), blocks_.GetLength()) == before) {
        delete group;
        return nullptr;
    }
    return group;
}

kcsGroup* kcsData::AddFormulaNormalize(KcsFormula* formula, WORD column, WORD row) {
    kcsGroup* group = AddFormula(formula, column, row);
    if (group) {
        ReOrderGroups();
        BuildIndex();
    }
    return group;
}

Boolean kcsData::DeleteFormula(const KcsFormula* formula) {
    // The change may come before or after the record is freed, and by name only: every
    // formula block whose record no formula symbol holds any more goes.
    KceDocument* document = GetDocument();
    bool dropped = false;
    for (kcsGroup* g : Groups()) {
        // Without a document KcsFormulaAlive is false for every record, so all formula blocks go.
        if (g->kind == BLOCK_FORMULA &&
            (g->GetFormula() == formula || !KcsFormulaAlive(document, g->GetFormula()))) {
            DeleteGroup(g);
            dropped = true;
        }
    }
    if (dropped) {
        BuildIndex();
    }
    return dropped ? 1 : 0;
}

void kcsData::DropFindResults() {
    // The cursor stands in the found list, so it goes first.
    delete findCursor_;
    findCursor_ = nullptr;
    delete found_;
    found_ = nullptr;
}

void kcsData::DropRecordEverywhere(const KceObject* record) {
    if (selection_) {
        selection_->Drop(record);
    }
    if (GlobalSelection) {
        GlobalSelection->Drop(record);
    }
    if (found_) {
        const DWORD before = found_->GetLength();
        // Starting at before + 1 forces a first round, and rounds go on until one removes nothing.
        // If 5 results hold the record twice and each Remove takes one, the length goes 5, 4, 3
        // and the third round ends it.
        for (DWORD length = before + 1; length != found_->GetLength();) {
            length = found_->GetLength();
            found_->Remove(const_cast<KceObject*>(record));
        }
        if (found_->GetLength() != before) {
            // The cursor may have stood on a node just freed: Find Next starts at the head.
            delete findCursor_;
            findCursor_ = nullptr;
            if (found_->GetLength() == 0) {
                delete found_;
                found_ = nullptr;
            } else {
                findCursor_ = new KcgListCursor_KcgObjectP(*found_);
            }
        }
    }
}

// Layout -----------------------------------------------------------------------------------

void kcsData::ReOrderGroups() {
    // Only origin rows change below, so the copy and its order stay good for all passes.
    const std::vector<kcsGroup*> groups = Groups();
    // Blocks only move down, so every pass either moves one or ends; a move that would run a
    // block past the last row is refused and the block stays (the passes still end, since
    // every move is strictly downwards and bounded).
    for (bool moved = true; moved;) {
        moved = false;
        for (std::size_t i = 0; i < groups.size(); ++i) {
            kcsGroup& a = *groups[i];
            for (std::size_t j = i + 1; j < groups.size(); ++j) {
                kcsGroup& b = *groups[j];
                if (!a.Overlaps(b)) {
                    continue;
                }
                // The lower block gives way; on equal rows the later one in the list does, so the
                // earlier keeps its place.
                if (b.originRow >= a.originRow) {
                    // With a ending on row 7 and spacing 2, b moves to row 9 and row 8 stays free.
                    // The DWORD sum lets Fits see a row past the WORD range.
                    const DWORD to = DWORD(a.LastRow()) + spacing_;
                    // The second test guarantees progress: with spacing 0 and b starting on a's
                    // last row, to equals b.originRow, and counting that as a move would repeat
                    // the passes for ever.
                    if (kcsGroup::Fits(to, b.height) && to > b.originRow) {
                        b.originRow = WORD(to);
                        moved = true;
                    }
                } else {
                    const DWORD to = DWORD(b.LastRow()) + spacing_;
                    if (kcsGroup::Fits(to, a.height) && to > a.originRow) {
                        a.originRow = WORD(to);
                        moved = true;
                    }
                }
            }
        }
    }
}

// Sets the blocks out three to a band, each band as high as its tallest block. With spacing 2,
// widths 5 and 4 put the first three blocks at columns 0, 7 and 13; heights 4, 6 and 5 put the
// first band at row 2 and the next at 2 + 6 + 2 = 10. BuildIndex has to follow before cells are
// read by position.
void kcsData::ArrayGroups() {
    DWORD bandTop = 0;
    DWORD bandHeight = 0;
    DWORD nextColumn = 0;
    int position = 0;
    for (kcsGroup* g : Groups()) {
        if (position == 0) {
            bandTop += bandHeight + spacing_;
            bandHeight = 0;
            nextColumn = 0;
        }
        // A block that would not fit keeps its old origin, yet still uses up its place in the
        // band.
        if (kcsGroup::Fits(nextColumn, g->width) && kcsGroup::Fits(bandTop, g->height)) {
            g->originColumn = WORD(nextColumn);
            g->originRow = WORD(bandTop);
        }
        nextColumn += g->width + spacing_;
        bandHeight = std::max<DWORD>(bandHeight, g->height);
        position = (position + 1) % 3;
    }
}

// Stream -----------------------------------------------------------------------------------

void kcsData::Attach(MainKorvaPart* application, KcsSpreadSheet* owner) {
    // Must be set before GetDocument, which reads it.
    application_ = application;
    owner_ = owner;
    KceDocument* document = GetDocument();
    bool dropped = false;
    for (kcsGroup* g : Groups()) {
        // Read keeps formula blocks without looking for their records; this is where those that
        // find none are dropped.
        if (g->kind == BLOCK_FORMULA && !g->ResolveFormula(document)) {
            DeleteGroup(g);
            dropped = true;
        }
    }
    if (dropped) {
        BuildIndex();
    }
}

Boolean kcsData::Write(KcgObjectWriter& writer) const {
    // Read takes these in the same order: the blocks, one object place, then the spacing as 16
    // bits.
    writer.WriteObj(&blocks_, 1);
    writer.WriteObj(nullptr, 1);  // the application object is the program's, never written
    if (KcgStream* stream = writer.GetStream()) {
        stream->Write(std::uint16_t(spacing_));
    }
    return 1;
}

Boolean kcsData::Read(KcgObjectReader& reader, DWORD /*version*/) {
    reader.ReadObj(&blocks_);
    delete reader.ReadObj(nullptr);  // the place of the application object
    if (KcgStream* stream = reader.GetStream()) {
        // The 2 stands if the stream read leaves the variable untouched.
        std::uint16_t spacing = 2;
        stream->Read(spacing);
        spacing_ = spacing;
    }
    // Blocks that could not be read, foreign objects, formula blocks without their formula
    // record and table blocks without their table are dropped; the others take the size of
    // what they show.
    KcgList_KcgObjectP kept;
    for (KcgListCursor_KcgObjectP c(blocks_); c.IsValid(); c = c.GetNext()) {
        auto* element = static_cast<KcgPersistent*>(blocks_.GetElement(c));
        if (!element) {
            continue;
        }
        auto* g = element->IsA(kcsGroup::GetType()) ? static_cast<kcsGroup*>(element) : nullptr;
        bool keep = g && (g->IsUsableTable() || g->kind == BLOCK_FORMULA);
        if (keep && g->kind == BLOCK_TABLE) {
            // A table with 3 properties and 10 objects takes 5 columns and 12 rows. The sums stay
            // DWORD until Fits has passed them, so narrowing to WORD loses nothing.
            const DWORD columns = DWORD(g->GetTable()->GetNumberOfProps()) + 2;
            const DWORD rows = g->GetTable()->GetNumberOfObjects() + 2;
            keep = kcsGroup::Fits(g->originColumn, columns) && kcsGroup::Fits(g->originRow, rows);
            if (keep) {
                g->width = WORD(columns);
                g->height = WORD(rows);
            }
        }
        if (keep) {
            // Survivors go to a second list, so blocks_ is not changed under its cursor.
            kept.Append(g);
        } else if (g) {
            delete g;
        }
    }
    blocks_.Empty();
    blocks_.Append(kept);
    // There is no ReOrderGroups here: blocks keep the places they were stored with, and the index
    // settles an overlap by list order.
    BuildIndex();
    return 1;
}
