/*
 * Edits one user menu's record and keeps the file behind it in step with those edits. A setter
 * returns false when nothing would change; otherwise it marks the menu dirty before it touches
 * mRecord. SaveChanges writes the record only while the menu is dirty and has a valid file, and it
 * clears the mark before writing so that a failure can set it again. Each slot names its submenu
 * through the item's submenu id: GetSubmenu can invent a file name for an empty slot, and
 * ClearSubmenu and ClearMenu delete such files. The destructor saves whatever is still dirty.
 */
#include "menus/orbimenuUserMenu.h"

#include "menus/XMLLoadSave.h"
#include "menus/seams/Environment.h"

using orbimenu::CFText;
using orbimenu::WideText;

orbimenuUserMenu::~orbimenuUserMenu()
{
    // Unsaved edits are written when the menu goes away; exceptions are swallowed because one
    // escaping a destructor would end the program.
    if (IsDirty()) {
        try {
            SaveChanges();
        } catch (...) {
            // a destructor reports nothing
        }
    }
}

bool orbimenuUserMenu::SetName(const PPx::CFString& name)
{
    const std::wstring text = WideText(name.Get());
    // An empty name, or one equal to the current name, changes nothing and returns false.
    if (text.empty() || text == WideText(Name().Get()))
        return false;
    MarkDirty();
    // Load runs before mRecord is read, so the new name reaches a record that may not have been
    // loaded yet.
    Load();
    if (mRecord)
        mRecord->set_Name(text);
    // A hot key bound to this menu refers to it by name, so it follows the rename.
    if (mHotKey)
        mHotKey->set_Menu(text);
    return true;
}

bool orbimenuUserMenu::SetDescription(const PPx::CFString& description)
{
    // Wide throws for a null description; an empty one is accepted, unlike an empty name in
    // SetName.
    const std::wstring text = orbimenu::Wide(description);
    if (text == WideText(Description().Get()))
        return false;
    MarkDirty();
    if (mRecord)
        mRecord->set_Description(text);
    return true;
}

void orbimenuUserMenu::ForgetRecentItemsSubmenu(UInt16 slot, MenuXML::c_MenuItemType& item)
{
    trl::auto_retained<orbimenuCmd> current = GetCommand(slot);
    // Only a slot whose current command is a meta submenu loses its submenu id; other submenu ids
    // are left alone.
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
    // A null command empties the slot's item type.
    if (command)
        command->AssignTo(item);
    else
        item->set_MenuItemType(L"");
    return true;
}

bool orbimenuUserMenu::Assign(const PPx::CFURL& url, UInt16 slot)
{
    MenuXML::c_MenuItemType* item = MenuItemInfo(slot);
    if (!item)
        return false;
    MarkDirty();
    ForgetRecentItemsSubmenu(slot, *item);
    // An invalid URL empties the slot's item type instead of storing any text.
    item->set_MenuItemType(url.IsValid() ? WideText(CFURLGetString(url.Get())) : std::wstring());
    return true;
}

void orbimenuUserMenu::ClearSubmenu(UInt16 slot)
{
    MenuXML::c_MenuItemType* item = MenuItemInfo(slot);
    if (!item || !item->isset_SubmenuID())
        return;
    const std::wstring id = item->get_SubmenuID();
    // The recent-applications and recent-documents submenus have no file of their own, so they are
    // left untouched and the menu is not marked dirty.
    if (id == kMRUAppsSubmenu || id == kMRUDocsSubmenu)
        return;
    MarkDirty();
    // Only a plain name inside the working copy is ever deleted.
    if (orbimenu::IsSingleComponentName(id))
        orbimenu::DeleteFile(orbimenu::Child(orbimenu::UserPrefsFolder(MenuSetName(), orbimenu::kWorkingCopy), id));
    item->set_SubmenuID(L"");
    item->unset_SubmenuID();
}

trl::auto_retained<orbimenuMenu> orbimenuUserMenu::GetSubmenu(UInt16 slot, orbimenu::WhichDirectory which)
{
    MenuXML::c_MenuItemType* item = MenuItemInfo(slot);
    if (!item)
        return {};
    std::wstring id;
    // A non-empty stored id always wins; a new id is invented only in the working copy.
    if (item->isset_SubmenuID() && !item->get_SubmenuID().empty()) {
        id = item->get_SubmenuID();
    } else if (which == orbimenu::kWorkingCopy) {
        MarkDirty();
        // The menu's name only tells where the file came from: as much of it is kept as the file's
        // name can hold and still be saved.
        const std::wstring tail = L"-" + std::to_wstring(slot) + L"-" + WideText(orbimenu::Env().UUIDString().Get());
        const PPx::FSObject folder = orbimenu::UserPrefsFolder(MenuSetName(), which);
        // The UTF-8 length of "~" plus the tail is reserved, so only the menu's name is shortened
        // and the whole id still fits as a file name.
        id = L"~" + orbimenu::CutToFit(folder, WideText(Name().Get()), orbimenu::ToUtf8(L"~" + tail).size()) + tail;
        item->set_SubmenuID(id);
    } else {
        return {};
    }
    const PPx::CFString set = MenuSetName();
    // An id that names a meta menu returns that menu before any file is considered.
    if (auto recent = GetMetaMenu(CreateMetaMenu(set, CFText(id))))
        return recent;
    // Any other id becomes a file in the set's folder, but only when it is a single path
    // component.
    if (!orbimenu::IsSingleComponentName(id))
        return {};
    return trl::auto_retained<orbimenuMenu>(CreateMenu(orbimenu::Child(orbimenu::UserPrefsFolder(set, which), id), nullptr));
}

void orbimenuUserMenu::ClearMenu()
{
    orbimenu::DeleteFile(mFile);
    if (mRecord) {
        // Counting down while slot > 0 and passing slot - 1 reaches slot 0 without the unsigned
        // index wrapping around.
        for (std::size_t slot = mRecord->size_MenuItem(); slot > 0; --slot)
            ClearSubmenu(UInt16(slot - 1));
    }
    // ClearSubmenu marks the menu dirty, so the mark is cleared afterwards; the invalid file then
    // stops SaveChanges and the destructor from writing anything.
    ClearDirty();
    mFile.Invalidate();
}

bool orbimenuUserMenu::SaveChanges()
{
    // A menu that is part of another file is never written on its own here.
    if (!IsDirty() || !mRecord || !mFile.IsValid() || !mRecord->is_occurs_ok() || mPartOfFile)
        return false;
    // The mark is cleared first so that the restore below covers both a false result and an
    // exception from SaveXML.
    ClearDirty();
    try {
        if (qvx::SaveXML(mRecord.get(), mFile.GetPOSIXPath()))
            return true;
    } catch (...) {
    }
    MarkDirty();
    return false;
}
