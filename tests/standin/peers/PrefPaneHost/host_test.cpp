/*
 * Tests a preference-pane host in two ways: in this process through InProcessHost, and as a
 * separate program through HostProcess. Each test first writes probe pane bundles into a temporary
 * environment with MakeProbePaneBundle, passing any extra plist key fragments that change how a
 * probe behaves. It then loads or launches the host, drives it with select, deselect and click
 * requests, and reads back its key=value dump or state text. Lines and Value pick entries out of
 * that text, and the call.N lines record, in order, the pane methods the host called.
 */
#include "probe_pane_bundle.h"

#include <pref_pane_host/host_process.h>
#include <testsupport/temp_environment.h>

#include <gtest/gtest.h>

#include <sstream>

#include <standin/toolkit.h>

namespace fs = std::filesystem;
using pref_pane_host::testing::HostProcess;
using pref_pane_host::testing::InProcessHost;

namespace {

// Keeps every line that starts with prefix, in dump order; rfind(prefix, 0) == 0 can only match at
// position 0, so it works as a starts-with test.
std::vector<std::string> Lines(const std::string& dump, const std::string& prefix)
{
    std::vector<std::string> found;
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0)
            found.push_back(line);
    return found;
}

std::string Value(const std::string& dump, const std::string& key)
{
    auto lines = Lines(dump, key + "=");
    return lines.empty() ? "<none>" : lines.back().substr(key.size() + 1);
}

}

TEST(PrefPaneHost, CallsThePaneInThePlatformsOrderAndShowsItsView)
{
    trelvo::test::TempEnvironment env;
    const fs::path panes = env.home() / "Library/PreferencePanes";
    cocoa_test::MakeProbePaneBundle(panes, "Alpha");
    cocoa_test::MakeProbePaneBundle(panes, "Stays", "<key>ProbeUnselectReply</key><string>later</string>");
    cocoa_test::MakeProbePaneBundle(panes, "Throws", "<key>ProbeThrowsIn</key><string>didSelect</string>");
    cocoa_test::MakeProbePaneBundle(panes, "Unknown", "", "NoSuchPane");
    fs::create_directories(panes / "NotABundle.prefPane");
    // Five entries: the plain folder with the .prefPane name comes back with the four bundles, and
    // only Load tells them apart.
    const auto found = pref_pane_host::FindPaneBundles();
    ASSERT_EQ(found.size(), 5u);

    InProcessHost in;
    auto& host = in.host();
    for (const auto& bundle : found)
        host.Load(bundle);
    ASSERT_EQ(host.PaneCount(), 3u); // the unknown class and the plain folder are skipped
    EXPECT_FALSE(IsWindowVisible(host.Window()));

    // Index 0 is Alpha, the first pane loaded; selecting it is what makes the hidden window
    // visible.
    ASSERT_TRUE(host.Select(0));
    EXPECT_TRUE(IsWindowVisible(host.Window()));
    EXPECT_EQ(Value(host.Dump(), "window.title"), "Alpha");
    EXPECT_EQ(Value(host.Dump(), "button.title"), "Press");
    ASSERT_TRUE(host.ClickButton());
    EXPECT_EQ(Value(host.Dump(), "status"), "pressed 1");

    // A pane that answers "later" keeps the selection; one that throws is logged and the host goes on.
    ASSERT_TRUE(host.Select(1));
    // Stays answers "later", so deselecting fails and leaves it selected.
    EXPECT_FALSE(host.Deselect());
    // The same refusal blocks switching to pane 2, so the dump still names Stays.
    EXPECT_FALSE(host.Select(2));
    EXPECT_EQ(Value(host.Dump(), "selected"), "Stays");
    EXPECT_EQ(Value(host.Dump(), "button.title"), "Press");

    // Loading makes one initWithBundle:/loadMainView pair per accepted pane. Selecting Alpha adds
    // willSelect and didSelect. Moving to Stays runs shouldUnselect, willUnselect and didUnselect
    // before Stays' own willSelect and didSelect. Each refused attempt after that adds a single
    // shouldUnselect and no other call.
    const std::vector<std::string> calls {
        "call.0=initWithBundle:", "call.1=loadMainView", "call.2=initWithBundle:", "call.3=loadMainView",
        "call.4=initWithBundle:", "call.5=loadMainView", "call.6=willSelect", "call.7=didSelect",
        "call.8=shouldUnselect", "call.9=willUnselect", "call.10=didUnselect", "call.11=willSelect",
        "call.12=didSelect", "call.13=shouldUnselect", "call.14=shouldUnselect" };
    EXPECT_EQ(Lines(host.Dump(), "call."), calls);
}

TEST(PrefPaneHost, PaneThatThrowsIsLoggedAndTheHostGoesOn)
{
    trelvo::test::TempEnvironment env;
    const fs::path bundle = cocoa_test::MakeProbePaneBundle(env.root(), "Throws",
        "<key>ProbeThrowsIn</key><string>didSelect</string>");
    // With --pane the program loads only the given bundle, so Throws is pane 0 and a bare "select"
    // reaches it.
    HostProcess process({ "--pane", bundle.string(), "--virtual-clock" });
    EXPECT_TRUE(process.Do("select").done);
    auto lines = process.NewLines();
    ASSERT_FALSE(lines.empty());
    // The exception from didSelect comes out as the first new output line, and the pane still
    // counts as selected.
    EXPECT_NE(lines[0].find("didSelect of Throws threw: probe threw in didSelect"), std::string::npos);
    EXPECT_EQ(Value(process.State(), "selected"), "Throws");
    EXPECT_EQ(process.Quit(), 0);
}

TEST(PrefPaneHost, ProgramServesItsStateAndCommandsAndQuitsOnTheQuitEvent)
{
    trelvo::test::TempEnvironment env;
    const fs::path bundle = cocoa_test::MakeProbePaneBundle(env.home() / "Library/PreferencePanes", "Probe");
    // Without --pane the program finds the bundle in the home's PreferencePanes folder, which is
    // why "panes" is 1.
    HostProcess process({ "--virtual-clock" });
    std::string state = process.State();
    EXPECT_EQ(Value(state, "panes"), "1");
    EXPECT_EQ(Value(state, "pane.0"), "Probe|" + bundle.string());
    EXPECT_EQ(Value(state, "selected"), "");
    EXPECT_NE(Value(state, "clock").find("|virtual"), std::string::npos);

    struct Case {
        const char* command;
        bool done;
    };
    // State carries from case to case. While nothing is selected, click and select 1 fail.
    // Malformed or unknown commands fail. A bare "select" selects pane 0. The first deselect
    // succeeds and the second fails because nothing is left to deselect. The closing "select 0"
    // selects again, which is why the window is visible at the end.
    for (const Case& c : { Case { "click", false }, Case { "select 1", false }, Case { "select x", false },
             Case { "advance -1", false }, Case { "advance nan", false }, Case { "answer 2", false },
             Case { "answer", false }, Case { "", false }, Case { "dance", false }, Case { "select", true },
             Case { "click", true }, Case { "activate", true }, Case { "advance 7.5", true }, Case { "deselect", true },
             Case { "deselect", false }, Case { "select 0", true } })
        EXPECT_EQ(process.Do(c.command).done, c.done) << c.command;
    state = process.State();
    EXPECT_EQ(Value(state, "status"), "pressed 1");
    EXPECT_EQ(Value(state, "window.visible"), "1");

    // The quit helper sends the quit event to the process named kProcessName. Both it and the host
    // must then exit with 0.
    trelvo_helper::testing::ChildProcess quit({ QUIT_APPLICATION, pref_pane_host::kProcessName });
    EXPECT_EQ(quit.Wait(false), 0);
    std::vector<std::string> lines;
    EXPECT_EQ(process.WaitForExit(&lines), 0);
}
