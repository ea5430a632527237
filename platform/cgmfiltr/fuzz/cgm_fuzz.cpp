// The filter's reader on arbitrary bytes: malformed files refused, every primitive handed out
// with its geometry inside the record, never a crash or an endless read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "cgm_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<CgmSkipped> skipped;
    ReadCgm(
        {data, size},
        [](const CgmPrimitive& p) {
            volatile int sum = 0;
            for (int i = 0; p.box && i < 4; ++i) {
                sum += p.box[i];
            }
            for (WORD i = 0; p.points && i < p.pointCount; ++i) {
                sum += p.points[i].x + p.points[i].y;
            }
            if ((p.kind == CGM_POLYGON || p.kind == CGM_POLYLINE) && !p.points) {
                std::abort();
            }
        },
        skipped);
    return 0;
}
