// The image editor with device navigation started, in a process of its own (the device bridge
// starts once per process). Prints "init", "registered ID" once the device task has registered,
// then "scroll H V" whenever the document's scroll values change, and "adjust ..." for each call
// into the value adjustment.

#include "Navigation.h"
#include "StaticValueAdjustment.h"
#include "ZephrinInterface.h"

#include "standin/process/registry.h"
#include "standin/suitehost/host_document.h"
#include "standin/toolkit.h"
#include "suitehost/testing.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

void Print(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

bool gAdjusting = false;

}

namespace trl {
bool AdjustStaticValue()
{
    gAdjusting = !gAdjusting;
    Print(std::string("adjust ") + (gAdjusting ? "on" : "off"));
    return gAdjusting;
}
void ScrollValue(int step, int scale) { Print("adjust scroll " + std::to_string(step) + " " + std::to_string(scale)); }
void UpdateFeedbackUI() { Print("adjust update"); }
}

namespace {

void Watch(EventLoopTimerRef, void*)
{
    static bool registered = false;
    static std::string last;
    if (!registered && qvx::gDeviceState.clientID.load() != 0) {
        registered = true;
        Print("registered " + std::to_string(qvx::gDeviceState.clientID.load()));
    }
    namespace host = standin::suitehost;
    const std::string now = "scroll " + std::to_string(GetControl32BitValue(host::DocumentScrollBar(1))) + " "
        + std::to_string(GetControl32BitValue(host::DocumentScrollBar(2)));
    if (registered && now != last) {
        last = now;
        Print(now);
    }
}

}

int main()
{
    dup2(STDOUT_FILENO, STDERR_FILENO);
    auto registration = standin::RegisterProcess("Adobe Photoshop CS2", '8BIM', "");
    suitehost::testing::InProcessImageEditor editor;
    standin::Clock::UseVirtual(false);
    trl::InitNavigation('8BIM');
    Print("init");
    EventLoopTimerRef watch = nullptr;
    InstallEventLoopTimer(GetMainEventLoop(), 0.005, 0.005, Watch, nullptr, &watch);
    RunApplicationEventLoop();
    trl::TerminateNavigation();
    return 0;
}
