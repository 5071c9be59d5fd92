#pragma once
// A path of the project and its baseline measured in turns: every iteration times the path, the
// baseline twice and the path again, so a change of load on a shared machine, and what one leaves
// behind for the other, weigh on both alike. The ratio is the median of the iterations' own ratios.
// Work that stays in this thread is best timed by its CPU time (TimedCpu): on a loaded machine the
// wall clock also counts the time other programs had the processor.

#include "testsupport/latency.h"

#include <benchmark/benchmark.h>
#include <cstddef>
#include <cstdint>
#include <ctime>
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

inline std::uint64_t ThreadCpuNanoseconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::uint64_t(now.tv_sec) * 1000000000u + std::uint64_t(now.tv_nsec);
}

// Times `step` by this thread's CPU time.
template <class Step>
Sample TimedCpu(Step step, const char* error)
{
    const auto start = ThreadCpuNanoseconds();
    const bool ok = step();
    const double us = double(ThreadCpuNanoseconds() - start) / 1000.0;
    return ok ? Sample { us } : Sample { 0, error };
}

// `path(part)` and `baseline(part)` give a Sample each, for every part of the work in turn (path,
// baseline, baseline, path), so work whose cost swings with what else the machine does (a flush to
// disk, for one) meets the same swings on both sides; a part's figures are summed over the parts.
// The first error ends the case. Counters: median_us (the path), baseline_us and x_baseline, per
// iteration. The case's time is the path's when it is registered with UseManualTime().
template <class Path, class Baseline>
void MeasurePairedInParts(benchmark::State& state, std::size_t parts, Path path, Baseline baseline)
{
    std::vector<double> pathUs, baselineUs, ratios;
    for (auto _ : state) {
        double ours = 0;
        double theirs = 0;
        for (std::size_t part = 0; part < parts; ++part) {
            Sample samples[4];
            samples[0] = path(part);
            samples[1] = samples[0].error ? Sample {} : baseline(part);
            samples[2] = samples[1].error ? Sample {} : baseline(part);
            samples[3] = samples[2].error ? Sample {} : path(part);
            for (const Sample& sample : samples) {
                if (sample.error) {
                    state.SkipWithError(sample.error);
                    return;
                }
            }
            ours += (samples[0].us + samples[3].us) / 2;
            theirs += (samples[1].us + samples[2].us) / 2;
        }
        state.SetIterationTime(ours / 1e6);
        pathUs.push_back(ours);
        baselineUs.push_back(theirs);
        if (theirs > 0)
            ratios.push_back(ours / theirs);
    }
    state.counters["median_us"] = trelvo::test::Median(pathUs);
    state.counters["baseline_us"] = trelvo::test::Median(baselineUs);
    state.counters["x_baseline"] = trelvo::test::Median(ratios);
}

// `path()` and `baseline()` give a Sample each, as above with the work in one part.
template <class Path, class Baseline>
void MeasurePaired(benchmark::State& state, Path path, Baseline baseline)
{
    MeasurePairedInParts(
        state, 1, [&](std::size_t) { return path(); }, [&](std::size_t) { return baseline(); });
}

}
