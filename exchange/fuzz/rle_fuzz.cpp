// Run-length coded bytes of arbitrary content: decoding stops at what was asked and at the end
// of the data; what is coded decodes to itself.
#include <win16/testing.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "exchange/stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        win16::testing::ResetKernel();
        return true;
    }();
    (void)ready;
    if (size < 2) {
        return 0;
    }
    const DWORD wanted = data[0] | (data[1] << 8);
    std::vector<BYTE> out(wanted);
    StreamPtr stream = StreamOpenMemory({data + 2, size - 2}, 64);
    StreamReadRle(*stream, out.data(), wanted);

    std::vector<BYTE> coded;
    EncodeRle({data + 2, size - 2}, coded);
    StreamPtr again = StreamOpenMemory(coded, 64);
    std::vector<BYTE> back(size - 2);
    if (StreamReadRle(*again, back.data(), DWORD(back.size())) != STREAM_OK ||
        !std::equal(back.begin(), back.end(), data + 2)) {
        std::abort();
    }
    return 0;
}
