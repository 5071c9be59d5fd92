/*
 * Binds PeerProcess to this host's frames; the host and control paths are fixed at build time by
 * macros.
 */
#include "pref_pane_host/host_process.h"

namespace pref_pane_host::testing {

HostProcess::HostProcess(const std::vector<std::string>& args, const std::string& program)
    : PeerProcess(kFrames, program, args)
{
}

std::string HostProcess::HostPath() { return PREF_PANE_HOST_PATH; }
std::string HostProcess::ControlPath() { return PREF_PANE_HOST_CONTROL_PATH; }

}
