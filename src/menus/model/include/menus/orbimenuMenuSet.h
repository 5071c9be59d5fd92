#pragma once
// The menus of one target application while the configuration window edits them: the set's
// hot-key table in its working copy, its command palette, and the names of its menus.

#include "generated/HotKeys.h"
#include "menus/MenuFolders.h"
#include "menus/orbimenuMenuCmds.h"
#include "menus/orbimenuUserMenu.h"

#include <map>
#include <memory>
#include <set>
#include <string>

// Orders menu names, exactly or without regard to case.
struct MenuNameOrder {
    bool ignoreCase = false;
    bool operator()(const PPx::CFString& a, const PPx::CFString& b) const;
};
using MenuNameSet = std::set<PPx::CFString, MenuNameOrder>;

class orbimenuMenuSet : public virtual orbimenuUserItem {
public:
    enum MenuType : std::int32_t { kUserMenu = 0, kDefaultMenu = 1 };

    // Makes a menu of a set: a unique name for an empty one, none for a taken name.
    class MenuCreator {
    public:
        explicit MenuCreator(MenuNameSet* names) : mNames(names) {}
        virtual ~MenuCreator() = default;
        virtual orbimenuMenu* CreateMenu(HotKeys::c_HotKeyType* hotKey, const PPx::FSObject& file) const = 0;
        orbimenuMenu* operator()(const PPx::FSObject& folder, HotKeys::c_HotKeyType* hotKey,
            const PPx::CFString& name) const;

    private:
        MenuNameSet* mNames;
    };
    template <typename T>
    class MenuFactory : public MenuCreator {
    public:
        using MenuCreator::MenuCreator;
        orbimenuMenu* CreateMenu(HotKeys::c_HotKeyType* hotKey, const PPx::FSObject& file) const override
        {
            return T::CreateMenu(file, hotKey);
        }
    };

    using NameSet = std::set<PPx::CFString, orbimenu::CFStringLess>;
    using HotKeysByMenu = std::map<PPx::CFString, HotKeys::c_HotKeyType*, orbimenu::CFStringLess>;
    using AliasesByApp = std::map<PPx::CFString, PPx::CFString, orbimenu::CFStringLess>;

    // Set names and aliases of every menu-set object alive.
    static NameSet& sMenuSetNames();
    // The platform's set object; null when the name is taken by a living set.
    static orbimenuMenuSet* MakeOne(const PPx::CFString& setName, const PPx::CFString& alias);
    // Menu name to hot-key record; of two records for one menu the later one wins.
    static HotKeysByMenu HotKeysTable(HotKeys::c_HotKeys& table);
    // Application name to its alias, from the bundle's "~settings".
    static AliasesByApp AliasTable();

    orbimenuMenuSet(const PPx::CFString& setName, const PPx::CFString& alias);
    ~orbimenuMenuSet() override;
    orbimenuMenuSet(const orbimenuMenuSet&) = delete;
    orbimenuMenuSet& operator=(const orbimenuMenuSet&) = delete;

    void MarkDirty() override { orbimenuUserItem::MarkDirty(); }
    void Load() override;
    void Flush() override;
    PPx::CFString Name() const override { return mAlias; }
    // True when the table was written (or there was nothing to write); false when clean or when
    // the write failed, which keeps the set dirty.
    bool SaveChanges() override;

    PPx::FSObject FileRef(orbimenu::WhichDirectory which) const;
    orbimenuMenu* CreateMenu(const PPx::CFString& name, MenuType type, HotKeys::c_HotKeyType* hotKey);
    // A null name throws 'cfnr'.
    bool Rename(orbimenuUserMenu* menu, const PPx::CFString& newName);
    void SayGoodbyeTo(orbimenuUserMenu* menu);

    const PPx::CFString& SetName() const { return mSetName; }
    HotKeys::c_HotKeys* HotKeyTable() const { return mHotKeys.get(); }
    orbimenuMenuCmds* Palette() const { return mPalette.get(); }
    const MenuNameSet& MenuNames() const { return mMenuNames; }

protected:
    // The platform row may compare menu names without regard to case.
    void UseMenuNameOrder(MenuNameOrder order);
    // A new display name, registered in place of the former one.
    void SetDisplayName(const PPx::CFString& name);
    // Reads the working copy's "~hotkeys" as the set's table: a missing file gives an empty table, a
    // damaged one an empty or partial table that is never saved over the file.
    void ReadHotKeyTable();
    // Lets go of the palette, the hot-key table and the menu names without writing anything.
    void DropLoadedState();

private:
    void ReleasePalette();

    PPx::CFString mAlias;
    PPx::CFString mSetName;
    MenuNameSet mMenuNames;
    std::unique_ptr<HotKeys::c_HotKeys> mHotKeys;
    // The set's table was too large, unreadable or damaged: the set works on an empty or partial
    // one and never saves it over the file.
    bool mHotKeysUnread = false;
    trl::auto_retained<orbimenuMenuCmds> mPalette;
};
