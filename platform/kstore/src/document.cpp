// The document: its tables, selection, change reports and views.
#include <cstdio>

#include "internal.h"
#include "palette.h"
#include "record_index.h"

KSTORE_TYPE_IDENTITY(KceDocument, KcgObject)
KSTORE_TYPE_IDENTITY(MainKorvaPart, KcgObject)

KceDocument::KceDocument(KceTable** firstTable, KceTable** currentTable, ObjectList* drawing,
                         DimensionRecord* dimensions, RulerGridSettings* rulers)
    : firstTable_(firstTable),
      currentTable_(currentTable),
      drawing_(drawing),
      dimensions_(dimensions),
      rulers_(rulers),
      tables_(firstTable) {
    // The document starts out with its own part, which SetMainKorva can swap for another.
    ownApplication_.SetDocument(this);
}

// Frees the links but deletes no tables: it only clears their pointers back to this document. The
// variable that firstTable_ points to must therefore still be valid at this time. A part or table
// that already names another document is left alone.
KceDocument::~KceDocument() {
    kstore::FreeBlock(ddeLinks);
    if (application_ && application_->GetDocument() == this) {
        application_->SetDocument(nullptr);
    }
    for (KceTable* t = firstTable_ ? *firstTable_ : nullptr; t; t = t->next) {
        if (t->document == this) {
            t->document = nullptr;
        }
    }
}

// Only the pointers are kept, so both variables must outlive their use here. Either may be null;
// saving then leaves out the history or writes index 0.
void KceDocument::SetViewHistory(ViewHistory* history, WORD* index) {
    history_ = history;
    historyIndex_ = index;
}

void KceDocument::SetMainKorva(MainKorvaPart* application) {
    // Null brings back the document's own part, so application_ points to a part after this call
    // either way.
    application_ = application ? application : &ownApplication_;
    application_->SetDocument(this);
}

// While a value is zero, SymbolExtent returns that axis in logical units, not converted.
void KceDocument::SetUnitsPerInch(WORD alongX, WORD alongY) {
    unitsPerInchX_ = alongX;
    unitsPerInchY_ = alongY;
}

// Raises a plain flag, not a counter: after two calls, a single EndLoad ends the loading state.
void KceDocument::BeginLoad() {
    notifier_.loading = 1;
}

void KceDocument::EndLoad() {
    // The flag is lowered before the report is sent, so the notifier handles that report as one
    // outside loading.
    notifier_.loading = 0;
    KcgChangeIds change;
    change.changeClass = CHANGE_DOCUMENT;
    change.operation = CHANGE_CHANGED;
    notifier_.Send(change);
}

// Tables -------------------------------------------------------------------------------------

Boolean KceDocument::AddTable(KceTable* table, Boolean atEnd) {
    if (!table || !firstTable_) {
        return 0;
    }
    KceTable* last = nullptr;
    // One walk does two jobs: it refuses a table that is already in the chain, which would
    // otherwise make a loop, and it finds the last table for adding at the end.
    for (KceTable* t = *firstTable_; t; t = t->next) {
        if (t == table) {
            return 0;
        }
        last = t;
    }
    // In an empty chain there is no last table, so the other branch makes this one the first
    // whatever atEnd says.
    if (atEnd && last) {
        table->next = nullptr;
        last->next = table;
    } else {
        table->next = *firstTable_;
        *firstTable_ = table;
    }
    table->document = this;
    // Records may have been filled in before their table joined a document, so their pointers back
    // to it are set here.
    for (KceObject* r = table->firstRecord; r; r = r->next) {
        r->table = table;
    }
    return 1;
}

KceTable* KceDocument::FindTable(const char* tableName) const {
    if (!tableName || !firstTable_) {
        return nullptr;
    }
    for (KceTable* t = *firstTable_; t; t = t->next) {
        if (KceNamesEqual(t->name, tableName)) {
            return t;
        }
    }
    return nullptr;
}

// Puts each record into its table if it isn't there yet and draws a symbol for it from the table's
// template. The result counts new symbols, not records added to tables. The list is deleted at the
// end, so the caller must not use it afterwards; the records live on.
int KceDocument::PlaceObjects(KceTable* table, KcgList_KcgObjectP* records) {
    int placed = 0;
    if (!records) {
        return 0;
    }
    // Opens a change that EndChange closes below. The loop leaves by break or continue and never
    // by return, so the pair stays matched and the list is freed.
    BeginChange();
    for (KcgListCursor_KcgObjectP c(*records); c.IsValid(); c = c.GetNext()) {
        KcgObject* element = records->GetElement(c);
        if (!element || !element->IsA(KceObject::GetType())) {
            continue;
        }
        auto* record = static_cast<KceObject*>(element);
        // A record that already has a table keeps it; the table argument serves only records
        // without one.
        KceTable* owner = record->table ? record->table : table;
        if (!owner) {
            continue;
        }
        if (!kstore::RecordIndex::Of(*owner).Contains(record)) {
            owner->AddObject(record);
        }
        const DrawingObject* prototype = owner->prototype;
        // The record is already in its table by now. It gets no second symbol if it has one, and
        // none at all without a template or a drawing.
        if (record->symbol || !prototype || !drawing_) {
            continue;
        }
        if (drawing_->count == 0xFFFF) {
            continue;  // the drawing's object count is 16 bits: it holds no more
        }
        auto* symbol = new DrawingObject;
        if (!symbol) {
            break;
        }
        // The copy shares the template's members (and owns none of its blocks).
        symbol->kind = KIND_RECORD_SYMBOL;
        symbol->flags = prototype->flags & ~OBJECT_BORROWED_ID;
        symbol->angle = prototype->angle;
        symbol->stretchX = prototype->stretchX;
        symbol->stretchY = prototype->stretchY;
        symbol->penColor = prototype->penColor;
        symbol->backgroundColor = prototype->backgroundColor;
        symbol->penWidth = prototype->penWidth;
        symbol->centerX = prototype->centerX;
        symbol->centerY = prototype->centerY;
        // Both lists now name the same member objects. RemoveSymbol has to empty the copy's list
        // before disposal, or the template would lose its members.
        symbol->area.record.members = prototype->area.record.members;
        symbol->area.record.valueArea = prototype->area.record.valueArea;
        symbol->area.record.record = record;
        // Rows of ten, each copy one width and a tenth to the right of the last.
        const int width = prototype->rect.right - prototype->rect.left;
        const int height = prototype->rect.bottom - prototype->rect.top;
        const int column = placed % 10;
        // Rows count from 1, so the first row lies below the template. With a template 100 wide
        // and 50 high, the 13th symbol has placed = 12, so column 2 and row 2: dx = 2 * (100 + 10
        // + 1) = 222 and dy = 2 * (50 + 5 + 1) = 112.
        const int row = placed / 10 + 1;
        const int dx = column * (width + width / 10 + 1);
        const int dy = row * (height + height / 10 + 1);
        symbol->originX = static_cast<std::int16_t>(prototype->originX + dx);
        symbol->originY = static_cast<std::int16_t>(prototype->originY + dy);
        symbol->rect = RECT{static_cast<std::int16_t>(prototype->rect.left + dx),
                            static_cast<std::int16_t>(prototype->rect.top + dy),
                            static_cast<std::int16_t>(prototype->rect.right + dx),
                            static_cast<std::int16_t>(prototype->rect.bottom + dy)};
        record->symbol = symbol;
        record->state = RECORD_SHOWN;
        LinkObjectAtEnd(*drawing_, symbol);
        ++placed;
        // Sent last, so that views hearing of the record find its symbol set and linked into the
        // drawing.
        ObjectRestored(record);
    }
    EndChange();
    delete records;
    return placed;
}

// Detaches the symbol from everything that points to it, first the selection, then its list, then
// its record, and only then disposes of it. Disposal must stay last, since the earlier steps read
// the symbol.
void KceDocument::RemoveSymbol(DrawingObject* symbol) {
    if (!symbol) {
        return;
    }
    for (KcgListCursor_KcgObjectP c(selection_); c.IsValid(); c = c.GetNext()) {
        if (selection_.GetElement(c) == symbol) {
            // The loop stops right after the removal, so the cursor isn't used on an element that
            // is gone.
            selection_.Remove(c);
            break;
        }
    }
    // A member of a group is unlinked from its parent's list, a top-level symbol from the drawing.
    if (ObjectList* owner = symbol->parent ? symbol->parent->Members() : drawing_) {
        bool linked = false;
        // The symbol may not be in the list at all, so it is looked for first; unlinking one that
        // isn't there would upset the list's count and links.
        DrawingObject* o = owner->first;
        for (WORD i = 0; i < owner->count && o && !linked; ++i, o = o->next) {
            linked = o == symbol;
        }
        if (linked) {
            UnlinkObjectFromList(*owner, symbol);
        }
    }
    if (symbol->kind == KIND_RECORD_SYMBOL) {
        if (KceObject* record = symbol->area.record.record) {
            // The record may have been given another symbol by now, and that link must stay.
            if (record->symbol == symbol) {
                record->symbol = nullptr;
            }
            // Keep the record out of the disposal: it stays with its table.
            const bool shares = kstore::SharesTemplateMembers(*symbol);
            symbol->area.record.record = nullptr;
            if (shares) {
                // With an empty list, disposal can't reach the members that still belong to the
                // table's template.
                symbol->area.record.members = ObjectList{};
            }
        }
    }
    kstore::DisposeObjectTree(symbol);
}

// A symbol's extent along one axis: its rectangle plus the stretch, in dimension units once the
// canvas's logical units per inch are known.
double KceDocument::SymbolExtent(const KceObject* record, bool alongX) const {
    const DrawingObject* symbol = record ? record->symbol : nullptr;
    if (!symbol) {
        return 0;
    }
    const double extent = alongX ? symbol->rect.right - symbol->rect.left + symbol->stretchX
                                 : symbol->rect.bottom - symbol->rect.top + symbol->stretchY;
    const WORD perInch = alongX ? unitsPerInchX_ : unitsPerInchY_;
    // Also keeps the division below from dividing by zero. Otherwise a rectangle 300 wide with a
    // stretch of 20, at 100 units per inch and scale 2, gives 320 * 2 / 100 = 6.4.
    if (!perInch || !dimensions_) {
        return extent;
    }
    return extent * dimensions_->scale / perInch;
}

double KceDocument::GetObjectWidth(const KceObject* record) const {
    return SymbolExtent(record, true);
}

double KceDocument::GetObjectHeight(const KceObject* record) const {
    return SymbolExtent(record, false);
}

// Selection ----------------------------------------------------------------------------------

namespace {

// Walks one selected object and, through groups and paths, its members. A record symbol ends the
// descent, so the template members it shares are never searched. A null formulas list skips
// formula symbols, and the depth limit stops recursion in very deep or circular nesting.
void CollectSelected(const DrawingObject* object, KcgList_KcgObjectP& records,
                     KcgList_KcgObjectP* formulas, int depth) {
    if (!object || depth > 256) {
        return;
    }
    if (object->kind == KIND_RECORD_SYMBOL) {
        if (object->area.record.record) {
            records.Append(object->area.record.record);
        }
        return;
    }
    if (object->kind == KIND_FORMULA_SYMBOL) {
        if (formulas && object->area.formula.formula) {
            // The formula record stays where it is; its address is the list element.
            void* record = GlobalLock(object->area.formula.formula);
            if (record) {
                GlobalUnlock(object->area.formula.formula);
                // The cast only suits the list's element type. The address is that of a formula
                // record, which starts with its name, so users of the list must cast it back
                // before reading.
                formulas->Append(static_cast<KcgObject*>(record));
            }
        }
        return;
    }
    if (object->kind == KIND_GROUP || object->kind == KIND_CLOSED_PATH ||
        object->kind == KIND_OPEN_PATH) {
        const ObjectList* members = object->Members();
        const DrawingObject* m = members->first;
        for (WORD i = 0; i < members->count && m; ++i, m = m->next) {
            CollectSelected(m, records, formulas, depth + 1);
        }
    }
}

}  // namespace

// The list is new for each call and the caller's to delete, while the records in it stay with
// their tables. Records inside selected groups are included.
KcgList_KcgObjectP* KceDocument::GetSelectedObjects() const {
    auto* records = new KcgList_KcgObjectP;
    if (records) {
        for (KcgListCursor_KcgObjectP c(selection_); c.IsValid(); c = c.GetNext()) {
            CollectSelected(selection_.ElementAt(c), *records, nullptr, 0);
        }
    }
    return records;
}

KcgList_KcgObjectP* KceDocument::GetSelectedFormulas() const {
    auto* formulas = new KcgList_KcgObjectP;
    if (formulas) {
        // CollectSelected needs a list for records; this one just takes them and is dropped at the
        // end.
        KcgList_KcgObjectP ignored;
        for (KcgListCursor_KcgObjectP c(selection_); c.IsValid(); c = c.GetNext()) {
            CollectSelected(selection_.ElementAt(c), ignored, formulas, 0);
        }
    }
    return formulas;
}

// A table chosen through SelectTable wins. Otherwise the first selected record symbol gives its
// table, even if others belong to different tables. Groups aren't searched here, so a selected
// group alone gives null.
KceTable* KceDocument::GetSelectedTable() const {
    if (selection_.kind == SELECTION_TABLE && selectedTable_) {
        return selectedTable_;
    }
    for (KcgListCursor_KcgObjectP c(selection_); c.IsValid(); c = c.GetNext()) {
        const DrawingObject* object = selection_.ElementAt(c);
        if (object && object->kind == KIND_RECORD_SYMBOL && object->area.record.record) {
            return object->area.record.record->table;
        }
    }
    return nullptr;
}

void KceDocument::SelectTable(KceTable* table) {
    // Clearing comes first, so that the kind set below describes the new selection. A null table
    // simply deselects everything, and the change is reported in that case too.
    selection_.Clear();
    selectedTable_ = table;
    selection_.kind = table ? SELECTION_TABLE : SELECTION_NONE;
    SelectionChanged();
}

void KceDocument::SelectionChanged() {
    KcgChangeIds change;
    change.changeClass = CHANGE_SELECTION;
    change.operation = CHANGE_CHANGED;
    notifier_.Send(change);
}

// Change reports -----------------------------------------------------------------------------

namespace {

KcgChangeIds TableContentsChange(WORD operation, KceTable* table) {
    KcgChangeIds change;
    change.changeClass = CHANGE_TABLE_CONTENTS;
    change.operation = operation;
    change.table = table;
    change.recordTable = table;
    return change;
}

KcgChangeIds TableChange(WORD operation, KceTable* table) {
    KcgChangeIds change;
    change.changeClass = CHANGE_TABLE;
    change.operation = operation;
    change.table = table;
    change.recordTable = table;
    return change;
}

}  // namespace

// The report names only the table. The attribute isn't passed on, so receivers have to look at the
// table's attributes again.
void KceDocument::PropertyAdded(KceTable* table, TableAttribute*) {
    notifier_.Send(TableContentsChange(CHANGE_ADDED, table));
}

void KceDocument::PropertyDeleted(KceTable* table, TableAttribute*) {
    notifier_.Send(TableContentsChange(CHANGE_DELETED, table));
}

void KceDocument::PropertyModified(KceTable* table, TableAttribute*, const char*) {
    notifier_.Send(TableContentsChange(CHANGE_CHANGED, table));
}

void KceDocument::SendRecordChange(WORD operation, WORD detail, KceTable* table,
                                   KceObject* record) {
    KcgChangeIds change;
    change.changeClass = CHANGE_RECORD;
    change.operation = operation;
    change.detail = detail;
    // Without a table from the caller, the record's own is used; if there is no record either, the
    // report carries null.
    change.recordTable = table ? table : (record ? record->table : nullptr);
    change.record = record;
    notifier_.Send(change);
}

void KceDocument::ObjectValuesChanged(KceTable* table, KceObject* record) {
    // The program renames a record in place and tells it as a change of its values.
    if (KceTable* owner = record ? record->table : nullptr) {
        // The table is told first, so that anyone who looks up the record by name on hearing the
        // report finds it under its new name.
        owner->RecordRenamed(record);
    }
    SendRecordChange(CHANGE_CHANGED, CHANGE_DETAIL_VALUES, table, record);
}

// The table is taken from the record, so call this while the record still exists and still points
// to its table.
void KceDocument::ObjectDeleted(KceObject* record) {
    SendRecordChange(CHANGE_DELETED, CHANGE_DETAIL_VALUES, nullptr, record);
}

void KceDocument::ObjectRestored(KceObject* record) {
    SendRecordChange(CHANGE_ADDED, CHANGE_DETAIL_VALUES, nullptr, record);
}

void KceDocument::SymbolGeometryChanged(KceTable* table, KceObject* record, DrawingObject* symbol,
                                        const RECT* previous) {
    // Without the old rectangle there is no area to report, so a general change of the record goes
    // out and the symbol argument isn't used.
    if (!previous) {
        SendRecordChange(CHANGE_CHANGED, CHANGE_DETAIL_PROGRAM, table, record);
        return;
    }
    KcgChangeIds change;
    change.changeClass = CHANGE_RECORD;
    change.operation = CHANGE_CHANGED;
    change.detail = CHANGE_DETAIL_GEOMETRY;
    change.previousRect = *previous;
    // A symbol passed in comes first, then the record's own; it stays null if there is neither.
    change.symbol = symbol ? symbol : (record ? record->symbol : nullptr);
    change.recordTable = table ? table : (record ? record->table : nullptr);
    change.record = record;
    notifier_.Send(change);
}

void KceDocument::SymbolGeometryChanged(KceTable* table, KceObject* record, RECT previous) {
    // The address is that of this call's own copy. The other overload copies the rectangle into
    // the report, so nothing keeps the pointer.
    SymbolGeometryChanged(table, record, nullptr, &previous);
}

void KceDocument::TableAdded(KceTable* table) {
    notifier_.Send(TableChange(CHANGE_ADDED, table));
}

void KceDocument::TableChanged(KceTable* table, const char* newName) {
    // The name is changed before the report goes out, so receivers already see the new one. A null
    // name only reports a change.
    if (table && newName) {
        KceCopyName(table->name, newName);
    }
    notifier_.Send(TableChange(CHANGE_CHANGED, table));
}

void KceDocument::TableSymbolReplaced(KceTable* table) {
    notifier_.Send(TableChange(CHANGE_CHANGED, table));
}

// Callers give the record, the name or both; a change known by name alone carries a null formula
// pointer.
void KceDocument::SendFormulaChange(WORD operation, const tagKceFormula* formula,
                                    const char* name) {
    KcgChangeIds change;
    change.changeClass = CHANGE_FORMULA;
    change.operation = operation;
    change.formula = formula;
    if (name) {
        // A name too long for the field is cut short and still ends with a zero.
        std::snprintf(change.formulaName, sizeof change.formulaName, "%s", name);
    }
    notifier_.Send(change);
}

void KceDocument::FormulaDefined(const tagKceFormula* formula) {
    // A formula record starts with its name.
    SendFormulaChange(CHANGE_CHANGED, formula, reinterpret_cast<const char*>(formula));
}

void KceDocument::FormulaDefined(const char* formulaName) {
    SendFormulaChange(CHANGE_CHANGED, nullptr, formulaName);
}

void KceDocument::FormulaSymbolChanged(const char* formulaName) {
    SendFormulaChange(CHANGE_CHANGED, nullptr, formulaName);
}

void KceDocument::FormulaSymbolDeleted(const char* formulaName) {
    SendFormulaChange(CHANGE_DELETED, nullptr, formulaName);
}

// Views --------------------------------------------------------------------------------------

void KceDocument::AddView(KcgObject* view) {
    // There is no check for duplicates: a view added twice is in the list twice.
    if (view) {
        views_.Append(view);
    }
}

// Takes the view off the list and doesn't delete it.
void KceDocument::RemoveView(KcgObject* view) {
    views_.Remove(view);
}
