#pragma once
// NSTimer on the current thread's loop and its clock (virtual in tests). A scheduled timer is kept
// by the loop, and keeps its target alive, until it is invalidated; a one-shot timer invalidates
// itself after firing.

#include <standin/cf.h>
#include <standin/cocoa/foundation.h>
#include <standin/cocoa/runtime.h>
#include <standin/loop.h>

#include <functional>
#include <memory>
#include <vector>

class NSTimer : public NSObject {
public:
    template <class T, class R>
    static NSTimer* scheduledTimerWithTimeInterval(double seconds, T* target, R (T::*selector)(NSTimer*),
        CFTypeRef userInfo, BOOL repeats)
    {
        auto keep = target ? target->weak_from_this().lock() : nullptr;
        return schedule(seconds, std::move(keep), [target, selector](NSTimer* timer) { (target->*selector)(timer); },
            userInfo, repeats);
    }

    ~NSTimer() override;
    void invalidate();
    BOOL isValid() const { return mValid ? YES : NO; }
    double timeInterval() const { return mInterval; }
    BOOL repeats() const { return mRepeats ? YES : NO; }
    // Clock::Now() time of the next firing.
    double fireDate() const { return mNextFire; }
    CFTypeRef userInfo() const { return mUserInfo; }

    // The scheduled, valid timers of the process in the order they were made (ours).
    static std::vector<std::shared_ptr<NSTimer>> scheduledTimers();

    // Made through scheduledTimerWithTimeInterval only.
    NSTimer() = default;

private:
    static NSTimer* schedule(double seconds, std::shared_ptr<NSObject> keep, std::function<void(NSTimer*)> fire,
        CFTypeRef userInfo, BOOL repeats);
    void fire();

    std::shared_ptr<NSObject> mTarget;
    std::function<void(NSTimer*)> mFire;
    CFTypeRef mUserInfo = nullptr;
    double mInterval = 0;
    double mNextFire = 0;
    bool mRepeats = false;
    bool mValid = false;
    standin::RunLoop* mLoop = nullptr;
    standin::RunLoop::Id mTimer = 0;
};
