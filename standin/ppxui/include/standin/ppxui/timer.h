#pragma once
// An event-loop timer object: DoTimer runs at each firing. A timer may delete itself in DoTimer.

#include "standin/events.h"

namespace PPx {

class Timer {
public:
    Timer();
    virtual ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Throws OSError "InstallEventLoopTimer failed". Installing again replaces the old timer.
    void Install(EventLoopRef loop, EventTimerInterval delay, EventTimerInterval interval);
    void Remove();
    bool IsInstalled() const { return mTimer != nullptr; }
    // kEventDurationForever (-1.0): never.
    void SetNextFireTime(EventTimerInterval delay);

protected:
    virtual void DoTimer() = 0;

private:
    static void Fire(EventLoopTimerRef timer, void* data);
    EventLoopTimerRef mTimer = nullptr;
};

}
