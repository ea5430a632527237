// The library's entry points, its module, the registration of its persistent classes, and the
// sheet object that ties a model to its window and to the document's changes.
#include <kbase/objectstream.h>
#include <kgrid/window.h>
#include <win16/resource.h>

#include <cstring>

#include "internal.h"

// Ties the sheet's model to its window and to the document's changes, and hooks sheets into the
// document's file. A static object registers the classes and hooks at load time. A sheet is made
// by KfsNewSheet or read back through ReopenSheet, and both ways lead to Reopen, which opens the
// window and installs the listeners. Changes then alter the model and set KcsRedrawPending, and
// the idle handler paints. Once open, the sheet lives until CloseGUI deletes it.
extern const win16::ResourceTable kgrid_resources;

namespace {

const char kSheetClass[] = "KcsSpreadSheet";

SheetFuncsProc sheetFuncs = nullptr;
SelectObjectsProc selectProc = nullptr;

template <class T>
KcgPersistent* Make() {
    return new T;
}

// The sheets of a document, for its file, and those read back, shown again.
KcgList_KcgObjectP* CollectSheets(KceDocument* document) {
    auto* sheets = new KcgList_KcgObjectP;
    if (sheets) {
        for (KcsSpreadSheet* sheet : KcsSheetsOf(document)) {
            sheets->Append(sheet);
        }
    }
    return sheets;
}

// Compares characters, unlike IsA, because the name handed in need not be GetType's own pointer. A
// further class stored inside a sheet would need a place both here and in Registration.
bool AdmitsSheetClass(const char* name) {
    for (const char* ours : {KcsSpreadSheet::GetType(), kcsData::GetType(), kcsGroup::GetType(),
                             kcsTable::GetType()}) {
        if (std::strcmp(name, ours) == 0) {
            return true;
        }
    }
    return false;
}

// Takes over the object read: it is deleted if it is not a sheet or if its window cannot be
// opened. Otherwise it lives on until CloseGUI.
void ReopenSheet(KceDocument* document, KcgPersistent* read) {
    if (!read->IsA(KcsSpreadSheet::GetType())) {
        delete read;
        return;
    }
    auto* sheet = static_cast<KcsSpreadSheet*>(read);
    if (!sheet->Reopen(document->GetMainKorva())) {
        delete sheet;
    }
}

struct Registration {
    Registration() {
        KceSheetHooks hooks;
        hooks.collect = CollectSheets;
        hooks.admits = AdmitsSheetClass;
        hooks.reopen = ReopenSheet;
        KceSetSheetHooks(hooks);
        KfgRegister(KcsSpreadSheet::GetType(), Make<KcsSpreadSheet>);
        KfgRegister(kcsGroup::GetType(), Make<kcsGroup>);
        kcsData::GlobalSelection = nullptr;
        KfgRegister(kcsData::GetType(), Make<kcsData>);
        KfgRegister(kcsTable::GetType(), Make<kcsTable>);
    }
};
// Constructing this object does the registration during static initialization, so no start-up call
// is needed.
const Registration registration;

}  // namespace

// Set by the change handler and cleared by the idle handler, so a run of changes costs one redraw
// instead of one for each change.
WORD KcsRedrawPending = 0;

HINSTANCE KgridInstance() {
    // Registered once, on the first call; the resource test below runs on every call.
    static const HINSTANCE instance = win16::RegisterModule("KGRID.DLL");
    // Attached again when a test's reset of the layer let them go.
    if (instance && !FindResource(instance, "ROWCOL", RT_DIALOG)) {
        AttachResources(instance, kgrid_resources);
    }
    return instance;
}

extern "C" {

// The constructor already tries to open the window, so a null GetWindow means it failed. A sheet
// returned from here is deleted by CloseGUI, not by the caller.
KcsSpreadSheet* KfsNewSheet(KceDocument* document) {
    if (!document) {
        return nullptr;
    }
    auto* sheet = new KcsSpreadSheet(document->GetMainKorva());
    if (sheet && !sheet->GetWindow()) {
        delete sheet;  // no window to own it
        return nullptr;
    }
    return sheet;
}

void KfsSetSelectProcAddr(SelectObjectsProc procedure) {
    selectProc = procedure;
}

WORD KFSSETSHEETFUNCS(SheetFuncsProc callback) {
    sheetFuncs = callback;
    return 1;
}

}  // extern "C"

// Null when no callback has been set, so callers must be ready for no answer.
void* CallSheetFunc(short code, void* data) {
    return sheetFuncs ? sheetFuncs(code, data) : nullptr;
}

SelectObjectsProc GetSelectProc() {
    return selectProc;
}

// The sheet ---------------------------------------------------------------------------------

const char* KcsSpreadSheet::GetType() {
    return kSheetClass;
}

Boolean KcsSpreadSheet::IsA(const char* type) const {
    return type == GetType() || KcgPersistent::IsA(type);
}

// Used by Make for sheets read from a stream; such a sheet has no window or listeners until
// Reopen.
KcsSpreadSheet::KcsSpreadSheet() noexcept = default;

KcsSpreadSheet::KcsSpreadSheet(MainKorvaPart* application)
    : model_(application, this), application_(application) {
    if (Reopen(application)) {
        AddKorvaSelection();
    }
}

// Serves both new sheets and those read back. The model is attached even when false is returned,
// which happens without an application, with a window already open, or when the window cannot be
// made.
bool KcsSpreadSheet::Reopen(MainKorvaPart* application) {
    application_ = application;
    model_.Attach(application, this);
    if (!application || window_) {
        return false;
    }
    window_ = new SpreadSheet(application, 10, 10, 300, 200, this);
    if (window_ && !window_->GetHandle()) {
        SpreadSheet* failed = window_;
        // Cleared before the window is torn down, so that the sheet no longer points to it while
        // its destructor runs.
        window_ = nullptr;
        failed->~SpreadSheet();  // not through CloseGUI: the caller still holds this sheet
        KcgObject::operator delete(failed);
        return false;
    }
    if (!window_) {
        return false;
    }
    InstallListeners(true);
    Redraw();
    return true;
}

// The listeners carry this sheet as their context, so they have to go before it does.
KcsSpreadSheet::~KcsSpreadSheet() {
    InstallListeners(false);
}

// Removes the old pair first, so a repeated call does not leave two sets listening. Switched off,
// or without a document, both pointers end up null.
void KcsSpreadSheet::InstallListeners(bool on) {
    delete changeListener_;
    changeListener_ = nullptr;
    delete idleListener_;
    idleListener_ = nullptr;
    if (!on || !application_ || !application_->GetDocument()) {
        return;
    }
    ChangeNotifier* notifier = application_->GetDocument()->GetNotifier();
    changeListener_ = new ChangeListener(notifier, ChangeHandler, CHANGE_MASK_ALL, this);
    idleListener_ = new IdleListener(notifier, IdleHandler, this);
}

// context is the sheet passed when the listener was made. Deleted tables, records and formulas are
// taken out of the model here, so that blocks do not go on pointing to them. Most branches just
// ask for a redraw; DeleteTable paints at once.
void KcsSpreadSheet::ChangeHandler(const KcgChangeIds& change, void* context, void*) {
    auto* sheet = static_cast<KcsSpreadSheet*>(context);
    kcsData& model = sheet->model_;
    switch (change.changeClass) {
        case CHANGE_TABLE:
            if (change.operation == CHANGE_CHANGED) {
                KcsRedrawPending = 1;
            } else if (change.operation == CHANGE_DELETED) {
                sheet->DeleteTable(change.table);
            }
            break;
        case CHANGE_TABLE_CONTENTS:
            if (change.operation == CHANGE_ADDED || change.operation == CHANGE_DELETED) {
                // The redraw is asked for only if the model reports that it rethought this table.
                if (model.RethinkTable(change.table)) {
                    KcsRedrawPending = 1;
                }
            } else if (change.operation == CHANGE_CHANGED) {
                KcsRedrawPending = 1;
            }
            break;
        case CHANGE_RECORD:
            if (change.operation == CHANGE_CHANGED) {
                KcsRedrawPending = 1;
            } else if (change.operation == CHANGE_DELETED && change.record) {
                if (model.DeleteObject(change.record)) {
                    KcsRedrawPending = 1;  // the deletion shows without waiting for a paint
                }
            }
            break;
        case CHANGE_FORMULA:
            if (change.operation == CHANGE_CHANGED) {
                KcsRedrawPending = 1;
            } else if (change.operation == CHANGE_DELETED) {
                if (model.DeleteFormula(reinterpret_cast<const KcsFormula*>(change.formula))) {
                    KcsRedrawPending = 1;
                }
            }
            break;
        default:
            break;
    }
}

void KcsSpreadSheet::IdleHandler(void* context, void*) {
    if (KcsRedrawPending == 1) {
        static_cast<KcsSpreadSheet*>(context)->Redraw();
        // Cleared after the drawing, so a request raised by the redraw itself does not start
        // another round.
        KcsRedrawPending = 0;
    }
}

// Without a window the cursor counts as being in column 1, and likewise in row 1.
WORD KcsSpreadSheet::CursorColumn() const {
    return window_ ? WORD(window_->GetCursorColumn()) : 1;
}

WORD KcsSpreadSheet::CursorRow() const {
    return window_ ? WORD(window_->GetCursorRow()) : 1;
}

void KcsSpreadSheet::AddKorvaSelection() {
    model_.AddKorvaSelection(CursorColumn(), CursorRow());
    Redraw();
}

void KcsSpreadSheet::AddAllEngineTables() {
    model_.AddAllEngineTables(CursorColumn(), CursorRow());
    Redraw();
}

// Refuses a table the sheet already shows. Unlike AddTableNormalize it does not redraw, so the
// caller has to; AddFormula and AddFormulaNormalize differ in the same way.
Boolean KcsSpreadSheet::AddTable(KceTable* table) {
    if (model_.IsOwner(table)) {
        return 0;
    }
    return model_.AddTable(table, CursorColumn(), CursorRow()) ? 1 : 0;
}

Boolean KcsSpreadSheet::AddTableNormalize(KceTable* table) {
    if (model_.IsOwner(table) || !model_.AddTableNormalize(table, CursorColumn(), CursorRow())) {
        return 0;
    }
    Redraw();
    return 1;
}

Boolean KcsSpreadSheet::DeleteTable(KceTable* table) {
    if (!model_.IsOwner(table)) {
        return 0;
    }
    const Boolean removed = model_.DeleteTable(table);
    if (removed) {
        Redraw();
    }
    return removed;
}

Boolean KcsSpreadSheet::AddFormula(KcsFormula* formula) {
    if (model_.IsOwner(formula)) {
        return 0;
    }
    return model_.AddFormula(formula, CursorColumn(), CursorRow()) ? 1 : 0;
}

Boolean KcsSpreadSheet::AddFormulaNormalize(KcsFormula* formula) {
    if (model_.IsOwner(formula) ||
        !model_.AddFormulaNormalize(formula, CursorColumn(), CursorRow())) {
        return 0;
    }
    Redraw();
    return 1;
}

Boolean KcsSpreadSheet::CenterOn(const KcsFormula* formula) {
    const kcsGroup* g = model_.GetFormulaGroup(formula);
    if (!g || !window_) {
        return 0;
    }
    return window_->CenterOn(short(g->originColumn), short(g->originRow));
}

// 0 when the record is not on this sheet or there is no window to scroll.
Boolean KcsSpreadSheet::CenterOn(const KceObject* record) {
    if (!model_.IsOwner(record) || !window_) {
        return 0;
    }
    return window_->CenterOn(short(model_.GetColumn(record)), short(model_.GetRow(record)));
}

Boolean KcsSpreadSheet::CenterOn(const KceTable* table) {
    if (!model_.IsOwner(table) || !window_) {
        return 0;
    }
    return window_->CenterOn(short(model_.GetColumn(table)), short(model_.GetRow(table)));
}

Boolean KcsSpreadSheet::CenterOn(WORD column, WORD row) {
    return window_ ? window_->CenterOn(short(column), short(row)) : 0;
}

// Paints only if the model took the text; a refused entry leaves the window as it was.
Boolean KcsSpreadSheet::SetCell(WORD column, WORD row, const char* text) {
    const Boolean result = model_.SetCellChar(text, column, row);
    if (result) {
        Redraw();
    }
    return result;
}

Boolean KcsSpreadSheet::Redraw() {
    return window_ ? window_->Redraw() : 0;
}

Boolean KcsSpreadSheet::Iconify() {
    return window_ ? window_->Iconify() : 0;
}

Boolean KcsSpreadSheet::Resize(short width, short height) {
    return window_ ? window_->Resize(width, height) : 0;
}

Boolean KcsSpreadSheet::MoveTo(short x, short y) {
    return window_ ? window_->MoveTo(x, y) : 0;
}

// window_ is cleared first because the window is on its way out. The sheet must come from new, and
// nothing may use it after this call.
void KcsSpreadSheet::CloseGUI() {
    window_ = nullptr;
    delete this;
}

// The model, then the application object.
Boolean KcsSpreadSheet::Write(KcgObjectWriter& writer) const {
    writer.WriteObj(&model_, 1);
    // The null keeps a place in the stream that Read has to consume, so the two must change
    // together.
    writer.WriteObj(nullptr, 1);  // the application object is the program's, never written
    return 1;
}

Boolean KcsSpreadSheet::Read(KcgObjectReader& reader, DWORD /*version*/) {
    // Filled in place, since model_ is a member and not a separate object. The window is not
    // opened here; that is left to Reopen.
    reader.ReadObj(&model_);
    delete reader.ReadObj(nullptr);  // the place of the application object
    return 1;
}
