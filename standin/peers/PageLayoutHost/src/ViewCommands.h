#pragma once
// The layout view's commands of 'PLdo' frames: the redraw delay and a window's zoom factor.

#include "page_layout_host/control.h"

#include <optional>
#include <string>
#include <vector>

namespace page_layout_host {

// nullopt when the words are not one of these commands.
std::optional<CommandReply> RunViewCommand(const std::vector<std::string>& words);

}
