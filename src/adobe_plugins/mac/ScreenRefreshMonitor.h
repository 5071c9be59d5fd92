#pragma once
// Lets one pan or zoom through per screen redraw: after a motion the gate stays closed until the
// front window has been redrawn and 0.05 s have passed, or until a 0.1 s reset armed by a motion
// that arrived while waiting.

#include <standin/events.h>
#include <standin/screen_refresh.h>

#include <pthread.h>

#include <cstdint>
#include <set>

namespace qvx {

class ScreenRefreshMonitor {
public:
    static ScreenRefreshMonitor& instance();

    ScreenRefreshMonitor();
    virtual ~ScreenRefreshMonitor();
    ScreenRefreshMonitor(const ScreenRefreshMonitor&) = delete;
    ScreenRefreshMonitor& operator=(const ScreenRefreshMonitor&) = delete;

    void becomeUnstuck();
    void installDecWaitCountTimer();

    static void screenRefreshCallback(CGRectCount count, const CGRect* rects, void* monitor);
    static void decWaitCountCallback(EventLoopTimerRef timer, void* monitor);
    static void resetWaitCallback(EventLoopTimerRef timer, void* monitor);

    bool _waitForRefresh = false;
    std::uint32_t _refreshCount = 0;
    EventLoopTimerRef _decWaitCountTimerRef = nullptr;
    EventLoopTimerRef _resetWaitTimerRef = nullptr;
    pthread_mutex_t _becomeUnstuckMutex;
    bool _gettingUnstuck = false;

private:
    // Whether becomeUnstuck holds the mutex: the reset's first firing comes without it.
    bool _holdsUnstuckMutex = false;
    // Every countdown not yet fired, removed at destruction.
    std::set<EventLoopTimerRef> _pendingCountdowns;
};

}
