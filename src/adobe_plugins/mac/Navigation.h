#pragma once
// Device navigation inside the image editor and the drawing application: the device's pan and
// zoom motions drag the front document's scroll-bar thumbs or send scroll-wheel events (and, in
// the image editor, zoom shortcuts), as a user's hand would, throttled until the document area
// has been redrawn; buttons, steps and touches drive the value adjustment. Built once per plug-in:
// TRELVO_NAVIGATION_DRAWING selects the drawing application's variant. Main thread only.

#include "standin/events.h"
#include "standin/screen_refresh.h"
#include "standin/toolkit/types.h"

namespace trl {

struct NavigationState {
    EventHandlerRef deviceHandler = nullptr;
    EventHandlerRef mouseDownBlocker = nullptr;
    // 0 free; 1 or more: a simulated motion waits for the document area to be redrawn.
    SInt16 pendingRefresh = 0;
    bool staticAdjustment = false;
#if TRELVO_NAVIGATION_DRAWING
    // One-shot timers armed by refreshes of the document area, not yet fired.
    int armedRefreshTimers = 0;
#else
    bool zoomWithScrollWheel = false;
#endif
};
extern NavigationState gNavigationState;

void InitNavigation(UInt32 signature);
void TerminateNavigation();
void EndStaticValueAdjustment();

OSStatus installZephrinHandler();
OSStatus ZephrinHandler(EventHandlerCallRef callRef, EventRef event, void* userData);
void simulateScrollbarPan(int dx, int dy);
// n: 1 horizontal, 2 vertical.
bool getSbarControl(WindowRef window, int n, ControlRef* outControl);
#if TRELVO_NAVIGATION_DRAWING
// The drag carries the scroll bar whose thumb it presses as 'ctrl'.
bool SimulateMouseDragEvent(WindowRef window, Point from, Point to, ControlRef scrollBar);
#else
bool SimulateMouseDragEvent(WindowRef window, Point from, Point to);
#endif
void SimulateScrollWheelPanEvent(WindowRef window, Point from, Point to);
void simulateScrollWheelZoom(int zoom);
OSStatus SimulateWheelMovedEvent(WindowRef window, UInt16 axis, SInt32 delta, Point where, UInt32 modifiers);
void screenRefreshCallback(CGRectCount count, const CGRect* rects, void* userParameter);
OSStatus installMouseDownHandler();
OSStatus mouseDownHandler(EventHandlerCallRef callRef, EventRef event, void* userData);
#if !TRELVO_NAVIGATION_DRAWING
bool getZoomWithScrollWheel();
#endif

}
