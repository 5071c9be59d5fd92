// Device client timings against a real TrelvoHelper process: one register round trip, and the
// latency from the helper sending an injected record to the installed callback running.

#include "TrelvoClient.h"
#include "standin/core.h"
#include "standin/loop.h"
#include "testsupport/latency.h"
#include "testsupport/temp_environment.h"
#include "trelvo_helper/helper_process.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>
#include <vector>

namespace {

using trelvo::test::MonotonicNanoseconds;
std::vector<double> g_latencies_us;
bool g_arrived = false;

// The record's time stamp (bytes 12 to 19) is the helper's monotonic clock when it sent it.
void OnMessage(UInt32, UInt32 type, void* record)
{
    const UInt64 now = MonotonicNanoseconds();
    if (type != kTrelvoEventRecordMessage)
        return;
    const auto* r = static_cast<const UInt8*>(record);
    UInt64 sent = 0;
    for (int i = 12; i < 20; ++i)
        sent = (sent << 8) | r[i];
    g_latencies_us.push_back(double(now - sent) / 1000.0);
    g_arrived = true;
}

void Percentiles(benchmark::State& state, std::vector<double> values, const char* unit)
{
    if (values.empty())
        return;
    std::sort(values.begin(), values.end());
    auto at = [&](double q) { return values[std::size_t(q * double(values.size() - 1))]; };
    state.counters[std::string("median_") + unit] = at(0.5);
    state.counters[std::string("p99_") + unit] = at(0.99);
}

void BM_RegisterRoundTrip(benchmark::State& state)
{
    trelvo::test::TempEnvironment env;
    trelvo_helper::testing::HelperProcess helper;
    std::vector<double> times_us;
    for (auto _ : state) {
        UInt64 start = MonotonicNanoseconds();
        UInt16 id = RegisterTrelvoClient('****', nullptr, 1, 0x1C);
        times_us.push_back(double(MonotonicNanoseconds() - start) / 1000.0);
        if (id == 0) {
            state.SkipWithError("registration failed");
            break;
        }
        benchmark::DoNotOptimize(id);
    }
    Percentiles(state, times_us, "us");
}
BENCHMARK(BM_RegisterRoundTrip)->Unit(benchmark::kMicrosecond);

void BM_InjectedRecordToCallback(benchmark::State& state)
{
    trelvo::test::TempEnvironment env;
    trelvo_helper::testing::HelperProcess helper;
    if (InstallTrelvoHandlers(OnMessage, nullptr, nullptr) != noErr) {
        state.SkipWithError("installation failed");
        return;
    }
    g_latencies_us.clear();
    for (auto _ : state) {
        g_arrived = false;
        helper.Control({ "step", "1" });
        while (!g_arrived)
            standin::RunLoop::Current().RunOnce(1.0);
    }
    CleanupTrelvoHandlers();
    Percentiles(state, g_latencies_us, "us");
}
BENCHMARK(BM_InjectedRecordToCallback)->Unit(benchmark::kMicrosecond);

}

BENCHMARK_MAIN();
