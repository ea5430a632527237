// Micrografx Draw files of arbitrary bytes: refused or read whole, never a crash, a leak or an
// endless read.
#include <win16/testing.h>
#include <win16/testing_dialogs.h>

#include <cstddef>
#include <cstdint>

#include "exchange/drw.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        win16::testing::ResetKernel();
        win16::testing::ResetDesktop(640, 480);
        return true;
    }();
    (void)ready;
    {
        MgxDrawing drawing;
        ParseMicrografxDrawing({data, size}, drawing);
    }
    win16::testing::ResetDialogScripts();
    return 0;
}
