/*
 * Implements the refresh wait: a screen-refresh callback, registered for the singleton's whole
 * life, arms one-shot timers, and the timer callback disarms them, ending the wait when the count
 * reaches zero. The destructor removes any timers still pending.
 */
#include "ILUIBoss.h"

#include "standin/toolkit.h"

#include <algorithm>

namespace trl {

namespace {
constexpr EventTimerInterval kSettleDelay = 0.05;
}

ILUIBoss& ILUIBoss::Instance()
{
    static ILUIBoss boss;
    return boss;
}

ILUIBoss::ILUIBoss() { CGRegisterScreenRefreshCallback(ScreenRefreshed, this); }

ILUIBoss::~ILUIBoss()
{
    CGUnregisterScreenRefreshCallback(ScreenRefreshed, this);
    for (EventLoopTimerRef timer : mTimers)
        RemoveEventLoopTimer(timer);
}

void ILUIBoss::ScreenRefreshed(CGRectCount count, const CGRect* rects, void* data)
{
    ILUIBoss& boss = *static_cast<ILUIBoss*>(data);
    if (!boss.mWaitForRefresh)
        return;
    WindowRef window = FrontNonFloatingWindow();
    // With no front window there is nothing to watch, so the wait ends at once.
    if (!window) {
        boss.mWaitForRefresh = false;
        return;
    }
    Rect content {};
    GetWindowBounds(window, kWindowContentRgn, &content);
    for (CGRectCount i = 0; i < count; ++i) {
        const CGFloat x = rects[i].origin.x;
        const CGFloat y = rects[i].origin.y;
        // Only each rectangle's origin is tested against the content bounds; every match arms its
        // own timer, so two matching rectangles need two firings.
        if (x < content.left || x > content.right || y < content.top || y > content.bottom)
            continue;
        EventLoopTimerRef timer = nullptr;
        // The zero interval makes the timer fire once, 0.05 seconds after the refresh; if
        // installing fails, the count is left as it was.
        if (InstallEventLoopTimer(GetMainEventLoop(), kSettleDelay, 0, NewEventLoopTimerUPP(RefreshTimerFired), &boss,
                &timer) == noErr) {
            boss.mTimers.push_back(timer);
            ++boss.mArmedRefreshTimers;
        }
    }
}

void ILUIBoss::RefreshTimerFired(EventLoopTimerRef timer, void* data)
{
    ILUIBoss& boss = *static_cast<ILUIBoss*>(data);
    RemoveEventLoopTimer(timer);
    std::erase(boss.mTimers, timer);
    // Refreshes that arrive while timers are armed raise the count, so the wait lasts until the
    // last of them fires.
    if (--boss.mArmedRefreshTimers == 0)
        boss.mWaitForRefresh = false;
}

}
