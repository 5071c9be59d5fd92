#pragma once
// Follows one drag of a wheel slot over the wheel control and every view enclosing it, and decides
// what becomes of the source slot. Lives on the stack of orbimenuWheelMac::ContentDrag for one
// TrackDrag; its address travels in the drag's 'Dw/i' flavour.

#include "menus/orbimenuMenu.h"

#include <standin/ppx/retained.h>
#include <standin/ppxui.h>
#include <standin/ppxui/more_doers.h>

#include <vector>

class DragWithinHandler : public PPx::ControlDragEnterDoer,
                          public PPx::ControlDragWithinDoer,
                          public PPx::ControlDragReceiveDoer,
                          public PPx::ControlDragLeaveDoer {
public:
    enum Disposition : UInt32 { kRemove = 0, kKeep = 1, kOnSource = 2 };

    // One installed handler, shared by holders and removed with the last of them.
    class RetainedSysEventHandler : public PPx::SysEventHandler, public PPx::Retained {
    public:
        RetainedSysEventHandler() = default;
    };

    DragWithinHandler(ControlRef control, orbimenuMenu* sourceMenu, short sourceHotspot, const short* highlightedHotspot);
    ~DragWithinHandler() override;

    void AddEventHandlerRef(PPx::SysEventHandler&& handler);
    // False exactly when the drop is onto the slot the drag came from.
    bool SourceIsNotTarget(orbimenuMenu* targetMenu);

    UInt32 Disposition() const { return mDisposition; }
    void SetDisposition(UInt32 disposition) { mDisposition = disposition; }
    orbimenuMenu* SourceMenu() const { return mSourceMenu.get(); }
    short SourceHotspot() const { return mSourceHotspot; }

protected:
    OSStatus DoControlDragEnter(PPx::SysCarbonEvent& event, ControlRef control) override;
    OSStatus DoControlDragWithin(PPx::SysCarbonEvent& event, ControlRef control) override;
    OSStatus DoControlDragReceive(PPx::SysCarbonEvent& event, ControlRef control) override;
    OSStatus DoControlDragLeave(PPx::SysCarbonEvent& event, ControlRef control) override;

private:
    // Runs the wheel's own handler. Its refusal travels on up through the enclosing views, where
    // this object's handlers are installed too: they let it pass while this runs.
    OSStatus CallNext(PPx::SysCarbonEvent& event);

    bool mForwarding = false;
    UInt32 mReceived = 0;
    ControlRef mControl;
    short mSourceHotspot;
    const short* mHighlightedHotspot;
    trl::auto_retained<orbimenuMenu> mSourceMenu;
    UInt32 mDisposition = kKeep;
    // Set when the wheel refused the drop because it landed on the source slot itself.
    bool mDroppedOnSource = false;
    std::vector<PPx::AutoRetained<RetainedSysEventHandler>> mHandlers;
};
