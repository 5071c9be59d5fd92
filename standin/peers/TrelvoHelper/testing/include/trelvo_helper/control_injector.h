#pragma once
// Sends a helper one control command per Inject, in order, from a thread of its own, so that the
// thread asking waits in its loop when the helper sends what the command makes (as a host's main
// thread does); asked from that thread, the time it spent finishing the control request would count.

#include "trelvo_helper/asking_thread.h"
#include "trelvo_helper/helper_process.h"

#include <string>
#include <vector>

namespace trelvo_helper::testing {

class ControlInjector {
public:
    ControlInjector(HelperProcess& helper, std::vector<std::string> command)
        : m_helper(helper), m_command(std::move(command)), m_asker([this] { m_helper.Control(m_command); })
    {
    }
    ControlInjector(const ControlInjector&) = delete;
    ControlInjector& operator=(const ControlInjector&) = delete;

    void Inject() { m_asker.Ask(); }

private:
    HelperProcess& m_helper;
    const std::vector<std::string> m_command;
    // The asking thread sees nothing arrive when a command fails, and reports it.
    AskingThread m_asker;
};

}
