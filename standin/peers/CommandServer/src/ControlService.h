#pragma once
// The control commands of command_server/control.h, served on the process socket.

#include "ReplyScript.h"
#include "RequestService.h"

#include <functional>
#include <string>
#include <vector>

namespace command_server {

struct ControlResult {
    bool ok = false;
    std::string text;
};

ControlResult RunControl(const std::vector<std::string>& words, ReplyScript& script, RequestService* service,
                         const std::function<void()>& quit);
// Installs the control frame's handler on the process socket.
void InstallControl(ReplyScript& script, RequestService* service, std::function<void()> quit);

}
