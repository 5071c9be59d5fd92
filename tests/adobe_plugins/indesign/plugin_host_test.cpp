// The plug-in deliverable in the host program, in a temporary HOME and runtime folder: its load,
// the device link with a real TrelvoHelper, the command server's port, device pan and zoom of the
// layout view, and the way out.

#include "page_layout_host/host_process.h"
#include "support/runtime_support.h"
#include "testsupport/temp_environment.h"
#include "testsupport/wait.h"
#include "trelvo_helper/child_process.h"
#include "trelvo_helper/helper_process.h"

#include "standin/toolkit/switches.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <chrono>
#include <memory>
#include <set>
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

template <class Predicate>
bool Eventually(Predicate done)
{
    return trelvo::test::WaitUntil(done);
}

// The state letter of /proc/<pid>/stat ('T': stopped).
char ProcessState(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t end = line.rfind(')');
    return end == std::string::npos || end + 2 >= line.size() ? '?' : line[end + 2];
}

bool ConnectionRefused(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool refused = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 && errno == ECONNREFUSED;
    close(fd);
    return refused;
}

// The host's scrolls and redraws of layout views from the state dump's "view" lines, in order.
struct ViewEvent {
    bool scroll = false;
    double at = 0;
};

std::vector<ViewEvent> ViewEvents(HostProcess& host)
{
    std::vector<ViewEvent> events;
    const std::string state = host.State();
    for (std::size_t at = state.find("\nview "); at != std::string::npos; at = state.find("\nview ", at + 1)) {
        const bool scroll = state.compare(at + 6, 7, "scroll ") == 0;
        events.push_back({ scroll, std::stod(state.substr(at + 13)) });
    }
    return events;
}

// The times of the scrolls, or of the redraws.
std::vector<double> Times(const std::vector<ViewEvent>& events, bool scrolls)
{
    std::vector<double> times;
    for (const auto& event : events)
        if (event.scroll == scrolls)
            times.push_back(event.at);
    return times;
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
    // The device task's client ID once it has registered on its own thread; empty if it did not.
    static std::string RegisteredClient(HelperProcess& helper)
    {
        if (!Eventually([&] { return helper.Clients().size() == 1; }))
            return {};
        const auto clients = helper.Clients();
        return clients[0].substr(3, clients[0].find(' ') - 3);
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
    HostProcess host({ "--plugin", kBundle, "--stop-after-shutdown" });
    ExpectStartUp(host.StartupLines(), 5542, 1);

    // The device task registers on its own thread.
    ASSERT_TRUE(Eventually([&] { return helper->Clients().size() == 1; }));
    const auto clients = helper->Clients();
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
    // The declarations put the document observer on the new document through the responder.
    EXPECT_NE(host.State().find("  observers 0x110/0xC2D01\n"), std::string::npos) << host.State();
    EXPECT_EQ(helper->Control({ "record", "17", "1", "640", "0", "0", "0", id }), "sent 1\n");
    EXPECT_TRUE(Eventually([&] { return host.State().find("zoom 100 scroll 20,0 ") != std::string::npos; }))
        << host.State();
    EXPECT_EQ(helper->Control({ "record", "17", "0", "0", "0", "0", "0", id }), "sent 1\n");
    // The gate opens 0.05 s after the refresh of the redraw that follows the scroll. The host shows
    // that redraw only once it has drawn the window and reported the refresh; a zoom then goes
    // through.
    EXPECT_TRUE(Eventually([&] {
        const auto events = ViewEvents(host);
        return !events.empty() && !events.back().scroll;
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(helper->Control({ "record", "13", "1", "0", "0", "1600", "0", id }), "sent 1\n");
    EXPECT_TRUE(Eventually([&] { return host.State().find("\"Untitled-1 @ 93%\" zoom 93") != std::string::npos; }))
        << host.State();

    // At 200% the same pan scrolls half as far (redraws off: the gate opens by its reset).
    ASSERT_TRUE(host.Do("zoomfactor 1 1 2").done);
    ASSERT_TRUE(host.Do("redraw off").done);
    EXPECT_FALSE(host.Do("redraw soon").done);
    const auto scrollX = [&] {
        const std::string state = host.State();
        const std::size_t at = state.find(" scroll ");
        return at == std::string::npos ? 0.0 : std::stod(state.substr(at + 8));
    };
    const double before = scrollX();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(helper->Control({ "record", "17", "1", "640", "0", "0", "0", id }), "sent 1\n");
    EXPECT_TRUE(Eventually([&] { return std::fabs(scrollX() - before - 10) < 1e-3; })) << host.State();

    // The host stops itself after the services' Shutdown: the port already refuses, the host is
    // still there.
    ASSERT_TRUE(host.Do("quit").done);
    const bool stopped = Eventually([&] { return ProcessState(host.pid()) == 'T'; });
    const bool refused = stopped && ConnectionRefused(5542);
    kill(host.pid(), SIGCONT);
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(refused);
    std::vector<std::string> lines;
    EXPECT_EQ(host.WaitForExit(&lines), 0);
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
    // The device task reports on its own thread, with nothing in the host's state to wait on: its
    // line is waited for in the host's output.
    std::vector<std::string> lines = host.StartupLines();
    const bool reported = Eventually([&] {
        const auto more = host.NewLines(0.05);
        lines.insert(lines.end(), more.begin(), more.end());
        return Find(lines, "Trelvo: [", "] Device task ends with 3: the device helper did not register a client")
            != std::string::npos;
    });
    EXPECT_TRUE(reported) << ::testing::PrintToString(lines);
    EXPECT_EQ(host.Quit(), 0);
}

// 500 pans 1 ms apart through the helper: with a 20 ms redraw every scroll after the first comes
// after a redraw or after the 0.1 s reset, and far fewer than 500 go through; with redraws off
// they come about every 0.1 s. Bounds, not counts: the machine may be busy.
TEST_F(PlugInInHost, ABurstOfPansIsThinnedToTheRedrawsOrTheReset)
{
    auto helper = std::make_unique<HelperProcess>();
    HostProcess host({ "--plugin", kBundle });
    const std::string id = RegisteredClient(*helper);
    ASSERT_FALSE(id.empty());
    ASSERT_EQ(host.Do("new").text, "document 1\n");
    const std::vector<std::string> burst { "record", "17", "1", "640", "0", "0", "0", id, "500", "1" };

    ASSERT_TRUE(host.Do("redraw 20").done);
    std::size_t from = ViewEvents(host).size();
    EXPECT_EQ(helper->Control(burst), "sent 500\n");
    // The last redraw and the reset after the last scroll.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    auto events = ViewEvents(host);
    events.erase(events.begin(), events.begin() + std::ptrdiff_t(from));
    const auto scrolls = Times(events, true);
    const auto redraws = Times(events, false);
    EXPECT_GE(scrolls.size(), 3u);
    EXPECT_LE(scrolls.size(), 100u);
    const auto redrawnBetween = [&](std::size_t earlier, std::size_t later) {
        return std::any_of(redraws.begin(), redraws.end(),
            [&](double at) { return at > scrolls[earlier] && at <= scrolls[later]; });
    };
    // A scroll comes after a redraw since the scroll before (the countdown), or at least 0.1 s after
    // the scroll the reset last let through (the first, before any): the reset is armed by the first
    // pan dropped after that one and is not put off by the countdowns. The reset does not stop a
    // countdown already running either, so right after a scroll it let through, a redraw before that
    // scroll also lets the next one through (a loaded host, or a redraw slower than the countdown).
    // `lastReset` holds every scroll the reset may last have let through, by the readings so far.
    std::set<std::size_t> lastReset { 0 };
    for (std::size_t i = 1; i < scrolls.size() && !lastReset.empty(); ++i) {
        std::set<std::size_t> next;
        for (const std::size_t last : lastReset) {
            if (redrawnBetween(i - 1, i) || (last == i - 1 && i >= 2 && redrawnBetween(i - 2, i - 1)))
                next.insert(last);
            if (scrolls[i] - scrolls[last] >= 0.1 - 1e-3)
                next.insert(i);
        }
        EXPECT_FALSE(next.empty()) << "scroll " << i << " of " << ::testing::PrintToString(scrolls) << ", redraws "
                                   << ::testing::PrintToString(redraws);
        lastReset = std::move(next);
    }

    ASSERT_TRUE(host.Do("redraw off").done);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    from = ViewEvents(host).size();
    EXPECT_EQ(helper->Control(burst), "sent 500\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    events = ViewEvents(host);
    events.erase(events.begin(), events.begin() + std::ptrdiff_t(from));
    const auto paced = Times(events, true);
    EXPECT_EQ(paced.size(), events.size()) << "no redraws while they are off";
    // At least half a second of motion: the first pan, then one after each reset.
    ASSERT_GE(paced.size(), 3u);
    std::vector<double> gaps;
    for (std::size_t i = 1; i < paced.size(); ++i)
        gaps.push_back(paced[i] - paced[i - 1]);
    // A busy host takes the pans late and in clumps, which only lengthens a gap: the shortest is the
    // reset's own delay.
    const double shortest = *std::min_element(gaps.begin(), gaps.end());
    EXPECT_GE(shortest, 0.1 - 1e-3) << ::testing::PrintToString(gaps);
    EXPECT_LT(shortest, 0.2) << ::testing::PrintToString(gaps);

    EXPECT_EQ(host.Quit(), 0);
}

// The device button and ring on a selected rectangle, through the helper.
TEST_F(PlugInInHost, TheButtonShowsTheWindowAndTheRingMovesTheRectangle)
{
    auto helper = std::make_unique<HelperProcess>();
    HostProcess host({ "--plugin", kBundle });
    const std::string id = RegisteredClient(*helper);
    ASSERT_FALSE(id.empty());
    ASSERT_EQ(host.Do("new").text, "document 1\n");
    const std::string spread = host.Do("spread 1 -612 -396 612 396 1000 0").text.substr(7);
    ASSERT_TRUE(host.Do("page 1 " + spread.substr(0, spread.size() - 1) + " 388 -396 1000 396").done);
    const std::string item = host.Do("item 1 " + spread.substr(0, spread.size() - 1) + " graphic 500 0 600 50").text.substr(5);
    ASSERT_TRUE(host.Do("select 1 1 " + item.substr(0, item.size() - 1)).done);
    const auto itemLine = [&] {
        const std::string state = host.State();
        const std::size_t at = state.find("  item " + item.substr(0, item.size() - 1) + " ");
        return at == std::string::npos ? std::string() : state.substr(at, state.find('\n', at) - at);
    };
    const std::string before = itemLine();
    // The Hudlet window: the window holding the slider.
    const auto hudletShown = [&] {
        const std::string state = host.State();
        const std::size_t slider = state.find("control 'sldr'");
        const std::size_t window = state.rfind("\" visible ", slider);
        return slider != std::string::npos && window != std::string::npos && state.compare(window, 11, "\" visible 1") == 0;
    };
    ASSERT_FALSE(hudletShown());
    const auto lights = [&](const std::string& value) {
        const auto log = helper->Log();
        return std::count(log.begin(), log.end(), "3dCT ----:magn:6c736433 3dCT:long:" + value);
    };
    const auto before_on = lights("01000100");
    EXPECT_EQ(helper->Control({ "record", "2", "1", "0", "0", "0", "0", id }), "sent 1\n");
    EXPECT_EQ(helper->Control({ "record", "2", "0", "0", "0", "0", "0", id }), "sent 1\n");
    EXPECT_TRUE(Eventually(hudletShown)) << host.State();
    EXPECT_TRUE(Eventually([&] { return lights("01000100") == before_on + 1; }));

    // Three ring steps move the rectangle right by three.
    EXPECT_EQ(helper->Control({ "record", "10", "3", "0", "0", "0", "0", id }), "sent 1\n");
    EXPECT_TRUE(Eventually([&] { return itemLine().find(" bounds 503,0,603,50 ") != std::string::npos; }))
        << before << "\n" << itemLine();
    // A step down (its steps and its scale both negative) moves it back.
    EXPECT_EQ(helper->Control({ "record", "11", "3", "0", "0", "0", "0", id }), "sent 1\n");
    EXPECT_TRUE(Eventually([&] { return itemLine().find(" bounds 500,0,600,50 ") != std::string::npos; }))
        << itemLine();
    EXPECT_EQ(helper->Control({ "record", "11", "2", "0", "0", "0", "0", id }), "sent 1\n");
    EXPECT_TRUE(Eventually([&] { return itemLine().find(" bounds 498,0,598,50 ") != std::string::npos; }))
        << itemLine();

    const auto before_off = lights("00000100");
    EXPECT_EQ(helper->Control({ "record", "2", "1", "0", "0", "0", "0", id }), "sent 1\n");
    EXPECT_EQ(helper->Control({ "record", "2", "0", "0", "0", "0", "0", id }), "sent 1\n");
    EXPECT_TRUE(Eventually([&] { return !hudletShown(); })) << host.State();
    EXPECT_TRUE(Eventually([&] { return lights("00000100") == before_off + 1; }));

    // "Configure..." (item 11: nine geometry attributes and a separator before it) chosen in the
    // attribute menu by a press on the window's label, at its default place, opens the favourites
    // window through the plug-in's command handler.
    EXPECT_EQ(helper->Control({ "record", "2", "1", "0", "0", "0", "0", id }), "sent 1\n");
    EXPECT_EQ(helper->Control({ "record", "2", "0", "0", "0", "0", "0", id }), "sent 1\n");
    ASSERT_TRUE(Eventually(hudletShown));
    EXPECT_EQ(host.State().find("\"Trelvo Favorites\" visible 1"), std::string::npos);
    ASSERT_TRUE(host.Do("popup 11").done);
    trelvo_helper::testing::ChildProcess press({ WINDOW_CONTROL, "InDesign", "press", "550", "512", "up:550,512" });
    EXPECT_EQ(press.Wait(false), 0);
    EXPECT_TRUE(Eventually([&] { return host.State().find("\"Trelvo Favorites\" visible 1") != std::string::npos; }))
        << host.State();
    EXPECT_EQ(helper->Control({ "record", "2", "1", "0", "0", "0", "0", id }), "sent 1\n");
    EXPECT_EQ(helper->Control({ "record", "2", "0", "0", "0", "0", "0", id }), "sent 1\n");
    ASSERT_TRUE(Eventually([&] { return !hudletShown(); }));

    // Shown again, then another process in front: the window hides and the lights go off; the
    // host back in front: both come back.
    EXPECT_EQ(helper->Control({ "record", "2", "1", "0", "0", "0", "0", id }), "sent 1\n");
    EXPECT_EQ(helper->Control({ "record", "2", "0", "0", "0", "0", "0", id }), "sent 1\n");
    ASSERT_TRUE(Eventually(hudletShown));
    // The host in front first (it was activated, so it lights the device again).
    const auto shown = lights("01000100");
    standin::toolkit::MakeFrontProcess(host.pid());
    ASSERT_TRUE(Eventually([&] { return lights("01000100") == shown + 1; }));
    const auto on = lights("01000100");
    const auto off = lights("00000100");
    standin::toolkit::MakeFrontProcess(helper->pid());
    EXPECT_TRUE(Eventually([&] { return !hudletShown(); })) << host.State();
    EXPECT_TRUE(Eventually([&] { return lights("00000100") == off + 1; }));
    standin::toolkit::MakeFrontProcess(host.pid());
    EXPECT_TRUE(Eventually(hudletShown)) << host.State();
    EXPECT_TRUE(Eventually([&] { return lights("01000100") == on + 1; }));

    // Quitting with the window shown.
    EXPECT_EQ(host.Quit(), 0);
}

}
