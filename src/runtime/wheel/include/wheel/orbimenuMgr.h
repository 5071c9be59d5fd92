#pragma once
// The radial-menu manager: closes the background program's wheel (Escape, a click outside it, a
// front-application switch that reaches it, the command 'clos'), keeps the Escape hot key
// registered only while needed, reports the closing of the wheel's window, and answers the
// application-wide commands 'pref', 'pIns', 'ABOU' and 'FBCK'. One per process.

#include "orbimenu/Hudlet.h"

#include <standin/ppxui.h>
#include <standin/ppxui/more_doers.h>

#include <memory>

class orbimenuMgr : public PPx::WindowShownDoer,
                    public PPx::WindowHiddenDoer,
                    public PPx::WindowClosedDoer,
                    public PPx::MouseDownDoer,
                    public PPx::HotKeyPressedDoer,
                    public PPx::AppFrontSwitchedDoer,
                    public PPx::SpecificCommandDoer<'clos'>,
                    public PPx::SpecificCommandDoer<'pIns'>,
                    public PPx::SpecificCommandDoer<'pref'>,
                    public PPx::SpecificMenuCommandDoer<'ABOU'>,
                    public PPx::SpecificMenuCommandDoer<'FBCK'> {
public:
    orbimenuMgr();
    ~orbimenuMgr() override;

    // True when it closed something.
    bool CloseCurrentMenu();
    // Closes the menu, then deletes the current wheel and the About box. The program's shut-down
    // calls it before the process ends: by the time this object is destroyed, the model's
    // caches that the wheel's commands leave are gone.
    void ReleaseWindows();

    // The wheel window's handlers, installed by whoever makes that window.
    void InstallWindowShownAndHidden(EventTargetRef windowTarget);
    void InstallWindowClosed(EventTargetRef windowTarget);
    bool EscapeRegistered() const { return escapeHotKey != nullptr; }

    // The About box, until its window is closed. Made before the manager, so that the manager's
    // destruction still finds it.
    static std::unique_ptr<Trelvo::Hudlet> sAboutBox;

protected:
    OSStatus DoWindowShown(PPx::SysCarbonEvent& event, WindowRef window) override;
    OSStatus DoMouseDown(PPx::SysCarbonEvent& event, HIPoint global, UInt32 modifiers) override;
    OSStatus DoHotKeyPressed(PPx::SysCarbonEvent& event, const EventHotKeyID& id) override;
    OSStatus DoWindowHidden(PPx::SysCarbonEvent& event, WindowRef window) override;
    OSStatus DoWindowClosed(PPx::SysCarbonEvent& event, WindowRef window) override;
    OSStatus DoAppFrontSwitched(PPx::SysCarbonEvent& event) override;
    OSStatus DoSpecificCommand(PPx::SysCarbonEvent& event, PPx::CommandTag<'clos'>) override;
    OSStatus DoSpecificCommand(PPx::SysCarbonEvent& event, PPx::CommandTag<'pref'>) override;
    OSStatus DoSpecificCommand(PPx::SysCarbonEvent& event, PPx::CommandTag<'pIns'>) override;
    OSStatus DoSpecificCommand(PPx::SysCarbonEvent& event, PPx::CommandTag<'FBCK'>) override;
    OSStatus DoSpecificCommand(PPx::SysCarbonEvent& event, PPx::CommandTag<'ABOU'>) override;

private:
    void UnregisterEscape();

    EventHotKeyRef escapeHotKey = nullptr;
};

// The process's one manager, made when the core is loaded.
extern orbimenuMgr orbimenuWheelMgr;
