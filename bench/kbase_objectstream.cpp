// The object stream on a graph of 100,000 small persistent objects with shared references:
// writing it (every tracked reference asks the object table's hash index) and reading it back.
#include <kbase/kbase.h>

#include <benchmark/benchmark.h>

#include "figures.h"
#include "floor.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kObjects = 100000;

const char kBenchNodeName[] = "BenchNode";

// A small record: a 32-bit value and two references to other nodes (often the same ones).
class BenchNode : public KcgPersistent {
  public:
    std::uint32_t value = 0;
    KcgPersistent* first = nullptr;
    KcgPersistent* second = nullptr;

    const char* GetDynamicType() const override { return GetType(); }
    Boolean IsA(const char* type) const override {
        return type == GetType() || KcgPersistent::IsA(type);
    }
    static const char* GetType() { return kBenchNodeName; }

    Boolean Write(KcgObjectWriter& writer) const override {
        return writer.GetStream()->Write(value) == 0 && writer.WriteObj(first, 1) &&
               writer.WriteObj(second, 1);
    }
    Boolean Read(KcgObjectReader& reader, DWORD) override {
        if (reader.GetStream()->Read(value) != 0) {
            return 0;
        }
        first = reader.ReadObj(nullptr);
        second = reader.ReadObj(nullptr);
        return 1;
    }
};

KcgPersistent* NewBenchNode() {
    return new BenchNode;
}

const bool registered = KfgRegister(kBenchNodeName, NewBenchNode);

// The graph: a list of every node; each node refers to two earlier nodes, a near one and one of
// a hundred hubs that thousands of nodes share.
struct Graph {
    std::vector<BenchNode> nodes{kObjects};
    KcgList_KcgObjectP all;

    Graph() {
        for (int i = 0; i < kObjects; ++i) {
            BenchNode& node = nodes[i];
            node.value = static_cast<std::uint32_t>(i);
            node.first = i > 0 ? &nodes[i - 1 - (i * 31) % std::min(i, 64)] : nullptr;
            node.second = &nodes[(i * 7) % 100 < i ? (i * 7) % 100 : 0];
            all.Append(&node);
        }
    }
};

void WriteGraph(const Graph& graph, KcgStream& stream) {
    KcgObjectWriter writer(&stream);
    if (!writer.WriteObj(&graph.all, 1)) {
        std::abort();
    }
}

void ReadAndFreeGraph(std::span<const BYTE> bytes) {
    KcgStream stream(bytes);
    KcgObjectReader reader(&stream);
    KcgList_KcgObjectP all;
    if (reader.ReadObj(&all) != &all || all.GetLength() != kObjects) {
        std::abort();
    }
    for (KcgListCursor_KcgObjectP c(all); c.IsValid(); c = c.GetNext()) {
        delete all.GetElement(c);
    }
}

void BM_WriteGraph(benchmark::State& state) {
    Graph graph;
    for (auto _ : state) {
        KcgStream stream;
        WriteGraph(graph, stream);
        benchmark::DoNotOptimize(stream.GetBytes().data());
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_WriteGraph)->Unit(benchmark::kMillisecond);

void BM_ReadGraph(benchmark::State& state) {
    Graph graph;
    KcgStream stream;
    WriteGraph(graph, stream);
    for (auto _ : state) {
        ReadAndFreeGraph(stream.GetBytes());
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
    state.counters["bytes"] = static_cast<double>(stream.GetBytes().size());
}
BENCHMARK(BM_ReadGraph)->Unit(benchmark::kMillisecond);

void BM_WriteAndReadBack(benchmark::State& state) {
    Graph graph;
    for (auto _ : state) {
        KcgStream stream;
        WriteGraph(graph, stream);
        ReadAndFreeGraph(stream.GetBytes());
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_WriteAndReadBack)->Unit(benchmark::kMillisecond);

// The round trip beside its container floor: per object one allocation with a hash-map insert
// and one more allocation (the read list's node), three finds (the writer's look-up of the
// object itself and of its two references), and two copies of the stream's bytes.
void BM_RoundTripVersusFloor(benchmark::State& state) {
    Graph graph;
    KcgStream sample;
    WriteGraph(graph, sample);
    const std::span<const BYTE> bytes = sample.GetBytes();
    korva_bench::Ratio(
        state,
        [&](korva_bench::Stopwatch&) {
            KcgStream stream;
            WriteGraph(graph, stream);
            ReadAndFreeGraph(stream.GetBytes());
        },
        [&](korva_bench::Stopwatch&) {
            korva_bench::ContainerFloor(kObjects, kObjects, 3 * kObjects, bytes);
        },
        2.0);
}
BENCHMARK(BM_RoundTripVersusFloor)->Unit(benchmark::kMillisecond);

}  // namespace
