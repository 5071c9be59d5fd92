#pragma once
// The one-shot timer through which a closed window tells its monitor, on a later loop pass.

#include "HudletMac.h"

namespace Trelvo {

class NotifyMonitor : public PPx::Timer {
public:
    // `monitor` is not owned; the window cancels the notice when it goes, and a monitor replaced
    // in between is not told.
    NotifyMonitor(HudletMac& window, HudletMonitor* monitor, UInt32 generation)
        : window(window), monitor(monitor), generation(generation) { }

    HudletMac& window;
    HudletMonitor* monitor;
    UInt32 generation;

protected:
    void DoTimer() override { window.NoticeFired(this); }
};

}
