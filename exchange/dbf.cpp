/*
 * Turns one table into the bytes of a dBASE III file and reads such a file back piece by piece.
 * For export, BuildDbf has OutFields settle the columns, checks them against the format's limits,
 * writes header and descriptors from that list, then lets WriteRecord add each record; ExportDbf
 * shows the refusal or writes the finished bytes. OutFields and WriteRecord walk the same
 * attributes and flags separately, so their order and lengths must agree. For import,
 * ReadDbfHeader must come first: it leaves the stream at the first record, ReadDbfRecord then
 * takes records in file order, and DbfFieldText cuts fields out by the offsets the header gave.
 */
#include "exchange/dbf.h"

#include <win16/kernel_system.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "app/messages.h"
#include "data/attributes.h"
#include "data/fieldformat.h"
#include "exchange/bytes.h"

namespace {

// A column as the file declares it; type, length and decimals can differ from those of the
// attribute it came from.
struct OutField {
    std::string name;
    char type;
    int length;
    int decimals;
};

// Cutting at ten characters leaves room for at least one zero byte in the 11-byte name slot of the
// descriptor. Only a to z are raised; other bytes stay as they are.
std::string DbfName(std::string_view name) {
    std::string out(name.substr(0, 10));
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

std::vector<OutField> OutFields(const KceTable& table, BYTE flags) {
    std::vector<OutField> fields;
    for (const TableAttribute* a = table.firstAttribute; a; a = a->next) {
        OutField field{DbfName({a->name, strnlen(a->name, sizeof a->name)}), a->type, a->width,
                       a->decimals};
        switch (a->type) {
            case 'D':
                // WriteRecord prints dates as YYYYMMDD, so the column is 8 long whatever width the
                // attribute has in the table.
                field.length = 8;
                break;
            case 'L':
                field.length = 1;
                break;
            case 'T':
                // Written as plain characters in the attribute's own width; WriteRecord's default
                // branch pads it to match.
                field.type = 'C';
                break;
            default:
                break;
        }
        if (field.type != 'N') {
            field.decimals = 0;
        }
        fields.push_back(std::move(field));
    }
    if (flags & EXPORT_OBJECT_NAME) {
        // The lengths of these three extra columns must equal the widths WriteRecord and
        // ExtentField fit the text to, and their order must be the same there.
        fields.push_back({"O_NAME", 'C', 20, 0});
    }
    if (flags & EXPORT_OBJECT_HEIGHT) {
        fields.push_back({"O_HEIGHT", 'C', 10, 0});
    }
    if (flags & EXPORT_OBJECT_WIDTH) {
        fields.push_back({"O_WIDTH", 'C', 10, 0});
    }
    return fields;
}

std::string ExtentField(const KceObject& record, const char* column) {
    return FitLeft(ObjectExtentText(record, column), 10);
}

// Adds exactly one record. Each branch must write as many bytes as OutFields declared for that
// column, or every later column and record in the file shifts.
void WriteRecord(ByteWriter& out, const KceTable& table, const KceObject& record, BYTE flags) {
    out.Byte(' ');
    std::string_view fields;
    const char* locked =
        record.fieldBuffer ? static_cast<const char*>(GlobalLock(record.fieldBuffer)) : nullptr;
    if (locked) {
        // The text ends at its first zero byte, or at the smaller of block size and record length,
        // so a short buffer is never read past its end.
        fields = {locked, strnlen(locked, std::min<std::size_t>(GlobalSize(record.fieldBuffer),
                                                                table.recordLength))};
    }
    std::size_t offset = 0;
    for (const TableAttribute* a = table.firstAttribute; a; a = a->next) {
        // substr throws when it starts beyond the end, so a field past the stored text is taken as
        // empty and comes out blank, or as F for a logical one.
        const std::string_view field =
            offset < fields.size() ? fields.substr(offset, a->width) : std::string_view{};
        // Steps by the stored width, not the written length: a date of width 10 followed by
        // another field puts that field at 10 in the buffer but at 1 + 8 = 9 in the file record.
        offset += a->width;
        switch (a->type) {
            case 'D': {
                int y = 0, m = 0, d = 0;
                // A five-digit year would print nine characters and break the column, so it is
                // left blank like an unreadable date.
                if (ReadFieldDate(field, y, m, d) && y <= 9999) {
                    char text[40];
                    std::snprintf(text, sizeof text, "%04d%02d%02d", y, m, d);
                    out.Text(text);
                } else {
                    out.Text("        ");
                }
                break;
            }
            case 'L':
                out.Byte(!field.empty() && IsTruthLetter(field.front()) ? 'T' : 'F');
                break;
            case 'N':
                // A number too wide for its field is no number: the field stays blank.
                out.Text(field.find(TOO_WIDE_MARK) != std::string_view::npos
                             ? std::string(a->width, ' ')
                             : FitRight(field, a->width));
                break;
            default:
                out.Text(FitLeft(field, a->width));
                break;
        }
    }
    // `fields` looks straight into the locked block, so the lock is held until the last attribute
    // has been written.
    if (locked) {
        GlobalUnlock(record.fieldBuffer);
    }
    if (flags & EXPORT_OBJECT_NAME) {
        out.Text(FitLeft({record.name, strnlen(record.name, sizeof record.name)}, 20));
    }
    if (flags & EXPORT_OBJECT_HEIGHT) {
        out.Text(ExtentField(record, PSEUDO_OBJECT_HEIGHT));
    }
    if (flags & EXPORT_OBJECT_WIDTH) {
        out.Text(ExtentField(record, PSEUDO_OBJECT_WIDTH));
    }
}

}  // namespace

// `bytes` is replaced only on success; after a refusal the caller's vector is as it was.
int BuildDbf(ExportTableList tables, BYTE flags, std::vector<BYTE>& bytes) {
    if (tables.empty() || !tables[0]) {
        return 19;
    }
    const KceTable& table = *tables[0];
    const std::vector<OutField> fields = OutFields(table, flags);
    if (fields.empty()) {
        return 19;
    }
    if (table.recordCount == 0 || !table.firstRecord) {
        return 18;
    }
    // Starts at 1 for the deletion flag: columns of 8 and 20 give a record of 29 bytes.
    int recordSize = 1;
    for (const OutField& field : fields) {
        if (field.length < 1 || field.length > DBF_MAX_FIELD_LENGTH) {
            return 28;
        }
        recordSize += field.length;
    }
    // The record size goes into a 16-bit word of the header.
    if (fields.size() > DBF_MAX_FIELDS || recordSize > 0xFFFF) {
        return 28;
    }
    const std::tm now = win16::LocalTimeNow();
    ByteWriter out;
    out.Byte(3);
    // tm_year counts from 1900, so 2024 is stored as 124; tm_mon counts from 0 and needs the added
    // 1.
    out.Byte(static_cast<unsigned>(now.tm_year) & 0xFF);
    out.Byte(static_cast<unsigned>(now.tm_mon + 1));
    out.Byte(static_cast<unsigned>(now.tm_mday));
    out.Dword(table.recordCount);
    // Header length: 32 fixed bytes, 32 a column and one terminator, so three columns give 129.
    out.Word(32 * static_cast<unsigned>(fields.size()) + 33);
    out.Word(static_cast<unsigned>(recordSize));
    out.Zeros(20);
    for (const OutField& field : fields) {
        out.Text(field.name);
        out.Zeros(11 - field.name.size());
        out.Byte(static_cast<BYTE>(field.type));
        out.Zeros(4);
        out.Byte(static_cast<unsigned>(field.length));
        out.Byte(static_cast<unsigned>(field.decimals));
        out.Zeros(14);
    }
    out.Byte(0x0D);
    DWORD written = 0;
    // The record count already stands in the header, so the loop must deliver exactly that many: a
    // longer chain is cut there, a shorter one is refused below.
    for (const KceObject* record = table.firstRecord; record && written < table.recordCount;
         record = record->next, ++written) {
        WriteRecord(out, table, *record, flags);
    }
    if (written != table.recordCount) {
        return 18;  // the chain is shorter than the count
    }
    out.Byte(0x1A);
    bytes = std::move(out.Bytes());
    return 0;
}

int ExportDbf(ExportTableList tables, BYTE flags, HWND owner, const char* fileName) {
    std::vector<BYTE> bytes;
    if (const int message = BuildDbf(tables, flags, bytes); message != 0) {
        ShowMessage(owner, message);
        return 1;
    }
    return WriteExportFile(owner, fileName, bytes) ? 0 : 1;
}

int ReadDbfHeader(BufferedStream& stream, DbfHeader& header) {
    BYTE head[32] = {};
    if (StreamRead(stream, head, sizeof head) != STREAM_OK) {
        return 2;
    }
    ByteReader fixed({head, sizeof head});
    if ((head[0] != 3 && head[0] != 0x83) || head[15] != 0) {
        return 2;
    }
    header = {};
    header.recordCount = fixed.Dword(4);
    header.headerLength = static_cast<int>(fixed.Word(8));
    header.recordLength = static_cast<int>(fixed.Word(10));
    if (header.headerLength < 33 || header.recordLength < 1) {
        return 2;
    }
    // The length check above guarantees at least one byte here. Reading the whole declared header,
    // padding included, puts the stream at the first record.
    std::vector<BYTE> rest(static_cast<std::size_t>(header.headerLength - 32));
    if (StreamRead(stream, rest.data(), static_cast<DWORD>(rest.size())) != STREAM_OK) {
        return 2;
    }
    // Whole descriptors that fit before the terminator: a header of 129 bytes gives (129 - 33) /
    // 32 = 3. An earlier 0x0D ends the list sooner.
    const int slots = (header.headerLength - 33) / 32;
    int offset = 1;
    for (int i = 0; i < slots && rest[32 * static_cast<std::size_t>(i)] != 0x0D; ++i) {
        if (i >= DBF_READ_MAX_FIELDS) {
            return 2;
        }
        const BYTE* d = rest.data() + 32 * static_cast<std::size_t>(i);
        DbfField field;
        field.name.assign(reinterpret_cast<const char*>(d),
                          strnlen(reinterpret_cast<const char*>(d), 10));
        while (!field.name.empty() && field.name.back() == ' ') {
            field.name.pop_back();
        }
        field.type = static_cast<char>(d[11]);
        field.length = d[16];
        field.decimals = d[17];
        field.offset = offset;
        offset += field.length;
        // The zero type needs its own test because strchr also finds the string's closing zero. A
        // field may end exactly at the record's end: offset 29 passes in a record of 29.
        if (field.length == 0 || offset > header.recordLength || field.type == 0 ||
            !std::strchr("CNDLMF", field.type)) {
            return 2;
        }
        // Callers then have a single numeric type to handle.
        if (field.type == 'F') {
            field.type = 'N';
        }
        header.fields.push_back(std::move(field));
    }
    return 0;
}

// Deleted records are returned too, so the caller must look at the flag. The same string can be
// passed again for each record.
int ReadDbfRecord(BufferedStream& stream, const DbfHeader& header, std::string& record) {
    record.resize(static_cast<std::size_t>(header.recordLength));
    return StreamRead(stream, record.data(), static_cast<DWORD>(record.size())) == STREAM_OK ? 0
                                                                                             : 2;
}

// The result looks into `record` and lasts only until that string is changed or read into again.
// An empty record, as in the preview of a file without records, gives empty text.
std::string_view DbfFieldText(std::string_view record, const DbfField& field) {
    if (static_cast<std::size_t>(field.offset) >= record.size()) {
        return {};
    }
    return record.substr(static_cast<std::size_t>(field.offset),
                         static_cast<std::size_t>(field.length));
}
