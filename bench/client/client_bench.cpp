// Device client timings against a real TrelvoHelper process: one register round trip, and the
// latency from the helper sending an injected record to the installed callback running; beside
// them their baseline, a raw round trip of a request-sized message over a Unix stream socket to
// an echoing thread.

#include "TrelvoClient.h"
#include "standin/core.h"
#include "standin/loop.h"
#include "testsupport/latency.h"
#include "testsupport/temp_environment.h"
#include "trelvo_helper/helper_process.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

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


bool ReadFully(int fd, char* data, std::size_t size)
{
    for (std::size_t done = 0; done < size;) {
        const ssize_t count = ::read(fd, data + done, size - done);
        if (count <= 0)
            return false;
        done += std::size_t(count);
    }
    return true;
}

// Baseline: the same kind of exchange with nothing but the kernel between the two ends.
void BM_BaselineUnixSocketRoundTrip(benchmark::State& state)
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        state.SkipWithError("no socket pair");
        return;
    }
    // Echoes until the other end closes.
    std::thread echo([fd = ends[1]] {
        char message[64];
        while (ReadFully(fd, message, sizeof message))
            if (::write(fd, message, sizeof message) != ssize_t(sizeof message))
                break;
    });
    std::vector<double> times_us;
    char message[64] = { 'r', 'e', 'g' };
    for (auto _ : state) {
        const UInt64 start = MonotonicNanoseconds();
        if (::write(ends[0], message, sizeof message) != ssize_t(sizeof message) || !ReadFully(ends[0], message, sizeof message)) {
            state.SkipWithError("the echo failed");
            break;
        }
        times_us.push_back(double(MonotonicNanoseconds() - start) / 1000.0);
    }
    ::shutdown(ends[0], SHUT_RDWR);
    echo.join();
    ::close(ends[0]);
    ::close(ends[1]);
    Percentiles(state, times_us, "us");
}
BENCHMARK(BM_BaselineUnixSocketRoundTrip)->Unit(benchmark::kMicrosecond);
}

BENCHMARK_MAIN();
