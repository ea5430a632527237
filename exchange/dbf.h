// dBASE III database files (.DBF without memo fields): the export of one table, and the reading
// of a file's header, field descriptors and records.
//
// A 32-byte header, 32-byte field descriptors, a 0x0D terminator, fixed-length records each led
// by a deletion flag (' ', or '*' for a deleted record), and a 0x1A end byte; little-endian.
#pragma once

#include "exchange/sheet.h"
#include "exchange/stream.h"

#include <string>
#include <vector>

// dBASE III holds at most 128 fields a record, each at most 255 bytes long.
inline constexpr int DBF_MAX_FIELDS = 128;
inline constexpr int DBF_MAX_FIELD_LENGTH = 255;
// The reader takes files of at most 200 fields (the field map of the linking dialogs).
inline constexpr int DBF_READ_MAX_FIELDS = 200;

// The file's bytes for the first table of the list: 0, or the message to refuse it with (19 a
// null table or no fields, 18 no records, 28 more fields than the format holds).
int BuildDbf(ExportTableList tables, BYTE flags, std::vector<BYTE>& bytes);
// Writes the file at once: 0 done, 1 refused or failed (its message shown in `owner`).
int ExportDbf(ExportTableList tables, BYTE flags, HWND owner, const char* fileName);

// One field descriptor of a file.
struct DbfField {
    std::string name;  // at most 10 characters, trailing blanks and zeros removed
    char type = 0;     // C, N, D, L or M
    int length = 0;
    int decimals = 0;
    int offset = 0;  // in the record; the first field is at 1, after the deletion flag
};
struct DbfHeader {
    DWORD recordCount = 0;
    int headerLength = 0;
    int recordLength = 0;
    std::vector<DbfField> fields;
};
// Reads and checks the header: version 3 or 0x83, no encryption, a header of at least 33 bytes
// whose descriptors fit it, at most DBF_READ_MAX_FIELDS fields, every field inside the record. 0,
// or 2 for a file that is not a readable dBASE III file.
int ReadDbfHeader(BufferedStream& stream, DbfHeader& header);
// Reads the next record (record length bytes, the deletion flag first). 0, or 2 for a read error.
int ReadDbfRecord(BufferedStream& stream, const DbfHeader& header, std::string& record);
// The field's text in a record read.
std::string_view DbfFieldText(std::string_view record, const DbfField& field);
