/*
 * Implements a per-thread event loop that polls registered descriptors, fires timers against
 * Clock::Now and runs work posted from any thread. All registration state lives in Impl behind one
 * mutex, and each change that could shorten a wait writes to an eventfd, so a blocked poll returns
 * and rebuilds its descriptor set and timeout. Each RunOnce pass copies the sources under the lock
 * and polls without it. It then runs posted work, descriptor callbacks and due timers in that
 * order, calling each callback unlocked so it may add or remove sources. Run repeats passes until
 * Stop raises the flag of the innermost Run, which lets Runs nest.
 */
#include "standin/loop.h"

#include "standin/core.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace standin {

namespace {

// Clock arithmetic is floating point: a timer set for now + 0.5 + 0.5 must fire after two
// advances of 0.5, so "due" allows a microsecond of rounding.
constexpr double kDueSlack = 1e-6;

bool IsMainThread()
{
    // The thread that started the process has a thread id equal to the process id, so this holds
    // only on that thread.
    return static_cast<pid_t>(syscall(SYS_gettid)) == getpid();
}

struct FdSource {
    int fd;
    short events;
    // Shared so RunOnce can copy the callback out under the lock and call it unlocked, keeping it
    // alive even if the source is removed during the call.
    std::shared_ptr<std::function<void(short)>> callback;
};

struct Timer {
    double fire_at;
    // Seconds added to fire_at after each firing; 0 or less makes the timer fire once and then be
    // erased.
    double interval;
    std::shared_ptr<std::function<void()>> callback;
};

}

struct RunLoop::Impl {
    // Set only on the loop made by Main; IsCurrent then tests the thread rather than owner, since
    // Main may first be called from another thread.
    bool is_main = false;
    std::thread::id owner;
    int wake_fd = -1;

    std::mutex mutex;
    // One counter serves descriptors and timers and starts at 1, so 0 stays free to mark the wake
    // slot in RunOnce.
    Id next_id = 1;
    std::map<Id, FdSource> fds;
    std::map<Id, Timer> timers;
    std::deque<std::function<void()>> posted;
    // One flag per active Run, innermost last; Stop() raises the innermost.
    std::vector<std::shared_ptr<bool>> run_stack;

    void Wake()
    {
        std::uint64_t one = 1;
        // Retries only on EINTR; the descriptor is non-blocking, and a write refused because the
        // counter is full leaves it readable anyway.
        while (write(wake_fd, &one, sizeof one) < 0 && errno == EINTR) { }
    }

    // One read takes the whole count of an eventfd.
    void DrainWake()
    {
        std::uint64_t count;
        while (read(wake_fd, &count, sizeof count) < 0 && errno == EINTR) { }
    }
};

RunLoop::RunLoop()
    : m_impl(std::make_unique<Impl>())
{
    // Non-blocking so DrainWake never stalls on a zero count; -1 on failure, which the destructor
    // skips.
    m_impl->wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    m_impl->owner = std::this_thread::get_id();
}

RunLoop::~RunLoop()
{
    if (m_impl->wake_fd >= 0)
        close(m_impl->wake_fd);
}

RunLoop& RunLoop::Main()
{
    // Never destroyed: other threads may still post to it while the process exits.
    static RunLoop* main_loop = [] {
        auto* loop = new RunLoop;
        loop->m_impl->is_main = true;
        return loop;
    }();
    return *main_loop;
}

RunLoop& RunLoop::Current()
{
    if (IsMainThread())
        return Main();
    // Each other thread gets its own loop, made on first use and destroyed when that thread exits.
    thread_local std::unique_ptr<RunLoop> loop;
    if (!loop)
        loop.reset(new RunLoop);
    return *loop;
}

bool RunLoop::IsCurrent() const
{
    if (m_impl->is_main)
        return IsMainThread();
    return m_impl->owner == std::this_thread::get_id();
}

RunLoop::Id RunLoop::AddFd(int fd, short events, std::function<void(short)> callback)
{
    Id id;
    {
        std::lock_guard lock(m_impl->mutex);
        id = m_impl->next_id++;
        m_impl->fds.emplace(id, FdSource { fd, events, std::make_shared<std::function<void(short)>>(std::move(callback)) });
    }
    m_impl->Wake();
    return id;
}

void RunLoop::RemoveFd(Id id)
{
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->fds.erase(id);
    }
    m_impl->Wake();
}

RunLoop::Id RunLoop::AddTimer(double fire_at, double interval, std::function<void()> callback)
{
    Id id;
    {
        std::lock_guard lock(m_impl->mutex);
        id = m_impl->next_id++;
        m_impl->timers.emplace(id, Timer { fire_at, interval, std::make_shared<std::function<void()>>(std::move(callback)) });
    }
    m_impl->Wake();
    return id;
}

void RunLoop::RemoveTimer(Id id)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->timers.erase(id);
}

bool RunLoop::SetTimerNextFire(Id id, double fire_at)
{
    {
        std::lock_guard lock(m_impl->mutex);
        auto it = m_impl->timers.find(id);
        if (it == m_impl->timers.end())
            return false;
        it->second.fire_at = fire_at;
    }
    m_impl->Wake();
    return true;
}

void RunLoop::Post(std::function<void()> work)
{
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->posted.push_back(std::move(work));
    }
    m_impl->Wake();
}

bool RunLoop::RunOnce(double timeout)
{
    std::vector<pollfd> pollfds;
    std::vector<Id> poll_ids;
    int wait_ms;
    {
        std::lock_guard lock(m_impl->mutex);
        // Slot 0 is always the wake descriptor, so poll returns when another thread posts work,
        // changes a source or stops the loop.
        pollfds.push_back({ m_impl->wake_fd, POLLIN, 0 });
        poll_ids.push_back(0);
        for (auto& [id, source] : m_impl->fds) {
            pollfds.push_back({ source.fd, source.events, 0 });
            poll_ids.push_back(id);
        }

        // A negative timeout waits without limit; pending posted work or a due timer cuts the wait
        // to 0.
        double wait = timeout;
        if (!m_impl->posted.empty())
            wait = 0;
        if (!m_impl->timers.empty()) {
            // The map is ordered by id, not by time, so the earliest fire_at needs a full scan.
            double next = m_impl->timers.begin()->second.fire_at;
            for (auto& [id, timer] : m_impl->timers)
                next = std::min(next, timer.fire_at);
            // Under a virtual clock a future timer never shortens the wait; under the real clock a
            // timer 0.25 s away with timeout -1 gives a wait of 0.25 and 250 ms.
            double until = next - Clock::Now();
            if (until <= kDueSlack)
                wait = 0;
            else if (!Clock::IsVirtual() && (wait < 0 || until < wait))
                wait = until;
        }
        // Rounding up keeps the pass from waking just before a timer is due: 0.0004 s becomes 1
        // ms, not 0.
        wait_ms = wait < 0 ? -1 : int(std::ceil(wait * 1000.0));
    }

    int ready = poll(pollfds.data(), pollfds.size(), wait_ms);
    // EINTR counts as a pass with nothing ready; any other poll failure returns false at once,
    // leaving posted work queued.
    if (ready < 0 && errno != EINTR)
        return false;

    bool handled = false;
    if (pollfds[0].revents)
        m_impl->DrainWake();

    // Posted work first: it is what other threads are waiting on.
    std::deque<std::function<void()>> work;
    {
        std::lock_guard lock(m_impl->mutex);
        // Swapping out the whole queue lets the work run unlocked; items posted meanwhile wait for
        // the next pass, which their wake write keeps from blocking.
        work.swap(m_impl->posted);
    }
    for (auto& item : work) {
        item();
        handled = true;
    }

    // Starts at 1 to skip the wake slot; poll_ids[i] maps each slot back to its source id.
    for (std::size_t i = 1; ready > 0 && i < pollfds.size(); ++i) {
        if (!pollfds[i].revents)
            continue;
        std::shared_ptr<std::function<void(short)>> callback;
        {
            std::lock_guard lock(m_impl->mutex);
            auto it = m_impl->fds.find(poll_ids[i]);
            // A callback that ran earlier in this pass may have removed the source.
            if (it == m_impl->fds.end())
                continue;
            callback = it->second.callback;
        }
        (*callback)(pollfds[i].revents);
        handled = true;
    }

    std::vector<std::shared_ptr<std::function<void()>>> due;
    {
        std::lock_guard lock(m_impl->mutex);
        double now = Clock::Now();
        for (auto it = m_impl->timers.begin(); it != m_impl->timers.end();) {
            Timer& timer = it->second;
            if (timer.fire_at > now + kDueSlack) {
                ++it;
                continue;
            }
            due.push_back(timer.callback);
            if (timer.interval > 0) {
                // A 1 s timer due at 10 and checked at 10.2 moves to 11; checked at 13.5 it would
                // land at 11, still past, so it moves to 14.5, skipping the missed firings.
                timer.fire_at += timer.interval;
                if (timer.fire_at <= now)
                    timer.fire_at = now + timer.interval;
                ++it;
            } else {
                it = m_impl->timers.erase(it);
            }
        }
    }
    for (auto& callback : due) {
        (*callback)();
        handled = true;
    }
    return handled;
}

void RunLoop::Run()
{
    // Each Run pushes its own flag, so a Stop stops only the innermost Run and outer ones carry
    // on.
    auto stopped = std::make_shared<bool>(false);
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->run_stack.push_back(stopped);
    }
    for (;;) {
        {
            std::lock_guard lock(m_impl->mutex);
            if (*stopped)
                break;
        }
        // Blocks until something happens; a Stop made in a callback or from another thread is seen
        // at the top of the next turn.
        RunOnce(-1);
    }
    std::lock_guard lock(m_impl->mutex);
    m_impl->run_stack.pop_back();
}

void RunLoop::Stop()
{
    {
        std::lock_guard lock(m_impl->mutex);
        // With no active Run, Stop only wakes the loop; a later Run does not see it.
        if (!m_impl->run_stack.empty())
            *m_impl->run_stack.back() = true;
    }
    // A caller running the loop pass by pass learns of the stop when the waiting pass returns.
    m_impl->Wake();
}

bool RunLoop::IsRunning() const
{
    std::lock_guard lock(m_impl->mutex);
    return !m_impl->run_stack.empty();
}

}
