// The allocation pattern of kbase's objects: a fixed zeroed block per object, freed through
// GlobalHandle of its address.
#include <windows.h>

#include <benchmark/benchmark.h>

#include <vector>

static void AllocateLockAndFreeByAddress(benchmark::State& state) {
    const auto count = std::size_t(state.range(0));
    std::vector<void*> blocks(count);
    for (auto _ : state) {
        for (auto& p : blocks) {
            p = GlobalLock(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, 48));
        }
        for (void* p : blocks) {
            GlobalFree(GlobalHandle(p));
        }
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(count));
}
BENCHMARK(AllocateLockAndFreeByAddress)->Arg(1000)->Arg(300000);
