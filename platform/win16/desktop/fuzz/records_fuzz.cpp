// Feeds arbitrary bytes to the reader of the desktop's records, in pieces as a socket delivers
// them: a malformed stream must be refused, never read out of bounds, and whatever it accepts
// must encode back to the same bytes.
#include "desktop/wire.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace win16::desktop;
    RecordReader reader;
    std::size_t at = 0, piece = 1;
    while (at < size) {
        std::size_t n = std::min(piece, size - at);
        reader.append({data + at, n});
        at += n;
        piece = piece * 3 + 1;
        bool malformed = false;
        while (auto r = reader.next(malformed)) {
            std::vector<std::uint8_t> again = Encode(*r);
            std::optional<Record> back = DecodeBody({again.data() + 4, again.size() - 4});
            if (!back || Encode(*back) != again)
                std::abort();
        }
        if (malformed)
            return 0;
    }
    return 0;
}
