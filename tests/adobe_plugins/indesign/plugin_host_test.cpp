// The plug-in deliverable in the host program, in a temporary HOME and runtime folder: its load,
// the device link with a real TrelvoHelper, the command server's port, device pan and zoom of the
// layout view, and the way out.

#include "page_layout_host/host_process.h"
#include "support/runtime_support.h"
#include "testsupport/temp_environment.h"
#include "trelvo_helper/helper_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using page_layout_host::testing::HostProcess;
using trelvo_helper::testing::HelperProcess;

const std::string kBundle = TRELVO_INDESIGN_BUNDLE;
// The light request 0x10000 as the helper logs it (code and value in the wire's byte order).
const std::string kLightsOff = "3dCT ----:magn:6c736433 3dCT:long:00000100";

// Where in `lines` a line starting with `prefix` and ending with `suffix` is, from `from` on.
std::size_t Find(const std::vector<std::string>& lines, const std::string& prefix, const std::string& suffix = "",
    std::size_t from = 0)
{
    for (std::size_t i = from; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.rfind(prefix, 0) == 0 && line.size() >= prefix.size() + suffix.size()
            && line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
            return i;
    }
    return std::string::npos;
}

// Polls `done` for up to five seconds.
template <class Predicate>
bool Eventually(Predicate done)
{
    for (int i = 0; i < 500; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

class PlugInInHost : public ::testing::Test {
protected:
    // The plug-in's start-up lines in order, and the load log between its static initialisation
    // and GetPlugIn; the port it reports.
    static void ExpectStartUp(const std::vector<std::string>& lines, int port, int deviceCode)
    {
        const std::size_t linked
            = Find(lines, "Trelvo: [", "] InitTrelvoDevice return code: " + std::to_string(deviceCode) + " (1 is OK)");
        const std::size_t loaded = Find(lines, "PageLayoutHost: plug-in " + kBundle + " loaded, calling GetPlugIn");
        const std::size_t starting = Find(lines, "Trelvo: [", "] Starting up InDesign plugin...");
        const std::size_t using_ = Find(lines, "Trelvo: [", "] InDesign plugin using port #" + std::to_string(port));
        const std::size_t server = Find(lines, "Trelvo: [", "] Starting up InDesign socket server...");
        const std::size_t result = Find(lines, "Trelvo: [", "] InDesign socket server startup result: 1 (1 is ok)");
        const std::vector<std::size_t> order { linked, loaded, starting, using_, server, result };
        EXPECT_TRUE(std::find(order.begin(), order.end(), std::string::npos) == order.end()
            && std::is_sorted(order.begin(), order.end()))
            << ::testing::PrintToString(lines);
    }
    static std::string Ask(int port, const std::string& request)
    {
        return runtime_test::Converse(port, request + std::string(1, '\0')).received;
    }

    trelvo::test::TempEnvironment env;
};

TEST_F(PlugInInHost, LinksToTheDeviceServesItsPortMovesTheViewAndLeaves)
{
    auto helper = std::make_unique<HelperProcess>();
    HostProcess host({ "--plugin", kBundle });
    ExpectStartUp(host.StartupLines(), 5542, 1);

    const auto clients = helper->Clients();
    ASSERT_EQ(clients.size(), 1u);
    EXPECT_NE(clients[0].find("kind=2 mask=0x00000f03 signature=InDn"), std::string::npos) << clients[0];
    const std::string id = clients[0].substr(3, clients[0].find(' ') - 3);
    EXPECT_TRUE(Eventually([&] {
        const auto log = helper->Log();
        return std::find(log.begin(), log.end(), kLightsOff) != log.end();
    }));
    EXPECT_EQ(Ask(5542, "no such command"), "PIResult=0");

    // Pan right by 640 reaches the plug-in as 40: half of it at 100%; zoom in by 1600 as 100:
    // 1.0 - 100/1400.
    ASSERT_EQ(host.Do("new").text, "document 1\n");
    EXPECT_EQ(helper->Control({ "record", "17", "1", "640", "0", "0", "0", id }), "sent 1\n");
    EXPECT_TRUE(Eventually([&] { return host.State().find("zoom 100 scroll 20,0 ") != std::string::npos; }))
        << host.State();
    EXPECT_EQ(helper->Control({ "record", "17", "0", "0", "0", "0", "0", id }), "sent 1\n");
    // The gate opens after the redraw; a zoom then goes through.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(helper->Control({ "record", "13", "1", "0", "0", "1600", "0", id }), "sent 1\n");
    EXPECT_TRUE(Eventually([&] { return host.State().find("\"Untitled-1 @ 93%\" zoom 93") != std::string::npos; }))
        << host.State();

    std::vector<std::string> lines;
    EXPECT_EQ(host.Quit(&lines), 0);
    EXPECT_TRUE(helper->Clients().empty());
    const auto log = helper->Log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2].rfind("3dUC ", 0), 0u) << ::testing::PrintToString(log);
    EXPECT_EQ(log.back(), kLightsOff);
}

TEST_F(PlugInInHost, WithoutTheDeviceHelperItServesThePortItsPreferenceNames)
{
    runtime_test::WritePortPreference(env, "com.karvesta.trelvo.InDesign", 5542, 5547);
    HostProcess host({ "--plugin", kBundle });
    // The device task was made, so the plug-in's line says 1; the task then reports the failure.
    ExpectStartUp(host.StartupLines(), 5547, 1);
    EXPECT_EQ(Ask(5547, "no such command"), "PIResult=0");
    // The device task reports on its own thread, with nothing in the host's state to wait on.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::vector<std::string> lines;
    EXPECT_EQ(host.Quit(&lines), 0);
    lines.insert(lines.begin(), host.StartupLines().begin(), host.StartupLines().end());
    EXPECT_NE(Find(lines, "Trelvo: [", "] Device task ends with 3: the device helper did not register a client"),
        std::string::npos)
        << ::testing::PrintToString(lines);
}

}
