// Dragging a slot's command out of the wheel: the content hit test, the drag and what becomes of
// the source slot.

#include "WheelDragFlavors.h"
#include "wheel/DragRecieveProxy.h"
#include "wheel/Poof.h"
#include "wheel/orbimenuWheelMac.h"

#include "menus/ModelFactories.h"

#include <cmath>

using namespace wheel_drag;

namespace {

CGColorSpaceRef DeviceRGB()
{
    // Made once and kept for the life of the process.
    static CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    return space;
}

// A cleared bitmap of the rectangle's size, drawn by `draw` with the rectangle's top-left corner at
// the bitmap's top-left, y downwards.
template <class Draw>
CGImageRef PictureOf(CGRect rect, Draw draw)
{
    // At least one pixel each way, rounding up: e.g. 10.2 wide gives 11.
    const std::size_t width = std::size_t(std::max<CGFloat>(1, std::ceil(rect.size.width)));
    const std::size_t height = std::size_t(std::max<CGFloat>(1, std::ceil(rect.size.height)));
    CGContextRef context = CGBitmapContextCreate(nullptr, width, height, 8, width * 4, DeviceRGB(),
        kCGImageAlphaPremultipliedFirst);
    if (!context)
        return nullptr;
    CGContextClearRect(context, CGRectMake(0, 0, CGFloat(width), CGFloat(height)));
    // Flips y and moves the rect's top-left to the bitmap's top: e.g. origin (40, 20) and height
    // 30 maps y=20 to 30, the top row, and y=50 to 0.
    CGContextTranslateCTM(context, -rect.origin.x, CGFloat(height) + rect.origin.y);
    CGContextScaleCTM(context, 1, -1);
    draw(context);
    CGImageRef image = CGBitmapContextCreateImage(context);
    CGContextRelease(context);
    return image;
}

struct RegionHolder {
    RgnHandle region = NewRgn();
    ~RegionHolder() { DisposeRgn(region); }
};

struct ImageHolder {
    CGImageRef image = nullptr;
    ~ImageHolder()
    {
        if (image)
            CGImageRelease(image);
    }
};

struct DragHolder {
    DragRef drag = nullptr;
    ~DragHolder()
    {
        if (drag)
            DisposeDrag(drag);
    }
};

}

// Hits only the icon's drawn pixels when the command has an icon, otherwise the name's text
// centred in the text bounds. On a hit it fills region with the outline in global coordinates. It
// sets image to a retained or newly drawn picture that the caller releases.
bool orbimenuWheelMac::DragContentHit(short hotSpot, short itemIndex, const CGPoint& point, RgnHandle region,
    CGImageRef* image) const
{
    if (itemIndex < 0 || std::size_t(itemIndex) >= mItems.size() || !mItems[std::size_t(itemIndex)].command)
        return false;
    const orbimenuCmd& command = *mItems[std::size_t(itemIndex)].command;
    const Layer* layer = mSkin->GetLayer(hotSpot, nullptr);
    if (!layer)
        return false;
    const ImageToken* icon = command.GetIconImage(orbimenuCmd::kNormalIcon);
    CGRect outline = CGRectZero;
    if (icon) {
        outline = Scale(layer->IconBounds());
        if (!CGRectContainsPoint(outline, point) || !icon->HitTest(point, outline))
            return false;
        if (CGImageRef own = static_cast<CGImageRef>(*icon))
            *image = CGImageRetain(own);
        else
            *image = PictureOf(outline, [&](CGContextRef context) { icon->Draw(context, outline); });
    } else {
        const CGRect box = Scale(layer->TextBounds());
        if (!CGRectContainsPoint(box, point))
            return false;
        const PPx::CFString name = command.ShortName();
        CFStringRef text = name.UseRef(); // a missing name throws 'cfnr'
        HIThemeTextInfo info {};
        GetHIThemeTextInfo(info, control);
        CGFloat width = 0, height = 0;
        HIThemeGetTextDimensions(text, box.size.width, &info, &width, &height, nullptr);
        // Shrinks the box to the measured text, centred: e.g. a 100×20 box with 60×14 text is
        // inset by 20 and 3.
        outline = CGRectInset(box, std::max<CGFloat>(0, (box.size.width - width) / 2),
            std::max<CGFloat>(0, (box.size.height - height) / 2));
        if (!CGRectContainsPoint(outline, point))
            return false;
        *image = PictureOf(outline, [&](CGContextRef context) {
            CGRect where = outline;
            HIThemeDrawTextBox(text, &where, &info, context, kHIThemeOrientationInverted);
        });
    }
    // An empty outline leaves the caller's region unchanged.
    if (!CGRectIsEmpty(outline)) {
        const Point origin = GetGlobalPt(CGPointZero);
        // Rect is top, left, bottom, right; the outline's local offsets are added to the view's
        // global origin.
        const Rect bounds { SInt16(origin.v + SInt16(outline.origin.y)), SInt16(origin.h + SInt16(outline.origin.x)),
            SInt16(origin.v + SInt16(CGRectGetMaxY(outline))), SInt16(origin.h + SInt16(CGRectGetMaxX(outline))) };
        RectRgn(region, &bounds);
    }
    return true;
}

// Returns false when no drag was started, because the press missed the slot's content or setup
// failed. Otherwise it runs the whole drag and removes the source command when the disposition
// ends as remove.
bool orbimenuWheelMac::ContentDrag(short hotSpot, const CGPoint& point)
{
    RegionHolder outline;
    ImageHolder picture;
    const short itemIndex = HotspotIndex(hotSpot);
    if (itemIndex < 0 || !DragContentHit(hotSpot, itemIndex, point, outline.region, &picture.image))
        return false;
    DragHolder made;
    if (NewDrag(&made.drag) != noErr)
        return false;
    const DragRef drag = made.drag;
    short ring = kNone;
    // The ring gives the level whose menu owns the command, and the slot is what removal needs.
    const short slot = mSkin->MenuItemIndex(hotSpot, &ring);
    if (slot < 0 || ring < 0)
        return false;
    const unsigned short level = static_cast<unsigned short>(mSkin->levels[std::size_t(ring)]->level);
    const trl::auto_retained<orbimenuCmd> command = mItems[std::size_t(itemIndex)].command;
    const trl::auto_retained<orbimenuMenu> menu(MenuAt(level));
    DragItemRef item = 1;
    if (!command || !menu || !orbimenu::AddCommandRowFlavors(*command, drag, &item))
        return false;
    ChangeDragBehaviors(drag, 0, kDragBehaviorZoomBackAnimation);
    // Only move and delete are offered, so a drop either moves the command or discards it.
    SetDragAllowableActions(drag, kDragActionMove | kDragActionDelete, true);

    Rect bounds {};
    GetRegionBounds(outline.region, &bounds);
    const Point press = GetGlobalPt(point);
    // Keeps the picture where it was relative to the pointer: e.g. bounds left 100 and press at
    // 130 give -30.
    const HIPoint offset = CGPointMake(bounds.left - press.h, bounds.top - press.v);
    if (picture.image)
        SetDragImageWithCGImage(drag, picture.image, &offset, 0);

    // The handler lives on this stack frame for all of TrackDrag. Its address goes into a
    // sender-only flavour so WheelDragOf can find it, and it is valid only until this method
    // returns.
    DragWithinHandler handler(control, menu.get(), hotSpot, &mRollover);
    const DragWithinHandler* address = &handler;
    AddDragItemFlavor(drag, item, kDragHandlerFlavor, &address, sizeof address, flavorSenderOnly);

    EventRecord record {};
    // Without a convertible current event, a mouse-down record at the press point is made up.
    if (!ConvertEventRefToEventRecord(GetCurrentEvent(), &record)) {
        record = EventRecord {};
        record.what = 1;
        record.where = press;
    }
    TrackDrag(drag, &record, outline.region);

    // The final drop location overrides what the handler decided: the wheel's body keeps the
    // command and the trash removes it.
    StandardDropLocation location = kOutside;
    GetStandardDropLocation(drag, &location);
    if (location == kOnBody)
        handler.SetDisposition(DragWithinHandler::kKeep);
    else if (location == kDragStandardDropLocationTrash)
        handler.SetDisposition(DragWithinHandler::kRemove);
    if (handler.Disposition() == DragWithinHandler::kRemove)
        RemoveDraggedCommand(menu.get(), hotSpot, slot, level, command.get());
    return true;
}

DragWithinHandler::DragWithinHandler(ControlRef control, orbimenuMenu* sourceMenu, short sourceHotspot,
    const short* highlightedHotspot)
    : mControl(control)
    , mSourceHotspot(sourceHotspot)
    , mHighlightedHotspot(highlightedHotspot)
    , mSourceMenu(sourceMenu)
{
    // Walks from the wheel's view up through every superview, installing leave, within and receive
    // handlers on each. Enter is installed only on ancestors, which pass it on to the wheel.
    for (HIViewRef view = control; IsValidControlHandle(view); view = HIViewGetSuperview(view)) {
        const EventTargetRef target = GetControlEventTarget(view);
        PPx::ControlDragLeaveDoer::Install(target);
        AddEventHandlerRef(std::move(PPx::ControlDragLeaveDoer::Handler()));
        PPx::ControlDragWithinDoer::Install(target);
        AddEventHandlerRef(std::move(PPx::ControlDragWithinDoer::Handler()));
        PPx::ControlDragReceiveDoer::Install(target);
        AddEventHandlerRef(std::move(PPx::ControlDragReceiveDoer::Handler()));
        if (view != control) {
            PPx::ControlDragEnterDoer::Install(target);
            AddEventHandlerRef(std::move(PPx::ControlDragEnterDoer::Handler()));
        }
    }
}

DragWithinHandler::~DragWithinHandler() = default;

void DragWithinHandler::AddEventHandlerRef(PPx::SysEventHandler&& handler)
{
    // A new wrapper is made only when the last one holds an installed handler; a wrapper whose
    // handler did not install is reused.
    if (mHandlers.empty() || mHandlers.back()->IsInstalled()) {
        auto* wrapper = new RetainedSysEventHandler;
        mHandlers.emplace_back(wrapper);
    }
    static_cast<PPx::SysEventHandler&>(*mHandlers.back()) = std::move(handler);
}

bool DragWithinHandler::SourceIsNotTarget(orbimenuMenu* targetMenu)
{
    // A pending on-source disposition becomes keep when the target menu is the source menu, else
    // remove.
    if (mDisposition == kOnSource)
        mDisposition = targetMenu == mSourceMenu.get() ? kKeep : kRemove;
    // The drop counts as on the source only when the highlighted slot is the source slot in the
    // same menu.
    const bool onSource = *mHighlightedHotspot == mSourceHotspot && targetMenu == mSourceMenu.get();
    mDroppedOnSource = onSource;
    return !onSource;
}

OSStatus DragWithinHandler::DoControlDragEnter(PPx::SysCarbonEvent& event, ControlRef)
{
    // Every view around the wheel takes the drag, as the wheel itself would.
    event.SendTo(GetControlEventTarget(mControl));
    return noErr;
}

// While the event goes on down the chain, this object's handlers decline it, so passing on cannot
// re-enter them.
OSStatus DragWithinHandler::CallNext(PPx::SysCarbonEvent& event)
{
    mForwarding = true;
    const OSStatus next = event.CallNextHandler();
    mForwarding = false;
    return next;
}

OSStatus DragWithinHandler::DoControlDragWithin(PPx::SysCarbonEvent& event, ControlRef)
{
    if (mForwarding)
        return eventNotHandledErr;
    // When the next handler refuses the drag, the poof cursor shows that dropping here discards
    // the command.
    if (CallNext(event) != noErr)
        SetThemeCursor(kPoofCursor);
    return noErr;
}

OSStatus DragWithinHandler::DoControlDragReceive(PPx::SysCarbonEvent& event, ControlRef control)
{
    if (mForwarding)
        return eventNotHandledErr;
    // A drop on any other view discards the command with a beep, and the leave handler then plays
    // the poof.
    if (control != mControl) {
        SysBeep(1);
        mDisposition = kRemove;
        mReceived = 1;
        return noErr;
    }
    // Without option, a drop on the source slot is settled later by SourceIsNotTarget, and any
    // other slot means a move. With option, the disposition is left as it was.
    if (!OptionHeld(DragOf(event)))
        mDisposition = *mHighlightedHotspot == mSourceHotspot ? kOnSource : kRemove;
    mDroppedOnSource = false;
    // When the wheel refuses the drop, dropping on the source keeps the command, and anything else
    // discards it.
    if (CallNext(event) != noErr) {
        if (mDroppedOnSource) {
            mDisposition = kKeep;
        } else {
            mDisposition = kRemove;
            mReceived = 1;
        }
    }
    return noErr;
}

OSStatus DragWithinHandler::DoControlDragLeave(PPx::SysCarbonEvent& event, ControlRef control)
{
    if (mForwarding)
        return eventNotHandledErr;
    if (control == mControl)
        CallNext(event);
    // After a receive, the drop location can still keep or remove. A removal plays the poof once
    // at the pointer, with mReceived cleared so it does not repeat.
    if (mReceived) {
        const DragRef drag = DragOf(event);
        StandardDropLocation location = kOutside;
        GetStandardDropLocation(drag, &location);
        if (location == kOnBody)
            mDisposition = kKeep;
        else if (location == kDragStandardDropLocationTrash)
            mDisposition = kRemove;
        if (mDisposition == kRemove) {
            mReceived = 0;
            Point mouse {};
            GetDragMouse(drag, &mouse, nullptr);
            DoPoofAnnimation(mouse);
        }
    }
    SetThemeCursor(kThemeArrowCursor);
    return noErr;
}
