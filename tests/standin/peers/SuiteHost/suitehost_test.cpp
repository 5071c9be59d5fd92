/*
 * Runs the host program in its default image-editor profile and checks what it reports. It loads
 * the probe bundle and calls its entry in order, delivers events posted over its socket to the
 * probe's handler, and keeps suite acquisitions balanced after shutdown. It also checks the model
 * commands, the separate control program that reaches the host by pid, and the probe module's
 * exported symbols. Entries and Alerts read the numbered state keys that many of these checks
 * compare against.
 */
#include "suitehost/host_process.h"
#include "testsupport/temp_environment.h"
#include "trelvo_helper/child_process.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using suitehost::testing::HostProcess;

// This reads entry.0, entry.1 and so on until the first missing index. A gap in the numbering
// hides every later entry, and an empty state gives an empty list.
std::vector<std::string> Entries(const std::map<std::string, std::string>& state)
{
    std::vector<std::string> entries;
    for (int i = 0; state.count("entry." + std::to_string(i)); ++i)
        entries.push_back(state.at("entry." + std::to_string(i)));
    return entries;
}

std::vector<std::string> Alerts(const std::map<std::string, std::string>& state)
{
    std::vector<std::string> alerts;
    for (int i = 0; state.count("alert." + std::to_string(i)); ++i)
        alerts.push_back(state.at("alert." + std::to_string(i)));
    return alerts;
}

// "nm -D --defined-only" of a module: the names it defines for others.
std::vector<std::string> DefinedDynamicSymbols(const std::string& path)
{
    std::vector<std::string> names;
    const std::string command = "nm -D --defined-only '" + path + "'";
    // If popen fails, the pipe is null, the loop never runs and the list comes back empty. pclose
    // runs when the unique_ptr goes out of scope.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::array<char, 512> line {};
    while (pipe && std::fgets(line.data(), int(line.size()), pipe.get())) {
        std::string text(line.data());
        const std::size_t last = text.find_last_of(' ');
        // The name is the last space-separated token, cut before the line end. In
        // "0000000000001120 T AutoPluginMain\n" the last space is at 18 and the last non-newline
        // is at 32, so the call returns 14 characters: AutoPluginMain.
        names.push_back(text.substr(last + 1, text.find_last_not_of("\r\n") - last));
    }
    return names;
}

class SuiteHostTest : public ::testing::Test {
protected:
    trelvo::test::TempEnvironment env;
};

TEST_F(SuiteHostTest, LoadsTheProbeAndCallsItsEntryInOrder)
{
    HostProcess host(env.system_root().string() + "/Applications", {PROBE_BUNDLE});
    auto state = host.State();
    EXPECT_EQ(state["profile"], "image-editor");
    EXPECT_EQ(state["signature"], "8BIM");
    EXPECT_EQ(state["front"], "1");
    EXPECT_NE(state["plugin.0"].find("/Plug-Ins/Probe.plugin loaded"), std::string::npos) << state["plugin.0"];
    EXPECT_EQ(host.Command("about"), "ok");
    EXPECT_EQ(host.Command("doit"), "ok");
    state = host.State();
    EXPECT_EQ(Entries(state), (std::vector<std::string> {"Probe.plugin|SP Interface|Startup|0",
                                  "Probe.plugin|SP Interface|About|0", "Probe.plugin|PS Photoshop|Do It|0"}));
    EXPECT_EQ(host.Quit(), 0);
    // The output shows "ready" only after the startup call. The Shutdown entry appears only once
    // Quit has run.
    EXPECT_EQ(host.output(), (std::vector<std::string> {"entry Probe.plugin|SP Interface|Startup|0", "ready",
                                 "entry Probe.plugin|SP Interface|About|0", "entry Probe.plugin|PS Photoshop|Do It|0",
                                 "entry Probe.plugin|SP Interface|Shutdown|0"}));
}

TEST_F(SuiteHostTest, EventPostedOverTheSocketReachesThePlugInsHandler)
{
    HostProcess host(env.system_root().string() + "/Applications", {PROBE_BUNDLE});
    // The kind 'Prob' 1 matches the event spec the probe installs on the application target at
    // startup.
    EXPECT_EQ(host.Command("post-event Prob 1"), "ok");
    // The event is dispatched on the host's loop; the next state request is served after it.
    const auto alerts = Alerts(host.State());
    EXPECT_NE(std::find(alerts.begin(), alerts.end(), "probe event 1"), alerts.end());
    EXPECT_EQ(host.Quit(), 0);
}

TEST_F(SuiteHostTest, SuitesBalanceAfterShutdownAndUnknownOnesAreRefused)
{
    HostProcess host(env.system_root().string() + "/Applications", {PROBE_BUNDLE});
    // Startup answers 0 only when the host refused an unknown name and an unknown version.
    EXPECT_EQ(Entries(host.State()).at(0), "Probe.plugin|SP Interface|Startup|0");
    // Calling Shutdown directly makes the probe remove its handler and notifier, so every suite it
    // acquired should be released by now.
    EXPECT_EQ(host.Command("call SP Interface|Shutdown"), "ok");
    const auto state = host.State();
    int suites = 0;
    for (const auto& [key, value] : state)
        if (key.rfind("suite.", 0) == 0) {
            ++suites;
            // Each suite value holds two counts separated by a space, and the two must be equal.
            const std::size_t space = value.find(' ');
            EXPECT_EQ(value.substr(0, space), value.substr(space + 1)) << key;
        }
    EXPECT_GE(suites, 3);
    EXPECT_EQ(host.Quit(), 0);
}

TEST_F(SuiteHostTest, StartedNotToBeFront)
{
    HostProcess host(env.system_root().string() + "/Applications", {PROBE_BUNDLE}, {"--no-front"});
    EXPECT_EQ(host.State()["front"], "0");
    EXPECT_EQ(host.Quit(), 0);
}

TEST_F(SuiteHostTest, ModelCommandsShowInTheState)
{
    HostProcess host(env.system_root().string() + "/Applications", {});
    EXPECT_EQ(host.Command("select-tool blurTool"), "ok");
    // An unknown tool gives an error and leaves the tool selected before it, BlTl, in place.
    EXPECT_EQ(host.Command("select-tool noSuchTool"), "error unknown tool noSuchTool");
    EXPECT_EQ(host.Command("disable-item ^File^Close"), "ok");
    // The rename argument takes the form item-path|new-name, and the renamed item stays enabled.
    EXPECT_EQ(host.Command("rename-item ^Image^Rotate Canvas^90° CW|90 CW"), "ok");
    EXPECT_EQ(host.Command("hide-menubar"), "ok");
    EXPECT_EQ(host.Command("frobnicate"), "error unknown command frobnicate");
    auto state = host.State();
    EXPECT_EQ(state["tool"], "BlTl");
    EXPECT_EQ(state["action.0"], "slct|0|{null=ref[class BlTl]}");
    EXPECT_EQ(state["item.^File^Close"], "disabled");
    EXPECT_EQ(state["item.^Image^Rotate Canvas^90 CW"], "enabled");
    EXPECT_EQ(state["item.^Apple^"], "enabled");
    EXPECT_EQ(state["menubar.visible"], "0");
    EXPECT_EQ(state["menubar.history"], "hidden");
    EXPECT_EQ(host.Quit(), 0);
}

TEST_F(SuiteHostTest, ControlProgramGivesCommandsAndReadsTheState)
{
    HostProcess host(env.system_root().string() + "/Applications", {});
    // This prepends the control program and the host's pid, reads all output lines before waiting,
    // and returns the exit status.
    auto control = [&](std::vector<std::string> words, std::string* output = nullptr) {
        words.insert(words.begin(), {SUITEHOST_CONTROL_PATH, "--pid", std::to_string(host.pid())});
        trelvo_helper::testing::ChildProcess child(words);
        while (auto line = child.ReadLine())
            if (output)
                *output += *line + "\n";
        return child.Wait(false);
    };
    EXPECT_EQ(control({"select-tool", "smudgeTool"}), 0);
    // Exit status 1 reports a command the host refused.
    EXPECT_EQ(control({"select-tool", "noSuchTool"}), 1);
    std::string state;
    EXPECT_EQ(control({"state"}, &state), 0);
    // The state arrives as key=value lines, and the surrounding newlines make the search match the
    // whole tool line.
    EXPECT_NE(state.find("\ntool=SrTl\n"), std::string::npos) << state;
    EXPECT_EQ(host.Quit(), 0);
}

TEST(ProbeModule, ExportsItsEntryPointOnly)
{
    // Built without PROBE_ENTRY_MAIN, the probe defines AutoPluginMain as its entry, and nm must
    // list only that name.
    EXPECT_EQ(DefinedDynamicSymbols(PROBE_MODULE), std::vector<std::string> {"AutoPluginMain"});
}

}
