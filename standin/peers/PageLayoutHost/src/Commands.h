#pragma once
// The model commands of 'PLdo' frames (the line language of the README).

#include "page_layout_host/control.h"

#include <functional>
#include <string>

namespace page_layout_host {

// `quit` is called for the "quit" command, after the reply is made.
CommandReply RunCommand(const std::string& line, const std::function<void()>& quit);

}
