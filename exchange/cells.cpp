/*
 * Holds what the WK1 and BIFF imports share: reading one raw record, sorting cells by kind, and
 * reporting how a read ended. StartCellReader must run first, as it sets the source size and the
 * offset that later jumps are checked against. ReadSheetCell then hands each call to the reader of
 * the format.
 */
#include "exchange/cells.h"

#include <cstdio>

#include "app/messages.h"
#include "data/fieldformat.h"
#include "exchange/biff.h"
#include "exchange/wk1.h"

std::string NumberText(double value) {
    std::string text = FixedText(value, 6);
    // The fallback for values FixedText gives no text for. The largest double prints 309 digits, a
    // sign, a point and 6 decimals, so 400 characters are enough.
    if (text.empty()) {
        char printed[400];
        std::snprintf(printed, sizeof printed, "%f", value);
        text = printed;
    }
    return text;
}

// The record types of the two formats overlap, so a type means nothing without its format.
bool IsValueCell(int format, int type) {
    return format == FORMAT_WK1 ? type >= 13 && type <= 16 : type >= 2 && type <= 6;
}

bool IsBlankCell(int format, int type) {
    return type == (format == FORMAT_WK1 ? WK1_BLANK : BIFF_BLANK);
}

void StartCellReader(CellReader& reader) {
    BufferedStream& stream = reader.stream;
    if (stream.file != HFILE_ERROR) {
        // The size is found by seeking to the end, after which the file is put back where it
        // stood. A failed seek gives -1 and so a size of 0.
        const LONG here = _llseek(stream.file, 0, 1);
        const LONG end = _llseek(stream.file, 0, 2);
        _llseek(stream.file, here, 0);
        reader.sourceSize = end > 0 ? static_cast<DWORD>(end) : 0;
    } else {
        reader.sourceSize = static_cast<DWORD>(stream.memory.size());
    }
    reader.offset = 0;
    reader.biffState = 2;
    reader.xfFormats.clear();
}

int ReadSheetRecord(CellReader& reader, unsigned& type) {
    BYTE head[4] = {};
    if (StreamRead(reader.stream, head, sizeof head) != STREAM_OK) {
        return CELL_INVALID;
    }
    type = head[0] | (head[1] << 8);
    const unsigned length = head[2] | (head[3] << 8);
    reader.body.resize(length);
    if (length && StreamRead(reader.stream, reader.body.data(), length) != STREAM_OK) {
        return CELL_INVALID;
    }
    // Moves on by head and body once both are read: a 13-byte body adds 17. JumpTo compares its
    // targets with this count.
    reader.offset += 4 + length;
    return CELL_READ;
}

int ReportImportStatus(HWND owner, int status, long row) {
    switch (status) {
        case CELL_END:
            // Row -1 means the end came before any cell, which is reported as a failure and not as
            // a normal end.
            if (row == -1) {
                ShowMessage(owner, 8);
                return CELL_INVALID;
            }
            return CELL_END;
        case CELL_INVALID:
            ShowMessage(owner, 5);
            return status;
        case CELL_PASSWORD:
            ShowMessage(owner, 9);
            return status;
        case CELL_NO_ROW:
            ShowMessage(owner, 8);
            return status;
        default:
            return status;
    }
}

int ReadSheetCell(int format, CellReader& reader, SheetCell& cell) {
    return format == FORMAT_WK1 ? Wk1ReadCell(reader, cell) : ReadBiffCell(reader, cell);
}

char ImportCellType(int sourceFormat, int cellFormat, int recordType) {
    if (sourceFormat == FORMAT_XLS) {
        switch (recordType) {
            case 2:
                // 'D' is a date, 'T' a time, 'N' a number, 'L' a logical and 'C' text. INTEGER
                // with format 12 gives 'D', with format 0 'N'.
                return IsBiffDateFormat(cellFormat) ? 'D' : 'N';
            case 3:
                return IsBiffDateFormat(cellFormat)           ? 'D'
                       : cellFormat == 18 || cellFormat == 19 ? 'T'
                                                              : 'N';
            case 6:
                return cellFormat == 18 || cellFormat == 19 ? 'T' : 'N';
            case 5:
                return 'L';
            default:
                return 'C';
        }
    }
    // The WK1 types: a label, 15, falls to the default and is text.
    switch (recordType) {
        case 13:
        case 14:
        case 16:
            return Wk1IsDateFormat(cellFormat) ? 'D' : Wk1IsTimeFormat(cellFormat) ? 'T' : 'N';
        default:
            return 'C';
    }
}
