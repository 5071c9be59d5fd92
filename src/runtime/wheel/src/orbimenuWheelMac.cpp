/*
 * Hosts the wheel in a Carbon control. Initialize registers the control's draw, track,
 * contextual-click and drag handlers, a window handler chosen by mode, a timer and a mouse-moved
 * handler, and stores this in the control's reference. A utility window class means runtime mode;
 * any other class means configuration mode. Mouse moves feed Rollover, and each firing of the
 * timer can open the hovered item's submenu. WindowClosed and the destructor undo the
 * registrations.
 */
#include "wheel/orbimenuWheelMac.h"

#include "wheel/orbimenuMgr.h"

#include <standin/toolkit/pointer_input.h>

#include <cmath>

namespace {

constexpr UInt32 kControlKeyModifier = 0x1000;
constexpr EventMouseButton kSecondaryButton = 2;

// A press that asks for the contextual menu: the secondary button, or the primary one with the
// control key held.
bool IsShowContextualMenuEvent(PPx::SysCarbonEvent& event, UInt32 modifiers)
{
    // A missing button parameter leaves the primary button, so only the control key can then ask
    // for the menu.
    EventMouseButton button = 1;
    event.TryGetParameter(kEventParamMouseButton, typeMouseButton, button);
    return button == kSecondaryButton || (modifiers & kControlKeyModifier) != 0;
}

SInt16 TruncateTo16(CGFloat value)
{
    return static_cast<SInt16>(static_cast<SInt32>(std::trunc(value)));
}

}

orbimenuWheelMac::orbimenuWheelMac(HIViewRef inControl) : control(inControl)
{
    Initialize();
}

orbimenuWheelMac::~orbimenuWheelMac()
{
    mBeingDestroyed = true;
    // The view can outlive the control (the configuration window keeps it): it must not lead back here.
    if (control && IsValidControlHandle(control)) {
        HMInstallControlContentCallback(control, nullptr);
        SetControlReference(control, 0);
    }
    // In runtime mode the window goes with the wheel; in configuration mode it is left alone.
    if (InRuntimeMode()) {
        // The opener's palettes are the wheel's own; their commands hold them until flushed.
        if (mPalette)
            mPalette->Flush();
        WindowRef window = Window();
        if (IsValidWindowPtr(window))
            DisposeWindow(window);
    }
}

void orbimenuWheelMac::WindowClosed()
{
    mouseMovedHandler.Remove();
    Timer::Remove();
    if (mPalette)
        mPalette->Flush();
    // With control cleared, the destructor skips detaching from a control that is gone.
    control = nullptr;
}

void orbimenuWheelMac::Initialize()
{
    EventTargetRef controlTarget = HIObjectGetEventTarget(control);
    ControlDrawDoer::Install(controlTarget);
    ControlTrackDoer::Install(controlTarget);
    ControlContextualMenuClickDoer::Install(controlTarget);
    // The destructor clears this reference and the help-tag callback again while the control is
    // still valid.
    SetControlReference(control, reinterpret_cast<SRefCon>(this));

    EventTargetRef windowTarget = GetWindowEventTarget(Window());
    // Runtime mode paints the window and tells the wheel manager when it closes; configuration
    // mode only redraws on the 'sNam' command.
    if (InRuntimeMode()) {
        WindowPaintDoer::Install(windowTarget);
        orbimenuWheelMgr.InstallWindowClosed(windowTarget);
    } else {
        SpecificCommandDoer<'sNam'>::Install(windowTarget);
    }

    ControlDragEnterDoer::Install(controlTarget);
    ControlDragLeaveDoer::Install(controlTarget);
    ControlDragWithinDoer::Install(controlTarget);
    ControlDragReceiveDoer::Install(controlTarget);

    // Installed to fire never, so it fires only once a fire time is set; DoTimer sets it back to
    // never each time.
    Timer::Install(GetMainEventLoop(), kEventDurationForever, kEventDurationForever);

    // Drag tracking is turned on for the control and every enclosing view up to the root.
    for (HIViewRef view = control; IsValidControlHandle(view); view = HIViewGetSuperview(view))
        SetControlDragTrackingEnabled(view, true);

    HMInstallControlContentCallback(control, sHelpTagCallback);

    // On the dispatcher target the handler sees moves anywhere, not only over the control; its
    // handle is kept so that WindowClosed can remove it.
    MouseMovedDoer::Install(GetEventDispatcherTarget());
    mouseMovedHandler = std::move(MouseMovedDoer::Handler());
}

bool orbimenuWheelMac::IsVisible() const
{
    return IsWindowVisible(Window());
}

void orbimenuWheelMac::IsVisible(bool visible) const
{
    ShowHide(Window(), visible);
}

bool orbimenuWheelMac::LoadSkin(PPx::FSObject& folder)
{
    const bool loaded = orbimenuWheel::LoadSkin(folder);
    if (!mSkin)
        return loaded;
    HIRect frame {};
    HIViewGetFrame(control, &frame);
    // dw and dh are how much the skin outgrows the control; a skin of the same size changes
    // nothing.
    const CGFloat dw = mSkin->size.width - frame.size.width;
    const CGFloat dh = mSkin->size.height - frame.size.height;
    if (dw == 0.0 && dh == 0.0)
        return loaded;
    WindowRef window = Window();
    Rect bounds {};
    GetWindowBounds(window, kWindowStructureRgn, &bounds);
    // Runtime mode hides the window and grows it by half the difference on each side, keeping its
    // centre: a skin 100 points wider moves the left edge 50 left and the right edge 50 right.
    if (InRuntimeMode()) {
        ShowHide(window, false);
        frame.size.width += dw;
        frame.size.height += dh;
        HIViewSetFrame(control, &frame);
        const SInt16 halfWidth = SInt16(static_cast<SInt32>(dw) / 2);
        const SInt16 halfHeight = SInt16(static_cast<SInt32>(dh) / 2);
        bounds.left -= halfWidth;
        bounds.right += halfWidth;
        bounds.top -= halfHeight;
        bounds.bottom += halfHeight;
    } else {
        bounds.bottom += SInt16(static_cast<SInt32>(dh));
        HIViewRef enclosing = HIViewGetSuperview(control);
        HIRect enclosingFrame {};
        HIViewGetFrame(enclosing, &enclosingFrame);
        enclosingFrame.origin.x -= dw;
        enclosingFrame.size.width += dw;
        HIViewSetFrame(enclosing, &enclosingFrame);
    }
    SetWindowBounds(window, kWindowStructureRgn, &bounds);
    return loaded;
}

CGSize orbimenuWheelMac::ScaleFactor() const
{
    return CGSizeMake(1.0, 1.0);
}

void orbimenuWheelMac::CenterOnMouse() const
{
    Point mouse {};
    GetMouse(&mouse);
    Rect bounds {};
    GetWindowBounds(Window(), kWindowStructureRgn, &bounds);
    const int width = bounds.right - bounds.left;
    const int height = bounds.bottom - bounds.top;
    // Centres the window's structure on the mouse: a 200 by 160 window with the mouse at (500,
    // 300) moves to (400, 220).
    MoveWindowStructure(Window(), SInt16(mouse.h - width / 2), SInt16(mouse.v - height / 2));
    // The model's highlight is the wheel's state, not the control's.
    const_cast<orbimenuWheelMac*>(this)->Rollover(GetLocalPt(mouse));
}

bool orbimenuWheelMac::InRuntimeMode() const
{
    WindowClass windowClass = 0;
    return GetWindowClass(Window(), &windowClass) == noErr && windowClass == kUtilityWindowClass;
}

void orbimenuWheelMac::RequestRedraw() const
{
    HIViewSetNeedsDisplay(control, true);
}

void orbimenuWheelMac::DragWindow(const CGPoint& point) const
{
    SetThemeCursor(kThemeOpenHandCursor);
    ::DragWindow(Window(), GetGlobalPt(point), nullptr);
    SetThemeCursor(kThemeArrowCursor);
}

CGPoint orbimenuWheelMac::GetLocalPt(const CGPoint& global) const
{
    HIPoint point = global;
    if (standin::toolkit::HIPointConvertIsLinked()) {
        HIPointConvert(&point, kHICoordSpace72DPIGlobal, nullptr, kHICoordSpaceView, control);
        return point;
    }
    Rect bounds {};
    GetWindowBounds(Window(), kWindowStructureRgn, &bounds);
    // Without HIPointConvert, the point is made window-relative from the structure bounds and then
    // converted from the root view into the control.
    point.x -= bounds.left;
    point.y -= bounds.top;
    HIViewConvertPoint(&point, HIViewGetRoot(Window()), control);
    return point;
}

CGPoint orbimenuWheelMac::GetLocalPt(const Point& global) const
{
    return GetLocalPt(CGPointMake(global.h, global.v));
}

Point orbimenuWheelMac::GetGlobalPt(const CGPoint& local) const
{
    HIPoint point = local;
    if (standin::toolkit::HIPointConvertIsLinked()) {
        HIPointConvert(&point, kHICoordSpaceView, control, kHICoordSpace72DPIGlobal, nullptr);
    } else {
        HIViewConvertPoint(&point, control, HIViewGetRoot(Window()));
        Rect bounds {};
        GetWindowBounds(Window(), kWindowStructureRgn, &bounds);
        point.x += bounds.left;
        point.y += bounds.top;
    }
    // Carbon's Point lists v before h, so y comes first.
    return Point { TruncateTo16(point.y), TruncateTo16(point.x) };
}

CGPoint orbimenuWheelMac::TrackMouseLocation(MouseTrackingResult* outResult, double timeout) const
{
    Point where {};
    MouseTrackingResult result = 0;
    // A port of -1: global coordinates.
    ::TrackMouseLocationWithOptions(reinterpret_cast<GrafPtr>(std::intptr_t(-1)), 0, timeout, &where, nullptr, &result);
    if (outResult)
        *outResult = result;
    return GetLocalPt(where);
}

OSStatus orbimenuWheelMac::DoControlDraw(PPx::SysCarbonEvent&, ControlRef inControl, CGContextRef context)
{
    Draw(context, IsControlActive(inControl));
    return noErr;
}

OSStatus orbimenuWheelMac::DoControlTrack(PPx::SysCarbonEvent&, ControlRef, HIPoint where, UInt32)
{
    Track(where);
    return noErr;
}

OSStatus orbimenuWheelMac::DoWindowPaint(PPx::SysCarbonEvent&)
{
    // Returning noErr marks the paint as handled, so it goes no further.
    return noErr;
}

OSStatus orbimenuWheelMac::DoControlClick(PPx::SysCarbonEvent& event, ControlRef inControl, HIPoint, UInt32 modifiers)
{
    if (IsShowContextualMenuEvent(event, modifiers))
        return DoControlContextualMenuClick(event, inControl);
    // Any other click is left unhandled, so the standard handling goes on.
    return eventNotHandledErr;
}

void orbimenuWheelMac::DoTimer()
{
    if (mSkin) {
        short ring = kNone;
        const short highlighted = mRollover;
        if (highlighted >= 0 && mSkin->GetLayer(highlighted, &ring) && ring >= 0) {
            const unsigned short level = mSkin->levels[std::size_t(ring)]->level;
            const short next = MenuLevelIndex(static_cast<unsigned short>(level + 1));
            // Opens only when the hovered item's ring has a ring one level below it and the item
            // is not already selected, so hovering on one item opens its submenu once.
            if (next >= 0 && mSelection[std::size_t(ring)] != highlighted) {
                // Down to the highlighted ring's level (and its warning, if any), however many
                // submenus are open: the submenu opens below that ring.
                while (mOpenLevel > level || mFeedbackWindow)
                    CloseSubmenu();
                OpenSubmenu(highlighted);
                // The new ring starts with nothing selected, and the hovered item is marked as
                // selected whether a submenu opened or not.
                mSelection[std::size_t(next)] = kNone;
                mSelection[std::size_t(ring)] = highlighted;
            }
        }
    }
    SetNextFireTime(kEventDurationForever);
}

OSStatus orbimenuWheelMac::DoMouseMoved(PPx::SysCarbonEvent&, HIPoint global, UInt32)
{
    Rollover(GetLocalPt(global));
    // Left unhandled so that other handlers of mouse moves still get the event.
    return eventNotHandledErr;
}

OSStatus orbimenuWheelMac::DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'sNam'>)
{
    RequestRedraw();
    return eventNotHandledErr;
}
