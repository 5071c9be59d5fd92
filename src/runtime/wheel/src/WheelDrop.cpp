// The wheel as a drop target: which drags it takes, the feedback while one moves over it, the
// spring-opening of submenus and what a drop does to the menus.

#include "WheelDragFlavors.h"
#include "wheel/DragRecieveProxy.h"
#include "wheel/orbimenuWheelMac.h"

#include "QvxUtils.h"
#include "menus/ModelFactories.h"
#include "menus/seams/Utf8Names.h"
#include "menus/orbimenuUserMenu.h"

#include <standin/files.h>

#include <cstdio>
#include <optional>

using namespace wheel_drag;

namespace {

// Seconds the pointer must stay on one slot before the spring-open timer fires.
constexpr EventTimerInterval kSpringOpenDelay = 2.0;
constexpr ThemeSoundKind kReceiveDropSound = 'fdrp';

// Reads the HFS file flavor into a fixed-size buffer and turns it into an FSSpec, then an FSRef;
// any failure returns an empty URL, which the receiver treats as not taken.
PPx::CFURL URLOfFileFlavor(DragRef drag, DragItemRef item)
{
    std::vector<UInt8> bytes(static_cast<std::size_t>(standin::toolkit::kHFSFlavorSize));
    Size size = Size(bytes.size());
    FSSpec spec {};
    FSRef ref {};
    if (GetFlavorData(drag, item, kFileFlavor, bytes.data(), &size, 0) != noErr
        || !standin::toolkit::ReadHFSFlavor(bytes.data(), size, &spec) || FSpMakeFSRef(&spec, &ref) != noErr)
        return PPx::CFURL();
    const PPx::FSObject file(ref);
    // Its URL would name another file: the drop is refused.
    if (!orbimenu::HasUtf8Path(file)) {
        std::fprintf(stderr, "%s: %s is not taken: its name is not UTF-8\n", kOurProductName, file.GetPOSIXPath().c_str());
        return PPx::CFURL();
    }
    return file.GetURL();
}

PPx::CFURL URLOfTextFlavor(DragRef drag, DragItemRef item)
{
    Size size = 0;
    if (GetFlavorDataSize(drag, item, kURLFlavor, &size) != noErr)
        return PPx::CFURL();
    // One byte longer than the flavor and zero-filled, so the text is always terminated; only size
    // bytes go into the URL, read in the system encoding.
    std::vector<UInt8> text(std::size_t(size) + 1, 0);
    if (GetFlavorData(drag, item, kURLFlavor, text.data(), &size, 0) != noErr)
        return PPx::CFURL();
    return PPx::CFURL(CFURLCreateWithBytes(nullptr, text.data(), CFIndex(size), CFStringGetSystemEncoding(), nullptr),
        PPx::retain_No);
}

}

OSStatus orbimenuWheelMac::DoControlDragEnter(PPx::SysCarbonEvent& event, ControlRef)
{
    const DragRef drag = DragOf(event);
    UInt16 items = 0;
    // Drags with more than one item are never marked as acceptable.
    if (CountDragItems(drag, &items) != noErr || items != 1)
        return noErr;
    // Acceptable when the first item offers a URL, a file or a row flavor.
    for (FlavorType type : FlavorsOf(drag, FirstItem(drag)))
        if (type == kURLFlavor || type == kFileFlavor || type == kRowFlavor) {
            event.SetParameter(kEventParamControlWouldAcceptDrop, typeBoolean, Boolean(true));
            break;
        }
    return noErr;
}

OSStatus orbimenuWheelMac::DoControlDragWithin(PPx::SysCarbonEvent& event, ControlRef)
{
    const DragRef drag = DragOf(event);
    // Set when the drag started from a wheel, whose own handler can then take over the feedback.
    const bool wheelDrag = WheelDragOf(drag) != nullptr;
    Point mouse {};
    GetDragMouse(drag, &mouse, nullptr);
    short ring = kNone;
    const short previous = mRollover;
    mRollover = HitTest(GetLocalPt(mouse), &ring);
    // kNone means outside the wheel; leaving a slot cancels any pending spring-open.
    if (ring == kNone) {
        if (previous != kNone)
            SetNextFireTime(kEventDurationForever);
        SetStandardDropLocation(drag, kOutside);
        if (wheelDrag)
            return eventNotHandledErr; // the drag's own handler shows the poof cursor
        SetThemeCursor(kThemeArrowCursor);
        return noErr;
    }
    // A negative ring is the wheel's background: no drop is allowed there.
    if (ring < 0) {
        if (previous != kNone)
            SetNextFireTime(kEventDurationForever);
        SetThemeCursor(kNotAllowedCursor);
        SetStandardDropLocation(drag, kOnBody);
        return noErr;
    }
    const unsigned short level = static_cast<unsigned short>(mSkin->levels[std::size_t(ring)]->level);
    // Only rings that show a user menu take drops; with mRollover at -1 no slot is highlighted,
    // and a drop here is refused because the hotspot is negative.
    if (!dynamic_cast<orbimenuUserMenu*>(MenuAt(level))) {
        mRollover = -1;
        SetThemeCursor(kNotAllowedCursor);
        SetStandardDropLocation(drag, kOnBody);
        return noErr;
    }
    // A wheel drag with Option held shows the copy cursor.
    SetThemeCursor(wheelDrag && OptionHeld(drag) ? kCopyArrowCursor : kThemeArrowCursor);
    // Moving to a new slot redraws and restarts the spring-open delay; staying on the same slot
    // leaves the running timer alone.
    if (mRollover != previous) {
        RequestRedraw();
        SetNextFireTime(kSpringOpenDelay);
    }
    SetStandardDropLocation(drag, kOnSlot);
    return noErr;
}

OSStatus orbimenuWheelMac::DoControlDragLeave(PPx::SysCarbonEvent&, ControlRef)
{
    if (mRollover != kNone) {
        RequestRedraw();
        mRollover = kNone;
    }
    SetNextFireTime(kEventDurationForever);
    SetThemeCursor(kThemeArrowCursor);
    return noErr;
}

OSStatus orbimenuWheelMac::DoControlDragReceive(PPx::SysCarbonEvent& event, ControlRef)
{
    const DragRef drag = DragOf(event);
    const short hotSpot = mRollover;
    short ring = kNone;
    // The drop target is the slot last marked during the drag; slot is the item's index within its
    // ring's menu, or kNone without a hotspot or skin.
    const short slot = hotSpot >= 0 && mSkin ? mSkin->MenuItemIndex(hotSpot, &ring) : kNone;
    if (slot < 0 || ring < 0)
        return eventNotHandledErr;
    const unsigned short level = static_cast<unsigned short>(mSkin->levels[std::size_t(ring)]->level);
    trl::auto_retained<orbimenuMenu> menu(MenuAt(level));
    if (!menu) {
        // The top ring has no upper menu to rebuild it from.
        if (level == 0) {
            SysBeep(1);
            return eventNotHandledErr;
        }
        // The ring lost its menu: the upper menu's submenu at the drop slot's own index.
        if (orbimenuMenu* upper = MenuAt(static_cast<unsigned short>(level - 1)))
            if (trl::auto_retained<orbimenuMenu> submenu = upper->GetSubmenu(UInt16(slot), orbimenu::kWorkingCopy))
                LoadMenu(submenu.get(), level);
        // Read again after LoadMenu; if no submenu was found or loading failed, the drop is
        // refused with a beep.
        menu.reset(MenuAt(level));
        if (!menu) {
            SysBeep(1);
            return eventNotHandledErr;
        }
    }
    const short itemIndex = HotspotIndex(hotSpot);
    // Held before the slot is overwritten, so the replaced command can still be checked for a
    // dynamic item afterwards.
    const trl::auto_retained<orbimenuCmd> old = itemIndex >= 0 ? mItems[std::size_t(itemIndex)].command
                                                               : trl::auto_retained<orbimenuCmd>();
    const DragItemRef item = FirstItem(drag);
    DragWithinHandler* wheelDrag = WheelDragOf(drag);
    bool changed = false;
    // Flavors are tried in the item's order; the first one that changes the menu ends the drop.
    for (FlavorType type : FlavorsOf(drag, item)) {
        if (type == kFileFlavor || type == kURLFlavor) {
            const PPx::CFURL url = type == kFileFlavor ? URLOfFileFlavor(drag, item) : URLOfTextFlavor(drag, item);
            if (url.IsValid() && menu->Assign(url, UInt16(slot))) {
                ShowInSlot(hotSpot, menu->GetCommand(UInt16(slot)).get());
                changed = true;
            }
        } else if (type == kRowFlavor) {
            // A row flavor carries an address, usable only when the drag came from this program.
            if (!FromThisProgram(drag))
                continue;
            const void* row = AddressIn(drag, item, kRowFlavor);
            // A wheel drag whose source is this same menu is refused.
            if (wheelDrag && !wheelDrag->SourceIsNotTarget(menu.get()))
                return eventNotHandledErr;
            orbimenuCmd* command = row ? orbimenu::DraggedRowCommand(row) : nullptr;
            if (!command) {
                SysBeep(1);
                return eventNotHandledErr;
            }
            // A dynamic item dropped on a slot that has a submenu, with a deeper ring to show it
            // and no dynamic item there before, goes through DragRecieveProxy instead of being
            // assigned here.
            if (command->IsDynamicItem() && MenuLevelIndex(static_cast<unsigned short>(level + 1)) >= 0
                && HasSubmenu(hotSpot) && (!old || !old->IsDynamicItem())) {
                std::optional<DragRecieveProxy::Source> source;
                if (wheelDrag && wheelDrag->Disposition() == DragWithinHandler::kRemove) {
                    // The source is emptied by the proxy once the user confirms, never before.
                    short sourceRing = kNone;
                    const short sourceSlot = mSkin->MenuItemIndex(wheelDrag->SourceHotspot(), &sourceRing);
                    if (sourceSlot >= 0 && sourceRing >= 0)
                        source = DragRecieveProxy::Source { trl::auto_retained<orbimenuMenu>(wheelDrag->SourceMenu()),
                            wheelDrag->SourceHotspot(), sourceSlot,
                            static_cast<unsigned short>(mSkin->levels[std::size_t(sourceRing)]->level) };
                    // Kept, so the source's own drag handling does not remove the item; the proxy
                    // does that through the source it is given.
                    wheelDrag->SetDisposition(DragWithinHandler::kKeep);
                }
                // No pointer to the proxy is kept here; the drop counts as handled once it exists.
                new DragRecieveProxy(this, command, menu.get(), hotSpot, slot, std::move(source));
                return noErr;
            }
            if (menu->Assign(command, UInt16(slot))) {
                ShowInSlot(hotSpot, command);
                changed = true;
            }
        }
        if (changed) {
            // When the replaced item was dynamic and its slot is the open selection, the submenu
            // is reopened to show the new contents.
            if (IsSelected(hotSpot) && old && old->IsDynamicItem())
                ReopenSubmenu(hotSpot);
            RequestRedraw();
            PlayThemeSound(kReceiveDropSound);
            // Marks the menus at this level as changed.
            DragRecieveProxy::SetDirtyBits(this, level);
            return noErr;
        }
    }
    // No flavor changed the menu.
    SysBeep(1);
    return eventNotHandledErr;
}

// Shows a command in the slot's displayed item; a hotspot with no item is ignored.
void orbimenuWheelMac::ShowInSlot(short hotSpot, orbimenuCmd* command)
{
    const short itemIndex = HotspotIndex(hotSpot);
    if (itemIndex >= 0)
        mItems[std::size_t(itemIndex)].command.reset(command);
}

// True only when the hotspot is its own ring's current selection.
bool orbimenuWheelMac::IsSelected(short hotSpot) const
{
    short ring = kNone;
    return mSkin && mSkin->MenuItemIndex(hotSpot, &ring) >= 0 && ring >= 0
        && mSelection[std::size_t(ring)] == hotSpot;
}

// Reopens a hotspot's submenu: deeper submenus and any feedback window are closed one at a time
// until none is left, then the submenu is opened and the ring's selection is set back to the
// hotspot.
void orbimenuWheelMac::ReopenSubmenu(short hotSpot)
{
    short ring = kNone;
    if (!mSkin || mSkin->MenuItemIndex(hotSpot, &ring) < 0 || ring < 0)
        return;
    const unsigned short level = static_cast<unsigned short>(mSkin->levels[std::size_t(ring)]->level);
    while (mOpenLevel > level || mFeedbackWindow)
        CloseSubmenu();
    OpenSubmenu(hotSpot);
    mSelection[std::size_t(ring)] = hotSpot;
}

// Clears the dragged item's slot by assigning no command; returns false when there is no source
// menu or the assign fails. The displayed slot is cleared only when the source menu is still the
// one shown at that level.
bool orbimenuWheelMac::RemoveDraggedCommand(orbimenuMenu* sourceMenu, short hotSpot, short slotIndex,
    unsigned short level, const orbimenuCmd* removed)
{
    if (!sourceMenu || !sourceMenu->Assign(static_cast<orbimenuCmd*>(nullptr), UInt16(slotIndex)))
        return false;
    RequestRedraw();
    if (MenuAt(level) == sourceMenu) {
        ShowInSlot(hotSpot, nullptr);
        if (removed && removed->IsDynamicItem() && IsSelected(hotSpot)
            && MenuLevelIndex(static_cast<unsigned short>(level + 1)) >= 0)
            ReopenSubmenu(hotSpot);
    }
    DragRecieveProxy::SetDirtyBits(this, level);
    return true;
}
