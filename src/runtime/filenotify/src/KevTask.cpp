/*
 * Runs the file-notification watcher task. WatcherTask builds a Watcher over the shared
 * KevMPTaskInfo, and the Watcher creates a kqueue, registers the stop pipe and then every deletion
 * and modification path, and blocks for one event at a time. A deletion closes the descriptor and
 * reopens its path up to three times; a write that also changes attributes calls the callback. The
 * info's lock guards its state, open files and kqueue, and stateChanged wakes callers when the
 * state becomes watching or ended; end runs last, even after an exception.
 */
#include "KevTask.h"

#include "KevEvents.h"
#include "filenotify/KevMPTaskInfo.h"
#include "filenotify/KevRetryWait.h"

#include <standin/kqueue.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include <unistd.h>

namespace kev {

namespace {

using namespace std::chrono_literals;
using Lock = std::unique_lock<std::mutex>;

constexpr char kNoKqueue[] = "File notifications MPthread: cannot create kqueue, exiting.";
constexpr int kReopenTries = 3;
constexpr auto kReopenWait = 4s;

// Sizes the buffer with a first snprintf that writes nothing, then formats into it; for example
// "%d" with 42 measures 2 and allocates 3, leaving room for the terminator.
std::string Format(const char* format, auto... values)
{
    std::vector<char> text(std::size_t(std::snprintf(nullptr, 0, format, values...)) + 1);
    std::snprintf(text.data(), text.size(), format, values...);
    return text.data();
}

class Watcher {
public:
    explicit Watcher(KevMPTaskInfo& info) : m_info(info) { }

    void run()
    {
        const int kq = kqueue();
        if (kq < 0) {
            // The length leaves out the terminating NUL; the write result is ignored, and end
            // still runs afterward through WatcherTask.
            [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kNoKqueue, sizeof kNoKqueue - 1);
            return;
        }
        // When start fails, the kqueue is already stored in m_info.kq, so end closes it.
        if (start(kq))
            loop();
        Trace("HKE (File notifications MPthread): shutting down file notifications");
    }

    // Also after an exception: closes what is still open and lets waiting callers go.
    void end()
    {
        {
            std::lock_guard guard(m_info.lock);
            m_info.state = KevMPTaskInfo::State::ended;
            for (const auto& [fd, path] : m_info.openFiles)
                close(fd);
            m_info.openFiles.clear();
            if (m_info.kq >= 0)
                close(m_info.kq);
            m_info.kq = -1;
        }
        m_info.stateChanged.notify_all();
    }

private:
    // The stop signal is registered first, so that a stop always reaches the task.
    bool start(int kq)
    {
        // The lock is held through every registration, and it is released before notify_all so
        // that woken waiters can take it at once.
        Lock guard(m_info.lock);
        m_info.kq = kq;
        struct kevent wake;
        EV_SET(&wake, std::uintptr_t(m_info.wakeRead), EVFILT_READ, EV_ADD, 0, 0, nullptr);
        if (kevent(kq, &wake, 1, nullptr, 0, nullptr) < 0) {
            Trace("Unable to add kevents to the kqueue");
            return false;
        }
        // Even when registration stops early, the state still becomes watching below.
        registerAll();
        m_info.state = KevMPTaskInfo::State::watching;
        guard.unlock();
        m_info.stateChanged.notify_all();
        return true;
    }

    // Registers deletion paths before modification paths; the first failed registration stops the
    // rest, and the paths after it stay unwatched.
    void registerAll()
    {
        for (std::int32_t i = 0; i < m_info.deletionCount; ++i)
            if (!openAndWatch(m_info.deletionPaths[std::size_t(i)].data(), WatchForDeletion))
                return;
        for (std::int32_t i = 0; i < m_info.modificationCount; ++i)
            if (!openAndWatch(m_info.modificationPaths[std::size_t(i)].data(), WatchForModification))
                return;
    }

    // False when the registration failed; a path that does not open is skipped.
    bool openAndWatch(const char* path, bool (*watch)(int, int))
    {
        // The descriptor goes into openFiles before the watch is added, so end closes it even when
        // the watch fails.
        const int fd = open(path, O_EVTONLY);
        if (fd < 0)
            return true;
        m_info.openFiles[fd] = path;
        if (watch(m_info.kq, fd))
            return true;
        Trace("Unable to add kevents to the kqueue");
        return false;
    }

    void loop()
    {
        for (;;) {
            struct kevent event;
            // Blocks with no timeout for a single event; a failed or interrupted call rechecks the
            // stop flag and then waits again.
            const int count = kevent(m_info.kq, nullptr, 0, &event, 1, nullptr);
            if (count <= 0) {
                if (stopRequested())
                    return;
                continue;
            }
            // The wake pipe is registered with EVFILT_READ in start, so a read event here ends the
            // loop.
            if (event.filter == EVFILT_READ)
                return; // stopped
            const int fd = int(event.ident);
            Trace(Format("HKE (File notifications MPthread): kevent (fflags=%u) received on file: %s; ev_count=%d",
                unsigned(event.fflags), pathOf(fd).c_str(), count));
            if (event.flags & EV_ERROR)
                return;
            // The loop ends when a deleted file's new descriptor cannot be registered or a stop
            // arrives during the retry wait; a path that stays missing is dropped and the loop
            // goes on.
            if ((event.fflags & NOTE_DELETE) && !reopen(fd))
                return;
            // Both bits are required; a write with no attribute change reports nothing.
            if ((event.fflags & NOTE_WRITE) && (event.fflags & NOTE_ATTRIB)) {
                Trace("HKE (File notifications MPthread): kevent: NOTE_WRITE|NOTE_ATTRIB", 60);
                report(fd);
            }
        }
    }

    // False when the watcher must end: the new descriptor could not be registered, or a stop
    // came during a wait.
    bool reopen(int old_fd)
    {
        Trace("HKE (File notifications MPthread): kevent: DELETE", 60);
        Lock guard(m_info.lock);
        auto entry = m_info.openFiles.find(old_fd);
        // A descriptor not in openFiles is ignored and the loop goes on.
        if (entry == m_info.openFiles.end())
            return true;
        const char* path = entry->second;
        StopWatching(m_info.kq, old_fd);
        close(old_fd);
        m_info.openFiles.erase(entry);
        int fd = -1;
        // The first open is tried at once and each later try follows a four-second wait, so the
        // path has about eight seconds to reappear before it is given up.
        for (int attempt = 0; attempt < kReopenTries && fd < 0; ++attempt) {
            if (attempt > 0 && !waitBeforeRetry(guard))
                return false;
            fd = open(path, O_EVTONLY);
        }
        if (fd < 0) {
            Trace(Format("HKE (File notifications MPthread): attempt to re-open() %s failed", path));
            return true;
        }
        m_info.openFiles[fd] = path;
        // Watched before the callback hears of it, so that a deletion while it runs is not lost.
        const bool watched = WatchForDeletion(m_info.kq, fd);
        // Released before the callback, so the callback does not run under the task's lock.
        guard.unlock();
        report(fd);
        if (watched)
            return true;
        Trace("HKE (File notif. MPthread): Unable to add kevents to kqueue.");
        return false;
    }

    bool waitBeforeRetry(Lock& guard)
    {
        // A hook set with SetRetryWait replaces the wait and runs without the lock; a stop is seen
        // only after the hook returns, whereas wait_for returns early once stopRequested is set
        // and stateChanged is notified.
        if (auto replaced = CurrentRetryWait()) {
            guard.unlock();
            replaced(kReopenWait);
            guard.lock();
        } else {
            m_info.stateChanged.wait_for(guard, kReopenWait, [this] { return m_info.stopRequested; });
        }
        return !m_info.stopRequested;
    }

    void report(int fd)
    {
        if (m_info.callback)
            m_info.callback(fd, m_info);
    }

    std::string pathOf(int fd)
    {
        std::lock_guard guard(m_info.lock);
        auto found = m_info.openFiles.find(fd);
        return found == m_info.openFiles.end() ? std::string() : std::string(found->second);
    }

    bool stopRequested()
    {
        std::lock_guard guard(m_info.lock);
        return m_info.stopRequested;
    }

    KevMPTaskInfo& m_info;
};

}

OSStatus WatcherTask(void* parameter)
{
    // The parameter must point to the KevMPTaskInfo this task serves.
    Watcher watcher(*static_cast<KevMPTaskInfo*>(parameter));
    try {
        watcher.run();
    } catch (const std::exception& error) {
        Trace(std::string("HKE (File notifications MPthread): ") + error.what());
    } catch (...) {
    }
    // Runs after a normal return and after any caught exception, so descriptors are closed and
    // waiters on stateChanged are released; exceptions not derived from std::exception are
    // swallowed without a trace.
    watcher.end();
    return noErr;
}

}
