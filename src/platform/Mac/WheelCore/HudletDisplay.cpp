// Which parts of the window show: the wait indicator, the value panel (with or without the slider
// and arrows, with or without the navigation picture) or the message text.
#include "HudletMac.h"

#include "HudletSupport.h"

#include <IconUtils.h>
#include <PPxUtils.h>

namespace Trelvo {

namespace {

// The views are visited in this order. 'mnav' comes before 'stxt', so the shift worked out when
// the navigation picture appears or goes is applied to the label in the same pass.
constexpr OSType signature[] = { 'mnav', 'stxt', 'upan', 'carr', 'text' };
// kLabel must come last: the slider moves by the distance computed for the label.
constexpr Hudlet::Element slideDown[] = { Hudlet::kArrows, Hudlet::kEditField, Hudlet::kLabel };
constexpr Hudlet::Element slideOver[] = { Hudlet::kEditField, Hudlet::kLabel };

}

void HudletMac::SetDisplayState(DisplayState state)
{
    DisplayState counted = state;
    // The three panel states register hot keys only while the window is shown, and show the slider
    // and arrows except when ephemeral. All three count as kNormal when choosing which panel is
    // visible below.
    if (state == kSticky || state == kEphemeral || state == kZephrinNav) {
        if (IsShown())
            RegisterHotKeys();
        ElementIsVisible(kSlider, state != kEphemeral);
        ElementIsVisible(kArrows, state != kEphemeral);
        counted = kNormal;
    } else {
        // Every other state drops the hot keys.
        UnregisterHotKeys();
    }

    int shift = 0;
    for (OSType sig : signature) {
        HIViewRef view = FindViewBySignature(mWindow, sig);
        if (!view)
            continue;
        HIViewSetNeedsDisplay(view, true);
        switch (sig) {
        case 'mnav': {
            const bool wanted = state == kZephrinNav;
            if (IsLatentlyVisible(view) != wanted) {
                HIRect bounds {};
                HIViewGetBounds(view, &bounds);
                // The shift is the picture's width plus 4, positive when it appears and negative
                // when it goes: a 20-wide picture appearing moves the label 24 right and narrows
                // it by 24.
                shift = (int(bounds.size.width) + 4) * (wanted ? 1 : -1);
                SetVisibility(view, wanted);
            }
            break;
        }
        case 'stxt':
            // Non-zero only when this call changed the picture's visibility, so repeating a state
            // leaves the label alone.
            if (shift != 0) {
                HIRect frame {};
                HIViewGetFrame(view, &frame);
                frame.origin.x += shift;
                frame.size.width -= shift;
                HIViewSetFrame(view, &frame);
            }
            break;
        case 'upan':
            SetVisibility(view, counted == kNormal);
            break;
        case 'carr':
            SetVisibility(view, counted == kWait);
            break;
        case 'text':
            SetVisibility(view, counted == kTextView);
            break;
        }
    }
}

Hudlet::DisplayState HudletMac::GetDisplayState(bool detailed) const
{
    const bool wait = IsLatentlyVisible(FindViewBySignature(mWindow, 'carr'));
    const bool panel = IsLatentlyVisible(FindViewBySignature(mWindow, 'upan'));
    const bool text = IsLatentlyVisible(FindViewBySignature(mWindow, 'text'));
    const bool nav = IsLatentlyVisible(FindViewBySignature(mWindow, 'mnav'));
    const bool slider = IsLatentlyVisible(mViews[kSlider]);
    // The wait indicator wins over everything; without detail every panel state reads as kNormal.
    if (wait)
        return kWait;
    if (!detailed && panel)
        return kNormal;
    if (detailed && panel) {
        // Slider shown with no picture is sticky; slider hidden is ephemeral whatever the picture;
        // both shown is the navigation state.
        if (slider && !nav)
            return kSticky;
        if (!slider)
            return kEphemeral;
        return kZephrinNav;
    }
    if (text)
        return kTextView;
    // No known view visible is reported as kNumDisplayStates.
    return kNumDisplayStates;
}

bool HudletMac::ElementIsVisible(Element element) const
{
    // kAllElements stands for the window itself.
    if (element == kAllElements)
        return IsShown();
    // Indices past mViews give a null view.
    return IsLatentlyVisible((*this)[UInt16(element)]);
}

void HudletMac::ElementIsVisible(Element element, bool visible) const
{
    HIViewRef view = (*this)[UInt16(element)];
    if (!view)
        return;
    // The frames follow the element's own flag, not its panel's: showing it after a wait (panel
    // hidden) must not move the others a second time.
    const bool was = HIViewIsLatentlyVisible(view);
    SetVisibility(view, visible);
    // Frames move only when visibility actually changed, so a repeated call moves nothing.
    if (was == visible)
        return;
    // Showing gives negative distances and hiding positive ones, so one code path serves both
    // ways.
    const CGFloat dir = visible ? -1 : 1;
    HIRect F {};
    HIViewGetFrame(view, &F);
    if (element == kSlider) {
        // F moves once, by the last distance: moving it after every step would make the label's
        // distance drift, and hiding and showing again would not give the frames back.
        CGFloat d = dir * F.size.height;
        for (Element k : slideDown) {
            HIViewRef other = mViews[k];
            if (!other)
                continue;
            HIRect frame {};
            HIViewGetFrame(other, &frame);
            if (k == kLabel) {
                // The label's height changes by the gap from its bottom to the slider's bottom.
                // With a 20-high slider at y 50 and the label's bottom at 40, hiding gives d = 20
                // + 50 − 40 = 30: the label grows to bottom 70 and the slider moves to y 80.
                // Showing again gives d = −(20 + 80 − 70) = −30 and restores both.
                d = dir * (F.size.height + F.origin.y - (frame.origin.y + frame.size.height));
                frame.size.height += d;
            } else {
                // The arrows and edit field move by half the slider's height.
                frame.origin.y += d * 0.5;
            }
            HIViewSetFrame(other, &frame);
        }
        F.origin.y += d;
        HIViewSetFrame(view, &F);
    } else if (element == kArrows) {
        // Hiding the arrows moves the edit field right by their width and widens the label by the
        // same amount.
        const CGFloat d = dir * F.size.width;
        for (Element k : slideOver) {
            if (HIViewRef other = mViews[k]) {
                HIRect frame {};
                HIViewGetFrame(other, &frame);
                if (k == kEditField)
                    frame.origin.x += d;
                else
                    frame.size.width += d;
                HIViewSetFrame(other, &frame);
            }
            F.origin.x += d;
        }
        HIViewSetFrame(view, &F);
    }
}

void HudletMac::SetZephrinNavState(ZephrinNavState state)
{
    // Any other navigation state is ignored.
    if (state != kStatic && state != kDynamic)
        return;
    PPx::CFString name(state == kStatic ? "static" : "dynamic");
    // The copied URL is already owned, so the wrapper takes it without another retain.
    PPx::CFURL url(CFBundleCopyResourceURL(FeedbackBundle(), name.Get(), CFSTR("png"), nullptr), PPx::retain_No);
    // A missing picture resource throws instead of leaving the old picture silently.
    PPx::ThrowIfNilCF(url.Get());
    if (HIViewRef nav = FindViewBySignature(mWindow, 'mnav'))
        SetImageViewImage(nav, url.Get(), false);
}

void HudletMac::SetText(const CFStringRef& text, bool switchToTextView)
{
    if (switchToTextView)
        SetDisplayState(kTextView);
    HIViewRef view = FindViewBySignature(mWindow, 'text');
    if (!view)
        return;
    std::unique_ptr<PPx::View> wrapped = PPxUtils::Registrar::CreatePPxView(view);
    // The text is set only when the wrapped view really is static text.
    if (auto* staticText = dynamic_cast<PPx::StaticText*>(wrapped.get()))
        staticText->SetText(text);
}

}
