// Device client timings against a real TrelvoHelper process: one register round trip, and the
// latency from the helper sending an injected record to the installed callback running; each in
// turns with its baseline over a Unix stream socket to another process: a raw round trip of the
// same size for the registration, one record sent one way for the record.

#include "TrelvoClient.h"
#include "bench_support/echo_process.h"
#include "standin/core.h"
#include "standin/loop.h"
#include "testsupport/latency.h"
#include "testsupport/temp_environment.h"
#include "trelvo_helper/helper_process.h"

#include <benchmark/benchmark.h>

namespace {

using bench_support::Sample;
using trelvo::test::MonotonicNanoseconds;

// The register request's record and a reply's worth of envelope.
constexpr std::size_t kRequestSize = kTrelvoClientRecordSize + 64;

double g_latency_us = 0;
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
    g_latency_us = double(now - sent) / 1000.0;
    g_arrived = true;
}

// Each registration finds the helper, connects to it, asks and waits for the reply; the baseline
// connects to another process over a Unix stream socket, sends a request of the same size and reads
// its echo.
void BM_RegisterRoundTrip(benchmark::State& state)
{
    trelvo::test::TempEnvironment env;
    trelvo_helper::testing::HelperProcess helper;
    bench_support::EchoProcess echo;
    if (!echo.running()) {
        state.SkipWithError("no echoing process");
        return;
    }
    const auto registration = [] {
        return bench_support::Timed([] { return RegisterTrelvoClient('****', nullptr, 1, 0x1C) != 0; },
            "registration failed");
    };
    bench_support::MeasurePaired(state, registration, [&] { return echo.ConnectedRoundTrip(kRequestSize); });
}
BENCHMARK(BM_RegisterRoundTrip)->Unit(benchmark::kMicrosecond)->UseManualTime();

// From the helper's send of a record to the callback; the baseline a record of the same size from
// another process, asked for the same way (a request over a new connection, answered after the
// record is sent) and timed the same way (from the sender's stamp to the record read here).
void BM_InjectedRecordToCallback(benchmark::State& state)
{
    trelvo::test::TempEnvironment env;
    trelvo_helper::testing::HelperProcess helper;
    bench_support::EchoProcess echo;
    if (!echo.running()) {
        state.SkipWithError("no echoing process");
        return;
    }
    if (InstallTrelvoHandlers(OnMessage, nullptr, nullptr) != noErr) {
        state.SkipWithError("installation failed");
        return;
    }
    const auto record = [&] {
        g_arrived = false;
        helper.Control({ "step", "1" });
        const UInt64 end = MonotonicNanoseconds() + 5'000'000'000u;
        while (!g_arrived && MonotonicNanoseconds() < end)
            standin::RunLoop::Current().RunOnce(1.0);
        return g_arrived ? Sample { g_latency_us } : Sample { 0, "no record arrived" };
    };
    const auto oneWay = [&] {
        if (!echo.AskForRecord(kTrelvoEventRecordSize))
            return Sample { 0, "the echoing process did not answer" };
        return echo.RecordArrival(kTrelvoEventRecordSize);
    };
    bench_support::MeasurePaired(state, record, oneWay);
    CleanupTrelvoHandlers();
}
BENCHMARK(BM_InjectedRecordToCallback)->Unit(benchmark::kMicrosecond)->UseManualTime();

}
