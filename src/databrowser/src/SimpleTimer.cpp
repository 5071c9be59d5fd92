/*
 * Drives a SimpleTimer from the main event loop: Install passes the object itself as the timer's
 * data, each firing calls the object with false, and destruction removes the timer.
 */
#include "databrowser/DBxSimpleTimer.h"

namespace DBx {

SimpleTimer::~SimpleTimer()
{
    if (mTimer)
        RemoveEventLoopTimer(mTimer);
}

OSStatus SimpleTimer::Install(EventTimerInterval delay, EventTimerInterval interval)
{
    return InstallEventLoopTimer(GetMainEventLoop(), delay, interval, timerProcUPP(), this, &mTimer);
}

EventLoopTimerUPP SimpleTimer::timerProcUPP()
{
    static const EventLoopTimerUPP upp = NewEventLoopTimerUPP(TimerActionProc);
    return upp;
}

void SimpleTimer::TimerActionProc(EventLoopTimerRef, void* object)
{
    (*static_cast<SimpleTimer*>(object))(false);
}

}
