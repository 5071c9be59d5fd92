#pragma once
// The command language of the 'PPdo' frame (see the README).

#include "pref_pane_host/control.h"
#include "pref_pane_host/host.h"

#include <functional>
#include <string>

namespace pref_pane_host {

CommandReply RunCommand(Host& host, const std::string& line, const std::function<void()>& quit);

}
