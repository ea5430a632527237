// Open of arbitrary bytes: refused or read whole, never a crash or a leak.
#include <kbase/testing.h>
#include <win16/kernel_testing.h>

#include <cstddef>
#include <cstdint>

#include "../tests/fixture.h"

namespace {

void OpenTwice(std::span<const BYTE> bytes) {
    kstore_test::Drawing drawing;
    KceDocument& document = *drawing.document;
    if (document.OpenBytes(bytes) == KCE_OPEN_OK) {
        // A second open of the same tables clashes by name and must leave everything as it is.
        const WORD count = drawing.objects.count;
        if (drawing.firstTable && document.OpenBytes(bytes) == KCE_OPEN_OK) {
            __builtin_trap();
        }
        if (drawing.objects.count != count) {
            __builtin_trap();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // What was read, refused or whole, is given back with the drawing: an input that leaves
    // blocks or objects behind (invisible to a leak checker) is a finding.
    const std::size_t blocks = win16::testing::LiveGlobalBlocks();
    const std::size_t objects = kbase::testing::LiveObjects();
    OpenTwice({data, size});
    if (win16::testing::LiveGlobalBlocks() != blocks || kbase::testing::LiveObjects() != objects) {
        __builtin_trap();
    }
    return 0;
}
