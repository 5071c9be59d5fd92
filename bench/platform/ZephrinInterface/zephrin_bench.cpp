// A device record injected at a real TrelvoHelper to its 'zphr' event dispatched on this
// process's main queue (helper's send time stamp to the handler), against a raw 48-byte
// Unix-socket round trip to an echoing child process (the record, too, crosses from another
// process), measured in the same run. The device task starts
// once: this program is its process. The injection is asked for from a thread of its own, so the
// main thread waits in its loop when the record comes, as the background program's does; asked
// for from the main thread, the time it spent finishing the control request after the helper had
// sent the record would count as delivery.

#include "ZephrinInterface.h"
#include "testsupport/latency.h"
#include "testsupport/temp_environment.h"
#include "trelvo_helper/control_injector.h"
#include "trelvo_helper/helper_process.h"

#include <array>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr std::size_t kRecordSize = 48;

using trelvo::test::Median;
using trelvo::test::MonotonicNanoseconds;

double g_raw_median_us = 0;

bool TransferAll(int fd, UInt8* bytes, std::size_t size, bool sending)
{
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = sending ? write(fd, bytes + done, size - done) : read(fd, bytes + done, size - done);
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

void BM_RawUnixSocketRoundTrip48(benchmark::State& state)
{
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) {
        state.SkipWithError("socketpair failed");
        return;
    }
    const pid_t echo = fork();
    if (echo < 0) {
        state.SkipWithError("fork failed");
        return;
    }
    if (echo == 0) {
        close(fds[0]);
        std::array<UInt8, kRecordSize> record {};
        while (TransferAll(fds[1], record.data(), record.size(), false)
               && TransferAll(fds[1], record.data(), record.size(), true)) { }
        _exit(0);
    }
    close(fds[1]);
    std::array<UInt8, kRecordSize> record {};
    std::vector<double> times_us;
    for (auto _ : state) {
        const UInt64 start = MonotonicNanoseconds();
        TransferAll(fds[0], record.data(), record.size(), true);
        TransferAll(fds[0], record.data(), record.size(), false);
        times_us.push_back(double(MonotonicNanoseconds() - start) / 1000.0);
    }
    close(fds[0]);
    waitpid(echo, nullptr, 0);
    g_raw_median_us = Median(times_us);
    state.counters["median_us"] = g_raw_median_us;
}
BENCHMARK(BM_RawUnixSocketRoundTrip48)->Unit(benchmark::kMicrosecond);

std::vector<double> g_latencies_us;
bool g_arrived = false;

OSStatus OnDeviceEvent(EventHandlerCallRef, EventRef event, void*)
{
    const UInt64 now = MonotonicNanoseconds();
    SInt64 sent = 0;
    if (GetEventParameter(event, kEventParamZephrinTime, typeSInt64, nullptr, sizeof sent, nullptr, &sent) == noErr)
        g_latencies_us.push_back(double(now - UInt64(sent)) / 1000.0);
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


void BM_DeviceRecordToZphrEvent(benchmark::State& state)
{
    auto* helper = StartBridge();
    if (!helper) {
        state.SkipWithError("the device task did not register");
        return;
    }
    g_latencies_us.clear();
    trelvo_helper::testing::ControlInjector injector(*helper, { "record", "2", "1", "0", "0", "0", "0", "1" });
    for (auto _ : state) {
        g_arrived = false;
        injector.Inject();
        for (int i = 0; i < 1000 && !g_arrived; ++i)
            standin::events::RunOnePass(1.0);
        if (!g_arrived) {
            state.SkipWithError("no event arrived");
            break;
        }
    }
    const double median = Median(g_latencies_us);
    state.counters["median_us"] = median;
    if (g_raw_median_us > 0)
        state.counters["x_raw_round_trip"] = median / g_raw_median_us;
}
BENCHMARK(BM_DeviceRecordToZphrEvent)->Unit(benchmark::kMicrosecond);

}

BENCHMARK_MAIN();
