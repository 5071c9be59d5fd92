// The core's command client against the real plug-in bundle in the page-layout host: a value
// session on a selected rectangle, whose initial value reaches the core's event server (as the
// dispatcher receives it), and a menu command performed by the host.

#include "CommandClient.h"
#include "page_layout_host/host_process.h"
#include "support/runtime_support.h"
#include "testsupport/temp_environment.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

using page_layout_host::testing::HostProcess;

// The rectangle's bounds in the host's dump.
std::string Bounds(const std::string& state, const std::string& item)
{
    std::smatch match;
    // Matches one line of the form item, id, graphic, and then bounds with a comma list; the id is
    // placed into the pattern unescaped.
    const std::regex line("item " + item + " graphic [^\\n]* bounds ([-0-9.,]+)");
    return std::regex_search(state, match, line) ? match[1].str() : std::string("none");
}

std::string Reply(const page_layout_host::CommandReply& reply, const std::string& prefix)
{
    // A reply starting with the prefix loses the prefix and its last character, so "item 42"
    // followed by one more character gives "42"; any other reply gives an empty string.
    return reply.text.rfind(prefix, 0) == 0 ? reply.text.substr(prefix.size(), reply.text.size() - prefix.size() - 1)
                                            : std::string();
}

TEST(CoreEndToEnd, AValueSessionAndAMenuCommandFromTheCoresClient)
{
    trelvo::test::TempEnvironment env;
    runtime_test::TraceLog trace { env.root() / "Trelvoorbimenu.log" };
    runtime_test::RecordingDispatcher core;
    runtime_test::EventServer events(core, 5539);
    runtime_test::WritePortPreference(env, "com.karvesta.trelvo.InDesign", 5542, runtime_test::FreePort());
    HostProcess host({ "--plugin", TRELVO_INDESIGN_BUNDLE });

    const std::string doc = Reply(host.Do("new"), "document ");
    const std::string spread = Reply(host.Do("spread " + doc + " -612 -396 612 396 1000 0"), "spread ");
    ASSERT_TRUE(host.Do("page " + doc + " " + spread + " 388 -396 1000 396").done);
    // A 100 by 50 graphic at x=500, which the next check reads back as bounds 500,0,600,50.
    const std::string item = Reply(host.Do("item " + doc + " " + spread + " graphic 0 0 100 50 x=500 y=0"), "item ");
    ASSERT_FALSE(item.empty());
    ASSERT_TRUE(host.Do("select " + doc + " 1 " + item).done);
    EXPECT_EQ(Bounds(host.State(), item), "500,0,600,50");

    qvx::CommandClient client;
    EXPECT_EQ(client.SendMenuCommand("InDesign", "DynamicBegin=0,0"), 0);
    const auto messages = core.WaitFor(1);
    ASSERT_EQ(messages.size(), 1u);
    // 550 lies midway between the rectangle's edges at 500 and 600.
    EXPECT_EQ(messages[0], "<set_initial_value>550.000000</set_initial_value>");
    EXPECT_EQ(client.SendMenuCommand("InDesign", "DynamicChange=600"), 0);
    EXPECT_EQ(client.SendMenuCommand("InDesign", "DynamicChange=650"), 0);
    EXPECT_EQ(client.SendMenuCommand("InDesign", "DynamicEnd="), 0);
    // The last change, 650, is the new midpoint: the edges move to 600 and 700.
    EXPECT_EQ(Bounds(host.State(), item), "600,0,700,50");

    // The command id goes out in decimal, and the host records it in hex.
    EXPECT_EQ(client.SendMenuCommand("InDesign", ("Menu=" + std::to_string(0x7F222) + "^Edit^Copy").c_str()), 0);
    EXPECT_NE(host.State().find("performed 0x7F222\n"), std::string::npos);
    EXPECT_TRUE(trace.Has(60, "CommandClient::msg sent=DynamicBegin=0,0"));
    EXPECT_EQ(host.Quit(), 0);
}

}
