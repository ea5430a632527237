// dBASE files of arbitrary bytes: the header is refused or read, then every record; never a
// crash, a read past the data or a field outside its record.
#include <win16/testing.h>

#include <cstddef>
#include <cstdint>

#include "exchange/dbf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        win16::testing::ResetKernel();
        return true;
    }();
    (void)ready;
    StreamPtr stream = StreamOpenMemory({data, size}, 5000);
    DbfHeader header;
    if (ReadDbfHeader(*stream, header) != 0) {
        return 0;
    }
    std::string record;
    std::size_t total = 0;
    for (DWORD i = 0; i < header.recordCount && ReadDbfRecord(*stream, header, record) == 0; ++i) {
        for (const DbfField& field : header.fields) {
            total += DbfFieldText(record, field).size();
        }
    }
    return total == static_cast<std::size_t>(-1);
}
