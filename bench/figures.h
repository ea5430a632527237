// Figures measured beside their baselines in one run: a subject and its baseline are timed
// alternately, call by call, so that both see the same machine; the best (smallest) time of each
// gives the ratio, which is printed beside its goal.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <limits>

namespace korva_bench {

// Handed to the timed callables: Pause() and Resume() leave out what lies between them (such as
// making or giving back what the call works on); the time after a last Pause() is not counted.
class Stopwatch {
  public:
    using Clock = std::chrono::steady_clock;

    void Resume() {
        if (!running_) {
            start_ = Clock::now();
            running_ = true;
        }
    }
    void Pause() {
        if (running_) {
            seconds_ += std::chrono::duration<double>(Clock::now() - start_).count();
            running_ = false;
        }
    }
    void Stop() { Pause(); }
    double seconds() const { return seconds_; }

  private:
    Clock::time_point start_{};
    double seconds_ = 0;
    bool running_ = false;
};

template <class Work>
double TimeOnce(Work& work) {
    Stopwatch watch;
    watch.Resume();
    work(watch);
    watch.Pause();
    return watch.seconds();
}

// Times subject(watch) and baseline(watch) once each per benchmark iteration and reports their
// best times in milliseconds, the ratio subject / baseline and the goal; the label says whether
// the ratio is within the goal.
template <class Subject, class Baseline>
void Ratio(benchmark::State& state, Subject&& subject, Baseline&& baseline, double goal) {
    double bestSubject = std::numeric_limits<double>::infinity();
    double bestBaseline = bestSubject;
    for (auto _ : state) {
        bestSubject = std::min(bestSubject, TimeOnce(subject));
        bestBaseline = std::min(bestBaseline, TimeOnce(baseline));
    }
    const double ratio = bestSubject / bestBaseline;
    state.counters["subject_ms"] = bestSubject * 1e3;
    state.counters["baseline_ms"] = bestBaseline * 1e3;
    state.counters["ratio"] = ratio;
    state.counters["goal"] = goal;
    state.SetLabel(ratio <= goal ? "met" : "NOT met");
}

// Reports the best time of subject(watch) in milliseconds beside a goal in milliseconds.
template <class Subject>
void Within(benchmark::State& state, Subject&& subject, double goalMs) {
    double best = std::numeric_limits<double>::infinity();
    for (auto _ : state) {
        best = std::min(best, TimeOnce(subject));
    }
    state.counters["best_ms"] = best * 1e3;
    state.counters["goal_ms"] = goalMs;
    state.SetLabel(best * 1e3 <= goalMs ? "met" : "NOT met");
}

}  // namespace korva_bench
