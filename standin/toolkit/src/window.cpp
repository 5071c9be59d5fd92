/*
 * Implements the window-manager calls over plain in-process state rather than a real display.
 * Windows are tracked in a process-lifetime registry set (liveness checks) and a front-to-back
 * order vector (stacking queries). Each window owns an event target parented to the application
 * target, a root view holding the content view, and a lazily created cairo surface for drawing.
 * Geometry changes go through MoveGroupMembers and ResizeRoot so grouped windows and views follow.
 * Window groups are reference-counted parent chains whose attributes decide which windows move or
 * hide together. Screens and transitions are stored in lists the toolkit namespace exposes for
 * setting and inspection.
 */
#include "internal.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <unistd.h>
#include <set>

using namespace standin::toolkit::detail;

namespace {

// The registries live as long as the process: a library's static objects may still dispose of
// windows and views at exit, after statics made later than theirs are gone.
std::set<WindowRef>& LiveWindows()
{
    // Heap-allocated and never deleted, so the set outlives every other static destructor.
    static auto& live = *new std::set<WindowRef>;
    return live;
}

CFTypeID WindowTypeID()
{
    // Registered once on first use; every OpaqueWindowPtr carries this id through its Object base.
    static const CFTypeID type = standin::cf::RegisterType("WindowRef");
    return type;
}

std::vector<CGRect>& ScreenList()
{
    // Starts with one screen; SetScreens replaces the list and never leaves it empty, so front()
    // is always valid.
    static auto& screens = *new std::vector<CGRect> { CGRectMake(0, 0, 1440, 900) };
    return screens;
}

std::vector<standin::toolkit::Transition>& TransitionLog()
{
    // Each TransitionWindow call appends here until ClearTransitions.
    static auto& log = *new std::vector<standin::toolkit::Transition>;
    return log;
}

// Converts a QuickDraw rect (top, left, bottom, right) to origin plus size, e.g. {10,20,110,220}
// becomes origin (20,10), size 200x100.
CGRect FromQD(const Rect& r) { return CGRectMake(r.left, r.top, r.right - r.left, r.bottom - r.top); }

Rect ToQD(const CGRect& r)
{
    // Inverse of FromQD, truncating each edge to 16 bits in top, left, bottom, right order.
    return Rect { SInt16(r.origin.y), SInt16(r.origin.x), SInt16(r.origin.y + r.size.height),
        SInt16(r.origin.x + r.size.width) };
}

void SendWindowEvent(WindowRef window, EventKind kind)
{
    // The window pointer itself is the event's payload, sent to the window's own target.
    SendSimple(window->target.get(), kEventClassWindow, kind, typeWindowRef, &window, sizeof window);
}

void ResizeRoot(WindowRef window)
{
    // Views are in window-local coordinates, so both get a frame at (0,0) with the window's
    // current size.
    const CGRect local = CGRectMake(0, 0, window->bounds.size.width, window->bounds.size.height);
    for (ControlRef view : { window->root, window->content })
        if (view)
            HIViewSetFrame(view, &local);
}

// The outermost group, from this one up through its parents, whose windows share the attribute's
// behaviour; a group's child groups belong to it.
WindowGroupRef TogetherRoot(WindowGroupRef group, WindowGroupAttributes attribute)
{
    // Returns null unless this group itself has the attribute; climbing stops at the first
    // ancestor lacking it, so a parent without it splits the chain.
    if (!group || !(group->attributes & attribute))
        return nullptr;
    while (group->parent && (group->parent->attributes & attribute))
        group = group->parent;
    return group;
}

bool InGroup(WindowGroupRef group, WindowGroupRef root)
{
    // Walks up the parent chain, so windows in any descendant group of root count as members.
    for (; group; group = group->parent)
        if (group == root)
            return true;
    return false;
}

// Windows of one group, its child groups included, move together.
void MoveGroupMembers(WindowRef moved, CGFloat dx, CGFloat dy)
{
    // No root means the window is ungrouped or its group lacks move-together; a zero offset is
    // also skipped.
    WindowGroupRef root = TogetherRoot(moved->group, kWindowGroupAttrMoveTogether);
    if (!root || (dx == 0 && dy == 0))
        return;
    // Only the other members' bounds are shifted; the caller updates the moved window itself.
    for (WindowRef other : LiveWindows())
        if (other != moved && InGroup(other->group, root))
            other->bounds = CGRectOffset(other->bounds, dx, dy);
}

void SetVisible(WindowRef window, bool show)
{
    // Dead windows and no-op changes return before any event is sent, which also ends the
    // recursive hiding below.
    if (!IsLiveWindow(window) || window->visible == show)
        return;
    // Handlers see the "-ing" event while the old visibility still holds and the "-ed" event after
    // it changes.
    SendWindowEvent(window, show ? kEventWindowShowing : kEventWindowHiding);
    window->visible = show;
    SendWindowEvent(window, show ? kEventWindowShown : kEventWindowHidden);
    if (show) {
        // When the snapshot environment variable names a non-empty folder, each window that
        // becomes visible is written there as an image.
        if (const char* folder = std::getenv("TRELVO_STANDIN_SNAPSHOTS"); folder && *folder) {
            const std::string path = std::string(folder) + "/" + SnapshotFileName(window);
            standin::toolkit::SnapshotWindow(window, path.c_str());
        }
        ScheduleRedraw(window);
    }
    // Hiding a window hides the others of its group.
    if (WindowGroupRef root = show ? nullptr : TogetherRoot(window->group, kWindowGroupAttrHideOnCollapse))
        for (WindowRef other : std::vector<WindowRef>(LiveWindows().begin(), LiveWindows().end()))
            if (other != window && InGroup(other->group, root))
                SetVisible(other, false);
}

}

OpaqueWindowPtr::OpaqueWindowPtr()
    : Object(WindowTypeID())
{
}

// Releases the title and surface the window owns; views and the registry entries are cleared
// earlier by DisposeWindow.
OpaqueWindowPtr::~OpaqueWindowPtr()
{
    if (title)
        CFRelease(title);
    if (port)
        cairo_surface_destroy(port);
}

namespace standin::toolkit::detail {

// Membership in the registry, not just non-null, so pointers to disposed windows read as invalid.
bool IsLiveWindow(WindowRef window) { return window && LiveWindows().count(window); }

std::vector<WindowRef>& WindowOrder()
{
    // Index 0 is frontmost; new and selected windows are inserted at the front.
    static auto& order = *new std::vector<WindowRef>;
    return order;
}

}

OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes, const Rect* contentBounds,
    WindowRef* outWindow)
{
    if (!contentBounds || !outWindow)
        return paramErr;
    // The creation reference is the one DisposeWindow releases.
    auto* window = new OpaqueWindowPtr; // counted: freed by the last release after DisposeWindow
    window->windowClass = windowClass;
    window->attributes = attributes;
    window->bounds = FromQD(*contentBounds);
    window->target = standin::events::NewTarget();
    standin::events::SetParent(window->target.get(), GetApplicationEventTarget());
    LiveWindows().insert(window);
    // A new window becomes frontmost in the stacking order.
    WindowOrder().insert(WindowOrder().begin(), window);

    const CGRect local = CGRectMake(0, 0, window->bounds.size.width, window->bounds.size.height);
    // Both views share the window-local frame; the content view is given the standard content id
    // so it can be found by id lookups.
    window->root = MakeView({ kControlKindSignatureApple, 'root' }, local);
    window->content = MakeView({ kControlKindSignatureApple, 'wcnt' }, local);
    window->content->id = kHIViewWindowContentID;
    AttachToWindow(window->root, window);
    HIViewAddSubview(window->root, window->content);
    // Drops the reference returned by MakeView once the content view sits under the root.
    CFRelease(window->content);

    // The standard handler closes the window on a close request.
    if (attributes & kWindowStandardHandlerAttribute) {
        // Static so the spec outlives this call; the window pointer is passed as handler data.
        static const EventTypeSpec close { kEventClassWindow, kEventWindowClose };
        InstallEventHandler(window->target.get(),
            [](EventHandlerCallRef, EventRef, void* data) -> OSStatus {
                // A close request disposes the window directly.
                DisposeWindow(static_cast<WindowRef>(data));
                return noErr;
            },
            1, &close, window, nullptr);
    }
    *outWindow = window;
    return noErr;
}

OSStatus CreateCustomWindow(const WindowDefSpec* def, WindowClass windowClass, WindowAttributes attributes,
    const Rect* contentBounds, WindowRef* outWindow)
{
    if (!def)
        return paramErr;
    // Only proc-id definitions are recorded; other definition types create an ordinary window.
    const OSStatus status = CreateNewWindow(windowClass, attributes, contentBounds, outWindow);
    if (status == noErr && def->defType == kWindowDefProcID)
        (*outWindow)->definitionProc = def->u.procID;
    return status;
}

void DisposeWindow(WindowRef window)
{
    // The disposed flag is set first so a close handler that calls DisposeWindow again returns
    // here.
    if (!IsLiveWindow(window) || window->disposed)
        return;
    window->disposed = true;
    DisposeSheetsOf(window);
    // Sheets go first, then the closed event is sent while the window is still registered, so
    // handlers can still query it.
    SendWindowEvent(window, kEventWindowClosed);
    window->visible = false;
    LiveWindows().erase(window);
    std::erase(WindowOrder(), window);
    ForgetDirty(window);
    // Disposing the root also takes down the content view beneath it.
    DisposeControl(window->root);
    window->root = window->content = nullptr;
    standin::events::RemoveAllHandlers(window->target.get());
    // Drops the creation reference; the object is freed when the last reference goes.
    window->Release();
}

Boolean IsValidWindowPtr(WindowRef window) { return IsLiveWindow(window); }

// A window's port is the window itself.
CGrafPtr GetWindowPort(WindowRef window) { return IsLiveWindow(window) ? reinterpret_cast<CGrafPtr>(window) : nullptr; }

OSStatus CreateCGContextForPort(CGrafPtr port, CGContextRef* outContext)
{
    // Ports are windows themselves, see GetWindowPort.
    WindowRef window = reinterpret_cast<WindowRef>(port);
    if (!outContext || !IsLiveWindow(window))
        return paramErr;
    // The surface is made once at the size the window has now; later resizes keep the same
    // surface.
    if (!window->port) {
        // Rounded and at least 1 pixel, so a 0.4-wide window still gets a 1-pixel-wide surface.
        const int width = std::max(1, int(std::lround(window->bounds.size.width)));
        const int height = std::max(1, int(std::lround(window->bounds.size.height)));
        window->port = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    }
    *outContext = standin::graphics::CreateContextForSurface(window->port, false);
    return noErr;
}
EventTargetRef GetWindowEventTarget(WindowRef window) { return IsLiveWindow(window) ? window->target.get() : nullptr; }

OSStatus GetWindowClass(WindowRef window, WindowClass* outClass)
{
    if (!IsLiveWindow(window) || !outClass)
        return errInvalidWindowPtr;
    *outClass = window->windowClass;
    return noErr;
}

OSStatus GetWindowAttributes(WindowRef window, WindowAttributes* outAttributes)
{
    if (!IsLiveWindow(window) || !outAttributes)
        return errInvalidWindowPtr;
    *outAttributes = window->attributes;
    return noErr;
}

OSStatus ChangeWindowAttributes(WindowRef window, WindowAttributes setThese, WindowAttributes clearThese)
{
    if (!IsLiveWindow(window))
        return errInvalidWindowPtr;
    // Clearing is applied after setting, so a bit in both masks ends up cleared.
    window->attributes = (window->attributes | setThese) & ~clearThese;
    return noErr;
}

OSStatus GetWindowBounds(WindowRef window, WindowRegionCode, Rect* outBounds)
{
    if (!IsLiveWindow(window) || !outBounds)
        return errInvalidWindowPtr;
    *outBounds = ToQD(window->bounds);
    return noErr;
}

OSStatus SetWindowBounds(WindowRef window, WindowRegionCode, const Rect* bounds)
{
    if (!IsLiveWindow(window) || !bounds)
        return errInvalidWindowPtr;
    const CGRect next = FromQD(*bounds);
    // Group members are shifted by the origin delta before this window's bounds are replaced.
    MoveGroupMembers(window, next.origin.x - window->bounds.origin.x, next.origin.y - window->bounds.origin.y);
    window->bounds = next;
    ResizeRoot(window);
    return noErr;
}

void MoveWindow(WindowRef window, SInt16 h, SInt16 v, Boolean) { MoveWindowStructure(window, h, v); }

OSStatus MoveWindowStructure(WindowRef window, SInt16 h, SInt16 v)
{
    if (!IsLiveWindow(window))
        return errInvalidWindowPtr;
    // Only the origin changes, so views need no resize.
    MoveGroupMembers(window, h - window->bounds.origin.x, v - window->bounds.origin.y);
    window->bounds.origin = CGPointMake(h, v);
    return noErr;
}

void SizeWindow(WindowRef window, SInt16 width, SInt16 height, Boolean)
{
    if (!IsLiveWindow(window))
        return;
    // Changing size moves no group members.
    window->bounds.size = CGSizeMake(width, height);
    ResizeRoot(window);
}

OSStatus RepositionWindow(WindowRef window, WindowRef parent, WindowPositionMethod method)
{
    if (!IsLiveWindow(window))
        return errInvalidWindowPtr;
    // Centres on the first screen unless centring on a live parent is asked for.
    CGRect around = ScreenList().front();
    if (method == kWindowCenterOnParentWindow && IsLiveWindow(parent))
        around = parent->bounds;
    // E.g. a 400-wide window on a 1440-wide screen at x 0 gets x = (1440 - 400) / 2 = 520.
    MoveWindowStructure(window, SInt16(around.origin.x + (around.size.width - window->bounds.size.width) / 2),
        SInt16(around.origin.y + (around.size.height - window->bounds.size.height) / 2));
    return noErr;
}

OSStatus ConstrainWindowToScreen(WindowRef window, WindowRegionCode, UInt32, const Rect*, Rect* outStructure)
{
    if (!IsLiveWindow(window))
        return errInvalidWindowPtr;
    // The screen that holds the window's centre, else the nearest one.
    const CGPoint centre = CGPointMake(CGRectGetMidX(window->bounds), CGRectGetMidY(window->bounds));
    const CGRect* best = &ScreenList().front();
    double bestDistance = INFINITY;
    for (const CGRect& screen : ScreenList()) {
        // Each axis distance is zero when the centre lies inside the screen's span, so a
        // containing screen scores zero.
        const double dx = std::max({ screen.origin.x - centre.x, 0.0, centre.x - CGRectGetMaxX(screen) });
        const double dy = std::max({ screen.origin.y - centre.y, 0.0, centre.y - CGRectGetMaxY(screen) });
        // Strict less-than keeps the earliest screen on ties.
        if (dx * dx + dy * dy < bestDistance) {
            bestDistance = dx * dx + dy * dy;
            best = &screen;
        }
    }
    CGRect b = window->bounds;
    // Right and bottom edges are pulled in first, then the left and top clamps win, so a window
    // larger than the screen is pinned to the screen's origin; e.g. x 1400, width 200 on a
    // 1440-wide screen becomes 1240.
    b.origin.x = std::min(b.origin.x, CGRectGetMaxX(*best) - b.size.width);
    b.origin.y = std::min(b.origin.y, CGRectGetMaxY(*best) - b.size.height);
    b.origin.x = std::max(b.origin.x, best->origin.x);
    b.origin.y = std::max(b.origin.y, best->origin.y);
    MoveWindowStructure(window, SInt16(b.origin.x), SInt16(b.origin.y));
    if (outStructure)
        *outStructure = ToQD(window->bounds);
    return noErr;
}

void DragWindow(WindowRef window, Point startPoint, const Rect*)
{
    if (!IsLiveWindow(window))
        return;
    // Positions are computed from the starting origin plus the total mouse offset, not added step
    // by step.
    const CGPoint start = window->bounds.origin;
    MouseTrackingResult result = 0;
    Point where = startPoint;
    // Keeps tracking and moving until the mouse-up result; the window also moves to the mouse-up
    // location.
    while (result != kMouseTrackingMouseUp) {
        TrackMouseLocation(nullptr, &where, &result);
        MoveWindowStructure(window, SInt16(start.x + where.h - startPoint.h), SInt16(start.y + where.v - startPoint.v));
    }
}

void ShowWindow(WindowRef window) { SetVisible(window, true); }
void HideWindow(WindowRef window) { SetVisible(window, false); }
void ShowHide(WindowRef window, Boolean show) { SetVisible(window, show); }
Boolean IsWindowVisible(WindowRef window) { return IsLiveWindow(window) && window->visible; }

void SelectWindow(WindowRef window)
{
    if (!IsLiveWindow(window))
        return;
    // Moves the window to the front of the order without changing visibility.
    std::erase(WindowOrder(), window);
    WindowOrder().insert(WindowOrder().begin(), window);
}

OSStatus TransitionWindow(WindowRef window, WindowTransitionEffect effect, WindowTransitionAction action, const Rect* rect)
{
    if (!IsLiveWindow(window))
        return errInvalidWindowPtr;
    // Every call on a live window is logged, whatever the action.
    TransitionLog().push_back({ window, effect, action });
    if (action == kWindowShowTransitionAction)
        SetVisible(window, true);
    else if (action == kWindowHideTransitionAction)
        SetVisible(window, false);
    else if ((action == kWindowResizeTransitionAction || action == kWindowMoveTransitionAction) && rect)
        SetWindowBounds(window, kWindowStructureRgn, rect);
    return noErr;
}

OSStatus SetWindowAlpha(WindowRef window, CGFloat alpha)
{
    if (!IsLiveWindow(window))
        return errInvalidWindowPtr;
    // Values are clamped to 0 through 1.
    window->alpha = std::clamp(alpha, 0.0, 1.0);
    return noErr;
}

OSStatus GetWindowAlpha(WindowRef window, CGFloat* outAlpha)
{
    if (!IsLiveWindow(window) || !outAlpha)
        return errInvalidWindowPtr;
    *outAlpha = window->alpha;
    return noErr;
}

OSStatus SetWindowTitleWithCFString(WindowRef window, CFStringRef title)
{
    if (!IsLiveWindow(window))
        return errInvalidWindowPtr;
    // Copied before the old title is released, so passing the current title back in is handled.
    CFStringRef copy = title ? CFStringCreateCopy(nullptr, title) : nullptr;
    if (window->title)
        CFRelease(window->title);
    window->title = copy;
    return noErr;
}

OSStatus CopyWindowTitleAsCFString(WindowRef window, CFStringRef* outTitle)
{
    if (!IsLiveWindow(window) || !outTitle)
        return errInvalidWindowPtr;
    *outTitle = window->title ? CFStringCreateCopy(nullptr, window->title) : CFStringCreateWithCString(nullptr, "", kCFStringEncodingUTF8);
    return noErr;
}

OSStatus SetWindowDefaultButton(WindowRef window, ControlRef button)
{
    if (!IsLiveWindow(window))
        return errInvalidWindowPtr;
    window->defaultButton = button;
    return noErr;
}

OSStatus GetWindowDefaultButton(WindowRef window, ControlRef* outButton)
{
    if (!IsLiveWindow(window) || !outButton)
        return errInvalidWindowPtr;
    ControlRef button = window->defaultButton;
    *outButton = standin::toolkit::detail::IsLiveControl(button) && !button->disposed && button->window == window
        ? button : nullptr;
    return noErr;
}

OSStatus SetWindowModified(WindowRef window, Boolean modified)
{
    if (!IsLiveWindow(window))
        return errInvalidWindowPtr;
    // The modified event goes out only when the flag actually changes.
    if (window->modified != bool(modified)) {
        window->modified = modified;
        EventRef event = nullptr;
        CreateEvent(nullptr, kEventClassWindow, kEventWindowModified, 0, 0, &event);
        SetEventParameter(event, kEventParamDirectObject, typeWindowRef, sizeof window, &window);
        // Carries both the window and the new flag value.
        SetEventParameter(event, kEventParamWindowModifiedFlag, typeBoolean, sizeof modified, &modified);
        SendEventToEventTarget(event, window->target.get());
        ReleaseEvent(event);
    }
    return noErr;
}

Boolean IsWindowModified(WindowRef window) { return IsLiveWindow(window) && window->modified; }

OSStatus CollapseWindow(WindowRef window, Boolean collapse)
{
    if (!IsLiveWindow(window))
        return errInvalidWindowPtr;
    // Only the flag is stored; visibility and bounds are untouched.
    window->collapsed = collapse;
    return noErr;
}

Boolean IsWindowCollapsed(WindowRef window) { return IsLiveWindow(window) && window->collapsed; }

OSStatus InvalWindowRect(WindowRef window, const Rect* bounds)
{
    if (!IsLiveWindow(window))
        return errInvalidWindowPtr;
    // A null rect adds no dirty area but still schedules a redraw.
    if (bounds)
        NoteDirty(window, CGRectMake(bounds->left, bounds->top, bounds->right - bounds->left, bounds->bottom - bounds->top));
    ScheduleRedraw(window);
    return noErr;
}

// The frontmost window in the order, visible or not.
WindowRef GetWindowList() { return WindowOrder().empty() ? nullptr : WindowOrder().front(); }

WindowRef GetNextWindow(WindowRef window)
{
    auto& order = WindowOrder();
    auto found = std::find(order.begin(), order.end(), window);
    // Null for a window not in the order and for the last one.
    return (found == order.end() || found + 1 == order.end()) ? nullptr : *(found + 1);
}

WindowRef FrontWindow()
{
    // Skips hidden windows, so the result can differ from GetWindowList.
    for (WindowRef window : WindowOrder())
        if (window->visible)
            return window;
    return nullptr;
}

OSStatus CreateWindowGroup(WindowGroupAttributes attributes, WindowGroupRef* outGroup)
{
    if (!outGroup)
        return paramErr;
    auto group = std::make_unique<OpaqueWindowGroupRef>();
    group->attributes = attributes;
    *outGroup = group.release(); // counted: ReleaseWindowGroup frees it
    return noErr;
}

OSStatus ReleaseWindowGroup(WindowGroupRef group)
{
    if (!group)
        return paramErr;
    // On the last release, windows still pointing at the group are detached before it is freed.
    if (--group->retainCount == 0) {
        for (WindowRef window : LiveWindows())
            if (window->group == group)
                window->group = nullptr;
        WindowGroupRef parent = group->parent;
        delete group;
        // Drops the reference this group held on its parent, which can free the chain upward.
        if (parent)
            ReleaseWindowGroup(parent);
    }
    return noErr;
}

OSStatus SetWindowGroupParent(WindowGroupRef group, WindowGroupRef parent)
{
    // A group cannot be its own parent.
    if (!group || group == parent)
        return paramErr;
    // A child group keeps its parent.
    if (parent)
        ++parent->retainCount;
    WindowGroupRef previous = group->parent;
    group->parent = parent;
    if (previous)
        ReleaseWindowGroup(previous);
    return noErr;
}

OSStatus SetWindowGroup(WindowRef window, WindowGroupRef group)
{
    if (!IsLiveWindow(window))
        return errInvalidWindowPtr;
    // Stores the group without changing its count.
    window->group = group;
    return noErr;
}

WindowGroupRef GetWindowGroup(WindowRef window) { return IsLiveWindow(window) ? window->group : nullptr; }

WindowGroupRef GetWindowGroupOfClass(WindowClass windowClass)
{
    // One shared group per class; the class's windows start outside any group here.
    static std::map<WindowClass, std::unique_ptr<OpaqueWindowGroupRef>> groups;
    // Created on first request for a class and kept for the process.
    auto& group = groups[windowClass];
    if (!group)
        group = std::make_unique<OpaqueWindowGroupRef>();
    return group.get();
}

OSStatus SetWindowProperty(WindowRef window, PropertyCreator creator, PropertyTag tag, ByteCount size, const void* buffer)
{
    // A zero size with a null buffer stores an empty value; any existing value under the same key
    // is replaced.
    if (!IsLiveWindow(window) || (size && !buffer))
        return errInvalidWindowPtr;
    auto bytes = static_cast<const unsigned char*>(buffer);
    window->properties[{ creator, tag }].assign(bytes, bytes + size);
    return noErr;
}

OSStatus GetWindowProperty(WindowRef window, PropertyCreator creator, PropertyTag tag, ByteCount bufferSize,
    ByteCount* actualSize, void* buffer)
{
    if (!IsLiveWindow(window))
        return errInvalidWindowPtr;
    auto found = window->properties.find({ creator, tag });
    if (found == window->properties.end())
        return errWindowPropertyNotFound;
    // A too-small buffer fails before actualSize is written; a null buffer with enough size only
    // reports the size.
    if (bufferSize < found->second.size())
        return errInvalidWindowProperty;
    if (actualSize)
        *actualSize = found->second.size();
    if (buffer)
        std::copy(found->second.begin(), found->second.end(), static_cast<unsigned char*>(buffer));
    return noErr;
}

OSStatus GetWindowPropertySize(WindowRef window, PropertyCreator creator, PropertyTag tag, ByteCount* size)
{
    if (!IsLiveWindow(window) || !size)
        return errInvalidWindowPtr;
    auto found = window->properties.find({ creator, tag });
    if (found == window->properties.end())
        return errWindowPropertyNotFound;
    *size = found->second.size();
    return noErr;
}

OSStatus RemoveWindowProperty(WindowRef window, PropertyCreator creator, PropertyTag tag)
{
    if (!IsLiveWindow(window))
        return errInvalidWindowPtr;
    // Reports not-found when no value was stored under that key.
    return window->properties.erase({ creator, tag }) ? OSStatus(noErr) : OSStatus(errWindowPropertyNotFound);
}

namespace standin::toolkit {

void SetScreens(const std::vector<CGRect>& screens)
{
    // An empty list restores the default single screen so screen lookups always find one.
    ScreenList() = screens.empty() ? std::vector<CGRect> { CGRectMake(0, 0, 1440, 900) } : screens;
}

// Returns a copy, so callers cannot change the live list.
std::vector<CGRect> Screens() { return ScreenList(); }
const std::vector<Transition>& Transitions() { return TransitionLog(); }
void ClearTransitions() { TransitionLog().clear(); }

// Zero for dead windows and for windows not made from a proc-id definition.
SInt16 WindowDefinitionProc(WindowRef window) { return IsLiveWindow(window) ? window->definitionProc : 0; }

}
