#pragma once
// The host interface's commands of 'PLdo' frames: action states, the action manager, alert
// buttons, pop-up choices, dialogs, script requests and the plug-in list (see the README).

#include "page_layout_host/control.h"

#include <optional>
#include <string>
#include <vector>

namespace page_layout_host {

// nullopt when the line is not one of these commands.
std::optional<CommandReply> RunHostUICommand(const std::string& line, const std::vector<std::string>& words);

}
