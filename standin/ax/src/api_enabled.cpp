#include "standin/ax.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

// A program started by a test takes its setting from TRELVO_STANDIN_AXAPI ("0" is off).
bool InitialSetting()
{
    const char* setting = std::getenv("TRELVO_STANDIN_AXAPI");
    return !(setting && std::strcmp(setting, "0") == 0);
}

std::atomic<bool> gEnabled { InitialSetting() };

}

Boolean AXAPIEnabled()
{
    return gEnabled ? 1 : 0;
}

namespace standin::ax {

void SetAPIEnabled(bool enabled)
{
    gEnabled = enabled;
}

}
