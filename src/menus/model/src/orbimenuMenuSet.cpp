/*
 * Manages a menu set: a folder of menus with one hot-key table, a command palette and the menu
 * names already in use. Its set name and display name are registered in a process-wide name set
 * while it lives. Load fetches the palette and reads the hot-key table from the working copy.
 * Menus are made through MenuCreator, which finds or checks a free file name and claims it.
 * SaveChanges writes the table back, or deletes it when empty. Rename and SayGoodbyeTo keep the
 * name set and table in step.
 */
#include "menus/orbimenuMenuSet.h"

#include "generated/Settings.h"
#include "menus/XMLLoadSave.h"
#include "menus/seams/Environment.h"
#include "menus/seams/Errors.h"

using orbimenu::CFText;
using orbimenu::Child;

// With ignoreCase, "Menu" and "menu" compare equal, so a set ordered this way holds only one of
// them.
bool MenuNameOrder::operator()(const PPx::CFString& a, const PPx::CFString& b) const
{
    if (!ignoreCase)
        return orbimenu::CFStringLess()(a, b);
    return CFStringCompare(a.UseRef(), b.UseRef(), kCFCompareCaseInsensitive) == kCFCompareLessThan;
}

namespace {

Boolean SameIgnoringCase(const void* a, const void* b)
{
    return CFStringCompare(static_cast<CFStringRef>(a), static_cast<CFStringRef>(b), kCFCompareCaseInsensitive)
        == kCFCompareEqualTo;
}

CFHashCode OneBucket(const void*)
{
    // Every string hashes to 0, so each lookup in the CF set is decided by the case-insensitive
    // equal callback. A case-aware hash would put equal names in different buckets.
    return 0;
}

// The taken names, compared as the set compares them, for the environment's unique name; the
// names the folder holds for files kept elsewhere are taken too.
PPx::CFString CreateUniqueName(const MenuNameSet& names, const PPx::FSObject& folder)
{
    CFSetCallBacks callbacks = kCFCopyStringSetCallBacks;
    if (names.key_comp().ignoreCase) {
        callbacks.equal = SameIgnoringCase;
        callbacks.hash = OneBucket;
    }
    SetObject<CFStringRef> taken(&callbacks);
    for (const PPx::CFString& name : names)
        taken.Add(name.UseRef());
    for (const std::wstring& held : orbimenu::HeldNames(folder))
        taken.Add(CFText(held).UseRef());
    return orbimenu::Env().UniqueName(taken);
}

}

orbimenuMenu* orbimenuMenuSet::MenuCreator::operator()(const PPx::FSObject& folder, HotKeys::c_HotKeyType* hotKey,
    const PPx::CFString& name) const
{
    // An empty name asks for a fresh unique name. A taken name, or one that is not a single path
    // component, gives null and creates nothing.
    const PPx::CFString menuName = name.GetLength() == 0 ? CreateUniqueName(*mNames, folder) : name;
    // A menu name becomes a file name in the set's folder.
    if (!orbimenu::IsSingleComponentName(menuName) || mNames->count(menuName) != 0)
        return nullptr;
    // The name is claimed before the menu is made, so it stays taken even if CreateMenu returns
    // null.
    mNames->insert(menuName);
    orbimenuMenu* menu = CreateMenu(hotKey, Child(folder, menuName));
    if (menu)
        menu->Initialize();
    return menu;
}

orbimenuMenuSet::NameSet& orbimenuMenuSet::sMenuSetNames()
{
    static NameSet names;
    return names;
}

// An empty alias makes the set name serve as the display name; both are registered.
orbimenuMenuSet::orbimenuMenuSet(const PPx::CFString& setName, const PPx::CFString& alias)
    : mAlias(alias.GetLength() == 0 ? setName : alias), mSetName(setName)
{
    sMenuSetNames().insert(mSetName);
    sMenuSetNames().insert(mAlias);
}

orbimenuMenuSet::~orbimenuMenuSet()
{
    // Save errors are swallowed here, and the names are unregistered either way.
    if (IsDirty()) {
        try {
            SaveChanges();
        } catch (...) {
            // a destructor reports nothing
        }
    }
    sMenuSetNames().erase(mAlias);
    sMenuSetNames().erase(mSetName);
    ReleasePalette();
}

void orbimenuMenuSet::ReleasePalette()
{
    // A loaded palette and its items hold each other. Another holder keeps it whole; when this set
    // was the last, the palette is flushed, or it would never go.
    if (mPalette && mPalette->use_count() == 1 + mPalette->Items().size())
        mPalette->Flush();
    mPalette.reset();
}

// Forgets everything that was read, so the next Load reads the palette and table again.
void orbimenuMenuSet::DropLoadedState()
{
    ReleasePalette();
    mHotKeys.reset();
    mHotKeysUnread = false;
    mMenuNames.clear();
}

void orbimenuMenuSet::UseMenuNameOrder(MenuNameOrder order)
{
    // The names are rebuilt under the new order. Switching to a case-insensitive order collapses
    // names that differ only in case into one.
    MenuNameSet names(order);
    names.insert(mMenuNames.begin(), mMenuNames.end());
    mMenuNames.swap(names);
}

void orbimenuMenuSet::SetDisplayName(const PPx::CFString& name)
{
    // An empty name is ignored. The old alias is unregistered only when it differs from the set
    // name, so the set name stays registered.
    if (name.GetLength() == 0)
        return;
    if (mAlias != mSetName)
        sMenuSetNames().erase(mAlias);
    mAlias = name;
    sMenuSetNames().insert(mAlias);
}

PPx::FSObject orbimenuMenuSet::FileRef(orbimenu::WhichDirectory which) const
{
    return orbimenu::UserPrefsFolder(mSetName, which);
}

void orbimenuMenuSet::Load()
{
    // The palette is kept once fetched, but the hot-key table is reread on every call.
    if (!mPalette)
        mPalette.reset(orbimenuMenuCmds::GetCmdSet(mSetName));
    ReadHotKeyTable();
}

void orbimenuMenuSet::ReadHotKeyTable()
{
    const PPx::FSObject table = Child(FileRef(orbimenu::kWorkingCopy), orbimenu::kHotKeyFile);
    bool whole = false;
    mHotKeys.reset(qvx::LoadXML<HotKeys::c_HotKeys>(table.GetPOSIXPath(), standin::kMostHotKeysBytes, whole));
    // A missing, unreadable or truncated table sets mHotKeysUnread, which stops SaveChanges from
    // overwriting the file. An empty table stands in so that menus can still append records.
    mHotKeysUnread = !mHotKeys || !whole;
    if (!mHotKeys)
        mHotKeys = std::make_unique<HotKeys::c_HotKeys>();
    if (mHotKeys && !mHotKeys->isset_TargetApp())
        mHotKeys->set_TargetApp(orbimenu::Wide(mSetName));
}

void orbimenuMenuSet::Flush()
{
    if (mPalette)
        mPalette->Flush();
    // A palette holding changes that could not be written stays with the set, so that they are not lost.
    if (mPalette && !mPalette->IsDirty())
        mPalette.reset();
    // The table and names are dropped even when the palette is kept.
    mHotKeys.reset();
    mMenuNames.clear();
}

bool orbimenuMenuSet::SaveChanges()
{
    if (!IsDirty())
        return false;
    // The dirty flag is cleared up front. Without a working-copy folder or a table, the call
    // reports success and writes nothing.
    ClearDirty();
    const PPx::FSObject workingCopy =
        Child(Child(orbimenu::Env().UserPreferences(), mSetName), orbimenu::kTempFolderName);
    if (!workingCopy.IsFolder() || !mHotKeys)
        return true;
    // A table that was not fully read is never written back; the set stays dirty and the call
    // returns false.
    if (mHotKeysUnread) {
        MarkDirty();
        return false;
    }
    const PPx::FSObject table = Child(workingCopy, orbimenu::kHotKeyFile);
    if (mHotKeys->size_HotKey() == 0) {
        // An empty table cannot be written; the stale one must not survive.
        try {
            orbimenu::DeleteFile(table);
            return true;
        } catch (const orbimenu::RuntimeError&) {
        }
    } else if (qvx::SaveXML(mHotKeys.get(), table.GetPOSIXPath())) {
        return true;
    }
    MarkDirty();
    return false;
}

orbimenuMenu* orbimenuMenuSet::CreateMenu(const PPx::CFString& name, MenuType type, HotKeys::c_HotKeyType* hotKey)
{
    // mHotKeys must already be loaded. Without a given record, a new one is appended and used.
    if (!hotKey) {
        mHotKeys->append_HotKey();
        hotKey = &mHotKeys->back_HotKey();
    }
    // Default menus are created in the defaults folder, user menus in the working copy.
    if (type == kDefaultMenu)
        return MenuFactory<orbimenuMenu>(&mMenuNames)(orbimenu::DefaultsFolderRef(mSetName), hotKey, name);
    return MenuFactory<orbimenuUserMenu>(&mMenuNames)(FileRef(orbimenu::kWorkingCopy), hotKey, name);
}

bool orbimenuMenuSet::Rename(orbimenuUserMenu* menu, const PPx::CFString& newName)
{
    return Rename(menu->Name(), newName);
}

bool orbimenuMenuSet::Rename(const PPx::CFString& formerName, const PPx::CFString& newName)
{
    newName.UseRef();
    // A taken name, or one that is more than one path component, is refused. formerName is erased
    // even if it was never in the set.
    if (mMenuNames.count(newName) != 0 || !orbimenu::IsSingleComponentName(newName))
        return false;
    MarkDirty();
    mMenuNames.erase(formerName);
    mMenuNames.insert(newName);
    return true;
}

void orbimenuMenuSet::SayGoodbyeTo(orbimenuUserMenu* menu)
{
    // The hot-key record is matched by address. Only the first match is removed, and the set is
    // marked dirty only then. The menu's name is released either way.
    if (mHotKeys) {
        for (std::size_t i = 0; i < mHotKeys->size_HotKey(); ++i) {
            if (&mHotKeys->get_HotKey(i) == menu->HotKeyRecord()) {
                MarkDirty();
                mHotKeys->delete_HotKey(i);
                break;
            }
        }
    }
    mMenuNames.erase(menu->Name());
}

orbimenuMenuSet::HotKeysByMenu orbimenuMenuSet::HotKeysTable(HotKeys::c_HotKeys& table)
{
    HotKeysByMenu byMenu;
    // The table is walked from its last record to its first. Where the map keeps only the first
    // entry emplaced for a key, a menu named twice keeps the record nearest the table's end.
    for (std::size_t i = table.size_HotKey(); i > 0; --i) {
        HotKeys::c_HotKeyType& record = table.get_HotKey(i - 1);
        byMenu.emplace(CFText(record.get_Menu()), &record);
    }
    return byMenu;
}

orbimenuMenuSet::AliasesByApp orbimenuMenuSet::AliasTable()
{
    AliasesByApp aliases;
    std::unique_ptr<Settings::c_Settings> settings(
        qvx::LoadXML<Settings::c_Settings>(orbimenu::SettingsFileRef().GetPOSIXPath()));
    // A missing or unreadable settings file gives an empty table.
    if (!settings)
        return aliases;
    for (std::size_t i = 0; i < settings->size_ProcessNames(); ++i) {
        const Settings::c_ProcessNamesType& names = settings->get_ProcessNames(i);
        // Each app with at least one alias maps to its last alias; apps without one are left out.
        if (names.size_Alias() > 0)
            aliases.emplace(CFText(names.get_AppName()), CFText(names.get_Alias(names.size_Alias() - 1)));
    }
    return aliases;
}
