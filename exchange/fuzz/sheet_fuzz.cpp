// Worksheet cells of arbitrary bytes, read as Lotus WK1 (KORVA_FUZZ_WK1) or Excel BIFF: every
// read ends, never a crash or a read past the data.
#include <win16/testing.h>
#include <win16/testing_dialogs.h>

#include <cstddef>
#include <cstdint>

#include "exchange/cells.h"

#ifndef KORVA_FUZZ_FORMAT
#define KORVA_FUZZ_FORMAT FORMAT_XLS
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        win16::testing::ResetKernel();
        win16::testing::ResetDesktop(640, 480);
        return true;
    }();
    (void)ready;
    win16::testing::AnswerNextMessageBox(IDOK);  // the one report that ends the reading
    {
        StreamPtr stream = StreamOpenMemory({data, size}, 5000);
        CellReader reader(*stream);
        StartCellReader(reader);
        reader.firstWantedRow = size ? data[0] : 0;
        SheetCell cell;
        // Every record read takes at least its four header bytes, so the reading ends.
        while (ReadSheetCell(KORVA_FUZZ_FORMAT, reader, cell) == CELL_READ) {
        }
    }
    win16::testing::ResetDialogScripts();
    return 0;
}
