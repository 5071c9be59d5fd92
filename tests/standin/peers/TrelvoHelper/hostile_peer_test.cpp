// The helper under peers that misuse its socket: each must cost it bounded memory and time, and
// the other peers must go on being served.

#include "standin/ae.h"
#include "standin/loop.h"
#include "standin/process/registry.h"
#include "testsupport/temp_environment.h"
#include "trelvo_helper/control.h"
#include "trelvo_helper/helper_process.h"
#include "trelvo_helper/raw_peer.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <csignal>
#include <future>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

using trelvo_helper::testing::ChildProcess;
using trelvo_helper::testing::ControlFrame;
using trelvo_helper::testing::HelperProcess;
using trelvo_helper::testing::RawPeer;
using trelvo_helper::testing::WriteProcessRecord;

// How long a reply may take. Under the sanitizers the helper runs unoptimised and many times slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr double kPatience = 60.0;
#else
constexpr double kPatience = 5.0;
#endif

// The next frame the helper sends on `peer`, waiting at most `seconds`.
std::optional<standin::Frame> ReadFrame(RawPeer& peer, double seconds)
{
    standin::FrameReader reader;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        if (auto frame = reader.Next())
            return frame;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p { peer.fd(), POLLIN, 0 };
        if (left.count() <= 0 || poll(&p, 1, int(left.count())) <= 0)
            return std::nullopt;
        UInt8 chunk[4096];
        ssize_t n = read(peer.fd(), chunk, sizeof chunk);
        if (n <= 0)
            return std::nullopt;
        reader.Append(chunk, std::size_t(n));
    }
}

bool Answers(RawPeer& peer, double seconds)
{
    if (!peer.Write(ControlFrame({ "state" })))
        return false;
    auto reply = ReadFrame(peer, seconds);
    return reply && reply->kind == trelvo_helper::testing::kControlReplyKind;
}

// A frame announcing the largest payload and stopping one byte short of it.
standin::Bytes UnfinishedFrame()
{
    standin::Bytes frame;
    standin::PutU32(frame, 'none');
    standin::PutU32(frame, UInt32(standin::kMaxFramePayload));
    frame.resize(standin::kFrameHeaderSize + standin::kMaxFramePayload - 1, 0x5a);
    return frame;
}

class HostilePeers : public ::testing::Test {
protected:
    void SetUp() override
    {
        ProcessSerialNumber psn { 0, UInt32(helper.pid()) };
        ASSERT_EQ(AECreateDesc(typeProcessSerialNumber, &psn, sizeof psn, &address), noErr);
    }
    void TearDown() override { AEDisposeDesc(&address); }

    // A request that wants no reply, with `parameter` as its direct object.
    void SendOneWay(const standin::Bytes& parameter)
    {
        AppleEvent event;
        ASSERT_EQ(AECreateAppleEvent('3DET', '3dUC', &address, kAutoGenerateReturnID, kAnyTransactionID, &event), noErr);
        AEPutParamPtr(&event, keyDirectObject, typeUInt32, parameter.data(), Size(parameter.size()));
        EXPECT_EQ(AESendMessage(&event, nullptr, kAENoReply, kAEDefaultTimeout), noErr);
        AEDisposeDesc(&event);
    }

    // Requests for the helper's log, which is then about 100 kB: `megabytes` of replies in all.
    standin::Bytes LogRequests(std::size_t megabytes)
    {
        for (int i = 0; i < 50; ++i)
            SendOneWay(standin::Bytes(1024, 0xab));
        // One-way requests travel on connections of their own: wait until the log holds them all,
        // or the burst could be answered with a short log that never fills the queue.
        for (auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kPatience);
             std::chrono::steady_clock::now() < deadline;) {
            const auto outcome = trelvo_helper::SendControl({ "log" }, kPatience);
            if (outcome.reply && outcome.reply->text.size() >= 50 * 2048)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        standin::Bytes burst;
        const auto request = ControlFrame({ "log" });
        for (std::size_t i = 0; i < 10 * megabytes; ++i)
            burst.insert(burst.end(), request.begin(), request.end());
        return burst;
    }

    trelvo::test::TempEnvironment env;
    HelperProcess helper;
    AEAddressDesc address {};
};

TEST_F(HostilePeers, StalledFramesAreBoundedAndTheEarliestSendersClosed)
{
    constexpr int kPeers = 48;
    constexpr int kHeldAtMost = 16; // 16 MiB of unfinished frames
    const auto frame = UnfinishedFrame();
    std::vector<std::unique_ptr<RawPeer>> peers;
    for (int i = 0; i < kPeers; ++i) {
        peers.push_back(std::make_unique<RawPeer>(helper.pid()));
        peers.back()->Write(frame); // fails once the helper has closed it
    }
    EXPECT_EQ(helper.Control({ "state" }).rfind("lights=", 0), 0u);
    for (int i = 0; i < kPeers - kHeldAtMost; ++i)
        EXPECT_TRUE(peers[i]->ClosedByHelper(kPatience)) << "peer " << i;
    EXPECT_FALSE(peers.back()->ClosedByHelper()) << "the newest sender keeps its connection";
    // An honest peer's whole frame still gets through, past those the helper holds.
    RawPeer honest(helper.pid());
    EXPECT_TRUE(Answers(honest, kPatience));
}

TEST_F(HostilePeers, APeerThatNeverReadsHoldsUpNoOneAndIsClosedWhenItsRepliesPileUp)
{
    RawPeer hog(helper.pid());
    const auto burst = LogRequests(6);
    std::thread flood([&] { hog.Write(burst); });
    auto outcome = trelvo_helper::SendControl({ "state" }, kPatience);
    EXPECT_TRUE(outcome.reply) << trelvo_helper::DescribeFailure(outcome.failure, kPatience);
    EXPECT_TRUE(hog.ClosedByHelper(kPatience));
    shutdown(hog.fd(), SHUT_RDWR);
    flood.join();
    EXPECT_TRUE(trelvo_helper::SendControl({ "state" }, kPatience).reply);
}

// Each of these peers stays under its own queue's bound; together they are over the helper's.
TEST_F(HostilePeers, RepliesPilingUpForManyPeersAreBoundedTogether)
{
    constexpr int kPeers = 30;
    const auto burst = LogRequests(1);
    std::vector<std::unique_ptr<RawPeer>> peers;
    for (int i = 0; i < kPeers; ++i) {
        peers.push_back(std::make_unique<RawPeer>(helper.pid()));
        peers.back()->Write(burst);
    }
    EXPECT_TRUE(trelvo_helper::SendControl({ "state" }, kPatience).reply);
    int closed = 0;
    for (int round = 0; round < 100 && closed == 0; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // the helper may still be reading
        for (auto& peer : peers)
            closed += peer->ClosedByHelper() ? 1 : 0;
    }
    EXPECT_GE(closed, 1);
    EXPECT_LE(closed, kPeers - 10) << "only as many as bring the total under the bound";
}

TEST_F(HostilePeers, AtTheDescriptorLimitTheHelperRestsServesWhatItHasAndAcceptsAgainLater)
{
#if defined(__SANITIZE_ADDRESS__)
    // The undefined-behaviour checker opens a pipe to look at an object's type; at the limit it
    // cannot, and reports the object as broken.
    GTEST_SKIP() << "the sanitizers need descriptors of their own";
#endif
    const pid_t pid = helper.pid();
    RawPeer kept(pid);
    ASSERT_TRUE(Answers(kept, kPatience));
    rlimit original {};
    ASSERT_EQ(prlimit(pid, RLIMIT_NOFILE, nullptr, &original), 0);
    rlimit exhausted { trelvo_helper::testing::OpenDescriptors(pid), original.rlim_max };
    ASSERT_EQ(prlimit(pid, RLIMIT_NOFILE, &exhausted, nullptr), 0);
    std::vector<std::unique_ptr<RawPeer>> waiting;
    for (int i = 0; i < 8; ++i) // more than any gaps in its descriptor table take
        waiting.push_back(std::make_unique<RawPeer>(pid));

    const double before = trelvo_helper::testing::UsageOf(pid).cpu_seconds;
    std::this_thread::sleep_for(std::chrono::seconds(1)); // the real process's time is what is measured
    EXPECT_LT(trelvo_helper::testing::UsageOf(pid).cpu_seconds - before, 0.3) << "the helper spins";
    EXPECT_TRUE(Answers(kept, 2.0));

    ASSERT_EQ(prlimit(pid, RLIMIT_NOFILE, &original, nullptr), 0);
    EXPECT_TRUE(Answers(*waiting.back(), kPatience));
}

TEST_F(HostilePeers, ABurstOfSmallFramesIsDecodedInLinearTime)
{
    RawPeer peer(helper.pid());
    standin::Bytes burst;
    const auto empty = standin::EncodeFrame({ 'none', {} });
    while (burst.size() < (4u << 20))
        burst.insert(burst.end(), empty.begin(), empty.end());
    const auto request = ControlFrame({ "state" });
    burst.insert(burst.end(), request.begin(), request.end());
    std::thread writer([&] { peer.Write(burst); });
    // A decoder that moves the rest of the buffer for each frame takes tens of seconds.
    auto reply = ReadFrame(peer, kPatience);
    shutdown(peer.fd(), SHUT_RDWR);
    writer.join();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->kind, trelvo_helper::testing::kControlReplyKind);
}

// One-way requests: the log keeps the newest lines within its cap and shows a long parameter's start.
TEST_F(HostilePeers, RequestLogKeepsTheNewestLinesWithinItsCap)
{
    standin::Bytes large(standin::kMaxFramePayload - 4096, 0xab);
    SendOneWay(large);
    constexpr UInt32 kCount = 300;
    for (UInt32 i = 0; i < kCount; ++i) {
        standin::Bytes parameter;
        standin::PutU32(parameter, i);
        parameter.resize(2048, 0);
        SendOneWay(parameter);
    }

    auto log = helper.Log(); // over the reply limit before the cap
    ASSERT_FALSE(log.empty());
    std::size_t bytes = 0;
    for (const auto& line : log)
        bytes += line.size();
    EXPECT_LE(bytes, 512u * 1024);
    EXPECT_LT(log.size(), kCount) << "the oldest lines make room";
    const std::string prefix = "3dUC ----:magn:";
    auto index = [&](const std::string& line) { return std::stoul(line.substr(prefix.size(), 8), nullptr, 16); };
    EXPECT_EQ(index(log.back()), kCount - 1);
    EXPECT_EQ(index(log.front()), kCount - log.size());
    EXPECT_EQ(log.back().size(), prefix.size() + 2048 + 3);
    EXPECT_EQ(log.back().substr(log.back().size() - 3), "...");
}

TEST_F(HostilePeers, ControlCommandSaysWhyNoReplyCame)
{
    kill(helper.pid(), SIGSTOP);
    auto stopped = trelvo_helper::SendControl({ "state" }, 0.3);
    kill(helper.pid(), SIGCONT);
    EXPECT_FALSE(stopped.reply);
    EXPECT_EQ(stopped.failure, trelvo_helper::ControlFailure::kTimedOut);
    EXPECT_EQ(trelvo_helper::DescribeFailure(stopped.failure, 0.3), "TrelvoHelper did not answer within 0.3 seconds");

    EXPECT_EQ(helper.Control({ "quit" }), "quitting\n");
    helper.Stop();
    ChildProcess unrelated({ "/bin/sleep", "30" });
    WriteProcessRecord(unrelated.pid(), "TrelvoHelper",
                       (env.runtime_dir() / (std::to_string(unrelated.pid()) + ".sock")).string());
    EXPECT_EQ(trelvo_helper::SendControl({ "state" }).failure, trelvo_helper::ControlFailure::kUnreachable);
    EXPECT_EQ(trelvo_helper::DescribeFailure(trelvo_helper::ControlFailure::kUnreachable),
              "no TrelvoHelper answers on its socket (its process record is stale)");
}

// A stand-in helper in this process whose reply is over the frame limit.
TEST(ControlCommand, AReplyOverTheLimitIsReportedAsSuch)
{
    trelvo::test::TempEnvironment env;
    auto registration = standin::RegisterProcess("TrelvoHelper", 'TrHp', "");
    standin::RegisterMessageKind('hctl', [](standin::Connection& connection, standin::Frame) {
        connection.Send({ 'hctr', standin::Bytes(standin::kMaxFramePayload + 1, 0) });
    });
    auto outcome = std::async(std::launch::async, [] { return trelvo_helper::SendControl({ "log" }, 10.0); });
    for (int i = 0; i < 400 && outcome.wait_for(std::chrono::seconds(0)) != std::future_status::ready; ++i)
        standin::RunLoop::Current().RunOnce(0.025);
    ASSERT_EQ(outcome.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    auto result = outcome.get();
    standin::UnregisterMessageKind('hctl');
    EXPECT_FALSE(result.reply);
    EXPECT_EQ(result.failure, trelvo_helper::ControlFailure::kReplyTooLarge);
    EXPECT_EQ(trelvo_helper::DescribeFailure(result.failure), "TrelvoHelper's reply is over the 1048576-byte limit");
}

// A listener of this process at `path`; tells whether anyone connected and what they sent.
class Listener {
public:
    explicit Listener(const std::filesystem::path& path)
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, path.c_str());
        m_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        EXPECT_EQ(bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(listen(m_fd, 8), 0);
    }
    ~Listener() { close(m_fd); }
    // Bytes received over all connections so far; -1 when nobody connected.
    long Received()
    {
        long total = -1;
        for (int fd; (fd = accept(m_fd, nullptr, nullptr)) >= 0; close(fd)) {
            total = std::max(total, 0L);
            char chunk[256];
            for (ssize_t n; (n = recv(fd, chunk, sizeof chunk, MSG_DONTWAIT)) > 0;)
                total += n;
        }
        return total;
    }

private:
    int m_fd;
};

TEST_F(HostilePeers, StaleAndForgedRecordsArePassedOverAndTheHelperFound)
{
    ChildProcess reused({ "/bin/sleep", "30" });    // a live pid of another program
    ChildProcess elsewhere({ "/bin/sleep", "30" }); // its record names a socket outside the folder
    ChildProcess decoy({ "/bin/sleep", "30" });     // its socket in the folder is served by this test
    ChildProcess huge({ "/bin/sleep", "30" });      // its record is 200 MiB
    auto folder_socket = [&](pid_t pid) { return (env.runtime_dir() / (std::to_string(pid) + ".sock")).string(); };
    WriteProcessRecord(reused.pid(), "TrelvoHelper", folder_socket(reused.pid()));
    Listener outside(env.root() / "outside.sock");
    WriteProcessRecord(elsewhere.pid(), "TrelvoHelper", (env.root() / "outside.sock").string());
    Listener inside(folder_socket(decoy.pid()));
    WriteProcessRecord(decoy.pid(), "TrelvoHelper", folder_socket(decoy.pid()));
    WriteProcessRecord(huge.pid(), "TrelvoHelper", folder_socket(huge.pid()), 200u << 20);

    for (int i = 0; i < 2; ++i) { // two calls: the order of the lookup's tries must not matter
        auto outcome = trelvo_helper::SendControl({ "state" });
        ASSERT_TRUE(outcome.reply) << trelvo_helper::DescribeFailure(outcome.failure);
    }
    std::vector<pid_t> listed;
    for (const auto& process : standin::ListProcesses())
        listed.push_back(process.pid);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), elsewhere.pid()), 0) << "socket outside the folder";
    EXPECT_EQ(std::count(listed.begin(), listed.end(), huge.pid()), 0) << "record over the size cap";
    EXPECT_EQ(std::count(listed.begin(), listed.end(), helper.pid()), 1);
    EXPECT_EQ(outside.Received(), -1) << "nobody may connect outside the folder";
    EXPECT_LE(inside.Received(), 0) << "nothing may be sent to a listener that is not the record's process";
}

}
