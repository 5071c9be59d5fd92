/*
 * Schedules NSTimers on the current run loop and keeps each one alive in a shared, mutex-guarded
 * list until it is invalidated. schedule returns a raw pointer whose owning shared_ptr sits in
 * that list. The run loop calls fire, which looks the timer up, runs its callback, and invalidates
 * one-shot timers. invalidate removes the timer from the run loop and from the list.
 */
#include "standin/cocoa/timer.h"

#include "standin/cocoa.h"

#include <algorithm>
#include <exception>
#include <mutex>

namespace {

struct Scheduled {
    std::mutex mutex;
    std::vector<std::shared_ptr<NSTimer>> timers;
};

Scheduled& Shared()
{
    // Allocated once and never freed.
    static auto* scheduled = new Scheduled;
    return *scheduled;
}

}

NSTimer::~NSTimer()
{
    if (mUserInfo)
        CFRelease(mUserInfo);
}

NSTimer* NSTimer::schedule(double seconds, std::shared_ptr<NSObject> keep, std::function<void(NSTimer*)> fire,
    CFTypeRef userInfo, BOOL repeats)
{
    auto timer = std::make_shared<NSTimer>();
    // Cocoa takes a non-positive interval as 0.1 ms.
    timer->mInterval = seconds > 0 ? seconds : 0.0001;
    timer->mRepeats = repeats;
    timer->mTarget = std::move(keep);
    timer->mFire = std::move(fire);
    // userInfo is retained here and released by the destructor.
    timer->mUserInfo = userInfo ? CFRetain(userInfo) : nullptr;
    timer->mValid = true;
    timer->mLoop = &standin::RunLoop::Current();
    timer->mNextFire = standin::Clock::Now() + timer->mInterval;
    NSTimer* raw = timer.get();
    // A period of zero makes the run-loop timer one-shot. The loop's callback holds only the raw
    // pointer, so the list is the owner.
    timer->mTimer = timer->mLoop->AddTimer(timer->mNextFire, repeats ? timer->mInterval : 0, [raw] { raw->fire(); });
    auto& scheduled = Shared();
    std::lock_guard lock(scheduled.mutex);
    scheduled.timers.push_back(std::move(timer));
    return raw;
}

void NSTimer::fire()
{
    // The timer stays alive while its target runs, even when the target invalidates it.
    std::shared_ptr<NSTimer> self;
    {
        auto& scheduled = Shared();
        std::lock_guard lock(scheduled.mutex);
        auto it = std::find_if(scheduled.timers.begin(), scheduled.timers.end(),
            [this](const auto& timer) { return timer.get() == this; });
        // A timer no longer in the list has been invalidated, so its callback does not run.
        if (it == scheduled.timers.end())
            return;
        self = *it;
    }
    if (!mValid)
        return;
    // A repeating timer records its next due time before its callback runs.
    if (mRepeats)
        mNextFire = standin::Clock::Now() + mInterval;
    try {
        mFire(this);
    } catch (const std::exception& error) {
        NSLog(CFSTR("NSTimer: an exception was thrown by the timer's target: %s"), error.what());
    } catch (...) {
        NSLog(CFSTR("NSTimer: an exception was thrown by the timer's target"));
    }
    // One-shot timers are invalidated after firing; if the callback already invalidated the timer,
    // this call does nothing.
    if (!mRepeats)
        invalidate();
}

void NSTimer::invalidate()
{
    // A second call does nothing.
    if (!mValid)
        return;
    mValid = false;
    mLoop->RemoveTimer(mTimer);
    std::shared_ptr<NSTimer> self;
    // The target and the list entry are moved into locals so they are destroyed after the lock is
    // released.
    std::shared_ptr<NSObject> target = std::move(mTarget);
    {
        auto& scheduled = Shared();
        std::lock_guard lock(scheduled.mutex);
        auto it = std::find_if(scheduled.timers.begin(), scheduled.timers.end(),
            [this](const auto& timer) { return timer.get() == this; });
        if (it != scheduled.timers.end()) {
            self = std::move(*it);
            scheduled.timers.erase(it);
        }
    }
    // `target` and `self` go here, outside the lock; a caller inside fire() still holds the timer.
}

std::vector<std::shared_ptr<NSTimer>> NSTimer::scheduledTimers()
{
    auto& scheduled = Shared();
    std::lock_guard lock(scheduled.mutex);
    // Returns a copy, so the caller keeps these timers alive even if they are invalidated later.
    return scheduled.timers;
}
