#pragma once
// A one-shot piece of work on the main event loop; deferred opening and closing of containers.

#include "standin/events.h"

namespace DBx {

class SimpleTimer {
public:
    // `now` is true when run at once, false when the timer fired (the object then frees itself).
    virtual void operator()(bool now) = 0;

    // On the main event loop with the object as user data.
    OSStatus Install(EventTimerInterval delay, EventTimerInterval interval);

    static EventLoopTimerUPP timerProcUPP();
    static void TimerActionProc(EventLoopTimerRef timer, void* object);

protected:
    SimpleTimer() = default;
    SimpleTimer(const SimpleTimer&) = delete;
    SimpleTimer& operator=(const SimpleTimer&) = delete;
    // Not virtual: the objects free themselves as their own class. Removes an installed timer.
    ~SimpleTimer();

    EventLoopTimerRef mTimer = nullptr;
};

}
