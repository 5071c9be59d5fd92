/*
 * Tests how device messages travel from the helper process to handlers installed in this process.
 * Each test installs OnMessage, OnAdded and OnRemoved, which append to the global vectors that
 * SetUp clears. The test then drives the helper with Control commands and services this thread's
 * run loop through RunUntil until the expected callbacks have run. Records are checked by reading
 * big-endian fields at fixed byte offsets with Big16 and Big32. SetUp puts the session on the
 * console before each test, and TearDown removes the handlers so none outlive their test.
 */
#include "client_fixture.h"

#include "standin/iokit.h"
#include "standin/loop.h"
#include "standin/system.h"
#include "testsupport/wait.h"

#include <cstring>

namespace client_test {
namespace {

// One message callback. The record bytes are copied so they can be asserted on after the callback
// has returned.
struct Message {
    UInt32 connection;
    UInt32 type;
    std::vector<UInt8> bytes;
};
struct Removal {
    UInt32 connection;
    UInt32 type;
};

// The handlers are free functions with no context parameter, so they record into these globals,
// which SetUp empties before each test.
std::vector<Message> g_messages;
std::vector<UInt32> g_added;
std::vector<Removal> g_removed;

void OnMessage(UInt32 connection, UInt32 type, void* record)
{
    // The copy length follows the type: 48 bytes for an event record, 32 for pressure/tilt, and 8
    // for any other type, such as the data message in OtherMessagesReachANativeProcessUnchanged.
    std::size_t size = type == kTrelvoEventRecordMessage ? 48 : type == kTrelvoPressureTiltMessage ? 32 : 8;
    auto* bytes = static_cast<UInt8*>(record);
    g_messages.push_back({ connection, type, std::vector<UInt8>(bytes, bytes + size) });
}
void OnAdded(UInt32 connection) { g_added.push_back(connection); }
// Only the connection and the type are kept; the second argument and the record pointer are
// ignored.
void OnRemoved(UInt32 connection, UInt32, UInt32 type, void*) { g_removed.push_back({ connection, type }); }

// Reads two bytes most significant first and sign-extends them through SInt16, so bytes 80 00 give
// -32768.
int Big16(const std::vector<UInt8>& r, int at) { return SInt16((r[at] << 8) | r[at + 1]); }
SInt32 Big32(const std::vector<UInt8>& r, int at)
{
    // The value is assembled as UInt32 and only then cast, so bytes ff ff ff f9 give -7.
    return SInt32((UInt32(r[at]) << 24) | (UInt32(r[at + 1]) << 16) | (UInt32(r[at + 2]) << 8) | r[at + 3]);
}

class Delivery : public HelperTest {
protected:
    void SetUp() override
    {
        HelperTest::SetUp();
        g_messages.clear();
        g_added.clear();
        g_removed.clear();
        // Delivery only happens on the console (see
        // MessagesAreDroppedWhileTheSessionIsNotOnTheConsole), so every test starts there.
        standin::system::SetSessionState(standin::system::SessionState::kOnConsole);
    }
    void TearDown() override { CleanupTrelvoHandlers(); }

    // Services this thread's loop until `done` or the wait's limit.
    template<typename F>
    bool RunUntil(F done)
    {
        // WaitUntil checks `done` and, between checks, runs one loop pass with a 0.025 timeout, so
        // callbacks fire on this thread.
        return trelvo::test::WaitUntil(done, [] { standin::RunLoop::Current().RunOnce(0.025); });
    }
    // Counts every message recorded so far, not only new ones, so callers pass their previous size
    // plus one.
    bool NextMessage(std::size_t count) { return RunUntil([&] { return g_messages.size() >= count; }); }
    // The helper's count of open device connections, once it settles at `expected`.
    bool HelperSees(const std::string& expected)
    {
        return RunUntil([&] { return helper->Control({ "state" }).find(expected) != std::string::npos; });
    }
};

TEST_F(Delivery, PresentDeviceIsAddedDuringInstallAndInputArrives)
{
    // Installing opens the device that is already present and reports it before returning. A
    // second install while handlers are installed fails with ioErr.
    ASSERT_EQ(InstallTrelvoHandlers(OnMessage, OnAdded, OnRemoved), noErr);
    ASSERT_EQ(g_added.size(), 1u); // before any loop pass
    EXPECT_EQ(InstallTrelvoHandlers(OnMessage, OnAdded, OnRemoved), ioErr);

    struct Input {
        std::vector<std::string> command;
        int code, value, x, y, z;
    };
    // Each command's expected code at offset 4, value at 8, and x, y and z at 30, 32 and 34. For
    // "step -4" the code is 11 and the value is the magnitude 4, while "step 2" gives code 10 and
    // value 2.
    const Input inputs[] = {
        { { "button", "down", "3" }, 2, 3, 0, 0, 0 },
        { { "button", "up" }, 2, 0, 0, 0, 0 },
        { { "step", "2" }, 10, 2, 0, 0, 0 },
        { { "step", "-4" }, 11, 4, 0, 0, 0 },
        { { "pan", "40", "-100" }, 14, 1, 40, -100, 0 },
        { { "pan", "100", "20" }, 17, 1, 100, 20, 0 },
        { { "zoom", "-64" }, 12, 1, 0, 0, -64 },
        { { "proximity", "1" }, 6, 1, 0, 0, 0 },
    };
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.command[0]);
        // Waiting for exactly one more message makes back() the record for this command.
        std::size_t before = g_messages.size();
        helper->Control(input.command);
        ASSERT_TRUE(NextMessage(before + 1));
        const auto& message = g_messages.back();
        EXPECT_EQ(message.connection, g_added[0]);
        EXPECT_EQ(message.type, kTrelvoEventRecordMessage);
        const auto& r = message.bytes;
        EXPECT_EQ(Big16(r, 2), 0); // no client registered from this process
        EXPECT_EQ(Big16(r, 4), input.code);
        EXPECT_EQ(Big32(r, 8), input.value);
        EXPECT_EQ(Big16(r, 30), input.x);
        EXPECT_EQ(Big16(r, 32), input.y);
        EXPECT_EQ(Big16(r, 34), input.z);
    }

    // Records of a registered client carry its ID and the lights' state.
    ASSERT_EQ(RegisterTrelvoClient('****', nullptr, 1, 0x1C), 1);
    // Selector '3dsl' with 0x10001 switches the lights on, which RequestsTest sees as "lights=on";
    // here it shows in byte 40.
    ASSERT_EQ(TrelvoControl('3dsl', 0x10001, nullptr), noErr);
    helper->Control({ "button", "down", "1" });
    // The eight loop records are still held, so this is the ninth.
    ASSERT_TRUE(NextMessage(std::size(inputs) + 1));
    EXPECT_EQ(Big16(g_messages.back().bytes, 2), 1);
    EXPECT_EQ(g_messages.back().bytes[40], 1);
}

// A raw record carries every field as given, addressed to the client named, whoever registered.
TEST_F(Delivery, RawRecordCarriesEveryFieldAsGiven)
{
    ASSERT_EQ(InstallTrelvoHandlers(OnMessage, nullptr, nullptr), noErr);
    // The arguments fill code, value, x, y, z, the field at offset 28, and the client ID at offset
    // 2, in that order. The reply counts recipients; it is "sent 0" once handlers are cleaned up.
    EXPECT_EQ(helper->Control({ "record", "16", "-7", "-32768", "300", "-5", "17", "513" }), "sent 1\n");
    ASSERT_TRUE(NextMessage(1));
    const auto& r = g_messages[0].bytes;
    EXPECT_EQ(Big16(r, 2), 513);
    EXPECT_EQ(Big16(r, 4), 16);
    EXPECT_EQ(Big32(r, 8), -7);
    EXPECT_EQ(Big16(r, 28), 17);
    EXPECT_EQ(Big16(r, 30), -32768);
    EXPECT_EQ(Big16(r, 32), 300);
    EXPECT_EQ(Big16(r, 34), -5);
    // Each is refused with an exception: one value short, 65536 in the offset-28 field, 40000 for
    // x, and a value that is not a number.
    for (const std::vector<std::string>& refused :
         { std::vector<std::string> { "record", "2", "1", "0", "0", "0", "0" },
           { "record", "2", "1", "0", "0", "0", "65536", "1" },
           { "record", "2", "1", "40000", "0", "0", "0", "1" },
           { "record", "2", "x", "0", "0", "0", "0", "1" } }) {
        EXPECT_THROW(helper->Control(refused), std::runtime_error);
    }
}

TEST_F(Delivery, OtherMessagesReachANativeProcessUnchanged)
{
    ASSERT_EQ(InstallTrelvoHandlers(OnMessage, nullptr, nullptr), noErr);
    helper->Control({ "send", "3dDA", "0102030405060708" });
    // Eight given bytes plus 24 zero bytes make the 32-byte pressure/tilt record.
    helper->Control({ "send", "3dTS", "5453743100000001" + Zeros(24) });
    helper->Control({ "send", "zzzz", "01" }); // not a device message: ignored
    helper->Control({ "button", "up" });
    // Records arrive in order, so the button record arriving third shows that "zzzz" produced
    // nothing rather than arriving late.
    ASSERT_TRUE(NextMessage(3));
    EXPECT_EQ(g_messages[0].type, kTrelvoDataMessage);
    EXPECT_EQ(g_messages[0].bytes, (std::vector<UInt8> { 1, 2, 3, 4, 5, 6, 7, 8 }));
    EXPECT_EQ(g_messages[1].type, kTrelvoPressureTiltMessage);
    EXPECT_EQ(Big32(g_messages[1].bytes, 4), 1);
    EXPECT_EQ(g_messages[2].type, kTrelvoEventRecordMessage);
}

TEST_F(Delivery, MessagesAreDroppedWhileTheSessionIsNotOnTheConsole)
{
    using standin::system::SessionState;
    struct Case {
        SessionState state;
        bool delivered;
    };
    ASSERT_EQ(InstallTrelvoHandlers(OnMessage, OnAdded, OnRemoved), noErr);
    // A fresh step value per case lets offset 8 tell the case's record apart from the marker 99.
    int value = 0;
    for (Case c : { Case { SessionState::kOffConsole, false }, Case { SessionState::kNoDictionary, true },
                    Case { SessionState::kKeyMissing, true }, Case { SessionState::kOnConsole, true } }) {
        SCOPED_TRACE(int(c.state));
        g_messages.clear();
        standin::system::SetSessionState(c.state);
        // The helper has written the record to our socket before its control reply: a few
        // passes without waiting handle it under this session state.
        helper->Control({ "step", std::to_string(++value) });
        for (int pass = 0; pass < 5; ++pass)
            standin::RunLoop::Current().RunOnce(0);
        // A marker sent on the console shows whether the first record got through.
        standin::system::SetSessionState(SessionState::kOnConsole);
        helper->Control({ "step", "99" });
        // Two messages if the first record was delivered, otherwise only the marker, which then
        // sits at index 0.
        ASSERT_TRUE(NextMessage(c.delivered ? 2 : 1));
        EXPECT_EQ(Big32(g_messages[0].bytes, 8), c.delivered ? value : 99);
    }

    // Termination is reported, and the connection closed, even off the console.
    standin::system::SetSessionState(SessionState::kOffConsole);
    helper->Control({ "detach" });
    ASSERT_TRUE(RunUntil([] { return !g_removed.empty(); }));
    EXPECT_EQ(g_removed[0].connection, g_added[0]);
    // The removal type the helper reports for a detached device.
    EXPECT_EQ(g_removed[0].type, 0xE0000010u);
    EXPECT_EQ(standin::iokit::OpenConnectionCount(), 0u);
}

TEST_F(Delivery, TerminationClosesTheConnectionAndALaterDeviceIsOpened)
{
    ASSERT_EQ(InstallTrelvoHandlers(OnMessage, OnAdded, nullptr), noErr);
    // The helper reports one open connection, the one opened during install.
    ASSERT_TRUE(HelperSees("connections=1"));
    EXPECT_EQ(standin::iokit::OpenConnectionCount(), 1u);
    helper->Control({ "detach" });
    EXPECT_TRUE(RunUntil([] { return standin::iokit::OpenConnectionCount() == 0; }));
    helper->Control({ "attach" }); // a new device appears
    // The new device is opened and this process counts as one interested client.
    EXPECT_TRUE(HelperSees("connections=1 interested=1"));
    ASSERT_TRUE(RunUntil([] { return g_added.size() == 2; }));
    // The new device gets its own connection, distinct from the first.
    EXPECT_NE(g_added[1], g_added[0]);
    helper->Control({ "proximity", "0" });
    ASSERT_TRUE(NextMessage(1));
    EXPECT_EQ(g_messages[0].connection, g_added[1]);
}

TEST_F(Delivery, CleanupStopsDeliveryAndInstallingAgainWorks)
{
    ASSERT_EQ(InstallTrelvoHandlers(OnMessage, OnAdded, OnRemoved), noErr);
    CleanupTrelvoHandlers();
    // Cleanup without installed handlers returns without effect.
    CleanupTrelvoHandlers(); // not installed: nothing happens
    ASSERT_TRUE(HelperSees("interested=0"));
    // With no interested client, the helper sends the record to nobody.
    EXPECT_EQ(helper->Control({ "button", "down", "2" }), "sent 0\n");
    EXPECT_EQ(helper->Control({ "state" }).find("connections=0"), std::string::npos); // connections stay open

    // Installing again reopens the still-present device, so OnAdded runs a second time.
    ASSERT_EQ(InstallTrelvoHandlers(OnMessage, OnAdded, OnRemoved), noErr);
    EXPECT_EQ(g_added.size(), 2u);
    helper->Control({ "button", "down", "5" });
    ASSERT_TRUE(NextMessage(1));
    EXPECT_EQ(Big32(g_messages[0].bytes, 8), 5);
    // Cleanup reports no removal for the connections it leaves open.
    EXPECT_TRUE(g_removed.empty());
}

}
}
