#pragma once
// Sends a helper one control command per Inject, in order, from a thread of its own, so that the
// thread asking waits in its loop when the helper sends what the command makes (as a host's main
// thread does); asked from that thread, the time it spent finishing the control request would count.

#include "trelvo_helper/helper_process.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace trelvo_helper::testing {

class ControlInjector {
public:
    ControlInjector(HelperProcess& helper, std::vector<std::string> command);
    ~ControlInjector();
    ControlInjector(const ControlInjector&) = delete;
    ControlInjector& operator=(const ControlInjector&) = delete;

    void Inject();

private:
    void Run();

    HelperProcess& m_helper;
    const std::vector<std::string> m_command;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_pending = 0;
    bool m_quit = false;
    std::thread m_thread;
};

}
