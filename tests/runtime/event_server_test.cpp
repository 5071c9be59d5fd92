// The event server and the core's senders on real loopback sockets, the port taken from the
// "Port 5539" preference in a temporary HOME.

#include "DeviceEventClient.h"
#include "EventServerPort.h"
#include "support/runtime_support.h"

#include <standin/opentop/thread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace runtime_test;
using namespace std::chrono_literals;

// Every accepted connection of our own user receives this greeting before anything else.
const std::string kGreeting = "Welcome to the Trelvo input device event server 1.5.0\r\n";
const std::string kBrushes = "<display_menu>Photoshop/Brushes</display_menu>";

class EventServerTest : public ::testing::Test {
protected:
    // emplace builds the server around the recording dispatcher. The optional lets tests stop the
    // server, destroy it and bind its port again.
    void Serve()
    {
        server.emplace(app);
        // Written after the server starts, so the preference names the port it actually got and
        // the senders find it.
        WritePortPreference(env, qvx::kDeviceEventServerAppId, 5539, server->port());
    }

    trelvo::test::TempEnvironment env;
    TraceLog trace { env.root() / "Trelvoorbimenu.log" };
    RecordingDispatcher app;
    std::optional<EventServer> server;
};

}

TEST_F(EventServerTest, GreetsEndsItsStreamAndDispatchesTheMessage)
{
    Serve();
    const Exchange exchange = Converse(server->port(), kBrushes);
    EXPECT_EQ(exchange.received, kGreeting);
    EXPECT_TRUE(exchange.ended);
    EXPECT_EQ(app.WaitFor(1), std::vector<std::string> { kBrushes });
}

TEST_F(EventServerTest, AClientThatKeepsSendingOpenIsDroppedAfterTwoSeconds)
{
    Serve();
    // With false the client's side stays open after the message, so the server ends the connection
    // on its read time-out.
    const Exchange exchange = Converse(server->port(), kBrushes, false);
    EXPECT_EQ(exchange.received, kGreeting);
    EXPECT_TRUE(exchange.ended);
    // About the two-second time-out. A message cut off by the time-out is not dispatched.
    EXPECT_GE(exchange.elapsed, 1900ms);
    EXPECT_LT(exchange.elapsed, 3500ms);
    EXPECT_TRUE(app.Messages().empty());
}

TEST_F(EventServerTest, TakesAtMost1023BytesAndNothingFromAnEmptyStream)
{
    Serve();
    std::string longMessage;
    // 1500 bytes of repeating letters make the cut at 1023 visible.
    for (int i = 0; longMessage.size() < 1500; ++i)
        longMessage += char('a' + i % 26);
    Converse(server->port(), longMessage);
    EXPECT_EQ(app.WaitFor(1), std::vector<std::string> { longMessage.substr(0, 1023) });

    // An empty stream still gets the greeting and an ended stream, but no dispatch, as the two
    // messages awaited below show.
    const Exchange empty = Converse(server->port(), "");
    EXPECT_EQ(empty.received, kGreeting);
    EXPECT_TRUE(empty.ended);
    // An empty stream is served like any other: a later message is the next one dispatched.
    Converse(server->port(), "<update_cfg></update_cfg>");
    EXPECT_EQ(app.WaitFor(2), (std::vector<std::string> { longMessage.substr(0, 1023), "<update_cfg></update_cfg>" }));
}

TEST_F(EventServerTest, TwoClientsAtOnceAreServedOnTheirOwnThreads)
{
    // Each dispatch waits for the other to arrive, so both must run at the same time.
    std::promise<void> bothArrived;
    std::shared_future<void> arrived = bothArrived.get_future().share();
    std::atomic<int> count { 0 };
    // The second dispatch fulfils the promise, and each dispatch waits up to 3 s for it. The
    // distinct thread ids checked at the end show that the connections ran side by side.
    app.onDispatch = [&] {
        if (++count == 2)
            bothArrived.set_value();
        arrived.wait_for(3s);
    };
    Serve();
    auto first = std::async(std::launch::async, [&] { return Converse(server->port(), kBrushes); });
    auto second = std::async(std::launch::async, [&] { return Converse(server->port(), "<display_menu>Illustrator/Type</display_menu>"); });
    EXPECT_TRUE(first.get().ended);
    EXPECT_TRUE(second.get().ended);
    auto messages = app.WaitFor(2);
    // Sorted because the arrival order is not fixed.
    std::sort(messages.begin(), messages.end());
    EXPECT_EQ(messages, (std::vector<std::string> { "<display_menu>Illustrator/Type</display_menu>", kBrushes }));
    EXPECT_EQ(arrived.wait_for(0s), std::future_status::ready);
    const auto threads = app.Threads();
    ASSERT_EQ(threads.size(), 2u);
    EXPECT_NE(threads[0], threads[1]);
}

TEST_F(EventServerTest, TheSendersReachTheServerOnThePreferredPort)
{
    Serve();
    qvx::DeviceEventClient::sendDisplayMenuEvent("Photoshop/Brushes");
    qvx::DeviceEventClient::sendUpdateCfgEvent("");
    qvx::DeviceEventClient::sendDisableHotKeysEvent();
    qvx::DeviceEventClient::sendEnableHotKeysEvent();
    auto messages = app.WaitFor(4);
    std::sort(messages.begin(), messages.end());
    // Disable and reenable carry 1 as their body; the empty configuration gives an empty body.
    EXPECT_EQ(messages, (std::vector<std::string> { "<disable_hotkeys>1</disable_hotkeys>", kBrushes,
                                                     "<reenable_hotkeys>1</reenable_hotkeys>", "<update_cfg></update_cfg>" }));
    EXPECT_TRUE(trace.Has(60, "DeviceEventClient::sendDisplayMenuEvent rec'd: "));
    EXPECT_TRUE(trace.Has(60, "Photoshop/Brushes"));
    EXPECT_TRUE(trace.Has(60, "DeviceEventClient::sendEnableHotKeysEvent rec'd: "));
    // No sendEvent line at level 20, so every sender connected.
    EXPECT_FALSE(trace.Has(20, "sendEvent: "));
}

TEST_F(EventServerTest, TheSenderReturnsBeforeASlowDispatchEnds)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // Each dispatch blocks until released, for at most 5 s.
    app.onDispatch = [&] { released.wait_for(5s); };
    Serve();
    const auto start = std::chrono::steady_clock::now();
    qvx::sendEvent(kBrushes);
    // Under a second shows that sendEvent does not wait for the dispatch to finish.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    release.set_value();
    EXPECT_EQ(app.WaitFor(1), std::vector<std::string> { kBrushes });
}

TEST_F(EventServerTest, NobodyListeningIsOnlyTraced)
{
    Serve();
    // Stopped before sending, so the connect is refused and only a trace line records it.
    server->Stop();
    qvx::sendEvent(kBrushes);
    EXPECT_TRUE(trace.Has(20, "sendEvent: SocketException: connect: Connection refused"));
}

TEST_F(EventServerTest, StopReturnsAtOnceAndFreesThePort)
{
    Serve();
    const int port = server->port();
    // Stop returns in under about two seconds, and the port can be bound again at once.
    EXPECT_LT(server->Stop(), 2100ms);
    server.reset();
    EventServer again(app, port);
    EXPECT_EQ(Converse(port, kBrushes).received, kGreeting);
    // The dispatch runs on the connection's thread after the greeting: it must not outlive the test.
    EXPECT_EQ(app.WaitFor(1), std::vector<std::string> { kBrushes });
}

TEST_F(EventServerTest, AConnectionWhoseThreadCannotStartIsClosedAndTheServerGoesOn)
{
    Serve();
    // The next thread start fails once, so the first connection is closed without a greeting while
    // the server keeps accepting.
    ot::testing::FailThreadStarts(1);
    const Exchange lost = Converse(server->port(), kBrushes);
    EXPECT_EQ(lost.received, "");
    EXPECT_TRUE(lost.ended);
    EXPECT_EQ(Converse(server->port(), kBrushes).received, kGreeting);
    EXPECT_EQ(app.WaitFor(1), std::vector<std::string> { kBrushes });
    EXPECT_TRUE(trace.Has(20, "DeviceEventManager: connection dropped: SystemException"));
}

TEST_F(EventServerTest, AnotherUsersConnectionIsClosedWithoutGreetingOrDispatch)
{
    Serve();
    const int port = server->port();
    std::string why;
    // Returns empty when the test cannot switch users, and the test is then skipped.
    const auto status = RunAsOtherUser([port] {
        const int fd = RawConnect(port);
        if (fd < 0)
            return 2;
        send(fd, kBrushes.data(), kBrushes.size(), MSG_NOSIGNAL);
        shutdown(fd, SHUT_WR);
        // Reading 0 bytes to the end means no greeting was sent.
        return RawReadToEnd(fd) == 0 ? 0 : 1; // the end of the stream without a greeting
    }, why);
    if (!status)
        GTEST_SKIP() << why;
    EXPECT_EQ(*status, 0);
    EXPECT_TRUE(trace.Has(20, "DeviceEventManager: refused 1 connections from other users in the last minute"));
    // Our own user is still served, and the refused message never arrives.
    Converse(port, "<update_cfg>x</update_cfg>");
    EXPECT_EQ(app.WaitFor(1), std::vector<std::string> { "<update_cfg>x</update_cfg>" });
}

TEST_F(EventServerTest, AListenerOfAnotherUserCountsAsNobodyListening)
{
    const int port = FreePort();
    WritePortPreference(env, qvx::kDeviceEventServerAppId, 5539, port);
    std::string why;
    // got is the byte count the other user's listener received while sendEvent ran.
    const auto got = BytesReachingAnotherUsersListener(port, [] { qvx::sendEvent(kBrushes); }, why);
    if (!got)
        GTEST_SKIP() << why;
    EXPECT_EQ(*got, 0); // the message never reached the other user
    EXPECT_TRUE(trace.Has(20, "sendEvent: SocketException: port " + std::to_string(port) + " is served by another user"));
}

TEST_F(EventServerTest, StopWaitsForOpenConnectionsAtMostOneTimeOutInAll)
{
    Serve();
    // A client that keeps each read's time-out from passing: one byte of its message every 500 ms.
    const int fd = RawConnect(server->port());
    ASSERT_GE(fd, 0);
    std::atomic<bool> dripping { true };
    std::thread drip([&] {
        // At most 20 bytes are sent, and sending stops once the flag is cleared.
        for (int i = 0; dripping && i < 20; ++i) {
            send(fd, &kBrushes[std::size_t(i)], 1, MSG_NOSIGNAL);
            std::this_thread::sleep_for(500ms);
        }
    });
    // Gives the server time to accept the connection and start reading before Stop.
    std::this_thread::sleep_for(300ms);
    const auto stopTook = server->Stop();
    dripping = false;
    drip.join();
    close(fd);
    // Stop waits about one read time-out in all and then closes the connection.
    EXPECT_GE(stopTook, 1900ms);
    EXPECT_LT(stopTook, 2600ms);
    // The connection closed at stop loses its message.
    EXPECT_TRUE(app.Messages().empty());
    EXPECT_TRUE(trace.Has(20, "DeviceEventManager: closing 1 connections still open at stop"));
}

TEST_F(EventServerTest, AClientGoneBeforeTheCheckIsDroppedAsGoneNotAsAnotherUser)
{
    // The client writes its message and closes while its connection waits to be accepted: its
    // socket then has no owner the server could check.
    auto bound = ot::net::ServerSocketFactory::GetDefault()->createServerSocket();
    bound->setReuseAddress(true);
    // Port 0 lets the system pick a free port. The client connects, sends and closes before any
    // server accepts.
    bound->bind(0);
    const int fd = RawConnect(bound->getLocalPort());
    ASSERT_GE(fd, 0);
    send(fd, kBrushes.data(), kBrushes.size(), MSG_NOSIGNAL);
    close(fd);
    // The server takes over the socket that is already bound, with the closed client waiting in
    // its queue.
    EventServer early(app, bound);
    // A client of our own that waits for the greeting is served after it.
    EXPECT_EQ(Converse(early.port(), "<update_cfg>x</update_cfg>").received, kGreeting);
    EXPECT_EQ(app.WaitFor(1), std::vector<std::string> { "<update_cfg>x</update_cfg>" });
    early.Stop();
    // The closed client is counted as gone, not as a refused connection from another user.
    EXPECT_TRUE(trace.Has(20, "DeviceEventManager: dropped 1 connections whose client had already closed them"));
    EXPECT_FALSE(trace.Has(20, "from other users"));
}
