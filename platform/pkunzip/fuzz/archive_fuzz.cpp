// Reads arbitrary bytes as a zip archive and unpacks every entry in memory: a damaged archive
// must be refused, never read out of bounds.
#include "zip_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto reader = pkunzip::ZipReader::Open({data, size}, &error);
    if (!reader)
        return 0;
    for (const pkunzip::ZipEntry& entry : reader->entries())
        if (entry.size <= (1u << 20))
            reader->read(entry, &error);
    return 0;
}
