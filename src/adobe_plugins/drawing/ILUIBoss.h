#pragma once
// Waits for the host to redraw after the plug-in changed the selection: while waiting, a refresh
// of the front document's content arms a short timer, and the last timer to fire ends the wait.
// Main thread only.

#include "standin/events.h"
#include "standin/screen_refresh.h"

#include <vector>

namespace trl {

class ILUIBoss {
public:
    static ILUIBoss& Instance();
    ~ILUIBoss();
    ILUIBoss(const ILUIBoss&) = delete;
    ILUIBoss& operator=(const ILUIBoss&) = delete;

    bool WaitForRefresh() const { return mWaitForRefresh; }
    void SetWaitForRefresh(bool wait) { mWaitForRefresh = wait; }
    int ArmedRefreshTimers() const { return mArmedRefreshTimers; }

private:
    ILUIBoss();
    static void ScreenRefreshed(CGRectCount count, const CGRect* rects, void* boss);
    static void RefreshTimerFired(EventLoopTimerRef timer, void* boss);

    int mArmedRefreshTimers = 0;
    bool mWaitForRefresh = false;
    std::vector<EventLoopTimerRef> mTimers;
};

}
