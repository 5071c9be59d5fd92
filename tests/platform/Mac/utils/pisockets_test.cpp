// The command server and the one-shot sender on real loopback sockets, served by this thread's
// run loop while a client thread (or another user's process) talks to them.

#include "CorvantPISocketsMac.h"
#include "SocketsLite.h"
#include "non_reader.h"
#include "support/runtime_support.h"
#include "testsupport/wait.h"

#include <standin/events.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <future>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace runtime_test;
using namespace std::chrono_literals;

// Drives the command server and the one-shot value sender over loopback sockets while this
// thread's event loop does the serving. Server tests construct a PISocketServer with a callback
// and start it. Client code runs on another thread through WhileServing, which keeps giving the
// loop passes until the client returns or a 30-second watchdog expires, and TearDown stops the
// server after each test. Callbacks record every request in gRequests, which SetUp clears, so a
// test can compare what the callback saw with the PIResult=<n> replies the client got. The sender
// tests check qvx::SocketSend against the event server, raw listeners and bad hosts, and
// InitSockaddr's argument checks.
std::vector<std::string> gRequests;

// Records the request as a NUL-terminated string and answers its length, so a reply of PIResult=6
// shows the callback saw exactly the six bytes of "Tool=x".
int RecordAndCount(unsigned char* request)
{
    gRequests.emplace_back(reinterpret_cast<const char*>(request));
    return int(gRequests.back().size());
}

// Runs `body` on another thread while this thread's loop serves; a watchdog ends the wait.
template <class Body>
auto WhileServing(Body body)
{
    // std::launch::async forces a real thread; a deferred launch would run the body only inside
    // get(), after this loop stopped serving, and the client would never be answered.
    auto done = std::async(std::launch::async, body);
    const auto giveUp = std::chrono::steady_clock::now() + 30s;
    // Checks the future without blocking and gives the loop one short pass between checks, ending
    // after 30 seconds even if the client is stuck.
    while (done.wait_for(0s) != std::future_status::ready && std::chrono::steady_clock::now() < giveUp)
        standin::events::RunOnePass(0.01);
    // On a watchdog expiry this expectation fails, but get() still blocks until the client thread
    // has returned.
    EXPECT_EQ(done.wait_for(0s), std::future_status::ready) << "watchdog: the client did not finish";
    return done.get();
}

// Same serving pattern as WhileServing, for a condition checked on this thread; retries and
// timeout are left to WaitUntil, with one loop pass between checks.
template <class Condition>
bool ServeUntil(Condition condition)
{
    return trelvo::test::WaitUntil(condition, [] { standin::events::RunOnePass(0.01); });
}

// Opens a listening socket with a backlog of 4 and answers -1 if either binding or listen fails;
// after a listen failure the bound descriptor is closed so it does not leak.
int Listener(int port)
{
    const int fd = RawBind(port);
    if (fd >= 0 && listen(fd, 4) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// ASSERT_EQ here returns only from this helper on failure, so the calling test keeps running and
// reports the failure.
void SendSessionEvent(EventKind kind)
{
    EventRef event = nullptr;
    ASSERT_EQ(CreateEvent(nullptr, kEventClassSystem, kind, 0, kEventAttributeNone, &event), noErr);
    SendEventToEventTarget(event, GetApplicationEventTarget());
    ReleaseEvent(event);
}

// Each test gets a fresh temporary environment and a free port, and TearDown stops the server even
// when a failed ASSERT ends the test early.
class PISocketServerTest : public ::testing::Test {
protected:
    void SetUp() override { gRequests.clear(); }
    void TearDown() override { PISocketServer::stop(); }

    trelvo::test::TempEnvironment env;
    const int port = FreePort();
};

// A 2000-byte request arrives cut to its first 1023 bytes, and the reply carries that length
// rather than 2000.
TEST_F(PISocketServerTest, ALongRequestReachesTheCallbackAsItsFirst1023Bytes)
{
    PISocketServer server(RecordAndCount, short(port));
    ASSERT_TRUE(PISocketServer::start());
    std::string request(2000, ' ');
    // A repeating a..z pattern makes a wrong offset show in the comparison below, which a run of
    // one character would hide.
    for (std::size_t i = 0; i < request.size(); ++i)
        request[i] = char('a' + i % 26);
    EXPECT_EQ(WhileServing([&] { return RawRequest(port, request); }), "PIResult=1023");
    ASSERT_FALSE(gRequests.empty());
    EXPECT_EQ(gRequests.front(), request.substr(0, 1023));
}

// The first request's handling runs a nested loop (as a playing action does) while the second one
// is already waiting on the same connection.
std::atomic<bool> gSecondWritten { false };

// Only for the first request, keeps the loop running for up to 5 s until the client has written
// its second request, then for 20 more passes, so the second request is read while the first
// callback is still on the stack.
int RecordWhileTheLoopRuns(unsigned char* request)
{
    const int result = RecordAndCount(request);
    if (gRequests.size() == 1) {
        const auto giveUp = std::chrono::steady_clock::now() + 5s;
        while (!gSecondWritten && std::chrono::steady_clock::now() < giveUp)
            standin::events::RunOnePass(0.01);
        for (int pass = 0; pass < 20; ++pass)
            standin::events::RunOnePass(0.01);
    }
    return result;
}

TEST_F(PISocketServerTest, EveryRequestOnAConnectionIsAnsweredInOrder)
{
    PISocketServer server(RecordWhileTheLoopRuns, short(port));
    ASSERT_TRUE(PISocketServer::start());
    gSecondWritten = false;
    const auto replies = WhileServing([&] {
        const int fd = RawConnect(port);
        send(fd, "Tool=x", 6, MSG_NOSIGNAL);
        // The second request goes out while the first one is being handled, before any reply.
        pollfd replied { fd, POLLIN, 0 };
        // After 200 ms any reply sent before the second request would already be readable; poll
        // with a zero timeout only samples readiness.
        std::this_thread::sleep_for(200ms);
        const bool early = poll(&replied, 1, 0) > 0;
        send(fd, "Menu=File>Open", 14, MSG_NOSIGNAL);
        // Set after send returns, releasing the nested loop in RecordWhileTheLoopRuns.
        gSecondWritten = true;
        std::string got;
        // Reads until at least 20 bytes have arrived, the stream ends, or 5 s pass without data.
        while (got.size() < 20) {
            char bytes[64];
            if (poll(&replied, 1, 5000) <= 0)
                break;
            const ssize_t n = recv(fd, bytes, sizeof bytes, 0);
            if (n <= 0)
                break;
            got.append(bytes, std::size_t(n));
        }
        close(fd);
        return std::make_pair(early, got);
    });
    EXPECT_FALSE(replies.first) << "a reply came before the second request was written";
    // Replies are joined with no separator, so their order is checked by position: the six-byte
    // request's reply must come first.
    EXPECT_EQ(replies.second, "PIResult=6PIResult=14");
    EXPECT_EQ(gRequests, (std::vector<std::string> { "Tool=x", "Menu=File>Open" }));
}

TEST_F(PISocketServerTest, WithoutACallbackEveryRequestIsAnsweredMinusOne)
{
    PISocketServer server(nullptr, short(port));
    ASSERT_TRUE(PISocketServer::start());
    // A null callback still gets each request answered, with -1.
    EXPECT_EQ(WhileServing([&] { return RawRequest(port, "Tool=x"); }), "PIResult=-1");
}

// start answers false while already running and true again after stop; a negative port makes start
// fail, while stop still answers true.
TEST_F(PISocketServerTest, StartsOnceAndNeverForANegativePort)
{
    {
        PISocketServer server(RecordAndCount, short(port));
        EXPECT_TRUE(PISocketServer::start());
        EXPECT_FALSE(PISocketServer::start());
        EXPECT_TRUE(PISocketServer::stop());
        EXPECT_TRUE(PISocketServer::start());
    } // the destructor stops it
    // The destructor closed the listener, so connecting to the same port fails and RawConnect
    // answers -1.
    EXPECT_EQ(RawConnect(port), -1);
    PISocketServer none(RecordAndCount, -1);
    EXPECT_FALSE(PISocketServer::start());
    EXPECT_TRUE(PISocketServer::stop());
}

TEST_F(PISocketServerTest, ATakenPortAnswersFalseAndALaterStartBindsOnceItIsFree)
{
    // A listener of this process holds the port first, so start must fail and say so on stderr.
    const int taken = Listener(port);
    ASSERT_GE(taken, 0);
    PISocketServer server(RecordAndCount, short(port));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PISocketServer::start());
    const std::string diagnostics = testing::internal::GetCapturedStderr();
    EXPECT_NE(diagnostics.find("PISocketServer::start: cannot listen on port " + std::to_string(port)),
              std::string::npos) << diagnostics;
    // Closing the blocker frees the port, and a second start on the same server object binds it.
    close(taken);
    ASSERT_TRUE(PISocketServer::start());
    EXPECT_EQ(WhileServing([&] { return RawRequest(port, "Tool=x"); }), "PIResult=6");
}

TEST_F(PISocketServerTest, ASessionSwitchAwayAndBackListensAgainAfter200Ticks)
{
    // With the virtual clock, the tick difference measured across the activation event shows
    // exactly the 200 ticks the server waits before listening again.
    standin::Clock::UseVirtual(true);
    PISocketServer server(RecordAndCount, short(port));
    ASSERT_TRUE(PISocketServer::start());
    // Deactivating the session closes the listener, so connects fail until it is activated again.
    SendSessionEvent(kEventSystemUserSessionDeactivated);
    EXPECT_EQ(RawConnect(port), -1);
    const UInt32 before = TickCount();
    SendSessionEvent(kEventSystemUserSessionActivated);
    EXPECT_EQ(TickCount() - before, 200u);
    EXPECT_EQ(WhileServing([&] { return RawRequest(port, "Tool=x"); }), "PIResult=6");
    standin::Clock::UseVirtual(false);
}

// Answers 0 without recording, matching the PIResult=0 reply the non-reading client expects.
int AnswerZero(unsigned char*) { return 0; }

// Suites for a hostile or careless local client.
using HostileLocalCommandServer = PISocketServerTest;

TEST_F(HostileLocalCommandServer, AClientThatNeverReadsIsClosedWhileOthersAreAnswered)
{
    PISocketServer server(AnswerZero, port);
    ASSERT_TRUE(PISocketServer::start());
    testing::internal::CaptureStderr();
    // The server must close the connection whose client never reads, log why, and meanwhile keep
    // answering the other clients, more than five of their requests.
    const auto figures = WhileServing([&] { return non_reader::Run(port, "Tool=x", "PIResult=0", 30); });
    const std::string diagnostics = testing::internal::GetCapturedStderr();
    non_reader::Print("command server", figures);
    EXPECT_TRUE(figures.closedByServer);
    EXPECT_GT(figures.othersAsked, 5);
    EXPECT_TRUE(non_reader::OthersServed(figures));
    EXPECT_NE(diagnostics.find("PISocketServer: closed a connection that does not read its replies"), std::string::npos)
        << diagnostics;
}

// What the server has answered so far, for a client thread to pace itself by.
std::atomic<std::size_t> gAnswered { 0 };
std::atomic<std::size_t> gReplyBytes { 0 };

// Adds this reply's byte count ("PIResult=" plus the decimal result) before bumping gAnswered, so
// a client that sees gAnswered change also sees the bytes of that reply in gReplyBytes.
int RecordAndTally(unsigned char* request)
{
    const int result = RecordAndCount(request);
    gReplyBytes += std::string("PIResult=" + std::to_string(result)).size();
    ++gAnswered;
    return result;
}

// The server's end, in this process, of the connection `client` made to it.
int AcceptedEndOf(int client)
{
    sockaddr_in local {}, peer {};
    socklen_t length = sizeof local;
    getsockname(client, reinterpret_cast<sockaddr*>(&local), &length);
    length = sizeof peer;
    getpeername(client, reinterpret_cast<sockaddr*>(&peer), &length);
    // Matches by ports only: the server's end has a local port equal to the client's peer port and
    // a peer port equal to the client's local port. Descriptors 0 to 1023 are scanned, those that
    // are closed or not sockets fail getsockname and are skipped, and -1 means no match.
    for (int fd = 0; fd < 1024; ++fd) {
        sockaddr_in itsLocal {}, itsPeer {};
        socklen_t localLength = sizeof itsLocal, peerLength = sizeof itsPeer;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&itsLocal), &localLength) == 0
            && getpeername(fd, reinterpret_cast<sockaddr*>(&itsPeer), &peerLength) == 0
            && itsLocal.sin_port == peer.sin_port && itsPeer.sin_port == local.sin_port)
            return fd;
    }
    return -1;
}

// Replies the kernel cannot take yet wait in the server's queue, and reach a slow reader whole and in order.
TEST_F(HostileLocalCommandServer, RepliesASlowReaderTakesLateArriveWholeAndInOrder)
{
    // Well inside the queue's limit, past which the connection is closed.
    constexpr long kHeldByServer = 4096;
    // Reset before start so the tally counts only this test's replies.
    gAnswered = 0;
    gReplyBytes = 0;
    PISocketServer server(RecordAndTally, port);
    ASSERT_TRUE(PISocketServer::start());
    struct Outcome {
        long mostHeldByServer = 0;
        std::string replies;
    };
    const auto outcome = WhileServing([&] {
        Outcome outcome;
        // A small window fills sooner; a smaller one drops the replies' tiny segments, and the
        // requests' acknowledgements with them, stalling the connection for seconds.
        const int fd = RawConnect(port, 16 * 1024);
        const auto start = std::chrono::steady_clock::now();
        int asked = 0;
        // Each request goes once the one before is answered, so none merge and each has a reply.
        const auto ask = [&] {
            // The count taken before sending lets WaitUntil wait for this request's own answer,
            // polling every 20 µs for up to 5 s; ask answers whether it came.
            const std::size_t answered = gAnswered;
            // Requests run from 6 to 15 bytes ("Tool=" plus 1 to 10 x's), so replies vary and a
            // lost or reordered reply changes the bytes compared at the end.
            const std::string request = "Tool=" + std::string(std::size_t(asked++ % 10 + 1), 'x');
            send(fd, request.data(), request.size(), MSG_NOSIGNAL);
            return trelvo::test::WaitUntil([&] { return gAnswered > answered; },
                                           [] { std::this_thread::sleep_for(20us); }, 5s);
        };
        ask();
        // Looked up after the first answer, when the server has surely accepted the connection and
        // its end exists in this process.
        const int serverEnd = AcceptedEndOf(fd);
        // Replies neither read nor in either kernel's buffers are in the server's queue.
        const auto heldByServer = [&] {
            int unread = 0, unsent = 0;
            ioctl(fd, FIONREAD, &unread);
            ioctl(serverEnd, SIOCOUTQNSD, &unsent);
            // Example: 5000 bytes answered, 1000 already read, 800 unread in the client's receive
            // buffer and 1200 unsent in the server socket's send queue leave 2000 bytes in the
            // server's own queue.
            return long(gReplyBytes) - long(outcome.replies.size()) - unread - unsent;
        };
        // Fill phase: nothing is read, so replies back up through both kernels into the server's
        // queue; it stops once that queue has held kHeldByServer bytes, after 20000 requests, when
        // an answer times out, or if the server's end was not found.
        while (serverEnd >= 0 && outcome.mostHeldByServer < kHeldByServer && asked < 20000 && ask())
            outcome.mostHeldByServer = std::max(outcome.mostHeldByServer, heldByServer());
        // Then a little at a time, asking one more after each read while the server still holds
        // some. A dropped segment is resent after time-outs that double from 200 ms: silence
        // lasting as long as the whole exchange so far, and a second more, is the end.
        const int askedToFill = asked;
        const auto silence = [&] {
            // Example: 4 s into the exchange, poll waits up to 5000 ms for the next bytes.
            return int(1000 + std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
        };
        pollfd ready { fd, POLLIN, 0 };
        // Drain phase ends once every tallied reply byte is read, on a silent poll, or on end of
        // stream or error.
        while (outcome.replies.size() < gReplyBytes && poll(&ready, 1, silence()) > 0) {
            char bytes[512];
            const ssize_t n = recv(fd, bytes, sizeof bytes, 0);
            if (n <= 0)
                break;
            outcome.replies.append(bytes, std::size_t(n));
            // Up to 100 more requests, only while the server still holds bytes, so their replies
            // queue behind held ones and their order through the queue is tested.
            if (asked < askedToFill + 100 && heldByServer() > 0)
                ask();
            // The 5 ms pause keeps the reader slow, so the server's queue empties gradually rather
            // than all at once.
            std::this_thread::sleep_for(5ms);
        }
        std::printf("slow reader: %d requests, the server held up to %ld bytes of replies\n", asked,
            outcome.mostHeldByServer);
        close(fd);
        return outcome;
    });
    EXPECT_GE(outcome.mostHeldByServer, kHeldByServer) << "the replies never had to wait in the server's queue";
    std::string expected;
    for (const std::string& request : gRequests)
        expected += "PIResult=" + std::to_string(request.size());
    // Offset of the first differing byte, so a failure shows a 40-byte window from there rather
    // than the whole stream.
    const auto at = std::size_t(std::mismatch(expected.begin(), expected.end(), outcome.replies.begin(),
        outcome.replies.end()).first - expected.begin());
    EXPECT_EQ(outcome.replies.size(), expected.size());
    EXPECT_EQ(outcome.replies.substr(at, 40), expected.substr(at, 40)) << "the replies differ from byte " << at;
}

TEST_F(PISocketServerTest, AClientGoneBeforeTheCheckIsDroppedAsGoneNotAsAnotherUser)
{
    PISocketServer server(RecordAndCount, short(port));
    ASSERT_TRUE(PISocketServer::start());
    // A port check: the client connects, writes and closes before the server's loop accepts it, so
    // its socket no longer tells whose it was.
    const int fd = RawConnect(port);
    ASSERT_GE(fd, 0);
    send(fd, "Tool=x", 6, MSG_NOSIGNAL);
    // Closing before any loop pass means the server meets a connection already closed by its
    // client; the callback must not receive its request.
    close(fd);
    testing::internal::CaptureStderr();
    // A client of our own that waits for its reply is served after it.
    EXPECT_EQ(WhileServing([&] { return RawRequest(port, "Tool=yz"); }), "PIResult=7");
    const std::string said = testing::internal::GetCapturedStderr();
    // Only the waiting client's request reached the callback.
    EXPECT_EQ(gRequests, std::vector<std::string> { "Tool=yz" });
    EXPECT_NE(said.find("PISocketServer: dropped 1 connections whose client had already closed them"), std::string::npos)
        << said;
    // The dropped connection must not be counted as another user's.
    EXPECT_EQ(said.find("from other users"), std::string::npos) << said;
}

TEST_F(HostileLocalCommandServer, AnotherUsersConnectionsAreClosedUnreadAndReportedOnceAMinute)
{
    standin::Clock::UseVirtual(true);
    PISocketServer server(RecordAndCount, short(port));
    ASSERT_TRUE(PISocketServer::start());
    std::string why;
    testing::internal::CaptureStderr();
    const auto status = WhileServing([&] {
        // RunAsOtherUser yields no value when it cannot run code as another user, putting the
        // reason in why; the test is skipped then.
        return RunAsOtherUser([this] {
            for (int i = 0; i < 20; ++i) {
                const int fd = RawConnect(port);
                if (fd < 0)
                    return 2;
                send(fd, "Tool=x", 6, MSG_NOSIGNAL);
                if (RawReadToEnd(fd) != 0) // closed without a reply
                    return 1;
                close(fd);
            }
            return 0;
        }, why);
    });
    const std::string soon = testing::internal::GetCapturedStderr();
    // The virtual clock is switched off before skipping, because GTEST_SKIP returns from the test
    // body.
    if (!status) {
        standin::Clock::UseVirtual(false);
        GTEST_SKIP() << why;
    }
    EXPECT_EQ(*status, 0);
    EXPECT_TRUE(gRequests.empty());
    // The first at once, the rest when the minute is over.
    const auto lines = [](const std::string& text) {
        std::vector<std::string> found;
        for (std::size_t at = text.find("PISocketServer: refused"); at != std::string::npos;
             at = text.find("PISocketServer: refused", at + 1))
            found.push_back(text.substr(at, text.find('\n', at) - at));
        return found;
    };
    EXPECT_EQ(lines(soon),
        std::vector<std::string> { "PISocketServer: refused 1 connections from other users in the last minute" });
    testing::internal::CaptureStderr();
    // At 59 seconds the minute is not over, so no summary yet; the next 1.01 s crosses it and the
    // other 19 of the 20 connections are reported together.
    standin::Clock::Advance(59);
    standin::events::RunUntilIdle();
    EXPECT_TRUE(lines(testing::internal::GetCapturedStderr()).empty());
    testing::internal::CaptureStderr();
    standin::Clock::Advance(1.01);
    standin::events::RunUntilIdle();
    EXPECT_EQ(lines(testing::internal::GetCapturedStderr()),
        std::vector<std::string> { "PISocketServer: refused 19 connections from other users in the last minute" });
    // Refusing another user's connections does not stop the server answering this user.
    EXPECT_EQ(WhileServing([&] { return RawRequest(port, "Tool=x"); }), "PIResult=6");
    standin::Clock::UseVirtual(false);
}

class SocketSendTest : public ::testing::Test {
protected:
    trelvo::test::TempEnvironment env;
};

TEST_F(SocketSendTest, TheCoreEventServerGetsTheWholeMessage)
{
    RecordingDispatcher app;
    EventServer server(app);
    const std::string message = "<set_initial_value>42.000000</set_initial_value>";
    EXPECT_EQ(qvx::SocketSend(message.c_str(), server.port(), nullptr), kCFSocketSuccess);
    // The greeting, read on this thread's loop, closes the connection; then the server dispatches.
    EXPECT_TRUE(ServeUntil([&] { return !app.Messages().empty(); }));
    // Exactly one message, equal to what was sent, so nothing was cut or split.
    EXPECT_EQ(app.Messages(), std::vector<std::string> { message });
}

TEST_F(SocketSendTest, ANullTextGoesToLocalhostAsNothing)
{
    const int port = FreePort();
    const int listener = Listener(port);
    ASSERT_GE(listener, 0);
    // The listener thread greets first, then reads until end of stream and answers the byte count.
    auto received = std::async(std::launch::async, [listener] {
        const int fd = accept(listener, nullptr, nullptr);
        send(fd, "Welcome\r\n", 9, MSG_NOSIGNAL);
        const int got = RawReadToEnd(fd);
        close(fd);
        return got;
    });
    // A null text still connects to localhost and ends the connection after the greeting without
    // sending bytes.
    EXPECT_EQ(qvx::SocketSend(nullptr, port, nullptr), kCFSocketSuccess);
    EXPECT_TRUE(ServeUntil([&] { return received.wait_for(0s) == std::future_status::ready; }));
    EXPECT_EQ(received.get(), 0); // no bytes, and the stream ended
    close(listener);
}

TEST_F(SocketSendTest, FailuresAreReportedAndNothingIsSent)
{
    // Nothing listens on a fresh free port, so the send fails.
    EXPECT_EQ(qvx::SocketSend("x", FreePort(), nullptr), kCFSocketError);
    testing::internal::CaptureStderr();
    // An unresolvable host fails and is logged with its name.
    EXPECT_EQ(qvx::SocketSend("x", 5539, "no-such-host.invalid"), kCFSocketError);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("] No such host: no-such-host.invalid"), std::string::npos);

    const int port = FreePort();
    CFSocketError result = kCFSocketSuccess;
    std::string why;
    // When no other user's listener can be set up the test is skipped; otherwise sending to it
    // must fail with no bytes arriving.
    const auto got = BytesReachingAnotherUsersListener(port, [&] { result = qvx::SocketSend("x", port, nullptr); }, why);
    if (!got)
        GTEST_SKIP() << why;
    EXPECT_EQ(*got, 0);
    EXPECT_EQ(result, kCFSocketError);
}

using HostileLocalValueReport = SocketSendTest;

TEST_F(HostileLocalValueReport, AListenerThatNeverGreetsHasTheConnectionClosedAfterTwoSeconds)
{
    const int port = FreePort();
    const int listener = Listener(port);
    ASSERT_GE(listener, 0);
    const auto start = std::chrono::steady_clock::now();
    // All three sends return before any accept, so their connections wait in the listener's
    // backlog of 4.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(qvx::SocketSend("<set_initial_value>1</set_initial_value>", port, nullptr), kCFSocketSuccess);
    std::vector<int> accepted;
    for (int i = 0; i < 3; ++i)
        accepted.push_back(accept(listener, nullptr, nullptr));
    // The squatter reads the reports but never greets: each connection must still end.
    auto ended = [&] {
        for (int& fd : accepted) {
            char buffer[256];
            // recv answering 0 means the sender closed its end; MSG_DONTWAIT keeps the check from
            // blocking a loop pass.
            if (fd >= 0 && recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) == 0) {
                close(fd);
                fd = -1;
            }
        }
        return std::all_of(accepted.begin(), accepted.end(), [](int fd) { return fd < 0; });
    };
    EXPECT_TRUE(ServeUntil(ended));
    const auto took = std::chrono::steady_clock::now() - start;
    // Between 1.9 s and 4 s: two seconds of waiting for a greeting, with slack for scheduling.
    EXPECT_GE(took, 1900ms);
    EXPECT_LT(took, 4s);
    for (int fd : accepted)
        if (fd >= 0)
            close(fd);
    close(listener);
}

TEST(InitSockaddr, FillsTheAddressOrRefuses)
{
    sockaddr_in address {};
    ASSERT_EQ(qvx::InitSockaddr(&address, 5539, nullptr), 0);
    EXPECT_EQ(address.sin_family, AF_INET);
    EXPECT_EQ(ntohs(address.sin_port), 5539);
    EXPECT_EQ(ntohl(address.sin_addr.s_addr), INADDR_LOOPBACK);
    ASSERT_EQ(qvx::InitSockaddr(&address, 80, "127.0.0.2"), 0);
    EXPECT_EQ(ntohl(address.sin_addr.s_addr), INADDR_LOOPBACK + 1);
    EXPECT_EQ(qvx::InitSockaddr(nullptr, 5539, nullptr), -1);
    // 70000 is above the 16-bit port range and -1 is below zero; both answer -1, as does a null
    // address.
    EXPECT_EQ(qvx::InitSockaddr(&address, 70000, nullptr), -1);
    EXPECT_EQ(qvx::InitSockaddr(&address, -1, nullptr), -1);
}

}
