// The command server and the one-shot sender on real loopback sockets, served by this thread's
// run loop while a client thread (or another user's process) talks to them.

#include "CorvantPISocketsMac.h"
#include "SocketsLite.h"
#include "support/runtime_support.h"
#include "testsupport/wait.h"

#include <standin/events.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <future>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace runtime_test;
using namespace std::chrono_literals;

std::vector<std::string> gRequests;

int RecordAndCount(unsigned char* request)
{
    gRequests.emplace_back(reinterpret_cast<const char*>(request));
    return int(gRequests.back().size());
}

// Runs `body` on another thread while this thread's loop serves; a watchdog ends the wait.
template <class Body>
auto WhileServing(Body body)
{
    auto done = std::async(std::launch::async, body);
    const auto giveUp = std::chrono::steady_clock::now() + 15s;
    while (done.wait_for(0s) != std::future_status::ready && std::chrono::steady_clock::now() < giveUp)
        standin::events::RunOnePass(0.01);
    EXPECT_EQ(done.wait_for(0s), std::future_status::ready) << "watchdog: the client did not finish";
    return done.get();
}

template <class Condition>
bool ServeUntil(Condition condition)
{
    return trelvo::test::WaitUntil(condition, [] { standin::events::RunOnePass(0.01); });
}

int Listener(int port)
{
    const int fd = RawBind(port);
    if (fd >= 0 && listen(fd, 4) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

void SendSessionEvent(EventKind kind)
{
    EventRef event = nullptr;
    ASSERT_EQ(CreateEvent(nullptr, kEventClassSystem, kind, 0, kEventAttributeNone, &event), noErr);
    SendEventToEventTarget(event, GetApplicationEventTarget());
    ReleaseEvent(event);
}

class PISocketServerTest : public ::testing::Test {
protected:
    void SetUp() override { gRequests.clear(); }
    void TearDown() override { PISocketServer::stop(); }

    trelvo::test::TempEnvironment env;
    const int port = FreePort();
};

TEST_F(PISocketServerTest, ALongRequestReachesTheCallbackAsItsFirst1023Bytes)
{
    PISocketServer server(RecordAndCount, short(port));
    ASSERT_TRUE(PISocketServer::start());
    std::string request(2000, ' ');
    for (std::size_t i = 0; i < request.size(); ++i)
        request[i] = char('a' + i % 26);
    EXPECT_EQ(WhileServing([&] { return RawRequest(port, request); }), "PIResult=1023");
    ASSERT_FALSE(gRequests.empty());
    EXPECT_EQ(gRequests.front(), request.substr(0, 1023));
}

TEST_F(PISocketServerTest, EveryRequestOnAConnectionIsAnsweredInOrder)
{
    PISocketServer server(RecordAndCount, short(port));
    ASSERT_TRUE(PISocketServer::start());
    const auto replies = WhileServing([&] {
        const int fd = RawConnect(port);
        std::vector<std::string> got { RawExchange(fd, "Tool=x"), RawExchange(fd, "Menu=File>Open") };
        close(fd);
        return got;
    });
    EXPECT_EQ(replies, (std::vector<std::string> { "PIResult=6", "PIResult=14" }));
    EXPECT_EQ(gRequests, (std::vector<std::string> { "Tool=x", "Menu=File>Open" }));
}

TEST_F(PISocketServerTest, WithoutACallbackEveryRequestIsAnsweredMinusOne)
{
    PISocketServer server(nullptr, short(port));
    ASSERT_TRUE(PISocketServer::start());
    EXPECT_EQ(WhileServing([&] { return RawRequest(port, "Tool=x"); }), "PIResult=-1");
}

TEST_F(PISocketServerTest, StartsOnceAndNeverForANegativePort)
{
    {
        PISocketServer server(RecordAndCount, short(port));
        EXPECT_TRUE(PISocketServer::start());
        EXPECT_FALSE(PISocketServer::start());
        EXPECT_TRUE(PISocketServer::stop());
        EXPECT_TRUE(PISocketServer::start());
    } // the destructor stops it
    EXPECT_EQ(RawConnect(port), -1);
    PISocketServer none(RecordAndCount, -1);
    EXPECT_FALSE(PISocketServer::start());
    EXPECT_TRUE(PISocketServer::stop());
}

TEST_F(PISocketServerTest, ATakenPortAnswersFalseAndALaterStartBindsOnceItIsFree)
{
    const int taken = Listener(port);
    ASSERT_GE(taken, 0);
    PISocketServer server(RecordAndCount, short(port));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PISocketServer::start());
    const std::string diagnostics = testing::internal::GetCapturedStderr();
    EXPECT_NE(diagnostics.find("PISocketServer::start: cannot listen on port " + std::to_string(port)),
              std::string::npos) << diagnostics;
    close(taken);
    ASSERT_TRUE(PISocketServer::start());
    EXPECT_EQ(WhileServing([&] { return RawRequest(port, "Tool=x"); }), "PIResult=6");
}

TEST_F(PISocketServerTest, ASessionSwitchAwayAndBackListensAgainAfter200Ticks)
{
    standin::Clock::UseVirtual(true);
    PISocketServer server(RecordAndCount, short(port));
    ASSERT_TRUE(PISocketServer::start());
    SendSessionEvent(kEventSystemUserSessionDeactivated);
    EXPECT_EQ(RawConnect(port), -1);
    const UInt32 before = TickCount();
    SendSessionEvent(kEventSystemUserSessionActivated);
    EXPECT_EQ(TickCount() - before, 200u);
    EXPECT_EQ(WhileServing([&] { return RawRequest(port, "Tool=x"); }), "PIResult=6");
    standin::Clock::UseVirtual(false);
}

TEST_F(PISocketServerTest, AnotherUsersConnectionIsClosedUnread)
{
    PISocketServer server(RecordAndCount, short(port));
    ASSERT_TRUE(PISocketServer::start());
    std::string why;
    testing::internal::CaptureStderr();
    const auto status = WhileServing([&] {
        return RunAsOtherUser([this] {
            const int fd = RawConnect(port);
            if (fd < 0)
                return 2;
            send(fd, "Tool=x", 6, MSG_NOSIGNAL);
            return RawReadToEnd(fd) == 0 ? 0 : 1; // closed without a reply
        }, why);
    });
    const std::string diagnostics = testing::internal::GetCapturedStderr();
    if (!status)
        GTEST_SKIP() << why;
    EXPECT_EQ(*status, 0);
    EXPECT_TRUE(gRequests.empty());
    EXPECT_NE(diagnostics.find("PISocketServer: refused a connection from another user"), std::string::npos);
    EXPECT_EQ(WhileServing([&] { return RawRequest(port, "Tool=x"); }), "PIResult=6");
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
    EXPECT_EQ(app.Messages(), std::vector<std::string> { message });
}

TEST_F(SocketSendTest, ANullTextGoesToLocalhostAsNothing)
{
    const int port = FreePort();
    const int listener = Listener(port);
    ASSERT_GE(listener, 0);
    auto received = std::async(std::launch::async, [listener] {
        const int fd = accept(listener, nullptr, nullptr);
        send(fd, "Welcome\r\n", 9, MSG_NOSIGNAL);
        const int got = RawReadToEnd(fd);
        close(fd);
        return got;
    });
    EXPECT_EQ(qvx::SocketSend(nullptr, port, nullptr), kCFSocketSuccess);
    EXPECT_TRUE(ServeUntil([&] { return received.wait_for(0s) == std::future_status::ready; }));
    EXPECT_EQ(received.get(), 0); // no bytes, and the stream ended
    close(listener);
}

TEST_F(SocketSendTest, FailuresAreReportedAndNothingIsSent)
{
    EXPECT_EQ(qvx::SocketSend("x", FreePort(), nullptr), kCFSocketError);
    testing::internal::CaptureStderr();
    EXPECT_EQ(qvx::SocketSend("x", 5539, "no-such-host.invalid"), kCFSocketError);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("] No such host: no-such-host.invalid"), std::string::npos);

    const int port = FreePort();
    CFSocketError result = kCFSocketSuccess;
    std::string why;
    const auto got = BytesReachingAnotherUsersListener(port, [&] { result = qvx::SocketSend("x", port, nullptr); }, why);
    if (!got)
        GTEST_SKIP() << why;
    EXPECT_EQ(*got, 0);
    EXPECT_EQ(result, kCFSocketError);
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
    EXPECT_EQ(qvx::InitSockaddr(&address, 70000, nullptr), -1);
    EXPECT_EQ(qvx::InitSockaddr(&address, -1, nullptr), -1);
}

}
