// Data a DDE server sends, of arbitrary bytes: its BIFF records stored into a record whose table
// has a field of every type, and the same bytes read as a record's link items; never a crash, a
// write outside a field or a leak.
#include <kstore/kstore.h>
#include <win16/kernel_testing.h>
#include <win16/testing.h>
#include <win16/testing_dialogs.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "app/memory.h"
#include "data/tables.h"
#include "exchange/ddeitems.h"

namespace {

struct Sheet {
    KceTable* firstTable = nullptr;
    KceTable* currentTable = nullptr;
    ObjectList drawing;
    DimensionRecord dimensions;
    RulerGridSettings rulers;
    KceDocument* document = nullptr;
    KceTable* table = nullptr;
    KceObject* record = nullptr;

    Sheet() {
        document = new KceDocument(&firstTable, &currentTable, &drawing, &dimensions, &rulers);
        table = NewTable(document, "Cells");
        const struct {
            const char* name;
            char type;
            int width, decimals;
        } attributes[] = {{"C", 'C', 7, 0}, {"N", 'N', 9, 2}, {"M", 'N', 5, 0},
                          {"D", 'D', 8, 0}, {"L", 'L', 1, 0}, {"T", 'T', 8, 0}};
        for (const auto& a : attributes)
            AddAttribute(HWND(), table, a.name, a.type, 'C', "", a.width, a.decimals);
        record = CreateRecord(table, nullptr, RECORD_SHOWN, "R", nullptr, true);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Sheet* sheet = [] {
        win16::testing::ResetKernel();
        win16::testing::ResetDesktop(640, 480);
        MemFree(MemAlloc(GHND, 1));  // the program's memory reserve, made on its first block
        return new Sheet;
    }();
    const std::size_t blocks = win16::testing::LiveGlobalBlocks();
    const std::size_t bufferSize = GlobalSize(sheet->record->fieldBuffer);
    // The first byte picks along a row or a column; the map covers columns (or rows) 0 to 7.
    DdeLinkItem item{0, DDE_KIND_BIFF, WORD(size ? data[0] & 1 : 0), 0, {}};
    for (WORD i = 0; i < 8; ++i)
        item.map.push_back({i, WORD(i % 6)});
    std::span<const BYTE> bytes(data, size);
    ApplyItemData(bytes.subspan(size ? 1 : 0), *sheet->table, *sheet->record, item);
    if (GlobalSize(sheet->record->fieldBuffer) != bufferSize)
        __builtin_trap();  // the record's buffer must keep its length
    if (auto items = DecodeLinkItems(bytes)) {
        // What reads must write back field for field, at its length; the reserved words and
        // bytes read over are written as 0.
        const std::vector<BYTE> written = EncodeLinkItems(*items);
        const auto again = DecodeLinkItems(written);
        if (written.size() != size || !again || EncodeLinkItems(*again) != written)
            __builtin_trap();
        for (const DdeLinkItem& read : *items)
            ItemName(read);
    }
    win16::testing::ResetDialogScripts();
    if (win16::testing::LiveGlobalBlocks() != blocks)
        __builtin_trap();
    return 0;
}
