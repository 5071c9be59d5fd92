// A device record injected at a real TrelvoHelper to its 'zphr' event dispatched on this
// process's main queue (helper's send time stamp to the handler), against a 48-byte record sent one
// way over a Unix stream socket by a child process (its send stamp to the record read), the two in
// turns. The device task starts once: this program is its process. Both records are asked for from
// a thread of their own, so the main thread waits (in its loop, or in poll) when the record comes,
// as the background program's does; asked for from the main thread, the time it spent finishing
// the request after the record had been sent would count as delivery.

#include "ZephrinInterface.h"
#include "trelvo_helper/asking_thread.h"
#include "bench_support/echo_process.h"
#include "testsupport/latency.h"
#include "testsupport/temp_environment.h"
#include "trelvo_helper/control_injector.h"
#include "trelvo_helper/helper_process.h"

#include <benchmark/benchmark.h>

namespace {

constexpr std::size_t kRecordSize = 48;

using bench_support::Sample;
using trelvo::test::MonotonicNanoseconds;

double g_latency_us = 0;
bool g_arrived = false;

OSStatus OnDeviceEvent(EventHandlerCallRef, EventRef event, void*)
{
    const UInt64 now = MonotonicNanoseconds();
    SInt64 sent = 0;
    if (GetEventParameter(event, kEventParamZephrinTime, typeSInt64, nullptr, sizeof sent, nullptr, &sent) == noErr)
        g_latency_us = double(now - UInt64(sent)) / 1000.0;
    g_arrived = true;
    return noErr;
}

// The helper and the device task live for the rest of the program: the task starts once.
trelvo_helper::testing::HelperProcess* StartBridge()
{
    static trelvo::test::TempEnvironment env;
    static trelvo_helper::testing::HelperProcess helper;
    static bool started = [] {
        const EventTypeSpec buttonDown { kEventClassZephrin, kEventZephrinButtonDown };
        InstallApplicationEventHandler(OnDeviceEvent, 1, &buttonDown, nullptr, nullptr);
        if (!qvx::InitTrelvoDevice('****', false, 1, 0x1C))
            return false;
        for (int i = 0; i < 1000 && qvx::gDeviceState.clientID.load() == 0; ++i)
            standin::events::RunOnePass(0.005);
        return qvx::gDeviceState.clientID.load() != 0;
    }();
    return started ? &helper : nullptr;
}

// Each iteration: one record from the helper's send to its event's handler, and one from the child.
void BM_DeviceRecordToZphrEvent(benchmark::State& state)
{
    auto* helper = StartBridge();
    if (!helper) {
        state.SkipWithError("the device task did not register");
        return;
    }
    bench_support::EchoProcess echo;
    if (!echo.running()) {
        state.SkipWithError("no echoing child");
        return;
    }
    trelvo_helper::testing::ControlInjector injector(*helper, { "record", "2", "1", "0", "0", "0", "0", "1" });
    const auto record = [&] {
        g_arrived = false;
        injector.Inject();
        for (int i = 0; i < 1000 && !g_arrived; ++i)
            standin::events::RunOnePass(1.0);
        return g_arrived ? Sample { g_latency_us } : Sample { 0, "no event arrived" };
    };
    // A refused ask sends no record, and the wait for it reports that.
    trelvo_helper::testing::AskingThread asker([&] { echo.AskForRecord(kRecordSize); });
    const auto oneWay = [&] {
        asker.Ask();
        return echo.RecordArrival(kRecordSize);
    };
    bench_support::MeasurePaired(state, record, oneWay);
}
BENCHMARK(BM_DeviceRecordToZphrEvent)->Unit(benchmark::kMicrosecond)->UseManualTime();

}
