#include "ValueAdjustment.h"

#include <algorithm>
#include <vector>

namespace trl {

namespace {

// A one-shot timer, removed from the loop when this goes.
struct ArmedTimer {
    ArmedTimer(ValueAdjTimerProc proc, void* data) : proc(proc), data(data) {}
    ~ArmedTimer()
    {
        if (timer)
            RemoveEventLoopTimer(timer);
    }
    ArmedTimer(const ArmedTimer&) = delete;
    ArmedTimer& operator=(const ArmedTimer&) = delete;

    ValueAdjTimerProc proc;
    void* data;
    EventLoopTimerRef timer = nullptr;
};

// Every one-shot timer armed and not yet fired, so that shut-down can take them all back.
std::vector<std::unique_ptr<ArmedTimer>>& Armed()
{
    static std::vector<std::unique_ptr<ArmedTimer>> armed;
    return armed;
}

}

OSStatus installTimer(ValueAdjTimerProc proc, void* data, EventTimerInterval delay)
{
    auto armed = std::make_unique<ArmedTimer>(proc, data);
    const OSStatus status = InstallEventLoopTimer(GetMainEventLoop(), delay, kEventDurationNoWait, EventLoopTimerProc,
        armed.get(), &armed->timer);
    if (status == noErr)
        Armed().push_back(std::move(armed));
    return status;
}

void EventLoopTimerProc(EventLoopTimerRef, void* userData)
{
    auto& armed = Armed();
    const auto found = std::find_if(armed.begin(), armed.end(), [userData](const auto& held) { return held.get() == userData; });
    if (found == armed.end())
        return;
    const ValueAdjTimerProc proc = (*found)->proc;
    void* const data = (*found)->data;
    armed.erase(found);
    try {
        proc(data);
    } catch (...) {
        // Nothing thrown may end the host's event loop.
    }
}

std::size_t ArmedTimerCount() { return Armed().size(); }

void RemoveArmedTimers() { Armed().clear(); }

}
