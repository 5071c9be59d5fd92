/*
 * Keeps a ring menu wheel's state: a skin of rings holding hot-spot layers, items paired with
 * those layers in order, one retained menu per open level in mMenus, and each ring's selected
 * layer in mSelection. LoadMenu gives a level's items their commands. OpenSubmenu raises
 * mOpenLevel and loads a parent's submenu into the next ring. CloseSubmenu undoes one step, hiding
 * a feedback window first if one is shown. HotspotIndex needs mItems sorted by hot spot.
 */
#include "wheel/orbimenuWheel.h"

#include <algorithm>

orbimenuWheel::orbimenuWheel() = default;

orbimenuWheel::~orbimenuWheel()
{
    // Each call drops one level, or only the feedback window when one is shown, so the submenus
    // are released before the root menu.
    while (mOpenLevel > 0)
        CloseSubmenu();
    if (!mMenus.empty())
        mMenus[0].reset();
    for (MenuItem& item : mItems)
        item.command.reset();
    mFeedbackWindow.reset();
    mPalette.reset();
    mSkin.reset();
}

CGSize orbimenuWheel::ScaleFactor() const
{
    return CGSizeMake(1.0, 1.0);
}

void orbimenuWheel::LoadMenu(orbimenuMenu* menu, unsigned short level)
{
    // Held here, so a menu nobody holds yet survives the closing below.
    const trl::auto_retained<orbimenuMenu> held(menu);
    // A submenu level with no ring returns before anything changes; level 0 goes on even with no
    // slots, so the skin still loads.
    if (level > 0 && level >= mMenus.size())
        return;
    while (mOpenLevel > level)
        CloseSubmenu();
    if (level > 0) {
        // A feedback window would take the close below, and the open level would pass the rings.
        if (mFeedbackWindow)
            CloseSubmenu();
        // Coming from OpenSubmenu, mOpenLevel already equals level. This close resets that slot,
        // the parent ring's selection and the deeper commands, and the increment restores the
        // level, so the new menu replaces the old one.
        CloseSubmenu();
        ++mOpenLevel;
    }
    // Loading the root starts over: no rollover, no warning window, the menu's skin (an empty
    // FSObject for a null menu), and nothing selected in the level-0 ring.
    if (level == 0) {
        mRollover = kNone;
        mFeedbackWindow.reset();
        PPx::FSObject folder = menu ? menu->SkinFile() : PPx::FSObject();
        LoadSkin(folder);
        if (const short ring = MenuLevelIndex(0); ring >= 0)
            mSelection[std::size_t(ring)] = kNone;
    }
    RequestRedraw();
    if (level >= mMenus.size())
        return;
    // The slot holds the retained menu; a null menu leaves it empty and, at level 0, strips every
    // item's command.
    mMenus[level] = held;
    if (!menu) {
        if (level == 0)
            for (MenuItem& item : mItems)
                item.command.reset();
        return;
    }
    menu->Load();
    UInt16 slot = 0;
    // This ring's items take commands in hot-spot order, so a ring of three hot spots gets slots 0
    // to 2; loading the root also clears every other ring's commands.
    ForEachItem([&](MenuItem& item, int ringLevel) {
        if (ringLevel == level)
            item.command = menu->GetCommand(slot++);
        else if (level == 0)
            item.command.reset();
    });
}

void orbimenuWheel::LoadMenu(orbimenuMenu* menu, orbimenuMenuCmds* palette)
{
    // The previous palette lives until the new menu is loaded.
    const trl::auto_retained<orbimenuMenuCmds> previous = mPalette;
    mPalette.reset(palette);
    // The cast picks the level overload, since a bare 0 could also convert to the palette pointer.
    LoadMenu(menu, static_cast<unsigned short>(0));
}

bool orbimenuWheel::OpenSubmenu(short layer)
{
    RequestRedraw();
    const short itemIndex = HotspotIndex(layer);
    if (itemIndex < 0)
        return false;
    const MenuItem& item = mItems[std::size_t(itemIndex)];
    // A dynamic item opens nothing: a warning shows at its hot spot's feedback bounds and the open
    // level stays as it was.
    if (item.command && item.command->IsDynamicItem()) {
        const auto* hotSpot = static_cast<const Hotspot*>(mSkin->GetLayer(layer, nullptr));
        ShowTweakToolWarning(mSkin->feedbackImage.get(), hotSpot->feedbackBounds.origin);
        return false;
    }
    const short slot = mSkin->MenuItemIndex(layer, nullptr);
    // Raised before the lookup, so mOpenLevel is the level the submenu would take; a failure
    // lowers it again.
    ++mOpenLevel;
    const unsigned short parentLevel = mOpenLevel - 1;
    const short parentRing = MenuLevelIndex(parentLevel);
    auto selectInParentRing = [&] {
        if (parentRing >= 0)
            mSelection[std::size_t(parentRing)] = layer;
    };
    orbimenuMenu* parent = MenuAt(parentLevel);
    // Without a parent menu, or a ring to show the submenu in, nothing opens.
    trl::auto_retained<orbimenuMenu> submenu;
    if (parent && mOpenLevel < mMenus.size())
        submenu = parent->GetSubmenu(UInt16(slot),
            InRuntimeMode() ? orbimenu::kSetFolder : orbimenu::kWorkingCopy);
    if (!submenu) {
        --mOpenLevel;
        selectInParentRing();
        return false;
    }
    // Selected after LoadMenu because the close inside it clears the parent ring's selection.
    LoadMenu(submenu.get(), mOpenLevel);
    selectInParentRing();
    return true;
}

void orbimenuWheel::CloseSubmenu()
{
    if (mFeedbackWindow) {
        mFeedbackWindow->Show(false, Trelvo::Hudlet::kNoFade);
        mFeedbackWindow.reset();
        return;
    }
    if (mOpenLevel == 0)
        return;
    const unsigned short level = mOpenLevel;
    const short parentRing = MenuLevelIndex(level - 1);
    const short selected = parentRing >= 0 ? mSelection[std::size_t(parentRing)] : kNone;
    if (orbimenuMenu* shown = MenuAt(level); shown && shown->NumItems() == 0 && selected >= 0) {
        // An empty submenu opened in configuration mode is taken out of its parent slot again.
        const short slot = mSkin->MenuItemIndex(selected, nullptr);
        orbimenuMenu* parent = MenuAt(level - 1);
        if (slot >= 0 && parent)
            parent->ClearSubmenu(UInt16(slot));
    }
    // For example, closing from level 2 leaves mOpenLevel at 1, drops that slot's menu, and strips
    // the commands of items on rings of level 2 or more.
    mOpenLevel = level - 1;
    if (level < mMenus.size())
        mMenus[level].reset();
    if (parentRing >= 0)
        mSelection[std::size_t(parentRing)] = kNone;
    ForEachItem([&](MenuItem& item, int ringLevel) {
        if (ringLevel > int(mOpenLevel))
            item.command.reset();
    });
}

template <class Visit>
void orbimenuWheel::ForEachItem(Visit visit)
{
    // The items are in hot-spot order: one per hot-spot layer, rings in file order.
    std::size_t itemIndex = 0;
    for (std::size_t levelIndex = 0; levelIndex < mSkin->levels.size(); ++levelIndex) {
        const MenuLevel& ring = *mSkin->levels[levelIndex];
        for (std::size_t position = 0; position < ring.layers.size() && itemIndex < mItems.size(); ++position)
            if (ring.layers[position]->IsHotSpot())
                visit(mItems[itemIndex++], ring.level);
    }
}

bool orbimenuWheel::SaveChanges()
{
    bool saved = false;
    for (unsigned level = 0; level <= mOpenLevel; ++level) {
        orbimenuMenu* menu = MenuAt(static_cast<unsigned short>(level));
        if (!menu)
            break;
        // The call comes first so every open menu saves even after one has reported a change; the
        // loop stops at the first level with no menu.
        saved = menu->SaveChanges() || saved;
    }
    return saved;
}

short orbimenuWheel::MenuLevelIndex(unsigned short level) const
{
    if (!mSkin)
        return kNone;
    // Searched from the last ring, so a level shared by two rings gives the later ring.
    for (std::size_t i = mSkin->levels.size(); i-- > 0;)
        if (mSkin->levels[i]->level == int(level))
            return short(i);
    return kNone;
}

short orbimenuWheel::HotspotIndex(short layer) const
{
    if (layer < 0)
        return kNone;
    const auto found = std::lower_bound(mItems.begin(), mItems.end(), layer,
        [](const MenuItem& item, short wanted) { return item.hotSpot < wanted; });
    if (found == mItems.end() || found->hotSpot != layer)
        return kNone;
    return short(found - mItems.begin());
}

bool orbimenuWheel::HasSubmenu(short layer) const
{
    if (HotspotIndex(layer) < 0)
        return false;
    short levelIndex = kNone;
    const short slot = mSkin->MenuItemIndex(layer, &levelIndex);
    if (slot < 0)
        return false;
    orbimenuMenu* menu = MenuAt(static_cast<unsigned short>(mSkin->levels[std::size_t(levelIndex)]->level));
    return menu && menu->HasSubmenu(UInt16(slot));
}

CGRect orbimenuWheel::Scale(CGRect rect) const
{
    const CGSize factor = ScaleFactor();
    rect.origin.x *= factor.width;
    rect.size.width *= factor.width;
    rect.origin.y *= factor.height;
    rect.size.height *= factor.height;
    return rect;
}
