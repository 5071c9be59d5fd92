#pragma once
// A device record's 'zphr' event timed where the host's dispatcher delivers it: from the helper's
// send time stamp to the delivery (the device bridge alone) and to the return of the handlers
// after it, with whether they changed what the benchmark watches. Each record is asked for from a
// thread of its own, so the main thread waits in its loop when the record comes, as a host's does.

#include "ZephrinInterface.h"
#include "standin/events.h"
#include "testsupport/latency.h"

#include <benchmark/benchmark.h>
#include <cstddef>
#include <thread>
#include <vector>

namespace bench_support {

struct StepSample {
    bool arrived = false;
    bool changed = false;
    double bridgeUs = 0;
    double handledUs = 0;
};

// For a handler on the dispatcher target: passes `event` on; `read` gives the watched value.
template <class Read>
OSStatus TimeStep(EventHandlerCallRef callRef, EventRef event, StepSample& sample, Read read)
{
    const UInt64 arrival = trelvo::test::MonotonicNanoseconds();
    SInt64 sent = 0;
    GetEventParameter(event, kEventParamZephrinTime, typeSInt64, nullptr, sizeof sent, nullptr, &sent);
    const auto before = read();
    const OSStatus status = CallNextEventHandler(callRef, event);
    const UInt64 done = trelvo::test::MonotonicNanoseconds();
    sample.arrived = true;
    sample.changed = read() != before;
    sample.bridgeUs = double(arrival - UInt64(sent)) / 1000.0;
    sample.handledUs = double(done - UInt64(sent)) / 1000.0;
    return status;
}

template <class Done>
bool RunLoopUntil(Done done, double seconds)
{
    const UInt64 end = trelvo::test::MonotonicNanoseconds() + UInt64(seconds * 1e9);
    while (!done() && trelvo::test::MonotonicNanoseconds() < end)
        standin::events::RunOnePass(0.01);
    return done();
}

// One record a benchmark iteration, `inject(iteration)` on its own thread; the medians as the
// counters median_us (the whole path), bridge_median_us and their ratio x_bridge.
template <class Inject>
void MeasureSteps(benchmark::State& state, StepSample& sample, Inject inject, const char* unchanged)
{
    std::vector<double> bridge;
    std::vector<double> handled;
    std::size_t iteration = 0;
    for (auto _ : state) {
        sample = {};
        std::thread injector([&inject, iteration] {
            try {
                inject(iteration);
            } catch (...) {
                // The main thread sees nothing arrive and reports it.
            }
        });
        RunLoopUntil([&] { return sample.arrived; }, 5);
        injector.join();
        ++iteration;
        if (!sample.arrived || !sample.changed) {
            state.SkipWithError(sample.arrived ? unchanged : "no step arrived");
            break;
        }
        bridge.push_back(sample.bridgeUs);
        handled.push_back(sample.handledUs);
    }
    const double bridgeMedian = trelvo::test::Median(bridge);
    const double handledMedian = trelvo::test::Median(handled);
    state.counters["median_us"] = handledMedian;
    state.counters["bridge_median_us"] = bridgeMedian;
    if (bridgeMedian > 0)
        state.counters["x_bridge"] = handledMedian / bridgeMedian;
}

}
