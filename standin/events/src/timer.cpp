/*
 * Keeps timer callbacks on a run loop in a key-indexed table, guarded by one mutex, that owns each
 * timer through a shared pointer. Arm moves the loop's existing timer or adds one whose callback
 * carries only the key. Fire looks that key up under the lock and runs the user procedure outside
 * it. Handles given to callers are raw pointers, matched back to entries by Find.
 */
#include "event_internal.h"

#include "standin/loop.h"

#include <unordered_map>
#include <utility>

namespace standin::events::detail {
standin::RunLoop& LoopOf(EventLoopRef loop);
}

using namespace standin::events::detail;

struct OpaqueEventLoopTimerRef {
    // Starts at 1 and is never reused; the loop's callback captures it instead of the pointer.
    std::uint64_t key;
    standin::RunLoop* loop;
    EventLoopTimerUPP proc;
    void* userData;
    // Zero or positive; zero makes a one-shot timer.
    EventTimerInterval interval;
    standin::RunLoop::Id armed = 0; // the loop's timer, 0 when disarmed
};

namespace {

std::mutex g_timersMutex;
std::unordered_map<std::uint64_t, std::shared_ptr<OpaqueEventLoopTimerRef>> g_timers;
std::uint64_t g_nextKey = 1;
// A status the next install returns once, instead of creating a timer; noErr means none is
// pending.
OSStatus g_failNextInstall = noErr;

// Searches by pointer identity, so a removed or foreign handle yields null rather than a dangling
// object. Callers hold g_timersMutex.
std::shared_ptr<OpaqueEventLoopTimerRef> Find(EventLoopTimerRef timer)
{
    if (!timer)
        return nullptr;
    for (auto& [key, held] : g_timers)
        if (held.get() == timer)
            return held;
    return nullptr;
}

// The loop's callback holds only the key: the timer may be removed while it fires.
void Fire(std::uint64_t key)
{
    std::shared_ptr<OpaqueEventLoopTimerRef> timer;
    {
        std::lock_guard lock(g_timersMutex);
        auto found = g_timers.find(key);
        if (found == g_timers.end())
            return;
        timer = found->second;
        if (timer->interval <= 0)
            timer->armed = 0; // the loop drops one-shot timers after firing
    }
    // The lock is released here, so the procedure can call the other timer functions without
    // deadlocking, and the copied shared pointer keeps the timer alive even if the procedure
    // removes it.
    try {
        timer->proc(timer.get(), timer->userData);
    } catch (...) {
        // Nothing escapes a timer callback.
    }
}

void Arm(OpaqueEventLoopTimerRef& timer, EventTimerInterval delay)
{
    // The delay is relative to now: Now 100.0 and delay 2.5 give 102.5.
    const double fireAt = standin::Clock::Now() + delay;
    // Moves the loop's timer while it still exists; otherwise a new one is added.
    if (timer.armed && timer.loop->SetTimerNextFire(timer.armed, fireAt))
        return;
    const std::uint64_t key = timer.key;
    timer.armed = timer.loop->AddTimer(fireAt, timer.interval, [key] { Fire(key); });
}

}

OSStatus InstallEventLoopTimer(EventLoopRef loop, EventTimerInterval fireDelay, EventTimerInterval interval,
    EventLoopTimerUPP proc, void* userData, EventLoopTimerRef* outTimer)
{
    if (!loop || !proc)
        return paramErr;
    {
        std::lock_guard lock(g_timersMutex);
        if (g_failNextInstall != noErr)
            return std::exchange(g_failNextInstall, noErr);
    }
    auto timer = std::make_shared<OpaqueEventLoopTimerRef>();
    timer->loop = &LoopOf(loop);
    timer->proc = proc;
    timer->userData = userData;
    timer->interval = interval > 0 ? interval : 0;
    std::lock_guard lock(g_timersMutex);
    timer->key = g_nextKey++;
    g_timers[timer->key] = timer;
    // A negative delay leaves the timer registered but disarmed until
    // SetEventLoopTimerNextFireTime.
    if (fireDelay >= 0)
        Arm(*timer, fireDelay);
    if (outTimer)
        *outTimer = timer.get();
    return noErr;
}

OSStatus SetEventLoopTimerNextFireTime(EventLoopTimerRef timer, EventTimerInterval nextFire)
{
    std::lock_guard lock(g_timersMutex);
    auto held = Find(timer);
    if (!held)
        return paramErr;
    // A negative time disarms the timer but keeps its handle valid.
    if (nextFire < 0) {
        if (held->armed)
            held->loop->RemoveTimer(held->armed);
        held->armed = 0;
        return noErr;
    }
    Arm(*held, nextFire);
    return noErr;
}

OSStatus RemoveEventLoopTimer(EventLoopTimerRef timer)
{
    std::lock_guard lock(g_timersMutex);
    auto held = Find(timer);
    if (!held)
        return paramErr;
    if (held->armed)
        held->loop->RemoveTimer(held->armed);
    // Once erased, the handle no longer matches, so later calls with it return paramErr.
    g_timers.erase(held->key);
    return noErr;
}

void standin::events::FailNextTimerInstall(OSStatus error)
{
    std::lock_guard lock(g_timersMutex);
    g_failNextInstall = error;
}
