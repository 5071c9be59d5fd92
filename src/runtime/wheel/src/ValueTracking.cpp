#include "HudletMac.h"
#include "orbimenu/DynamicRelay.h"
#include "wheel/orbimenuWheelMac.h"

#include <standin/ppxui/specific_event_doer.h>

namespace {

// Fades the wheel out once: on the target's initial value, or at once when that has not come
// while the command started. The owner slot is where it lives; acting empties it.
class AutoFader : public PPx::SpecificEventDoer {
public:
    AutoFader(WindowRef inWindow, std::unique_ptr<AutoFader>& owner)
        : SpecificEventDoer(kEventClassInitialValue, kEventInitialValue), window(inWindow), mOwner(owner)
    {
    }

    void Install(EventTargetRef target)
    {
        SpecificEventDoer::Install(target);
        handler = std::move(Handler());
    }

    OSStatus DoEvent(PPx::SysCarbonEvent&) override
    {
        const std::unique_ptr<AutoFader> self = std::move(mOwner);
        if (IsValidWindowPtr(window))
            TransitionWindow(window, kWindowFadeTransitionEffect, kWindowHideTransitionAction, nullptr);
        // The value relay takes the value from the same event.
        return eventNotHandledErr;
    }

private:
    WindowRef window;
    PPx::SysEventHandler handler;
    std::unique_ptr<AutoFader>& mOwner;
};

}

void orbimenuWheelMac::DoDynamicItemTracking(short hotSpot, orbimenuCmd* command)
{
    if (!mSkin || !command)
        return;
    const auto* spot = dynamic_cast<const Hotspot*>(mSkin->GetLayer(hotSpot, nullptr));
    if (!spot)
        return;
    const trl::auto_retained<orbimenuMenu> menu(MenuAt(0));

    std::unique_ptr<AutoFader> fader;
    fader = std::make_unique<AutoFader>(Window(), fader);
    fader->Install(GetApplicationEventTarget());

    const Point where = GetGlobalPt(spot->feedbackBounds.origin);
    CGImageRef picture = mSkin->feedbackImage ? static_cast<CGImageRef>(*mSkin->feedbackImage) : nullptr;
    SetFeedbackWindow(std::make_unique<Trelvo::HudletMac>(where, picture, true));
    // The whole value panel (attribute, slider, arrows, value), as the framework's own value window
    // shows it: a panel without its slider left the value cut off and nothing to drag.
    mFeedbackWindow->SetDisplayState(Trelvo::Hudlet::kSticky);

    static const MenuXML::c_TargetAppType kNoTarget;
    command->DoAction(menu ? menu->TargetApp() : kNoTarget, mFeedbackWindow.get());

    if (fader) {
        PPx::SysCarbonEvent empty(kEventClassInitialValue, kEventInitialValue);
        fader->DoEvent(empty);
    }
}
