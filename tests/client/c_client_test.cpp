// A program in C that knows only the framework's header and links only the framework registers,
// receives the injected device events and unregisters.
#include "client_fixture.h"

#include <csignal>
#include <unistd.h>

namespace client_test {
namespace {

using CClient = HelperTest;

TEST_F(CClient, RegistersReceivesInjectedEventsAndUnregisters)
{
    // The client waits for 3 events, the three injected below, and then unregisters and exits on
    // its own.
    ChildProcess program({ TRELVO_C_CLIENT, "3" });
    auto registered = program.ReadLine();
    ASSERT_TRUE(registered);
    ASSERT_EQ(registered->rfind("registered ", 0), 0u) << *registered;
    // 11 is the length of "registered ", and an id of 0 would mean registration failed.
    const std::string id = registered->substr(11);
    ASSERT_NE(id, "0");

    // Button 1 down and up and one ring step of 3 reach the client as code 2 with values 1 and 0,
    // then code 10 with value 3.
    helper->Control({ "button", "down", "1" });
    helper->Control({ "button", "up" });
    helper->Control({ "step", "3" });
    std::vector<std::string> lines;
    while (auto line = program.ReadLine())
        lines.push_back(*line);
    EXPECT_EQ(program.Wait(false), 0);
    EXPECT_EQ(lines, (std::vector<std::string> { "event 2 1", "event 2 0", "event 10 3", "unregistered 0" }));
    // Exactly one register (3dRC) and one unregister (3dUC) request are expected in the helper's
    // log.
    EXPECT_EQ(Logged("3dRC").size(), 1u);
    EXPECT_EQ(Logged("3dUC").size(), 1u);
    EXPECT_TRUE(helper->Clients().empty());
}


using HostileLocalDeviceHelper = HelperTest;

TEST_F(HostileLocalDeviceHelper, AClientWhoseProcessWasKilledIsDroppedAndLogged)
{
    // Asking for 100 events keeps the client registered and waiting, so it is still a live client
    // when it is killed.
    ChildProcess program({ TRELVO_C_CLIENT, "100" });
    auto registered = program.ReadLine();
    ASSERT_TRUE(registered && registered->rfind("registered ", 0) == 0);
    const std::string id = registered->substr(11);
    ASSERT_EQ(helper->Clients().size(), 1u);
    const pid_t pid = program.pid();
    kill(pid, SIGKILL);
    EXPECT_EQ(program.Wait(false), -1);
    const std::string dropped = "client " + id + " of process " + std::to_string(pid) + " dropped: its process has ended";
    // Polls up to 50 times at 100 ms, about 5 s, for the helper to notice that the process has
    // ended.
    for (int i = 0; i < 50 && !helper->Clients().empty(); ++i)
        usleep(100 * 1000);
    EXPECT_TRUE(helper->Clients().empty());
    EXPECT_EQ(Logged(dropped).size(), 1u);
    // Nothing is made for it any more: a button reaches no client.
    helper->Control({ "button", "down", "1" });
    // Still one line: the later button press adds no further drop message for the dead client.
    EXPECT_EQ(Logged(dropped).size(), 1u);
}

}
}
