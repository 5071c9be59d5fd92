#pragma once
// One radial menu: a menu file with up to eight slots, each naming a command or a submenu, and
// the menu's hot key. Read-only; editable menus derive from it.

#include "generated/HotKeys.h"
#include "generated/MenuXML.h"
#include "menus/MenuFolders.h"
#include "menus/orbimenuCmd.h"
#include "menus/orbimenuItem.h"

#include <map>
#include <memory>
#include <string>

class orbimenuMenu : public virtual orbimenuItem {
public:
    // Hot-key display text to the menu that owns it; a null menu marks a reserved text.
    using MenuMappings = std::map<PPx::CFString, orbimenuMenu*, orbimenu::CFStringLess>;
    static MenuMappings& sMenuMappings();

    // The platform's menu object (a list row in the configuration window), held by the caller.
    static orbimenuMenu* CreateMenu(const PPx::FSObject& file, HotKeys::c_HotKeyType* hotKey);
    // A recent-items record for the id "MRU Docs" or "MRU Apps", owned by the caller; null otherwise.
    static MenuXML::c_Menu* CreateMetaMenu(const PPx::CFString& setName, const PPx::CFString& id);
    // Wraps a recent-items record (taking it over) into a menu of at most eight items.
    static trl::auto_retained<orbimenuMenu> GetMetaMenu(MenuXML::c_Menu* record);

    orbimenuMenu(const PPx::FSObject& file, HotKeys::c_HotKeyType* hotKey);
    ~orbimenuMenu() override;
    orbimenuMenu(const orbimenuMenu&) = delete;
    orbimenuMenu& operator=(const orbimenuMenu&) = delete;

    void Load() override;
    PPx::CFString Name() const override;
    virtual void Initialize() {}
    virtual bool Assign(orbimenuCmd* command, UInt16 slot);
    virtual bool Assign(const PPx::CFURL& url, UInt16 slot);
    virtual void ClearSubmenu(UInt16) {}
    virtual trl::auto_retained<orbimenuMenu> GetSubmenu(UInt16 slot, orbimenu::WhichDirectory which);

    // The target of the menu's commands; an empty one when the menu could not be read.
    const MenuXML::c_TargetAppType& TargetApp();
    PPx::CFString Description();
    bool HasSkin();
    // Invalid when the menu has no skin or the skin is found nowhere.
    PPx::FSObject SkinFile();
    // Extends the item list up to the slot; null when the menu has no record.
    MenuXML::c_MenuItemType* MenuItemInfo(UInt16 slot);
    // Non-empty items; does not load the menu.
    UInt16 NumItems() const;
    bool HasSubmenu(UInt16 slot);
    trl::auto_retained<orbimenuCmd> GetCommand(UInt16 slot);
    PPx::CFString MenuSetName() const;

    void SetShortcut(HotKeys::c_HotKeyType* hotKey, bool takeRecordText);
    void ClearShortcut();
    // Copies the menu and its submenus into the set's working copy; the new name, or empty (also for
    // a menu read only in part).
    PPx::CFString Duplicate();

    HotKeys::c_HotKeyType* HotKeyRecord() const { return mHotKey; }
    const PPx::CFString& HotKeyText() const { return mHotKeyText; }
    UInt16 PopUpItem() const { return mPopUpItem; }
    const PPx::FSObject& File() const { return mFile; }
    MenuXML::c_Menu* Record() const { return mRecord.get(); }
    // The record holds only part of its file (damaged, or not readable as a whole): saving it
    // would lose the rest, so it is never written over that file.
    bool IsPartOfFile() const { return mPartOfFile; }

    friend void ResetHotKeySequence(orbimenuMenu* menu, PPx::CFString* menuText, const PPx::CFString& newText);

protected:
    HotKeys::c_HotKeyType* mHotKey;
    PPx::FSObject mFile;
    UInt16 mPopUpItem = 0;
    std::unique_ptr<MenuXML::c_Menu> mRecord;
    bool mPartOfFile = false;
    PPx::CFString mHotKeyText;
};

// Replaces a menu's hot-key text and keeps the registry of texts current.
void ResetHotKeySequence(orbimenuMenu* menu, PPx::CFString* menuText, const PPx::CFString& newText);

namespace orbimenu {
// Copies a file over the destination's name in the destination's folder; nothing when the
// source is missing.
void CopyFile(const PPx::FSObject& source, PPx::FSObject& destination);
namespace detail {
// Lets a test decide the recent-items format again.
void ForgetSystemVersion();
}
}
