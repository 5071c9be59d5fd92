#pragma once
// A running CommandServer for tests: started in the current runtime folder, scripted through its
// control commands, stopped at the end.

#include "trelvo_helper/child_process.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace command_server::testing {

class CommandServerProcess {
public:
    // Starts the server and waits until it serves; no port: registered only.
    CommandServerProcess(const std::string& processName, std::optional<int> port);

    pid_t pid() const { return m_child->pid(); }
    // Runs a control command; throws std::runtime_error when the server refuses it.
    std::string Control(const std::vector<std::string>& command);
    // The exact bytes of every request received so far.
    std::vector<std::string> Requests();
    int Stop() { return m_child->Wait(); }

private:
    std::unique_ptr<trelvo_helper::testing::ChildProcess> m_child;
};

}
