// The client side of the I/O registry against a real publisher: the TrelvoHelper process.

#include "standin/iokit.h"
#include "standin/loop.h"
#include "testsupport/temp_environment.h"
#include "testsupport/wait.h"
#include "trelvo_helper/helper_process.h"

#include <csignal>
#include <gtest/gtest.h>

namespace {

using trelvo_helper::testing::HelperProcess;

// Gives each test a notification port whose run loop source is on the current run loop, so
// callbacks arrive only while that loop is run, as RunUntil does.
class IORegistry : public ::testing::Test {
protected:
    void SetUp() override
    {
        port = IONotificationPortCreate(kIOMasterPortDefault);
        ASSERT_TRUE(port);
        CFRunLoopAddSource(CFRunLoopGetCurrent(), IONotificationPortGetRunLoopSource(port), kCFRunLoopDefaultMode);
    }
    void TearDown() override
    {
        IONotificationPortDestroy(port);
        // iterator stays 0 unless Match or a test set it, so there is nothing to release when no
        // matching was registered.
        if (iterator)
            IOObjectRelease(iterator);
    }

    template<typename F>
    bool RunUntil(F done)
    {
        // Runs the current loop in 25 ms slices between checks of done and returns what WaitUntil
        // reports.
        return trelvo::test::WaitUntil(done, [] { standin::RunLoop::Current().RunOnce(0.025); });
    }

    // Counts matching callbacks through refcon, which points at the test's int.
    static void Matched(void* refcon, io_iterator_t) { ++*static_cast<int*>(refcon); }
    static void Interest(void* refcon, io_service_t, natural_t type, void*)
    {
        // Records each interest message type in the order it arrives.
        static_cast<std::vector<natural_t>*>(refcon)->push_back(type);
    }

    // Registers for first matches with the same matching dictionary each time and returns the
    // first service already present, or 0 if none is published yet; Matched runs only for services
    // that appear later.
    io_service_t Match(int* calls)
    {
        EXPECT_EQ(IOServiceAddMatchingNotification(port, kIOFirstMatchNotification, IOServiceMatching("Trelvo"),
                                                   Matched, calls, &iterator),
                  kIOReturnSuccess);
        return IOIteratorNext(iterator);
    }

    trelvo::test::TempEnvironment env;
    IONotificationPortRef port = nullptr;
    io_iterator_t iterator = 0;
};

TEST_F(IORegistry, OpensOnlyConnectionsOfType0)
{
    HelperProcess helper;
    int calls = 0;
    io_service_t service = Match(&calls);
    ASSERT_NE(service, 0u);
    EXPECT_EQ(IOIteratorNext(iterator), 0u);
    io_connect_t connection = 0;
    // Connection type 1 is refused with kIOReturnUnsupported and type 0 succeeds; the helper's
    // state then shows one open connection.
    EXPECT_EQ(IOServiceOpen(service, mach_task_self(), 1, &connection), kIOReturnUnsupported);
    ASSERT_EQ(IOServiceOpen(service, mach_task_self(), 0, &connection), kIOReturnSuccess);
    EXPECT_NE(helper.Control({ "state" }).find("connections=1"), std::string::npos);
    EXPECT_EQ(IOServiceClose(connection), kIOReturnSuccess);
    // A second close of the same connection is a bad argument; the helper learns of the close
    // asynchronously, so its count is polled.
    EXPECT_EQ(IOServiceClose(connection), kIOReturnBadArgument);
    EXPECT_TRUE(RunUntil([&] { return helper.Control({ "state" }).find("connections=0") != std::string::npos; }));
    EXPECT_EQ(IOObjectRelease(service), kIOReturnSuccess);
    // The service was already present when matching was registered, so Matched never ran.
    EXPECT_EQ(calls, 0);
}

TEST_F(IORegistry, LaterServicesAreReportedAndStaleOnesSkipped)
{
    HelperProcess helper({ "--detached" });
    int calls = 0;
    // Started detached, the helper publishes nothing, so the iterator is empty until attach, which
    // must cause exactly one Matched call.
    EXPECT_EQ(Match(&calls), 0u);
    helper.Control({ "attach" });
    ASSERT_TRUE(RunUntil([&] { return calls == 1; }));
    io_service_t service = IOIteratorNext(iterator);
    EXPECT_NE(service, 0u);
    IOObjectRelease(service);

    // A publisher killed outright leaves its record; a new watch must not offer it.
    kill(helper.pid(), SIGKILL);
    helper.Stop();
    io_iterator_t later = 0;
    // Registration without a callback still returns an iterator over current matches, which must
    // be empty after the kill.
    ASSERT_EQ(IOServiceAddMatchingNotification(port, kIOFirstMatchNotification, IOServiceMatching("Trelvo"), nullptr,
                                               nullptr, &later),
              kIOReturnSuccess);
    EXPECT_EQ(IOIteratorNext(later), 0u);
    IOObjectRelease(later);
    // The IOServiceMatched notification type is refused with kIOReturnUnsupported.
    EXPECT_EQ(IOServiceAddMatchingNotification(port, "IOServiceMatched", IOServiceMatching("Trelvo"), nullptr, nullptr,
                                               &later),
              kIOReturnUnsupported);
}

TEST_F(IORegistry, PublisherThatDiesTerminatesItsServiceOnce)
{
    HelperProcess helper;
    int calls = 0;
    io_service_t service = Match(&calls);
    std::vector<natural_t> messages;
    io_object_t notification = 0;
    ASSERT_EQ(IOServiceAddInterestNotification(port, service, kIOGeneralInterest, Interest, &messages, &notification),
              kIOReturnSuccess);
    // IOBusyInterest is refused with kIOReturnUnsupported, while general interest was accepted.
    EXPECT_EQ(IOServiceAddInterestNotification(port, service, "IOBusyInterest", Interest, &messages, &notification),
              kIOReturnUnsupported);
    // The helper sends one message, which arrives as the first recorded type; killing the helper
    // then adds kIOMessageServiceIsTerminated.
    helper.Control({ "proximity", "1" });
    ASSERT_TRUE(RunUntil([&] { return messages.size() == 1; }));
    kill(helper.pid(), SIGKILL);
    helper.Stop();
    ASSERT_TRUE(RunUntil([&] { return messages.size() == 2; }));
    // Extra loop passes after the second message give any duplicate termination a chance to appear
    // before the final check.
    for (int pass = 0; pass < 5; ++pass)
        standin::RunLoop::Current().RunOnce(0);
    EXPECT_EQ(messages, (std::vector<natural_t> { '3dSR', kIOMessageServiceIsTerminated }));
    IOObjectRelease(service);
}

}
