#pragma once
// The behaviours a feedback window can be given. Each deletes itself when its window closes.

#include "WindowAttachment.h"

#include <CFUtils.h>

namespace Trelvo {

// A close box over the window's top-left corner, shown while the mouse is over the window.
class CloseWidget : public WindowAttachment, public PPx::ControlClickDoer, public PPx::MouseMovedDoer {
public:
    explicit CloseWidget(WindowRef hudlet);
    ~CloseWidget() override;

protected:
    OSStatus DoControlClick(PPx::SysCarbonEvent& event, ControlRef control, HIPoint where, UInt32 modifiers) override;
    OSStatus DoMouseMoved(PPx::SysCarbonEvent& event, HIPoint global, UInt32 modifiers) override;

private:
    HIViewRef mWidgetImageView = nullptr;
    CFUtils::CGImage mImage[2];
    PPx::SysEventHandler mMouseMovedHandler;
};

// Closes the window at any click in it.
class CloseOnClick : public WindowAttachment, public PPx::WindowHandleContentClickDoer {
public:
    explicit CloseOnClick(WindowRef hudlet);

protected:
    OSStatus DoWindowHandleContentClick(PPx::SysCarbonEvent& event, WindowRef window, HIPoint where,
        UInt32 modifiers) override;
};

inline constexpr const char* kLevercastGraphicTimesShownCounter = "levercast counter";

// A hint picture over a value window that fades in after a click on its slider, a limited number
// of times per window title.
class LevercastGraphic : public WindowAttachment,
                         public PPx::Timer,
                         public PPx::ControlClickDoer,
                         public PPx::SpecificCommandDoer<'FBsh'>,
                         public PPx::SpecificCommandDoer<'Clos'> {
public:
    explicit LevercastGraphic(WindowRef hudlet);
    ~LevercastGraphic() override;

    void InstallTriggers();
    WindowRef Overlay() const { return levercastOverlay; }

protected:
    OSStatus DoWindowShowing(PPx::SysCarbonEvent& event, WindowRef window) override;
    void DoTimer() override;
    OSStatus DoControlClick(PPx::SysCarbonEvent& event, ControlRef control, HIPoint where, UInt32 modifiers) override;
    OSStatus DoSpecificCommand(PPx::SysCarbonEvent& event, PPx::CommandTag<'FBsh'>) override;
    OSStatus DoSpecificCommand(PPx::SysCarbonEvent& event, PPx::CommandTag<'Clos'>) override;

private:
    WindowRef levercastOverlay = nullptr;
    PPx::SysEventHandler sliderClick;
};

}
