// TrelvoHelper: stands in for the device driver package. Answers the device client's requests,
// publishes the "Trelvo" device service and sends its messages; driven by TrelvoHelperControl.
//
//   TrelvoHelper [--detached]     start without the device attached
//
// Prints "ready" on standard output once it serves requests.

#include "ClientWatch.h"
#include "ControlCommands.h"
#include "RequestHandlers.h"
#include "standin/loop.h"
#include "standin/process/registry.h"
#include "standin/loop/termination.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv)
{
    bool attached = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--detached") == 0) {
            attached = false;
        } else {
            std::fprintf(stderr, "usage: TrelvoHelper [--detached]\n");
            return 2;
        }
    }
    int signals = standin::BlockTerminationSignals();
    auto& loop = standin::RunLoop::Main();
    try {
        auto registration = standin::RegisterProcess("TrelvoHelper", 'TrHp', "org.trelvo.standin.TrelvoHelper");
        trelvo_helper::HelperState state;
        trelvo_helper::DeviceService device(state);
        trelvo_helper::InstallRequestHandlers(state, device);
        trelvo_helper::WatchClientProcesses(state, loop);
        trelvo_helper::InstallControl(state, device, [&loop] { loop.Stop(); });
        if (attached)
            device.Attach();
        standin::RunUntilTerminated(loop, signals);
        device.Detach();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "TrelvoHelper: %s\n", error.what());
        return 1;
    }
    return 0;
}
