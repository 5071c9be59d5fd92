// What a real TrelvoHelper process spends on its socket under hostile peers, each figure beside
// its baseline from the same run (argument 0: the same helper without the hostile peer).

#include "standin/ae.h"
#include "standin/process/registry.h"
#include "testsupport/temp_environment.h"
#include "trelvo_helper/control.h"
#include "trelvo_helper/helper_process.h"
#include "trelvo_helper/raw_peer.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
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
using Clock = std::chrono::steady_clock;

constexpr double kMiB = 1024.0 * 1024.0;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void ReportMemory(benchmark::State& state, pid_t pid)
{
    auto usage = UsageOf(pid);
    state.counters["helper_rss_MB"] = double(usage.rss_bytes) / kMiB;
    state.counters["helper_peak_MB"] = double(usage.peak_rss_bytes) / kMiB;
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

// 1,000 connections, each holding a frame one byte short of 1 MiB (0: idle connections).
void BM_StalledMegabyteFrames(benchmark::State& state)
{
    trelvo::test::TempEnvironment env;
    HelperProcess helper;
    standin::Bytes frame;
    standin::PutU32(frame, 'none');
    standin::PutU32(frame, UInt32(standin::kMaxFramePayload));
    frame.resize(state.range(0) ? standin::kFrameHeaderSize + standin::kMaxFramePayload - 1 : 0, 0x5a);
    std::size_t closed = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<RawPeer>> peers;
        for (int i = 0; i < 1000; ++i) {
            peers.push_back(std::make_unique<RawPeer>(helper.pid()));
            peers.back()->Write(frame);
        }
        helper.Control({ "state" });
        ReportMemory(state, helper.pid());
        for (auto& peer : peers)
            closed += peer->ClosedByHelper() ? 1 : 0;
    }
    state.counters["closed_by_helper"] = double(closed);
}
BENCHMARK(BM_StalledMegabyteFrames)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// Control round trips while another peer has sent requests and reads none of the replies.
void BM_ControlWhileAPeerNeverReads(benchmark::State& state)
{
    trelvo::test::TempEnvironment env;
    HelperProcess helper;
    std::unique_ptr<RawPeer> hog;
    if (state.range(0)) {
        hog = std::make_unique<RawPeer>(helper.pid());
        standin::Bytes burst;
        const auto request = ControlFrame({ "state" });
        for (int i = 0; i < 7000; ++i) // about 1 MB of replies: more than the socket takes, less than the queue's bound
            burst.insert(burst.end(), request.begin(), request.end());
        hog->Write(burst);
    }
    std::vector<double> ms;
    for (auto _ : state) {
        auto start = Clock::now();
        auto outcome = trelvo_helper::SendControl({ "state" });
        ms.push_back(Seconds(Clock::now() - start) * 1000);
        if (!outcome.reply) {
            state.SkipWithError(trelvo_helper::DescribeFailure(outcome.failure).c_str());
            break;
        }
    }
    std::sort(ms.begin(), ms.end());
    if (!ms.empty()) {
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["max_ms"] = ms.back();
    }
    if (hog)
        state.counters["hog_still_connected"] = hog->ClosedByHelper() ? 0 : 1;
}
BENCHMARK(BM_ControlWhileAPeerNeverReads)->Arg(0)->Arg(1)->Iterations(50)->Unit(benchmark::kMillisecond);

// Five seconds with connections waiting that the helper has no descriptor for (0: five idle seconds).
void BM_FiveSecondsAtTheDescriptorLimit(benchmark::State& state)
{
    trelvo::test::TempEnvironment env;
    HelperProcess helper;
    const pid_t pid = helper.pid();
    std::vector<std::unique_ptr<RawPeer>> waiting;
    if (state.range(0)) {
        rlimit original {};
        prlimit(pid, RLIMIT_NOFILE, nullptr, &original);
        rlimit exhausted { trelvo_helper::testing::OpenDescriptors(pid), original.rlim_max };
        prlimit(pid, RLIMIT_NOFILE, &exhausted, nullptr);
        for (int i = 0; i < 8; ++i)
            waiting.push_back(std::make_unique<RawPeer>(pid));
    }
    for (auto _ : state) {
        const double before = UsageOf(pid).cpu_seconds;
        std::this_thread::sleep_for(std::chrono::seconds(5));
        state.counters["helper_cpu_s"] = UsageOf(pid).cpu_seconds - before;
    }
}
BENCHMARK(BM_FiveSecondsAtTheDescriptorLimit)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

// A burst of `range(0)` MiB sent as 8-byte frames (range(1) 1) or as 1 MiB frames (the baseline),
// then a control request on the same connection: the time until its reply.
void BM_FrameBurst(benchmark::State& state)
{
    trelvo::test::TempEnvironment env;
    HelperProcess helper;
    const std::size_t total = std::size_t(state.range(0)) << 20;
    standin::Bytes burst;
    if (state.range(1)) {
        const auto empty = standin::EncodeFrame({ 'none', {} });
        while (burst.size() < total)
            burst.insert(burst.end(), empty.begin(), empty.end());
    } else {
        const auto big = standin::EncodeFrame({ 'none', standin::Bytes(standin::kMaxFramePayload - 8, 0) });
        while (burst.size() < total)
            burst.insert(burst.end(), big.begin(), big.end());
    }
    const auto request = ControlFrame({ "state" });
    burst.insert(burst.end(), request.begin(), request.end());
    for (auto _ : state) {
        RawPeer peer(helper.pid());
        auto start = Clock::now();
        std::thread writer([&] { peer.Write(burst); });
        bool answered = AwaitControlReply(peer);
        state.SetIterationTime(Seconds(Clock::now() - start));
        writer.join();
        if (!answered)
            state.SkipWithError("no reply");
    }
}
BENCHMARK(BM_FrameBurst)
    ->Args({ 4, 0 })
    ->Args({ 1, 1 })
    ->Args({ 2, 1 })
    ->Args({ 4, 1 })
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// 300 one-way requests of 1 MiB each (0: 300 of 8 bytes); the helper's memory afterwards.
void BM_OneWayRequests(benchmark::State& state)
{
    trelvo::test::TempEnvironment env;
    HelperProcess helper;
    ProcessSerialNumber psn { 0, UInt32(helper.pid()) };
    AEAddressDesc address;
    AECreateDesc(typeProcessSerialNumber, &psn, sizeof psn, &address);
    standin::Bytes parameter(state.range(0) ? standin::kMaxFramePayload - 4096 : 8, 0xab);
    state.counters["rss_before_MB"] = double(UsageOf(helper.pid()).rss_bytes) / kMiB;
    for (auto _ : state) {
        for (int i = 0; i < 300; ++i) {
            AppleEvent event;
            AECreateAppleEvent('3DET', '3dUC', &address, kAutoGenerateReturnID, kAnyTransactionID, &event);
            AEPutParamPtr(&event, keyDirectObject, typeUInt32, parameter.data(), Size(parameter.size()));
            AESendMessage(&event, nullptr, kAENoReply, kAEDefaultTimeout);
            AEDisposeDesc(&event);
        }
        auto log = helper.Log(); // also waits until the helper has taken every request
        state.counters["log_lines"] = double(log.size());
    }
    AEDisposeDesc(&address);
    ReportMemory(state, helper.pid());
}
BENCHMARK(BM_OneWayRequests)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// One process-list read with a 200 MiB (sparse) record in the runtime folder (0: without it).
void BM_ListProcesses(benchmark::State& state)
{
    trelvo::test::TempEnvironment env;
    HelperProcess helper;
    if (state.range(0))
        trelvo_helper::testing::WriteProcessRecord(getppid(), "TrelvoHelper",
                                                   (env.runtime_dir() / (std::to_string(getppid()) + ".sock")).string(),
                                                   200u << 20);
    std::size_t listed = 0;
    for (auto _ : state)
        listed = standin::ListProcesses().size();
    state.counters["listed"] = double(listed);
}
BENCHMARK(BM_ListProcesses)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}
