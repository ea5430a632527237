// The interchange on large tables: exporting a table as dBASE (100,000 records), WK1 (8,191,
// the most a worksheet holds beside its heading) and BIFF2 (16,383, likewise), and importing the
// files again (reading every value and making a record of each row), beside python3-dbfread and
// python3-xlrd reading the same files in the same run (their time measured inside Python, its
// start-up left out). Goal: our import at least 6 times faster than the readers.
#include <benchmark/benchmark.h>
#include <win16/kernel_files.h>
#include <win16/kernel_testing.h>

#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>

#include "data/fieldformat.h"
#include "data/tables.h"
#include "exchange/biff.h"
#include "exchange/dbf.h"
#include "exchange/imports.h"
#include "exchange/wk1.h"
#include "figures.h"

namespace {

// Times a round trip of one table through a file and sets the import beside a Python reader. A
// source table is filled with generated records, and a second one with the same attributes but no
// records describes the rows to the importers. Compare exports, imports and checks the record
// count in each pass, keeping the best time of either direction. The file has to outlive the loop,
// since Python reads it afterwards, and is removed at the very end. The importers release the
// records they make, so passes do not pile up.
struct Drawing {
    KceTable* firstTable = nullptr;
    KceTable* currentTable = nullptr;
    ObjectList objects{};
    DimensionRecord dimensions{};
    RulerGridSettings rulers{};
    // The document points at the members above, so they must stay declared before it, and a
    // Drawing must not be copied or moved: the copy's document would still point into the
    // original.
    KceDocument document{&firstTable, &currentTable, &objects, &dimensions, &rulers};
    KceTable* table = nullptr;

    explicit Drawing(long records) {
        win16::testing::ResetKernel();
        table = NewTable(&document, "Pumps");
        AddAttribute(HWND{}, table, "Name", 'C', ' ', "", 12, 0);
        AddAttribute(HWND{}, table, "Flow", 'N', ' ', "", 10, 2);
        AddAttribute(HWND{}, table, "Count", 'N', ' ', "", 6, 0);
        AddAttribute(HWND{}, table, "Due", 'D', ' ', "", 10, 0);
        AddAttribute(HWND{}, table, "Ok", 'L', ' ', "", 1, 0);
        char fields[64];
        for (long i = 0; i < records; ++i) {
            // The values stand end to end without separators, so each must fill its attribute's
            // width exactly: 12 + 10 + 6 + 10 + 1 = 39 characters. Record 5 gets "Pump5" padded to
            // 12, 1.25, 5, 06/06/1955 and T. Days stop at 28, so every date exists in its month.
            std::snprintf(fields, sizeof fields, "Pump%-8ld%10.2f%6ld%02ld/%02ld/%04ld%c", i,
                          i * 0.25, i % 100000, i % 12 + 1, i % 28 + 1, 1950 + i % 100,
                          i % 2 ? 'T' : 'F');
            const std::string_view text(fields);
            CreateRecord(table, &text, RECORD_SHOWN, "", nullptr, true);
        }
    }
    ~Drawing() { ReleaseRecords(table); }

    static void ReleaseRecords(KceTable* table) {
        while (KceObject* record = table->firstRecord) {
            // The head moves on before the record is released, as its next pointer cannot be read
            // afterwards.
            table->firstRecord = record->next;
            GlobalFree(record->fieldBuffer);
            ReleaseRecord(record);
        }
    }
};

std::filesystem::path FilePath(const char* extension) {
    // The process id keeps two runs at the same time from writing to one file.
    return std::filesystem::temp_directory_path() /
           ("korva-bench-" + std::to_string(::getpid()) + "." + extension);
}
std::string Dos(const std::filesystem::path& path) {
    // The Win16 file calls get a path with a drive letter, while Python and the final removal use
    // the plain one.
    return "C:" + path.string();
}

// The import's work on a file: every value read and converted, a record made of each row.
long ImportDbf(const std::string& name, KceTable* into) {
    OFSTRUCT info{};
    StreamPtr stream = StreamOpen(name.c_str(), info, STREAM_READ, 5000);
    DbfHeader header;
    if (!stream || ReadDbfHeader(*stream, header) != 0) {
        // A count of -1 can never equal the expected number of records, so Compare reports the
        // failure.
        return -1;
    }
    KcgList_KcgObjectP records;
    std::string record, values, recordName;
    // A read that fails early ends the loop, and the shortfall shows in the returned count.
    for (DWORD i = 0; i < header.recordCount && ReadDbfRecord(*stream, header, record) == 0; ++i) {
        values.clear();
        // Fields and attributes are paired by position alone, so the file must have its columns in
        // the order of this table, and no more of them than it has attributes.
        const TableAttribute* a = into->firstAttribute;
        for (const DbfField& field : header.fields) {
            values +=
                DbfValueText(DbfFieldText(record, field), field, a->type, a->width, a->decimals);
            a = a->next;
        }
        recordName.clear();
        CreateRecordFromValues(values, recordName, {}, into, &records);
    }
    long made = 0;
    // Counting and releasing fall within the caller's stopwatch, so they are part of the import
    // time.
    for (KcgListCursor_KcgObjectP c(records); c.IsValid(); c = c.GetNext(), ++made) {
        auto* r = static_cast<KceObject*>(records.GetElement(c));
        GlobalFree(r->fieldBuffer);
        ReleaseRecord(r);
    }
    return made;
}

// Cells arrive one by one, so a row is gathered in a single buffer and turned into a record once a
// cell of another row shows up. This relies on the cells of a row standing together in the file.
long ImportSheet(int format, const std::string& name, KceTable* into) {
    OFSTRUCT info{};
    StreamPtr stream = StreamOpen(name.c_str(), info, STREAM_READ, 5000);
    if (!stream) {
        return -1;
    }
    CellReader reader(*stream);
    StartCellReader(reader);
    SheetCell cell;
    HGLOBAL row = NewRecordBuffer(into);
    KcgList_KcgObjectP records;
    std::vector<const TableAttribute*> attributes;
    std::vector<int> offsets;
    int offset = 0;
    for (const TableAttribute* a = into->firstAttribute; a; a = a->next) {
        attributes.push_back(a);
        // Running sums of the widths give each column its place in the row buffer: 0, 12, 22, 28
        // and 38 for this table.
        offsets.push_back(offset);
        offset += a->width;
    }
    long current = 1;
    std::string recordName;
    auto finish = [&] {
        const char* text = static_cast<const char*>(GlobalLock(row));
        // The length is given explicitly because a row is fixed-width text; the copy also lets the
        // buffer be unlocked before the record is made.
        const std::string values(text, into->recordLength);
        GlobalUnlock(row);
        recordName.clear();
        CreateRecordFromValues(values, recordName, {}, into, &records);
    };
    while (ReadSheetCell(format, reader, cell) == CELL_READ) {
        // Row 0 holds the heading, so data starts at row 1; cells without a value or beyond the
        // last attribute are passed over too.
        if (!IsValueCell(format, cell.type) || cell.row < 1 ||
            cell.column >= static_cast<int>(attributes.size())) {
            continue;
        }
        if (cell.row != current) {
            finish();
            current = cell.row;
        }
        StoreImportedValue(row, *attributes[cell.column], cell.text, cell.type, WORD(cell.integer),
                           cell.value, offsets[cell.column]);
    }
    // No later cell follows the last row to complete it, so it is finished here.
    finish();
    GlobalFree(row);
    long made = 0;
    for (KcgListCursor_KcgObjectP c(records); c.IsValid(); c = c.GetNext(), ++made) {
        auto* r = static_cast<KceObject*>(records.GetElement(c));
        GlobalFree(r->fieldBuffer);
        ReleaseRecord(r);
    }
    return made;
}

// The best of three reads in Python, in seconds, or infinity when the reader is missing.
double PythonRead(const std::string& statement, const std::filesystem::path& file) {
    // The program stands in double quotes for the shell, so the statement may use single quotes
    // only, and it must define read(). The file name is not quoted and must not contain spaces.
    // Error output is dropped, so a missing module simply prints no number.
    const std::string command =
        "/usr/bin/python3 -c \"import sys, time\n" + statement +
        "\nbest = 1e9\nfor _ in range(3):\n    t = time.perf_counter(); read(sys.argv[1]); "
        "best = min(best, time.perf_counter() - t)\nprint(best)\" " +
        file.string() + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    double seconds = std::numeric_limits<double>::infinity();
    if (pipe) {
        if (std::fscanf(pipe, "%lf", &seconds) != 1) {
            seconds = std::numeric_limits<double>::infinity();
        }
        pclose(pipe);
    }
    return seconds;
}

// The list() call matters: DBF yields its records lazily, and without it hardly anything would be
// read.
constexpr char kDbfread[] = "import dbfread\ndef read(p): list(dbfread.DBF(p))";
// The log goes to the null device because xlrd writes its notes to standard output by default,
// where the caller expects just the time.
constexpr char kXlrd[] =
    "import xlrd\ndef read(p):\n    s = xlrd.open_workbook(p, logfile=open('/dev/null', 'w'))"
    ".sheet_by_index(0)\n    [s.row_values(r) for r in range(s.nrows)]";

void Compare(benchmark::State& state, int format, long records) {
    Drawing drawing(records);
    Drawing target(0);
    KceTable* list[] = {drawing.table};
    const char* extension = format == FORMAT_DBF ? "dbf" : format == FORMAT_WK1 ? "wk1" : "xls";
    const std::filesystem::path file = FilePath(extension);
    const std::string name = Dos(file);
    // Starting at infinity lets the first pass set both figures; after that only a faster pass
    // replaces them.
    double bestExport = std::numeric_limits<double>::infinity();
    double bestImport = bestExport;
    for (auto _ : state) {
        korva_bench::Stopwatch watch;
        watch.Resume();
        const int result = format == FORMAT_DBF ? ExportDbf(list, 0, HWND{}, name.c_str())
                           : format == FORMAT_WK1
                               ? ExportWk1(list, 0, HWND{}, name.c_str())
                               : ExportTablesToExcel(list, 0, HWND{}, name.c_str());
        watch.Pause();
        bestExport = std::min(bestExport, watch.seconds());
        korva_bench::Stopwatch reading;
        reading.Resume();
        const long made = format == FORMAT_DBF ? ImportDbf(name, target.table)
                                               : ImportSheet(format, name, target.table);
        reading.Pause();
        bestImport = std::min(bestImport, reading.seconds());
        if (result != 0 || made != records) {
            state.SkipWithError("export or import failed");
            break;
        }
    }
    // Runs after the loop on the file left by the last export. The WK1 format has no reader to
    // compare with, so its reader counters and label are left out below.
    const double python = format == FORMAT_DBF   ? PythonRead(kDbfread, file)
                          : format == FORMAT_XLS ? PythonRead(kXlrd, file)
                                                 : std::numeric_limits<double>::infinity();
    state.counters["records"] = double(records);
    state.counters["export_ms"] = bestExport * 1e3;
    state.counters["import_ms"] = bestImport * 1e3;
    if (format != FORMAT_WK1) {
        state.counters["reader_ms"] = python * 1e3;
        state.counters["reader_over_import"] = python / bestImport;
        state.counters["goal"] = 6;
        // An import of 50 ms against a reader's 350 ms gives 7 and meets the goal; 250 ms gives 5
        // and does not.
        state.SetLabel(python / bestImport >= 6 ? "met" : "NOT met");
    }
    std::filesystem::remove(file);
}

void BM_Dbase(benchmark::State& state) {
    Compare(state, FORMAT_DBF, 100'000);
}
void BM_Lotus(benchmark::State& state) {
    Compare(state, FORMAT_WK1, WK1_MAX_ROWS - 1);
}
void BM_Excel(benchmark::State& state) {
    Compare(state, FORMAT_XLS, BIFF_MAX_ROWS - 1);
}
// Three fixed passes give our side the same number of tries as the best of three in Python.
BENCHMARK(BM_Dbase)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Lotus)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Excel)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
