#pragma once
// A menu the user edits in the working copy of its set: every change marks it dirty until it is
// saved, and a dirty menu writes itself before it goes away.

#include "menus/orbimenuMenu.h"

class orbimenuUserMenu : public virtual orbimenuMenu, public virtual orbimenuUserItem {
public:
    static orbimenuUserMenu* CreateMenu(const PPx::FSObject& file, HotKeys::c_HotKeyType* hotKey);

    orbimenuUserMenu(const PPx::FSObject& file, HotKeys::c_HotKeyType* hotKey) : orbimenuMenu(file, hotKey) {}
    ~orbimenuUserMenu() override;

    void MarkDirty() override { orbimenuUserItem::MarkDirty(); }
    void Load() override { orbimenuMenu::Load(); }
    void Flush() override {}
    void Clear() override { ClearMenu(); }
    PPx::CFString Name() const override { return orbimenuMenu::Name(); }
    // True only when the record was written; a failed write keeps the menu dirty.
    bool SaveChanges() override;
    bool Assign(orbimenuCmd* command, UInt16 slot) override;
    bool Assign(const PPx::CFURL& url, UInt16 slot) override;
    void ClearSubmenu(UInt16 slot) override;
    trl::auto_retained<orbimenuMenu> GetSubmenu(UInt16 slot, orbimenu::WhichDirectory which) override;

    bool SetName(const PPx::CFString& name);
    // A null text throws 'cfnr'.
    bool SetDescription(const PPx::CFString& description);
    // Deletes the menu's file and its submenu files; the menu is never written again.
    void ClearMenu();

private:
    // Takes a slot's recent-items submenu away when the slot gets another command.
    void ForgetRecentItemsSubmenu(UInt16 slot, MenuXML::c_MenuItemType& item);
};
