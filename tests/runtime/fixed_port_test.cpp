// The fixed ports: the event server's 5539, Photoshop's 5540 without an override and the system
// port 5543, which has none. These tests hold the ports' resource locks.

#include "CommandClient.h"
#include "DeviceEventClient.h"
#include "command_server/command_server_process.h"
#include "support/runtime_support.h"

#include <gtest/gtest.h>

namespace {

using command_server::testing::CommandServerProcess;
using namespace runtime_test;

// Photoshop and _System_ commands are sent interleaved. Each server gets only its own, in sending
// order, so routing one command to 5543 does not change where the next one goes.
TEST(FixedPorts, SystemCommandsGoTo5543AndLaterOnesFollowThem)
{
    trelvo::test::TempEnvironment env;
    CommandServerProcess photoshop("Adobe Photoshop CS2", 5540);
    CommandServerProcess system("iTunes Helper", 5543);
    qvx::CommandClient client;
    EXPECT_EQ(client.SendMenuCommand("Photoshop", "Menu=p"), 0);
    EXPECT_EQ(client.SendMenuCommand("_System_", "Tool=iTunesCmdVolIncr"), 0);
    EXPECT_EQ(client.SendMenuCommand("_System_", "Play=0"), 0);
    EXPECT_EQ(client.SendMenuCommand("Photoshop", "Menu=q"), 0);
    EXPECT_EQ(client.SendMenuCommand("_System_", "DynamicChange=5"), 0);
    EXPECT_EQ(client.SendMenuCommand("_System_", "DynamicEnd="), 0);
    EXPECT_EQ(photoshop.Requests(), (std::vector<std::string> { "Menu=p", "Menu=q" }));
    EXPECT_EQ(system.Requests(), (std::vector<std::string> { "Tool=iTunesCmdVolIncr", "Play=0", "DynamicChange=5",
                                                             "DynamicEnd=" }));
}

// The environment holds no port preference, so server and sender both fall back to the default.
TEST(FixedPorts, WithoutAPreferenceServerAndSendersMeetOn5539)
{
    trelvo::test::TempEnvironment env;
    RecordingDispatcher app;
    EventServer server(app, 5539);
    qvx::DeviceEventClient::sendDisplayMenuEvent("Finder/Go");
    // The menu path arrives wrapped in display_menu tags.
    EXPECT_EQ(app.WaitFor(1), std::vector<std::string> { "<display_menu>Finder/Go</display_menu>" });
}

}
