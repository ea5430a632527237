/*
 * Finds the data symbols in drawing objects and carries drawing edits over to the data engine. An
 * edit that moves symbols works in two steps: CollectSymbolRects records the rectangles
 * beforehand, and SyncSymbolRecords walks the same tree afterwards and pairs each record symbol
 * with its old rectangle by position in the list. The pairing holds only while both walks meet the
 * record symbols in the same order. The remaining functions read a symbol's record, field buffer
 * and measured size without changing them.
 */
#include "data/symbols.h"

#include <cstdio>
#include <cstring>

#include "app/adapter.h"
#include "app/frame.h"
#include "app/memory.h"
#include "app/objectwalk.h"
#include "app/shell.h"
#include "app/status.h"
#include "draw/geometry.h"
#include "draw/groups.h"
#include "draw/selection.h"
#include "draw/transform.h"

namespace {

// The name at the start of a formula symbol's formula record; empty when it has none.
std::string FormulaName(const DrawingObject& symbol) {
    // The name is copied out while the block is locked, and the length search stops at the block's
    // size or KCE_NAME_SIZE, whichever is smaller, so a name without a terminator does not run
    // past the block.
    const HGLOBAL block = symbol.area.formula.formula;
    if (!block) {
        return {};
    }
    MemLockGuard lock(block);
    if (!lock) {
        return {};
    }
    const std::size_t size = std::min<std::size_t>(GlobalSize(block), KCE_NAME_SIZE);
    return std::string(lock.get<const char>(), strnlen(lock.get<const char>(), size));
}

}  // namespace

bool SelectionHasSymbols() {
    switch (GetSelectionKind()) {
        // A single object may be a group, so its whole tree is searched; the record, formula and
        // link selection kinds need no search.
        case SELECTION_ONE:
            return HoldsDataSymbols(GetFirstSelected());
        case SELECTION_SEVERAL: {
            const SelectionList* selection = GetSelection();
            RECT all{}, symbols{};
            return selection && SelectionBounds(*selection, all, symbols) != 0;
        }
        case SELECTION_RECORD:
        case SELECTION_FORMULA:
        case SELECTION_LINK:
            return true;
        default:
            return false;
    }
}

// A null object gives false, and so do three false flags.
bool ContainsSymbolKind(const DrawingObject* object, bool tables, bool formulas, bool links) {
    return object && AnyInGroupTree(*object, [&](const DrawingObject& o) {
               return (o.kind == KIND_RECORD_SYMBOL && tables) ||
                      (o.kind == KIND_FORMULA_SYMBOL && formulas) ||
                      (o.kind == KIND_LINK_SYMBOL && links);
           });
}

void CollectSymbolRects(const DrawingObject& object, std::vector<RECT>& rects) {
    ForEachInGroupTree(object, [&rects](const DrawingObject& o) {
        if (o.kind == KIND_RECORD_SYMBOL) {
            RECT r;
            // One rectangle is stored per record symbol, even if it has no record, because
            // SyncSymbolRecords counts the same way.
            RotatedObjectBounds(o, r);
            rects.push_back(r);
        }
    });
}

void SyncSymbolRecords(DrawingObject& object, int code, std::span<const RECT> rects,
                       std::size_t& index) {
    KceDocument* document = GetCurrentDocument();
    if (!document) {
        return;
    }
    ForEachInGroupTree(object, [&](DrawingObject& o) {
        if (o.kind == KIND_RECORD_SYMBOL) {
            KceObject* record = o.area.record.record;
            if (code == SYMBOL_MOVED || code == SYMBOL_COPIED) {
                const RECT* before = index < rects.size() ? &rects[index] : nullptr;
                // The index advances even for a symbol without a record, or later symbols would
                // get the wrong rectangle. Example: of three symbols the second has no record; the
                // index still goes 0, 1, 2, and the third receives rects[2]. As the caller owns
                // the index, one list can serve several trees in a row.
                ++index;
                if (record) {
                    document->SymbolGeometryChanged(record->table, record, &o, before);
                }
            } else if (record && code >= SYMBOL_RESTORED && code < SYMBOL_DELETED) {
                document->ObjectRestored(record);
            } else if (record && code == SYMBOL_DELETED) {
                document->ObjectDeleted(record);
            }
        } else if (o.kind == KIND_FORMULA_SYMBOL) {
            const std::string name = FormulaName(o);
            // Moves and copies send nothing for a formula symbol; it is reported by name when
            // restored or deleted.
            if (code >= SYMBOL_RESTORED && code < SYMBOL_DELETED) {
                document->FormulaSymbolChanged(name.c_str());
            } else if (code == SYMBOL_DELETED) {
                document->FormulaSymbolDeleted(name.c_str());
            }
        }
    });
}

int GetSymbolData(const DrawingObject& symbol, SymbolData& data) {
    data.record = symbol.kind == KIND_RECORD_SYMBOL ? symbol.area.record.record : nullptr;
    // The record and the rectangle are set before the test, so a caller has them even when the
    // result is 1.
    GetObjectRect(symbol, data.rect);
    if (!data.record || data.record->state != RECORD_SHOWN || !data.record->table) {
        return 1;
    }
    data.fields = data.record->fieldBuffer;
    data.display = data.record->table->displayRecord;
    return 0;
}

double SymbolExtentInUnits(const DrawingObject& symbol, bool alongX) {
    const int length =
        alongX ? symbol.rect.right - symbol.rect.left : symbol.rect.bottom - symbol.rect.top;
    // The length comes from the symbol's own rectangle, without the rotation of its ancestors. An
    // empty window handle is passed when there is no Wnd.
    return DeviceToUnits(Wnd ? Wnd->canvasWindow : HWND{}, length, alongX);
}

int GetSymbolPseudoColumn(const DrawingObject& symbol, int which, std::string& text) {
    text.clear();
    const KceObject* record =
        symbol.kind == KIND_RECORD_SYMBOL ? symbol.area.record.record : nullptr;
    if (!record) {
        return 1;
    }
    if (which == -1) {
        text = record->name;
        return 0;
    }
    // Only -2 turns alongX off and measures the height. Example: an extent of 2.5 with a unit
    // named cm prints as "2.50 cm".
    const double size = SymbolExtentInUnits(symbol, which != -2);
    char printed[64];
    std::snprintf(printed, sizeof printed, "%.2f %s", size, Dimensions.unitName);
    text = printed;
    return 0;
}
