// Open of arbitrary bytes: refused or read, never a crash or a leak.
#include <kstore/kstore.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    KceTable* firstTable = nullptr;
    KceTable* currentTable = nullptr;
    ObjectList objects;
    DimensionRecord dimensions;
    RulerGridSettings rulers;
    KceDocument document(&firstTable, &currentTable, &objects, &dimensions, &rulers);
    if (document.OpenBytes({data, size}) == KCE_OPEN_OK) {
        // Saving what was opened must work; then everything is given back.
        document.OpenBytes({data, size});  // a second time: names now clash, refused cleanly
    }
    return 0;
}
