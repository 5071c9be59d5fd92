// The helper program and its control command, as scripts use them.

#include "standin/ae.h"
#include "standin/process/registry.h"
#include "testsupport/temp_environment.h"
#include "testsupport/wait.h"
#include "trelvo_helper/helper_process.h"

#include <gtest/gtest.h>

namespace {

using trelvo_helper::testing::ChildProcess;
using trelvo_helper::testing::HelperControlPath;
using trelvo_helper::testing::HelperProcess;

struct Outcome {
    int status;
    std::vector<std::string> output;
};

// The control program runs with the given words. All of its lines are gathered until its output
// ends, and only then is it waited on for the status.
Outcome RunControl(const std::vector<std::string>& command)
{
    std::vector<std::string> argv { HelperControlPath() };
    argv.insert(argv.end(), command.begin(), command.end());
    ChildProcess control(argv);
    Outcome outcome;
    while (auto line = control.ReadLine())
        outcome.output.push_back(*line);
    outcome.status = control.Wait(false);
    return outcome;
}

TEST(HelperControl, ExitStatusTellsWhatHappened)
{
    trelvo::test::TempEnvironment env;
    // Status 2 means no helper could be reached, 0 means success and 1 means a refused command.
    EXPECT_EQ(RunControl({ "state" }).status, 2); // no helper
    HelperProcess helper;
    auto state = RunControl({ "state" });
    EXPECT_EQ(state.status, 0);
    ASSERT_EQ(state.output.size(), 1u);
    // Only the start of the single state line is fixed, so later fields may vary.
    EXPECT_EQ(state.output[0].rfind("lights=off device=attached connections=0", 0), 0u) << state.output[0];
    // Each command below must come back with status 1, whether its verb is unknown, its arguments
    // are out of range or its record burst is too long.
    for (const std::vector<std::string>& refused : { std::vector<std::string> { "fly" },
                                                     { "button", "down", "0" },
                                                     { "pan", "5", "5" },
                                                     { "send", "3dSR", "xyz" },
                                                     { "zoom", "70000" },
                                                     // Bursts that would hold the helper too long.
                                                     { "record", "17", "1", "640", "0", "0", "0", "1", "10001", "0" },
                                                     { "record", "17", "1", "640", "0", "0", "0", "1", "6", "1000" },
                                                     { "record", "17", "1", "640", "0", "0", "0", "1", "0", "1" } }) {
        SCOPED_TRACE(refused[0]);
        EXPECT_EQ(RunControl(refused).status, 1);
    }
    EXPECT_EQ(RunControl({ "quit" }).status, 0);
    EXPECT_EQ(helper.Stop(), 0);
    // Stopping the helper also takes its entry out of the process registry.
    EXPECT_TRUE(standin::ListProcesses().empty()); // the record went with it
}

// A request whose record is not one the driver knows is answered with an error.
TEST(HelperRequests, MalformedRecordsAreRefused)
{
    trelvo::test::TempEnvironment env;
    HelperProcess helper;
    // The pid goes in the low half of the serial number, with the high half set to zero.
    ProcessSerialNumber psn { 0, UInt32(helper.pid()) };
    AEAddressDesc address;
    ASSERT_EQ(AECreateDesc(typeProcessSerialNumber, &psn, sizeof psn, &address), noErr);
    // Only the first four bytes of each buffer are set, and the rest are zero. One record is ten
    // bytes long, and the other is 84 bytes with a different leading tag.
    const UInt8 short_record[10] = { 'Z', 'P', 'D', 'T' };
    UInt8 wrong_type[84] = { 'Z', 'P', 'X', 'X' };
    struct Case {
        const UInt8* bytes;
        Size size;
    };
    for (Case c : { Case { short_record, sizeof short_record }, Case { wrong_type, sizeof wrong_type } }) {
        AppleEvent event, reply;
        ASSERT_EQ(AECreateAppleEvent('3DET', '3dRC', &address, kAutoGenerateReturnID, kAnyTransactionID, &event), noErr);
        AEPutParamPtr(&event, keyDirectObject, 'ZPDT', c.bytes, c.size);
        // The timeout of 600 is in ticks, so a helper that never replies fails this assertion
        // instead of hanging the test.
        ASSERT_EQ(AESendMessage(&event, &reply, kAEWaitReply, 600), noErr);
        SInt32 error = 0;
        EXPECT_EQ(AEGetParamPtr(&reply, keyErrorNumber, typeSInt32, nullptr, &error, 4, nullptr), noErr);
        EXPECT_EQ(error, paramErr);
        UInt32 id = 0;
        // A refused record gets no direct object in the reply, so no client id is handed out.
        EXPECT_EQ(AEGetParamPtr(&reply, keyDirectObject, typeUInt32, nullptr, &id, 4, nullptr), errAEDescNotFound);
        AEDisposeDesc(&reply);
        AEDisposeDesc(&event);
    }
    AEDisposeDesc(&address);
    // Neither malformed request left a client registered with the helper.
    EXPECT_TRUE(helper.Clients().empty());
}


// The configuration window's notice that the menu sets changed is recorded, with no reply awaited.
TEST(HelperRequests, RecordsMenuSetsChangedNotices)
{
    trelvo::test::TempEnvironment env;
    HelperProcess helper;
    ProcessSerialNumber psn { 0, UInt32(helper.pid()) };
    AEAddressDesc address;
    ASSERT_EQ(AECreateDesc(typeProcessSerialNumber, &psn, sizeof psn, &address), noErr);
    // The '3dXX' notice in the middle is not a menu-sets notice, so the log should hold only the
    // two '3dUP' entries.
    for (AEEventID id : { AEEventID('3dUP'), AEEventID('3dXX'), AEEventID('3dUP') }) {
        AppleEvent event, reply;
        ASSERT_EQ(AECreateAppleEvent('3DCM', id, &address, kAutoGenerateReturnID, kAnyTransactionID, &event), noErr);
        // With kAENoReply the send returns at once, so the log is filled later.
        EXPECT_EQ(AESendMessage(&event, &reply, kAENoReply, kAEDefaultTimeout), noErr);
        AEDisposeDesc(&event);
    }
    AEDisposeDesc(&address);
    // Nothing waits for these: the helper may read them after the control command.
    trelvo::test::WaitUntil([&] { return helper.Log().size() >= 2; });
    EXPECT_EQ(helper.Log(), (std::vector<std::string> { "3DCM 3dUP", "3DCM 3dUP" }));
    // The control program's log command prints the same entries, one per line.
    EXPECT_EQ(RunControl({ "log" }).output, (std::vector<std::string> { "3DCM 3dUP", "3DCM 3dUP" }));
}

}
