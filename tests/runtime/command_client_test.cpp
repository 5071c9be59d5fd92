// The command client against the stand-in command server, a separate process, on ports set by
// the plug-ins' port preferences in a temporary HOME.

#include "CommandClient.h"
#include "command_server/command_server_process.h"
#include "support/runtime_support.h"

#include <standin/loop.h>
#include <standin/notification.h>

#include <gtest/gtest.h>

#include <climits>

namespace {

using command_server::testing::CommandServerProcess;
using namespace runtime_test;

class CommandClientTest : public ::testing::Test {
protected:
    // Each test starts with an empty record of shown alerts.
    void SetUp() override { standin::notification::Reset(); }
    void TearDown() override
    {
        standin::notification::DismissAll();
        // One zero-length pass lets the dismissals be handled before the record is reset.
        standin::RunLoop::Main().RunOnce(0);
        standin::notification::Reset();
    }

    // A server registered as `name`, on the port `appId`'s preference names.
    std::unique_ptr<CommandServerProcess> StartServer(const std::string& name, const std::string& appId, int defaultPort)
    {
        const int port = FreePort();
        WritePortPreference(env, appId, defaultPort, port);
        return std::make_unique<CommandServerProcess>(name, port);
    }

    trelvo::test::TempEnvironment env;
    // The trace is read from the log file under the temporary root.
    TraceLog trace { env.root() / "Trelvoorbimenu.log" };
    qvx::CommandClient client;
};

}

TEST_F(CommandClientTest, TheCommandTextIsSentUnchangedAndTraced)
{
    auto photoshop = StartServer("Adobe Photoshop CS2", "com.karvesta.trelvo.psplugin", 5540);
    // Holds multi-byte UTF-8 text, so the check covers bytes beyond ASCII arriving unchanged.
    const std::string menu = "Menu=Filter>Blur>Gau\xc3\x9f Blur\xe2\x80\xa6";
    const std::string begin = "DynamicBegin=Brush,Size,px";
    EXPECT_EQ(client.SendMenuCommand("Photoshop", menu.c_str()), 0);
    EXPECT_EQ(client.SendMenuCommand("Photoshop", begin.c_str()), 0);
    EXPECT_EQ(photoshop->Requests(), (std::vector<std::string> { menu, begin }));
    EXPECT_TRUE(trace.Has(60, "CommandClient::SendMenuCommand rec'd: "));
    EXPECT_TRUE(trace.Has(60, "CommandClient::msg sent=" + begin));
    // A null target or a null command returns -1 without sending, and the trace shows NULL. The
    // request count staying at 2 confirms that nothing was sent.
    EXPECT_EQ(client.SendMenuCommand(nullptr, "Menu=x"), -1);
    EXPECT_EQ(client.SendMenuCommand("Photoshop", nullptr), -1);
    EXPECT_TRUE(trace.Has(60, "CommandClient::SendMenuCommand rec'd: NULL"));
    EXPECT_EQ(photoshop->Requests().size(), 2u);
}

TEST_F(CommandClientTest, TheReplyGivesTheResult)
{
    auto illustrator = StartServer("Adobe Illustrator CS2", "com.karvesta.trelvo.ilplugin", 5541);
    struct Row {
        // The first word tells the server how to answer the request that follows.
        std::vector<std::string> script; // a control command; its second word is the request
        int expected;
    };
    // PIResult is read as an integer. An empty value gives 0, leading blanks and trailing words
    // are accepted, and out-of-range values clamp to INT_MAX or INT_MIN. No PIResult line, a
    // closed connection or no reply give kCommandFailed.
    const std::vector<Row> rows = {
        { { "answer", "Tool=one", "PIResult=1" }, 1 },
        { { "answer", "Tool=minus", "PIResult=-1" }, -1 },
        { { "answer", "Tool=bare", "PIResult=" }, 0 },
        { { "answer", "Tool=blank", "PIResult=  7 tools" }, 7 },
        { { "answer", "Tool=late", "PIResult=3", "300" }, 3 },
        { { "answer", "Tool=huge", "PIResult=99999999999" }, INT_MAX },
        { { "answer", "Tool=tiny", "PIResult=-99999999999" }, INT_MIN },
        { { "answer", "Tool=plain", "done" }, qvx::kCommandFailed },
        { { "close", "Tool=closed" }, qvx::kCommandFailed },
        { { "never", "Tool=silent" }, qvx::kCommandFailed },
    };
    // All scripts are queued first; the server applies them in order, one per request.
    for (const Row& row : rows)
        illustrator->Control(row.script);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.script[1]);
        EXPECT_EQ(client.SendMenuCommand("Illustrator", row.script[1].c_str()), row.expected);
    }
    EXPECT_EQ(illustrator->Requests().size(), rows.size());
    // Failed or missing replies show no alert; only a refused connection does.
    EXPECT_TRUE(standin::notification::ShownAlerts().empty());
}

TEST_F(CommandClientTest, EachTargetGoesToItsOwnPort)
{
    auto photoshop = StartServer("Adobe Photoshop CS2", "com.karvesta.trelvo.psplugin", 5540);
    auto elements = StartServer("Adobe Photoshop Elements", "com.karvesta.trelvo.pseplugin", 5544);
    auto illustrator = StartServer("Adobe Illustrator CS2", "com.karvesta.trelvo.ilplugin", 5541);
    auto indesign = StartServer("Adobe InDesign CS2", "com.karvesta.trelvo.InDesign", 5542);
    // Each target name selects its own preference, and matching is case-sensitive: "photoshop"
    // fails, as does a name with no port entry.
    EXPECT_EQ(client.SendMenuCommand("Photoshop Elements", "Menu=e"), 0);
    EXPECT_EQ(client.SendMenuCommand("InDesign", "Menu=d"), 0);
    EXPECT_EQ(client.SendMenuCommand("Illustrator", "Menu=i"), 0);
    EXPECT_EQ(client.SendMenuCommand("photoshop", "Menu=case"), qvx::kCommandFailed);
    EXPECT_EQ(client.SendMenuCommand("Finder", "Menu=f"), qvx::kCommandFailed);
    EXPECT_EQ(client.SendMenuCommand("Photoshop", "Menu=p"), 0);
    // A system command without any character of "iTunesCmd" follows the previous request.
    EXPECT_EQ(client.SendMenuCommand("_System_", "Play=0"), 0);
    EXPECT_EQ(photoshop->Requests(), (std::vector<std::string> { "Menu=p", "Play=0" }));
    EXPECT_EQ(elements->Requests(), std::vector<std::string> { "Menu=e" });
    EXPECT_EQ(illustrator->Requests(), std::vector<std::string> { "Menu=i" });
    EXPECT_EQ(indesign->Requests(), std::vector<std::string> { "Menu=d" });
}

TEST_F(CommandClientTest, ASystemCommandWithoutAPortGoesNowhere)
{
    EXPECT_EQ(client.SendMenuCommand("_System_", "Play=0"), qvx::kCommandFailed);
    // No earlier request chose a port, so port() stays -1.
    EXPECT_EQ(client.port(), -1);
    EXPECT_TRUE(standin::notification::ShownAlerts().empty());
}

TEST_F(CommandClientTest, NobodyListeningShowsTheAlertOnceAndFails)
{
    // A free port that nobody listens on.
    WritePortPreference(env, "com.karvesta.trelvo.ilplugin", 5541, FreePort());
    testing::internal::CaptureStderr();
    EXPECT_EQ(client.SendMenuCommand("Illustrator", "Menu=i"), qvx::kCommandFailed);
    EXPECT_EQ(client.SendMenuCommand("Illustrator", "Menu=i"), qvx::kCommandFailed);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("Trelvo: ["), std::string::npos) << errors;
    EXPECT_NE(errors.find("] SocketException: connect: Connection refused\n"), std::string::npos) << errors;
    const auto alerts = standin::notification::ShownAlerts();
    // Two refused requests show the alert only once.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].text, "The Trelvo plugin is not properly installed.");
}

TEST_F(CommandClientTest, AListenerOfAnotherUserCountsAsNobodyListening)
{
    const int port = FreePort();
    WritePortPreference(env, "com.karvesta.trelvo.psplugin", 5540, port);
    std::string why;
    int answer = 0;
    // Returns empty when the test cannot run as another user, and the test is then skipped with
    // the reason.
    const auto got = BytesReachingAnotherUsersListener(
        port, [&] { answer = client.SendMenuCommand("Photoshop", "Menu=secret"); }, why);
    if (!got)
        GTEST_SKIP() << why;
    EXPECT_EQ(*got, 0); // the request never reached the other user
    EXPECT_EQ(answer, qvx::kCommandFailed);
    EXPECT_EQ(standin::notification::ShownAlerts().size(), 1u);
}
