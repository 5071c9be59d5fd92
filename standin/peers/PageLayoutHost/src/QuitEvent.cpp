#include "QuitEvent.h"

#include "standin/ae.h"
#include "standin/ae/receive.h"

namespace page_layout_host {

void InstallQuitEventHandler(std::function<void()> quit)
{
    standin::ae::InstallHandler(kCoreEventClass, kAEQuitApplication,
        [quit = std::move(quit)](const AppleEvent&, AppleEvent&) -> OSErr {
            quit();
            return noErr;
        });
}

}
