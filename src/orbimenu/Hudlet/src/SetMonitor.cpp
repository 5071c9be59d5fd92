/*
 * Installs a different monitor and deletes the old one, then links whichever monitor remains back
 * to this window.
 */
#include "orbimenu/Hudlet.h"

namespace Trelvo {

void Hudlet::SetMonitor(HudletMonitor* monitor)
{
    if (monitor != mMonitor.get()) {
        mMonitor.reset(monitor);
        ++mMonitorGeneration;
    }
    if (mMonitor)
        mMonitor->mHudlet = this;
}

}
