// The pane's menu sets: every set folder of the defaults and of the user's settings made a row,
// put into the menu-set pop-up or into a list under the pane.

#include "config/orbimenuConfigPane.h"
#include "config/orbimenuMenuSetMac.h"

#include "FolderEntries.h"

#include <standin/toolkit.h>

#include <algorithm>

namespace {

// A pop-up button's menu (control data).
constexpr OSType kPopupMenuRefTag = 'mhan';

// The set's item after item `after` of the pop-up's menu; the item holds one reference to the set.
void InsertMenuSetItem(MenuRef menu, MenuItemIndex after, orbimenuMenuSetMac* set)
{
    DBx::DataBrowser::Item* row = set;
    row->take_hold();
    InsertMenuItemTextWithCFString(menu, set->Name().Get(), after, 0, 0);
    SetMenuItemRefCon(menu, after + 1, reinterpret_cast<URefCon>(row));
    SetMenuItemIconHandle(menu, after + 1, kMenuIconRefType, reinterpret_cast<Handle>(set->Icon()));
}

// Each set takes the next item of the pop-up.
class AddMenuItem : public orbimenuConfigPane::AddMenuSetFunctor {
public:
    explicit AddMenuItem(MenuRef menu) : mMenu(menu) {}
    void AddMenuSet(orbimenuMenuSetMac* row) override { InsertMenuSetItem(mMenu, mCount++, row); }

private:
    MenuRef mMenu;
    UInt16 mCount = 0;
};

class AddDBItem : public orbimenuConfigPane::AddMenuSetFunctor {
public:
    AddDBItem(DBx::DataBrowser& browser, DBx::DataBrowser::Item* container) : mBrowser(browser), mContainer(container) {}
    void AddMenuSet(orbimenuMenuSetMac* row) override
    {
        DBx::DataBrowser::Item* item = row;
        mBrowser.AddItems(1, &item, mContainer, kDataBrowserItemNoProperty);
    }

private:
    DBx::DataBrowser& mBrowser;
    DBx::DataBrowser::Item* mContainer;
};

// A visible folder not named with a leading "~" is a menu set; links are neither listed nor followed.
void AddMenuSetsIn(const PPx::FSObject& folder, const orbimenuMenuSet::AliasesByApp& aliases,
    orbimenuConfigPane::AddMenuSetFunctor& functor)
{
    ForEachFolderEntry(folder, [&](const FolderEntry& entry) {
        if (!entry.isFolder || entry.isInvisible || entry.isLink || IsBookkeepingName(entry.name))
            return;
        const auto alias = aliases.find(entry.name);
        // The functor's holder is the row's first.
        orbimenuMenuSetMac* row =
            orbimenuMenuSetMac::MakeOne(entry.name, alias == aliases.end() ? PPx::CFString() : alias->second);
        if (row)
            functor.AddMenuSet(row);
    });
}

// Without the bundle's settings file no set has an alias.
orbimenuMenuSet::AliasesByApp Aliases()
{
    try {
        return orbimenuMenuSet::AliasTable();
    } catch (const std::exception&) {
        return {};
    }
}

PPx::FSObject DefaultsRoot()
{
    try {
        return orbimenu::DefaultsFolderRef();
    } catch (const std::exception&) {
        return PPx::FSObject();
    }
}

}

void orbimenuConfigPane::PopulateMenuSets(AddMenuSetFunctor& functor)
{
    const orbimenuMenuSet::AliasesByApp aliases = Aliases();
    AddMenuSetsIn(DefaultsRoot(), aliases, functor);
    AddMenuSetsIn(orbimenu::UserPrefsFolder(), aliases, functor);
}

void orbimenuConfigPane::PopulateMenuSets(PPx::View* popup)
{
    mMenuSetPopup = dynamic_cast<PPx::PopupButton*>(popup);
    if (!mMenuSetPopup)
        return;
    MenuRef menu = nullptr;
    GetControlData(mMenuSetPopup->GetSysView(), 0, kPopupMenuRefTag, sizeof menu, &menu, nullptr);
    if (!menu)
        return;
    AddMenuItem functor(menu);
    PopulateMenuSets(functor);
}

MenuItemIndex orbimenuConfigPane::RemoveMenuSetItem(orbimenuMenuSetMac* set)
{
    MenuRef menu = MenuSetMenu();
    DBx::DataBrowser::Item* row = set;
    for (MenuItemIndex item = menu ? CountMenuItems(menu) : 0; item > 0; --item) {
        URefCon refCon = 0;
        if (GetMenuItemRefCon(menu, item, &refCon) != noErr || refCon != reinterpret_cast<URefCon>(row))
            continue;
        DeleteMenuItem(menu, item);
        SetControl32BitMaximum(mMenuSetPopup->GetSysView(), std::max<SInt32>(CountMenuItems(menu), 1));
        row->give_up_hold();
        return item;
    }
    return 0;
}

void orbimenuConfigPane::RestoreDeletedMenuSets()
{
    std::vector<DeletedMenuSet> deleted;
    deleted.swap(mDeletedMenuSets);
    MenuRef menu = MenuSetMenu();
    if (!menu)
        return;
    // The last deletion is undone first, so that each set takes back the item it held.
    for (auto set = deleted.rbegin(); set != deleted.rend(); ++set) {
        // A set made again under the name since stands for the folder now.
        if (orbimenuMenuSet::sMenuSetNames().count(set->row->SetName()) != 0)
            continue;
        const MenuItemIndex item = std::min<MenuItemIndex>(set->item, CountMenuItems(menu) + 1);
        InsertMenuSetItem(menu, item - 1, set->row.get());
        SetControl32BitMaximum(mMenuSetPopup->GetSysView(), CountMenuItems(menu));
        // The chosen set stays chosen.
        if (const SInt32 chosen = mMenuSetPopup->GetValue(); chosen >= item)
            mMenuSetPopup->SetValue(chosen + 1);
    }
}

void orbimenuConfigPane::HandleNotification(DBx::ItemNotificationType<kDataBrowserContainerOpened>,
    DBx::DataBrowser& browser, void*)
{
    AddDBItem functor(browser, this);
    PopulateMenuSets(functor);
}
