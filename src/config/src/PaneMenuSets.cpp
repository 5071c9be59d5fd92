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

// Each set takes the next item of the pop-up, which holds one reference to it.
class AddMenuItem : public orbimenuConfigPane::AddMenuSetFunctor {
public:
    explicit AddMenuItem(MenuRef menu) : mMenu(menu) {}
    void AddMenuSet(orbimenuMenuSetMac* row) override
    {
        DBx::DataBrowser::Item* item = row;
        item->take_hold();
        InsertMenuItemTextWithCFString(mMenu, row->Name().Get(), mCount, 0, 0);
        ++mCount;
        SetMenuItemRefCon(mMenu, mCount, reinterpret_cast<URefCon>(item));
        SetMenuItemIconHandle(mMenu, mCount, kMenuIconRefType, reinterpret_cast<Handle>(row->Icon()));
    }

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

void orbimenuConfigPane::RemoveMenuSetItem(orbimenuMenuSetMac* set)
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
        return;
    }
}

void orbimenuConfigPane::HandleNotification(DBx::ItemNotificationType<kDataBrowserContainerOpened>,
    DBx::DataBrowser& browser, void*)
{
    AddDBItem functor(browser, this);
    PopulateMenuSets(functor);
}
