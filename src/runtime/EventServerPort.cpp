/*
 * Asks the platform for the port, passing the default port and the helper's identifier.
 */
#include "EventServerPort.h"

#include "Platform.h"

namespace qvx {

int DeviceEventServerPort()
{
    return Platform::instance().GetSocketPort(kDeviceEventServerPort, kDeviceEventServerAppId);
}

}
