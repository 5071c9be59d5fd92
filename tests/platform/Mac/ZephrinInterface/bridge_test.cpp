// The device bridge in a process of its own against a real, separate TrelvoHelper: registration,
// records injected at the helper arriving as 'zphr' events, filtering, the misuse alert, the
// client mask, and a task whose helper is not there.

#include "testsupport/temp_environment.h"
#include "trelvo_helper/helper_process.h"

#include <standin/notification.h>
#include <standin/process/socket.h>
#include <standin/toolkit/remote.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using trelvo_helper::testing::ChildProcess;
using trelvo_helper::testing::HelperProcess;

// rfind starting at position 0 can only match at index 0, so this is true exactly when text begins
// with prefix; an empty prefix always matches.
bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// Each test gets a fresh temporary environment and a running helper. The probe is started per test
// by StartProbe, and the test reads it through its output lines and queries it through its process
// socket. Members are built in declaration order (env, then helper) and destroyed in reverse, so
// the probe goes first and the environment last.
class Bridge : public ::testing::Test {
protected:
    // Starts the probe and reads up to its registration line.
    void StartProbe(const std::vector<std::string>& args)
    {
        // argv[0] is the probe program, followed by the caller's words in order, e.g.
        // {"0x2A2A2A2A","0","1","0x1C"} as SIG FILTER KIND MASK.
        std::vector<std::string> argv { ZEPHRIN_PROBE };
        argv.insert(argv.end(), args.begin(), args.end());
        probe = std::make_unique<ChildProcess>(argv);
        // An ASSERT here returns only from this helper, which is why every caller wraps StartProbe
        // in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(probe->ReadLine(), "init 1");
        auto line = probe->ReadLine();
        ASSERT_TRUE(line && StartsWith(*line, "registered ")) << line.value_or("(nothing)");
        // substr(11) skips the eleven characters of "registered " (ten letters and the space), so
        // "registered 5" gives 5. std::stoi throws if no number follows.
        clientID = std::stoi(line->substr(11));
    }

    // Injects one record at the helper: CODE VALUE X Y Z TRIGGERS CLIENT.
    void Inject(const std::vector<std::string>& record)
    {
        std::vector<std::string> command { "record" };
        command.insert(command.end(), record.begin(), record.end());
        // One registered client answers "sent 1". Once the probe has unregistered, the same
        // command answers "sent 0".
        EXPECT_EQ(helper->Control(command), "sent 1\n");
    }

    // The next event line without its time stamp (the helper's clock).
    std::string NextEvent()
    {
        auto line = probe->ReadLine();
        if (!line)
            return "(nothing)";
        // The probe prints mtim last, so cutting at " mtim=" removes only the stamp. If no stamp
        // is found, the check fails and substr with npos returns the whole line.
        auto stamp = line->find(" mtim=");
        EXPECT_NE(stamp, std::string::npos) << *line;
        return line->substr(0, stamp);
    }

    // Asks the probe over its process socket.
    standin::Frame Ask(const standin::Frame& request)
    {
        // A new channel is opened per request. A failed open or send, or no reply in time, yields
        // an empty Frame, whose kind then fails the caller's comparison.
        auto channel = standin::ProcessChannel::Open(probe->pid());
        if (!channel || !channel->Send(request))
            return {};
        return channel->Receive(standin::Clock::Now() + 10.0).value_or(standin::Frame {});
    }

    trelvo::test::TempEnvironment env;
    std::unique_ptr<HelperProcess> helper = std::make_unique<HelperProcess>();
    std::unique_ptr<ChildProcess> probe;
    // Set from the probe's "registered ID" line; stays 0 if StartProbe fails.
    int clientID = 0;
};

TEST_F(Bridge, CoreRegistersAndRecordsBecomeEventsOnTheMainQueue)
{
    // Core registration: FILTER 0, KIND 1, MASK 0x1C. The helper then lists exactly one client
    // with that kind and mask.
    ASSERT_NO_FATAL_FAILURE(StartProbe({ "0x2A2A2A2A", "0", "1", "0x1C" }));
    auto clients = helper->Clients();
    ASSERT_EQ(clients.size(), 1u);
    EXPECT_NE(clients[0].find("kind=1 mask=0x0000001c signature=****"), std::string::npos) << clients[0];

    // The modifier keys held in the probe, set as key input over its socket.
    standin::Bytes held;
    standin::PutU32(held, shiftKey | controlKey);
    // kmod is read from the probe's own modifier state, so that state is set in the probe over its
    // socket; a reply of the same kind confirms the change.
    ASSERT_EQ(Ask({ standin::toolkit::kKeyModifiersFrame, held }).kind, standin::toolkit::kKeyModifiersFrame);

    const std::string client = std::to_string(clientID);
    const std::string attrs = "attrs=" + std::to_string(1);
    const std::string kmod = "kmod=" + std::to_string(shiftKey | controlKey);
    Inject({ "3", "2", "0", "0", "0", "0", client });
    // Code 3 with value 2 is a down event (kind 1) that carries mbtn=16 and the held modifiers.
    // The up record that follows (value 0) gives kind 2 with mbtn=8 and no kmod.
    EXPECT_EQ(NextEvent(), "zphr 1 " + attrs + " mbtn=16 " + kmod);
    Inject({ "3", "0", "0", "0", "0", "0", client });
    EXPECT_EQ(NextEvent(), "zphr 2 " + attrs + " mbtn=8");
    Inject({ "14", "1", "40", "-200", "30", "0", client });
    // Pan-up record with x=40, y=-200, z=30 becomes kind 4 with mpnx=2 and mpny=-12.
    EXPECT_EQ(NextEvent(), "zphr 4 " + attrs + " mpnx=2 mpny=-12");
    Inject({ "11", "3", "0", "0", "0", "0", client });
    // Code 11 with value 3 is a step down: minc=-1 and mscl=-3.
    EXPECT_EQ(NextEvent(), "zphr 3 " + attrs + " minc=-1 mscl=-3");
    Inject({ "6", "0", "0", "0", "0", "0", client });
    EXPECT_EQ(NextEvent(), "zphr 6 " + attrs + " mfOn=0");

    // Not filtering: a record addressed to another client counts too.
    Inject({ "12", "1", "10", "10", "100", "0", std::to_string(clientID + 1) });
    // Zoom-out record (x=10, y=10, z=100) becomes kind 5 with mzom=-6 and still arrives, because
    // FILTER 0 takes every client's records.
    EXPECT_EQ(NextEvent(), "zphr 5 " + attrs + " mzom=-6");

    // Seventeen trigger points: the alert, and no event before the next record's.
    Inject({ "2", "1", "0", "0", "0", "17", client });
    Inject({ "5", "1", "0", "0", "0", "0", client });
    // Only the second record's event shows up; had the seventeen-point record posted anything, its
    // line would come first.
    EXPECT_EQ(NextEvent(), "zphr 1 " + attrs + " mbtn=2");
    auto alerts = Ask({ standin::notification::kListAlertsFrame, {} });
    ASSERT_GE(alerts.payload.size(), 4u);
    // The alert list starts with a 32-bit value, expected to be 1 after the one misuse record.
    EXPECT_EQ(standin::GetU32(alerts.payload.data()), 1u);
}

TEST_F(Bridge, APlugInTakesOnlyRecordsAddressedToItsClient)
{
    helper->Control({ "clear-log" });
    // Plug-in registration: FILTER 1, KIND 2, MASK 0x0F03. With filtering on, the record addressed
    // to other produces no line, so the first line read comes from the record addressed to
    // clientID.
    ASSERT_NO_FATAL_FAILURE(StartProbe({ "0x3842494D", "1", "2", "0x0F03" }));
    const std::string other = std::to_string(clientID + 1);
    Inject({ "10", "4", "0", "0", "0", "0", other });
    Inject({ "10", "5", "0", "0", "0", "0", std::to_string(clientID) });
    EXPECT_EQ(NextEvent(), "zphr 3 attrs=1 minc=1 mscl=5");
    auto clients = helper->Clients();
    ASSERT_EQ(clients.size(), 1u);
    EXPECT_NE(clients[0].find("kind=2 mask=0x00000f03 signature=8BIM"), std::string::npos) << clients[0];
}

TEST_F(Bridge, ClientMaskReachesTheHelper)
{
    ASSERT_NO_FATAL_FAILURE(StartProbe({ "0x2A2A2A2A", "0", "1", "0x1C", "then-mask", "0x0F03" }));
    EXPECT_EQ(probe->ReadLine(), "mask 0");
    char expected[64];
    // The expected log line has the client ID as eight hex digits; for ID 5 that is "00000005",
    // followed by the new mask 00000f03.
    std::snprintf(expected, sizeof expected, "3dSM ----:ZPMK:5a504d4b0001%08x00000f03", unsigned(clientID));
    bool seen = false;
    // The mask message reaches the helper asynchronously, so the whole log is reread up to 200
    // times, and any matching line sets seen.
    for (int i = 0; i < 200 && !seen; ++i)
        for (const auto& line : helper->Log())
            seen = seen || line == expected;
    EXPECT_TRUE(seen) << expected;
}

TEST_F(Bridge, TerminateUnregistersAndStopsDelivery)
{
    ASSERT_NO_FATAL_FAILURE(StartProbe({ "0x2A2A2A2A", "0", "1", "0x1C", "then-terminate" }));
    EXPECT_EQ(probe->ReadLine(), "terminated");
    bool unregistered = false;
    for (int i = 0; i < 200 && !unregistered; ++i)
        unregistered = helper->Clients().empty();
    EXPECT_TRUE(unregistered);
    bool detached = false;
    for (int i = 0; i < 200 && !detached; ++i)
        detached = helper->Control({ "record", "2", "1", "0", "0", "0", "0", "1" }) == "sent 0\n";
    EXPECT_TRUE(detached);
}

TEST_F(Bridge, WithoutTheHelperTheTaskEndsWithThreeAndSaysSo)
{
    // The helper is stopped and destroyed before any probe starts, so the device task finds
    // nothing to connect to.
    helper->Stop();
    helper.reset();
    {
        ChildProcess started({ ZEPHRIN_PROBE, "0x2A2A2A2A", "0", "1", "0x1C" });
        EXPECT_EQ(started.ReadLine(), "init 1");
        auto line = started.ReadLine();
        ASSERT_TRUE(line);
        // Init still reports 1 because the task did start; its end message then arrives on the
        // same pipe, since the probe copies standard error onto standard output.
        EXPECT_TRUE(StartsWith(*line, "Trelvo: [")) << *line;
        EXPECT_NE(line->find("] Device task ends with 3: "), std::string::npos) << *line;
    }
    // Direct mode runs the task body on the probe's main thread, so the end message comes first,
    // then "ended 3", and the probe exits with 0.
    ChildProcess direct({ ZEPHRIN_PROBE, "direct", "0x2A2A2A2A", "1", "0x1C" });
    auto line = direct.ReadLine();
    ASSERT_TRUE(line);
    EXPECT_NE(line->find("Device task ends with 3"), std::string::npos) << *line;
    EXPECT_EQ(direct.ReadLine(), "ended 3");
    EXPECT_EQ(direct.Wait(false), 0);
}

}
