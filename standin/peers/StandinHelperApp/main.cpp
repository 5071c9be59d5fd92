// StandinHelperApp: a background application that stands in for the helpers the shared framework
// starts and stops. It registers under its bundle's name (or its own file name), answers the
// standard quit event by ending, and also ends on SIGTERM or SIGINT.
//
// Prints "ready" on standard output once it answers events.

#include <standin/ae.h>
#include <standin/ae/receive.h>
#include <standin/cf.h>
#include <standin/loop.h>
#include <standin/process/registry.h>
#include <standin/loop/termination.h>

#include <cstdio>
#include <filesystem>
#include <poll.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// "<Name>.app/Contents/MacOS/<exe>" registers as <Name>; a bare executable as its file name.
std::string ProcessName()
{
    fs::path executable = fs::read_symlink("/proc/self/exe");
    fs::path folder = executable.parent_path();
    if (folder.filename() == "MacOS" && folder.parent_path().filename() == "Contents")
        return folder.parent_path().parent_path().stem().string();
    return executable.filename().string();
}

}

int main()
{
    int signals = standin::BlockTerminationSignals();
    auto& loop = standin::RunLoop::Main();
    try {
        std::string bundle_id = standin::cf::ToUtf8(CFBundleGetIdentifier(CFBundleGetMainBundle()));
        auto registration = standin::RegisterProcess(ProcessName(), 0x3F3F3F3F /* '????' */, bundle_id);
        standin::ae::InstallHandler(kCoreEventClass, kAEQuitApplication, [&loop](const AppleEvent&, AppleEvent&) {
            loop.Post([&loop] { loop.Stop(); });
            return OSErr(noErr);
        });
        if (signals >= 0)
            loop.AddFd(signals, POLLIN, [&loop](short) { loop.Stop(); });
        std::printf("ready\n");
        std::fflush(stdout);
        loop.Run();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "StandinHelperApp: %s\n", error.what());
        return 1;
    }
    return 0;
}
