/*
 * Binds formula symbols to the record symbols or the rectangle they work on. The selection is
 * flattened into a list of symbol pointers, which is copied into a global memory block owned by
 * the formula's record; reading turns that block back into a vector. The dialog finds its formula
 * by name and hands it to the same attaching function, while the area functions set the rectangle
 * and its show flag and repaint the canvas. Access to the record goes through a FormulaLock, and a
 * lock that tests false ends the work or skips the part that needs the record.
 */
#include "data/attach.h"

#include <algorithm>
#include <cstring>

#include "app/adapter.h"
#include "app/canvas.h"
#include "app/datacmd.h"
#include "app/document.h"
#include "app/objectwalk.h"
#include "app/shell.h"
#include "app/view.h"
#include "data/blocks.h"
#include "data/formularecord.h"
#include "resources/korva_ids.h"

namespace {

bool Wanted(const DrawingObject& object, int kinds) {
    return (object.kind == KIND_RECORD_SYMBOL && (kinds & COLLECT_RECORDS)) ||
           (object.kind == KIND_FORMULA_SYMBOL && (kinds & COLLECT_FORMULAS));
}

// Walks depth first, so members come out at their group's place. A wanted object ends its branch,
// and levels beyond 256 are ignored, which bounds the recursion.
void Collect(DrawingObject* object, int kinds, std::vector<DrawingObject*>& out, int depth) {
    if (!object || depth > 256) {
        return;
    }
    if (Wanted(*object, kinds)) {
        out.push_back(object);
        return;
    }
    if (IsGroupOrPath(object->kind)) {
        ForEachInList(*object->Members(),
                      [&](DrawingObject& m) { Collect(&m, kinds, out, depth + 1); });
    }
}

}  // namespace

std::vector<DrawingObject*> CollectSelectedSymbols(int kinds) {
    std::vector<DrawingObject*> out;
    const SelectionList* selection = GetSelection();
    if (!selection) {
        return out;
    }
    for (KcgListCursor_KcgObjectP c(*selection); c.IsValid(); c = c.GetNext()) {
        Collect(SelectionElementAt(c), kinds, out, 0);
    }
    return out;
}

void AttachSelectionToFormula(DrawingObject* formula) {
    const SelectionList* selection = GetSelection();
    FormulaLock record(formula);
    if (!record || !selection || selection->GetLength() == 0) {
        return;
    }
    // The old block is freed and both fields are cleared before anything can return early, so the
    // record never keeps a handle to freed memory. A selection without record symbols therefore
    // leaves the formula with no attachment.
    FreeBlock(record->attached);
    record->attached = HGLOBAL{};
    record->attachedCount = 0;
    const std::vector<DrawingObject*> symbols = CollectSelectedSymbols(COLLECT_RECORDS);
    // The count is stored in a WORD: 65535 symbols still fit, while 65536 would be stored as 0.
    if (symbols.empty() || symbols.size() > 0xFFFF) {
        return;
    }
    HGLOBAL block = NewBlock(DWORD(symbols.size() * sizeof(DrawingObject*)));
    if (!block) {
        return;
    }
    {
        // The inner scope releases the lock before the record takes over the handle.
        MemLockGuard lock(block);
        std::memcpy(lock.get<DrawingObject*>(), symbols.data(),
                    symbols.size() * sizeof(DrawingObject*));
    }
    record->attached = block;
    record->attachedCount = WORD(symbols.size());
    // The compiled pair is bound to the old attachment; the next evaluation binds it anew.
    if (record->compiledFormula) {
        DropCompiled(*record);
    }
}

std::vector<DrawingObject*> AttachedSymbols(const DrawingObject* formula) {
    std::vector<DrawingObject*> out;
    FormulaLock record(formula);
    if (!record || !record->attached) {
        return out;
    }
    MemLockGuard lock(record->attached);
    auto* const* entries = lock.get<DrawingObject* const>();
    if (!entries) {
        return out;
    }
    // The stored count is capped by what the block can hold: a count of 5 with room for 3 pointers
    // reads 3. The count is still needed, because GlobalSize may report more than was asked for.
    const std::size_t room = GlobalSize(record->attached) / sizeof(DrawingObject*);
    out.assign(entries, entries + std::min<std::size_t>(record->attachedCount, room));
    return out;
}

// The list box is optional; without one the formulas are just counted. The entries are plain
// names, which the dialog later uses to find the formula again.
int CountAttachedFormulas(HWND listBox) {
    if (!CurrentDocument) {
        return 0;
    }
    int count = 0;
    const KcgList_KcgObjectP& formulas = *CurrentDocument->GetFormulaList();
    for (KcgListCursor_KcgObjectP c(formulas); c.IsValid(); c = c.GetNext()) {
        const auto* symbol = static_cast<const DrawingObject*>(formulas.GetElement(c));
        if (ReadFormulaScope(symbol) != SCOPE_ATTACHED) {
            continue;
        }
        ++count;
        if (listBox) {
            SendMessage(listBox, LB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>(FormulaNameOf(symbol).c_str()));
        }
    }
    return count;
}

BOOL KRV_ATTOBJ_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG: {
            const HWND list = GetDlgItem(dialog, IDC_ATTRIBUTE_LIST);
            CountAttachedFormulas(list);
            // With an empty list this selects nothing, LB_GETCURSEL then gives LB_ERR, and OK
            // simply closes the dialog.
            SendMessage(list, LB_SETCURSEL, 0, 0);
            return 1;
        }
        case WM_COMMAND:
            if (wParam == IDOK) {
                const HWND list = GetDlgItem(dialog, IDC_ATTRIBUTE_LIST);
                const LRESULT index = SendMessage(list, LB_GETCURSEL, 0, 0);
                if (index != LB_ERR) {
                    char name[FORMULA_NAME_SIZE + 1] = {};
                    // LB_GETTEXT takes no buffer size, so the length is asked first. It must be
                    // below the buffer size to leave room for the terminating null.
                    if (SendMessage(list, LB_GETTEXTLEN, WPARAM(index), 0) < LRESULT(sizeof name)) {
                        SendMessage(list, LB_GETTEXT, WPARAM(index), reinterpret_cast<LPARAM>(name));
                    }
                    if (DrawingObject* formula = FindFormulaByName(name)) {
                        AttachSelectionToFormula(formula);
                        CurrentDocument->FormulaDefined(FormulaNameOf(formula).c_str());
                        SetModified();
                    }
                }
                EndDialog(dialog, 0);
                return 1;
            }
            if (wParam == IDCANCEL) {
                EndDialog(dialog, 0);
                return 1;
            }
            return 0;
        default:
            return 0;
    }
}

void ShowAttachedObjects() {
    DrawingObject* first = GetFirstSelected();
    // The kind is tested first, so the scope is read just for a formula selection.
    if (GetSelectionKind() != SELECTION_FORMULA || ReadFormulaScope(first) != SCOPE_ATTACHED) {
        return;
    }
    SelectAttachedObjects(AttachedSymbols(first));
}

namespace {

RECT AreaOf(const FormulaRecord& record) {
    return RECT{record.area[0], record.area[1], record.area[2], record.area[3]};
}

}  // namespace

void ToggleShowArea() {
    DrawingObject* first = GetFirstSelected();
    if (GetSelectionKind() != SELECTION_FORMULA || !IsFormulaSymbol(first)) {
        return;
    }
    // The flag lives in the symbol, not in the record, so it switches even when there is no record
    // or canvas window to repaint for.
    first->area.formula.showArea = first->area.formula.showArea ? 0 : 1;
    FormulaLock record(first);
    if (record && Wnd && Wnd->canvasWindow) {
        RECT area = AreaOf(*record);
        InflateRect(&area, 2, 2);
        InvalidateLogicalRect(Wnd->canvasWindow, area);
    }
}

void FinishAttachArea(HWND canvas, POINT press, POINT release) {
    DrawingObject* first = GetFirstSelected();
    FormulaLock record(first);
    if (!record) {
        return;
    }
    // Must be read before the area is overwritten. It stays empty when the area was not shown, and
    // UnionRect ignores an empty rectangle, so then just the new area is repainted.
    RECT old = first->area.formula.showArea ? AreaOf(*record) : RECT{};
    // Sorts the drag into upper left and lower right: a press at (50, 80) and a release at (20,
    // 90) give (20, 80) and (50, 90).
    POINT corners[2] = {{std::int16_t(std::min(press.x, release.x)),
                         std::int16_t(std::min(press.y, release.y))},
                        {std::int16_t(std::max(press.x, release.x)),
                         std::int16_t(std::max(press.y, release.y))}};
    {
        // The canvas DC is needed just for its mapping from device to logical units and is given
        // up right after the conversion.
        CanvasDC dc;
        DPtoLP(dc, corners, 2);
    }
    record->area[0] = std::int16_t(corners[0].x);
    record->area[1] = std::int16_t(corners[0].y);
    record->area[2] = std::int16_t(corners[1].x);
    record->area[3] = std::int16_t(corners[1].y);
    first->area.formula.showArea = 1;
    // The engine binds the area again on the next evaluation.
    DropCompiled(*record);
    RECT all;
    const RECT now = AreaOf(*record);
    UnionRect(&all, &old, &now);
    InflateRect(&all, 2, 2);
    InvalidateLogicalRect(canvas, all);
}
