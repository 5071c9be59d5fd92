// PageLayoutHost: stands in for the page-layout application. Loads the plug-in bundles of the
// "Plug-Ins" folder beside its application bundle (or the one given), starts their services, runs
// the application loop and serves its model over the process socket.
//
//   PageLayoutHost [--plugin <bundle>] [--stop-after-shutdown]
//
// Prints "ready" on standard output once it serves requests.

#include "Commands.h"
#include "PlugInLoader.h"
#include "QuitEvent.h"
#include "StateDump.h"

#include "page_layout_host/control.h"
#include "standin/cf.h"
#include "standin/events.h"
#include "standin/loop.h"
#include "standin/pagelayout/host_ui.h"
#include "standin/pagelayout/model.h"
#include "standin/process/registry.h"
#include "standin/process/socket.h"
#include "standin/toolkit.h"
#include "standin/toolkit/remote.h"
#include "standin/loop/termination.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <unistd.h>

namespace {

using namespace page_layout_host;

// Process-wide state of the stand-ins is made before any plug-in's static objects, so that it is
// destroyed after them.
void TouchStandinState()
{
    standin::RunLoop::Main();
    GetMainEventQueue();
    GetApplicationEventTarget();
    CFBundleGetMainBundle();
    GetWindowList();
    standin::pagelayout::Model::Tools();
    standin::BeepCount();
}

// <folder>/<App>.app/Contents/MacOS/PageLayoutHost -> <folder>/Plug-Ins
std::filesystem::path PlugInsFolder()
{
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return executable.parent_path().parent_path().parent_path().parent_path() / "Plug-Ins";
}

void ServeFrames()
{
    standin::toolkit::ServeOverProcessSocket();
    peer_control::ServeFrames(kFrames, DumpState,
        [](const std::string& line) { return RunCommand(line, [] { QuitApplicationEventLoop(); }); });
    InstallQuitEventHandler([] { QuitApplicationEventLoop(); });
}

}

int main(int argc, char** argv)
{
    std::optional<std::filesystem::path> onlyBundle;
    bool stopAfterShutdown = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--plugin") == 0 && i + 1 < argc) {
            onlyBundle = argv[++i];
        } else if (std::strcmp(argv[i], "--stop-after-shutdown") == 0) {
            stopAfterShutdown = true;
        } else {
            std::fprintf(stderr, "usage: PageLayoutHost [--plugin <bundle>] [--stop-after-shutdown]\n");
            return 2;
        }
    }
    const int signals = standin::BlockTerminationSignals();
    try {
        TouchStandinState();
        standin::pagelayout::HostUI::InstallMenuBar();
        auto registration = standin::RegisterProcess(kProcessName, kSignature, kBundleIdentifier);
        ServeFrames();
        const auto bundles = onlyBundle ? std::vector { *onlyBundle } : FindBundles(PlugInsFolder());
        for (const auto& bundle : bundles)
            LoadPlugIn(bundle);
        StartServices();
        if (signals >= 0)
            standin::RunLoop::Main().AddFd(signals, POLLIN, [](short) { QuitApplicationEventLoop(); });
        std::printf("ready\n");
        std::fflush(stdout);
        RunApplicationEventLoop();
        standin::pagelayout::Model::Quit();
        StopServices();
        // Lets a test look at the process between the services' end and its own.
        if (stopAfterShutdown)
            raise(SIGSTOP);
        // The documents' windows go before the toolkit's state does.
        standin::pagelayout::Model::Reset();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "PageLayoutHost: %s\n", error.what());
        return 1;
    }
    std::fflush(stdout);
    return 0;
}
