// The real "Trelvo IL 1.2.0" in a drawing host process of its own with a real, separate TrelvoHelper:
// its entry, its command server and the device reaching the host's view and art.

#include "standin/cf.h"
#include "standin/toolkit/switches.h"
#include "suitehost/host_process.h"
#include "testsupport/temp_environment.h"
#include "testsupport/wait.h"
#include "trelvo_helper/helper_process.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace {

using suitehost::testing::HostProcess;
using trelvo_helper::testing::HelperProcess;

// A loopback port nobody listens on now, below 32768 (the server's port is a 16-bit signed number).
int FreePort()
{
    for (int port = 20000 + getpid() % 10000; port < 32768; ++port) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(std::uint16_t(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool free = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        close(fd);
        if (free)
            return port;
    }
    return -1;
}

// Every suite the plug-in acquired so far was released.
void ExpectSuitesBalanced(const std::map<std::string, std::string>& state)
{
    int suites = 0;
    for (const auto& [key, value] : state)
        if (key.rfind("suite.", 0) == 0) {
            ++suites;
            const std::size_t space = value.find(' ');
            EXPECT_EQ(value.substr(0, space), value.substr(space + 1)) << key;
        }
    EXPECT_GT(suites, 5);
}

// One request on a connection of its own: the server's answer, or "" when none came.
std::string Request(int port, const std::string& request)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
        && send(fd, request.c_str(), request.size() + 1, MSG_NOSIGNAL) == ssize_t(request.size() + 1)) {
        pollfd waiting {fd, POLLIN, 0};
        char buffer[100];
        if (poll(&waiting, 1, 10000) > 0) {
            const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
            if (got > 0)
                reply.assign(buffer, std::size_t(got));
        }
    }
    close(fd);
    return reply;
}

class DrawingPlugInProcess : public ::testing::Test {
protected:
    void Start(const std::vector<std::string>& args = {})
    {
        host = std::make_unique<HostProcess>(env.root().string(), std::vector<std::string> {TRELVO_IL_BUNDLE}, args, "drawing");
        // The plug-in registers from its own device task, after the host reported ready.
        std::vector<std::string> clients;
        trelvo::test::WaitUntil([&] { clients = helper->Clients(); return !clients.empty(); });
        ASSERT_EQ(clients.size(), 1u);
        const std::string& line = clients[0];
        ASSERT_NE(line.find("kind=2 mask=0x00000f03 signature=ART5"), std::string::npos) << line;
        ASSERT_EQ(line.rfind("id=", 0), 0u) << line;
        client = line.substr(3, line.find(' ') - 3);
    }
    // One device record at the helper: CODE VALUE X Y Z TRIGGERS.
    void Inject(const std::vector<std::string>& record)
    {
        std::vector<std::string> command {"record"};
        command.insert(command.end(), record.begin(), record.end());
        command.push_back(client);
        EXPECT_EQ(helper->Control(command), "sent 1\n");
    }
    // Waits until the host's state line `key` reads `value`; the line as last read.
    std::string WaitFor(const std::string& key, const std::string& value)
    {
        std::string seen;
        trelvo::test::WaitUntil([&] { seen = host->State()[key]; return seen == value; });
        return seen;
    }

    // Waits until the window whose state line begins with `title` shows `shown`; "visible",
    // "hidden" or "" (no such window) as last read.
    std::string WaitForWindow(const std::string& title, const std::string& shown)
    {
        std::string seen;
        trelvo::test::WaitUntil([&] {
            seen.clear();
            for (const auto& [key, value] : host->State())
                if (key.rfind("window.", 0) == 0 && key.find(".control.") == std::string::npos && value.rfind(title, 0) == 0)
                    seen = value.find("|visible|") != std::string::npos ? "visible" : "hidden";
            return "|" + seen + "|" == shown;
        });
        return seen;
    }
    std::string WaitForLights(const std::string& wanted)
    {
        std::string seen;
        trelvo::test::WaitUntil([&] {
            const std::string state = helper->Control({"state"});
            seen = state.rfind("lights=on", 0) == 0 ? "on" : state.rfind("lights=off", 0) == 0 ? "off" : state;
            return seen == wanted;
        });
        return seen;
    }

    trelvo::test::TempEnvironment env;
    std::unique_ptr<HelperProcess> helper = std::make_unique<HelperProcess>();
    std::unique_ptr<HostProcess> host;
    std::string client;
};

TEST_F(DrawingPlugInProcess, TheEntryStartsServesAndShutsDownInOrder)
{
    Start();
    auto state = host->State();
    EXPECT_EQ(state["plugin.0"].substr(state["plugin.0"].size() - 7), " loaded");
    EXPECT_EQ(state["entry.0"], "Trelvo IL 1.2.0.aip|SP Interface|Startup|0");
    EXPECT_EQ(state["notifier.registration.0"], "selectionNotifier|AI Art Selection Changed Notifier");
    ExpectSuitesBalanced(state);

    // The commands, as exact bytes.
    EXPECT_EQ(Request(5541, "menu=^Object^Transform^Move..."), "PIResult=0");
    EXPECT_EQ(Request(5541, "Menu=^File^Save"), "PIResult=4");
    EXPECT_EQ(Request(5541, "Tool=Adobe Rectangle Tool"), "PIResult=0");
    EXPECT_EQ(Request(5541, "Tool=Adobe Nothing Tool"), "PIResult=4");
    EXPECT_EQ(Request(5541, "DynamicBegin=3"), "PIResult=0");
    EXPECT_EQ(Request(5541, "=x"), "PIResult=0");
    EXPECT_EQ(Request(5541, "Menu"), "PIResult=2");
    EXPECT_EQ(host->Command("suite-missing AI Toolbox Suite"), "ok");
    EXPECT_EQ(Request(5541, "Tool=Adobe Pen Tool"), "PIResult=4");
    EXPECT_EQ(host->Command("suite-offered AI Toolbox Suite"), "ok");
    state = host->State();
    EXPECT_EQ(state["tool.name"], "Adobe Rectangle Tool");
    EXPECT_EQ(state["press.0"], "^Object^Transform^Move...|run");
    EXPECT_EQ(state.count("press.1"), 0u);

    EXPECT_EQ(host->Command("about"), "ok");
    EXPECT_EQ(host->Command("call SP Access|Unload"), "ok");
    EXPECT_EQ(host->Command("call SP Access|Reload"), "ok");
    state = host->State();
    EXPECT_EQ(state["alert.0"], "Trelvo plug-in v1.2 for Adobe\u00ae Illustrator\u00ae CS2\\n\\nCopyright \u00a9 Karvesta. All rights reserved.");
    EXPECT_EQ(state["entry.2"], "Trelvo IL 1.2.0.aip|SP Access|Unload|0");
    EXPECT_EQ(state["entry.3"], "Trelvo IL 1.2.0.aip|SP Access|Reload|0");
    // Still serving after "Unload" and "Reload".
    EXPECT_EQ(Request(5541, "Tool=Adobe Pen Tool"), "PIResult=0");
    ExpectSuitesBalanced(host->State());

    EXPECT_EQ(host->Quit(), 0);
    EXPECT_EQ(host->output().back(), "entry Trelvo IL 1.2.0.aip|SP Interface|Shutdown|0");
    EXPECT_EQ(Request(5541, "Tool=Adobe Pen Tool"), "");
    EXPECT_TRUE(helper->Clients().empty()); // navigation ended: the device client is gone
}

TEST_F(DrawingPlugInProcess, ThePortPreferenceMovesTheServer)
{
    const int port = FreePort();
    CFNumberRef number = CFNumberCreate(nullptr, kCFNumberIntType, &port);
    CFPreferencesSetAppValue(CFSTR("Port 5541"), number, CFSTR("com.karvesta.trelvo.ilplugin"));
    CFRelease(number);
    CFPreferencesAppSynchronize(CFSTR("com.karvesta.trelvo.ilplugin"));
    Start();
    EXPECT_EQ(Request(port, "Tool=Adobe Pen Tool"), "PIResult=0");
    EXPECT_EQ(Request(5541, "Tool=Adobe Pen Tool"), "");
    EXPECT_EQ(host->Quit(), 0);
}

TEST_F(DrawingPlugInProcess, TheDevicePansZoomsAndMovesTheSelectedObject)
{
    Start();
    // The splash on this first start (320 × 180 at 150, 150); "BannerShown" keeps it away next time.
    bool splash = false;
    for (const auto& [key, value] : host->State())
        splash = splash || (key.rfind("window.", 0) == 0 && value.find("|visible|150 150 470 330|") != std::string::npos);
    EXPECT_TRUE(splash);
    EXPECT_EQ(host->Command("add-art 100 300 200 250"), "ok 0");
    EXPECT_EQ(host->Command("select-art 0"), "ok");
    EXPECT_EQ(host->State()["notifier.call.0"], "selectionNotifier AI Art Selection Changed Notifier 0");

    // Pan down 40 (y 640 at the device): one unit on the vertical bar, and the view follows.
    Inject({"15", "1", "0", "640", "0", "0"});
    EXPECT_EQ(WaitFor("view", "0 1 zoom 0"), "0 1 zoom 0");
    Inject({"15", "0", "0", "0", "0", "0"});
    // Zoom in by 60 once the redraw was seen.
    for (int i = 0; i < 50 && host->State()["view"] == "0 1 zoom 0"; ++i) {
        Inject({"12", "1", "0", "0", "960", "0"});
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    EXPECT_EQ(WaitFor("view", "0 1 zoom 1"), "0 1 zoom 1");

    // Button 1 opens the value window on "X Value"; a ring step moves the object by one.
    Inject({"2", "1", "0", "0", "0", "0"});
    Inject({"2", "0", "0", "0", "0", "0"});
    Inject({"10", "1", "0", "0", "0", "0"});
    EXPECT_EQ(WaitFor("art.0", "101 300 201 250|1|selected|fully"), "101 300 201 250|1|selected|fully");
    EXPECT_EQ(WaitForWindow("ilplugin|", "|visible|"), "visible");
    EXPECT_EQ(WaitForLights("on"), "on");

    // Another application comes to the front and goes again: the window and the light follow.
    ASSERT_GE(standin::toolkit::MakeFrontProcess(getpid()), 1);
    EXPECT_EQ(WaitForWindow("ilplugin|", "|hidden|"), "hidden");
    EXPECT_EQ(WaitForLights("off"), "off");
    ASSERT_GE(standin::toolkit::MakeFrontProcess(host->pid()), 1);
    EXPECT_EQ(WaitForWindow("ilplugin|", "|visible|"), "visible");
    EXPECT_EQ(WaitForLights("on"), "on");
    EXPECT_EQ(host->Quit(), 0);
}

}
