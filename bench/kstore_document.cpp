// Saving and opening a document of 100,000 records in 10 tables with 10,000 drawing objects.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "../platform/kstore/tests/fixture.h"
#include "figures.h"
#include "floor.h"

namespace {

constexpr int kTables = 10;
constexpr int kRecordsPerTable = 10'000;
constexpr int kObjects = 10'000;

void Fill(kstore_test::Drawing& drawing) {
    int objectCount = 0;
    for (int t = 0; t < kTables; ++t) {
        KceTable* table = AllocateTable();
        std::snprintf(table->name, sizeof table->name, "Table%d", t);
        const char types[] = {'C', 'N', 'L', 'D'};
        const WORD widths[] = {12, 8, 1, 8};
        TableAttribute** link = &table->firstAttribute;
        for (int a = 0; a < 4; ++a) {
            TableAttribute* attribute = AllocateAttribute(types[a]);
            std::snprintf(attribute->name, sizeof attribute->name, "Field%d", a);
            attribute->width = widths[a];
            *link = attribute;
            link = &attribute->next;
            table->recordLength = WORD(table->recordLength + widths[a]);
            ++table->attributeCount;
        }
        auto* prototype = new DrawingObject;
        prototype->kind = KIND_RECORD_SYMBOL;
        prototype->rect = RECT{0, 0, 100, 50};
        auto* frame = new DrawingObject;
        frame->kind = KIND_RECTANGLE;
        frame->rect = prototype->rect;
        frame->parent = prototype;
        LinkObjectAtEnd(prototype->area.record.members, frame);
        table->prototype = prototype;
        drawing.document->AddTable(table, 1);
        KceObject* last = nullptr;
        for (int r = 0; r < kRecordsPerTable; ++r) {
            KceObject* record = AllocateRecord();
            std::snprintf(record->name, sizeof record->name, "Record%d", r);
            record->state = RECORD_SHOWN;
            char fields[64];
            std::snprintf(fields, sizeof fields, "%-12.12s%8.2fT01/02/90", record->name, r * 0.5);
            record->fieldBuffer = kstore_test::TextBlock(fields);
            record->table = table;  // linked as the program links its chains
            (last ? last->next : table->firstRecord) = record;
            last = record;
            ++table->recordCount;
            if (objectCount < kObjects / 2) {  // half the objects are record symbols
                auto* symbol = new DrawingObject;
                symbol->kind = KIND_RECORD_SYMBOL;
                symbol->rect = RECT{std::int16_t(r % 300), std::int16_t(t * 60), 0, 0};
                symbol->area.record.members = prototype->area.record.members;
                symbol->area.record.record = record;
                record->symbol = symbol;
                LinkObjectAtEnd(drawing.objects, symbol);
                ++objectCount;
            }
        }
    }
    for (; objectCount < kObjects; ++objectCount) {
        auto* text = new DrawingObject;
        text->kind = KIND_TEXT;
        text->rect = RECT{std::int16_t(objectCount % 500), 0, 40, 10};
        text->area.text.text = kstore_test::TextBlock("Label");
        text->area.text.length = 5;
        LinkObjectAtEnd(drawing.objects, text);
    }
}

// The benchmarks' folder, made on first use and removed with everything in it when the
// program ends.
struct BenchFolder {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("kstore-bench-" + std::to_string(::getpid()));
    BenchFolder() {
        std::filesystem::create_directories(path);
        win16::SetDriveMapping('B', path.string());
    }
    ~BenchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

std::string BenchDir() {
    static const BenchFolder folder;
    return folder.path.string();
}

std::string BenchFile() {
    BenchDir();
    return "B:\\BENCH.KRV";
}

std::string BenchHostFile() {
    return BenchDir() + "/BENCH.KRV";
}

// What opening the document must at least do: its persistent objects (tables, attributes,
// records, drawing objects with the tables' prototypes) each made and entered by id, the blocks
// of their fields and texts made, each record's reference to its table and each symbol's to its
// record found, the file's bytes copied twice.
constexpr std::size_t kPersistentObjects =
    kTables * (1 + 4 + kRecordsPerTable + 2) + kObjects;
constexpr std::size_t kBlocks = kTables * kRecordsPerTable + kObjects / 2;
constexpr std::size_t kReferences = kTables * kRecordsPerTable + kObjects / 2;

void SaveBenchDocument() {
    kstore_test::Drawing drawing;
    Fill(drawing);
    if (drawing.document->Save(BenchFile().c_str()) != KCE_SAVE_OK) {
        std::abort();
    }
}

// Open beside the plain read of the file plus the container floor.
void BM_OpenVersusReadAndFloor(benchmark::State& state) {
    SaveBenchDocument();
    const std::string file = BenchFile();
    const std::string host = BenchHostFile();
    korva_bench::Ratio(
        state,
        [&](korva_bench::Stopwatch& watch) {
            auto* drawing = new kstore_test::Drawing;
            const int result = drawing->document->Open(file.c_str());
            watch.Stop();
            delete drawing;
            if (result != KCE_OPEN_OK) {
                std::abort();
            }
        },
        [&](korva_bench::Stopwatch&) {
            const std::vector<std::uint8_t> bytes = korva_bench::PlainRead(host);
            korva_bench::ContainerFloor(kPersistentObjects, kBlocks, kReferences, bytes);
        },
        3.0);
}
BENCHMARK(BM_OpenVersusReadAndFloor)->Unit(benchmark::kMillisecond);

// Save beside a plain write, fsync and rename of the same bytes.
void BM_SaveVersusPlainWrite(benchmark::State& state) {
    kstore_test::Drawing drawing;
    Fill(drawing);
    const std::string file = BenchFile();
    if (drawing.document->Save(file.c_str()) != KCE_SAVE_OK) {
        std::abort();
    }
    const std::vector<std::uint8_t> bytes = korva_bench::PlainRead(BenchHostFile());
    const std::string plain = BenchDir() + "/PLAIN.KRV";
    korva_bench::Ratio(
        state,
        [&](korva_bench::Stopwatch&) {
            if (drawing.document->Save(file.c_str()) != KCE_SAVE_OK) {
                std::abort();
            }
        },
        [&](korva_bench::Stopwatch&) { korva_bench::PlainReplace(plain, bytes); }, 1.5);
}
BENCHMARK(BM_SaveVersusPlainWrite)->Unit(benchmark::kMillisecond);

}  // namespace
