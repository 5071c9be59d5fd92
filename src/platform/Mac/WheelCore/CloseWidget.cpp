/*
 * Two attachments that close a hudlet window. CloseWidget puts a close-box image in an overlay
 * window centred on the hudlet's top-left corner. The overlay is fully opaque only while the mouse
 * is over the hudlet or the overlay. A click released inside the box hides both windows with a
 * genie effect. CloseOnClick hides the window on any content click. Both call SignalHide on the
 * hudlet, and CloseWidget switches between its normal image in mImage[0] and its pressed image in
 * mImage[1].
 */
#include "Behaviors.h"

#include "HudletSupport.h"

#include <IconUtils.h>

namespace Trelvo {

namespace {

// True when the point lies within the window's structure bounds, edges included; false for a null
// window or when the bounds cannot be read.
bool Inside(WindowRef window, HIPoint mouse)
{
    Rect r {};
    if (!window || GetWindowBounds(window, kWindowStructureRgn, &r) != noErr)
        return false;
    return r.top <= mouse.y && mouse.y <= r.bottom && r.left <= mouse.x && mouse.x <= r.right;
}

}

CloseWidget::CloseWidget(WindowRef hudlet) : WindowAttachment(hudlet)
{
    mImage[0] = LoadPNGImage(CFSTR("closebox"), FeedbackBundle());
    mImage[1] = LoadPNGImage(CFSTR("closebox_pressed"), FeedbackBundle());

    Rect structure {};
    GetWindowBounds(hudlet, kWindowStructureRgn, &structure);
    CGImageRef normal = mImage[0].AsConstRef();
    // A missing image gives a zero size, so the box collapses to a point at the corner.
    const double w = normal ? double(CGImageGetWidth(normal)) : 0;
    const double h = normal ? double(CGImageGetHeight(normal)) : 0;
    // The box is half the image's size, placed at the hudlet's top-left corner.
    Rect box { structure.top, structure.left, SInt16(structure.top + SInt16(h * 0.5)),
        SInt16(structure.left + SInt16(w * 0.5)) };
    const SInt16 dx = SInt16((box.right - box.left) / 2);
    const SInt16 dy = SInt16((box.bottom - box.top) / 2);
    // Shifting up and left by half the box's own size centres it on the corner: a 30×30 image
    // gives a 15×15 box, dx = dy = 7, so it spans from 7 points before the corner to 8 after.
    box = Rect { SInt16(box.top - dy), SInt16(box.left - dx), SInt16(box.bottom - dy), SInt16(box.right - dx) };

    mWidgetImageView = CreateOverlayImageView(box, hudlet, true);
    // DoControlClick reads the hudlet back from this reference to know which window to hide.
    SetControlReference(mWidgetImageView, reinterpret_cast<SRefCon>(hudlet));
    HIImageViewSetImage(mWidgetImageView, normal);
    // The overlay starts fully transparent until the mouse comes near.
    SetWindowAlpha(HIViewGetWindow(mWidgetImageView), 0.0);
    ControlClickDoer::Install(GetControlEventTarget(mWidgetImageView));
    // Clears the ignores-clicks feature so the image view receives the click that DoControlClick
    // tracks.
    HIViewChangeFeatures(mWidgetImageView, 0, kHIViewFeatureIgnoresClicks);
    // Installed on the dispatcher target so mouse moves anywhere reach DoMouseMoved, not only
    // those over this window; the handler is kept so the destructor can remove it.
    MouseMovedDoer::Install(GetEventDispatcherTarget());
    mMouseMovedHandler = std::move(MouseMovedDoer::Handler());
}

CloseWidget::~CloseWidget() { mMouseMovedHandler.Remove(); }

OSStatus CloseWidget::DoMouseMoved(PPx::SysCarbonEvent&, HIPoint global, UInt32)
{
    WindowRef overlay = HIViewGetWindow(mWidgetImageView);
    const bool over = Inside(GetPairedWindow(overlay), global) || Inside(overlay, global);
    SetWindowAlpha(overlay, over ? 1.0 : 0.0);
    // Not handled, so the move still reaches every other handler.
    return eventNotHandledErr;
}

OSStatus CloseWidget::DoControlClick(PPx::SysCarbonEvent&, ControlRef control, HIPoint, UInt32)
{
    WindowRef overlay = HIViewGetWindow(control);
    Rect structure {};
    GetWindowBounds(overlay, kWindowStructureRgn, &structure);
    // The region is the overlay's whole structure; TrackMouseRegion reports whether the mouse is
    // within it.
    RgnHandle region = NewRgn();
    RectRgn(region, &structure);
    HIImageViewSetImage(control, mImage[1].AsConstRef());
    HIViewSetNeedsDisplay(control, true);
    // Starts as inside because the press began on the control, matching the pressed image just
    // set.
    Boolean inside = true;
    MouseTrackingResult result = kMouseTrackingMouseDown;
    // Loops until the button is released, swapping images only when the mouse crosses the region's
    // edge.
    while (result != kMouseTrackingMouseUp) {
        const Boolean before = inside;
        TrackMouseRegion(nullptr, region, &inside, &result);
        if (inside != before) {
            HIImageViewSetImage(control, mImage[inside ? 1 : 0].AsConstRef());
            HIViewSetNeedsDisplay(control, true);
        }
    }
    // Only a release inside the box closes; a release outside restores the normal image.
    if (inside) {
        Rect target {};
        GetWindowBounds(overlay, kWindowGlobalPortRgn, &target);
        // Insets leave a tiny rectangle at the overlay's centre as the genie target: a width of 15
        // gives insetH = 6, so the target is 3 points wide.
        const SInt16 insetH = SInt16((target.right - target.left) / 2 - 1);
        const SInt16 insetV = SInt16((target.bottom - target.top) / 2 - 1);
        target = Rect { SInt16(target.top + insetV), SInt16(target.left + insetH), SInt16(target.bottom - insetV),
            SInt16(target.right - insetH) };
        WindowRef hudlet = reinterpret_cast<WindowRef>(GetControlReference(control));
        // The hide is signalled before the transitions run.
        SignalHide(hudlet);
        TransitionWindow(hudlet, kWindowGenieTransitionEffect, kWindowHideTransitionAction, &target);
        TransitionWindow(overlay, kWindowGenieTransitionEffect, kWindowHideTransitionAction, &target);
    } else {
        HIImageViewSetImage(control, mImage[0].AsConstRef());
        HIViewSetNeedsDisplay(control, true);
    }
    DisposeRgn(region);
    return noErr;
}

CloseOnClick::CloseOnClick(WindowRef hudlet) : WindowAttachment(hudlet)
{
    // Listens on the hudlet's own window, so only clicks in its content hide it.
    WindowHandleContentClickDoer::Install(GetWindowEventTarget(hudlet));
}

OSStatus CloseOnClick::DoWindowHandleContentClick(PPx::SysCarbonEvent&, WindowRef window, HIPoint, UInt32)
{
    HideWindow(window);
    SignalHide(window);
    return noErr;
}

}
