// The real plug-in bundle in the page-layout host: the core's commands over a loopback connection
// to the plug-in's port, and the host-facing actions, dialog and scripting driven with 'PLdo' and
// read back from 'PLst'.

#include "page_layout_host/host_process.h"
#include "support/runtime_support.h"
#include "testsupport/temp_environment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using page_layout_host::testing::HostProcess;

// The built plug-in bundle, passed to the host process as its --plugin argument.
const fs::path kBundle = TRELVO_INDESIGN_BUNDLE;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// True when some line is one of the plug-in's log lines, starting with "Trelvo: [", and ends with
// `end`; whatever lies in the brackets between is not compared.
bool HasLine(const std::vector<std::string>& lines, const std::string& end)
{
    for (const auto& line : lines) {
        // rfind at position 0 only tests the prefix; the size check keeps the subtraction for
        // compare from wrapping on a line shorter than `end`.
        if (line.rfind("Trelvo: [", 0) == 0 && line.size() >= end.size()
            && line.compare(line.size() - end.size(), end.size(), end) == 0)
            return true;
    }
    return false;
}

// Each test gets a temporary environment, a free port written into the plug-in's preferences and a
// host process that loads the bundle; the destructor quits the host unless the test already reset
// it.
class PlugInInHost : public ::testing::Test {
protected:
    PlugInInHost()
    {
        // The port preference is written before the host process is made, so it is already there
        // when the bundle is loaded.
        runtime_test::WritePortPreference(env, "com.karvesta.trelvo.InDesign", 5542, port);
        host = std::make_unique<HostProcess>(std::vector<std::string> { "--plugin", kBundle.string() });
    }
    ~PlugInInHost() override
    {
        if (host)
            host->Quit();
    }

    std::string Send(const std::string& request) { return runtime_test::RawRequest(port, request); }
    // An ASSERT inside a helper returns only from the helper on failure; the message names the
    // host line that was not done.
    void Do(const std::string& line) { ASSERT_TRUE(host->Do(line).done) << line; }

    trelvo::test::TempEnvironment env;
    // Members are initialised in declaration order, so env and port are ready before the
    // constructor body uses them, and host is made last.
    const int port = runtime_test::FreePort();
    std::unique_ptr<HostProcess> host;
};

TEST_F(PlugInInHost, MenuCommandsAreCheckedAgainstTheHostsMenusAndPerformed)
{
    Do("new");
    // The host marks one action disabled and another late; the replies below depend on these two
    // settings.
    Do("action 0x7F220 disabled");
    Do("action 0x7F242 late");
    Do("mark");
    EXPECT_EQ(Send("menu=" + std::to_string(0x7F222) + "^Edit^Copy"), "PIResult=0");
    // The key is written "menu" in the line before and "Menu" here; both forms are accepted with
    // code 0.
    EXPECT_EQ(Send("Menu=" + std::to_string(0x7F212) + "^File^Place\u2026"), "PIResult=0");
    // Code 3 answers the disabled action, and again later when the host has no action manager; the
    // unknown id 12345 gets 2.
    EXPECT_EQ(Send("Menu=" + std::to_string(0x7F220) + "^Edit^Undo"), "PIResult=3");
    EXPECT_EQ(Send("Menu=12345^Edit^Copy"), "PIResult=2");
    // The action marked late is still answered 0 and shows up among the performed actions.
    EXPECT_EQ(Send("Menu=" + std::to_string(0x7F242) + "^View^Fit Page in Window"), "PIResult=0");
    // The plug-in's own About item, through the action manager to its action component.
    EXPECT_EQ(Send("Menu=" + std::to_string(0xC2D00) + "^Help^About Trelvo..."), "PIResult=0");
    Do("actionmanager none");
    EXPECT_EQ(Send("Menu=" + std::to_string(0x7F222) + "^Edit^Copy"), "PIResult=3");

    const std::string state = host->State();
    // The four performed lines must appear together in this order, so none of the refused requests
    // was performed between them.
    EXPECT_TRUE(Has(state, "performed 0x7F222\nperformed 0x7F212\nperformed 0x7F242\nperformed 0xC2D00\n")) << state;
    EXPECT_TRUE(Has(state, "  0x7F0E1 13 \"0x7F222 -32768,-32768\"\n")) << state;
    EXPECT_TRUE(Has(state,
        "host alert modal \"Trelvo for InDesign 1.2.0: drive the layout with the Trelvo device.\" buttons \"OK\" default 1 "
        "answer 1\n"))
        << state;
    EXPECT_TRUE(Has(state, "press \"^Apple^\" run\n")) << state;

    std::vector<std::string> lines;
    // Quit returns the host's exit status and fills its output lines; resetting host keeps the
    // fixture's destructor from quitting a second time.
    EXPECT_EQ(host->Quit(&lines), 0);
    host.reset();
    EXPECT_TRUE(HasLine(lines, "Requested menu item doesn't seem to be enabled.")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(HasLine(lines, "Requested menu action doesn't seem to be valid.")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(HasLine(lines, "ActionManager is nil")) << ::testing::PrintToString(lines);
    // The command server went with the plug-in's shut-down.
    const int fd = runtime_test::RawConnect(port);
    // A negative descriptor means the port refuses connections; a descriptor that did open is
    // closed so nothing leaks.
    EXPECT_LT(fd, 0);
    if (fd >= 0)
        close(fd);
}

TEST_F(PlugInInHost, ToolAndSessionCommandsAnswerAsTheProtocolSays)
{
    // With three tools, index 2 is accepted, while 3 and -1 both lie outside and get code 4.
    Do("tools 3");
    EXPECT_EQ(Send("Tool=2"), "PIResult=0");
    EXPECT_EQ(Send("Tool=3"), "PIResult=4");
    EXPECT_EQ(Send("Tool=-1"), "PIResult=4");
    EXPECT_EQ(Send("DynamicBegin=5"), "PIResult=2");
    EXPECT_EQ(Send("DynamicEnd="), "PIResult=0");
    EXPECT_EQ(Send("Hello"), "PIResult=0");
    // The toolbox line shows the three tools with index 2 made active by the accepted request.
    EXPECT_TRUE(Has(host->State(), "toolbox 3 active 2\n"));
}

TEST_F(PlugInInHost, TheConfigureActionMakesTheDialogAndScriptsReachTheProvider)
{
    // Performed twice: the first makes the dialog, the second, with dialogs refused, is recorded
    // as refused; the state check below expects both lines in this order.
    Do("perform 0xC2D03");
    Do("dialogs refuse");
    Do("perform 0xC2D03");
    Do("script event eSpk pSed Hello there");
    Do("script get pRsp");
    Do("script set pRsp Hi");
    // This event carries no pSed parameter; the reply gives the result code in decimal.
    const auto reply = host->Do("script event eSpk");
    EXPECT_EQ(reply.text, "result " + std::to_string(0x2E06) + "\n");

    const std::string state = host->State();
    EXPECT_TRUE(Has(state, "dialog 0xC2D00 'VIEW' 250 enUS mode 1 created\ndialog 0xC2D00 'VIEW' 250 enUS mode 1 refused\n"))
        << state;
    EXPECT_TRUE(Has(state, "  \"Trelvo Favorites\" visible 1\n")) << state;
    EXPECT_TRUE(Has(state, "host alert information \"Hello there\" buttons \"OK\" default 1 answer 1\n")) << state;
    // Reading pRsp gives result 0 and a fixed response; setting it gives result 1 and an empty
    // response.
    EXPECT_TRUE(Has(state, "script get 'pRsp' result 0 response \"Hello back to you\"\n")) << state;
    EXPECT_TRUE(Has(state, "script set 'pRsp' result 1 response \"\"\n")) << state;
}

}
