/*
 * Binds the shared peer_control client calls to this host's process name and frame codes.
 */
#include "pref_pane_host/control.h"

namespace pref_pane_host {

std::optional<std::string> RequestState(double timeout_seconds) { return peer_control::RequestState(kFrames, timeout_seconds); }

std::optional<CommandReply> SendCommand(const std::string& line, double timeout_seconds)
{
    return peer_control::SendCommand(kFrames, line, timeout_seconds);
}

}
