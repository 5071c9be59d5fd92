#include "menus/orbimenuMenu.h"

#include "menus/HotKeyText.h"
#include "menus/ModelFactory.h"
#include "menus/XMLLoadSave.h"
#include "menus/TextConversion.h"
#include "menus/orbimenuMenuCmds.h"
#include "menus/seams/Environment.h"
#include "menus/seams/Errors.h"
#include "standin/cf.h"

#include <cstdio>
#include <system_error>

using orbimenu::FileRef;
using orbimenu::ItemName;

namespace {

bool IsRecentItemsID(const ItemName& id)
{
    return id == kMRUDocsSubmenu || id == kMRUAppsSubmenu;
}

// A skin text that is a file URL names that file.
FileRef SkinFromURL(const ItemName& skin)
{
    const PPx::CFString text = orbimenu::CFText(skin);
    if (!text.IsValid())
        return {};
    CFURLRef url = CFURLCreateWithString(nullptr, text.Get(), nullptr);
    if (!url)
        return {};
    FileRef found;
    if (CFStringRef scheme = CFURLCopyScheme(url)) {
        char schemeText[16] = {};
        CFStringGetCString(scheme, schemeText, sizeof schemeText, kCFStringEncodingUTF8);
        CFRelease(scheme);
        if (std::string(schemeText) == "file") {
            if (CFStringRef path = CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle)) {
                char buffer[4096] = {};
                if (CFStringGetCString(path, buffer, sizeof buffer, kCFStringEncodingUTF8))
                    found = FileRef(std::filesystem::path(buffer));
                CFRelease(path);
            }
        }
    }
    CFRelease(url);
    return found;
}

}

orbimenuMenu::MenuMappings& orbimenuMenu::sMenuMappings()
{
    static MenuMappings mappings;
    return mappings;
}

orbimenuMenu* orbimenuMenu::CreateMenu(const FileRef& file, HotKeys::c_HotKeyType* hotKey)
{
    return orbimenu::Factory().CreateMenu(file, hotKey);
}

void ResetHotKeySequence(orbimenuMenu* menu, ItemName* menuText, const ItemName& newText)
{
    orbimenuMenu::MenuMappings& mappings = orbimenuMenu::sMenuMappings();
    if (auto found = mappings.find(*menuText); found != mappings.end() && found->second == menu)
        mappings.erase(found);
    *menuText = newText;
    if (!newText.empty())
        mappings[newText] = menu;
}

orbimenuMenu::orbimenuMenu(const FileRef& file, HotKeys::c_HotKeyType* hotKey) : mHotKey(hotKey), mFile(file)
{
    MenuMappings& mappings = sMenuMappings();
    if (mappings.empty()) {
        const FileRef shipped = orbimenu::DefaultsFolderRef().Child(orbimenu::kHotKeyFile);
        std::unique_ptr<HotKeys::c_HotKeys> table(qvx::LoadXML<HotKeys::c_HotKeys>(shipped.PathText()));
        for (std::size_t i = 0; table && i < table->size_HotKey(); ++i)
            mappings.emplace(orbimenu::HotKeyString(table->get_HotKey(i), nullptr), nullptr);
    }
    SetShortcut(hotKey, true);
    if (hotKey)
        hotKey->set_Menu(mFile.Name());
}

orbimenuMenu::~orbimenuMenu()
{
    // Another menu's entry stays: only this menu's or a reserved one goes.
    MenuMappings& mappings = sMenuMappings();
    if (auto found = mappings.find(mHotKeyText);
        found != mappings.end() && (found->second == this || found->second == nullptr))
        mappings.erase(found);
}

ItemName orbimenuMenu::Name() const
{
    return mFile.Name();
}

bool orbimenuMenu::Assign(orbimenuCmd*, UInt16)
{
    return false;
}

bool orbimenuMenu::Assign(const ItemName&, UInt16)
{
    return false;
}

void orbimenuMenu::Load()
{
    if (mRecord)
        return;
    std::unique_ptr<MenuXML::c_Menu> record(qvx::LoadXML<MenuXML::c_Menu>(mFile.PathText()));
    if (!record)
        return;
    if (record->get_TargetApp().get_Name().empty())
        record->get_TargetApp().set_Name(MenuSetName());
    if (record->isset_ID()) {
        if (MenuXML::c_Menu* recent = CreateMetaMenu(MenuSetName(), record->get_ID()))
            record.reset(recent);
    }
    mRecord = std::move(record);
}

ItemName orbimenuMenu::MenuSetName() const
{
    if (!mFile.IsValid())
        return {};
    FileRef folder = mFile.Parent();
    if (folder.Name() == orbimenu::kTempFolderName)
        folder = folder.Parent();
    // Only a folder named like the defaults folder can be it; the others need no lookup.
    const ItemName name = folder.Name();
    if (name == L"menus" && folder == orbimenu::DefaultsFolderRef())
        return {};
    return name;
}

const MenuXML::c_TargetAppType& orbimenuMenu::TargetApp()
{
    static const MenuXML::c_TargetAppType kNoTarget;
    Load();
    return mRecord ? mRecord->get_TargetApp() : kNoTarget;
}

ItemName orbimenuMenu::Description()
{
    Load();
    return mRecord && mRecord->isset_Description() ? mRecord->get_Description() : ItemName();
}

bool orbimenuMenu::HasSkin()
{
    Load();
    return mRecord && mRecord->isset_Skin();
}

FileRef orbimenuMenu::SkinFile()
{
    if (!HasSkin())
        return {};
    const ItemName& skin = mRecord->get_Skin();
    if (FileRef fromURL = SkinFromURL(skin); fromURL.Exists())
        return fromURL;
    // Skin names come from the file: only a plain name is looked up in the skin folders.
    if (!orbimenu::IsSingleComponentName(skin))
        return {};
    if (FileRef user = orbimenu::UserPrefsFolder(orbimenu::kUserSkinsFolderName, orbimenu::kSetFolder).Child(skin);
        user.Exists())
        return user;
    try {
        FileRef shipped = orbimenu::Env().SkinsFolder();
        if (shipped.IsFolder() && shipped.Child(skin).Exists())
            return shipped.Child(skin);
    } catch (const orbimenu::RuntimeError&) {
        // no shipped skins: the candidate is skipped
    }
    return {};
}

MenuXML::c_MenuItemType* orbimenuMenu::MenuItemInfo(UInt16 slot)
{
    Load();
    return mRecord ? &mRecord->get_MenuItem(slot) : nullptr;
}

UInt16 orbimenuMenu::NumItems() const
{
    if (!mRecord)
        return 0;
    UInt16 count = 0;
    for (std::size_t i = 0; i < mRecord->size_MenuItem(); ++i) {
        const MenuXML::c_MenuItemType& item = mRecord->get_MenuItem(i);
        if ((item.isset_SubmenuID() && !item.get_SubmenuID().empty()) || !item.get_MenuItemType().empty())
            ++count;
    }
    return count;
}

bool orbimenuMenu::HasSubmenu(UInt16 slot)
{
    const MenuXML::c_MenuItemType* item = MenuItemInfo(slot);
    return item && item->isset_SubmenuID() && !item->get_SubmenuID().empty();
}

trl::auto_retained<orbimenuCmd> orbimenuMenu::GetCommand(UInt16 slot)
{
    const MenuXML::c_MenuItemType* item = MenuItemInfo(slot);
    if (!item || !item->is_occurs_ok())
        return {};
    return orbimenuMenuCmds::GetCmd(MenuSetName(), item->get_MenuItemType());
}

trl::auto_retained<orbimenuMenu> orbimenuMenu::GetSubmenu(UInt16 slot, orbimenu::WhichDirectory which)
{
    const MenuXML::c_MenuItemType* item = MenuItemInfo(slot);
    if (!item || !item->isset_SubmenuID() || item->get_SubmenuID().empty())
        return {};
    const ItemName& id = item->get_SubmenuID();
    if (auto recent = GetMetaMenu(CreateMetaMenu(MenuSetName(), id)))
        return recent;
    if (!orbimenu::IsSingleComponentName(id))
        return {};
    const ItemName set = MenuSetName();
    FileRef file = orbimenu::UserPrefsFolder(set, which).Child(id);
    if (!file.Exists())
        file = orbimenu::DefaultsFolderRef(set).Child(id);
    if (!file.Exists())
        return {};
    return CreateMenu(file, nullptr);
}

void orbimenuMenu::SetShortcut(HotKeys::c_HotKeyType* hotKey, bool takeRecordText)
{
    mHotKey = hotKey;
    if (!hotKey)
        return;
    if (takeRecordText) {
        const ItemName text = orbimenu::HotKeyString(*hotKey, &mPopUpItem);
        ResetHotKeySequence(this, &mHotKeyText, text);
        return;
    }
    if (mPopUpItem != 0 && !mHotKeyText.empty())
        orbimenu::SetHotKeyFromString(mHotKeyText, hotKey);
    else
        ClearShortcut();
    hotKey->set_Menu(Name());
}

void orbimenuMenu::ClearShortcut()
{
    mPopUpItem = 0;
    if (mHotKey) {
        mHotKey->set_Key(L"");
        mHotKey->set_Device(L"");
        mHotKey->set_Modifier(L"");
        mHotKey->set_VirtualKey(L"");
    }
    ResetHotKeySequence(this, &mHotKeyText, ItemName());
}

ItemName orbimenuMenu::Duplicate()
{
    const FileRef folder = orbimenu::UserPrefsFolder(MenuSetName(), orbimenu::kWorkingCopy);
    ItemName candidate = Name() + L" copy";
    for (int n = 1; folder.Child(candidate).Exists(); ++n) {
        if (n >= 32767)
            return {};
        candidate = Name() + L" copy" + L" " + std::to_wstring(n);
    }
    const FileRef copyFile = folder.Child(candidate);
    orbimenu::CopyFile(mFile, copyFile);

    trl::auto_retained<orbimenuMenu> copy(new orbimenuMenu(copyFile, nullptr));
    copy->Load();
    bool changed = false;
    for (std::size_t slot = 0; copy->Record() && slot < copy->Record()->size_MenuItem(); ++slot) {
        MenuXML::c_MenuItemType& item = copy->Record()->get_MenuItem(slot);
        if (!item.isset_SubmenuID() || item.get_SubmenuID().empty() || IsRecentItemsID(item.get_SubmenuID()))
            continue;
        if (trl::auto_retained<orbimenuMenu> submenu = copy->GetSubmenu(UInt16(slot), orbimenu::kWorkingCopy)) {
            item.set_SubmenuID(submenu->Duplicate());
            changed = true;
        }
    }
    if (changed)
        qvx::SaveXML(copy->Record(), copyFile.PathText());
    return candidate;
}

namespace orbimenu {

void CopyFile(const FileRef& source, const FileRef& destination)
{
    if (!source.IsPlainFile())
        return;
    std::error_code ec;
    std::filesystem::copy_file(source.Path(), destination.Path(), std::filesystem::copy_options::overwrite_existing, ec);
    if (ec)
        throw std::system_error(ec, "CopyFile failed");
}

}
