#pragma once
// The base of window behaviours: it ends with its window and may keep a frameless overlay
// window beside it that moves, layers, hides and shows with it.

#include <standin/ppxui.h>

namespace Trelvo {

class WindowAttachment : public PPx::WindowClosedDoer, public PPx::WindowHidingDoer, public PPx::WindowShowingDoer {
public:
    explicit WindowAttachment(WindowRef parent);
    ~WindowAttachment() override;
    WindowAttachment(const WindowAttachment&) = delete;
    WindowAttachment& operator=(const WindowAttachment&) = delete;

    // A new overlay window over `bounds` (global) holding one image view, which is returned.
    HIViewRef CreateOverlayImageView(const Rect& bounds, WindowRef parent, bool show);
    // The window paired with `window` by this attachment, or null.
    WindowRef GetPairedWindow(WindowRef window) const;
    // Tells every 'Clos' handler of the window that the user closed it.
    static void SignalHide(WindowRef window);

protected:
    OSStatus DoWindowClosed(PPx::SysCarbonEvent& event, WindowRef parent) override;
    OSStatus DoWindowHiding(PPx::SysCarbonEvent& event, WindowRef parent) override;
    OSStatus DoWindowShowing(PPx::SysCarbonEvent& event, WindowRef parent) override;

private:
    PropertyTag Tag() const;
};

}
