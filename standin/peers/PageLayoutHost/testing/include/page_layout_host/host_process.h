#pragma once
// A running PageLayoutHost for tests, in the test's HOME and runtime folder, its standard output
// and error read as one stream of lines.

#include "page_layout_host/control.h"
#include "trelvo_helper/child_process.h"

#include <memory>
#include <string>
#include <vector>

namespace page_layout_host::testing {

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
    // Sends the "quit" command; the lines written until the end, and the exit status.
    int Quit(std::vector<std::string>* lines = nullptr);
    // Waits for the host to end by itself.
    int WaitForExit(std::vector<std::string>* lines = nullptr);

    static std::string HostPath();
    static std::string ControlPath();

private:
    std::unique_ptr<trelvo_helper::testing::ChildProcess> m_child;
    std::vector<std::string> m_startup;
};

}
