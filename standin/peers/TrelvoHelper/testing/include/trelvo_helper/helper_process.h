#pragma once
// A running TrelvoHelper for tests: started in the current runtime folder, driven through its
// control commands, stopped at the end.

#include "trelvo_helper/child_process.h"

#include <memory>
#include <string>
#include <vector>

namespace trelvo_helper::testing {

class HelperProcess {
public:
    // Starts the helper and waits until it serves requests.
    explicit HelperProcess(const std::vector<std::string>& args = {});

    pid_t pid() const { return m_child->pid(); }
    // Runs a control command; throws std::runtime_error when the helper refuses it.
    std::string Control(const std::vector<std::string>& command);
    // The requests the helper received, one line each: "3dRC ----:ZPDT:<hex>".
    std::vector<std::string> Log();
    // Lines of the "clients" command.
    std::vector<std::string> Clients();
    int Stop() { return m_child->Wait(); }

private:
    std::unique_ptr<ChildProcess> m_child;
};

std::vector<std::string> SplitLines(const std::string& text);

}
