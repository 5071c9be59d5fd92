#pragma once
// The preferences application for tests: a running PrefPaneHost in the test's HOME, runtime folder
// and root, its standard output and error read as one stream of lines; or the same host inside the
// test process, on the virtual clock.

#include "pref_pane_host/control.h"
#include "pref_pane_host/host.h"
#include "peer_control/peer_process.h"

#include <memory>
#include <string>
#include <vector>

namespace pref_pane_host::testing {

class HostProcess : public peer_control::testing::PeerProcess {
public:
    // Starts `program` (the built host by default) and waits for "ready"; throws std::runtime_error
    // when it ends or stays silent first.
    explicit HostProcess(const std::vector<std::string>& args = {}, const std::string& program = HostPath());

    static std::string HostPath();
    static std::string ControlPath();
};

// The host inside the test process: the stand-ins' state is made first and the clock is virtual
// until it goes.
class InProcessHost {
public:
    InProcessHost();
    ~InProcessHost();
    InProcessHost(const InProcessHost&) = delete;
    InProcessHost& operator=(const InProcessHost&) = delete;

    Host& host() { return *m_host; }
    void Advance(double seconds) { AdvanceVirtualClock(seconds); }

private:
    std::unique_ptr<Host> m_host;
};

}
