/*
 * Implements reference-counted views: their tree, geometry, visibility, enabled state, values,
 * titles and per-control data. Every view made is entered in a process-wide live set, and every
 * public call first checks that set, so calls on disposed or freed views fail or return zero
 * instead of touching them. In a tree, each parent holds one reference to each child. Adding a
 * view takes or transfers that reference, while removing or disposing gives it up. Window
 * attachment and event-target parenting are kept in step with the tree. Frame changes resize
 * children bound to the parent's edges. Most state changes schedule a redraw of the owning window
 * through HIViewSetNeedsDisplay.
 */
#include "internal.h"

#include <algorithm>
#include <atomic>
#include <set>

using namespace standin::toolkit::detail;

namespace {

std::set<ControlRef>& LiveControls()
{
    // The set is never destroyed, so a view's destructor can still erase itself from it whenever
    // it runs, including at exit.
    static auto& live = *new std::set<ControlRef>; // as long as the process, as the window registry
    return live;
}

CFTypeID ViewTypeID()
{
    static const CFTypeID type = standin::cf::RegisterType("HIView");
    return type;
}

// A QuickDraw Rect runs top, left, bottom, right. The CGRect uses the left and top edges as its
// origin.
CGRect FromQD(const Rect& r) { return CGRectMake(r.left, r.top, r.right - r.left, r.bottom - r.top); }

bool Live(ControlRef view) { return IsLiveControl(view); }

void DisposeTree(ControlRef view)
{
    for (ControlRef child : view->children) {
        // The child's parent link is cleared before its own subtree goes, and its release comes
        // after, since that release may free it.
        child->parent = nullptr;
        DisposeTree(child);
        child->Release();
    }
    view->children.clear();
    view->disposed = true;
    // Once out of the live set, the view fails every public call, even while other references keep
    // it allocated.
    LiveControls().erase(view);
    standin::events::RemoveAllHandlers(view->target.get());
}

void Detach(ControlRef view)
{
    if (ControlRef parent = view->parent) {
        // The parent's reference is not released here. Each caller either moves it to a new parent
        // or releases it.
        std::erase(parent->children, view);
        view->parent = nullptr;
        standin::events::SetParent(view->target.get(), nullptr);
    }
}

void SendValueChanged(ControlRef control)
{
    SendSimple(control->target.get(), kEventClassControl, kEventControlValueFieldChanged, typeControlRef, &control,
        sizeof control);
}

void ChangeValue(ControlRef control, std::intptr_t value)
{
    // An inverted range is treated as a single value. With a minimum of 10 and a maximum of 5,
    // every value becomes 10.
    value = std::clamp(value, control->minimum, std::max(control->minimum, control->maximum));
    // An unchanged value sends no event and asks for no redraw.
    if (value == control->value)
        return;
    control->value = value;
    SendValueChanged(control);
    HIViewSetNeedsDisplay(control, true);
}

// Applies one axis of positioning: where the view's frame goes along x or y.
CGFloat Position(const HIAxisPosition& position, CGFloat size, CGFloat refOrigin, CGFloat refSize, CGFloat current)
{
    switch (position.kind) {
    case kHILayoutPositionMin: return refOrigin + position.offset;
    // Centring a view 50 wide in a 200-wide reference with no offset puts it at 75.
    case kHILayoutPositionCenter: return refOrigin + (refSize - size) / 2 + position.offset;
    // The offset is measured inward from the far edge. A 50-wide view with offset 10 in a 200-wide
    // reference lands at 140.
    case kHILayoutPositionMax: return refOrigin + refSize - size - position.offset;
    default: return current;
    }
}

// The reference view's frame in the coordinates of `view`'s parent.
CGRect ReferenceFrame(ControlRef view, HIViewRef reference)
{
    ControlRef parent = view->parent;
    // No reference, or the parent itself, means the parent's bounds. The origin is zero because
    // child frames are already in the parent's coordinates.
    if (!reference || reference == parent)
        return CGRectMake(0, 0, parent ? parent->frame.size.width : 0, parent ? parent->frame.size.height : 0);
    HIRect frame = reference->frame;
    // The reference's frame is in its own parent's coordinates, so it is converted into this
    // view's parent's coordinates.
    HIViewConvertRect(&frame, reference->parent, parent);
    return frame;
}

}

OpaqueControlRef::OpaqueControlRef()
    : Object(ViewTypeID())
{
}

OpaqueControlRef::~OpaqueControlRef()
{
    // Frees what the view owns when its last reference goes. This also covers a view released
    // without DisposeControl.
    if (text)
        CFRelease(text);
    CGImageRelease(image);
    standin::toolkit::detail::ReleaseButtonData(this);
    LiveControls().erase(this);
}

namespace standin::toolkit::detail {

bool IsLiveControl(ControlRef control) { return control && LiveControls().count(control); }

ControlRef MakeView(ControlKind kind, const CGRect& frame)
{
    // The creator holds the first reference.
    auto* view = new OpaqueControlRef; // counted: freed by the last release
    view->kind = kind;
    view->frame = frame;
    view->target = standin::events::NewTarget();
    if (kind.kind == kControlKindSlider || kind.kind == kControlKindLittleArrows || kind.kind == kControlKindScrollBar
        || kind.kind == kControlKindProgressBar)
        view->maximum = 100;
    if (kind.kind == kControlKindHIImageView || kind.kind == kControlKindStaticText)
        view->features |= kHIViewFeatureIgnoresClicks;
    LiveControls().insert(view);
    if (kind.kind == kControlKindDataBrowser) {
        view->browser = std::make_unique<BrowserState>();
        InstallBrowserDrawing(view);
    }
    if (kind.kind == kControlKindTabs)
        InstallTabViewClick(view);
    return view;
}

void AttachToWindow(ControlRef view, WindowRef window)
{
    view->window = window;
    // Only the top of a detached tree takes the window's target as its event parent. Subviews keep
    // their parent view's target.
    if (!view->parent)
        standin::events::SetParent(view->target.get(), window ? window->target.get() : nullptr);
    for (ControlRef child : view->children)
        AttachToWindow(child, window);
}

CGPoint ViewOriginInWindow(ControlRef view)
{
    CGPoint origin { 0, 0 };
    // Sums the frame origins of the view and every ancestor, the root included. A button at (10,
    // 10) in a content view at (0, 22) under a root at (0, 0) gives (10, 32).
    for (ControlRef v = view; v; v = v->parent) {
        origin.x += v->frame.origin.x;
        origin.y += v->frame.origin.y;
    }
    return origin;
}

OSStatus SendSimple(EventTargetRef target, EventClass eventClass, EventKind kind, OSType directType,
    const void* direct, std::size_t directSize, OptionBits options)
{
    EventRef event = nullptr;
    CreateEvent(nullptr, eventClass, kind, GetCurrentEventTime(), kEventAttributeNone, &event);
    // The direct object is copied from `direct`, with `directSize` bytes of type `directType`.
    SetEventParameter(event, kEventParamDirectObject, directType, directSize, direct);
    OSStatus status = SendEventToEventTargetWithOptions(event, target, options);
    ReleaseEvent(event);
    return status;
}

std::u16string TextOf(CFStringRef string) { return string ? standin::cf::Characters(string) : std::u16string(); }

CFStringRef MakeString(const std::u16string& text)
{
    // Returns a new string that the caller must release.
    return CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(text.data()), CFIndex(text.size()));
}

}

HIViewRef HIViewGetRoot(WindowRef window) { return IsLiveWindow(window) ? window->root : nullptr; }

OSStatus GetRootControl(WindowRef window, ControlRef* outControl)
{
    if (!IsLiveWindow(window) || !outControl)
        return errInvalidWindowPtr;
    // A window without compositing embeds its controls in its root control: the content view here.
    *outControl = (window->attributes & kWindowCompositingAttribute) ? window->root : window->content;
    return noErr;
}

HIViewRef HIViewGetSuperview(HIViewRef view) { return Live(view) ? view->parent : nullptr; }
HIViewRef HIViewGetFirstSubview(HIViewRef view) { return Live(view) && !view->children.empty() ? view->children.front() : nullptr; }
HIViewRef HIViewGetLastSubview(HIViewRef view) { return Live(view) && !view->children.empty() ? view->children.back() : nullptr; }

HIViewRef HIViewGetNextView(HIViewRef view)
{
    if (!Live(view) || !view->parent)
        return nullptr;
    auto& siblings = view->parent->children;
    auto found = std::find(siblings.begin(), siblings.end(), view);
    // A view with a parent is always in that parent's list, so `found` points at the view itself
    // here.
    return found + 1 < siblings.end() ? *(found + 1) : nullptr;
}

HIViewRef HIViewGetPreviousView(HIViewRef view)
{
    if (!Live(view) || !view->parent)
        return nullptr;
    auto& siblings = view->parent->children;
    auto found = std::find(siblings.begin(), siblings.end(), view);
    return found != siblings.begin() && found != siblings.end() ? *(found - 1) : nullptr;
}

OSStatus HIViewAddSubview(HIViewRef parent, HIViewRef child)
{
    if (!Live(parent) || !Live(child) || parent == child)
        return errUnknownControl;
    // Walking up from the new parent catches an attempt to embed a view inside its own subtree.
    for (ControlRef up = parent; up; up = up->parent)
        if (up == child)
            return paramErr;
    // A window's root view cannot be moved under another view.
    if (child->window && child->window->root == child)
        return paramErr;
    // A view moving from another parent keeps that parent's reference.
    if (child->parent)
        Detach(child);
    else
        child->Retain();
    child->parent = parent;
    parent->children.push_back(child);
    // The child's events now bubble up to its new parent.
    standin::events::SetParent(child->target.get(), parent->target.get());
    // The whole moved subtree takes on the new parent's window, or none if the parent is not in a
    // window.
    AttachToWindow(child, parent->window);
    HIViewSetNeedsDisplay(parent, true);
    return noErr;
}

OSStatus HIViewRemoveFromSuperview(HIViewRef view)
{
    if (!Live(view) || !view->parent)
        return errUnknownControl;
    Detach(view);
    // The detached subtree loses its window before the tree's reference is dropped, since that
    // release may free the view.
    AttachToWindow(view, nullptr);
    view->Release();
    return noErr;
}

OSStatus EmbedControl(ControlRef control, ControlRef container) { return HIViewAddSubview(container, control); }
WindowRef HIViewGetWindow(HIViewRef view) { return Live(view) ? view->window : nullptr; }
WindowRef GetControlOwner(ControlRef control) { return HIViewGetWindow(control); }

OSErr CountSubControls(ControlRef control, UInt16* outCount)
{
    if (!Live(control) || !outCount)
        return OSErr(errUnknownControl);
    *outCount = UInt16(control->children.size());
    return noErr;
}

OSErr GetIndexedSubControl(ControlRef control, UInt16 index, ControlRef* outControl)
{
    if (!Live(control) || !outControl || index < 1 || index > control->children.size())
        return OSErr(errUnknownControl);
    *outControl = control->children[index - 1];
    return noErr;
}

OSStatus HIViewFindByID(HIViewRef start, HIViewID id, HIViewRef* outView)
{
    if (!outView)
        return paramErr;
    *outView = nullptr;
    if (!Live(start))
        return errUnknownControl;
    // The search is depth-first and checks each view before its subviews, so the first match in
    // subview order wins.
    if (start->id.signature == id.signature && start->id.id == id.id) {
        *outView = start;
        return noErr;
    }
    for (ControlRef child : start->children)
        if (HIViewFindByID(child, id, outView) == noErr)
            return noErr;
    return errUnknownControl;
}

OSStatus GetControlByID(WindowRef window, const ControlID* id, ControlRef* outControl)
{
    // A null ID pointer is reported the same way as a dead window.
    if (!IsLiveWindow(window) || !id)
        return errInvalidWindowPtr;
    return HIViewFindByID(window->root, *id, outControl);
}

OSStatus GetControlID(ControlRef control, ControlID* outID)
{
    if (!Live(control) || !outID)
        return errUnknownControl;
    *outID = control->id;
    return noErr;
}

OSStatus SetControlID(ControlRef control, const ControlID* id)
{
    if (!Live(control) || !id)
        return errUnknownControl;
    control->id = *id;
    return noErr;
}

OSStatus SetControlCommandID(ControlRef control, UInt32 commandID)
{
    if (!Live(control))
        return errUnknownControl;
    control->command = commandID;
    return noErr;
}

OSStatus GetControlCommandID(ControlRef control, UInt32* outCommandID)
{
    if (!Live(control) || !outCommandID)
        return errUnknownControl;
    *outCommandID = control->command;
    return noErr;
}

OSStatus GetControlKind(ControlRef control, ControlKind* outKind)
{
    if (!Live(control) || !outKind)
        return errUnknownControl;
    *outKind = control->kind;
    return noErr;
}

Boolean IsValidControlHandle(ControlRef control) { return Live(control); }
EventTargetRef GetControlEventTarget(ControlRef control) { return Live(control) ? control->target.get() : nullptr; }

void DisposeControl(ControlRef control)
{
    if (!Live(control))
        return;
    // Gives up the reference of the tree, or the creator's for a free view.
    Detach(control);
    DisposeTree(control);
    control->Release();
}

namespace {

OSStatus Made(WindowRef window, const Rect* bounds, OSType kind, ControlRef* outControl, ControlRef* made)
{
    if (!bounds || !outControl)
        return paramErr;
    ControlRef view = MakeView({ kControlKindSignatureApple, kind }, FromQD(*bounds));
    if (IsLiveWindow(window)) {
        // Inside a window, content's reference replaces the creator's, so the returned view is
        // borrowed and lives as long as it stays in the tree. Without a window, the caller keeps
        // the creator's reference.
        HIViewAddSubview(window->content, view);
        view->Release();
    }
    *outControl = *made = view;
    return noErr;
}

}

OSStatus CreateUserPaneControl(WindowRef window, const Rect* bounds, UInt32 features, ControlRef* outControl)
{
    ControlRef view = nullptr;
    OSStatus status = Made(window, bounds, kControlKindUserPane, outControl, &view);
    if (view)
        view->features |= features;
    return status;
}

OSStatus CreatePushButtonControl(WindowRef window, const Rect* bounds, CFStringRef title, ControlRef* outControl)
{
    ControlRef view = nullptr;
    OSStatus status = Made(window, bounds, kControlKindPushButton, outControl, &view);
    if (view)
        SetControlTitleWithCFString(view, title);
    return status;
}

OSStatus CreateStaticTextControl(WindowRef window, const Rect* bounds, CFStringRef text, const ControlFontStyleRec* style,
    ControlRef* outControl)
{
    ControlRef view = nullptr;
    OSStatus status = Made(window, bounds, kControlKindStaticText, outControl, &view);
    if (view) {
        SetControlTitleWithCFString(view, text);
        if (style)
            SetControlFontStyle(view, style);
    }
    return status;
}

OSStatus CreateSliderControl(WindowRef window, const Rect* bounds, SInt32 value, SInt32 minimum, SInt32 maximum,
    UInt16, UInt16, Boolean, ControlActionUPP action, ControlRef* outControl)
{
    ControlRef view = nullptr;
    OSStatus status = Made(window, bounds, kControlKindSlider, outControl, &view);
    if (view) {
        view->minimum = minimum;
        view->maximum = maximum;
        // The value is clamped the same way as in ChangeValue, but no value-changed event is sent
        // at creation.
        view->value = std::clamp(value, minimum, std::max(minimum, maximum));
        view->action = action;
    }
    return status;
}

OSStatus CreateLittleArrowsControl(WindowRef window, const Rect* bounds, SInt32 value, SInt32 minimum, SInt32 maximum,
    SInt32, ControlRef* outControl)
{
    ControlRef view = nullptr;
    OSStatus status = Made(window, bounds, kControlKindLittleArrows, outControl, &view);
    if (view) {
        view->minimum = minimum;
        view->maximum = maximum;
        view->value = std::clamp(value, minimum, std::max(minimum, maximum));
    }
    return status;
}

namespace {
// A one-shot failure for the next edit text creation, shared across threads.
std::atomic<OSStatus> g_editTextFailure { noErr };
}

void standin::toolkit::FailNextEditTextCreation(OSStatus error) { g_editTextFailure = error; }

OSStatus CreateEditUnicodeTextControl(WindowRef window, const Rect* bounds, CFStringRef text, Boolean,
    const ControlFontStyleRec* style, ControlRef* outControl)
{
    // The exchange both reads the failure and resets it, so only one creation fails per request.
    if (const OSStatus failure = g_editTextFailure.exchange(noErr); failure != noErr) {
        if (outControl)
            *outControl = nullptr;
        return failure;
    }
    ControlRef view = nullptr;
    OSStatus status = Made(window, bounds, kControlKindEditUnicodeText, outControl, &view);
    if (view) {
        SetControlTitleWithCFString(view, text);
        if (style)
            SetControlFontStyle(view, style);
    }
    return status;
}

OSStatus HIImageViewCreate(CGImageRef image, HIViewRef* outView)
{
    if (!outView)
        return paramErr;
    ControlRef view = MakeView({ kControlKindSignatureApple, kControlKindHIImageView },
        CGRectMake(0, 0, CGImageGetWidth(image), CGImageGetHeight(image)));
    view->image = CGImageRetain(image);
    *outView = view;
    return noErr;
}

OSStatus HIViewGetFrame(HIViewRef view, HIRect* outFrame)
{
    if (!Live(view) || !outFrame)
        return errUnknownControl;
    *outFrame = view->frame;
    return noErr;
}

OSStatus HIViewSetFrame(HIViewRef view, const HIRect* frame)
{
    if (!Live(view) || !frame)
        return errUnknownControl;
    const CGSize oldSize = view->frame.size;
    view->frame = *frame;
    // Subviews bound to this view's edges follow its size.
    if (oldSize.width != frame->size.width || oldSize.height != frame->size.height)
        for (ControlRef child : view->children) {
            const auto& b = child->layout.binding;
            CGRect f = child->frame;
            const CGFloat dw = frame->size.width - oldSize.width, dh = frame->size.height - oldSize.height;
            // A child bound to both edges stretches, and one bound only to the far edge moves. If
            // the parent grows from 100 to 150 wide, a child bound left and right gains 50 in
            // width, while one bound only right moves 50 to the right.
            if (b.right.kind == kHILayoutBindMax) {
                if (b.left.kind == kHILayoutBindMin)
                    f.size.width += dw;
                else
                    f.origin.x += dw;
            }
            if (b.bottom.kind == kHILayoutBindMax) {
                if (b.top.kind == kHILayoutBindMin)
                    f.size.height += dh;
                else
                    f.origin.y += dh;
            }
            // A child is set again only when its frame changes, which limits how far the recursion
            // spreads.
            if (!CGRectEqualToRect(f, child->frame))
                HIViewSetFrame(child, &f);
        }
    // The view is marked for redraw even when the frame did not change.
    HIViewSetNeedsDisplay(view, true);
    return noErr;
}

OSStatus HIViewGetBounds(HIViewRef view, HIRect* outBounds)
{
    if (!Live(view) || !outBounds)
        return errUnknownControl;
    *outBounds = CGRectMake(0, 0, view->frame.size.width, view->frame.size.height);
    return noErr;
}

OSStatus HIViewPlaceInSuperviewAt(HIViewRef view, CGFloat x, CGFloat y)
{
    if (!Live(view))
        return errUnknownControl;
    HIRect frame = view->frame;
    frame.origin = CGPointMake(x, y);
    return HIViewSetFrame(view, &frame);
}

OSStatus HIViewMoveBy(HIViewRef view, CGFloat dx, CGFloat dy)
{
    if (!Live(view))
        return errUnknownControl;
    return HIViewPlaceInSuperviewAt(view, view->frame.origin.x + dx, view->frame.origin.y + dy);
}

Rect* GetControlBounds(ControlRef control, Rect* outBounds)
{
    if (!outBounds)
        return nullptr;
    *outBounds = Rect {};
    if (Live(control)) {
        // A dead control reports an all-zero rect. Coordinates are truncated to 16 bits.
        const CGRect& f = control->frame;
        *outBounds = Rect { SInt16(f.origin.y), SInt16(f.origin.x), SInt16(f.origin.y + f.size.height),
            SInt16(f.origin.x + f.size.width) };
    }
    return outBounds;
}

void SetControlBounds(ControlRef control, const Rect* bounds)
{
    if (bounds) {
        HIRect frame = FromQD(*bounds);
        // Liveness is checked by HIViewSetFrame.
        HIViewSetFrame(control, &frame);
    }
}

void MoveControl(ControlRef control, SInt16 h, SInt16 v) { HIViewPlaceInSuperviewAt(control, h, v); }

void SizeControl(ControlRef control, SInt16 width, SInt16 height)
{
    if (!Live(control))
        return;
    HIRect frame = control->frame;
    frame.size = CGSizeMake(width, height);
    HIViewSetFrame(control, &frame);
}

OSStatus GetBestControlRect(ControlRef control, Rect* outRect, SInt16* outBaseLineOffset)
{
    if (!Live(control) || !outRect)
        return errUnknownControl;
    GetControlBounds(control, outRect);
    if (control->text && (control->kind.kind == kControlKindStaticText || control->kind.kind == kControlKindPushButton)) {
        Point size { 0, 0 };
        SInt16 baseline = 0;
        // Measured unwrapped, since the zero width turns wrapping off, in the system font. The
        // best size is the text's size from the control's current top-left.
        GetThemeTextDimensions(control->text, kThemeSystemFont, kThemeStateActive, false, &size, &baseline);
        outRect->right = SInt16(outRect->left + size.h);
        outRect->bottom = SInt16(outRect->top + size.v);
        if (outBaseLineOffset)
            *outBaseLineOffset = baseline;
    } else if (control->kind.kind == kControlKindDataBrowser) {
        // A data browser's best width is its columns' total. Its height stays as it is.
        outRect->right = SInt16(outRect->left + BrowserColumnsWidth(control));
        if (outBaseLineOffset)
            *outBaseLineOffset = 0;
    } else if (outBaseLineOffset) {
        *outBaseLineOffset = 0;
    }
    return noErr;
}

OSStatus HIViewConvertPoint(HIPoint* point, HIViewRef source, HIViewRef destination)
{
    if (!point || (source && !Live(source)) || (destination && !Live(destination)))
        return errUnknownControl;
    // A null view stands for window coordinates. A point at (5, 5) in a view whose window origin
    // is (10, 32) becomes (15, 37) in the window.
    const CGPoint from = source ? ViewOriginInWindow(source) : CGPointZero;
    const CGPoint to = destination ? ViewOriginInWindow(destination) : CGPointZero;
    point->x += from.x - to.x;
    point->y += from.y - to.y;
    return noErr;
}

OSStatus HIViewConvertRect(HIRect* rect, HIViewRef source, HIViewRef destination)
{
    if (!rect)
        return paramErr;
    // Only the origin is converted. The size carries over unchanged.
    return HIViewConvertPoint(&rect->origin, source, destination);
}

namespace {

// Offset of an object's space from the global space.
bool SpaceOrigin(HICoordinateSpace space, void* object, CGPoint* origin)
{
    switch (space) {
    case kHICoordSpace72DPIGlobal:
    case kHICoordSpaceScreenPixel:
        *origin = CGPointZero;
        return true;
    case kHICoordSpaceWindow: {
        auto window = static_cast<WindowRef>(object);
        if (!IsLiveWindow(window))
            return false;
        *origin = window->bounds.origin;
        return true;
    }
    case kHICoordSpaceView: {
        auto view = static_cast<HIViewRef>(object);
        if (!Live(view) || !view->window)
            return false;
        CGPoint inWindow = ViewOriginInWindow(view);
        *origin = CGPointMake(inWindow.x + view->window->bounds.origin.x, inWindow.y + view->window->bounds.origin.y);
        return true;
    }
    default:
        return false;
    }
}

}

OSStatus HIPointConvert(HIPoint* point, HICoordinateSpace sourceSpace, void* sourceObject,
    HICoordinateSpace destinationSpace, void* destinationObject)
{
    CGPoint from, to;
    // Either space failing to resolve fails the whole call and leaves the point unchanged.
    if (!point || !SpaceOrigin(sourceSpace, sourceObject, &from) || !SpaceOrigin(destinationSpace, destinationObject, &to))
        return paramErr;
    point->x += from.x - to.x;
    point->y += from.y - to.y;
    return noErr;
}

OSStatus HIRectConvert(HIRect* rect, HICoordinateSpace sourceSpace, void* sourceObject,
    HICoordinateSpace destinationSpace, void* destinationObject)
{
    if (!rect)
        return paramErr;
    return HIPointConvert(&rect->origin, sourceSpace, sourceObject, destinationSpace, destinationObject);
}

OSStatus HIViewGetSubviewHit(HIViewRef view, const HIPoint* point, Boolean deep, HIViewRef* outView)
{
    if (!Live(view) || !point || !outView)
        return errUnknownControl;
    *outView = nullptr;
    // Later subviews are checked first, so among overlapping siblings the one added last wins.
    for (auto it = view->children.rbegin(); it != view->children.rend(); ++it) {
        ControlRef child = *it;
        if (!child->visible || !CGRectContainsPoint(child->frame, *point))
            continue;
        *outView = child;
        if (deep) {
            // The point is moved into the child's coordinates before searching inside it. If no
            // grandchild is hit, the child itself is the result.
            HIPoint inner = CGPointMake(point->x - child->frame.origin.x, point->y - child->frame.origin.y);
            HIViewRef deeper = nullptr;
            HIViewGetSubviewHit(child, &inner, true, &deeper);
            if (deeper)
                *outView = deeper;
        }
        return noErr;
    }
    // A miss still returns noErr, with the output left null.
    return noErr;
}

OSStatus HIViewSetLayoutInfo(HIViewRef view, const HILayoutInfo* layout)
{
    if (!Live(view) || !layout)
        return errUnknownControl;
    view->layout = *layout;
    return noErr;
}

OSStatus HIViewGetLayoutInfo(HIViewRef view, HILayoutInfo* outLayout)
{
    if (!Live(view) || !outLayout)
        return errUnknownControl;
    *outLayout = view->layout;
    return noErr;
}

OSStatus HIViewApplyLayout(HIViewRef view)
{
    if (!Live(view))
        return errUnknownControl;
    // Only the position is applied. The frame's size is kept, and HIViewSetFrame then carries any
    // size-bound children along.
    const auto& position = view->layout.position;
    HIRect frame = view->frame;
    if (position.x.kind != kHILayoutPositionNone) {
        CGRect ref = ReferenceFrame(view, position.x.toView);
        frame.origin.x = Position(position.x, frame.size.width, ref.origin.x, ref.size.width, frame.origin.x);
    }
    if (position.y.kind != kHILayoutPositionNone) {
        CGRect ref = ReferenceFrame(view, position.y.toView);
        frame.origin.y = Position(position.y, frame.size.height, ref.origin.y, ref.size.height, frame.origin.y);
    }
    return HIViewSetFrame(view, &frame);
}

OSStatus HIViewSetVisible(HIViewRef view, Boolean visible)
{
    if (!Live(view))
        return errUnknownControl;
    if (view->visible != bool(visible)) {
        view->visible = visible;
        // The parent is redrawn so that the area the view covered gets repainted.
        if (view->parent)
            HIViewSetNeedsDisplay(view->parent, true);
    }
    return noErr;
}

Boolean HIViewIsVisible(HIViewRef view)
{
    // Actually visible only if the view's window is visible and neither the view nor any ancestor
    // is hidden.
    if (!Live(view) || !view->window || !view->window->visible)
        return false;
    for (ControlRef v = view; v; v = v->parent)
        if (!v->visible)
            return false;
    return true;
}

Boolean HIViewIsLatentlyVisible(HIViewRef view) { return Live(view) && view->visible; }
OSErr ShowControl(ControlRef control) { return OSErr(HIViewSetVisible(control, true)); }
OSErr HideControl(ControlRef control) { return OSErr(HIViewSetVisible(control, false)); }
Boolean IsControlVisible(ControlRef control) { return HIViewIsLatentlyVisible(control); }
OSStatus SetControlVisibility(ControlRef control, Boolean visible, Boolean) { return HIViewSetVisible(control, visible); }

OSStatus HIViewSetNeedsDisplay(HIViewRef view, Boolean needsDisplay)
{
    if (!Live(view))
        return errUnknownControl;
    view->needsDisplay = needsDisplay;
    // A view outside any window just keeps the flag. Nothing is scheduled.
    if (needsDisplay && view->window)
        ScheduleRedraw(view->window);
    return noErr;
}

Boolean HIViewGetNeedsDisplay(HIViewRef view) { return Live(view) && view->needsDisplay; }
void Draw1Control(ControlRef control) { HIViewSetNeedsDisplay(control, true); }

OSStatus HIViewChangeFeatures(HIViewRef view, HIViewFeatures setThese, HIViewFeatures clearThese)
{
    if (!Live(view))
        return errUnknownControl;
    // Bits named in both masks end up cleared.
    view->features = (view->features | setThese) & ~clearThese;
    return noErr;
}

OSStatus HIViewGetFeatures(HIViewRef view, HIViewFeatures* outFeatures)
{
    if (!Live(view) || !outFeatures)
        return errUnknownControl;
    *outFeatures = view->features;
    return noErr;
}

OSStatus EnableControl(ControlRef control) { return HIViewSetEnabled(control, true); }
OSStatus DisableControl(ControlRef control) { return HIViewSetEnabled(control, false); }

Boolean IsControlEnabled(ControlRef control)
{
    // The view counts as enabled only if it and every live ancestor are enabled. The climb stops
    // at the first parent that is not live.
    for (ControlRef v = control; Live(v); v = v->parent)
        if (!v->enabled)
            return false;
    return Live(control);
}

OSStatus HIViewSetEnabled(HIViewRef view, Boolean enabled)
{
    if (!Live(view))
        return errUnknownControl;
    if (view->enabled != bool(enabled)) {
        view->enabled = enabled;
        HIViewSetNeedsDisplay(view, true);
    }
    return noErr;
}

Boolean HIViewIsEnabled(HIViewRef view, HIViewRef* outEnabledView)
{
    if (outEnabledView)
        *outEnabledView = nullptr;
    for (ControlRef v = view; Live(v); v = v->parent)
        if (!v->enabled) {
            if (outEnabledView)
                *outEnabledView = v;
            return false;
        }
    // For a dead view the loop never runs and the result is false.
    return Live(view);
}

OSStatus ActivateControl(ControlRef control)
{
    if (!Live(control))
        return errUnknownControl;
    control->active = true;
    return noErr;
}

OSStatus DeactivateControl(ControlRef control)
{
    if (!Live(control))
        return errUnknownControl;
    control->active = false;
    return noErr;
}

Boolean IsControlActive(ControlRef control) { return Live(control) && control->active; }
Boolean IsControlHilited(ControlRef control) { return Live(control) && control->hilite != 0; }

void HiliteControl(ControlRef control, ControlPartCode part)
{
    if (Live(control) && control->hilite != part) {
        control->hilite = part;
        HIViewSetNeedsDisplay(control, true);
    }
}

SInt32 GetControl32BitValue(ControlRef c) { return Live(c) ? SInt32(c->value) : 0; }
void SetControl32BitValue(ControlRef c, SInt32 value)
{
    if (Live(c))
        ChangeValue(c, value);
}
SInt32 GetControl32BitMinimum(ControlRef c) { return Live(c) ? SInt32(c->minimum) : 0; }
void SetControl32BitMinimum(ControlRef c, SInt32 minimum)
{
    if (!Live(c))
        return;
    c->minimum = minimum;
    // The current value is clamped again into the new range, which may send a value-changed event.
    ChangeValue(c, c->value);
}
SInt32 GetControl32BitMaximum(ControlRef c) { return Live(c) ? SInt32(c->maximum) : 0; }
void SetControl32BitMaximum(ControlRef c, SInt32 maximum)
{
    if (!Live(c))
        return;
    c->maximum = maximum;
    ChangeValue(c, c->value);
}
// The 16-bit form saturates, so a 32-bit value of 40000 reads as 32767.
SInt16 GetControlValue(ControlRef c) { return SInt16(std::clamp<SInt32>(GetControl32BitValue(c), -32768, 32767)); }
void SetControlValue(ControlRef c, SInt16 value) { SetControl32BitValue(c, value); }
SInt16 GetControlMinimum(ControlRef c) { return SInt16(std::clamp<SInt32>(GetControl32BitMinimum(c), -32768, 32767)); }
SInt16 GetControlMaximum(ControlRef c) { return SInt16(std::clamp<SInt32>(GetControl32BitMaximum(c), -32768, 32767)); }
SInt32 GetControlViewSize(ControlRef c) { return Live(c) ? c->viewSize : 0; }
void SetControlViewSize(ControlRef c, SInt32 size)
{
    if (Live(c))
        c->viewSize = size;
}

OSStatus SetControlTitleWithCFString(ControlRef control, CFStringRef title)
{
    if (!Live(control))
        return errUnknownControl;
    // The new copy is made before the old title is released, so passing the control's own title
    // still works.
    CFStringRef copy = title ? CFStringCreateCopy(nullptr, title) : nullptr;
    if (control->text)
        CFRelease(control->text);
    control->text = copy;
    HIViewSetNeedsDisplay(control, true);
    return noErr;
}

OSStatus CopyControlTitleAsCFString(ControlRef control, CFStringRef* outTitle)
{
    if (!Live(control) || !outTitle)
        return errUnknownControl;
    *outTitle = control->text ? CFStringCreateCopy(nullptr, control->text) : MakeString(u"");
    return noErr;
}

OSErr SetControlData(ControlRef control, ControlPartCode, OSType tag, Size size, const void* data)
{
    if (!Live(control))
        return OSErr(errUnknownControl);
    if (size < 0 || (size && !data))
        return paramErr;
    // The 'cfst' tag carries a CFStringRef by value and sets the title. It is not stored as bytes.
    if (tag == 'cfst') {
        if (size != Size(sizeof(CFStringRef)))
            return paramErr;
        SetControlTitleWithCFString(control, *static_cast<const CFStringRef*>(data));
        return noErr;
    }
    // Tags that the button code claims are handled there. Its status is returned even when it
    // reports an error.
    if (OSErr status = noErr; SetButtonData(control, tag, size, data, &status))
        return status;
    auto bytes = static_cast<const unsigned char*>(data);
    // Any other tag stores a byte copy, replacing what was there. A size of zero stores an empty
    // entry.
    control->data[tag].assign(bytes, bytes + size);
    return noErr;
}

OSErr GetControlData(ControlRef control, ControlPartCode, OSType tag, Size bufferSize, void* buffer, Size* actualSize)
{
    if (!Live(control))
        return OSErr(errUnknownControl);
    if (tag == 'cfst') {
        if (actualSize)
            *actualSize = sizeof(CFStringRef);
        // A null buffer asks only for the size.
        if (!buffer)
            return noErr;
        if (bufferSize < Size(sizeof(CFStringRef)))
            return paramErr;
        CFStringRef copy = nullptr;
        CopyControlTitleAsCFString(control, &copy);
        *static_cast<CFStringRef*>(buffer) = copy;
        return noErr;
    }
    if (OSErr status = noErr; GetButtonData(control, tag, bufferSize, buffer, actualSize, &status))
        return status;
    auto found = control->data.find(tag);
    if (found == control->data.end())
        return OSErr(errDataNotSupported);
    if (actualSize)
        *actualSize = Size(found->second.size());
    if (buffer) {
        if (bufferSize < Size(found->second.size()))
            return paramErr;
        std::copy(found->second.begin(), found->second.end(), static_cast<unsigned char*>(buffer));
    }
    return noErr;
}

OSErr GetControlDataSize(ControlRef control, ControlPartCode part, OSType tag, Size* outSize)
{
    // A null buffer with a zero size makes GetControlData report only the size.
    return GetControlData(control, part, tag, 0, nullptr, outSize);
}

OSErr SetControlFontStyle(ControlRef control, const ControlFontStyleRec* style)
{
    if (!style)
        return paramErr;
    // Stored under the font style tag through SetControlData, so the button code may claim it.
    return SetControlData(control, 0, kControlFontStyleTag, sizeof *style, style);
}

OSStatus SetControlProperty(ControlRef control, OSType creator, OSType tag, ByteCount size, const void* data)
{
    if (!Live(control))
        return errUnknownControl;
    if (size && !data)
        return paramErr;
    auto bytes = static_cast<const unsigned char*>(data);
    // Properties are keyed by the pair of creator and tag, and setting one replaces any earlier
    // value.
    control->properties[{ creator, tag }].assign(bytes, bytes + size);
    return noErr;
}

OSStatus GetControlProperty(ControlRef control, OSType creator, OSType tag, ByteCount bufferSize, ByteCount* actualSize,
    void* buffer)
{
    if (!Live(control))
        return errUnknownControl;
    auto found = control->properties.find({ creator, tag });
    if (found == control->properties.end())
        return controlPropertyNotFoundErr;
    // A buffer that is too small fails before the size is written out.
    if (buffer && bufferSize < found->second.size())
        return controlPropertyInvalid;
    if (actualSize)
        *actualSize = found->second.size();
    if (buffer)
        std::copy(found->second.begin(), found->second.end(), static_cast<unsigned char*>(buffer));
    return noErr;
}

OSStatus GetControlPropertySize(ControlRef control, OSType creator, OSType tag, ByteCount* size)
{
    return GetControlProperty(control, creator, tag, 0, size, nullptr);
}

OSStatus RemoveControlProperty(ControlRef control, OSType creator, OSType tag)
{
    if (!Live(control))
        return errUnknownControl;
    return control->properties.erase({ creator, tag }) ? OSStatus(noErr) : OSStatus(controlPropertyNotFoundErr);
}

void SetControlReference(ControlRef control, SRefCon data)
{
    if (Live(control))
        control->reference = data;
}

SRefCon GetControlReference(ControlRef control) { return Live(control) ? control->reference : 0; }

void SetControlAction(ControlRef control, ControlActionUPP action)
{
    if (Live(control))
        control->action = action;
}

ControlActionUPP GetControlAction(ControlRef control) { return Live(control) ? control->action : nullptr; }

OSStatus HIImageViewSetImage(HIViewRef view, CGImageRef image)
{
    if (!Live(view))
        return errUnknownControl;
    // The new image is retained before the old one is released, so setting the same image keeps it
    // alive.
    CGImageRetain(image);
    CGImageRelease(view->image);
    view->image = image;
    HIViewSetNeedsDisplay(view, true);
    return noErr;
}

// The caller receives its own reference.
CGImageRef HIImageViewCopyImage(HIViewRef view) { return Live(view) ? CGImageRetain(view->image) : nullptr; }

OSStatus HIImageViewSetAlpha(HIViewRef view, CGFloat alpha)
{
    if (!Live(view))
        return errUnknownControl;
    // Alpha is held to the range 0 to 1.
    view->imageAlpha = std::clamp(alpha, 0.0, 1.0);
    HIViewSetNeedsDisplay(view, true);
    return noErr;
}

CGFloat HIImageViewGetAlpha(HIViewRef view) { return Live(view) ? view->imageAlpha : 0; }

OSStatus HIImageViewSetScaleToFit(HIViewRef view, Boolean scaleToFit)
{
    if (!Live(view))
        return errUnknownControl;
    view->scaleToFit = scaleToFit;
    return noErr;
}

Boolean HIImageViewGetScaleToFit(HIViewRef view) { return Live(view) && view->scaleToFit; }
// Only liveness is checked. Nothing is stored.
OSStatus HIImageViewSetOpaque(HIViewRef view, Boolean) { return Live(view) ? OSStatus(noErr) : OSStatus(errUnknownControl); }

OSStatus SetAutomaticControlDragTrackingEnabledForWindow(WindowRef window, Boolean enabled)
{
    if (!IsLiveWindow(window))
        return errInvalidWindowPtr;
    window->dragTracking = enabled;
    return noErr;
}

OSStatus IsAutomaticControlDragTrackingEnabledForWindow(WindowRef window, Boolean* outEnabled)
{
    if (!IsLiveWindow(window) || !outEnabled)
        return errInvalidWindowPtr;
    *outEnabled = window->dragTracking;
    return noErr;
}

OSStatus SetControlDragTrackingEnabled(ControlRef control, Boolean enabled)
{
    if (!Live(control))
        return errUnknownControl;
    control->dragTracking = enabled;
    return noErr;
}

namespace standin::toolkit {

ControlRef NewView(WindowRef window, ControlKind kind, const HIRect& frame)
{
    ControlRef view = MakeView(kind, frame);
    if (IsLiveWindow(window)) {
        // Ownership is the same as in the Create functions: inside a window the content view holds
        // the only reference, otherwise the caller holds the creator's.
        HIViewAddSubview(window->content, view);
        view->Release();
    }
    return view;
}

// A dead or unknown window reports zero.
unsigned DrawCount(WindowRef window) { return IsLiveWindow(window) ? window->drawCount : 0; }

}
