#pragma once
// The preferences application for tests: a running PrefPaneHost in the test's HOME, runtime folder
// and root, its standard output and error read as one stream of lines; or the same host inside the
// test process, on the virtual clock.

#include "pref_pane_host/control.h"
#include "pref_pane_host/host.h"
#include "trelvo_helper/child_process.h"

#include <memory>
#include <string>
#include <vector>

namespace pref_pane_host::testing {

class HostProcess {
public:
    // Starts `program` (the built host by default) and waits for "ready"; throws std::runtime_error
    // when it ends or stays silent first.
    explicit HostProcess(const std::vector<std::string>& args = {}, const std::string& program = HostPath());

    pid_t pid() const { return m_child->pid(); }
    // The lines written before "ready".
    const std::vector<std::string>& StartupLines() const { return m_startup; }
    // Throw std::runtime_error when the host does not answer.
    std::string State();
    CommandReply Do(const std::string& line);
    // The lines written since the last call (waiting at most `seconds` for each further one).
    std::vector<std::string> NewLines(double seconds = 0.2);
    // Sends the "quit" command; the lines written until the end, and the exit status.
    int Quit(std::vector<std::string>* lines = nullptr);
    int WaitForExit(std::vector<std::string>* lines = nullptr);

    static std::string HostPath();
    static std::string ControlPath();

private:
    std::unique_ptr<trelvo_helper::testing::ChildProcess> m_child;
    std::vector<std::string> m_startup;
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
