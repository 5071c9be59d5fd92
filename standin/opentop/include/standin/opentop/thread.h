#pragma once
// Named threads running a Runnable. A started thread holds a reference to itself until its run
// ends, so its creator may drop its own reference at once. Exceptions never leave a thread's run.

#include "standin/opentop/ref.h"

#include <condition_variable>
#include <mutex>
#include <string>

namespace ot {

class Runnable : public ManagedObject {
public:
    virtual void run() = 0;
};

class Thread : public Runnable {
public:
    // A thread whose work is its own `run` (derived classes).
    explicit Thread(std::string name);
    // A thread that runs `target`.
    Thread(RefPtr<Runnable> target, std::string name);

    // Throws IllegalStateException when already started, SystemException when no thread can be
    // created.
    void start();
    // Returns when the thread's run has ended (at once when it never started).
    void join();
    bool isAlive() const;
    const std::string& getName() const { return m_name; }

    void run() override;

private:
    static void* Main(void* self);

    RefPtr<Runnable> m_target;
    std::string m_name;
    mutable std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_started = false;
    bool m_finished = false;
};

class FastMutex {
public:
    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }
    bool tryLock() { return m_mutex.try_lock(); }

private:
    std::mutex m_mutex;
};

class FastLock {
public:
    explicit FastLock(FastMutex& mutex) : m_mutex(mutex) { m_mutex.lock(); }
    ~FastLock() { m_mutex.unlock(); }
    FastLock(const FastLock&) = delete;
    FastLock& operator=(const FastLock&) = delete;

private:
    FastMutex& m_mutex;
};

namespace testing {
// The next `count` calls of Thread::start fail as if the system had no thread to give.
void FailThreadStarts(int count);
}

}
