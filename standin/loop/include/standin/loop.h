#pragma once
// One loop per thread: file-descriptor sources, timers and work posted from other threads, all
// serviced by one poll. The Core Foundation run loop, the Carbon event loop and every socket or
// notification source of a thread sit on this one loop.

#include <cstdint>
#include <functional>
#include <memory>

namespace standin {

class RunLoop {
public:
    using Id = std::uint64_t;

    // The calling thread's loop, made on first use; lives until the thread ends.
    static RunLoop& Current();
    // The loop of the process's main thread (the thread that ran static initialisation).
    // Safe to call from any thread, e.g. to Post to it.
    static RunLoop& Main();
    bool IsCurrent() const;

    // A descriptor source: `callback(revents)` runs on this loop's thread whenever poll reports
    // any of `events` (POLLIN, POLLOUT...). Add/remove from any thread.
    Id AddFd(int fd, short events, std::function<void(short revents)> callback);
    void RemoveFd(Id id);

    // A timer on Clock::Now() time: first fires at `fire_at`, then every `interval` seconds
    // (interval <= 0: once, after which it is removed). Add/remove/reschedule from any thread.
    Id AddTimer(double fire_at, double interval, std::function<void()> callback);
    void RemoveTimer(Id id);
    // Moves a timer's next firing; false when the timer no longer exists.
    bool SetTimerNextFire(Id id, double fire_at);

    // Runs `work` on this loop's thread at its next pass. Thread-safe.
    void Post(std::function<void()> work);

    // Runs until Stop(). Runs nest: Stop() ends the innermost Run.
    void Run();
    // Ends the innermost Run (from any thread).
    void Stop();
    // One pass: waits at most `timeout` seconds (0: no wait; < 0: until something happens) for a
    // descriptor, a due timer or posted work, handles what is ready and returns whether anything
    // ran. Under the virtual clock a timer is due only when the clock has been advanced past it,
    // and the wait never outlasts `timeout`.
    bool RunOnce(double timeout);
    // Whether a Run is active on this loop.
    bool IsRunning() const;

    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;
    ~RunLoop();

private:
    RunLoop();
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}
