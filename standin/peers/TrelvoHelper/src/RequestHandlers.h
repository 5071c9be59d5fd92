#pragma once
// The helper's answers to the device client's '3DET' requests.

#include "DeviceService.h"
#include "HelperState.h"

namespace trelvo_helper {

void InstallRequestHandlers(HelperState& state, DeviceService& device);

}
