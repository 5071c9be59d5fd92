/*
 * Replays a scripted queue of mouse steps for the tracking calls, and provides a region type
 * stored as a list of rectangles. Each step taken waits its delay on the virtual or real clock,
 * optionally photographs the visible windows, then updates the shared pointer location, key
 * modifiers and button state. With the queue empty the mouse reads as released where it already
 * is. Regions are counted from NewRgn to DisposeRgn.
 */
#include "internal.h"

#include "standin/toolkit/held_press.h"
#include "standin/toolkit/scroll_bar.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <thread>

using namespace standin::toolkit::detail;

// A region is the union of its rectangles, which may overlap; RectRgn never stores an empty one.
struct OpaqueRgnHandle {
    std::vector<Rect> rects;
};

namespace {

std::deque<standin::toolkit::MouseStep>& Steps()
{
    static std::deque<standin::toolkit::MouseStep> steps;
    return steps;
}

// Shared by GetMouse and GetGlobalMouse, so local and global positions are the same here.
Point g_mouse { 0, 0 };

// Half-open: the right and bottom edges are outside, so 0,0,10,10 contains (9,9) but not (10,5).
bool Contains(const Rect& r, Point p) { return p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom; }
bool IsEmpty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

// The pointer rests: a virtual clock moves on, the real one is waited for.
void Rest(double seconds)
{
    if (seconds <= 0.0)
        return;
    if (standin::Clock::IsVirtual())
        standin::Clock::Advance(seconds);
    else
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// The next scripted step; none left means the button is up where the mouse is.
standin::toolkit::MouseStep NextStep()
{
    // The synthesized mouse-up changes no shared state.
    if (Steps().empty())
        return { kMouseTrackingMouseUp, g_mouse, GetCurrentKeyModifiers() };
    auto step = Steps().front();
    // The delay passes before the snapshot and the snapshot before the step applies, so the
    // photograph shows the pointer's previous state.
    Rest(step.after);
    if (step.snapshot)
        standin::toolkit::detail::PhotographVisibleWindows();
    Steps().pop_front();
    g_mouse = step.where;
    standin::events::SetKeyModifiers(step.modifiers);
    // Any result other than mouse-up leaves the button held.
    standin::events::SetButtonState(step.result == kMouseTrackingMouseUp ? 0 : 1);
    return step;
}

}

namespace {
std::atomic<std::size_t> g_regionsAlive { 0 };
}

RgnHandle NewRgn() // owned: DisposeRgn frees it
{
    ++g_regionsAlive;
    return new OpaqueRgnHandle;
}

void DisposeRgn(RgnHandle region)
{
    // Disposing null leaves the count alone.
    if (region)
        --g_regionsAlive;
    delete region;
}

std::size_t standin::toolkit::RegionsAlive() { return g_regionsAlive; }

void RectRgn(RgnHandle region, const Rect* rect)
{
    if (!region || !rect)
        return;
    region->rects.clear();
    // An empty rectangle, such as left 5 right 5, leaves the region empty.
    if (!IsEmpty(*rect))
        region->rects.push_back(*rect);
}

void SetEmptyRgn(RgnHandle region)
{
    if (region)
        region->rects.clear();
}

void CopyRgn(RgnHandle source, RgnHandle destination)
{
    // Copying a region onto itself is skipped.
    if (source && destination && source != destination)
        destination->rects = source->rects;
}

void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle destination)
{
    if (!a || !b || !destination)
        return;
    // Built in a temporary, so destination may be a or b.
    std::vector<Rect> rects = a->rects;
    rects.insert(rects.end(), b->rects.begin(), b->rects.end());
    destination->rects = std::move(rects);
}

void OffsetRgn(RgnHandle region, SInt16 dh, SInt16 dv)
{
    if (!region)
        return;
    for (Rect& r : region->rects) {
        r.left += dh;
        r.right += dh;
        r.top += dv;
        r.bottom += dv;
    }
}

// Null counts as empty.
Boolean EmptyRgn(RgnHandle region) { return !region || region->rects.empty(); }

Boolean PtInRgn(Point point, RgnHandle region)
{
    return region && std::any_of(region->rects.begin(), region->rects.end(), [&](const Rect& r) { return Contains(r, point); });
}

// A null or empty region yields an all-zero rectangle and still returns outBounds.
Rect* GetRegionBounds(RgnHandle region, Rect* outBounds)
{
    if (!outBounds)
        return nullptr;
    *outBounds = Rect {};
    if (!region || region->rects.empty())
        return outBounds;
    Rect bounds = region->rects.front();
    for (const Rect& r : region->rects) {
        bounds.top = std::min(bounds.top, r.top);
        bounds.left = std::min(bounds.left, r.left);
        bounds.bottom = std::max(bounds.bottom, r.bottom);
        bounds.right = std::max(bounds.right, r.right);
    }
    *outBounds = bounds;
    return outBounds;
}

OSStatus GetControlRegion(ControlRef control, ControlPartCode part, RgnHandle region)
{
    if (!IsLiveControl(control) || !region)
        return errUnknownControl;
    Rect bounds;
    GetControlBounds(control, &bounds);
    // Little arrows split at the vertical middle: top 10, bottom 31 gives middle 20, up part 10 to
    // 20, down part 20 to 31.
    if (control->kind.kind == kControlKindLittleArrows && (part == kControlUpButtonPart || part == kControlDownButtonPart)) {
        const SInt16 middle = SInt16((bounds.top + bounds.bottom) / 2);
        if (part == kControlUpButtonPart)
            bounds.bottom = middle;
        else
            bounds.top = middle;
    }
    // The scroll bar indicator uses the thumb bounds; every other part uses the whole control.
    if (control->kind.kind == kControlKindScrollBar && part == kControlIndicatorPart)
        bounds = standin::toolkit::ScrollBarThumbBounds(control);
    RectRgn(region, &bounds);
    return noErr;
}

void GetMouse(Point* outLocal)
{
    if (outLocal)
        *outLocal = g_mouse;
}

void GetGlobalMouse(Point* outGlobal)
{
    if (outGlobal)
        *outGlobal = g_mouse;
}

// Every call consumes one step, or reports the synthesized mouse-up when none are queued.
OSStatus TrackMouseLocation(GrafPtr, Point* outPoint, MouseTrackingResult* outResult)
{
    auto step = NextStep();
    if (outPoint)
        *outPoint = step.where;
    if (outResult)
        *outResult = step.result;
    return noErr;
}

OSStatus TrackMouseLocationWithOptions(GrafPtr, OptionBits, EventTimeout timeout, Point* outPoint, UInt32* outModifiers,
    MouseTrackingResult* outResult)
{
    // A negative time-out waits for ever.
    if (timeout >= 0.0 && !Steps().empty() && Steps().front().after > timeout) {
        // Only the time-out elapses and the step keeps the remainder: delay 0.5 with time-out 0.2
        // waits 0.2 and leaves 0.3, reporting a timed-out result at the unchanged location.
        Rest(timeout);
        Steps().front().after -= timeout;
        if (outPoint)
            *outPoint = g_mouse;
        if (outModifiers)
            *outModifiers = GetCurrentKeyModifiers();
        if (outResult)
            *outResult = kMouseTrackingTimedOut;
        return noErr;
    }
    auto step = NextStep();
    if (outPoint)
        *outPoint = step.where;
    if (outModifiers)
        *outModifiers = step.modifiers;
    if (outResult)
        *outResult = step.result;
    return noErr;
}

// Steps staying on the same side of the region are consumed silently. The loop ends at a crossing
// or a mouse-up, and an empty queue yields mouse-up, so it always returns.
OSStatus TrackMouseRegion(GrafPtr, RgnHandle region, Boolean* ioWasInRegion, MouseTrackingResult* outResult)
{
    if (!region || !ioWasInRegion || !outResult)
        return paramErr;
    for (;;) {
        auto step = NextStep();
        const bool inside = PtInRgn(step.where, region);
        if (step.result == kMouseTrackingMouseUp) {
            *ioWasInRegion = inside;
            *outResult = kMouseTrackingMouseUp;
            return noErr;
        }
        if (inside != bool(*ioWasInRegion)) {
            *ioWasInRegion = inside;
            *outResult = inside ? kMouseTrackingMouseEntered : kMouseTrackingMouseExited;
            return noErr;
        }
    }
}

Boolean WaitMouseMoved(Point initial)
{
    // An empty queue answers false without consuming anything.
    if (Steps().empty())
        return false;
    auto step = NextStep();
    // Moved means more than 2 pixels on either axis: 3 to the right counts, 2 does not.
    return std::abs(step.where.h - initial.h) > 2 || std::abs(step.where.v - initial.v) > 2;
}

// Peeks without consuming; true while a queued step other than mouse-up comes next.
Boolean StillDown() { return !Steps().empty() && Steps().front().result != kMouseTrackingMouseUp; }

namespace standin::toolkit {

// Appended after any steps still pending.
void QueueMouseSteps(const std::vector<MouseStep>& steps) { Steps().insert(Steps().end(), steps.begin(), steps.end()); }
void ClearMouseSteps() { Steps().clear(); }
std::size_t PendingMouseSteps() { return Steps().size(); }
// Moves the pointer without touching the queue.
void SetMouseLocation(Point global) { g_mouse = global; }
Point MouseLocation() { return g_mouse; }

}
