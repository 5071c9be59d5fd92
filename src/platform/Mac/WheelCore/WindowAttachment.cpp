/*
 * Pairs a parent window with an overlay window through properties on both, keyed by a tag made
 * from this object's address. Creating the overlay fills it with a scale-to-fit image view. It
 * also puts both windows in one group that moves, layers, activates and collapses together, and
 * installs hide and show handlers that mirror the parent's visibility onto the overlay. When the
 * parent closes, the overlay and its group are disposed and the attachment deletes itself. It must
 * therefore be heap-allocated and never deleted elsewhere.
 */
#include "WindowAttachment.h"

#include "HudletSupport.h"

#include <QvxWindowUtils.h>

#include <cstdint>

namespace Trelvo {

namespace {

constexpr PropertyCreator kAttachmentCreator = 'awin';

}

WindowAttachment::WindowAttachment(WindowRef parent) { WindowClosedDoer::Install(GetWindowEventTarget(parent)); }

WindowAttachment::~WindowAttachment() = default;

// Each attachment gets its own tag, so several attachments on one window keep separate pairings.
PropertyTag WindowAttachment::Tag() const { return PropertyTag(reinterpret_cast<std::uintptr_t>(this)); }

HIViewRef WindowAttachment::CreateOverlayImageView(const Rect& bounds, WindowRef parent, bool show)
{
    // Floating is kept when the parent's class cannot be read.
    WindowClass parentClass = kFloatingWindowClass;
    GetWindowClass(parent, &parentClass);
    WindowRef overlay
        = qvx::CreateOverlayWindow(kWindowStandardHandlerAttribute | kWindowCompositingAttribute, bounds, parentClass);
    PPx::ThrowIfNilCF(overlay);
    WindowHidingDoer::Install(GetWindowEventTarget(parent));
    WindowShowingDoer::Install(GetWindowEventTarget(parent));
    // Clears the hide-on-full-screen attribute of the overlay.
    ChangeWindowAttributes(overlay, 0, kWindowHideOnFullScreenAttribute);
    // Each window stores the other, so GetPairedWindow works from either side.
    SetWindowProperty(parent, kAttachmentCreator, Tag(), sizeof overlay, &overlay);
    SetWindowProperty(overlay, kAttachmentCreator, Tag(), sizeof parent, &parent);

    HIViewRef imageView = nullptr;
    HIImageViewCreate(nullptr, &imageView);
    HIViewRef root = HIViewGetRoot(overlay);
    HIViewAddSubview(root, imageView);
    HIRect frame {};
    HIViewGetFrame(root, &frame);
    frame.origin = CGPointMake(0, 0);
    HIViewSetFrame(imageView, &frame);
    HIViewSetVisible(imageView, true);
    HIImageViewSetScaleToFit(imageView, true);
    CFRelease(imageView); // the overlay's tree holds it

    WindowGroupRef group = nullptr;
    CreateWindowGroup(kWindowsTogether, &group);
    // The new group sits inside the parent's former group, so the parent keeps its place in the
    // layering.
    SetWindowGroupParent(group, GetWindowGroup(parent));
    SetWindowGroup(parent, group);
    SetWindowGroup(overlay, group); // released when the overlay goes

    // A newly shown overlay matches the parent's current visibility.
    if (show)
        ShowHide(overlay, IsWindowVisible(parent));
    return imageView;
}

WindowRef WindowAttachment::GetPairedWindow(WindowRef window) const
{
    WindowRef paired = nullptr;
    // A window that was never paired under this tag gives null.
    if (GetWindowProperty(window, kAttachmentCreator, Tag(), sizeof paired, nullptr, &paired) != noErr)
        return nullptr;
    return paired;
}

void WindowAttachment::SignalHide(WindowRef window)
{
    // The command goes to every handler on the target, so each installed 'Clos' doer, such as
    // LevercastGraphic's, can hide its overlay.
    PPx::EventUtils::SendCommandID('Clos', GetWindowEventTarget(window), kEventTargetSendToAllHandlers);
}

OSStatus WindowAttachment::DoWindowClosed(PPx::SysCarbonEvent&, WindowRef parent)
{
    if (WindowRef overlay = GetPairedWindow(parent)) {
        WindowGroupRef group = GetWindowGroup(overlay);
        DisposeWindow(overlay);
        if (group)
            ReleaseWindowGroup(group);
    }
    // The attachment frees itself here, so nothing may use it after the close event.
    delete this;
    return eventNotHandledErr;
}

OSStatus WindowAttachment::DoWindowHiding(PPx::SysCarbonEvent&, WindowRef parent)
{
    if (WindowRef overlay = GetPairedWindow(parent))
        HideWindow(overlay);
    return eventNotHandledErr;
}

OSStatus WindowAttachment::DoWindowShowing(PPx::SysCarbonEvent& event, WindowRef parent)
{
    // The parent's own showing runs first, then the overlay follows.
    event.CallNextHandler();
    if (WindowRef overlay = GetPairedWindow(parent))
        ShowWindow(overlay);
    return noErr;
}

}
