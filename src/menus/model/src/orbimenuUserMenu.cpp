#include "menus/orbimenuUserMenu.h"

#include "menus/ModelFactory.h"
#include "menus/XMLLoadSave.h"
#include "menus/seams/Environment.h"

#include <system_error>

using orbimenu::FileRef;
using orbimenu::ItemName;

orbimenuUserMenu* orbimenuUserMenu::CreateMenu(const FileRef& file, HotKeys::c_HotKeyType* hotKey)
{
    return orbimenu::Factory().CreateUserMenu(file, hotKey);
}

orbimenuUserMenu::~orbimenuUserMenu()
{
    if (IsDirty()) {
        try {
            SaveChanges();
        } catch (...) {
            // a destructor reports nothing
        }
    }
}

bool orbimenuUserMenu::SetName(const ItemName& name)
{
    if (name == Name() || name.empty())
        return false;
    MarkDirty();
    Load();
    if (mRecord)
        mRecord->set_Name(name);
    if (mHotKey)
        mHotKey->set_Menu(name);
    return true;
}

bool orbimenuUserMenu::SetDescription(const ItemName& description)
{
    if (description == Description())
        return false;
    MarkDirty();
    if (mRecord)
        mRecord->set_Description(description);
    return true;
}

void orbimenuUserMenu::ForgetRecentItemsSubmenu(UInt16 slot, MenuXML::c_MenuItemType& item)
{
    trl::auto_retained<orbimenuCmd> current = GetCommand(slot);
    if (current && current->IsMetaSubmenu()) {
        item.set_SubmenuID(L"");
        item.unset_SubmenuID();
    }
}

bool orbimenuUserMenu::Assign(orbimenuCmd* command, UInt16 slot)
{
    MenuXML::c_MenuItemType* item = MenuItemInfo(slot);
    if (!item)
        return false;
    MarkDirty();
    ForgetRecentItemsSubmenu(slot, *item);
    if (command)
        command->AssignTo(item);
    else
        item->set_MenuItemType(L"");
    return true;
}

bool orbimenuUserMenu::Assign(const ItemName& url, UInt16 slot)
{
    MenuXML::c_MenuItemType* item = MenuItemInfo(slot);
    if (!item)
        return false;
    MarkDirty();
    ForgetRecentItemsSubmenu(slot, *item);
    item->set_MenuItemType(url);
    return true;
}

void orbimenuUserMenu::ClearSubmenu(UInt16 slot)
{
    MenuXML::c_MenuItemType* item = MenuItemInfo(slot);
    if (!item || !item->isset_SubmenuID())
        return;
    const ItemName id = item->get_SubmenuID();
    if (id == kMRUAppsSubmenu || id == kMRUDocsSubmenu)
        return;
    MarkDirty();
    // Only a plain name inside the working copy is ever deleted.
    if (orbimenu::IsSingleComponentName(id)) {
        FileRef file = orbimenu::UserPrefsFolder(MenuSetName(), orbimenu::kWorkingCopy).Child(id);
        if (file.Exists()) {
            std::error_code ec;
            std::filesystem::remove(file.Path(), ec);
            if (ec)
                throw std::system_error(ec, "FSDeleteObject failed");
        }
    }
    item->set_SubmenuID(L"");
    item->unset_SubmenuID();
}

trl::auto_retained<orbimenuMenu> orbimenuUserMenu::GetSubmenu(UInt16 slot, orbimenu::WhichDirectory which)
{
    MenuXML::c_MenuItemType* item = MenuItemInfo(slot);
    if (!item)
        return {};
    ItemName id;
    if (item->isset_SubmenuID() && !item->get_SubmenuID().empty()) {
        id = item->get_SubmenuID();
    } else if (which == orbimenu::kWorkingCopy) {
        MarkDirty();
        id = L"~" + Name() + L"-" + std::to_wstring(slot) + L"-" + orbimenu::Env().UUIDString();
        item->set_SubmenuID(id);
    } else {
        return {};
    }
    if (auto recent = GetMetaMenu(CreateMetaMenu(MenuSetName(), id)))
        return recent;
    if (!orbimenu::IsSingleComponentName(id))
        return {};
    return trl::auto_retained<orbimenuMenu>(
        CreateMenu(orbimenu::UserPrefsFolder(MenuSetName(), which).Child(id), nullptr));
}

void orbimenuUserMenu::ClearMenu()
{
    if (mFile.Exists()) {
        std::error_code ec;
        std::filesystem::remove(mFile.Path(), ec);
        if (ec)
            throw std::system_error(ec, "FSDeleteObject failed");
    }
    if (mRecord) {
        for (std::size_t slot = mRecord->size_MenuItem(); slot > 0; --slot)
            ClearSubmenu(UInt16(slot - 1));
    }
    ClearDirty();
    mFile.Invalidate();
}

bool orbimenuUserMenu::SaveChanges()
{
    if (!IsDirty() || !mRecord || !mFile.IsValid() || !mRecord->is_occurs_ok())
        return false;
    ClearDirty();
    try {
        if (qvx::SaveXML(mRecord.get(), mFile.PathText()))
            return true;
    } catch (...) {
    }
    MarkDirty();
    return false;
}
