/*
 * Tracks the mouse after a press on a wheel slot in run mode until the press resolves, then runs
 * the picked command. Pointer moves change which slot is current, and redraw. A hover time-out on
 * a slot with a submenu opens that submenu. On a slot with a dynamic command it hands control to
 * value tracking instead. After the loop, the current slot's command runs, or a beep sounds when
 * it has none, and the wheel fades and closes. DoStickySubmenuTracking takes over once a submenu
 * is open. It tracks the new ring until release and returns the slot picked there.
 */
#include "wheel/orbimenuMgr.h"
#include "wheel/orbimenuWheelMac.h"

#include <standin/toolkit/mouse_parameters.h>

namespace {

bool IsPointerMove(MouseTrackingResult result)
{
    return result == kMouseTrackingMouseDragged || result == kMouseTrackingMouseMoved;
}

// -1 marks tracking with no time-out. The loop tests for it exactly, and elapsed time is only
// taken off a real hover time.
constexpr double kNoHoverTime = -1.0;
// When the system does not tell its sticky time.
constexpr double kFixedHoverTime = 0.5;

}

void orbimenuWheelMac::DoRuntimeMenuTracking(short layer, short levelIndex)
{
    // levelIndex indexes both the skin's levels and mSelection, so a ring index outside them
    // tracks nothing.
    if (!mSkin || levelIndex < 0 || std::size_t(levelIndex) >= mSkin->levels.size())
        return;
    const unsigned short level = mSkin->levels[std::size_t(levelIndex)]->level;
    mSelection[std::size_t(levelIndex)] = layer;
    const short pressedItem = HotspotIndex(layer);
    // Held for the whole press: opening a submenu replaces the items.
    const trl::auto_retained<orbimenuCmd> pressedCommand
        = pressedItem >= 0 ? mItems[std::size_t(pressedItem)].command : trl::auto_retained<orbimenuCmd>();
    const bool isValueCommand = pressedCommand && pressedCommand->IsDynamicItem();

    double hoverTime = kNoHoverTime;
    // Only slots that can open something get a hover time; every other press waits for mouse
    // events alone. The system sticky time is used when it can be read.
    if (HasSubmenu(layer) || isValueCommand) {
        EventTime sticky = 0.0;
        if (HIMouseTrackingGetParameters(kMouseParamsSticky, &sticky, nullptr) == noErr)
            hoverTime = sticky;
        else
            hoverTime = kFixedHoverTime;
    }

    short current = layer;
    bool resolved = false;
    // Ends on a resolving event, or when the hover time is used up without a time-out result; that
    // second case keeps the slot that is current.
    while (!resolved && (hoverTime > 0.0 || hoverTime == kNoHoverTime)) {
        const EventTime started = GetCurrentEventTime();
        MouseTrackingResult result = 0;
        const CGPoint where = TrackMouseLocation(&result, hoverTime);
        if (IsPointerMove(result)) {
            short hitRing = kNone;
            short hit = HitTest(where, &hitRing);
            // The wheel's other layers (the centre) are no slot: releasing there picks nothing.
            if (hitRing < 0)
                hit = kNone;
            // A hit on another ring still becomes current, so releasing there picks it, but the
            // pressed ring's selection is then cleared.
            if (hit != current) {
                RequestRedraw();
                mRollover = kNone;
                mSelection[std::size_t(levelIndex)] = hitRing == levelIndex ? hit : kNone;
                current = hit;
            }
        } else if (result == kMouseTrackingTimedOut) {
            // The time-out belongs to the pressed slot, wherever the pointer is now.
            if (isValueCommand) {
                // Value tracking now owns the wheel, so it is neither closed nor faded here.
                DoDynamicItemTracking(layer, pressedCommand.get());
                return;
            }
            // A submenu opens only if a ring numbered one past the pressed ring exists, e.g.
            // pressed level 0 needs a level 1 ring; otherwise the current slot is kept.
            if (MenuLevelIndex(static_cast<unsigned short>(level + 1)) >= 0) {
                // Down to the pressed ring's level (and its warning, if any): the submenu opens
                // below the innermost open level.
                while (mOpenLevel > level || mFeedbackWindow)
                    CloseSubmenu();
                OpenSubmenu(layer);
                // The submenu's pick replaces the current slot; kNone when released off the
                // submenu ring, so nothing runs.
                current = DoStickySubmenuTracking(MenuLevelIndex(mOpenLevel), layer);
            }
            resolved = true;
        } else if (result == kMouseTrackingMouseDown || result == kMouseTrackingMouseUp) {
            resolved = true;
        }
        // The clock runs from the press, not from the last move: e.g. 0.5 s sticky time with 0.3 s
        // spent moving leaves 0.2 s.
        if (!resolved && hoverTime != kNoHoverTime)
            hoverTime -= GetCurrentEventTime() - started;
    }

    // A release off every slot runs nothing and leaves the wheel open.
    if (current < 0)
        return;
    const short pickedItem = HotspotIndex(current);
    const trl::auto_retained<orbimenuCmd> picked
        = pickedItem >= 0 ? mItems[std::size_t(pickedItem)].command : trl::auto_retained<orbimenuCmd>();
    if (!picked) {
        SysBeep(1);
    } else {
        // The command is aimed at the level 0 menu's target application, or a default target when
        // there is no such menu.
        const trl::auto_retained<orbimenuMenu> menu(MenuAt(0));
        static const MenuXML::c_TargetAppType kNoTarget;
        picked->DoAction(menu ? menu->TargetApp() : kNoTarget, nullptr);
    }
    TransitionWindow(Window(), kWindowFadeTransitionEffect, kWindowHideTransitionAction, nullptr);
    orbimenuWheelMgr.CloseCurrentMenu();
}

// Waits with no time-out until release. It returns the slot under the pointer on the submenu ring,
// or kNone when the release falls elsewhere or on the parent. The parent stays current while
// hovered, even though it lies off the ring.
short orbimenuWheelMac::DoStickySubmenuTracking(short submenuRing, short parent)
{
    short current = parent;
    short lastHitRing = submenuRing;
    // submenuRing can be negative when no open level was found, so the selection is written only
    // inside mSelection's range.
    auto select = [&](short hotSpot) {
        if (submenuRing >= 0 && std::size_t(submenuRing) < mSelection.size())
            mSelection[std::size_t(submenuRing)] = hotSpot;
    };
    for (;;) {
        MouseTrackingResult result = 0;
        const CGPoint where = TrackMouseLocation(&result, kNoHoverTime);
        if (IsPointerMove(result)) {
            short hit = HitTest(where, &lastHitRing);
            if (lastHitRing != submenuRing && hit != parent)
                hit = kNone;
            if (hit != current) {
                current = hit;
                RequestRedraw();
                select(hit);
            }
        } else if (result == kMouseTrackingMouseDown) {
            // A click while the submenu is open only re-marks the current slot; the loop ends on
            // release alone.
            RequestRedraw();
            select(current);
        } else if (result == kMouseTrackingMouseUp) {
            return lastHitRing == submenuRing && current != parent ? current : kNone;
        }
    }
}
