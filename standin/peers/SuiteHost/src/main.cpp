// SuiteHost: the host application of the suite-based plug-ins, one program for every profile
// (the bundle's Info.plist names it). It loads the plug-ins of the plug-in folder beside its
// application folder, calls "Startup" once its main loop runs, "About" and "Do It" on request and
// "Shutdown" on quit, and serves its model, state and commands on its process socket.
//
//   SuiteHost [--no-front] [--virtual-clock] [--no-startup]
//
// Prints "ready" on standard output once "Startup" has been called.

#include "HostServer.h"
#include "Plugins.h"
#include "Profile.h"

#include "standin/ax.h"
#include "standin/cf.h"
#include "standin/events.h"
#include "standin/loop.h"
#include "standin/loop/termination.h"
#include "standin/process/registry.h"
#include "standin/pasteboard.h"
#include "standin/screen_refresh.h"
#include "standin/suitehost/host.h"
#include "standin/suitehost/host_document.h"
#include "standin/suitehost/host_drawing.h"
#include "standin/suitehost/host_windows.h"
#include "standin/toolkit.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The stand-ins' process-wide objects are made before any plug-in's function-static objects,
// so they are destroyed after them at exit.
void TouchPlatform()
{
    GetMainEventQueue();
    GetApplicationEventTarget();
    CFBundleGetMainBundle();
    FrontWindow();
    MenuRef root = AcquireRootMenu();
    if (root)
        ReleaseMenu(root);
    standin::toolkit::MenuBarHistory();
    standin::ax::Presses();
    standin::suitehost::SuiteCounts();
    standin::suitehost::BasicSuite();
    standin::pasteboard::ClipboardItems();
    standin::graphics::ScreenRefreshCallbackCount();
    GetUserFocusWindow();
}

OSType Signature(const std::string& text)
{
    return OSType(UInt8(text[0])) << 24 | OSType(UInt8(text[1])) << 16 | OSType(UInt8(text[2])) << 8 | UInt8(text[3]);
}

}

int main(int argc, char** argv)
{
    bool front = true;
    bool startup = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-front") == 0)
            front = false;
        else if (std::strcmp(argv[i], "--virtual-clock") == 0)
            standin::Clock::UseVirtual(true);
        else if (std::strcmp(argv[i], "--no-startup") == 0)
            startup = false;
        else {
            std::fprintf(stderr, "usage: SuiteHost [--no-front] [--virtual-clock] [--no-startup]\n");
            return 2;
        }
    }
    const int signals = standin::BlockTerminationSignals();
    try {
        const suitehost::Profile profile = suitehost::ReadProfile();
        auto registration = standin::RegisterProcess(profile.processName, Signature(profile.signature), profile.bundleID);
        if (front)
            standin::SetFrontProcessRecord(getpid());
        TouchPlatform();
        const std::string nib = profile.appPath + "/Contents/Resources/MainMenu.nib";
        if (standin::suitehost::LoadMenuBar(nib) != noErr)
            throw std::runtime_error("the menu bar template did not load: " + nib);
        standin::suitehost::UseHostModel(profile.model);
        if (profile.model == standin::suitehost::HostModel::imageEditor) {
            standin::suitehost::SetVersion(profile.versionMajor, profile.versionMinor);
            standin::suitehost::SetPreferencesFileNames(profile.settingsFolder, profile.preferencesFile);
            standin::suitehost::SetUpWindows();
        } else {
            standin::suitehost::SetUpDrawingWindow();
        }
        standin::toolkit::ServeOverProcessSocket();

        suitehost::Plugins plugins;
        plugins.LoadFrom((fs::path(profile.appPath).parent_path() / profile.pluginFolder).string(), profile.entryName,
            profile.pluginExtension);
        standin::suitehost::SetPluginCaller([&plugins](SPPluginRef plugin, const char* caller, const char* selector,
                                                void* message) { return plugins.Call(plugin, caller, selector, message); });
        auto& loop = standin::RunLoop::Main();
        bool quitting = false;
        auto quit = [&] {
            if (quitting)
                return;
            quitting = true;
            loop.Post([&] {
                plugins.CallAll(kSPInterfaceCaller, kSPShutdownSelector);
                QuitApplicationEventLoop();
            });
        };
        suitehost::HostServer server(profile, plugins, front, quit);
        if (signals >= 0)
            loop.AddFd(signals, POLLIN, [&](short) { quit(); });
        loop.Post([&] {
            if (startup)
                plugins.CallAll(kSPInterfaceCaller, kSPStartupSelector);
            std::printf("ready\n");
            std::fflush(stdout);
        });
        RunApplicationEventLoop();
        standin::suitehost::SetPluginCaller(nullptr);
        standin::suitehost::TearDownWindows();
        standin::suitehost::ResetDrawingModel();
        standin::toolkit::ClearMenuBar();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "SuiteHost: %s\n", error.what());
        return 1;
    }
    return 0;
}
