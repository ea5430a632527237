#include "data/symbols.h"

#include <cstdio>
#include <cstring>

#include "app/adapter.h"
#include "app/frame.h"
#include "app/memory.h"
#include "app/shell.h"
#include "app/status.h"
#include "draw/geometry.h"
#include "draw/groups.h"
#include "draw/selection.h"
#include "draw/transform.h"

namespace {

bool IsGroupLike(BYTE kind) {
    return kind == KIND_GROUP || kind == KIND_CLOSED_PATH || kind == KIND_OPEN_PATH;
}

template <class Visit>
void ForEachMember(const DrawingObject& group, Visit&& visit) {
    const ObjectList* members = GroupChildList(group);
    if (!members) {
        return;
    }
    DrawingObject* member = members->first;
    for (WORD i = 0; i < members->count && member; ++i, member = member->next) {
        visit(*member);
    }
}

// The name at the start of a formula symbol's formula record; empty when it has none.
std::string FormulaName(const DrawingObject& symbol) {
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

bool ContainsSymbolKind(const DrawingObject* object, bool tables, bool formulas, bool links) {
    if (!object) {
        return false;
    }
    if ((object->kind == KIND_RECORD_SYMBOL && tables) ||
        (object->kind == KIND_FORMULA_SYMBOL && formulas) ||
        (object->kind == KIND_LINK_SYMBOL && links)) {
        return true;
    }
    if (!IsGroupLike(object->kind)) {
        return false;
    }
    bool found = false;
    ForEachMember(*object, [&](const DrawingObject& member) {
        found = found || ContainsSymbolKind(&member, tables, formulas, links);
    });
    return found;
}

void CollectSymbolRects(const DrawingObject& object, std::vector<RECT>& rects) {
    if (object.kind == KIND_RECORD_SYMBOL) {
        RECT r;
        RotatedObjectBounds(object, r);
        rects.push_back(r);
    } else if (IsGroupLike(object.kind)) {
        ForEachMember(object,
                      [&](const DrawingObject& member) { CollectSymbolRects(member, rects); });
    }
}

void SyncSymbolRecords(DrawingObject& object, int code, std::span<const RECT> rects,
                       std::size_t& index) {
    KceDocument* document = GetCurrentDocument();
    if (!document) {
        return;
    }
    if (IsGroupLike(object.kind)) {
        ForEachMember(
            object, [&](DrawingObject& member) { SyncSymbolRecords(member, code, rects, index); });
        return;
    }
    if (object.kind == KIND_RECORD_SYMBOL) {
        KceObject* record = object.area.record.record;
        if (code == SYMBOL_MOVED || code == SYMBOL_COPIED) {
            const RECT* before = index < rects.size() ? &rects[index] : nullptr;
            ++index;
            if (record) {
                document->SymbolGeometryChanged(record->table, record, &object, before);
            }
        } else if (record && code >= SYMBOL_RESTORED && code < SYMBOL_DELETED) {
            document->ObjectRestored(record);
        } else if (record && code == SYMBOL_DELETED) {
            document->ObjectDeleted(record);
        }
    } else if (object.kind == KIND_FORMULA_SYMBOL) {
        const std::string name = FormulaName(object);
        if (code >= SYMBOL_RESTORED && code < SYMBOL_DELETED) {
            document->FormulaSymbolChanged(name.c_str());
        } else if (code == SYMBOL_DELETED) {
            document->FormulaSymbolDeleted(name.c_str());
        }
    }
}

int GetSymbolData(const DrawingObject& symbol, SymbolData& data) {
    data.record = symbol.kind == KIND_RECORD_SYMBOL ? symbol.area.record.record : nullptr;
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
    const double size = SymbolExtentInUnits(symbol, which != -2);
    char printed[64];
    std::snprintf(printed, sizeof printed, "%.2f %s", size, Dimensions.unitName);
    text = printed;
    return 0;
}
