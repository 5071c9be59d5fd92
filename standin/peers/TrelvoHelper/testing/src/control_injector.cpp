/*
 * Runs one fixed control command on a helper process from a thread of its own. Each Inject adds
 * one to a pending count under the mutex and wakes Run. Run takes one request at a time and calls
 * Control outside the lock, so Inject never waits on the helper.
 */
#include "trelvo_helper/control_injector.h"

namespace trelvo_helper::testing {

ControlInjector::ControlInjector(HelperProcess& helper, std::vector<std::string> command)
    : m_helper(helper), m_command(std::move(command)), m_thread([this] { Run(); })
{
}

ControlInjector::~ControlInjector()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_changed.notify_one();
    m_thread.join();
}

void ControlInjector::Inject()
{
    {
        std::lock_guard lock(m_mutex);
        ++m_pending;
    }
    m_changed.notify_one();
}

void ControlInjector::Run()
{
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_pending > 0 || m_quit; });
            // Quit is checked before the count, so requests still pending when the destructor runs
            // are dropped.
            if (m_quit)
                return;
            --m_pending;
        }
        try {
            m_helper.Control(m_command);
        } catch (...) {
            // The asking thread sees nothing arrive and reports it.
        }
    }
}

}
