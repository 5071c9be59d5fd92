/*
 * Tests the requests this process sends the helper: client registration, masks, unregistering,
 * control calls, and getting and setting the pressure/tilt record. Each test calls the client API
 * and then checks what the helper logged, with Logged returning the lines for one event code as
 * "event ----:key:hex". It also checks what the helper reports through Clients() and
 * Control({"state"}). Other tests cover a killed helper, leftover process records naming the
 * helper, and the 15-tick reply timeout, which is driven by the virtual clock.
 */
#include "client_fixture.h"
#include "trelvo_helper/raw_peer.h"

#include "standin/core.h"

#include <csignal>
#include <cstring>
#include <functional>
#include <future>

namespace client_test {
namespace {

// A length-prefixed name whose first byte is the count 4, laid out as Str255 lays it out.
const unsigned char kCoreName[] = "\x04" "Core";
// Twenty bytes of fixed fields, then the 64-byte name field: five bytes of length-prefixed name
// and 59 zero bytes. That makes 84 bytes, or 168 hex digits.
const std::string kCoreRecord = "5a504454" "0001" "0001" "0000001c" "2a2a2a2a" "00000000" "04436f7265" + Zeros(59);

using Requests = HelperTest;

TEST_F(Requests, RegisterSendsTheClientRecordAndReturnsTheHelpersID)
{
    EXPECT_EQ(RegisterTrelvoClient('****', kCoreName, 1, 0x1C), 1);
    // The helper numbers clients from 1 in order of registration. A null name registers an empty
    // one.
    EXPECT_EQ(RegisterTrelvoClient('8BIM', nullptr, 2, 0x0F03), 2);
    auto sent = Logged("3dRC");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], "3dRC ----:ZPDT:" + kCoreRecord);
    auto clients = helper->Clients();
    ASSERT_EQ(clients.size(), 2u);
    EXPECT_NE(clients[0].find("kind=1 mask=0x0000001c signature=**** name=Core"), std::string::npos) << clients[0];
    EXPECT_NE(clients[1].find("kind=2 mask=0x00000f03 signature=8BIM name= "), std::string::npos) << clients[1];
}

TEST_F(Requests, ClientNameIsCarriedOnlyWhenShorterThan64)
{
    struct Case {
        int length;
        bool carried;
    };
    for (Case c : { Case { 63, true }, Case { 64, false }, Case { 200, false } }) {
        SCOPED_TRACE(c.length);
        helper->Control({ "clear-log" });
        Str255 name;
        name[0] = UInt8(c.length);
        // Byte i holds 'a' + i % 26, so byte 1 is 'b' (0x62) and byte 63 is 'l' (0x6c), because 63
        // % 26 is 11.
        for (int i = 1; i <= c.length; ++i)
            name[i] = UInt8('a' + i % 26);
        ASSERT_NE(RegisterTrelvoClient('TEST', name, 1, 0), 0);
        auto sent = Logged("3dRC");
        ASSERT_EQ(sent.size(), 1u);
        std::string record = sent[0].substr(std::string("3dRC ----:ZPDT:").size());
        ASSERT_EQ(record.size(), 168u);
        // The name field starts 20 bytes (40 hex digits) into the record.
        std::string name_field = record.substr(40);
        if (c.carried) {
            // The length byte: 0x3f is 63.
            EXPECT_EQ(name_field.substr(0, 2), "3f");
            EXPECT_EQ(name_field.substr(2, 2), "62"); // 'b', the first name byte
            EXPECT_EQ(name_field.substr(126, 2), "6c"); // the 63rd name byte, last of the field
        } else {
            // A name of 64 bytes or more leaves the whole field zero, length byte included.
            EXPECT_EQ(name_field, Zeros(64));
        }
    }
}

TEST_F(Requests, MaskUnregisterAndControlCarryTheirParameters)
{
    UInt16 id = RegisterTrelvoClient('****', kCoreName, 1, 0x1C);
    ASSERT_EQ(id, 1);
    EXPECT_EQ(SetTrelvoClientMask(id, 0x12345678), noErr);
    SInt32 reply = 99;
    // The helper's answer lands in `reply`; here it is 0.
    EXPECT_EQ(TrelvoControl('3dsl', 0x10001, &reply), noErr);
    EXPECT_EQ(reply, 0);
    EXPECT_NE(helper->Control({ "state" }).find("lights=on"), std::string::npos);
    EXPECT_EQ(TrelvoControl('3dsl', 0x10000, nullptr), noErr); // waits and reads, stores nothing
    EXPECT_NE(helper->Control({ "state" }).find("lights=off"), std::string::npos);
    // The call itself succeeds even for an unknown selector; the helper's error comes back only
    // through `reply`.
    EXPECT_EQ(TrelvoControl('zzzz', 5, &reply), noErr);
    EXPECT_EQ(reply, paramErr); // the helper's own answer, passed through

    // The mask request holds the client ID and the mask in big-endian order.
    EXPECT_EQ(Logged("3dSM"), std::vector<std::string> { "3dSM ----:ZPMK:5a504d4b" "0001" "00000001" "12345678" });
    // The control parameters go out in host byte order, as HostHex renders them.
    EXPECT_EQ(Logged("3dCT")[0], "3dCT ----:magn:" + HostHex('3dsl') + " 3dCT:long:" + HostHex(0x10001));
    EXPECT_NE(helper->Clients()[0].find("mask=0x12345678"), std::string::npos);

    // The ID is sent as a full 32-bit value, so 0x10001 is not cut down to client 1.
    EXPECT_EQ(UnregisterTrelvoClient(0x10001), noErr); // all 32 bits go out
    EXPECT_EQ(UnregisterTrelvoClient(id), noErr);
    EXPECT_EQ(Logged("3dUC"), (std::vector<std::string> { "3dUC ----:magn:" + HostHex(0x10001),
                                                          "3dUC ----:magn:" + HostHex(1) }));
    EXPECT_TRUE(helper->Clients().empty());
}

TEST_F(Requests, PressureTiltRoundTripAndTagCheck)
{
    TrelvoPressureTiltRecord record {};
    ASSERT_EQ(GetTrelvoPressureTilt(&record), noErr);
    EXPECT_EQ(record.bytes[0], 0x54);
    EXPECT_EQ(record.bytes[3], 0x31);
    // Byte 7 starts at 100 in the helper's stored record.
    EXPECT_EQ(record.bytes[7], 100);

    record.bytes[7] = 42;
    record.bytes[8] = 0xAB;
    const TrelvoPressureTiltRecord sent = record;
    ASSERT_EQ(SetTrelvoPressureTilt(&record), noErr);
    // Setting leaves the caller's record unchanged, and a later get returns exactly what was set.
    EXPECT_EQ(std::memcmp(&record, &sent, sizeof record), 0);
    TrelvoPressureTiltRecord back {};
    ASSERT_EQ(GetTrelvoPressureTilt(&back), noErr);
    EXPECT_EQ(std::memcmp(&back, &sent, sizeof back), 0);

    helper->Control({ "clear-log" });
    TrelvoPressureTiltRecord swapped = sent;
    std::swap(swapped.bytes[0], swapped.bytes[1]); // 0x5354: the tag bytes in the wrong order
    // Bytes 0 and 1 in the wrong order, byte 3 zeroed, and null pointers are each rejected with
    // paramErr. The empty log shows that none of these reached the helper.
    EXPECT_EQ(SetTrelvoPressureTilt(&swapped), paramErr);
    swapped = sent;
    swapped.bytes[3] = 0;
    EXPECT_EQ(SetTrelvoPressureTilt(&swapped), paramErr);
    EXPECT_EQ(SetTrelvoPressureTilt(nullptr), paramErr);
    EXPECT_EQ(GetTrelvoPressureTilt(nullptr), paramErr);
    EXPECT_TRUE(helper->Log().empty());
}

TEST_F(Requests, WithoutAHelperEveryRequestGivesProcNotFound)
{
    // A helper killed outright leaves its record behind; the stale record must not be used.
    kill(helper->pid(), SIGKILL);
    helper->Stop();
    TrelvoPressureTiltRecord record {};
    // Bytes 0 and 3 match the helper's own record seen in PressureTiltRoundTripAndTagCheck, so the
    // answer does not come from a tag rejection with paramErr.
    record.bytes[0] = 0x54, record.bytes[1] = 0x53, record.bytes[2] = 0x74, record.bytes[3] = 0x31;
    SInt32 reply = 7;
    // Registering reports failure as ID 0, not as an error code.
    EXPECT_EQ(RegisterTrelvoClient('****', kCoreName, 1, 0x1C), 0);
    EXPECT_EQ(UnregisterTrelvoClient(1), procNotFound);
    EXPECT_EQ(SetTrelvoClientMask(1, 0), procNotFound);
    EXPECT_EQ(TrelvoControl('3dsl', 0x10001, &reply), procNotFound);
    // A failed control call leaves `reply` as it was.
    EXPECT_EQ(reply, 7);
    EXPECT_EQ(GetTrelvoPressureTilt(&record), procNotFound);
    EXPECT_EQ(SetTrelvoPressureTilt(&record), procNotFound);
}

// Leftover records whose pids now belong to other programs, one before the helper in the
// process list and one after it.
TEST_F(Requests, LeftoverRecordsOfTheHelpersNameDoNotHideIt)
{
    // A live process, so its pid belongs to a running program that is not the helper.
    ChildProcess later({ "/bin/sleep", "30" });
    for (pid_t reused : { pid_t(1), later.pid() })
        trelvo_helper::testing::WriteProcessRecord(reused, "TrelvoHelper",
                                                   (env.runtime_dir() / (std::to_string(reused) + ".sock")).string());
    // The real helper is still found: it answers with ID 1 and logs exactly one registration.
    EXPECT_EQ(RegisterTrelvoClient('****', kCoreName, 1, 0x1C), 1);
    EXPECT_EQ(Logged("3dRC").size(), 1u);
    SInt32 reply = 7;
    EXPECT_EQ(TrelvoControl('3dsl', 0x10001, &reply), noErr);
}

TEST_F(Requests, HelperThatDoesNotAnswerTimesOutAfter15Ticks)
{
    // The silent helper logs each request but sends no reply.
    helper->Control({ "silent", "on" });
    standin::Clock::UseVirtual(true);
    struct Waiting {
        const char* event;
        std::function<SInt32()> call;
        SInt32 expected;
    };
    SInt32 reply = 7;
    TrelvoPressureTiltRecord record {};
    const Waiting cases[] = {
        { "3dRC", [] { return SInt32(RegisterTrelvoClient('****', kCoreName, 1, 0x1C)); }, 0 },
        { "3dCT", [&] { return TrelvoControl('3dsl', 0x10001, &reply); }, errAETimeout },
        { "3dCT", [] { return TrelvoControl('3dsl', 0x10000, nullptr); }, errAETimeout }, // waits all the same
        { "3dGT", [&] { return GetTrelvoPressureTilt(&record); }, errAETimeout },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        helper->Control({ "clear-log" });
        // The call runs on another thread, so this thread can advance the virtual clock.
        auto pending = std::async(std::launch::async, c.call);
        // The clock is only advanced once the helper has logged the request, so the wait is known
        // to have begun. The call must stay pending until then.
        while (Logged(c.event).empty())
            ASSERT_EQ(pending.wait_for(std::chrono::milliseconds(1)), std::future_status::timeout);
        // After 14 ticks the call is still waiting. Another 1.5 ticks bring the total to 15.5,
        // past the limit.
        standin::Clock::Advance(14 * standin::kSecondsPerTick);
        EXPECT_EQ(pending.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
        standin::Clock::Advance(1.5 * standin::kSecondsPerTick);
        EXPECT_EQ(pending.get(), c.expected);
    }
    // A request that timed out leaves `reply` untouched.
    EXPECT_EQ(reply, 7);
    // The no-reply requests do not wait.
    EXPECT_EQ(SetTrelvoClientMask(1, 2), noErr);
    // Restores the real clock for later tests.
    standin::Clock::UseVirtual(false);
}

}
}
