/*
 * Tracks window-local dirty rectangles and windows whose redraw is held back. ReportRedraw takes a
 * window's rectangles, or its whole area when none were noted, and fires them in screen
 * coordinates. ReleaseHeldRedraws schedules each held window once and drops the reference
 * HoldRedraw took.
 */
#include "internal.h"

#include "standin/screen_refresh.h"

#include <map>

using namespace standin::toolkit::detail;

namespace {

struct Refresh {
    // Window-local rectangles invalidated since the window last drew; none means all of it.
    std::map<WindowRef, std::vector<CGRect>> dirty;
    std::vector<WindowRef> held; // retained
};

Refresh& TheRefresh()
{
    static Refresh refresh;
    return refresh;
}

}

namespace standin::toolkit::detail {

void NoteDirty(WindowRef window, const CGRect& local) { TheRefresh().dirty[window].push_back(local); }

// A window already held is not retained again, so each held window carries exactly one extra
// reference.
void HoldRedraw(WindowRef window)
{
    for (WindowRef held : TheRefresh().held)
        if (held == window)
            return;
    window->Retain();
    TheRefresh().held.push_back(window);
}

void ReportRedraw(WindowRef window)
{
    std::vector<CGRect> rects;
    auto dirty = TheRefresh().dirty.find(window);
    if (dirty != TheRefresh().dirty.end()) {
        rects = std::move(dirty->second);
        TheRefresh().dirty.erase(dirty);
    }
    // With nothing noted, a window at (100,50) sized 300x200 reports the single rectangle
    // (100,50,300,200).
    if (rects.empty())
        rects.push_back(CGRectMake(0, 0, window->bounds.size.width, window->bounds.size.height));
    for (CGRect& rect : rects)
        rect = CGRectOffset(rect, window->bounds.origin.x, window->bounds.origin.y);
    standin::graphics::FireScreenRefresh(rects);
}

void ReleaseHeldRedraws()
{
    std::vector<WindowRef> held;
    // The list is emptied before scheduling, so holds made during ScheduleRedraw go into a fresh
    // list.
    held.swap(TheRefresh().held);
    for (WindowRef window : held) {
        ScheduleRedraw(window);
        window->Release();
    }
}

void ForgetDirty(WindowRef window) { TheRefresh().dirty.erase(window); }

}
