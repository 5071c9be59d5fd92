#pragma once
// A running PageLayoutHost for tests, in the test's HOME and runtime folder, its standard output
// and error read as one stream of lines.

#include "page_layout_host/control.h"
#include "peer_control/peer_process.h"

#include <string>
#include <vector>

namespace page_layout_host::testing {

class HostProcess : public peer_control::testing::PeerProcess {
public:
    // Starts `program` (the built host by default) and waits for "ready"; throws std::runtime_error
    // when it ends or stays silent first.
    explicit HostProcess(const std::vector<std::string>& args = {}, const std::string& program = HostPath());

    static std::string HostPath();
    static std::string ControlPath();
};

}
