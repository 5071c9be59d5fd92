// PrefPaneHost: stands in for the system's preferences application. Loads the pane bundles of the
// user's, local and system "PreferencePanes" folders (or the one given), shows the selected pane in
// its window and serves its state and commands over the process socket.
//
//   PrefPaneHost [--pane <bundle>] [--virtual-clock]
//
// Prints "ready" on standard output once it serves requests.

#include "Commands.h"
#include "QuitHandler.h"

#include "pref_pane_host/control.h"
#include "pref_pane_host/host.h"
#include "standin/cocoa/application.h"
#include "standin/events.h"
#include "standin/loop.h"
#include "standin/loop/termination.h"
#include "standin/process/registry.h"
#include "standin/process/socket.h"
#include "standin/toolkit/remote.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <poll.h>

namespace {

using namespace pref_pane_host;

void ServeFrames(Host& host)
{
    standin::toolkit::ServeOverProcessSocket();
    peer_control::ServeFrames(kFrames, [&host] { return host.Dump(); },
        [&host](const std::string& line) { return RunCommand(host, line, [] { QuitApplicationEventLoop(); }); });
    InstallQuitHandler([&host] {
        host.Deselect();
        QuitApplicationEventLoop();
    });
}

}

int main(int argc, char** argv)
{
    std::optional<std::string> onlyPane;
    bool virtualClock = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--pane") == 0 && i + 1 < argc) {
            onlyPane = argv[++i];
        } else if (std::strcmp(argv[i], "--virtual-clock") == 0) {
            virtualClock = true;
        } else {
            std::fprintf(stderr, "usage: PrefPaneHost [--pane <bundle>] [--virtual-clock]\n");
            return 2;
        }
    }
    const int signals = standin::BlockTerminationSignals();
    try {
        TouchStandinState();
        if (virtualClock)
            standin::Clock::UseVirtual(true);
        auto registration = standin::RegisterProcess(kProcessName, kSignature, kBundleIdentifier);
        Host host;
        ServeFrames(host);
        const auto bundles = onlyPane ? std::vector<std::filesystem::path> { *onlyPane } : FindPaneBundles();
        for (const auto& bundle : bundles)
            host.Load(bundle);
        if (signals >= 0)
            standin::RunLoop::Main().AddFd(signals, POLLIN, [](short) { QuitApplicationEventLoop(); });
        std::printf("ready\n");
        std::fflush(stdout);
        standin::cocoa::RunApplicationEventLoopWithPools();
        host.Deselect();
        standin::UnregisterMessageKind(kStateFrame);
        standin::UnregisterMessageKind(kCommandFrame);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "PrefPaneHost: %s\n", error.what());
        return 1;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    return 0;
}
