#pragma once
// The pending confirmation of one drop of a value command onto a slot holding a submenu: shows
// the sheet on the wheel's window and, on OK, puts the command into the slot. Made with new; it
// deletes itself when the sheet is answered.

#include "menus/orbimenuMenu.h"

#include <standin/ppxui.h>

#include <memory>
#include <optional>

class orbimenuWheelMac;

class DragRecieveProxy : public PPx::SpecificCommandDoer<'ok  '>,
                         public PPx::SpecificCommandDoer<'othr'>,
                         public PPx::SpecificCommandDoer<'not!'> {
public:
    // The slot a wheel drag came from: emptied only once the drop is confirmed and done, so that a
    // cancelled sheet leaves the command where it was.
    struct Source {
        trl::auto_retained<orbimenuMenu> menu;
        short hotSpot = -2;
        short slotIndex = -2;
        unsigned short level = 0;
    };

    DragRecieveProxy(orbimenuWheelMac* wheel, orbimenuCmd* command, orbimenuMenu* menu, short hotSpot,
        short slotIndex, std::optional<Source> source = std::nullopt);
    ~DragRecieveProxy() override;

    // Marks the menus of the level and of every level above it down to 1 as changed, and the
    // wheel's window as modified.
    static void SetDirtyBits(orbimenuWheelMac* wheel, unsigned short level);

protected:
    OSStatus DoSpecificCommand(PPx::SysCarbonEvent& event, PPx::CommandTag<'ok  '>) override;
    OSStatus DoSpecificCommand(PPx::SysCarbonEvent& event, PPx::CommandTag<'othr'>) override;
    OSStatus DoSpecificCommand(PPx::SysCarbonEvent& event, PPx::CommandTag<'not!'>) override;

private:
    // The wheel, unless it went away while the sheet was up.
    orbimenuWheelMac* LiveWheel() const;

    std::unique_ptr<PPx::SheetAlert> sheet;
    orbimenuWheelMac* wheel;
    ControlRef control;
    trl::auto_retained<orbimenuCmd> command;
    trl::auto_retained<orbimenuMenu> menu;
    short hotSpot;
    short slotIndex;
    std::optional<Source> source;
};
