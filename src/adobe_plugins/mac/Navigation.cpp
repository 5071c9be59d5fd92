/*
 * Turns navigation-device events into pans, zooms and value adjustments in the host's document
 * window by synthesizing scroll-bar drags, wheel events and key shortcuts. InitNavigation resets
 * the shared gNavigationState, registers a screen-refresh callback and installs ZephrinHandler,
 * which dispatches the button, scroll, pan, zoom and proximity events. Each synthetic pan or zoom
 * raises pendingRefresh, and further motions are dropped until screenRefreshCallback sees a redraw
 * in the watched area and lowers it, so synthetic motions do not run ahead of the host's redraws.
 * TRELVO_NAVIGATION_DRAWING selects between two builds. One uses the active window, marks wheel
 * events and settles refreshes through short timers. The other uses the front window, reads a zoom
 * preference and falls back to key shortcuts.
 */
#include "Navigation.h"

#include "StaticValueAdjustment.h"
#include "ZephrinInterface.h"
#if TRELVO_NAVIGATION_DRAWING
#include "ILEventMarker.h"
#else
#include "PSUIBoss.h"
#include "PluginAlert.h"
#include "PluginEdition.h"
#include "TrelvoEventMarker.h"
#endif

#include "standin/core/read_file.h"
#include "standin/files.h"
#include "standin/remote_events.h"
#include "standin/toolkit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace trl {

// Shared by the device handler, the refresh callback and the pan and zoom code. InitNavigation
// resets it.
NavigationState gNavigationState;

namespace {

// SetDeviceLight sends these through TrelvoControl and ignores the reply.
constexpr UInt32 kDeviceLightControl = '3dsl';
constexpr SInt32 kLightOn = 0x10001;
constexpr SInt32 kLightOff = 0x10000;
constexpr UInt16 kClientKind = 2;
constexpr UInt32 kEventMask = 0x0F03;
// Modifier values written into synthetic wheel events.
constexpr UInt32 kOptionKey = 2048;
constexpr UInt16 kHorizontalAxis = 0;
constexpr UInt16 kVerticalAxis = 1;
#if TRELVO_NAVIGATION_DRAWING
constexpr UInt32 kCommandKey = 256;
// Divides the squared pan amount; an amount of 40 gives 40²/1600 = 1.0, one whole step.
constexpr float kPanDivisor = 1600.0f;
// Zoom values whose magnitude is below this are ignored.
constexpr int kSmallestZoom = 50;
// Each redraw inside the content waits this long on a timer before it counts toward lowering
// pendingRefresh.
constexpr EventTimerInterval kRefreshSettleDelay = 0.01;
// Timers installed and not yet fired, kept so TerminateNavigation can remove them.
std::vector<EventLoopTimerRef> sRefreshTimers;
#else
constexpr SInt16 kMaxDroppedMotions = 50;
// An amount of 84 gives 0.98 and stays below one step; 85 gives about 1.003.
constexpr float kPanDivisor = 7200.0f;
constexpr UInt32 kOptionCommandKeys = 2304;
// Searched as raw bytes in the preferences file; the byte right after it is the setting.
constexpr char kPreferenceKey[] = "zoomWithScrollWheelbool";
// Counts zoom attempts made while the window lacks focus; reset by a zoom made with focus.
SInt16 sUnfocusedZoomAttempts = 0;
#endif

// The fractional pan carried from one motion to the next, in bar-value units.
float sScrollTick = 0;

void SetDeviceLight(SInt32 value)
{
    SInt32 reply = 0;
    TrelvoControl(kDeviceLightControl, value, &reply);
}

template <typename T>
T Parameter(EventRef event, EventParamName name, EventParamType type)
{
    // Starts zeroed and the status is ignored, so a read that writes nothing yields 0.
    T value {};
    GetEventParameter(event, name, type, nullptr, sizeof value, nullptr, &value);
    return value;
}

#if TRELVO_NAVIGATION_DRAWING
// A pan or zoom arriving while a redraw is awaited is dropped, however many arrive.
bool DropWhileRefreshPending() { return gNavigationState.pendingRefresh > 0; }
#else
// A pan or zoom arriving while a redraw is awaited is dropped; after more than 50 drops the next
// motion goes through even if no redraw was seen.
bool DropWhileRefreshPending()
{
    SInt16& pending = gNavigationState.pendingRefresh;
    if (pending <= 0)
        return false;
    // Starting from 1, the first 50 drops raise it to 51 and the 51st resets it to 0, so the 52nd
    // motion passes.
    pending = pending > kMaxDroppedMotions ? 0 : SInt16(pending + 1);
    return true;
}
#endif

// Raises the count to at least 1 without lowering a higher count, so an ongoing drop count is not
// restarted.
void AwaitRefresh() { gNavigationState.pendingRefresh = std::max<SInt16>(gNavigationState.pendingRefresh, 1); }

Rect ContentBounds(WindowRef window)
{
    Rect bounds {};
    GetWindowBounds(window, kWindowContentRgn, &bounds);
    return bounds;
}

// Point holds v before h, so the vertical centre is written first.
Point Centre(const Rect& rect) { return Point {SInt16((rect.top + rect.bottom) / 2), SInt16((rect.left + rect.right) / 2)}; }

// Includes the right and bottom edges, unlike WheelPoint's test.
bool InsideInclusive(Point where, const Rect& rect)
{
    return where.h >= rect.left && where.h <= rect.right && where.v >= rect.top && where.v <= rect.bottom;
}

#if !TRELVO_NAVIGATION_DRAWING
// Keeps at most 299 bytes. A title that does not fit or does not convert becomes empty, so title
// searches for '@' then fail.
std::string WindowTitle(WindowRef window)
{
    CFStringRef title = nullptr;
    CopyWindowTitleAsCFString(window, &title);
    char text[300] {};
    if (title) {
        if (!CFStringGetCString(title, text, sizeof text, kCFStringEncodingNonLossyASCII))
            text[0] = 0;
        CFRelease(title);
    }
    return text;
}
#endif

#if TRELVO_NAVIGATION_DRAWING
// Only the user focus is compared; the other build also requires it to be the active non-floating
// window.
bool HasUserFocus(WindowRef window) { return window == GetUserFocusWindow(); }

// The plug-in's own synthetic input needs the document window focused; it posts nothing meanwhile.
void TakeFocus()
{
    ClearKeyboardFocus(GetUserFocusWindow());
    // Focus goes to the front non-floating window, which need not be the window being navigated.
    SetUserFocusWindow(FrontNonFloatingWindow());
}
#else
bool HasUserFocus(WindowRef window)
{
    WindowRef focus = GetUserFocusWindow();
    return window == focus && ActiveNonFloatingWindow() == focus;
}
#endif

// The signed pan step: amount² / divisor with the amount's sign.
float PanIncrement(int amount)
{
    // With divisor 1600, an amount of -40 gives -1.0.
    const float value = float(amount);
    const float increment = value * value / kPanDivisor;
    return amount < 0 ? -increment : increment;
}

// Adds while the sign holds; a reversal starts over from the new increment. Once the sum reaches
// magnitude 1, its truncation is returned and the sum is cleared, so the excess fraction is
// dropped. Increments of 0.6 return 0, then 1 (from 1.2, then reset), then 0.
int AccumulateTick(float increment)
{
    if ((sScrollTick < 0) != (increment < 0))
        sScrollTick = increment;
    else
        sScrollTick += increment;
    const int step = int(std::trunc(sScrollTick));
    if (std::fabs(sScrollTick) >= 1)
        sScrollTick = 0;
    return step;
}

// The current mouse location, or the content's centre when the mouse is outside the content.
Point WheelPoint(WindowRef window)
{
    const Rect content = ContentBounds(window);
    Point where {};
    GetGlobalMouse(&where);
    // Right and bottom edges count as outside here.
    if (where.h < content.left || where.h >= content.right || where.v < content.top || where.v >= content.bottom)
        where = Centre(content);
    return where;
}

// Wheel events from the point rightwards, then from the content's centre leftwards, until one
// is handled; whether one was.
bool ScanWheel(WindowRef window, UInt16 axis, SInt32 delta, Point where, UInt32 modifiers)
{
    const Rect content = ContentBounds(window);
    // Moves one pixel at a time and stops at the first send that returns noErr, meaning some
    // handler took the event.
    for (Point p = where; p.h < content.right; ++p.h)
        if (SimulateWheelMovedEvent(window, axis, delta, p, modifiers) == noErr)
            return true;
    // The second pass keeps the row but restarts at the centre column.
    for (Point p {where.v, Centre(content).h}; p.h >= content.left; --p.h)
        if (SimulateWheelMovedEvent(window, axis, delta, p, modifiers) == noErr)
            return true;
    return false;
}

#if TRELVO_NAVIGATION_DRAWING
// A scan that nothing handled moves nothing, so no redraw will come: waiting for one would block
// navigation until something else redraws the window.
void ScanWheelAwaitingRefresh(WindowRef window, UInt16 axis, SInt32 delta, Point where, UInt32 modifiers)
{
    // Restoring the old value rather than 0 keeps a wait raised by an earlier motion.
    const SInt16 before = gNavigationState.pendingRefresh;
    AwaitRefresh();
    if (!ScanWheel(window, axis, delta, where, modifiers))
        gNavigationState.pendingRefresh = before;
}

void RefreshTimerFired(EventLoopTimerRef timer, void*)
{
    // The timer is removed and forgotten first, so RemoveRefreshTimers will not touch it again.
    RemoveEventLoopTimer(timer);
    std::erase(sRefreshTimers, timer);
    NavigationState& state = gNavigationState;
    // Only the last armed timer lowers the wait, so a burst of redraws counts once.
    if (--state.armedRefreshTimers == 0 && state.pendingRefresh > 0)
        --state.pendingRefresh;
}

// Removes unfired timers and zeroes the armed count, so no later firing can lower pendingRefresh.
void RemoveRefreshTimers()
{
    for (EventLoopTimerRef timer : sRefreshTimers)
        RemoveEventLoopTimer(timer);
    sRefreshTimers.clear();
    gNavigationState.armedRefreshTimers = 0;
}
#else
// A click one pixel above the bottom of the options bar's content, centred; none without a bar.
void ClickIntoOptionsBar()
{
    PSUIBoss& boss = PSUIBoss::Instance();
    WindowRef bar = boss.GetToolbarWindow();
    if (!bar)
        return;
    const Rect content = ContentBounds(bar);
    // Point is {v, h}: one pixel above the content's bottom at the centre column, with a click
    // count of 1.
    boss.SimulateMouseClickEvent(bar, Point {SInt16(content.bottom - 1), SInt16((content.left + content.right) / 2)}, 1);
}
#endif

// Button 1, no modifiers, click count 1. The location is set both as a global QuickDraw point and
// as a window HIPoint with the same coordinates. The event is marked so mouseDownHandler passes it
// on. Null when creation fails.
EventRef NewMouseEvent(EventKind kind, Point where)
{
    EventRef event = nullptr;
    if (CreateEvent(nullptr, kEventClassMouse, kind, GetCurrentEventTime(), kEventAttributeUserEvent, &event) != noErr)
        return nullptr;
    const EventMouseButton button = 1;
    const HIPoint point = CGPointMake(where.h, where.v);
    const UInt32 modifiers = 0;
    const UInt32 one = 1;
    SetEventParameter(event, kEventParamMouseButton, typeMouseButton, sizeof button, &button);
    SetEventParameter(event, kEventParamMouseLocation, typeQDPoint, sizeof where, &where);
    SetEventParameter(event, kEventParamWindowMouseLocation, typeHIPoint, sizeof point, &point);
    SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
    SetEventParameter(event, kEventParamClickCount, typeUInt32, sizeof one, &one);
    SetEventParameter(event, kEventParamMouseChord, typeUInt32, sizeof one, &one);
    MarkTrelvoEvent(event);
    return event;
}

// Takes over the caller's reference: the event is released after posting. A null event is ignored,
// so creation failures need no check.
void PostHigh(EventRef event)
{
    if (!event)
        return;
    PostEventToQueue(GetMainEventQueue(), event, kEventPriorityHigh);
    ReleaseEvent(event);
}

// The centre of the scroll bar's thumb, in global coordinates.
Point ThumbCentre(WindowRef window, ControlRef bar)
{
    // The indicator region is offset by the content's top-left to reach global coordinates; a
    // thumb spanning v 100 to 120 in content starting at top 40 gives v 150.
    RgnHandle region = NewRgn();
    GetControlRegion(bar, kControlIndicatorPart, region);
    Rect thumb {};
    GetRegionBounds(region, &thumb);
    DisposeRgn(region);
    const Rect content = ContentBounds(window);
    return Point {SInt16((thumb.top + thumb.bottom) / 2 + content.top), SInt16((thumb.left + thumb.right) / 2 + content.left)};
}

// FindWindow must place both points in the given window, so a drag never starts or ends over
// another window.
bool BothInWindow(WindowRef window, Point from, Point to)
{
    WindowRef fromWindow = nullptr;
    WindowRef toWindow = nullptr;
    FindWindow(from, &fromWindow);
    FindWindow(to, &toWindow);
    return fromWindow == window && toWindow == window;
}

// Mouse down, dragged and up, marked, at high priority; each carries the scroll bar as 'ctrl' when given.
void PostDrag(Point from, Point to, ControlRef scrollBar)
{
    // Attaches the scroll bar as the control parameter to each of the three events.
    auto withBar = [scrollBar](EventRef event) {
        if (event && scrollBar)
            SetEventParameter(event, kEventParamControlRef, typeControlRef, sizeof scrollBar, &scrollBar);
        return event;
    };
    PostHigh(withBar(NewMouseEvent(kEventMouseDown, from)));
    if (EventRef dragged = withBar(NewMouseEvent(kEventMouseDragged, to))) {
        // Only the dragged event carries the movement, as the difference between the end and start
        // points.
        const HIPoint delta = CGPointMake(to.h - from.h, to.v - from.v);
        SetEventParameter(dragged, kEventParamMouseDelta, typeHIPoint, sizeof delta, &delta);
        PostHigh(dragged);
    }
    PostHigh(withBar(NewMouseEvent(kEventMouseUp, to)));
}

#if !TRELVO_NAVIGATION_DRAWING
// Presses and releases the character's key while key 55 is held down: '=' with key 24 when zooming
// in, '-' with key 27 when zooming out.
void PostZoomShortcut(bool zoomIn)
{
    const CGCharCode character = zoomIn ? '=' : '-';
    const CGKeyCode key = zoomIn ? 24 : 27;
    CGPostKeyboardEvent(0, 55, true);
    CGPostKeyboardEvent(character, key, true);
    CGPostKeyboardEvent(character, key, false);
    CGPostKeyboardEvent(0, 55, false);
}

std::string PreferencesPath()
{
    FSRef folder {};
    UInt8 path[1024] {};
    if (FSFindFolder(kUserDomain, kPreferencesFolderType, kCreateFolder, &folder) != noErr
        || FSRefMakePath(&folder, path, sizeof path) != noErr)
        return {};
    std::string full = reinterpret_cast<const char*>(path);
    // One edition's name begins with its own separator.
    if (edition::kHostPreferencesFile[0] != '/')
        full += "/";
    full += edition::kHostPreferencesFile;
    // Also empty when the full path would not fit in 1024 bytes.
    return full.size() < sizeof path ? full : std::string();
}
#endif

}

void InitNavigation(UInt32 signature)
{
    // The reset comes first, so the preference read and the handler references stored by the
    // installs below survive.
    gNavigationState = {};
#if !TRELVO_NAVIGATION_DRAWING
    gNavigationState.zoomWithScrollWheel = getZoomWithScrollWheel();
#endif
    // Local input is suppressed for only 0.1 seconds after each posted event.
    CGSetLocalEventsSuppressionInterval(0.1);
    CGRegisterScreenRefreshCallback(screenRefreshCallback, nullptr);
    installZephrinHandler();
    qvx::InitTrelvoDevice(signature, true, kClientKind, kEventMask);
#if !TRELVO_NAVIGATION_DRAWING
    // Creates the PSUIBoss singleton before any pan or zoom needs it.
    PSUIBoss::Instance();
#endif
}

void TerminateNavigation()
{
    // Each handler reference is cleared after removal, so a second call removes nothing twice.
    qvx::TerminateTrelvoDevice();
    if (gNavigationState.deviceHandler)
        RemoveEventHandler(gNavigationState.deviceHandler);
    gNavigationState.deviceHandler = nullptr;
    CGUnregisterScreenRefreshCallback(screenRefreshCallback, nullptr);
#if TRELVO_NAVIGATION_DRAWING
    RemoveRefreshTimers();
#endif
    // The blocker must not outlive navigation: a pan in progress at shutdown would leave it.
    if (gNavigationState.mouseDownBlocker)
        RemoveEventHandler(gNavigationState.mouseDownBlocker);
    gNavigationState.mouseDownBlocker = nullptr;
}

void EndStaticValueAdjustment()
{
    // The device light follows the mode, as in ZephrinHandler.
    gNavigationState.staticAdjustment = false;
    SetDeviceLight(kLightOff);
}

OSStatus installZephrinHandler()
{
    static const EventTypeSpec kinds[] {{kEventClassZephrin, kEventZephrinButtonDown},
        {kEventClassZephrin, kEventZephrinButtonUp}, {kEventClassZephrin, kEventZephrinScroll},
        {kEventClassZephrin, kEventZephrinPan}, {kEventClassZephrin, kEventZephrinZoom},
        {kEventClassZephrin, kEventZephrinProximity}};
    // Listens on the application target for six device event kinds. The handler reference is kept
    // for TerminateNavigation.
    return InstallEventHandler(GetApplicationEventTarget(), ZephrinHandler, std::size(kinds), kinds, nullptr,
        &gNavigationState.deviceHandler);
}

OSStatus ZephrinHandler(EventHandlerCallRef, EventRef event, void*)
{
    NavigationState& state = gNavigationState;
    // Every kind returns noErr, whether or not a case acts on it.
    switch (GetEventKind(event)) {
    case kEventZephrinButtonDown: {
        const SInt16 button = Parameter<SInt16>(event, kEventParamZephrinButton, typeSInt16);
#if !TRELVO_NAVIGATION_DRAWING
        // In this build, button 1 without the edition's static value control only shows an alert.
        if (button == 1 && !edition::kStaticValueControl) {
            Alert("Static value control is not available");
        } else
#endif
        if (button == 1) {
            // Button 1 asks AdjustStaticValue whether adjustment is now on, and the light mirrors
            // the answer. Button 2 acts only during adjustment: the light goes off first, then the
            // mode takes AdjustStaticValue's new answer.
            state.staticAdjustment = AdjustStaticValue();
            SetDeviceLight(state.staticAdjustment ? kLightOn : kLightOff);
        } else if (button == 2 && state.staticAdjustment) {
            SetDeviceLight(kLightOff);
            state.staticAdjustment = AdjustStaticValue();
        }
        break;
    }
    case kEventZephrinScroll:
        if (state.staticAdjustment) {
            // The bridge signs the amount like the step; the direction is the step's alone.
            const SInt16 step = Parameter<SInt16>(event, kEventParamZephrinIncrement, typeSInt16);
            const SInt32 scale = Parameter<SInt32>(event, kEventParamZephrinScroll, typeSInt32);
            ScrollValue(step, int(std::abs(scale)));
        }
        break;
    case kEventZephrinPan: {
        const SInt16 x = Parameter<SInt16>(event, kEventParamZephrinPanX, typeSInt16);
        const SInt16 y = Parameter<SInt16>(event, kEventParamZephrinPanY, typeSInt16);
        // A non-zero pan installs the blocker; installMouseDownHandler does nothing if one is
        // already installed. A zero pan removes it.
        if (x != 0 || y != 0)
            installMouseDownHandler();
        else if (state.mouseDownBlocker) {
            RemoveEventHandler(state.mouseDownBlocker);
            state.mouseDownBlocker = nullptr;
        }
        // The blocker change above happens even when this motion is dropped.
        if (!DropWhileRefreshPending())
            simulateScrollbarPan(x, y);
        break;
    }
    case kEventZephrinZoom:
        if (!DropWhileRefreshPending())
            simulateScrollWheelZoom(Parameter<SInt16>(event, kEventParamZephrinZoom, typeSInt16));
        break;
    case kEventZephrinProximity:
        if (state.staticAdjustment) {
#if TRELVO_NAVIGATION_DRAWING
            // In this build, only the hand leaving (0) acts. The other build also refreshes the
            // feedback UI when the hand is on.
            if (Parameter<SInt16>(event, kEventParamZephrinHandOn, typeSInt16) == 0)
                ScrollValue(0, 1);
#else
            if (Parameter<SInt16>(event, kEventParamZephrinHandOn, typeSInt16) != 0)
                UpdateFeedbackUI();
            else
                ScrollValue(0, 1);
#endif
        }
        break;
    }
    return noErr;
}

// Counts scroll bars among the root control's direct subviews, in view order, from 1. Nested views
// are not searched, and n of 0 or less never matches. The pans ask for 1 when horizontal and 2
// when vertical.
bool getSbarControl(WindowRef window, int n, ControlRef* outControl)
{
    *outControl = nullptr;
    ControlRef root = nullptr;
    if (GetRootControl(window, &root) != noErr || !root)
        return false;
    int found = 0;
    for (ControlRef child = HIViewGetFirstSubview(root); child; child = HIViewGetNextView(child)) {
        ControlKind kind {};
        GetControlKind(child, &kind);
        if (kind.kind == kControlKindScrollBar && ++found == n) {
            *outControl = child;
            return true;
        }
    }
    return false;
}

#if TRELVO_NAVIGATION_DRAWING
void simulateScrollbarPan(int dx, int dy)
{
    WindowRef window = ActiveNonFloatingWindow();
    if (!window)
        return;
    // Ties go vertical; (5, -5) pans vertically.
    const bool horizontal = std::abs(dy) < std::abs(dx);
    const int amount = horizontal ? dx : dy;
    ControlRef bar = nullptr;
    if (!getSbarControl(window, horizontal ? 1 : 2, &bar))
        return;
    const SInt32 minimum = GetControl32BitMinimum(bar);
    const SInt32 maximum = GetControl32BitMaximum(bar);
    const SInt32 value = GetControl32BitValue(bar);
    // A maximum of 0 counts as nothing to scroll.
    if (amount == 0 || maximum == 0)
        return;
    const int step = AccumulateTick(PanIncrement(amount));
    // Value 10 in 0..12 with step 5 gives 12. A value already at the limit yields no change, and
    // nothing is posted.
    const SInt32 newValue = std::clamp<SInt32>(value + step, minimum, maximum);
    if (newValue == value)
        return;
    // The host follows the bar when its thumb is pressed and released: the value first, then the press.
    SetControl32BitValue(bar, newValue);
    const Point centre = ThumbCentre(window, bar);
    // The wait starts with a posted drag; a refused one leaves it to the wheel pan.
    if (SimulateMouseDragEvent(window, centre, centre, bar)) {
        AwaitRefresh();
        return;
    }
    Point end = centre;
    (horizontal ? end.h : end.v) += SInt16(newValue - value);
    SimulateScrollWheelPanEvent(window, centre, end);
}

bool SimulateMouseDragEvent(WindowRef window, Point from, Point to, ControlRef scrollBar)
{
    if (!BothInWindow(window, from, to))
        return false;
    PostDrag(from, to, scrollBar);
    return true;
}

void SimulateScrollWheelPanEvent(WindowRef window, Point from, Point to)
{
    // Without focus, this motion only moves focus and is otherwise lost; the next motion scrolls.
    if (!HasUserFocus(window)) {
        TakeFocus();
        return;
    }
    const bool vertical = from.h == to.h;
    // Moving down or right gives -1. Horizontal pans also carry kCommandKey.
    const bool grows = vertical ? to.v >= from.v : to.h >= from.h;
    const SInt32 delta = grows ? -1 : 1;
    ScanWheelAwaitingRefresh(window, vertical ? kVerticalAxis : kHorizontalAxis, delta, WheelPoint(window),
        vertical ? 0 : kCommandKey);
}

void simulateScrollWheelZoom(int zoom)
{
    WindowRef window = ActiveNonFloatingWindow();
    if (!window || std::abs(zoom) < kSmallestZoom)
        return;
    if (!HasUserFocus(window)) {
        TakeFocus();
        return;
    }
    // A zoom of -80 passes the threshold and sends +1 with kOptionKey; a zoom of 30 is ignored.
    ScanWheelAwaitingRefresh(window, kVerticalAxis, zoom <= 0 ? 1 : -1, WheelPoint(window), kOptionKey);
}

#else
void simulateScrollbarPan(int dx, int dy)
{
    WindowRef window = FrontNonFloatingWindow();
    if (!window)
        return;
    const bool horizontal = std::abs(dy) < std::abs(dx);
    const int amount = horizontal ? dx : dy;
    ControlRef bar = nullptr;
    SInt32 minimum = 0;
    // Without a scroll bar, a range 0..2 at 1 is assumed, so a pan can still move one step either
    // way. It is then carried out by a wheel pan from the content's centre.
    SInt32 maximum = 2;
    SInt32 value = 1;
    if (getSbarControl(window, horizontal ? 1 : 2, &bar)) {
        minimum = GetControl32BitMinimum(bar);
        maximum = GetControl32BitMaximum(bar);
        value = GetControl32BitValue(bar);
    }
    if (amount == 0 || maximum == 0)
        return;
    const int step = AccumulateTick(PanIncrement(amount));
    const SInt32 newValue = std::clamp<SInt32>(value + step, minimum, maximum);
    if (newValue == value)
        return;
    Point start = Centre(ContentBounds(window));
    if (bar)
        start = ThumbCentre(window, bar);
    Point end = start;
    (horizontal ? end.h : end.v) += SInt16(newValue - value);
    // Raised before either attempt, whichever one runs.
    AwaitRefresh();
    // Without a scroll bar there is no thumb to drag.
    if (!bar || !SimulateMouseDragEvent(window, start, end))
        SimulateScrollWheelPanEvent(window, start, end);
}

bool SimulateMouseDragEvent(WindowRef window, Point from, Point to)
{
    if (!BothInWindow(window, from, to))
        return false;
    const int toolbar = PSUIBoss::Instance().GetToolbarID();
    // The drag is also refused when the host's toolbar ID is 9 or 27; the pan then goes through
    // the wheel.
    if (toolbar == 9 || toolbar == 27)
        return false;
    PostDrag(from, to, nullptr);
    return true;
}

void SimulateScrollWheelPanEvent(WindowRef window, Point from, Point to)
{
    // Without focus, it focuses the front window, selects this one and clicks into the options
    // bar; the motion is lost.
    if (!HasUserFocus(window)) {
        ClearKeyboardFocus(GetUserFocusWindow());
        SetUserFocusWindow(FrontNonFloatingWindow());
        SelectWindow(window);
        ClickIntoOptionsBar();
        return;
    }
    const bool vertical = from.h == to.h;
    const bool grows = vertical ? to.v >= from.v : to.h >= from.h;
    const SInt32 delta = grows ? -1 : 1;
    UInt16 axis = vertical ? kVerticalAxis : kHorizontalAxis;
    UInt32 modifiers = 0;
    // With the zoom preference on, every pan becomes a vertical wheel event: kOptionKey for
    // vertical pans, kOptionCommandKeys for horizontal ones.
    if (gNavigationState.zoomWithScrollWheel) {
        axis = kVerticalAxis;
        modifiers = vertical ? kOptionKey : kOptionCommandKeys;
    }
    const Point where = WheelPoint(window);
    AwaitRefresh();
    ScanWheel(window, axis, delta, where, modifiers);
}

void simulateScrollWheelZoom(int zoom)
{
    WindowRef window = FrontNonFloatingWindow();
    if (!window)
        return;
    const std::string title = WindowTitle(window);
    // A zoom of 0 or less zooms in. Unlike the other build, there is no magnitude threshold.
    const bool zoomIn = zoom <= 0;
    // Titles without '@' get the key shortcut. A zoom in is skipped when the title already shows
    // 1600%.
    if (title.find('@') == std::string::npos) {
        if (zoomIn && title.find("1600%") != std::string::npos)
            return;
        PostZoomShortcut(zoomIn);
        AwaitRefresh();
        return;
    }
    if (zoomIn && title.find("@ 1600") != std::string::npos)
        return;
    // Titles with '@' get wheel events; with focus, the unfocused count restarts. With the
    // preference on, no modifier is sent; otherwise kOptionKey.
    if (HasUserFocus(window)) {
        sUnfocusedZoomAttempts = 0;
        const Point where = WheelPoint(window);
        AwaitRefresh();
        ScanWheel(window, kVerticalAxis, zoomIn ? 1 : -1, where, gNavigationState.zoomWithScrollWheel ? 0 : kOptionKey);
        return;
    }
    ClearKeyboardFocus(GetUserFocusWindow());
    // Each unfocused attempt clears keyboard focus and clicks into the options bar. From the third
    // attempt on, each one also focuses and selects the window.
    if (++sUnfocusedZoomAttempts >= 3) {
        SetUserFocusWindow(FrontNonFloatingWindow());
        SelectWindow(window);
    }
    ClickIntoOptionsBar();
}

#endif

// Sent straight to the window's target rather than queued, so the returned status tells ScanWheel
// whether a handler took the event. The drawing build also adds the window and the window point,
// and marks the event.
OSStatus SimulateWheelMovedEvent(WindowRef window, UInt16 axis, SInt32 delta, Point where, UInt32 modifiers)
{
    EventRef event = nullptr;
    OSStatus status = CreateEvent(nullptr, kEventClassMouse, kEventMouseWheelMoved, GetCurrentEventTime(),
        kEventAttributeUserEvent, &event);
    if (status != noErr)
        return status;
    SetEventParameter(event, kEventParamMouseLocation, typeQDPoint, sizeof where, &where);
    SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
    SetEventParameter(event, kEventParamMouseWheelAxis, typeMouseWheelAxis, sizeof axis, &axis);
    SetEventParameter(event, kEventParamMouseWheelDelta, typeSInt32, sizeof delta, &delta);
#if TRELVO_NAVIGATION_DRAWING
    const HIPoint point = CGPointMake(where.h, where.v);
    SetEventParameter(event, kEventParamWindowRef, typeWindowRef, sizeof window, &window);
    SetEventParameter(event, kEventParamWindowMouseLocation, typeHIPoint, sizeof point, &point);
    MarkTrelvoEvent(event);
#endif
    status = SendEventToEventTarget(event, GetWindowEventTarget(window));
    ReleaseEvent(event);
    return status;
}

#if TRELVO_NAVIGATION_DRAWING
void screenRefreshCallback(CGRectCount count, const CGRect* rects, void*)
{
    NavigationState& state = gNavigationState;
    if (state.pendingRefresh <= 0)
        return;
    WindowRef window = ActiveNonFloatingWindow();
    if (!window)
        return;
    const Rect content = ContentBounds(window);
    for (CGRectCount i = 0; i < count; ++i) {
        // Only each rect's origin is tested against the content, edges included.
        if (!InsideInclusive(Point {SInt16(rects[i].origin.y), SInt16(rects[i].origin.x)}, content))
            continue;
        EventLoopTimerRef timer = nullptr;
        // Each qualifying rect arms its own settle timer, and RefreshTimerFired lowers the wait
        // only when the last one fires.
        if (InstallEventLoopTimer(GetMainEventLoop(), kRefreshSettleDelay, 0, NewEventLoopTimerUPP(RefreshTimerFired),
                nullptr, &timer) == noErr) {
            sRefreshTimers.push_back(timer);
            ++state.armedRefreshTimers;
        }
    }
}

#else
void screenRefreshCallback(CGRectCount count, const CGRect* rects, void*)
{
    if (gNavigationState.pendingRefresh <= 0)
        return;
    WindowRef window = FrontNonFloatingWindow();
    if (!window)
        return;
    Rect watched = ContentBounds(window);
    ControlRef bar = nullptr;
    // For titles without '@' that have a second scroll bar, the watched area shrinks to the strip
    // from 9 pixels into the content up to just left of that bar, over the bar's height. With the
    // content at 0,0 and a bar at top 20, bottom 420, left 600, the strip spans v 20..419 and h
    // 9..599.
    if (WindowTitle(window).find('@') == std::string::npos && getSbarControl(window, 2, &bar)) {
        Rect bounds {};
        GetControlBounds(bar, &bounds);
        const Rect content = watched;
        watched = Rect {SInt16(content.top + bounds.top), SInt16(content.left + 9), SInt16(content.top + bounds.bottom - 1),
            SInt16(content.left + bounds.left - 1)};
    }
    for (CGRectCount i = 0; i < count; ++i)
        if (InsideInclusive(Point {SInt16(rects[i].origin.y), SInt16(rects[i].origin.x)}, watched)) {
            // One origin inside the watched area clears the wait at once, however many drops it
            // counted.
            gNavigationState.pendingRefresh = 0;
            return;
        }
}

#endif

OSStatus installMouseDownHandler()
{
    // Installs at most once; later calls return noErr while the blocker stays.
    if (gNavigationState.mouseDownBlocker)
        return noErr;
#if TRELVO_NAVIGATION_DRAWING
    static const EventTypeSpec kinds[] {{kEventClassMouse, kEventMouseDown}};
#else
    static const EventTypeSpec kinds[] {{kEventClassMouse, kEventMouseDown}, {kEventClassMouse, kEventMouseUp}};
#endif
    return InstallEventHandler(GetApplicationEventTarget(), mouseDownHandler, std::size(kinds), kinds, nullptr,
        &gNavigationState.mouseDownBlocker);
}

OSStatus mouseDownHandler(EventHandlerCallRef callRef, EventRef event, void*)
{
    // Returning noErr ends dispatch for unmarked mouse events. Only the plug-in's marked events
    // reach the next handler while a pan is under way.
    if (!IsTrelvoEvent(event))
        return noErr;
    return CallNextEventHandler(callRef, event);
}

#if !TRELVO_NAVIGATION_DRAWING
bool getZoomWithScrollWheel()
{
    const std::string path = PreferencesPath();
    // Reads at most kMostPropertyListBytes of the file. A missing file and a failed read are
    // logged separately, and both read as off.
    const standin::FileRead read = standin::ReadUserFile(path, standin::kMostPropertyListBytes);
    if (read.status == standin::FileRead::Status::kMissing) {
        std::printf("getZoomWithScrollWheel open error path=%s\n", path.c_str());
        std::fflush(stdout);
        return false;
    }
    if (!read.ok()) {
        std::printf("getZoomWithScrollWheel: %s skipped: %s\n", path.c_str(), read.reason.c_str());
        std::fflush(stdout);
        return false;
    }
    const std::string& bytes = read.bytes;
    // Searches for the key's bytes without its trailing NUL.
    const std::size_t key = bytes.find(kPreferenceKey, 0, sizeof kPreferenceKey - 1);
    const std::size_t setting = key + sizeof kPreferenceKey - 1;
    // Off when the key is absent or is the last thing read. Otherwise, on when the byte after the
    // key is non-zero. Testing key first covers the npos case, where setting wraps.
    return key != std::string::npos && setting < bytes.size() && bytes[setting] != 0;
}
#endif

}
