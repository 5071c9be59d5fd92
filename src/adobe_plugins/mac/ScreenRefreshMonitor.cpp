/*
 * A single process-wide monitor decides when a simulated motion may go on after the screen has
 * been redrawn. Construction registers the screen-refresh callback and one reset timer. While
 * `_waitForRefresh` is true, a redraw that starts inside the front window's content area raises
 * `_refreshCount` and arms a 0.05 s one-shot countdown, and the countdown that brings the count to
 * zero ends the wait. `becomeUnstuck` takes the mutex without blocking and moves the reset 0.1 s
 * ahead; the reset clears the wait and frees the mutex. Destruction unregisters the callback and
 * removes every timer still armed.
 */
#include "ScreenRefreshMonitor.h"

#include <standin/toolkit.h>

namespace qvx {

namespace {

constexpr EventTimerInterval kResetDelay = 0.1;
constexpr EventTimerInterval kCountdown = 0.05;

// Only the rectangle's origin is tested, and it is truncated to int first. A redraw at (99.7, 200)
// becomes x 99, so it is outside a content area whose left edge is 100, even when it overlaps that
// area.
bool InsideContent(const CGRect& rect, const Rect& content)
{
    const int x = int(rect.origin.x);
    const int y = int(rect.origin.y);
    return x >= content.left && x < content.right && y >= content.top && y < content.bottom;
}

}

ScreenRefreshMonitor& ScreenRefreshMonitor::instance()
{
    static ScreenRefreshMonitor monitor;
    return monitor;
}

ScreenRefreshMonitor::ScreenRefreshMonitor()
{
    pthread_mutex_init(&_becomeUnstuckMutex, nullptr);
    // The callback receives `this` as its user data, and the destructor unregisters the same pair.
    CGRegisterScreenRefreshCallback(screenRefreshCallback, this);
    // A forever interval makes this a one-shot: it fires 0.1 s after construction, and after that
    // only when `becomeUnstuck` re-arms it.
    InstallEventLoopTimer(GetMainEventLoop(), kResetDelay, kEventDurationForever, resetWaitCallback, this,
        &_resetWaitTimerRef);
}

ScreenRefreshMonitor::~ScreenRefreshMonitor()
{
    CGUnregisterScreenRefreshCallback(screenRefreshCallback, this);
    for (EventLoopTimerRef timer : _pendingCountdowns)
        RemoveEventLoopTimer(timer);
    if (_resetWaitTimerRef)
        RemoveEventLoopTimer(_resetWaitTimerRef);
    if (_holdsUnstuckMutex)
        pthread_mutex_unlock(&_becomeUnstuckMutex);
    pthread_mutex_destroy(&_becomeUnstuckMutex);
}

void ScreenRefreshMonitor::becomeUnstuck()
{
    // While a reset is pending, the mutex is held, so further calls return here and cannot keep
    // postponing the reset.
    if (pthread_mutex_trylock(&_becomeUnstuckMutex) != 0)
        return;
    _holdsUnstuckMutex = true;
    _gettingUnstuck = true;
    if (_resetWaitTimerRef)
        SetEventLoopTimerNextFireTime(_resetWaitTimerRef, kResetDelay);
}

void ScreenRefreshMonitor::installDecWaitCountTimer()
{
    // Each counted redraw brings its own countdown. Three redraws within 0.05 s give a count of 3,
    // and the wait ends only when the third countdown fires.
    ++_refreshCount;
    EventLoopTimerRef timer = nullptr;
    if (InstallEventLoopTimer(GetMainEventLoop(), kCountdown, 0, decWaitCountCallback, this, &timer) == noErr) {
        _decWaitCountTimerRef = timer;
        _pendingCountdowns.insert(timer);
    }
}

void ScreenRefreshMonitor::screenRefreshCallback(CGRectCount count, const CGRect* rects, void* data)
{
    auto* monitor = static_cast<ScreenRefreshMonitor*>(data);
    if (!monitor->_waitForRefresh)
        return;
    WindowRef front = FrontNonFloatingWindow();
    // With no front window there is nothing left to redraw, so the wait is dropped at once.
    if (!front) {
        monitor->_waitForRefresh = false;
        monitor->_gettingUnstuck = false;
        return;
    }
    Rect content {};
    GetWindowBounds(front, kWindowContentRgn, &content);
    for (CGRectCount i = 0; i < count; ++i) {
        // The first matching rectangle is enough: one callback counts as one redraw.
        if (InsideContent(rects[i], content)) {
            monitor->installDecWaitCountTimer();
            return;
        }
    }
}

void ScreenRefreshMonitor::decWaitCountCallback(EventLoopTimerRef timer, void* data)
{
    auto* monitor = static_cast<ScreenRefreshMonitor*>(data);
    // Checking for zero first keeps the unsigned count from wrapping below zero.
    if (monitor->_refreshCount > 0 && --monitor->_refreshCount == 0) {
        monitor->_waitForRefresh = false;
        monitor->_gettingUnstuck = false;
    }
    monitor->_pendingCountdowns.erase(timer);
    if (monitor->_decWaitCountTimerRef == timer)
        monitor->_decWaitCountTimerRef = nullptr;
    // The countdown is a one-shot, so it removes itself once it has fired.
    RemoveEventLoopTimer(timer);
}

void ScreenRefreshMonitor::resetWaitCallback(EventLoopTimerRef, void* data)
{
    auto* monitor = static_cast<ScreenRefreshMonitor*>(data);
    monitor->_waitForRefresh = false;
    monitor->_gettingUnstuck = false;
    // The reset's first firing from construction comes without the mutex held, which is why the
    // flag is checked before unlocking.
    if (monitor->_holdsUnstuckMutex) {
        monitor->_holdsUnstuckMutex = false;
        pthread_mutex_unlock(&monitor->_becomeUnstuckMutex);
    }
}

}
