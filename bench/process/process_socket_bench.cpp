// What a real TrelvoHelper process spends on its socket under hostile peers, each figure beside
// its baseline in the same case: times measured in turns with the baseline (a second helper without
// the hostile peer, or the same helper given the same bytes in large frames), memory and processor
// use of a hostile helper and of a baseline helper side by side.

#include "bench_support/paired.h"
#include "standin/ae.h"
#include "standin/process/registry.h"
#include "testsupport/temp_environment.h"
#include "trelvo_helper/control.h"
#include "trelvo_helper/helper_process.h"
#include "trelvo_helper/raw_peer.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using trelvo_helper::testing::ControlFrame;
using trelvo_helper::testing::HelperProcess;
using trelvo_helper::testing::RawPeer;
using trelvo_helper::testing::UsageOf;
using bench_support::Sample;

constexpr double kMiB = 1024.0 * 1024.0;

// The hostile helper's memory, and the baseline helper's beside it.
void ReportMemory(benchmark::State& state, pid_t pid, pid_t baseline)
{
    const auto usage = UsageOf(pid);
    const auto base = UsageOf(baseline);
    state.counters["helper_rss_MB"] = double(usage.rss_bytes) / kMiB;
    state.counters["helper_peak_MB"] = double(usage.peak_rss_bytes) / kMiB;
    state.counters["baseline_rss_MB"] = double(base.rss_bytes) / kMiB;
    state.counters["baseline_peak_MB"] = double(base.peak_rss_bytes) / kMiB;
    state.counters["x_baseline"] = base.rss_bytes ? double(usage.rss_bytes) / double(base.rss_bytes) : 0;
}

// Reads until the control reply on `peer` arrives.
bool AwaitControlReply(RawPeer& peer)
{
    standin::FrameReader reader;
    for (;;) {
        if (auto frame = reader.Next())
            return frame->kind == trelvo_helper::testing::kControlReplyKind;
        pollfd p { peer.fd(), POLLIN, 0 };
        if (poll(&p, 1, 60000) <= 0)
            return false;
        UInt8 chunk[4096];
        ssize_t n = read(peer.fd(), chunk, sizeof chunk);
        if (n <= 0)
            return false;
        reader.Append(chunk, std::size_t(n));
    }
}

// 1,000 connections to one helper, each holding a frame one byte short of 1 MiB; the baseline,
// 1,000 idle connections to another.
void BM_StalledMegabyteFrames(benchmark::State& state)
{
    trelvo::test::TempEnvironment env;
    HelperProcess helper;
    HelperProcess baseline;
    standin::Bytes frame;
    standin::PutU32(frame, 'none');
    standin::PutU32(frame, UInt32(standin::kMaxFramePayload));
    frame.resize(standin::kFrameHeaderSize + standin::kMaxFramePayload - 1, 0x5a);
    std::size_t closed = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<RawPeer>> peers;
        std::vector<std::unique_ptr<RawPeer>> idle;
        for (int i = 0; i < 1000; ++i) {
            peers.push_back(std::make_unique<RawPeer>(helper.pid()));
            peers.back()->Write(frame);
            idle.push_back(std::make_unique<RawPeer>(baseline.pid()));
        }
        helper.Control({ "state" });
        ReportMemory(state, helper.pid(), baseline.pid());
        for (auto& peer : peers)
            closed += peer->ClosedByHelper() ? 1 : 0;
    }
    state.counters["closed_by_helper"] = double(closed);
}
BENCHMARK(BM_StalledMegabyteFrames)->Iterations(1)->Unit(benchmark::kMillisecond);

// A control round trip to `pid` over a connection of its own.
Sample ControlRoundTrip(pid_t pid)
{
    return bench_support::Timed([&] {
        try {
            RawPeer peer(pid);
            return peer.Write(ControlFrame({ "state" })) && AwaitControlReply(peer);
        } catch (const std::exception&) {
            return false;
        }
    }, "no control reply");
}

// Control round trips to a helper while another peer has sent it requests and reads none of the
// replies; the baseline, the same round trips to a second helper without that peer.
void BM_ControlWhileAPeerNeverReads(benchmark::State& state)
{
    trelvo::test::TempEnvironment env;
    HelperProcess helper;
    HelperProcess baseline;
    RawPeer hog(helper.pid());
    standin::Bytes burst;
    const auto request = ControlFrame({ "state" });
    for (int i = 0; i < 7000; ++i) // about 1 MB of replies: more than the socket takes, less than the queue's bound
        burst.insert(burst.end(), request.begin(), request.end());
    hog.Write(burst);
    bench_support::MeasurePaired(
        state, [&] { return ControlRoundTrip(helper.pid()); }, [&] { return ControlRoundTrip(baseline.pid()); });
    state.counters["hog_still_connected"] = hog.ClosedByHelper() ? 0 : 1;
}
BENCHMARK(BM_ControlWhileAPeerNeverReads)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

// Five seconds of one helper with connections waiting that it has no descriptor for, and of a
// baseline helper idle, at the same time.
void BM_FiveSecondsAtTheDescriptorLimit(benchmark::State& state)
{
    trelvo::test::TempEnvironment env;
    HelperProcess helper;
    HelperProcess baseline;
    const pid_t pid = helper.pid();
    rlimit original {};
    prlimit(pid, RLIMIT_NOFILE, nullptr, &original);
    rlimit exhausted { trelvo_helper::testing::OpenDescriptors(pid), original.rlim_max };
    prlimit(pid, RLIMIT_NOFILE, &exhausted, nullptr);
    std::vector<std::unique_ptr<RawPeer>> waiting;
    for (int i = 0; i < 8; ++i)
        waiting.push_back(std::make_unique<RawPeer>(pid));
    for (auto _ : state) {
        const double before = UsageOf(pid).cpu_seconds;
        const double baselineBefore = UsageOf(baseline.pid()).cpu_seconds;
        std::this_thread::sleep_for(std::chrono::seconds(5));
        state.counters["helper_cpu_s"] = UsageOf(pid).cpu_seconds - before;
        state.counters["baseline_cpu_s"] = UsageOf(baseline.pid()).cpu_seconds - baselineBefore;
    }
}
BENCHMARK(BM_FiveSecondsAtTheDescriptorLimit)->Iterations(1)->Unit(benchmark::kSecond);

// The time from the start of a burst of `range(0)` MiB sent as 8-byte frames to the reply of the
// control request that follows it on the same connection; the baseline, in turns, the same bytes
// sent as 1 MiB frames.
Sample BurstThenControl(pid_t pid, const standin::Bytes& burst)
{
    try {
        RawPeer peer(pid);
        Sample sample;
        std::thread writer;
        sample = bench_support::Timed([&] {
            writer = std::thread([&] { peer.Write(burst); });
            return AwaitControlReply(peer);
        }, "no reply");
        writer.join();
        return sample;
    } catch (const std::exception&) {
        return Sample { 0, "no connection" };
    }
}

standin::Bytes Burst(std::size_t total, const standin::Bytes& frame)
{
    standin::Bytes burst;
    while (burst.size() < total)
        burst.insert(burst.end(), frame.begin(), frame.end());
    const auto request = ControlFrame({ "state" });
    burst.insert(burst.end(), request.begin(), request.end());
    return burst;
}

void BM_FrameBurst(benchmark::State& state)
{
    trelvo::test::TempEnvironment env;
    HelperProcess helper;
    const std::size_t total = std::size_t(state.range(0)) << 20;
    const standin::Bytes small = Burst(total, standin::EncodeFrame({ 'none', {} }));
    const standin::Bytes large
        = Burst(total, standin::EncodeFrame({ 'none', standin::Bytes(standin::kMaxFramePayload - 8, 0) }));
    bench_support::MeasurePaired(
        state, [&] { return BurstThenControl(helper.pid(), small); },
        [&] { return BurstThenControl(helper.pid(), large); });
}
BENCHMARK(BM_FrameBurst)->Arg(1)->Arg(2)->Arg(4)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

// 300 one-way requests of 1 MiB each to one helper, and 300 of 8 bytes to a baseline helper; the
// helpers' memory afterwards.
void SendOneWayRequests(pid_t pid, std::size_t size)
{
    ProcessSerialNumber psn { 0, UInt32(pid) };
    AEAddressDesc address;
    AECreateDesc(typeProcessSerialNumber, &psn, sizeof psn, &address);
    const standin::Bytes parameter(size, 0xab);
    for (int i = 0; i < 300; ++i) {
        AppleEvent event;
        AECreateAppleEvent('3DET', '3dUC', &address, kAutoGenerateReturnID, kAnyTransactionID, &event);
        AEPutParamPtr(&event, keyDirectObject, typeUInt32, parameter.data(), Size(parameter.size()));
        AESendMessage(&event, nullptr, kAENoReply, kAEDefaultTimeout);
        AEDisposeDesc(&event);
    }
    AEDisposeDesc(&address);
}

void BM_OneWayRequests(benchmark::State& state)
{
    trelvo::test::TempEnvironment env;
    HelperProcess helper;
    HelperProcess baseline;
    state.counters["rss_before_MB"] = double(UsageOf(helper.pid()).rss_bytes) / kMiB;
    for (auto _ : state) {
        SendOneWayRequests(helper.pid(), standin::kMaxFramePayload - 4096);
        SendOneWayRequests(baseline.pid(), 8);
        // The logs also wait until each helper has taken every request; "log" goes to the first
        // helper that answers, so each is asked on its own connection.
        const auto lines = [](pid_t pid) {
            RawPeer peer(pid);
            peer.Write(ControlFrame({ "log" }));
            return AwaitControlReply(peer);
        };
        if (!lines(helper.pid()) || !lines(baseline.pid()))
            state.SkipWithError("a helper did not answer");
    }
    ReportMemory(state, helper.pid(), baseline.pid());
}
BENCHMARK(BM_OneWayRequests)->Iterations(1)->Unit(benchmark::kMillisecond);

// One process-list read with a 200 MiB (sparse) record in the runtime folder; the baseline, in
// turns, the same read without it.
void BM_ListProcesses(benchmark::State& state)
{
    trelvo::test::TempEnvironment env;
    HelperProcess helper;
    const std::string socket = (env.runtime_dir() / (std::to_string(getppid()) + ".sock")).string();
    std::size_t listed = 0;
    const auto list = [&](bool withRecord) {
        const auto record = env.runtime_dir() / (std::to_string(getppid()) + ".proc");
        if (withRecord)
            trelvo_helper::testing::WriteProcessRecord(getppid(), "TrelvoHelper", socket, 200u << 20);
        else
            std::filesystem::remove(record);
        return bench_support::TimedCpu([&] {
            listed = standin::ListProcesses().size();
            return true;
        }, "");
    };
    bench_support::MeasurePaired(state, [&] { return list(true); }, [&] { return list(false); });
    state.counters["listed"] = double(listed);
}
BENCHMARK(BM_ListProcesses)->Unit(benchmark::kMicrosecond)->UseManualTime();

}
