#pragma once
// A path of the project and its baseline measured in turns: every iteration times both, the order
// swapping each time, so a change of load on a shared machine weighs on both alike. The ratio is
// the median of the iterations' own ratios.

#include "testsupport/latency.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace bench_support {

// One timing: microseconds, or what went wrong.
struct Sample {
    double us = 0;
    const char* error = nullptr;
};

// Times `step`, which returns false when it failed with `error`.
template <class Step>
Sample Timed(Step step, const char* error)
{
    const auto start = trelvo::test::MonotonicNanoseconds();
    const bool ok = step();
    const double us = double(trelvo::test::MonotonicNanoseconds() - start) / 1000.0;
    return ok ? Sample { us } : Sample { 0, error };
}

// `path()` and `baseline()` give a Sample each; the first error ends the case. Counters: median_us
// (the path), baseline_us and x_baseline. The case's time is the path's when it is registered with
// UseManualTime().
template <class Path, class Baseline>
void MeasurePaired(benchmark::State& state, Path path, Baseline baseline)
{
    std::vector<double> pathUs, baselineUs, ratios;
    bool pathFirst = true;
    for (auto _ : state) {
        Sample ours, theirs;
        if (pathFirst) {
            ours = path();
            theirs = baseline();
        } else {
            theirs = baseline();
            ours = path();
        }
        pathFirst = !pathFirst;
        if (ours.error || theirs.error) {
            state.SkipWithError(ours.error ? ours.error : theirs.error);
            return;
        }
        state.SetIterationTime(ours.us / 1e6);
        pathUs.push_back(ours.us);
        baselineUs.push_back(theirs.us);
        if (theirs.us > 0)
            ratios.push_back(ours.us / theirs.us);
    }
    state.counters["median_us"] = trelvo::test::Median(pathUs);
    state.counters["baseline_us"] = trelvo::test::Median(baselineUs);
    state.counters["x_baseline"] = trelvo::test::Median(ratios);
}

}
