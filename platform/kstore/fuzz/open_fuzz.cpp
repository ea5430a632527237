// Open of arbitrary bytes: refused or read whole, never a crash or a leak.
#include <cstddef>
#include <cstdint>

#include "../tests/fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kstore_test::Drawing drawing;
    KceDocument& document = *drawing.document;
    if (document.OpenBytes({data, size}) == KCE_OPEN_OK) {
        // A second open of the same tables clashes by name and must leave everything as it is.
        const WORD count = drawing.objects.count;
        if (drawing.firstTable && document.OpenBytes({data, size}) == KCE_OPEN_OK) {
            __builtin_trap();
        }
        if (drawing.objects.count != count) {
            __builtin_trap();
        }
    }
    return 0;
}
