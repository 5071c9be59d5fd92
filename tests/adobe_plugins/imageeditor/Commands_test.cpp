// The image editor's commands over real loopback connections to the plug-in's command server,
// served by this thread's run loop against the host model, on the virtual clock.

#include "BrushToolActivation.h"
#include "CorvantPISocketsMac.h"
#include "PSSuiteHolders.h"
#include "PSUIBoss.h"
#include "PhotoshopCmdActivation.h"
#include "ToolbarActivation.h"
#include "support/runtime_support.h"

#include "standin/ax.h"
#include "standin/pasteboard.h"
#include "standin/suitehost/host_windows.h"
#include "standin/toolkit/menubar.h"
#include "suitehost/testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>
#include <cmath>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

namespace host = standin::suitehost;
using namespace std::chrono_literals;

// Counts calls to trl::UpdateFeedbackUI, defined below; SetUp resets it so stream tests can count
// the re-reads after each end.
int gFeedbackUpdates = 0;

}

// The value adjustment's re-read after a stream.
namespace trl {
// Each call only increments the counter; the stream tests expect one call per DynamicEnd and none
// while the host is busy.
void UpdateFeedbackUI() { ++gFeedbackUpdates; }
}

namespace {

class CommandsTest : public ::testing::Test {
protected:
    // The host is made ready before the server starts, so no request can arrive first. That means
    // the globals, the stream state, an action, and the paintbrush selected both at the host and
    // in selectedToolClass so the two agree.
    void SetUp() override
    {
        sSPBasic = editor.Message().basic;
        gPlugInRef = editor.Message().self;
        selectedToolClass = 0;
        gFeedbackUpdates = 0;
        // Empty tool and property names and the '#Nne' unit mean no stream was begun; the length
        // test checks these stay put after a refused begin.
        dynChangeTool[0] = dynChangeProperty[0] = '\0';
        dynChangeUnit = '#Nne';
        host::AddAction("Default Actions", "Vignette");
        ASSERT_TRUE(host::UserSelectsTool("paintbrushTool"));
        selectedToolClass = 'PbTl';
        // Records the current bar, which is 1 for the paintbrush in the toolbar test.
        boss.SetToolbarID();
        standin::ax::ClearPresses();
        standin::toolkit::ClearMenuBarHistory();
        // The server takes its port as a short; the callback is WPICallback.
        server = std::make_unique<PISocketServer>(WPICallback, short(port));
        ASSERT_TRUE(PISocketServer::start());
    }
    // Teardown runs in reverse: close the client, stop the server, then end the command and boss
    // timers so none fires after the test. Held suites are released only after that, so the
    // balance check sees every release.
    void TearDown() override
    {
        if (fd >= 0)
            close(fd);
        PISocketServer::stop();
        server.reset();
        trl::TerminateCommands();
        boss.CancelTimedExec();
        boss.SetWaitForRefresh(false);
        trl::ReleaseHeldSuites();
        for (const auto& [suite, count] : host::SuiteCounts())
            EXPECT_EQ(count.acquired, count.released) << suite;
    }

    // One request on the test's connection; the reply's bytes ("" when none came).
    std::string Send(const std::string& request)
    {
        // The connection is opened on first use and reused for every Send in one test; TearDown
        // closes it.
        if (fd < 0)
            fd = runtime_test::RawConnect(port);
        // A failed connect or short write answers "", the same as no reply.
        if (fd < 0 || write(fd, request.data(), request.size()) != ssize_t(request.size()))
            return "";
        return Reply(fd);
    }
    // Serves until `socket` has a reply; a watchdog ends the wait.
    std::string Reply(int socket)
    {
        const auto giveUp = std::chrono::steady_clock::now() + 10s;
        pollfd ready {socket, POLLIN, 0};
        // The server answers from this thread's run loop, so the loop is pumped between
        // zero-timeout polls until data is readable or 10 s of real time pass.
        while (poll(&ready, 1, 0) == 0 && std::chrono::steady_clock::now() < giveUp)
            standin::events::RunOnePass(0.01);
        char bytes[64];
        // MSG_DONTWAIT makes an expired watchdog return "" instead of blocking; replies fit in one
        // 64-byte read.
        const ssize_t got = recv(socket, bytes, sizeof bytes, MSG_DONTWAIT);
        return got > 0 ? std::string(bytes, std::size_t(got)) : std::string();
    }
    // Runs the main loop on the virtual clock in steps of 0.01 s.
    void RunFor(double seconds)
    {
        // Rounding gives RunFor(0.05) 5 steps and RunFor(2) 200; 0.29 × 100 lands just under 29,
        // which truncation would cut to 28. Each step drains pending work before advancing the
        // virtual clock, and the final drain handles work due at the last tick.
        for (int step = 0; step < int(std::lround(seconds * 100)); ++step) {
            standin::events::RunUntilIdle();
            standin::Clock::Advance(0.01);
        }
        standin::events::RunUntilIdle();
    }
    std::vector<std::string> Presses()
    {
        std::vector<std::string> presses;
        // A press the host did not run is marked " refused".
        for (const auto& press : standin::ax::Presses())
            presses.push_back(press.path + (press.run ? "" : " refused"));
        return presses;
    }
    std::vector<std::string> EventsSince(std::size_t first)
    {
        std::vector<std::string> events;
        const auto& log = host::ActionLog();
        for (std::size_t i = first; i < log.size(); ++i) {
            const UInt32 id = log[i].event;
            // The event ID is printed most significant byte first, so 'slct' reads "slct".
            const char code[] {char(id >> 24), char(id >> 16), char(id >> 8), char(id), '\0'};
            events.push_back(std::string(code) + " " + log[i].descriptor);
        }
        return events;
    }

    trelvo::test::TempEnvironment env;
    suitehost::testing::InProcessImageEditor editor;
    // A singleton shared by every test; this is why TearDown cancels its timed work and waiting
    // state.
    trl::PSUIBoss& boss = trl::PSUIBoss::Instance();
    const int port = runtime_test::FreePort();
    std::unique_ptr<PISocketServer> server;
    int fd = -1;
};

TEST_F(CommandsTest, MenuToolAndActionRequestsAnswerAndAct)
{
    // Each case runs on the same connection and is judged on its reply, the items pressed, and the
    // four-character code of the last action event it caused.
    struct Case {
        const char* request;
        const char* reply;
        std::vector<std::string> presses;
        const char* event; // the last action event's code, or "" for none
    };
    // A key without '=' or with nothing before it answers 2, while lowercase or unknown keys
    // answer 0 and do nothing. ASCII titles such as "90 CW" press the item with the degree sign.
    // An empty tool or a missing set answers 2, and an unknown item or action answers 4.
    const std::vector<Case> cases {
        {"Menu", "PIResult=2", {}, ""},
        {"=Menu", "PIResult=2", {}, ""},
        {"menu=^Image^Rotate Canvas^90 CW", "PIResult=0", {}, ""},
        {"Unknown=1", "PIResult=0", {}, ""},
        {"Menu=^Edit^Transform^Rotate 180", "PIResult=0", {"^Edit^Transform^Rotate 180°"}, ""},
        {"Menu=^Edit^Transform^Rotate 90 CW", "PIResult=0", {"^Edit^Transform^Rotate 90° CW"}, ""},
        {"Menu=^Edit^Transform^Rotate 90 CCW", "PIResult=0", {"^Edit^Transform^Rotate 90° CCW"}, ""},
        {"Menu=^Image^Rotate Canvas^180", "PIResult=0", {"^Image^Rotate Canvas^180°"}, ""},
        {"Menu=^Image^Rotate Canvas^90 CW", "PIResult=0", {"^Image^Rotate Canvas^90° CW"}, ""},
        {"Menu=^Image^Rotate Canvas^90 CCW", "PIResult=0", {"^Image^Rotate Canvas^90° CCW"}, ""},
        // The core sends UTF-8: a title outside ASCII names the item as it is.
        {"Menu=^Image^Rotate Canvas^90° CW", "PIResult=0", {"^Image^Rotate Canvas^90° CW"}, ""},
        {"Menu=^Image^No Such Item", "PIResult=4", {}, ""},
        {"Tool=eraserTool", "PIResult=0", {}, "slct"},
        {"Tool=noSuchTool", "PIResult=4", {}, "slct"},
        {"Tool=", "PIResult=2", {}, ""},
        {"Action=Default Actions,Vignette", "PIResult=0", {}, "Ply "},
        {"Action=Vignette", "PIResult=2", {}, ""},
        {"Action=,Vignette", "PIResult=2", {}, ""},
        {"Action=Default Actions,Missing", "PIResult=4", {}, "Ply "},
    };
    // Presses are cleared and the log length noted per case, so a case is judged only on what it
    // caused.
    for (const Case& c : cases) {
        standin::ax::ClearPresses();
        const std::size_t before = host::ActionLog().size();
        EXPECT_EQ(Send(c.request), c.reply) << c.request;
        EXPECT_EQ(Presses(), c.presses) << c.request;
        const auto events = EventsSince(before);
        EXPECT_EQ(events.empty() ? "" : events.back().substr(0, 4), c.event) << c.request;
    }
    // 'noSuchTool' did not replace the class set by 'eraserTool'; the only alert comes from the
    // missing action.
    EXPECT_EQ(host::CurrentToolClass(), DescriptorClassID('ErTl'));
    EXPECT_EQ(host::Alerts().size(), 1u); // the action that failed
}

TEST_F(CommandsTest, AToolRequestRecognisesTheNewBar)
{
    // SetUp left the bar at 1; each tool request moves the boss's toolbar id to the tool's bar, 27
    // for moveTool and 2 for the clone stamp.
    ASSERT_EQ(boss.GetToolbarID(), 1);
    EXPECT_EQ(Send("Tool=moveTool"), "PIResult=0");
    EXPECT_EQ(selectedToolClass, DescriptorClassID('MvTl'));
    EXPECT_EQ(boss.GetToolbarID(), 27);
    EXPECT_EQ(Send("Tool=cloneStampTool"), "PIResult=0");
    EXPECT_EQ(boss.GetToolbarID(), 2);
}

TEST_F(CommandsTest, CloseItemsShowTheMenuBarFirstAndLeaveItVisible)
{
    // Each close item is sent with the bar hidden. After 2 s of virtual time the bar must be
    // visible, and its history must hold exactly one change, shown.
    for (const char* item : {"^File^Close", "^File^Close All", "^File^Close and Go To Bridge..."}) {
        HideMenuBar();
        standin::toolkit::ClearMenuBarHistory();
        standin::ax::ClearPresses();
        EXPECT_EQ(Send(std::string("Menu=") + item), "PIResult=0");
        EXPECT_EQ(Presses(), std::vector<std::string> {item});
        RunFor(2);
        EXPECT_TRUE(IsMenuBarVisible()) << item;
        EXPECT_EQ(standin::toolkit::MenuBarHistory(),
            std::vector<standin::toolkit::MenuBarChange> {standin::toolkit::MenuBarChange::shown}) << item;
    }
    // Other items show a hidden bar only while they are pressed.
    HideMenuBar();
    standin::toolkit::ClearMenuBarHistory();
    EXPECT_EQ(Send("Menu=^Image^Rotate Canvas^180"), "PIResult=0");
    RunFor(2);
    EXPECT_FALSE(IsMenuBarVisible());
}

TEST_F(CommandsTest, ABusyHostRefusesOrDropsEveryKind)
{
    // An open dialog makes the host busy. Menu, tool, action and begin requests answer 1; change
    // and end answer 0 but are dropped: no press, event, pending value or feedback update even
    // after 0.5 s.
    host::OpenDialog();
    const std::size_t before = host::ActionLog().size();
    for (const char* request : {"Menu=^Image^Rotate Canvas^180", "Tool=eraserTool", "Action=Default Actions,Vignette",
             "DynamicBegin=paintbrushTool,masterDiameter,px"})
        EXPECT_EQ(Send(request), "PIResult=1") << request;
    EXPECT_EQ(Send("DynamicChange=40"), "PIResult=0");
    EXPECT_EQ(Send("DynamicEnd=Abort"), "PIResult=0");
    RunFor(0.5);
    EXPECT_TRUE(Presses().empty());
    EXPECT_EQ(EventsSince(before), std::vector<std::string> {});
    EXPECT_EQ(dynChangeCounter, 0);
    EXPECT_EQ(gFeedbackUpdates, 0);
    host::CloseDialog();
}

TEST_F(CommandsTest, ASecondActionWhileOnePlaysIsBusy)
{
    // Two connections send the same 1.0-long action before either reply is read; which one is
    // served first is not fixed, so the sorted replies must be one 0 and one busy 1.
    host::AddAction("Default Actions", "Slow", 1.0);
    const int first = runtime_test::RawConnect(port);
    const int second = runtime_test::RawConnect(port);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    const std::string request = "Action=Default Actions,Slow";
    ASSERT_EQ(write(first, request.data(), request.size()), ssize_t(request.size()));
    ASSERT_EQ(write(second, request.data(), request.size()), ssize_t(request.size()));
    std::vector<std::string> replies {Reply(first), Reply(second)};
    std::sort(replies.begin(), replies.end());
    EXPECT_EQ(replies, (std::vector<std::string> {"PIResult=0", "PIResult=1"}));
    close(first);
    close(second);
}

class StreamTest : public CommandsTest {
protected:
    void SetUp() override
    {
        CommandsTest::SetUp();
        // Writes a port preference for 5539 that names eventServer's port; the stream tests then
        // read what the core was sent from `core`.
        runtime_test::WritePortPreference(env, "com.karvesta.trelvo.orbimenuhelper", 5539, eventServer.port());
        // Gives the clipboard known text so tests can check it is restored after the panel read.
        standin::pasteboard::FillClipboardWithText("user text");
    }
    // What the core's event server received, served by this loop meanwhile (the sender closes its
    // connection when the greeting comes).
    std::vector<std::string> CoreMessages(std::size_t count, double seconds = 5)
    {
        // The event server is served on this thread, so the loop is pumped until `count` messages
        // arrived or the real-time limit passed.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (core.Messages().size() < count && std::chrono::steady_clock::now() < giveUp)
            standin::events::RunOnePass(0.01);
        return core.Messages();
    }
    // A stream on the brush diameter, begun from `diameter` and past its panel read.
    void BeginOnTheDiameter(double diameter)
    {
        // The host's diameter is set first so the begin reads it as the value to restore; 1.0 s
        // lets the panel read finish.
        PlayeventDynamicSetProperty("masterDiameter", '#Pxl', diameter);
        ASSERT_EQ(Send("DynamicBegin=paintbrushTool,masterDiameter,px"), "PIResult=0");
        RunFor(1.0);
    }
    runtime_test::RecordingDispatcher core;
    runtime_test::EventServer eventServer {core};
};

TEST_F(StreamTest, BeginSelectsTheToolAndSendsThePanelsValueToTheCore)
{
    // Begin selects the tool at the host and stores tool, property and unit ("px" becomes '#Pxl')
    // in the stream globals; after the panel read the core gets one initial-value message.
    ASSERT_EQ(Send("DynamicBegin=cloneStampTool,masterDiameter,px"), "PIResult=0");
    EXPECT_EQ(host::CurrentToolClass(), DescriptorClassID('ClTl'));
    EXPECT_STREQ(dynChangeTool, "cloneStampTool");
    EXPECT_STREQ(dynChangeProperty, "masterDiameter");
    EXPECT_EQ(dynChangeUnit, DescriptorUnitID('#Pxl'));
    RunFor(1.0);
    EXPECT_EQ(CoreMessages(1), std::vector<std::string> {"<set_initial_value>13</set_initial_value>"});
    // The user's clipboard is back.
    const auto items = standin::pasteboard::ClipboardItems();
    // Restored means exactly one item whose first flavor holds the text SetUp placed there.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(std::string(items[0].flavors[0].data.begin(), items[0].flavors[0].data.end()), "user text");
}

TEST_F(StreamTest, ABeginDuringAnOptionsBarWriteLetsTheWriteFinish)
{
    // The value window shows the opacity it is typing into the bar when the core begins a stream,
    // at every step of the write.
    std::size_t messages = 0;
    // For after = 0, 0.1, 0.2, 0.3 the opacity written is 95, 94, 93 and 92. Each begin arrives
    // that far into the write while the boss is still busy, and the host must still end up with
    // the full value.
    for (const double after : {0.0, 0.1, 0.2, 0.3}) {
        const int written = 95 - int(after * 10);
        boss.SetUpanValue(1, std::to_string(written).c_str());
        RunFor(after);
        ASSERT_TRUE(boss.IsPSUIBossBusy()) << after;
        ASSERT_EQ(Send("DynamicBegin=paintbrushTool,masterDiameter,px"), "PIResult=0");
        RunFor(1.0);
        EXPECT_EQ(host::Options().at("paintbrushTool.opacity"), written) << after;
        // The stream's own read still happens.
        EXPECT_EQ(CoreMessages(++messages).size(), messages) << after;
    }
}

TEST_F(StreamTest, UnitNamesSelectTheHostsUnitsAndAnUnknownOneKeepsThePrevious)
{
    // The order matters: "furlong" and "" are unknown and keep '#Pnt', which "pt" set just before.
    const std::pair<const char*, DescriptorUnitID> units[] {{"angle", '#Ang'}, {"distance", '#Rlt'},
        {"density", '#Rsl'}, {"none", '#Nne'}, {"percent", '#Prc'}, {"px", '#Pxl'}, {"mm", '#Mlm'}, {"pt", '#Pnt'},
        {"furlong", '#Pnt'}, {"", '#Pnt'}};
    for (const auto& [name, unit] : units) {
        EXPECT_EQ(Send(std::string("DynamicBegin=paintbrushTool,hardness,") + name), "PIResult=0") << name;
        EXPECT_EQ(dynChangeUnit, unit) << name;
        // The command and boss timers are stopped between begins so each starts without the
        // previous one's pending work.
        trl::TerminateCommands();
        boss.CancelTimedExec();
    }
}

TEST_F(StreamTest, TenQuickValuesApplyTheLastOnceAndWaitForTheHostsRedraw)
{
    // Ten values, 25 to 34, arrive while screen updates are held; all ten count as pending. After
    // 0.05 s only 34 is applied, with one 'setd' followed by reselecting the paintbrush.
    ASSERT_EQ(Send("DynamicBegin=paintbrushTool,masterDiameter,px"), "PIResult=0");
    RunFor(1.0);
    const std::size_t before = host::ActionLog().size();
    DisableScreenUpdates();
    for (int value = 25; value < 35; ++value)
        ASSERT_EQ(Send("DynamicChange=" + std::to_string(value)), "PIResult=0");
    EXPECT_EQ(dynChangeCounter, 10);
    RunFor(0.05);
    EXPECT_EQ(EventsSince(before),
        (std::vector<std::string> {"setd {null=ref[enum Brsh Ordn Trgt]; T   =obj Brsh {masterDiameter=#Pxl 34}}",
            "slct {null=ref[class PbTl]}"}));
    EXPECT_EQ(host::Brush().at("masterDiameter").value, 34);
    // Screen updates are held, so the host has not redrawn: the next value waits.
    ASSERT_EQ(Send("DynamicChange=50"), "PIResult=0");
    RunFor(0.5);
    EXPECT_EQ(host::Brush().at("masterDiameter").value, 34);
    EnableScreenUpdates();
    RunFor(0.1);
    EXPECT_EQ(host::Brush().at("masterDiameter").value, 50);
    EXPECT_EQ(dynChangeCounter, 0);
}

TEST_F(StreamTest, ChangeTakesTextAsTheCLibraryReadsIt)
{
    ASSERT_EQ(Send("DynamicBegin=paintbrushTool,hardness,percent"), "PIResult=0");
    RunFor(1.0);
    // Text is read as a leading number: "abc" gives 0, "42.5" gives 42.5, "7x" gives 7.
    for (const auto& [text, value] : std::vector<std::pair<const char*, double>> {{"abc", 0}, {"42.5", 42.5}, {"7x", 7}}) {
        ASSERT_EQ(Send(std::string("DynamicChange=") + text), "PIResult=0");
        RunFor(0.1);
        EXPECT_EQ(dynChangeVal, value) << text;
        EXPECT_EQ(host::Brush().at("hardness").value, value) << text;
    }
}

using HostileLocalStream = StreamTest;

TEST_F(HostileLocalStream, ANumberThatIsNotFiniteIsRefusedAndChangesNothing)
{
    BeginOnTheDiameter(25);
    ASSERT_EQ(Send("DynamicChange=40"), "PIResult=0");
    RunFor(0.1);
    // "1e999" overflows to infinity, so it is refused like the NaN and infinity spellings; each
    // answers 2 and leaves 40 in place.
    for (const char* text : {"nan", "-NaN", "nan(1)", "inf", "-infinity", "1e999"}) {
        EXPECT_EQ(Send(std::string("DynamicChange=") + text), "PIResult=2") << text;
        RunFor(0.1);
        EXPECT_EQ(dynChangeVal, 40) << text;
        EXPECT_EQ(host::Brush().at("masterDiameter").value, 40) << text;
    }
    EXPECT_EQ(dynChangeCounter, 0);
}

TEST_F(StreamTest, EndSelectsTheToolAgainAndAbortRestoresTheValueReadAtTheBeginning)
{
    BeginOnTheDiameter(25);
    ASSERT_EQ(Send("DynamicChange=80"), "PIResult=0");
    RunFor(0.1);
    EXPECT_EQ(host::Brush().at("masterDiameter").value, 80);
    // The user switches tools mid-stream. Abort restores the 25 read at begin, selects the
    // paintbrush again and moves the bar back to 1. The boss notes the toolbar edit, and the
    // feedback is re-read once.
    ASSERT_TRUE(host::UserSelectsTool("moveTool"));
    const std::size_t before = host::ActionLog().size();
    ASSERT_EQ(Send("DynamicEnd=Abort"), "PIResult=0");
    EXPECT_EQ(host::Brush().at("masterDiameter").value, 25);
    EXPECT_EQ(EventsSince(before).back(), "slct {null=ref[class PbTl]}");
    EXPECT_EQ(boss.GetToolbarID(), 1);
    EXPECT_TRUE(boss.ToolbarWasEdited());
    EXPECT_EQ(gFeedbackUpdates, 1);
    // Without "Abort" the value stays.
    ASSERT_EQ(Send("DynamicChange=60"), "PIResult=0");
    RunFor(0.1);
    // Done keeps the last value, 60, and re-reads the feedback a second time.
    ASSERT_EQ(Send("DynamicEnd=Done"), "PIResult=0");
    EXPECT_EQ(host::Brush().at("masterDiameter").value, 60);
    EXPECT_EQ(gFeedbackUpdates, 2);
}

TEST_F(StreamTest, AnAbortRightAfterAValueIsNotUndoneByItsDrawTimer)
{
    BeginOnTheDiameter(25);
    ASSERT_EQ(Send("DynamicChange=80"), "PIResult=0");
    // Only 0.02 s pass, so the draw for 80 is still pending when Abort arrives; 0.5 s later the
    // diameter must still be 25 and nothing pending.
    RunFor(0.02);
    ASSERT_EQ(Send("DynamicEnd=Abort"), "PIResult=0");
    RunFor(0.5);
    EXPECT_EQ(host::Brush().at("masterDiameter").value, 25);
    EXPECT_EQ(dynChangeCounter, 0);
    // The next stream's values are drawn again.
    ASSERT_EQ(Send("DynamicBegin=paintbrushTool,masterDiameter,px"), "PIResult=0");
    RunFor(1.0);
    ASSERT_EQ(Send("DynamicChange=40"), "PIResult=0");
    RunFor(0.1);
    EXPECT_EQ(host::Brush().at("masterDiameter").value, 40);
}

TEST_F(StreamTest, AFailedPanelReadSendsNothing)
{
    testing::internal::CaptureStderr();
    // The user's clipboard cannot be saved, so the panel is not read.
    standin::pasteboard::FailFlavorDataCopies(badPasteboardSyncErr);
    ASSERT_EQ(Send("DynamicBegin=paintbrushTool,masterDiameter,px"), "PIResult=0");
    standin::pasteboard::FailFlavorDataCopies(noErr);
    RunFor(2.0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("the brush panel gave no value; nothing sent"), std::string::npos) << err;
    EXPECT_EQ(CoreMessages(1, 0.5), std::vector<std::string> {});
}

TEST_F(StreamTest, NamesLongerThanTheBuffersAreNotDecodable)
{
    ASSERT_EQ(Send("DynamicBegin=paintbrushTool,hardness,percent"), "PIResult=0");
    const std::size_t before = host::ActionLog().size();
    // A 300-character tool and a 256-character property are refused with 2. The earlier stream's
    // tool, property and unit stay, and nothing is logged; the 255-character tool that follows is
    // accepted.
    EXPECT_EQ(Send("DynamicBegin=" + std::string(300, 't') + ",masterDiameter,px"), "PIResult=2");
    EXPECT_EQ(Send("DynamicBegin=paintbrushTool," + std::string(256, 'p') + ",px"), "PIResult=2");
    EXPECT_STREQ(dynChangeTool, "paintbrushTool");
    EXPECT_STREQ(dynChangeProperty, "hardness");
    EXPECT_EQ(dynChangeUnit, DescriptorUnitID('#Prc'));
    EXPECT_EQ(EventsSince(before), std::vector<std::string> {});
    // 255 characters still fit.
    EXPECT_EQ(Send("DynamicBegin=" + std::string(255, 't') + ",hardness,percent"), "PIResult=0");
    EXPECT_EQ(std::strlen(dynChangeTool), 255u);
}

TEST_F(StreamTest, ShutDownRemovesTheArmedTimers)
{
    // Begin and change are sent without running the loop, so their timers are still armed; after
    // terminate and cancel, 2 s pass with no event and no core message.
    ASSERT_EQ(Send("DynamicBegin=paintbrushTool,masterDiameter,px"), "PIResult=0");
    ASSERT_EQ(Send("DynamicChange=99"), "PIResult=0");
    const std::size_t before = host::ActionLog().size();
    trl::TerminateCommands();
    boss.CancelTimedExec();
    RunFor(2.0);
    EXPECT_EQ(EventsSince(before), std::vector<std::string> {});
    EXPECT_EQ(CoreMessages(1, 0.5), std::vector<std::string> {});
}

TEST_F(CommandsTest, AClientOfAnotherUserIsRefused)
{
    std::string why;
    // The port is copied so the worker's lambdas capture a value, not the fixture.
    const int p = port;
    // The child's connection is served by this thread's loop meanwhile.
    auto child = std::async(std::launch::async, [p, &why] {
        // The child answers 2 when connect fails, 3 when the write fails, 0 when RawReadToEnd
        // returns 0, and 1 otherwise.
        return runtime_test::RunAsOtherUser([p] {
            const int socket = runtime_test::RawConnect(p);
            if (socket < 0)
                return 2;
            const char request[] = "Tool=eraserTool";
            if (write(socket, request, sizeof request - 1) < 0)
                return 3;
            return runtime_test::RawReadToEnd(socket) == 0 ? 0 : 1;
        }, why);
    });
    // The server is served on this thread, so the loop is pumped while the child runs, for at most
    // 15 s of real time.
    const auto giveUp = std::chrono::steady_clock::now() + 15s;
    while (child.wait_for(0s) != std::future_status::ready && std::chrono::steady_clock::now() < giveUp)
        standin::events::RunOnePass(0.01);
    ASSERT_EQ(child.wait_for(0s), std::future_status::ready) << "watchdog: the child did not finish";
    const auto status = child.get();
    // An empty result means RunAsOtherUser could not run the child; the test is skipped with its
    // reason.
    if (!status)
        GTEST_SKIP() << why;
    // Closed unread: the end of the stream without a reply, and the tool unchanged.
    EXPECT_EQ(*status, 0);
    // The paintbrush from SetUp is still selected, so the refused request changed nothing.
    EXPECT_EQ(host::CurrentToolClass(), DescriptorClassID('PbTl'));
}

}
