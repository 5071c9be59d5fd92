#pragma once
// The configuration window object the configuration application holds: it owns the view tree of
// the window's content (and through it the pane), keeps the handlers it installed and guards the
// window's close with a save-changes sheet while the window holds unsaved changes.

#include <standin/ppx/retained.h>
#include <standin/ppxui.h>

#include <memory>
#include <vector>

class orbimenuConfigPane;

// One installed Carbon handler, shared through its count; the last release removes it.
class RetainedSysEventHandler : public PPx::Retained, public PPx::SysEventHandler {
public:
    RetainedSysEventHandler() = default;
    // Takes over an installed handler.
    void Adopt(EventHandlerRef handler);
    EventHandlerRef Get() const { return mAdopted; }
    bool HoldsHandler() const { return mAdopted != nullptr; }

protected:
    ~RetainedSysEventHandler() override;

private:
    EventHandlerRef mAdopted = nullptr;
};

class CorvantConfigView : public PPx::WindowCloseDoer {
public:
    CorvantConfigView(HIViewRef contentView, MenuRef hotKeyMenu);
    ~CorvantConfigView() override;

    // Shows the window and brings this process to the front.
    void Activate();
    void AddEventHandlerRef(EventHandlerRef handler);

    PPx::View* GetView() const { return mView.get(); }
    // The pane attached to the view, which owns it.
    orbimenuConfigPane* GetPane() const { return mPane; }
    bool IsAsking() const { return mAsking; }
    void SetAsking(bool asking) { mAsking = asking; }

protected:
    OSStatus DoWindowClose(PPx::SysCarbonEvent& ioEvent, WindowRef inWindow) override;

private:
    static OSStatus CloseHandler(EventHandlerCallRef callRef, EventRef event, void* self);

    UInt32 mAsking = false;
    std::unique_ptr<PPx::View> mView;
    orbimenuConfigPane* mPane = nullptr;
    std::vector<PPx::AutoRetained<RetainedSysEventHandler>> mHandlers;
};
