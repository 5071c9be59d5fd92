#pragma once
// QuickDraw regions (lists of rectangles) and scripted mouse tracking: a per-process queue of
// steps (result, global point, modifiers, wait before it) filled by tests or injected input. An empty queue
// answers mouse-up at the last point, so tracking loops always end.

#include "standin/toolkit/types.h"

#include <cstddef>
#include <vector>

struct OpaqueRgnHandle;
using RgnHandle = OpaqueRgnHandle*;

RgnHandle NewRgn();
void DisposeRgn(RgnHandle region);
void RectRgn(RgnHandle region, const Rect* rect);
void SetEmptyRgn(RgnHandle region);
void CopyRgn(RgnHandle source, RgnHandle destination);
void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle destination);
void OffsetRgn(RgnHandle region, SInt16 dh, SInt16 dv);
Boolean EmptyRgn(RgnHandle region);
Boolean PtInRgn(Point point, RgnHandle region);
Rect* GetRegionBounds(RgnHandle region, Rect* outBounds);
OSStatus GetControlRegion(ControlRef control, ControlPartCode part, RgnHandle region);

void GetMouse(Point* outLocal);
void GetGlobalMouse(Point* outGlobal);
OSStatus TrackMouseLocation(GrafPtr port, Point* outPoint, MouseTrackingResult* outResult);
OSStatus TrackMouseLocationWithOptions(GrafPtr port, OptionBits options, EventTimeout timeout, Point* outPoint,
    UInt32* outModifiers, MouseTrackingResult* outResult);
// Consumes steps until the mouse enters or leaves the region (global points) or is released.
OSStatus TrackMouseRegion(GrafPtr port, RgnHandle region, Boolean* ioWasInRegion, MouseTrackingResult* outResult);
Boolean WaitMouseMoved(Point initialGlobal);
Boolean StillDown();

namespace standin::toolkit {

// Regions made and not yet disposed of, for tests that look for leaks.
std::size_t RegionsAlive();

struct MouseStep {
    MouseTrackingResult result;
    Point where; // global
    UInt32 modifiers = 0;
    // Seconds the pointer rests before this step arrives, on the loop's clock: a time-out of
    // TrackMouseLocationWithOptions that ends first answers kMouseTrackingTimedOut and keeps
    // the rest of the wait for the next call.
    double after = 0.0;
    // Photographs the visible windows when the step comes (see held_press.h).
    bool snapshot = false;
};
void QueueMouseSteps(const std::vector<MouseStep>& steps);
void ClearMouseSteps();
std::size_t PendingMouseSteps();
// The mouse's position and button now (global).
void SetMouseLocation(Point global);
Point MouseLocation();

}
