// The media-player helper as a separate process on its fixed port 5543, with the stand-in script
// script interpreter and media player, reporting initial values to an event server on the fixed port 5539.

#include "media_player/control.h"
#include "support/runtime_support.h"
#include "trelvo_helper/child_process.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <memory>
#include <thread>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace runtime_test;
using trelvo_helper::testing::ChildProcess;

// These ports are fixed, so they are shared with anything else on the machine that uses them.
constexpr int kHelperPort = 5543;
constexpr int kEventServerPort = 5539;

class ITunesHelperTest : public ::testing::Test {
protected:
    void StartPlayer(int volume)
    {
        player = std::make_unique<ChildProcess>(
            std::vector<std::string> { MEDIA_PLAYER, "--volume", std::to_string(volume) });
        // The player counts as started only once its first output line is "ready".
        ASSERT_EQ(player->ReadLine(), "ready");
    }

    // The fixed ports are shared with every other test run on this machine: a busy one is waited for.
    void ServeEventPort()
    {
        // Building the EventServer is retried every 50 ms for up to 20 seconds, and any exception
        // is taken to mean the port is busy. After the deadline, FAIL() returns from this
        // function, so the test goes on with no event server.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            try {
                events = std::make_unique<EventServer>(core, kEventServerPort);
                return;
            } catch (const std::exception& error) {
                if (std::chrono::steady_clock::now() > giveUp)
                    FAIL() << "port 5539 stays busy: " << error.what();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    // Starts the helper, waiting for its port to be free; its start-up result line.
    std::string StartServingHelper()
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::string result = StartHelper();
        // A line containing "result: 0" means the helper could not serve. It is waited for and
        // started again until it serves or 20 seconds pass, and the last result line is returned
        // either way.
        while (result.find("result: 0") != std::string::npos && std::chrono::steady_clock::now() < giveUp) {
            helper->Wait(false);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            // Clearing the diagnostics leaves only the lines printed by the final attempt.
            diagnostics.clear();
            result = StartHelper();
        }
        return result;
    }

    // Starts the helper; its start-up result line (1 serving, 0 not).
    std::string StartHelper()
    {
        helper = std::make_unique<ChildProcess>(std::vector<std::string> { ITUNES_HELPER }, std::vector<std::string> {},
                                                true);
        // Every line the helper prints up to the startup line is kept in diagnostics. The text
        // after the first "] " on that line is returned, e.g. "iTunes Helper socket server startup
        // result: 1 (1 is ok)". If the output ends first, the result is "".
        for (auto line = helper->ReadLine(); line; line = helper->ReadLine()) {
            diagnostics += *line + "\n";
            if (line->find("socket server startup result") != std::string::npos)
                return line->substr(line->find("] ") + 2);
        }
        return "";
    }

    // Gives -1 when the player's volume cannot be read.
    SInt32 Volume() { return media_player::GetVolume(player->pid()).value_or(-1); }

    static std::string Reply(int code) { return "PIResult=" + std::to_string(code); }

    trelvo::test::TempEnvironment env;
    RecordingDispatcher core;
    std::unique_ptr<ChildProcess> player;
    std::unique_ptr<ChildProcess> helper;
    std::unique_ptr<EventServer> events;
    std::string diagnostics;
};

TEST_F(ITunesHelperTest, AnswersTheCommandTableAndReportsInitialValues)
{
    ServeEventPort();
    StartPlayer(40);
    ASSERT_EQ(StartServingHelper(), "iTunes Helper socket server startup result: 1 (1 is ok)");
    EXPECT_NE(diagnostics.find("Trelvo iTunes Helper: ["), std::string::npos);
    EXPECT_NE(diagnostics.find("] Starting up iTunes Helper socket server..."), std::string::npos);

    struct Case {
        std::string request;
        int answer;
        SInt32 volume;
        std::string reported = ""; // the value sent to the event server, if any
    };
    // Traced through the table: the volume commands step by 10 (40→50→40), and command names match
    // in any case. DynamicBegin with no number, or with one beyond int range, answers 2.
    // DynamicChange=70.5 sets 71, "abc" sets 0, and values outside int range or "nan" answer 2,
    // leaving the volume as it was.
    const Case cases[] = {
        { "Tool=iTunesCmdVolIncr", 0, 50 },
        { "tool=itunescmdvoldecr", 0, 40 },
        { "Tool=Brush", 0, 40 },
        { "Menu=File>Open", 0, 40 },
        { "Action=Set 1,Fade", 0, 40 },
        { "noequals", 0, 40 },
        { "dynamicbegin=x,0", 0, 40, "40.000000" },
        { "DynamicBegin=x", 2, 40 },
        { "DynamicBegin=x,99999999999", 2, 40 },
        { "DynamicBegin=x,3", 0, 40, "50.000000" },
        { "DynamicChange=70", 4, 40 },
        { "DynamicBegin=x,abc", 0, 40, "40.000000" }, // attribute 0
        { "DynamicChange=70.5", 0, 71 },
        { "DynamicChange=abc", 0, 0 },
        { "DynamicChange=30", 0, 30 },
        { "DynamicChange=3000000000", 2, 30 },
        { "DynamicChange=-2147483649", 2, 30 },
        { "DynamicChange=nan", 2, 30 },
        { "DynamicEnd=Abort", 0, 30 },
        { "DynamicEnd=", 0, 30 },
        { "DynamicChange=-2.5", 0, 0 }, // the player keeps its own bounds
        { "\xff\xfe=1", 0, 0 },
    };
    std::size_t reports = 0;
    for (const Case& c : cases) {
        // RawRequest uses a fresh connection for each request, and each case checks both the reply
        // and the player's volume afterwards.
        EXPECT_EQ(RawRequest(kHelperPort, c.request), Reply(c.answer)) << c.request;
        EXPECT_EQ(Volume(), c.volume) << c.request;
        if (!c.reported.empty()) {
            // reports is the running total of messages expected so far, and the newest one must be
            // this case's set_initial_value.
            const auto messages = core.WaitFor(++reports);
            ASSERT_EQ(messages.size(), reports) << c.request;
            EXPECT_EQ(messages.back(), "<set_initial_value>" + c.reported + "</set_initial_value>") << c.request;
        }
    }
    // After the last case, no message beyond those expected has arrived.
    EXPECT_EQ(core.Messages().size(), reports);
}

TEST_F(ITunesHelperTest, WithoutThePlayerAStepFailsAndTheReadGivesFifty)
{
    ServeEventPort();
    ASSERT_EQ(StartServingHelper(), "iTunes Helper socket server startup result: 1 (1 is ok)");
    const int fd = RawConnect(kHelperPort);
    // With no player, a volume step answers -1, DynamicBegin still answers 0 and reports 50, and
    // DynamicChange answers 4. All three requests share one connection.
    EXPECT_EQ(RawExchange(fd, "Tool=iTunesCmdVolIncr"), Reply(-1));
    EXPECT_EQ(RawExchange(fd, "DynamicBegin=Volume,0"), Reply(0));
    EXPECT_EQ(RawExchange(fd, "DynamicChange=10"), Reply(4));
    close(fd);
    EXPECT_EQ(core.WaitFor(1), std::vector<std::string> { "<set_initial_value>50.000000</set_initial_value>" });
}

TEST_F(ITunesHelperTest, AnInitialValueNobodyTakesAnswersFour)
{
    // Bound but not listening: every connection to 5539 is refused while the test runs.
    const int refusing = RawBind(kEventServerPort);
    StartPlayer(40);
    ASSERT_EQ(StartServingHelper(), "iTunes Helper socket server startup result: 1 (1 is ok)");
    if (refusing < 0)
        GTEST_SKIP() << "port 5539 is in use elsewhere";
    // When the initial value cannot reach the event server, DynamicBegin answers 4.
    EXPECT_EQ(RawRequest(kHelperPort, "DynamicBegin=x,0"), Reply(4));
    close(refusing);
}

TEST_F(ITunesHelperTest, ATakenPortEndsTheHelperAtOnce)
{
    // If this bind fails, the port is already held elsewhere, so the port is occupied in both
    // cases.
    const int taken = RawBind(kHelperPort); // taken by us, or by someone else already
    if (taken >= 0)
        listen(taken, 1);
    EXPECT_EQ(StartHelper(), "iTunes Helper socket server startup result: 0 (1 is ok)");
    EXPECT_NE(diagnostics.find("cannot listen on port 5543"), std::string::npos) << diagnostics;
    // Failing to listen is not an error exit: the helper ends with status 0.
    EXPECT_EQ(helper->Wait(false), 0);
    if (taken >= 0)
        close(taken);
}

TEST_F(ITunesHelperTest, TheQuitEventEndsItAndFreesThePort)
{
    ASSERT_EQ(StartServingHelper(), "iTunes Helper socket server startup result: 1 (1 is ok)");
    // QuitApplication is given the helper's name. It and the helper both end with 0, and
    // afterwards no connection to the helper port succeeds.
    ChildProcess quit({ QUIT_APPLICATION, "Trelvo iTunes Helper" });
    EXPECT_EQ(quit.Wait(false), 0);
    EXPECT_EQ(helper->Wait(false), 0);
    EXPECT_EQ(RawConnect(kHelperPort), -1);
}

}
