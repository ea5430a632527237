// Older drawing files of arbitrary bytes: refused or read whole, never a crash, a leak or an
// endless read.
#include <kbase/testing.h>
#include <win16/kernel_testing.h>
#include <win16/testing.h>
#include <win16/testing_dialogs.h>

#include <cstddef>
#include <cstdint>

#include "app/memory.h"
#include "app/oldfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        win16::testing::ResetKernel();
        win16::testing::ResetDesktop(640, 480);
        MemFree(MemAlloc(GHND, 1));  // the program's memory reserve, made on its first block
        return true;
    }();
    (void)ready;
    // The table layer may show a message for a bad name or attribute; each read stops at the
    // first one.
    for (int i = 0; i < 8; ++i) {
        win16::testing::AnswerNextMessageBox(IDOK);
    }
    const std::size_t blocks = win16::testing::LiveGlobalBlocks();
    const std::size_t objects = kbase::testing::LiveObjects();
    {
        OlderDrawing drawing;
        OldFileSettings settings;
        settings.screen = {1, 1};
        OldFileFault fault;
        ParseOlderDrawing({data, size}, settings, drawing, fault);
    }
    win16::testing::ResetDialogScripts();
    if (win16::testing::LiveGlobalBlocks() != blocks || kbase::testing::LiveObjects() != objects) {
        __builtin_trap();  // blocks or objects read and never given back
    }
    return 0;
}
