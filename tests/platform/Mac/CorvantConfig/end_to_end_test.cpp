/*
 * Installs the build tree into a temporary root with cmake --install, runs the preference host
 * found in that root and selects the pane. It then follows the real chain of processes: the pane
 * opens the configuration application, which starts the helper and adds a login item. A click must
 * stop that helper and remove the login item, and the log must show both App::start and App::stop
 * finishing. Real processes are waited for on the real clock.
 */
#include "pane_test_support.h"

#include <pref_pane_host/host_process.h>
#include <standin/process/registry.h>
#include <testsupport/temp_environment.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using pref_pane_host::testing::HostProcess;
using trelvo_helper::testing::ChildProcess;

namespace {

using pane_test::Read;
using pane_test::Value;
using pane_test::WaitFor;




// A process counts as registered when the standin registry lists it under that name.
bool Registered(const std::string& name) { return standin::FindProcessNamed(name).has_value(); }

}

TEST(PrefPaneEndToEnd, TheHostFromTheInstallTreeStartsAndStopsTheBackgroundProgram)
{
    trelvo::test::TempEnvironment env;
    const fs::path root = env.system_root();
    // The install's listing would fill the pipe nobody reads while it runs.
    ChildProcess install({ "/bin/sh", "-c", "exec \"$0\" --install \"$1\" --prefix \"$2\" >/dev/null", CMAKE_PROGRAM,
        BUILD_DIR, root.string() });
    // The install must exit with status 0 before any of its files are checked.
    ASSERT_EQ(install.Wait(false), 0);
    const fs::path pane = root / PANE_INSTALL_DIR;
    ASSERT_TRUE(fs::exists(pane / "Contents/MacOS/Trelvo orbimenu"));
    // The configuration application lies only inside the pane bundle, not in Applications.
    ASSERT_FALSE(fs::exists(root / "Applications/Trelvo orbimenu.app"));

    // The host is started from inside the temporary root, so the pane it loads is the installed
    // one.
    HostProcess host({}, (root / "Applications/System Preferences.app/Contents/MacOS/PrefPaneHost").string());
    ASSERT_TRUE(host.Do("select").done);
    EXPECT_EQ(Value(host.State(), "selected"), "Trelvo orbimenu");
    // The pane opens the configuration application, whose window starts the background program.
    EXPECT_TRUE(WaitFor([] { return Registered("Trelvo orbimenu"); }));
    EXPECT_TRUE(WaitFor([] { return Registered("Trelvo orbimenu Helper"); }));
    const std::string items = Read(env.home() / "Library/Preferences/loginwindow.plist");
    // The login item names the helper through its path inside the installed pane bundle.
    EXPECT_NE(items.find(PANE_INSTALL_DIR "/Contents/MacOS/Trelvo orbimenu.app/Contents/MacOS/Trelvo orbimenu Helper.app"),
        std::string::npos);
    // The pane looks again when the user comes back to it.
    ASSERT_TRUE(host.Do("activate").done);
    EXPECT_EQ(Value(host.State(), "button.title"), "Stop");
    // The pid is taken before the click, so the wait that follows watches that one process end.
    const pid_t launcher = standin::FindProcessNamed("Trelvo orbimenu Helper")->pid;

    ASSERT_TRUE(host.Do("click").done);
    EXPECT_TRUE(WaitFor([launcher] { return !standin::IsProcessAlive(launcher); }));
    EXPECT_TRUE(WaitFor([&host] { return Value(host.State(), "button.title") == "Start"; }));
    EXPECT_EQ(Read(env.home() / "Library/Preferences/loginwindow.plist").find("Trelvo orbimenu Helper.app"),
        std::string::npos);
    const std::string log = Read(env.home() / "Library/Logs/Trelvoorbimenu.log");
    EXPECT_NE(log.find("App::start end"), std::string::npos) << log;
    EXPECT_NE(log.find("App::stop end"), std::string::npos) << log;
    // The host must quit with exit status 0.
    EXPECT_EQ(host.Quit(), 0);

    // What the program started outlives it, as on the desktop.
    for (const auto& process : standin::ListProcesses())
        if (process.pid != getpid())
            kill(process.pid, SIGTERM);
}
