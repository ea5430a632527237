// The sheet's editing commands: area selection, copy, cut and paste through the sheet
// clipboard, append, find, insert, place, and defining tables through the main program.
#include <kgrid/window.h>
#include <kview/controls.h>

#include <vector>

#include "internal.h"

namespace {

// Function-local static, so the list exists from its first use, whatever order the program's other
// statics are built in. It holds plain pointers and owns no model: a model must be unregistered
// before it ends, or KcsForgetRecordEverywhere would call into a dead one.
std::vector<kcsData*>& Models() {
    static std::vector<kcsData*> models;
    return models;
}

// The records of a selection's items, copied out, so that the list may change meanwhile.
std::vector<KceObject*> SelectedRecords(const kcsSelection& selection) {
    // Valid only for SEL_RECORDS and SEL_TABLE selections, as both callers ensure: the items of an
    // attribute selection are kcsAttributeColumn objects, and the cast below would misread them.
    std::vector<KceObject*> records;
    for (KcgListCursor_KcgObjectP c(selection.items); c.IsValid(); c = c.GetNext()) {
        if (KcgObject* e = selection.items.GetElement(c)) {
            records.push_back(static_cast<KceObject*>(e));
        }
    }
    return records;
}

// Takes ownership of the selection and frees the one held before; the records listed in it are not
// freed. The comparison keeps a selection that is already on the clipboard from being deleted and
// then stored again.
void ReplaceGlobalSelection(kcsSelection* selection) {
    if (kcsData::GlobalSelection != selection) {
        delete kcsData::GlobalSelection;
        kcsData::GlobalSelection = selection;
    }
}

}  // namespace

void KcsRegisterModel(kcsData* model) {
    Models().push_back(model);
}

void KcsUnregisterModel(kcsData* model) {
    std::erase(Models(), model);
}

void KcsForgetRecordEverywhere(const KceObject* record) {
    for (kcsData* model : Models()) {
        model->DeleteObject(const_cast<KceObject*>(record));
    }
    // The clipboard is static and belongs to no sheet, so it is cleared here as well, even when no
    // model is registered.
    if (kcsData::GlobalSelection) {
        kcsData::GlobalSelection->Drop(record);
    }
}

// Owns the passed selection from here on: it is either kept as the current one or deleted, so the
// caller must not use it after a 0. It must be a separate object from the current selection, which
// is deleted on the way.
Boolean kcsData::AreaSelect(kcsSelection* selection) {
    if (!selection) {
        return 0;
    }
    // Corners in any order: the block is found by the top-left cell of the rectangle.
    if (selection->bottom < selection->top) {
        std::swap(selection->bottom, selection->top);
    }
    if (selection->right < selection->left) {
        std::swap(selection->right, selection->left);
    }
    // A rectangle that begins on a cell outside the blocks selects nothing, even if it reaches
    // into one further on. The previous selection survives this refusal, but not the one by
    // NormalizeSelection below.
    const kcsGroup* g = FirstContaining(selection->left, selection->top);
    if (!g) {
        delete selection;
        return 0;
    }
    delete selection_;
    selection_ = nullptr;
    if (!g->NormalizeSelection(selection)) {
        delete selection;
        return 0;
    }
    selection_ = selection;
    return 1;
}

// Moves the selection to the clipboard instead of duplicating it. The sheet then has no current
// selection, so a second Copy straight afterwards answers 0 and leaves the clipboard alone. An
// attribute selection stays where it is and still answers 1.
Boolean kcsData::CopySelection() {
    if (!selection_) {
        return 0;
    }
    if (selection_->kind == SEL_RECORDS || selection_->kind == SEL_TABLE) {
        ReplaceGlobalSelection(selection_);
        selection_ = nullptr;
    }
    return 1;
}

Boolean kcsData::CutSelection() {
    if (!selection_) {
        return 0;
    }
    if (selection_->kind != SEL_RECORDS && selection_->kind != SEL_TABLE) {
        return 1;
    }
    int answer;
    {
        MessageDialog box(KgridInstance());
        answer = box.Show("Cut Confirmation", "Cut Objects From Korva Too?", MB_YESNOCANCEL);
    }
    // Cancel leaves before anything is detached, so the selection and the clipboard are as they
    // were.
    if (answer != IDYES && answer != IDNO) {
        return 0;
    }
    kcsSelection* cut = selection_;
    selection_ = nullptr;
    if (cut->kind == SEL_TABLE) {
        if (kcsGroup* g = GetTableGroup(cut->table)) {
            DeleteGroup(g);
            BuildIndex();
        }
        ReplaceGlobalSelection(cut);
        return 1;
    }
    // The records are copied out first because the Yes branch drops entries from this very
    // selection during the loop. The selection becomes the clipboard before the loop so that
    // KcsForgetRecordEverywhere reaches it. After cutting three records, No leaves three to paste
    // and Yes leaves none.
    const std::vector<KceObject*> records = SelectedRecords(*cut);
    ReplaceGlobalSelection(cut);
    bool removed = false;
    for (KceObject* record : records) {
        if (answer == IDNO) {
            // Deletes through the block, not through DeleteObject, which would also take the
            // record off the clipboard and leave nothing to paste.
            if (FindGroup(record) && FindGroup(record)->Delete(record)) {
                removed = true;
            }
            continue;
        }
        // Out of the document too: every holder in every sheet lets go of the record before
        // it is freed, the sheet clipboard included.
        KcsForgetRecordEverywhere(record);
        removed = true;
        KceDocument* document = GetDocument();
        // The symbol and the table let go of the record before it is deleted, so neither is left
        // pointing at freed memory.
        if (DrawingObject* symbol = record->GetSymbol(); symbol && document) {
            document->RemoveSymbol(symbol);
        }
        if (record->table) {
            record->table->RemoveObject(record);
        }
        delete record;
    }
    if (removed) {
        // The index maps cells to blocks, so it is out of date once a block has lost rows.
        BuildIndex();
    }
    return 1;
}

// The selection remains the caller's and is not changed, so the same clipboard can be pasted
// repeatedly. Each paste of records that are already shown creates further copies in the engine's
// table.
Boolean kcsData::PasteSelection(kcsSelection* selection, WORD column, WORD row) {
    if (!selection) {
        return 0;
    }
    if (selection->kind == SEL_TABLE) {
        if (selection->table && AddTable(selection->table, column, row)) {
            for (KceObject* record : SelectedRecords(*selection)) {
                AddObject(record);
            }
        }
    } else if (selection->kind == SEL_RECORDS) {
        for (KceObject* record : SelectedRecords(*selection)) {
            if (!record->table || !AddTable(record->table, column, row)) {
                continue;
            }
            if (AddObject(record)) {
                continue;
            }
            // Shown already: a copy of the record without a symbol joins block and table.
            auto* copy = static_cast<KceObject*>(record->Copy());
            if (!copy) {
                continue;
            }
            // The original keeps its drawing symbol; the copy must not claim the same one.
            copy->SetSymbol(nullptr);
            {
                // A record's name is unique in its table: the copy takes a generated one.
                const KceObject named(copy->table, nullptr);
                KceCopyName(copy->name, named.name);
            }
            if (!copy->table->AddObject(copy)) {
                delete copy;
                continue;
            }
            // No block took the copy, so the engine's table must give it up before it is freed.
            if (!AddObject(copy)) {
                copy->table->RemoveObject(copy);
                delete copy;
            }
        }
    } else {
        return 1;
    }
    // The order matters: the index is built last, from the blocks' final places.
    ReOrderGroups();
    BuildIndex();
    return 1;
}

void kcsData::AddKorvaSelection(WORD column, WORD row) {
    KceDocument* document = GetDocument();
    if (!document) {
        return;
    }
    const WORD kind = document->GetSelection()->kind;
    if (kind == SELECTION_ONE || kind == SELECTION_SEVERAL || kind == SELECTION_RECORD ||
        kind == SELECTION_FORMULA || kind == SELECTION_LINK) {
        // Both lists are new and deleted here, while the records and formulas in them stay with
        // the document.
        if (KcgList_KcgObjectP* records = document->GetSelectedObjects()) {
            for (KcgListCursor_KcgObjectP c(*records); c.IsValid(); c = c.GetNext()) {
                auto* record = static_cast<KceObject*>(records->GetElement(c));
                if (kcsGroup* g = record ? AddTable(record->table, column, row) : nullptr) {
                    g->AddObject(record);
                }
            }
            delete records;
        }
        if (KcgList_KcgObjectP* formulas = document->GetSelectedFormulas()) {
            for (KcgListCursor_KcgObjectP c(*formulas); c.IsValid(); c = c.GetNext()) {
                // The list carries formula records in KcgObject pointers, so the cast only
                // restores the pointer's real type.
                AddFormulaNormalize(reinterpret_cast<KcsFormula*>(formulas->GetElement(c)), column,
                                    row);
            }
            delete formulas;
        }
    } else if (kind == SELECTION_TABLE) {
        if (kcsGroup* g = AddTable(document->GetSelectedTable(), column, row)) {
            g->AddAllObjects();
        }
    }
    ReOrderGroups();
    BuildIndex();
}

void kcsData::AddAllEngineTables(WORD column, WORD row) {
    KceDocument* document = GetDocument();
    if (!document) {
        return;
    }
    KceTableList& tables = document->GetTableList();
    for (EngineCursor c = tables.GetHeadCursor(); c.IsValid(); c = c.GetNext()) {
        // Every table is offered the same cell; where the blocks end up is left to AddTable and
        // ReOrderGroups.
        if (kcsGroup* g = AddTable(tables.GetElement(c), column, row)) {
            g->AddAllObjects();  // a table shown already is completed, each record once
        }
    }
    ReOrderGroups();
    BuildIndex();
}

// Needs found_ and a valid findCursor_, which both callers check first. A record that has left the
// sheet since the search is passed over without moving the selection.
void kcsData::SelectFound() {
    auto* record = static_cast<KceObject*>(found_->GetElement(*findCursor_));
    if (!IsOwner(record) || !owner_ || !owner_->GetWindow()) {
        return;
    }
    const WORD column = GetColumn(record);
    const WORD row = GetRow(record);
    owner_->GetWindow()->ForceSelect(column, row, column, row);
}

Boolean kcsData::FindObjects() {
    SelectObjectsProc find = GetSelectProc();
    if (!find) {
        return 0;
    }
    auto* list = new KcgList_KcgObjectP;
    if (!list) {
        return 0;
    }
    for (const kcsGroup* g : Groups()) {
        if (g->IsUsableTable()) {
            for (KceObject* record : g->GetTable()->GetObjects()) {
                list->Append(record);
            }
        }
    }
    // Earlier results go before the search runs, so after a cancelled search FindNext answers 0
    // instead of stepping through old matches.
    DropFindResults();
    KcgList_KcgObjectP* results = find(list);
    if (!results) {
        return 0;
    }
    // Only records the sheet shows can be selected: the others are left out of the results.
    for (KcgListCursor_KcgObjectP c(*results); c.IsValid();) {
        // The successor is fetched first because Remove ends the entry that c stands on.
        KcgListCursor_KcgObjectP next = c.GetNext();
        if (!IsOwner(static_cast<KceObject*>(results->GetElement(c)))) {
            results->Remove(c);
        }
        c = next;
    }
    if (results->GetLength() == 0) {
        delete results;
        return 0;
    }
    found_ = results;
    // The cursor walks found_ itself and starts at its first entry, so the two must be dropped
    // together.
    findCursor_ = new KcgListCursor_KcgObjectP(*found_);
    if (!findCursor_) {
        DropFindResults();
        return 0;
    }
    SelectFound();
    return 1;
}

Boolean kcsData::FindNext() {
    if (!found_ || !findCursor_) {
        return 0;
    }
    // Past the last result the search starts again at the first: with three results the selection
    // goes 1, 2, 3, 1.
    KcgListCursor_KcgObjectP next = findCursor_->GetNext();
    *findCursor_ = next.IsValid() ? next : KcgListCursor_KcgObjectP(*found_);
    // Still invalid after starting over means that the list is empty, as when every found record
    // has since been deleted.
    if (!findCursor_->IsValid()) {
        return 0;
    }
    SelectFound();
    return 1;
}

Boolean kcsData::InsertRow(WORD column, WORD row) {
    for (kcsGroup* g : Groups()) {
        // A block that contains the cell but refuses the row does not end the search; the first
        // one that accepts does.
        if (g->Contains(column, row) && g->InsertRow(row)) {
            ReOrderGroups();
            BuildIndex();
            return 1;
        }
    }
    return 0;
}

Boolean kcsData::ReturnObjectsToKorva() {
    KceDocument* document = GetDocument();
    for (const kcsGroup* g : Groups()) {
        if (g->IsUsableTable()) {
            g->GetTable()->ReturnObjectsToKorva(document);
        }
    }
    return 1;
}

short DataMenuHandler(kcsData* model, short command, WORD column, WORD row) {
    if (!model) {
        return 0;
    }
    switch (command) {
        case 104:
            return model->CopySelection();
        case 105:
            return model->CutSelection();
        case 107:
            // The clipboard is shared by the sheets, so records copied in one can be pasted into
            // another.
            return model->PasteSelection(kcsData::GlobalSelection, column, row);
        case 109:
            model->AddKorvaSelection(column, row);
            return 1;
        case 110:
            model->AddAllEngineTables(column, row);
            return 1;
        case 113:
            return model->FindObjects();
        case 114:
            return model->FindNext();
        case 115: {
            // On a table's block the command modifies that table and answers 1 whatever the
            // call-back returns. Elsewhere it defines a new table, and a null answer, from a
            // cancelled definition or a call-back not installed, gives 0.
            if (KceTable* table = model->FindTable(column, row)) {
                CallSheetFunc(2, table);
                return 1;
            }
            auto* table = static_cast<KceTable*>(CallSheetFunc(1, nullptr));
            return table && model->AddTableNormalize(table, column, row) ? 1 : 0;
        }
        case 116: {
            // Same choice as for tables: modify the formula under the cell, or define one and
            // place it there.
            if (KcsFormula* formula = model->FindFormula(column, row)) {
                CallSheetFunc(4, formula);
                return 1;
            }
            auto* formula = static_cast<KcsFormula*>(CallSheetFunc(3, nullptr));
            return formula && model->AddFormulaNormalize(formula, column, row) ? 1 : 0;
        }
        case 117:
            return model->InsertRow(column, row);
        case 120:
            return model->ReturnObjectsToKorva();
        default:
            return 0;  // Clear and Insert Columns do nothing
    }
}
