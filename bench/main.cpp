// The entry of every benchmark program: pins the process to one processor when it may (the one
// KORVA_BENCH_CPU names, else the last it is allowed), repeats each benchmark three times unless
// the command line says otherwise, and prints the best of the repetitions (for a figure with a
// ratio the smallest ratio, otherwise the shortest time).
#include <benchmark/benchmark.h>
#include <sched.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void PinToOneProcessor() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
        return;
    }
    int chosen = -1;
    if (const char* wanted = std::getenv("KORVA_BENCH_CPU")) {
        chosen = std::atoi(wanted);
    } else {
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &allowed)) {
                chosen = cpu;
            }
        }
    }
    if (chosen < 0 || chosen >= CPU_SETSIZE) {
        return;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(chosen, &one);
    if (sched_setaffinity(0, sizeof one, &one) == 0) {
        std::fprintf(stderr, "pinned to processor %d\n", chosen);
    }
}

double Measure(const benchmark::BenchmarkReporter::Run& run) {
    const auto ratio = run.counters.find("ratio");
    if (ratio != run.counters.end()) {
        return ratio->second.value;
    }
    const auto best = run.counters.find("best_ms");
    return best != run.counters.end() ? best->second.value : run.GetAdjustedRealTime();
}

// The console table with one line per benchmark: the best of its repetitions.
class BestOfReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& reports) override {
        const Run* best = nullptr;
        for (const Run& run : reports) {
            if (run.run_type != Run::RT_Iteration) {
                continue;
            }
            if (run.error_occurred) {
                ConsoleReporter::ReportRuns({run});
                return;
            }
            if (!best || Measure(run) < Measure(*best)) {
                best = &run;
            }
        }
        if (best) {
            ConsoleReporter::ReportRuns({*best});
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    PinToOneProcessor();
    std::vector<char*> args(argv, argv + argc);
    bool repetitionsGiven = false;
    for (char* arg : args) {
        repetitionsGiven = repetitionsGiven || std::strncmp(arg, "--benchmark_repetitions", 23) == 0;
    }
    std::string repetitions = "--benchmark_repetitions=3";
    if (!repetitionsGiven) {
        args.push_back(repetitions.data());
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) {
        return 1;
    }
    BestOfReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
