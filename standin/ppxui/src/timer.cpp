/*
 * Runs DoTimer from an event loop timer. Install registers the static Fire with this object as its
 * data and replaces any earlier timer; Remove and destruction unregister it. SetNextFireTime does
 * nothing while no timer is installed.
 */
#include "standin/ppxui/timer.h"

#include "standin/ppx/exceptions.h"

namespace PPx {

Timer::Timer() = default;

Timer::~Timer() { Remove(); }

void Timer::Install(EventLoopRef loop, EventTimerInterval delay, EventTimerInterval interval)
{
    Remove();
    EventLoopTimerRef timer = nullptr;
    // The timer's data is this object's address, so the object must stay in place while the timer
    // is installed.
    ThrowIfOSError(InstallEventLoopTimer(loop, delay, interval, Fire, this, &timer), "InstallEventLoopTimer failed");
    mTimer = timer;
}

void Timer::Remove()
{
    if (mTimer)
        RemoveEventLoopTimer(mTimer);
    mTimer = nullptr;
}

void Timer::SetNextFireTime(EventTimerInterval delay)
{
    if (mTimer)
        ThrowIfOSError(SetEventLoopTimerNextFireTime(mTimer, delay), "SetEventLoopTimerNextFireTime failed");
}

void Timer::Fire(EventLoopTimerRef, void* data)
{
    try {
        static_cast<Timer*>(data)->DoTimer();
    } catch (...) {
        // Nothing escapes a timer.
    }
}

}
