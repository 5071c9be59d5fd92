#pragma once
// The helper's side of the control commands (see trelvo_helper/control.h).

#include "DeviceService.h"
#include "HelperState.h"

#include <functional>
#include <string>
#include <vector>

namespace trelvo_helper {

struct CommandResult {
    bool ok = true;
    std::string text;
};

CommandResult RunCommand(const std::vector<std::string>& words, HelperState& state, DeviceService& device,
                         const std::function<void()>& quit);

// Serves control frames on this process's socket.
void InstallControl(HelperState& state, DeviceService& device, std::function<void()> quit);

}
