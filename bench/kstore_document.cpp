// Saving and opening a document of 100,000 records in 10 tables with 10,000 drawing objects.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "../platform/kstore/tests/fixture.h"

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

std::string BenchFile() {
    static const std::string dir = [] {
        auto path =
            std::filesystem::temp_directory_path() / ("kstore-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        win16::SetDriveMapping('B', path.string());
        return path.string();
    }();
    return "B:\\BENCH.KRV";
}

void BM_SaveDocument(benchmark::State& state) {
    kstore_test::Drawing drawing;
    Fill(drawing);
    const std::string file = BenchFile();
    for (auto _ : state) {
        if (drawing.document->Save(file.c_str()) != KCE_SAVE_OK) {
            state.SkipWithError("save failed");
            break;
        }
    }
}
BENCHMARK(BM_SaveDocument)->Unit(benchmark::kMillisecond);

void BM_OpenDocument(benchmark::State& state) {
    const std::string file = BenchFile();
    {
        kstore_test::Drawing drawing;
        Fill(drawing);
        if (drawing.document->Save(file.c_str()) != KCE_SAVE_OK) {
            state.SkipWithError("save failed");
            return;
        }
    }
    for (auto _ : state) {
        auto* drawing = new kstore_test::Drawing;
        const int result = drawing->document->Open(file.c_str());
        state.PauseTiming();  // giving the document back is not part of opening it
        delete drawing;
        state.ResumeTiming();
        if (result != KCE_OPEN_OK) {
            state.SkipWithError("open failed");
            break;
        }
    }
}
BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMillisecond);

}  // namespace
