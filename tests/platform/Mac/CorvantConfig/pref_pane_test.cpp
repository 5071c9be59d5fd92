/*
 * Runs the preference pane in a host process against a pane tree built per case, driven by a table
 * of cases. Each Case varies the Layout, may start the launcher first, and lists steps: each is a
 * host command or an action taken by the test itself. After each step, the fields of its Expect
 * that are set are compared with the host's state dump, the log lines added since the last step,
 * the login-item file and the process table. The host runs on a virtual clock that moves only with
 * "advance N", while launcher processes are real and are waited for on the real clock.
 */
#include "pane_test_support.h"

#include <pref_pane_host/host_process.h>
#include <standin/launch.h>
#include <standin/process/registry.h>
#include <standin/toolkit/switches.h>
#include <testsupport/temp_environment.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <csignal>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <utility>

namespace fs = std::filesystem;
using pref_pane_host::testing::HostProcess;

namespace {

using pane_test::Read;
using pane_test::Value;
using pane_test::WaitFor;

// Relative to the temporary system root.
const char* const kPane = "Library/PreferencePanes/Trelvo orbimenu.prefPane";

// Each field trims or alters the tree: with configApp false, construction stops before the
// configuration application; with launcher false, it stops before the launcher.
// launcherIgnoresQuit writes an Info.plist key, and launcherUnstartable drops execute permission
// from the launcher's executable.
struct Layout {
    bool configApp = true;
    bool launcher = true;
    bool launcherIgnoresQuit = false;
    bool launcherUnstartable = false;
    std::string launcherScript {}; // non-empty: the launcher's executable is this shell script
    std::string configStrings {}; // empty: the core's table
    std::optional<std::string> paneStrings {}; // nullopt: the pane's own table
};


// The pane bundle as the install tree lays it out, with a configuration application and a
// launcher that run the stand-in helper program, in a temporary HOME, runtime folder and root.
class PaneTree {
public:
    explicit PaneTree(const Layout& layout)
    {
        pane = env.system_root() / kPane;
        fs::create_directories(pane.parent_path());
        fs::copy(PANE_BUILD_BUNDLE, pane, fs::copy_options::recursive);
        // nullopt keeps the bundle's strings file; any other value removes it, and a non-empty
        // value writes a replacement.
        if (layout.paneStrings) {
            fs::remove(pane / "Contents/Resources/English.lproj/Localizable.strings");
            if (!layout.paneStrings->empty())
                std::ofstream(pane / "Contents/Resources/English.lproj/Localizable.strings") << *layout.paneStrings;
        }
        const fs::path app = pane / "Contents/MacOS/Trelvo orbimenu.app";
        // Set before the early returns, so LoginItem, ScriptLaunches and the launcher checks have
        // a path even when the launcher is not built.
        launcherApp = app / "Contents/MacOS/Trelvo orbimenu Helper.app";
        if (!layout.configApp)
            return;
        fs::create_directories(app / "Contents/MacOS");
        fs::create_directories(app / "Contents/Resources/English.lproj");
        fs::copy_file(CONFIG_APP_INFO, app / "Contents/Info.plist");
        fs::copy_file(STANDIN_HELPER_APP, app / "Contents/MacOS/Trelvo orbimenu");
        if (layout.configStrings.empty())
            fs::copy_file(CORE_STRINGS, app / "Contents/Resources/English.lproj/Localizable.strings");
        else
            std::ofstream(app / "Contents/Resources/English.lproj/Localizable.strings") << layout.configStrings;
        if (!layout.launcher)
            return;
        fs::create_directories(launcherApp / "Contents/MacOS");
        std::ofstream(launcherApp / "Contents/Info.plist")
            << "<plist version=\"1.0\"><dict><key>CFBundleName</key><string>Trelvo orbimenu Helper</string>"
               "<key>CFBundleExecutable</key><string>StandinHelperApp</string>"
            << (layout.launcherIgnoresQuit ? "<key>TrelvoStandinIgnoresQuit</key><true/>" : "") << "</dict></plist>";
        if (layout.launcherScript.empty()) {
            fs::copy_file(STANDIN_HELPER_APP, launcherApp / "Contents/MacOS/StandinHelperApp");
        } else {
            std::ofstream(launcherApp / "Contents/MacOS/StandinHelperApp") << layout.launcherScript;
            fs::permissions(launcherApp / "Contents/MacOS/StandinHelperApp", fs::perms::owner_all);
        }
        // Applied after the script or binary is in place, so either way the executable ends up
        // readable and writable but not executable.
        if (layout.launcherUnstartable)
            fs::permissions(launcherApp / "Contents/MacOS/StandinHelperApp", fs::perms::owner_read | fs::perms::owner_write);
    }

    // Terminates every listed process except the test itself.
    ~PaneTree() { StopOthers(0); }

    // keep lets the host survive while the programs it started are stopped.
    void StopOthers(pid_t keep) const
    {
        for (const auto& process : standin::ListProcesses())
            if (process.pid != getpid() && process.pid != keep)
                kill(process.pid, SIGTERM);
    }

    int Processes(const std::string& name) const
    {
        int count = 0;
        for (const auto& process : standin::ListProcesses())
            count += process.name == name;
        return count;
    }
    bool LauncherRunning() const { return Processes("Trelvo orbimenu Helper") > 0; }
    void StartLauncher() const
    {
        CFURLRef url = standin::cf::CreateFileURL(launcherApp.string(), true);
        // An assert here returns only from StartLauncher; the launcher must already be listed once
        // the open call returns.
        ASSERT_EQ(LSOpenCFURLRef(url, nullptr), noErr);
        CFRelease(url);
        ASSERT_TRUE(LauncherRunning());
    }
    void StopLauncherFromOutside() const
    {
        for (const auto& process : standin::ListProcesses())
            if (process.name == "Trelvo orbimenu Helper")
                kill(process.pid, SIGTERM);
    }
    // A real process ending: waited for on the real clock.
    bool WaitForLauncher(bool running) const
    {
        return WaitFor([&] { return LauncherRunning() == running; });
    }
    // The processes a launcher script started (it writes its pid beside itself): how many, and how
    // many of them still run.
    std::pair<int, int> ScriptLaunches() const
    {
        std::ifstream pids(launcherApp.string() + "/Contents/MacOS/StandinHelperApp.pids");
        int started = 0, running = 0;
        // Each pid line counts as one start and, when the process is still alive, as one running;
        // a missing file gives {0, 0}.
        for (pid_t pid = 0; pids >> pid; ++started)
            running += standin::IsProcessAlive(pid);
        return { started, running };
    }
    bool LoginItem() const
    {
        const std::string items = Read(env.home() / "Library/Preferences/loginwindow.plist");
        // A login item exists when the launcher's bundle name appears anywhere in
        // loginwindow.plist.
        return items.find("Trelvo orbimenu Helper.app") != std::string::npos;
    }

    trelvo::test::TempEnvironment env;
    fs::path pane;
    fs::path launcherApp;
};


bool Logged(const std::vector<std::string>& lines, const std::string& text)
{
    for (const auto& line : lines)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

const char* const kRunning = "Trelvo orbimenu is enabled. Click the button to disable it.";
const char* const kStopped = "Trelvo orbimenu is disabled. Click the button to enable it.";

// What a step leaves; empty texts and -1 are not checked.
struct Expect {
    // Unset fields stay at nullptr or -1, and the step loop skips them.
    const char* title = nullptr;
    int enabled = -1;
    const char* status = nullptr;
    int loginItem = -1;
    int launcher = -1; // running; waited for when 0
    // When this is 1, the first timer's entry must also begin with "5.000|repeats|".
    int timers = -1;
    int sheets = -1;
    const char* logged = nullptr;
    const char* notLogged = nullptr;
    int observed = -1; // activation observers
    int configApps = -1; // configuration application processes
    const char* sheetTitle = nullptr; // of the last sheet
    const char* sheetMessage = nullptr;
    // Compared as the pair (count, 0).
    int scriptLaunches = -1; // started by a launcher script, none of which may still run
};

struct Step {
    std::string command; // a host command, or "start launcher", "stop launcher"
    Expect expect;
};

struct Case {
    const char* name;
    Layout layout;
    bool running;
    std::vector<Step> steps;
};

// Lets gtest print a case by its name.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class PrefPane : public ::testing::TestWithParam<Case> { };

TEST_P(PrefPane, ShowsAndTogglesTheBackgroundProgram)
{
    const Case& c = GetParam();
    PaneTree tree(c.layout);
    if (c.running)
        tree.StartLauncher();
    // With a virtual clock, host timers fire only on the "advance N" steps.
    HostProcess host({ "--virtual-clock" });
    for (const Step& step : c.steps) {
        SCOPED_TRACE(step.command);
        // "start launcher", "stop launcher" and "make front" are handled by the test; any other
        // text is sent to the host, which must report it done.
        if (step.command == "start launcher")
            tree.StartLauncher();
        else if (step.command == "stop launcher")
            tree.StopLauncherFromOutside();
        else if (step.command == "make front")
            ASSERT_GT(standin::toolkit::MakeFrontProcess(host.pid()), 0);
        else
            ASSERT_TRUE(host.Do(step.command).done);
        const Expect& e = step.expect;
        if (e.launcher >= 0) {
            // Waits up to the real-clock bound of 30 seconds for the launcher to reach the wanted
            // state.
            EXPECT_TRUE(tree.WaitForLauncher(e.launcher == 1));
        }
        // The lines and the state are read after the wait, so they include whatever happened while
        // the launcher came up or went away.
        const auto lines = host.NewLines();
        const std::string state = host.State();
        if (e.title) {
            EXPECT_EQ(Value(state, "button.title"), e.title);
        }
        if (e.enabled >= 0) {
            EXPECT_EQ(Value(state, "button.enabled"), std::to_string(e.enabled));
        }
        if (e.status) {
            EXPECT_EQ(Value(state, "status"), e.status);
        }
        if (e.loginItem >= 0) {
            EXPECT_EQ(tree.LoginItem(), e.loginItem == 1);
        }
        if (e.timers >= 0) {
            EXPECT_EQ(Value(state, "timers"), std::to_string(e.timers));
            if (e.timers == 1) {
                EXPECT_EQ(Value(state, "timer.0").substr(0, 14), "5.000|repeats|");
            }
        }
        if (e.sheets >= 0) {
            EXPECT_EQ(Value(state, "sheets"), std::to_string(e.sheets));
        }
        if (e.logged) {
            EXPECT_TRUE(Logged(lines, e.logged)) << e.logged;
        }
        if (e.notLogged) {
            EXPECT_FALSE(Logged(lines, e.notLogged)) << e.notLogged;
        }
        if (e.observed >= 0) {
            EXPECT_EQ(Value(state, "observers.NSApplicationWillBecomeActiveNotification"),
                e.observed ? std::to_string(e.observed) : "<none>");
        }
        if (e.configApps >= 0) {
            EXPECT_EQ(tree.Processes("Trelvo orbimenu"), e.configApps);
        }
        if (e.scriptLaunches >= 0) {
            EXPECT_EQ(tree.ScriptLaunches(), std::make_pair(e.scriptLaunches, 0));
        }
        const std::string last = std::to_string(std::max(0, std::atoi(Value(state, "sheets").c_str()) - 1));
        if (e.sheetTitle) {
            EXPECT_EQ(Value(state, "sheet." + last + ".title"), e.sheetTitle);
        }
        if (e.sheetMessage) {
            EXPECT_EQ(Value(state, "sheet." + last + ".message"), e.sheetMessage);
        }
    }
    // The programs the host started share its output; they end first, so that its output ends with it.
    tree.StopOthers(host.pid());
    EXPECT_EQ(host.Quit(), 0);
}

// Positional: title "Stop", enabled 1, the running status, login item unchecked, launcher running,
// then the timer count.
Expect Running(int timers = 0) { return { "Stop", 1, kRunning, -1, 1, timers }; }
// Like Running, but launcher 0 waits until no launcher is listed.
Expect Stopped(int timers = 0) { return { "Start", 1, kStopped, -1, 0, timers }; }
// A start that did not come up: no login item, the timer path, and no copy of the launcher left.
Expect FailedStart(int timers, int scriptLaunches)
{
    // Status and sheets are left unchecked; enabled 0 with title "Start" is the disabled button.
    return { .title = "Start", .enabled = 0, .loginItem = 0, .launcher = 0, .timers = timers,
        .scriptLaunches = scriptLaunches };
}
// The host empties a pool after every event and timer call: nothing the pane makes is leaked.
Expect Pooled(Expect e)
{
    // The step fails if any new log line contains "just leaking".
    e.notLogged = "just leaking";
    return e;
}

// The positional Expects fill fields in declaration order. For example, {"Stop", 1, kRunning, -1,
// 1, 0, 0, nullptr, nullptr, 1, 1} means title Stop, enabled, running status, login item
// unchecked, launcher running, no timers, no sheets, no log checks, one activation observer and
// one configuration application. An empty title or status string is compared as empty, which is
// not the same as skipping the check.
const Case kCases[] = {
    { "SelectWhileRunning", {}, true,
        { { "select", { "Stop", 1, kRunning, -1, 1, 0, 0, nullptr, nullptr, 1, 1 } }, { "deselect", { .observed = 0 } },
            { "select", { "Stop", 1, kRunning, -1, 1, 0, 0, nullptr, nullptr, 1, 1 } } } },
    { "SelectWhileStopped", {}, false, { { "select", Stopped() } } },
    { "ClickWhileRunning", {}, true,
        { { "select", Running() }, { "click", { "Stop", 0, kRunning, -1, -1, 1 } },
            { "advance 1", { "Stop", 0, nullptr, 0, 0, 1 } }, { "advance 4", Stopped() },
            { "advance 10", Stopped() } } },
    { "ClickWhileStopped", {}, false,
        { { "select", Stopped() }, { "click", { "Stop", 1, kRunning, 1, 1, 0 } } } },
    // A start that fails leaves no login item and no launcher behind, however often it is tried.
    { "ClickWithAnUnstartableLauncher", { .launcherUnstartable = true }, false,
        { { "select", Stopped() }, { "click", { "Start", 0, nullptr, 0, 0, 1 } }, { "advance 5", Stopped() },
            { "click", { "Start", 0, nullptr, 0, 0, 1 } } } },
    { "ClickWithALauncherThatEnds", { .launcherScript = "#!/bin/sh\necho $$ >> \"$0.pids\"\nexit 1\n" }, false,
        { { "select", Stopped() }, { "click", FailedStart(1, 1) }, { "advance 5", Stopped() } } },
    { "ClickWithALauncherThatNeverComesUp",
        { .launcherScript = "#!/bin/sh\necho $$ >> \"$0.pids\"\nexec sleep 60\n" }, false,
        { { "select", Stopped() }, { "click", FailedStart(1, 1) }, { "send toggleFBAHelper:", FailedStart(2, 2) },
            { "advance 5", Stopped() } } },
    { "LauncherThatIgnoresTheQuitEvent", { .launcherIgnoresQuit = true }, true,
        { { "select", Running() }, { "click", { "Stop", 0, nullptr, 0, 1, 1 } }, { "advance 5", Pooled(Running(1)) },
            { "advance 5", Pooled(Running(1)) }, { "stop launcher", Pooled({ .launcher = 0 }) },
            { "advance 5", Pooled(Stopped()) } } },
    { "NoLauncher", { .launcher = false }, false,
        { { "select", { "Start", 0, kStopped, -1, -1, 0, 0, nullptr, "IsBackendRunning" } },
            { "activate", { "Start", 0, kStopped } },
            { "send toggleFBAHelper:", { "Start", 0, kStopped, 0, 0, 0, 0, nullptr, "exception" } } } },
    { "NoConfigurationApplication", { .configApp = false, .paneStrings = "\"PPConfigToolNotFoundTitle\" = \"Introuvable\";\n"
                                                                          "\"PPConfigToolNotFoundMsg\" = \"Nulle part \\n ici.\";\n" },
        false,
        { { "select", { "", 0, "", -1, -1, 0, 1, "PPx::RuntimeError during IsBackendRunning()", nullptr, -1, 0,
                          "Introuvable", "Nulle part \\n ici." } },
            { "answer", { .sheets = 1 } } } },
    { "NoConfigurationApplicationNorPaneTexts", { .configApp = false, .paneStrings = "" }, false,
        { { "select", { "", 0, "", -1, -1, 0, 1, "PPx::RuntimeError during IsBackendRunning()", nullptr, -1, 0,
                          "Trelvo orbimenu Not Found",
                          "Trelvo orbimenu was not found in your computer. \\nPlease verify that Trelvo orbimenu is "
                          "installed in your Applications root folder." } } } },
    { "WrongFormats", { .configStrings = "\"Start/StopBtn\" = \"%@ %@\";\n\"Start/StopText\" = \"%n %@\";\n\"Stop\" = \"%s\";\n" },
        true,
        { { "select", { "", 1, "", -1, 1, 0, 0, "\"Start/StopBtn\" is not a format" } },
            { "activate", { "", 1, "", -1, -1, -1, -1, "\"Start/StopText\" is not a format" } } } },
    { "PercentSFormat", { .configStrings = "\"Start/StopBtn\" = \"%s\";\n\"Start/StopText\" = \"%@ and %@%%\";\n" }, false,
        { { "select", { "", 1, "disabled and enable%", -1, -1, -1, -1, "\"Start/StopBtn\" is not a format" } } } },
    { "DeselectDuringTheTimer", {}, true,
        { { "select", Running() }, { "click", { .timers = 1 } }, { "deselect", { .launcher = 0, .timers = 1, .observed = 0 } },
            { "activate", { "Stop", 0, nullptr, 0, 0, 1 } }, { "advance 5", Stopped() } } },
    { "ActivationWhileSelected", {}, false,
        { { "select", Stopped() }, { "start launcher", { "Start", 1, kStopped } }, { "activate", Running() },
            { "stop launcher", { "Stop", 1, kRunning, -1, 0 } }, { "make front", Stopped() } } },
};

// Names each instance after its Case.
INSTANTIATE_TEST_SUITE_P(Table, PrefPane, ::testing::ValuesIn(kCases),
    [](const auto& info) { return std::string(info.param.name); });

}
