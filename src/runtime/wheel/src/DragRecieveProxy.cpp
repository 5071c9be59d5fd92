/*
 * Asks, with a sheet on the wheel's window, whether a dropped command may go into a menu slot, and
 * carries out the answer. The proxy installs handlers for the OK, Cancel and other commands on the
 * window's event target and owns the sheet. Each of the three handlers deletes the proxy. On OK it
 * assigns the command and marks menus and window changed. It refreshes the preview only when the
 * preview still shows that menu, and empties the slot a wheel drag came from.
 */
#include "wheel/DragRecieveProxy.h"

#include "QvxMacUtils.h"
#include "wheel/orbimenuWheelMac.h"

namespace {

// Falls back to the key itself when the bundle has no translation; retain_No adopts the copied
// string.
PPx::CFString CoreText(CFStringRef key)
{
    return PPx::CFString(CFBundleCopyLocalizedString(qvx::GetBundle().Get(), key, key, nullptr), PPx::retain_No);
}

// The sheet's buttons reach the window's target as the framework's command events.
class ForwardingSheet : public PPx::SheetAlert {
public:
    using PPx::SheetAlert::SheetAlert;
    void Show(WindowRef parent, EventTargetRef target)
    {
        mTarget = target;
        PPx::SheetAlert::Show(parent, target, 0, 0, 0);
    }

protected:
    OSStatus DoCommandProcess(PPx::SysCarbonEvent& event, HICommand& command, UInt32 modifiers) override
    {
        // Commands the base sheet did not handle are passed on untouched.
        const OSStatus handled = PPx::SheetAlert::DoCommandProcess(event, command, modifiers);
        if (handled != noErr)
            return handled;
        Close();
        // The command may delete this sheet with its proxy: nothing of it is touched afterwards.
        const EventTargetRef target = mTarget;
        PPx::EventUtils::SendCommandID(command.commandID, target);
        return noErr;
    }

private:
    EventTargetRef mTarget = nullptr;
};

}

// Keeps the control as well as the wheel, so LiveWheel can tell later whether the wheel still
// exists.
DragRecieveProxy::DragRecieveProxy(orbimenuWheelMac* inWheel, orbimenuCmd* inCommand, orbimenuMenu* inMenu,
    short inHotSpot, short inSlotIndex, std::optional<Source> inSource)
    : wheel(inWheel)
    , control(inWheel->Control())
    , command(inCommand)
    , menu(inMenu)
    , hotSpot(inHotSpot)
    , slotIndex(inSlotIndex)
    , source(std::move(inSource))
{
    AlertStdCFStringAlertParamRec params {};
    GetStandardAlertDefaultParams(&params, kStdCFStringAlertVersionOne);
    params.defaultText = kAlertDefaultOKText;
    params.cancelText = kAlertDefaultCancelText;
    // Only the OK and Cancel buttons are shown.
    params.otherText = nullptr;
    const PPx::CFString message = CoreText(CFSTR("DynamicItemWarning"));
    const PPx::CFString explanation = CoreText(CFSTR("DynamicItemExplanation"));
    auto alert = std::make_unique<ForwardingSheet>(kAlertNoteAlert, message.Get(), explanation.Get(), &params);
    const WindowRef window = wheel->Window();
    const EventTargetRef target = GetWindowEventTarget(window);
    // The handlers go on the window's target, where the sheet forwards its button commands.
    PPx::SpecificCommandDoer<'ok  '>::Install(target);
    PPx::SpecificCommandDoer<'not!'>::Install(target);
    PPx::SpecificCommandDoer<'othr'>::Install(target);
    alert->Show(window, target);
    sheet = std::move(alert);
}

DragRecieveProxy::~DragRecieveProxy() = default;

orbimenuWheelMac* DragRecieveProxy::LiveWheel() const
{
    // The wheel clears the control's reference when it goes.
    if (!control || !IsValidControlHandle(control)
        || reinterpret_cast<orbimenuWheelMac*>(GetControlReference(control)) != wheel)
        return nullptr;
    return wheel;
}

// Marks the menu at the given level and every level below it down to 1: level 3 marks 3, 2 and 1,
// and level 0 marks none.
void DragRecieveProxy::SetDirtyBits(orbimenuWheelMac* wheel, unsigned short level)
{
    for (unsigned short shown = level; shown >= 1; --shown)
        if (orbimenuMenu* changed = wheel->MenuAt(shown))
            changed->MarkDirty();
    SetWindowModified(wheel->Window(), true);
}

OSStatus DragRecieveProxy::DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'ok  '>)
{
    // The proxy is deleted on every return from here.
    const std::unique_ptr<DragRecieveProxy> self(this);
    orbimenuWheelMac* target = LiveWheel();
    if (!target || !menu->Assign(command.get(), UInt16(slotIndex)))
        return noErr;
    menu->MarkDirty();
    SetWindowModified(target->Window(), true);
    // The preview may show another menu at that level by now: its slot is left alone.
    short ring = -2;
    if (const SkinData* skin = target->Skin(); skin && skin->MenuItemIndex(hotSpot, &ring) >= 0 && ring >= 0) {
        const auto level = static_cast<unsigned short>(skin->levels[std::size_t(ring)]->level);
        if (target->MenuAt(level) == menu.get()) {
            target->RequestRedraw();
            target->ShowInSlot(hotSpot, command.get());
            SetDirtyBits(target, level);
            // The ring below a selected slot is rebuilt from what the slot holds now.
            if (target->IsSelected(hotSpot))
                target->ReopenSubmenu(hotSpot);
        }
    }
    // Only a drag out of a wheel slot has a source slot to empty.
    if (source)
        target->RemoveDraggedCommand(source->menu.get(), source->hotSpot, source->slotIndex, source->level,
            command.get());
    return noErr;
}

OSStatus DragRecieveProxy::DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'othr'>)
{
    delete this;
    return noErr;
}

OSStatus DragRecieveProxy::DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'not!'>)
{
    delete this;
    return noErr;
}
