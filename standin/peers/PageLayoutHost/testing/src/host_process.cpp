/*
 * Starts the host for tests through PeerProcess with the host's frames; both paths come from
 * build-time macros.
 */
#include "page_layout_host/host_process.h"

namespace page_layout_host::testing {

HostProcess::HostProcess(const std::vector<std::string>& args, const std::string& program)
    : PeerProcess(kFrames, program, args)
{
}

std::string HostProcess::HostPath() { return PAGE_LAYOUT_HOST_PATH; }
std::string HostProcess::ControlPath() { return PAGE_LAYOUT_HOST_CONTROL_PATH; }

}
