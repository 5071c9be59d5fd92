/*
 * Runs Thread objects on detached POSIX threads, with join and isAlive built on m_mutex and
 * m_ended instead of pthread_join. start marks the thread started and adds a reference for the
 * running thread; Main runs it, sets m_finished, wakes the joiners and drops that reference. A
 * test hook makes a given number of upcoming starts fail before any thread is created.
 */
#include "standin/opentop/thread.h"

#include "standin/opentop/exception.h"

#include <atomic>
#include <pthread.h>

namespace ot {

namespace {

// Starts still to fail, set by FailThreadStarts.
std::atomic<int> gFailingStarts { 0 };

bool TakeInjectedFailure()
{
    int pending = gFailingStarts.load();
    // Decrements only while the count is positive, so concurrent starts use up exactly the count;
    // a failed exchange reloads pending. With a count of 2, two starts fail and the third goes
    // ahead.
    while (pending > 0)
        if (gFailingStarts.compare_exchange_weak(pending, pending - 1))
            return true;
    return false;
}

}

void testing::FailThreadStarts(int count)
{
    gFailingStarts = count;
}

Thread::Thread(std::string name) : m_name(std::move(name)) { }

Thread::Thread(RefPtr<Runnable> target, std::string name) : m_target(std::move(target)), m_name(std::move(name)) { }

void Thread::start()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_started)
            throw IllegalStateException("thread already started");
        // Checked before m_started is set, so a thread refused this way can still be started
        // later.
        if (TakeInjectedFailure())
            throw SystemException("unable to create thread: Resource temporarily unavailable");
        m_started = true;
    }
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    // Taken before pthread_create, so the object stays alive while the new thread runs, even if
    // the caller drops its own reference.
    addRef(); // the running thread's own reference
    pthread_t thread;
    const int error = pthread_create(&thread, &attributes, &Thread::Main, this);
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        {
            std::lock_guard lock(m_mutex);
            // Cleared so that start can be tried again and so that join, whose wait ends on
            // !m_started, does not wait forever.
            m_started = false;
        }
        release();
        throw SystemException(ErrnoMessage("unable to create thread", error));
    }
}

void* Thread::Main(void* self)
{
    auto* thread = static_cast<Thread*>(self);
    // Linux limits thread names to 16 bytes with the terminator, hence 15 characters.
    pthread_setname_np(pthread_self(), thread->m_name.substr(0, 15).c_str());
    try {
        thread->run();
    } catch (...) {
        // a thread's failure ends only that thread
    }
    {
        std::lock_guard lock(thread->m_mutex);
        thread->m_finished = true;
    }
    thread->m_ended.notify_all();
    // This may destroy the object, so nothing after it touches thread.
    thread->release();
    return nullptr;
}

void Thread::run()
{
    if (m_target)
        m_target->run();
}

void Thread::join()
{
    std::unique_lock lock(m_mutex);
    // Returns at once for a thread that was never started.
    m_ended.wait(lock, [this] { return !m_started || m_finished; });
}

bool Thread::isAlive() const
{
    std::lock_guard lock(m_mutex);
    return m_started && !m_finished;
}

}
