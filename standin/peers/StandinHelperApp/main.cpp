// StandinHelperApp: a background application that stands in for the helpers the shared framework
// starts and stops. It registers under its bundle's name (or its own file name), answers the
// standard quit event by ending (unless its information dictionary sets "TrelvoStandinIgnoresQuit",
// ours, to show a program that does not quit at once), and also ends on SIGTERM or SIGINT.
//
// Prints "ready" on standard output once it answers events.

#include <standin/ae.h>
#include <standin/ae/application.h>
#include <standin/ae/receive.h>
#include <standin/cf.h>
#include <standin/loop.h>
#include <standin/loop/termination.h>
#include <standin/process/registry.h>

#include <cstdio>
#include <unistd.h>

int main()
{
    int signals = standin::BlockTerminationSignals();
    auto& loop = standin::RunLoop::Main();
    try {
        std::string bundle_id = standin::cf::ToUtf8(CFBundleGetIdentifier(CFBundleGetMainBundle()));
        auto registration = standin::RegisterProcess(standin::ae::ApplicationName(), 0x3F3F3F3F /* '????' */, bundle_id);
        CFTypeRef ignoresQuit = CFBundleGetValueForInfoDictionaryKey(CFBundleGetMainBundle(), CFSTR("TrelvoStandinIgnoresQuit"));
        const bool quits = ignoresQuit != kCFBooleanTrue;
        standin::ae::InstallHandler(kCoreEventClass, kAEQuitApplication, [&loop, quits](const AppleEvent&, AppleEvent&) {
            if (quits)
                loop.Post([&loop] { loop.Stop(); });
            return OSErr(noErr);
        });
        standin::RunUntilTerminated(loop, signals);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "StandinHelperApp: %s\n", error.what());
        return 1;
    }
    return 0;
}
