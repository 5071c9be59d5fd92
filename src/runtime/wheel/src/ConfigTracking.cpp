// A press on a slot of the configuration window's preview: selects it and opens its submenu in
// the ring below, follows the mouse across the slots, or drags the slot's command away.

#include "wheel/orbimenuWheelMac.h"

#include "menus/orbimenuUserMenu.h"

namespace {

constexpr short kNoRing = -2;

}

// Follows a press on a preview slot until the button goes up, leaving the selections, the open
// level and the rollover on the last slot the mouse reached. In a skin with no ring for the next
// level, for example level 1 with no level 2, opening fails and the slot ends unselected.
void orbimenuWheelMac::DoConfigMenuTracking(const CGPoint& point, short layer, short levelIndex)
{
    if (!mSkin || levelIndex < 0 || std::size_t(levelIndex) >= mSelection.size())
        return;
    short& selection = mSelection[std::size_t(levelIndex)];
    const short previous = selection;
    selection = layer;
    const unsigned short level = static_cast<unsigned short>(mSkin->levels[std::size_t(levelIndex)]->level);
    // Closes the feedback window first, then submenus one by one, until nothing above level
    // `shown` is open.
    auto closeDownTo = [this](unsigned short shown) {
        while (mOpenLevel > shown || mFeedbackWindow)
            CloseSubmenu();
    };

    // Only a user menu gives up its commands by dragging, and only when the mouse moved before the
    // button was released.
    if (WaitMouseMoved(GetGlobalPt(point)) && dynamic_cast<orbimenuUserMenu*>(MenuAt(level))) {
        if (ContentDrag(layer, point)) {
            // A drag from a slot without a submenu gives the ring back its former selection.
            if (!HasSubmenu(layer))
                mSelection[std::size_t(levelIndex)] = previous;
            RequestRedraw();
            return;
        }
    }

    // A second press on the already selected slot closes its submenu and clears the selection.
    if (previous == layer) {
        closeDownTo(level);
        RequestRedraw();
        mSelection[std::size_t(levelIndex)] = kNone;
        RequestRedraw();
        return;
    }

    bool openingFailed = false;
    unsigned short nextLevel = static_cast<unsigned short>(level + 1);
    // No ring exists for the next level, so nothing can open below this one.
    if (MenuLevelIndex(nextLevel) < 0) {
        openingFailed = true;
    } else {
        // Closing acts on the submenu of the selected slot.
        mSelection[std::size_t(levelIndex)] = previous;
        closeDownTo(level);
        RequestRedraw();
        mSelection[std::size_t(levelIndex)] = layer;
        // Opens only when a ring exists one past the level left open after closing.
        if (MenuLevelIndex(static_cast<unsigned short>(mOpenLevel + 1)) >= 0)
            openingFailed = !OpenSubmenu(layer);
    }

    short currentHotSpot = layer;
    short currentRing = levelIndex;
    for (;;) {
        MouseTrackingResult result = 0;
        const CGPoint where = TrackMouseLocation(&result, kEventDurationForever);
        if (result == kMouseTrackingMouseUp)
            break;
        if (result != kMouseTrackingMouseDragged && result != kMouseTrackingMouseMoved)
            continue;
        short ring = kNoRing;
        const short hotSpot = HitTest(where, &ring);
        // Moves within the same slot change nothing.
        if (hotSpot == currentHotSpot)
            continue;
        RequestRedraw();
        unsigned short shownLevel = mOpenLevel;
        if (ring >= 0) {
            if (currentRing >= 0)
                mSelection[std::size_t(currentRing)] = kNone;
            mSelection[std::size_t(ring)] = hotSpot;
            mRollover = hotSpot;
            shownLevel = static_cast<unsigned short>(mSkin->levels[std::size_t(ring)]->level);
            nextLevel = static_cast<unsigned short>(shownLevel + 1);
        }
        // The previous hot spot is selected again for the closing, so the submenu closed is the
        // one it opened; the new hot spot is selected after the opening.
        if (MenuLevelIndex(nextLevel) >= 0) {
            if (ring >= 0)
                mSelection[std::size_t(ring)] = currentHotSpot;
            if (ring >= 0)
                closeDownTo(shownLevel);
            else
                CloseSubmenu();
            openingFailed = !OpenSubmenu(hotSpot);
            if (ring >= 0)
                mSelection[std::size_t(ring)] = hotSpot;
        }
        currentHotSpot = hotSpot;
        currentRing = ring;
    }
    // A slot whose submenu could not open is not left selected.
    if (openingFailed && currentRing >= 0)
        mSelection[std::size_t(currentRing)] = kNone;
    mRollover = currentHotSpot;
    RequestRedraw();
}
