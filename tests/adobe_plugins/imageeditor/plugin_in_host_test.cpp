// The real plug-in bundles "Trelvo PS 1.2.0" and "Trelvo PSE 1.2.0" in SuiteHost processes, with a
// real TrelvoHelper, in a temporary HOME and install root.

#include "support/runtime_support.h"
#include "suitehost/host_process.h"
#include "testsupport/temp_environment.h"
#include "trelvo_helper/helper_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using suitehost::testing::HostProcess;
using trelvo_helper::testing::HelperProcess;

// One edition of the plug-in: the host process's profile, the bundle to load, the preference
// domain that holds its port, the port used without a preference, its signature and the host name
// the About box shows.
struct Edition {
    const char* profile;
    const char* bundle;
    const char* domain;
    int defaultPort;
    const char* signature;
    const char* hostName;
};
const Edition kImageEditor {"image-editor", PS_BUNDLE, "com.karvesta.trelvo.psplugin", 5540, "8BIM", "Adobe® Photoshop® CS2"};
const Edition kConsumer {"consumer", PSE_BUNDLE, "com.karvesta.trelvo.pseplugin", 5544, "8ELE",
    "Adobe® Photoshop® Elements 4.0"};

// Collects state["prefix.0"], state["prefix.1"] and so on, stopping at the first missing index.
// With alert.0 and alert.1 present it gives two values; without prefix.0 it gives none, even if
// later indexes exist.
std::vector<std::string> Prefixed(const std::map<std::string, std::string>& state, const std::string& prefix)
{
    std::vector<std::string> values;
    for (std::size_t i = 0;; ++i) {
        const auto found = state.find(prefix + "." + std::to_string(i));
        if (found == state.end())
            return values;
        values.push_back(found->second);
    }
}

// The state's line of the window named "psplugin", or "".
std::string LevercastWindow(const std::map<std::string, std::string>& state)
{
    // The map is ordered by key, so with several matches the first key in that order wins.
    for (const auto& [key, value] : state)
        if (key.rfind("window.", 0) == 0 && value.rfind("psplugin|", 0) == 0)
            return value;
    return "";
}

// True when any line holds the text anywhere, not only at its start.
bool Has(const std::vector<std::string>& lines, const std::string& text)
{
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

class PluginInHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both editions get the fixture's free port as their preference, so whichever starts
        // listens there rather than on its default.
        runtime_test::WritePortPreference(env, kImageEditor.domain, kImageEditor.defaultPort, port);
        runtime_test::WritePortPreference(env, kConsumer.domain, kConsumer.defaultPort, port);
    }
    std::unique_ptr<HostProcess> Start(const Edition& edition, bool startup = true)
    {
        std::vector<std::string> args;
        // With startup false the host skips its own Startup call, leaving the test to send it.
        if (!startup)
            args.push_back("--no-startup");
        return std::make_unique<HostProcess>((env.root() / "Applications").string(), std::vector<std::string> {edition.bundle},
            args, edition.profile, true);
    }
    // The helper's clients once one has registered (the device task registers on its own thread).
    std::vector<std::string> Clients(std::size_t count = 1)
    {
        // Polls every 10 ms for up to 500 tries until exactly count clients are listed, then
        // returns the last list anyway so the caller's assertion shows what was there. Clients(0)
        // thus waits for the last client to go.
        for (int attempt = 0; attempt < 500; ++attempt) {
            const auto clients = helper.Clients();
            if (clients.size() == count)
                return clients;
            std::this_thread::sleep_for(10ms);
        }
        return helper.Clients();
    }
    bool Listening() const
    {
        // A successful connection means something listens; the socket is closed at once so no
        // connection lingers.
        const int socket = runtime_test::RawConnect(port);
        if (socket >= 0)
            close(socket);
        return socket >= 0;
    }
    static std::string AboutText(const Edition& edition)
    {
        // "\\n" in the literal is a backslash and an n, not a line break, so the text matches only
        // state that carries those two characters.
        return std::string("Trelvo plug-in v1.2 for ") + edition.hostName + "\\n\\n© 2006 Karvesta. All rights reserved.";
    }

    // Members are built in declaration order: the temporary environment, then the helper, then the
    // free port.
    trelvo::test::TempEnvironment env;
    HelperProcess helper;
    const int port = runtime_test::FreePort();
};

TEST_F(PluginInHost, EntryPointAboutStartupDoItShutdown)
{
    auto host = Start(kImageEditor, false);
    const std::string startup = "call SP Interface|Startup";
    // About first: the About box, nothing started.
    ASSERT_EQ(host->Command("about"), "ok");
    auto state = host->State();
    EXPECT_EQ(Prefixed(state, "alert"), std::vector<std::string> {AboutText(kImageEditor)});
    EXPECT_FALSE(Listening());
    EXPECT_TRUE(helper.Clients().empty());
    EXPECT_TRUE(Prefixed(state, "notifier").empty());

    // Startup registers one client with the helper, answers an unknown request with PIResult=0,
    // adds the "slct" notifier and names the bundle's path as the help book.
    ASSERT_EQ(host->Command(startup), "ok");
    const auto clients = Clients();
    ASSERT_EQ(clients.size(), 1u);
    EXPECT_NE(clients[0].find("kind=2 mask=0x00000f03 signature=8BIM"), std::string::npos) << clients[0];
    EXPECT_EQ(runtime_test::RawRequest(port, "Unknown=1"), "PIResult=0");
    state = host->State();
    EXPECT_EQ(Prefixed(state, "notifier"), std::vector<std::string> {"add slct"});
    EXPECT_EQ(Prefixed(state, "helpbook"), std::vector<std::string> {
        (env.root() / "Applications" / "Adobe Photoshop CS2" / "Plug-Ins" / "Trelvo PS 1.2.0.plugin").string()});

    // Only the first 29 characters, up to "hidden|", are compared; the rest of the window's line
    // goes unchecked.
    EXPECT_EQ(LevercastWindow(state).substr(0, 29), "psplugin|5|0x02080000|hidden|");
    // A second "Startup" changes nothing.
    ASSERT_EQ(host->Command(startup), "ok");
    // The second Startup leaves one notifier, one client and the listener as they were.
    state = host->State();
    EXPECT_EQ(Prefixed(state, "notifier"), std::vector<std::string> {"add slct"});
    EXPECT_EQ(Clients().size(), 1u);
    EXPECT_EQ(runtime_test::RawRequest(port, "Unknown=1"), "PIResult=0");

    const std::size_t actions = Prefixed(state, "action").size();
    // Do It adds no host action and no alert beyond the About one.
    ASSERT_EQ(host->Command("doit"), "ok");
    state = host->State();
    EXPECT_EQ(Prefixed(state, "action").size(), actions);
    EXPECT_EQ(Prefixed(state, "alert").size(), 1u);

    // Shutdown removes the window and the notifier, closes the listener and unregisters the
    // client.
    ASSERT_EQ(host->Command("call SP Interface|Shutdown"), "ok");
    state = host->State();
    EXPECT_EQ(LevercastWindow(state), "");
    EXPECT_EQ(Prefixed(state, "notifier"), (std::vector<std::string> {"add slct", "remove slct"}));
    EXPECT_FALSE(Listening());
    EXPECT_TRUE(Clients(0).empty());
    for (const auto& [key, value] : state)
        if (key.rfind("suite.", 0) == 0) {
            // Each suite's value holds two counts, acquired then released, which must be equal
            // after shutdown.
            std::istringstream counts(value);
            int acquired = 0, released = 0;
            counts >> acquired >> released;
            EXPECT_EQ(acquired, released) << key;
        }
    // The entry log lists every call in order with the result 0, the repeated Startup included.
    EXPECT_EQ(Prefixed(state, "entry"), (std::vector<std::string> {"Trelvo PS 1.2.0.plugin|SP Interface|About|0",
        "Trelvo PS 1.2.0.plugin|SP Interface|Startup|0", "Trelvo PS 1.2.0.plugin|SP Interface|Startup|0",
        "Trelvo PS 1.2.0.plugin|PS Photoshop|Do It|0", "Trelvo PS 1.2.0.plugin|SP Interface|Shutdown|0"}));
    EXPECT_EQ(host->Quit(), 0);
    // The process's output is checked only after it has quit.
    EXPECT_TRUE(Has(host->output(), "AutoPluginMain: selector kPSDoIt received.... "));
}

TEST_F(PluginInHost, HostVersionsFourToNineAreAcceptedOthersMakeThePluginInert)
{
    struct Case {
        int major;
        bool accepted;
    };
    // Majors 4 and 9 are accepted and 3 and 10 refused. Each is set with minor 1, so the messages
    // name versions such as 10.1.
    for (const Case c : {Case {9, true}, Case {4, true}, Case {10, false}, Case {3, false}}) {
        auto host = Start(kImageEditor, false);
        ASSERT_EQ(host->Command("set-version " + std::to_string(c.major) + " 1"), "ok");
        ASSERT_EQ(host->Command("call SP Interface|Startup"), "ok");
        ASSERT_EQ(host->Command("about"), "ok");
        ASSERT_EQ(host->Command("call SP Interface|Startup"), "ok");
        const auto state = host->State();
        // A refused version leaves the version error as the only alert, with no About text, no
        // listener and no notifier; an accepted one has the About text as its only alert.
        EXPECT_EQ(Listening(), c.accepted) << c.major;
        EXPECT_EQ(Prefixed(state, "notifier").size(), c.accepted ? 1u : 0u) << c.major;
        const std::vector<std::string> alerts = Prefixed(state, "alert");
        if (c.accepted) {
            EXPECT_EQ(alerts, std::vector<std::string> {AboutText(kImageEditor)}) << c.major;
        } else {
            EXPECT_EQ(alerts, std::vector<std::string> {"Trelvo Photoshop Plugin Plug-In Error\\n\\nThe currently installed "
                "version of the Karvesta Trelvo Photoshop Plugin plug-in is compatible only with Photoshop 9.0 (Adobe "
                "Photoshop CS2).\\n\\nInstead, you are using Photoshop " + std::to_string(c.major) + ".1.\\n\\nYou won't be "
                "able to use Trelvo Photoshop Plugin with this version of Photoshop."}) << c.major;
        }
        ASSERT_EQ(host->Command("call SP Interface|Shutdown"), "ok");
        EXPECT_EQ(host->Quit(), 0);
        const auto& output = host->output();
        EXPECT_TRUE(Has(output, "Photoshop Plugin: Photoshop version detected: " + std::to_string(c.major) + ".1"));
        EXPECT_EQ(Has(output, "Exiting immediately...."), !c.accepted) << c.major;
        EXPECT_EQ(Has(output, "is compatible only with Photoshop version 9."), !c.accepted) << c.major;
    }
}

TEST_F(PluginInHost, AFailedVersionReadIsCheckedAgainAtTheNextCall)
{
    auto host = Start(kImageEditor, false);
    // After a failed version read Startup neither listens nor alerts. Once the version can be
    // read, the next Startup starts normally.
    ASSERT_EQ(host->Command("fail-version"), "ok");
    ASSERT_EQ(host->Command("call SP Interface|Startup"), "ok");
    EXPECT_FALSE(Listening());
    EXPECT_TRUE(Prefixed(host->State(), "alert").empty());
    ASSERT_EQ(host->Command("set-version 9 0"), "ok");
    ASSERT_EQ(host->Command("call SP Interface|Startup"), "ok");
    EXPECT_TRUE(Listening());
    EXPECT_EQ(host->Quit(), 0);
}

TEST_F(PluginInHost, WithoutThePlugInsSuiteTheBundleIsFoundByTheFallback)
{
    // The image editor's own application: the folder the host's path gives.
    const fs::path folder = env.root() / "Applications" / "Adobe Photoshop CS2" / "Plug-Ins" / "Trelvo";
    // The bundle is copied into a subfolder of the host's Plug-Ins, and this host is given no
    // bundle list, so only the fallback can find it.
    fs::create_directories(folder);
    fs::copy(PS_BUNDLE, folder / "Trelvo PS 1.2.0.plugin", fs::copy_options::recursive);
    {
        // The enclosing block ends this host's lifetime before the consumer host is created.
        HostProcess host((env.root() / "Applications").string(), {}, {"--no-startup"}, "image-editor", true);
        ASSERT_EQ(host.Command("suite-missing SP Plug-ins Suite"), "ok");
        ASSERT_EQ(host.Command("call SP Interface|Startup"), "ok");
        EXPECT_EQ(Prefixed(host.State(), "helpbook"), std::vector<std::string> {(folder / "Trelvo PS 1.2.0.plugin").string()});
        EXPECT_TRUE(Listening());
        EXPECT_EQ(host.Quit(), 0);
    }
    // The consumer edition's host is not that application: the bundle that holds the module.
    auto host = Start(kConsumer, false);
    ASSERT_EQ(host->Command("suite-missing SP Plug-ins Suite"), "ok");
    ASSERT_EQ(host->Command("call SP Interface|Startup"), "ok");
    // For the consumer edition the help book is the loaded bundle's own path under its host's
    // Plug-Ins folder.
    EXPECT_EQ(Prefixed(host->State(), "helpbook"), std::vector<std::string> {
        (env.root() / "Applications" / "Adobe Photoshop Elements 4.0" / "Plug-Ins" / "Trelvo PSE 1.2.0.plugin").string()});
    EXPECT_EQ(host->Quit(), 0);
}

TEST_F(PluginInHost, AModuleOutsideABundleRunsWithoutTheLevercastWindow)
{
    // A bundle folder without Info.plist around the module.
    const fs::path plugIns = env.root() / "Applications" / "Adobe Photoshop Elements 4.0" / "Plug-Ins" / "Loose.plugin";
    // Only the executable is copied, renamed Loose, into Contents/MacOS. With no Info.plist around
    // it the plug-in still listens, but it names no help book and makes no window.
    fs::create_directories(plugIns / "Contents" / "MacOS");
    fs::copy(fs::path(PSE_BUNDLE) / "Contents" / "MacOS" / "Trelvo PSE 1.2.0", plugIns / "Contents" / "MacOS" / "Loose");
    HostProcess host((env.root() / "Applications").string(), {}, {"--no-startup"}, "consumer", true);
    ASSERT_EQ(host.Command("suite-missing SP Plug-ins Suite"), "ok");
    ASSERT_EQ(host.Command("call SP Interface|Startup"), "ok");
    const auto state = host.State();
    EXPECT_TRUE(Prefixed(state, "helpbook").empty());
    EXPECT_EQ(LevercastWindow(state), "");
    EXPECT_TRUE(Listening());
    EXPECT_EQ(host.Quit(), 0);
    EXPECT_TRUE(Has(host.output(), "no plug-in bundle found; the Levercast window is not available"));
}

TEST_F(PluginInHost, TheConsumerEditionRegistersAsItsHostAndNamesItInTheAboutBox)
{
    auto host = Start(kConsumer);
    const auto clients = Clients();
    ASSERT_EQ(clients.size(), 1u);
    // Started with its own Startup; the client line carries this edition's signature instead of
    // the image editor's.
    EXPECT_NE(clients[0].find("kind=2 mask=0x00000f03 signature=8ELE"), std::string::npos) << clients[0];
    EXPECT_EQ(runtime_test::RawRequest(port, "Unknown=1"), "PIResult=0");
    ASSERT_EQ(host->Command("about"), "ok");
    EXPECT_EQ(Prefixed(host->State(), "alert"), std::vector<std::string> {AboutText(kConsumer)});
    // Value commands as in the image editor.
    EXPECT_EQ(runtime_test::RawRequest(port, "DynamicBegin=paintbrushTool,masterDiameter,px"), "PIResult=0");
    EXPECT_EQ(runtime_test::RawRequest(port, "DynamicChange=42"), "PIResult=0");
    std::string diameter;
    for (int attempt = 0; attempt < 300 && diameter != "#Pxl 42"; ++attempt) {
        std::this_thread::sleep_for(10ms);
        diameter = host->State()["brush.masterDiameter"];
    }
    EXPECT_EQ(diameter, "#Pxl 42");
    EXPECT_EQ(runtime_test::RawRequest(port, "DynamicEnd="), "PIResult=0");
    EXPECT_EQ(host->Quit(), 0);
}

TEST_F(PluginInHost, WithoutAPreferenceEachEditionListensOnItsDefaultPort)
{
    // Removing the preferences folder leaves no port preference, so each edition listens on its
    // default port and not on the fixture's.
    fs::remove_all(env.home() / "Library" / "Preferences");
    // Each edition is paired with its host's own preferences path under HOME, whose open error the
    // plug-in logs.
    const std::pair<const Edition*, std::string> editions[] {
        {&kImageEditor, "/Library/Preferences/Adobe Photoshop CS2 Settings/Adobe Photoshop CS2 Prefs.psp"},
        {&kConsumer, "/Library/Preferences/Adobe Photoshop Elements 4 Settings/Adobe Photoshop Elements 4 Prefs.psp"}};
    for (const auto& [edition, hostPreferences] : editions) {
        auto host = Start(*edition);
        EXPECT_EQ(runtime_test::RawRequest(edition->defaultPort, "Unknown=1"), "PIResult=0") << edition->profile;
        EXPECT_FALSE(Listening()) << edition->profile;
        EXPECT_EQ(host->Quit(), 0);
        // The host's own preferences file, looked for by its plain path.
        EXPECT_TRUE(Has(host->output(), "getZoomWithScrollWheel open error path=" + env.home().string() + hostPreferences))
            << edition->profile << ::testing::PrintToString(host->output());
    }
}

TEST_F(PluginInHost, APortPreferenceAbove32767IsServedAndOneOutsideThePortsIsRefused)
{
    for (const Edition& edition : {kImageEditor, kConsumer}) {
        // Above the ephemeral range, so no client socket of another test can hold it.
        const int high = runtime_test::FreePort(61000, 65535);
        // The high port is written as the preference and served as it is.
        runtime_test::WritePortPreference(env, edition.domain, edition.defaultPort, high);
        auto host = Start(edition);
        EXPECT_EQ(runtime_test::RawRequest(high, "Unknown=1"), "PIResult=0") << edition.profile;
        EXPECT_EQ(host->Quit(), 0);
        // Whatever its width: 2^32 + 15001 must not serve on 15001, nor 2^32 silently on the default.
        for (const long long outside : {70000LL, 4294982297LL, 4294967296LL, -4294967295LL}) {
            runtime_test::WritePortPreference(env, edition.domain, edition.defaultPort, outside);
            host = Start(edition);
            EXPECT_EQ(runtime_test::RawRequest(edition.defaultPort, "Unknown=1"), "PIResult=0") << outside;
            const int wrapped = runtime_test::RawConnect(int(outside & 0xFFFF));
            EXPECT_LT(wrapped, 0) << outside;
            if (wrapped >= 0)
                close(wrapped);
            EXPECT_EQ(host->Quit(), 0);
            // The log must name the domain, the refused value and the default used in its place.
            EXPECT_TRUE(Has(host->output(), "the preference \"Port " + std::to_string(edition.defaultPort) + "\" of "
                    + edition.domain + " is " + std::to_string(outside) + ", not a port (1-65535); using port "
                    + std::to_string(edition.defaultPort)))
                << outside << ::testing::PrintToString(host->output());
        }
    }
}

TEST_F(PluginInHost, InTheConsumerEditionButtonOneOnlyExplainsEveryTime)
{
    auto host = Start(kConsumer);
    ASSERT_EQ(Clients().size(), 1u);
    // Lists every window line of the host's state, so the presses can be shown to change none.
    const auto windows = [&] {
        std::vector<std::string> lines;
        for (const auto& [key, value] : host->State())
            if (key.rfind("window.", 0) == 0)
                lines.push_back(key + "=" + value);
        return lines;
    };
    const auto before = windows();
    // Only helper log lines after this point are checked below.
    const std::size_t requests = helper.Log().size();
    for (int press = 1; press <= 2; ++press) {
        // Each press is a button-down then a button-up of button 1; the poll waits up to 5 s for
        // that press's alert.
        helper.Control({"button", "down", "1"});
        helper.Control({"button", "up", "1"});
        std::vector<std::string> alerts;
        for (int attempt = 0; attempt < 500 && alerts.size() < std::size_t(press); ++attempt) {
            std::this_thread::sleep_for(10ms);
            alerts = Prefixed(host->State(), "alert");
        }
        // After n presses there are n identical alerts, so the explanation repeats every time.
        EXPECT_EQ(alerts, std::vector<std::string>(std::size_t(press), "Static value control is not available"));
    }
    EXPECT_EQ(windows(), before);
    const auto log = helper.Log();
    // No helper request logged since the presses may start with "3dsl".
    EXPECT_FALSE(std::any_of(log.begin() + std::ptrdiff_t(requests), log.end(),
        [](const std::string& line) { return line.rfind("3dsl", 0) == 0; }));
    EXPECT_EQ(host->Quit(), 0);
}

TEST_F(PluginInHost, CommandsReachTheHost)
{
    auto host = Start(kImageEditor);
    // The menu request reaches the host as a press of an item whose recorded title carries a
    // degree sign the request lacks; the tool request is recorded as the class ErTl.
    EXPECT_EQ(runtime_test::RawRequest(port, "Menu=^Image^Rotate Canvas^90 CW"), "PIResult=0");
    EXPECT_EQ(runtime_test::RawRequest(port, "Tool=eraserTool"), "PIResult=0");
    const auto state = host->State();
    EXPECT_EQ(Prefixed(state, "press"), std::vector<std::string> {"^Image^Rotate Canvas^90° CW|run"});
    EXPECT_EQ(state.at("tool"), "ErTl");
    EXPECT_EQ(host->Quit(), 0);
}

}
