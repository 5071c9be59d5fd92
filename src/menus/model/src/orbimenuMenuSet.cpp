#include "menus/orbimenuMenuSet.h"

#include "generated/Settings.h"
#include "menus/ModelFactory.h"
#include "menus/XMLLoadSave.h"
#include "menus/seams/Environment.h"

#include <cwctype>
#include <system_error>


using orbimenu::ItemName;

bool MenuNameOrder::operator()(const std::wstring& a, const std::wstring& b) const
{
    if (!ignoreCase)
        return a < b;
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
        [](wchar_t x, wchar_t y) { return std::towlower(wint_t(x)) < std::towlower(wint_t(y)); });
}

namespace {

// "Untitled", else "Untitled" followed by 1, 2, ..., the first not taken.
ItemName CreateUniqueName(const MenuNameSet& names)
{
    ItemName name = L"Untitled";
    for (unsigned n = 1; names.count(name) != 0; ++n)
        name = L"Untitled" + std::to_wstring(n);
    return name;
}

}

orbimenuMenu* orbimenuMenuSet::MenuCreator::operator()(const orbimenu::FileRef& folder, HotKeys::c_HotKeyType* hotKey,
    const ItemName& name) const
{
    const ItemName menuName = name.empty() ? CreateUniqueName(*mNames) : name;
    // A menu name becomes a file name in the set's folder.
    if (!orbimenu::IsSingleComponentName(menuName) || mNames->count(menuName) != 0)
        return nullptr;
    mNames->insert(menuName);
    orbimenuMenu* menu = CreateMenu(hotKey, folder.Child(menuName));
    if (menu)
        menu->Initialize();
    return menu;
}

std::set<std::wstring>& orbimenuMenuSet::sMenuSetNames()
{
    static std::set<std::wstring> names;
    return names;
}

orbimenuMenuSet* orbimenuMenuSet::MakeOne(const ItemName& setName, const ItemName& alias)
{
    return orbimenu::Factory().MakeMenuSet(setName, alias);
}

orbimenuMenuSet::orbimenuMenuSet(const ItemName& setName, const ItemName& alias)
    : mAlias(alias.empty() ? setName : alias), mSetName(setName)
{
    sMenuSetNames().insert(mSetName);
    sMenuSetNames().insert(mAlias);
}

orbimenuMenuSet::~orbimenuMenuSet()
{
    if (IsDirty()) {
        try {
            SaveChanges();
        } catch (...) {
            // a destructor reports nothing
        }
    }
    sMenuSetNames().erase(mAlias);
    sMenuSetNames().erase(mSetName);
    if (mPalette)
        mPalette->Flush();
}

void orbimenuMenuSet::UseMenuNameOrder(MenuNameOrder order)
{
    MenuNameSet names(order);
    names.insert(mMenuNames.begin(), mMenuNames.end());
    mMenuNames.swap(names);
}

orbimenu::FileRef orbimenuMenuSet::FileRef(orbimenu::WhichDirectory which) const
{
    return orbimenu::UserPrefsFolder(mSetName, which);
}

void orbimenuMenuSet::Load()
{
    if (!mPalette)
        mPalette.reset(orbimenuMenuCmds::GetCmdSet(mSetName));
    const orbimenu::FileRef table = FileRef(orbimenu::kWorkingCopy).Child(orbimenu::kHotKeyFile);
    mHotKeys.reset(qvx::LoadXML<HotKeys::c_HotKeys>(table.PathText()));
    if (mHotKeys && !mHotKeys->isset_TargetApp())
        mHotKeys->set_TargetApp(mSetName);
}

void orbimenuMenuSet::Flush()
{
    if (mPalette)
        mPalette->Flush();
    mPalette.reset();
    mHotKeys.reset();
    mMenuNames.clear();
}

bool orbimenuMenuSet::SaveChanges()
{
    if (!IsDirty())
        return false;
    ClearDirty();
    const orbimenu::FileRef workingCopy = orbimenu::Env().UserPreferences().Child(mSetName).Child(orbimenu::kTempFolderName);
    if (!workingCopy.IsFolder() || !mHotKeys)
        return true;
    const orbimenu::FileRef table = workingCopy.Child(orbimenu::kHotKeyFile);
    if (mHotKeys->size_HotKey() == 0) {
        // An empty table cannot be written; the stale one must not survive.
        std::error_code ec;
        std::filesystem::remove(table.Path(), ec);
        if (!ec)
            return true;
    } else if (qvx::SaveXML(mHotKeys.get(), table.PathText())) {
        return true;
    }
    MarkDirty();
    return false;
}

orbimenuMenu* orbimenuMenuSet::CreateMenu(const ItemName& name, MenuType type, HotKeys::c_HotKeyType* hotKey)
{
    if (!hotKey) {
        mHotKeys->append_HotKey();
        hotKey = &mHotKeys->back_HotKey();
    }
    if (type == kDefaultMenu)
        return MenuFactory<orbimenuMenu>(&mMenuNames)(orbimenu::DefaultsFolderRef(mSetName), hotKey, name);
    return MenuFactory<orbimenuUserMenu>(&mMenuNames)(FileRef(orbimenu::kWorkingCopy), hotKey, name);
}

bool orbimenuMenuSet::Rename(orbimenuUserMenu* menu, const ItemName& newName)
{
    if (mMenuNames.count(newName) != 0 || !orbimenu::IsSingleComponentName(newName))
        return false;
    MarkDirty();
    mMenuNames.insert(newName);
    mMenuNames.erase(menu->Name());
    return true;
}

void orbimenuMenuSet::SayGoodbyeTo(orbimenuUserMenu* menu)
{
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

std::map<std::wstring, HotKeys::c_HotKeyType*> orbimenuMenuSet::HotKeysTable(HotKeys::c_HotKeys& table)
{
    std::map<std::wstring, HotKeys::c_HotKeyType*> byMenu;
    for (std::size_t i = table.size_HotKey(); i > 0; --i) {
        HotKeys::c_HotKeyType& record = table.get_HotKey(i - 1);
        byMenu.emplace(record.get_Menu(), &record);
    }
    return byMenu;
}

std::map<std::wstring, std::wstring> orbimenuMenuSet::AliasTable()
{
    std::map<std::wstring, std::wstring> aliases;
    std::unique_ptr<Settings::c_Settings> settings(
        qvx::LoadXML<Settings::c_Settings>(orbimenu::SettingsFileRef().PathText()));
    if (!settings)
        return aliases;
    for (std::size_t i = 0; i < settings->size_ProcessNames(); ++i) {
        const Settings::c_ProcessNamesType& names = settings->get_ProcessNames(i);
        if (names.size_Alias() > 0)
            aliases.emplace(names.get_AppName(), names.get_Alias(names.size_Alias() - 1));
    }
    return aliases;
}
