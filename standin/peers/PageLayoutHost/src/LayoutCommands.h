#pragma once
// The layout commands of 'PLdo' frames: spreads, pages, items, groups, stories, threads,
// selections, undo, redo and command refusal (see the README).

#include "page_layout_host/control.h"

#include <optional>
#include <string>
#include <vector>

namespace page_layout_host {

// nullopt when the line is not a layout command.
std::optional<CommandReply> RunLayoutCommand(const std::vector<std::string>& words);

}
