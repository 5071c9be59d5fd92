/*
 * Shows a hint picture in an overlay window above the hudlet, fading it in when the slider is
 * clicked and out after a hold. The 'FBsh' command arms it through InstallTriggers, which skips
 * arming once the window's stored count is over nine. Arming sets the overlay's alpha to 0, hooks
 * slider clicks and installs a fade timer whose first firing waits for a click. A slider click
 * shows the overlay, starts the timer after a delay and raises the count. DoTimer raises the alpha
 * while the click hook exists, removes the hook at full opacity, holds, then fades out and re-arms
 * at zero. 'Clos' hides the overlay.
 */
#include "Behaviors.h"

#include "HudletSupport.h"

#include <IconUtils.h>
#include <cstdint>

namespace Trelvo {

namespace {

// Arming stops once the stored count of shows passes this number.
constexpr UInt32 kMostTimesArmed = 9;
constexpr EventTimerInterval kFadeStep = 0.1;
constexpr EventTimerInterval kFirstStepDelay = 1.0;
// Seconds the picture stays fully opaque before it starts to fade out.
constexpr EventTimerInterval kHoldTime = 5.0;

}

LevercastGraphic::LevercastGraphic(WindowRef hudlet) : WindowAttachment(hudlet)
{
    Rect structure {};
    GetWindowBounds(hudlet, kWindowStructureRgn, &structure);
    SpecificCommandDoer<'Clos'>::Install(GetWindowEventTarget(hudlet));
    SpecificCommandDoer<'FBsh'>::Install(GetWindowEventTarget(hudlet));
    CFUtils::CGImage picture(LoadPNGImage(CFSTR("levercast"), FeedbackBundle()));

    CGImageRef image = picture.AsConstRef();
    // A missing picture gives a zero size, so the overlay is an empty rectangle.
    const SInt16 width = image ? SInt16(CGImageGetWidth(image)) : 0;
    const SInt16 height = image ? SInt16(CGImageGetHeight(image)) : 0;
    const SInt16 windowWidth = SInt16(structure.right - structure.left);
    const SInt16 dx = SInt16(windowWidth / 2 - width / 2);
    // Example: window width 300 and a 100×40 picture give dx = 100 and dy = −30. The picture is
    // centred and only its lower quarter overlaps the window's top.
    const SInt16 dy = SInt16(-SInt16(height * 0.75));
    const Rect place { SInt16(structure.top + dy), SInt16(structure.left + dx), SInt16(structure.top + dy + height),
        SInt16(structure.left + dx + width) };

    HIViewRef imageView = CreateOverlayImageView(place, hudlet, false);
    // The overlay is kept so GetPairedWindow can reach the hudlet through the property set on both
    // windows.
    levercastOverlay = HIViewGetWindow(imageView);
    HIImageViewSetAlpha(imageView, 0.75);
    HIImageViewSetImage(imageView, image);
}

LevercastGraphic::~LevercastGraphic()
{
    sliderClick.Remove();
    Timer::Remove();
}

void LevercastGraphic::InstallTriggers()
{
    WindowRef hudlet = GetPairedWindow(levercastOverlay);
    UInt32 count = 0;
    {
        // A negative count, or one beyond 32 bits, reads as very large.
        PPx::CFString key(kLevercastGraphicTimesShownCounter);
        PPx::CFString app = GetPrefsFile(hudlet);
        Boolean exists = false;
        const CFIndex stored = CFPreferencesGetAppIntegerValue(key.Get(), app.Get(), &exists);
        // Example: a stored −1, or a value beyond 32 bits, becomes UINT32_MAX, so the hint is
        // never armed.
        count = stored < 0 || stored > CFIndex(UINT32_MAX) ? UINT32_MAX : UInt32(stored);
    }
    if (count > kMostTimesArmed)
        return;
    SetWindowAlpha(levercastOverlay, 0.0);
    HIViewRef slider = FindViewBySignature(hudlet, 'sldr');
    sliderClick.Remove();
    ControlClickDoer::Install(slider ? GetControlEventTarget(slider) : nullptr);
    // The kept handler's installed state later tells DoTimer whether to fade in or out.
    sliderClick = std::move(ControlClickDoer::Handler());
    // An initial delay of forever means nothing fires until a click sets the next fire time. After
    // that the timer repeats every tenth of a second.
    Timer::Install(GetMainEventLoop(), kEventDurationForever, kFadeStep);
}

OSStatus LevercastGraphic::DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'FBsh'>)
{
    try {
        InstallTriggers();
    } catch (const PPx::Exception&) {
        // A window without a slider never shows the hint.
    }
    return eventNotHandledErr;
}

OSStatus LevercastGraphic::DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'Clos'>)
{
    HideWindow(levercastOverlay);
    return eventNotHandledErr;
}

OSStatus LevercastGraphic::DoWindowShowing(PPx::SysCarbonEvent& event, WindowRef)
{
    event.CallNextHandler();
    return noErr;
}

OSStatus LevercastGraphic::DoControlClick(PPx::SysCarbonEvent& event, ControlRef, HIPoint, UInt32)
{
    WindowRef hudlet = GetPairedWindow(levercastOverlay);
    // Clicks count only while armed and while the hudlet is enabled.
    if (Timer::IsInstalled() && HIViewIsEnabled(HIViewGetRoot(hudlet), nullptr)) {
        ShowWindow(levercastOverlay);
        SetNextFireTime(kFirstStepDelay);
        const auto count = ReadPrefsInteger(hudlet, kLevercastGraphicTimesShownCounter);
        // A missing count starts from zero, so the first show stores 1.
        WritePrefsInteger(hudlet, kLevercastGraphicTimesShownCounter, count.value_or(0) + 1);
    }
    event.CallNextHandler();
    return noErr;
}

void LevercastGraphic::DoTimer()
{
    CGFloat alpha = 0;
    GetWindowAlpha(levercastOverlay, &alpha);
    alpha += sliderClick.IsInstalled() ? kFadeStep : -kFadeStep;
    // Steps of a tenth do not add up exactly: snap to the ends.
    if (alpha <= 1e-9) {
        // At zero the fade-out is done, and the hint is re-armed for the next click if the count
        // allows.
        alpha = 0.0;
        Timer::Remove();
        InstallTriggers();
    } else if (alpha >= 1.0 - 1e-9) {
        alpha = 1.0;
        // At full opacity the hook goes, so later steps fade out after the hold.
        sliderClick.Remove();
        SetNextFireTime(kHoldTime);
    }
    SetWindowAlpha(levercastOverlay, alpha);
}

}
