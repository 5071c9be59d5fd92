#pragma once
// Runs `ask` once per Ask, in order, on a thread of its own, so that the thread which asks waits in
// its loop or in poll when what was asked for comes, as a host's main thread does; asked from that
// thread, the time it spent finishing the request would count as delivery.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace trelvo_helper::testing {

class AskingThread {
public:
    explicit AskingThread(std::function<void()> ask)
        : m_ask(std::move(ask)), m_thread([this] { Run(); })
    {
    }
    ~AskingThread()
    {
        {
            std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_changed.notify_one();
        m_thread.join();
    }
    AskingThread(const AskingThread&) = delete;
    AskingThread& operator=(const AskingThread&) = delete;

    void Ask()
    {
        {
            std::lock_guard lock(m_mutex);
            ++m_pending;
        }
        m_changed.notify_one();
    }

private:
    // `ask` reports its own failure by what does not arrive; nothing leaves the thread.
    void Run()
    {
        for (;;) {
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return m_pending > 0 || m_quit; });
                if (m_quit)
                    return;
                --m_pending;
            }
            try {
                m_ask();
            } catch (...) {
            }
        }
    }

    const std::function<void()> m_ask;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_pending = 0;
    bool m_quit = false;
    std::thread m_thread;
};

}
