/*
 * Draws text and supplies help tags for the wheel control. DrawText draws centred, top-aligned
 * text in the mini system font, cut off at the end. HelpTagCallback hit-tests the mouse, maps the
 * layer to its menu item and offers that command's tooltips. Each tooltip is retained when
 * supplied and released by the later dispose request.
 */
#include "wheel/orbimenuWheelMac.h"

void GetHIThemeTextInfo(HIThemeTextInfo& info, HIViewRef control)
{
    info.version = 0;
    // The text state follows whether the control is active.
    info.state = IsControlActive(control) ? kThemeStateActive : kThemeStateInactive;
    info.fontID = kThemeMiniSystemFont;
    info.horizontalFlushness = kHIThemeTextHorizontalFlushCenter;
    info.verticalFlushness = kHIThemeTextVerticalFlushTop;
    info.options = kHIThemeTextBoxOptionStronglyVertical;
    info.truncationPosition = kHIThemeTextTruncationEnd;
    // Zero means no limit on the lines drawn before truncation.
    info.truncationMaxLines = 0;
    info.truncationHappened = false;
}

void orbimenuWheelMac::DrawText(const CFStringRef& text, CGRect rect, CGContextRef context) const
{
    HIThemeTextInfo info {};
    GetHIThemeTextInfo(info, control);
    HIThemeDrawTextBox(text, &rect, &info, context, kHIThemeOrientationNormal);
}

OSStatus orbimenuWheelMac::HelpTagCallback(ControlRef view, Point globalMouse, HMContentRequest request,
    HMContentProvidedType* outProvided, HMHelpContentPtr ioContent)
{
    // Releases the strings retained when content was supplied.
    if (request == kHMDisposeContent) {
        for (HMHelpContent& content : ioContent->content)
            if (content.contentType == kHMCFStringContent && content.u.tagCFString)
                CFRelease(content.u.tagCFString);
        return noErr;
    }
    if (request != kHMSupplyContent)
        return noErr;
    *outProvided = kHMContentNotProvided;
    auto* wheel = reinterpret_cast<orbimenuWheelMac*>(GetControlReference(view));
    if (!wheel)
        return noErr;
    const short layer = wheel->HitTest(wheel->GetLocalPt(globalMouse), nullptr);
    ioContent->version = kMacHelpVersion;
    // Rect fields run top, left, bottom, right: a one-pixel hot area at the mouse.
    ioContent->absHotRect = Rect { globalMouse.v, globalMouse.h, SInt16(globalMouse.v + 1), SInt16(globalMouse.h + 1) };
    ioContent->tagSide = kHMOutsideTopCenterAligned;
    // Both slots start empty, so a layer with no item, no command or no tooltips shows nothing.
    ioContent->content[0].contentType = kHMNoContent;
    ioContent->content[1].contentType = kHMNoContent;
    const short item = wheel->HotspotIndex(layer);
    if (layer < 0 || item < 0 || std::size_t(item) >= wheel->Items().size())
        return noErr;
    const auto& command = wheel->Items()[std::size_t(item)].command;
    if (!command)
        return noErr;
    // Each content index asks the command for its tooltip; empty ones keep kHMNoContent, and any
    // filled one marks the content as provided.
    for (UInt16 index = kHMMinimumContentIndex; index <= kHMMaximumContentIndex; ++index) {
        const PPx::CFString tooltip = command->Tooltip(index);
        if (tooltip.IsEmpty())
            continue;
        *outProvided = kHMContentProvided;
        ioContent->content[index].contentType = kHMCFStringContent;
        ioContent->content[index].u.tagCFString = static_cast<CFStringRef>(CFRetain(tooltip.Get()));
    }
    return noErr;
}
