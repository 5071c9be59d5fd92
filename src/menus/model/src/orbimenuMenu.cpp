/*
 * Provides menus backed by an XML file that is read lazily on first access. It also keeps the
 * process-wide map from hot-key text to the menu that owns that key. The map is seeded from the
 * shipped hot-key file with null owners, which mark reserved keystrokes; ResetHotKeySequence moves
 * a menu's entry when its text changes, and the destructor drops it. A menu's set name comes from
 * its file's folder. Submenus resolve by id, first as meta menus, then in the user folder, then in
 * the defaults folder. Duplicate copies a menu file, and its submenus recursively, under free
 * names.
 */
#include "menus/orbimenuMenu.h"

#include "menus/HotKeyText.h"
#include "menus/XMLLoadSave.h"
#include "menus/seams/RequestText.h"
#include "menus/orbimenuMenuCmds.h"
#include "menus/seams/Environment.h"
#include "menus/seams/Errors.h"
#include "standin/cf.h"

#include <cstdio>
#include <filesystem>

using orbimenu::CFText;
using orbimenu::Child;

namespace {

// True for the two recent-items submenu ids. Duplicate leaves these slots pointing at the shared
// meta menus instead of copying them.
bool IsRecentItemsID(const std::wstring& id)
{
    return id == kMRUDocsSubmenu || id == kMRUAppsSubmenu;
}

// A skin text that is a file URL names that file.
PPx::FSObject SkinFromURL(const std::wstring& skin)
{
    // Text that does not parse as a URL, or whose scheme is not "file", gives an empty FSObject. A
    // bare name such as "Blue" parses as a relative URL with no scheme, so it falls through to the
    // skin-folder lookup.
    const PPx::CFString text = CFText(skin);
    const PPx::CFURL url(CFURLCreateWithString(nullptr, text.Get(), nullptr), PPx::retain_No);
    if (!url.IsValid())
        return {};
    const PPx::CFString scheme(CFURLCopyScheme(url.Get()), PPx::retain_No);
    if (!scheme.IsValid() || scheme.GetUTF8() != "file")
        return {};
    return PPx::FSObject(url.Get());
}

}

orbimenuMenu::MenuMappings& orbimenuMenu::sMenuMappings()
{
    // A function-local static, so the map is built on first use, whichever menu asks first.
    static MenuMappings mappings;
    return mappings;
}

// The old text's entry is erased only while it still belongs to this menu, so a key another menu
// took over, or a reserved null entry, stays. The new text is stored only when non-empty, and it
// replaces any owner, including a reserved one. An invalid newText leaves menuText empty.
void ResetHotKeySequence(orbimenuMenu* menu, PPx::CFString* menuText, const PPx::CFString& newText)
{
    orbimenuMenu::MenuMappings& mappings = orbimenuMenu::sMenuMappings();
    if (menuText->IsValid()) {
        if (auto found = mappings.find(*menuText); found != mappings.end() && found->second == menu)
            mappings.erase(found);
    }
    *menuText = newText.IsValid() ? newText : PPx::CFString();
    if (menuText->GetLength() > 0)
        mappings.insert_or_assign(*menuText, menu);
}

orbimenuMenu::orbimenuMenu(const PPx::FSObject& file, HotKeys::c_HotKeyType* hotKey) : mHotKey(hotKey), mFile(file)
{
    MenuMappings& mappings = sMenuMappings();
    // Seeding runs whenever the map is empty, so it runs again if every entry has been erased.
    // Shipped keys go in with a null owner, which marks them as reserved.
    if (mappings.empty()) {
        const PPx::FSObject shipped = Child(orbimenu::DefaultsFolderRef(), orbimenu::kHotKeyFile);
        std::unique_ptr<HotKeys::c_HotKeys> table(qvx::LoadXML<HotKeys::c_HotKeys>(shipped.GetPOSIXPath()));
        for (std::size_t i = 0; table && i < table->size_HotKey(); ++i)
            mappings.emplace(orbimenu::HotKeyString(table->get_HotKey(i), nullptr), nullptr);
    }
    // Reading the key from the record registers this menu under its text; the record is then
    // tagged with this menu's file name.
    SetShortcut(hotKey, true);
    if (hotKey)
        hotKey->set_Menu(orbimenu::NameOf(mFile));
}

orbimenuMenu::~orbimenuMenu()
{
    // Another menu's entry stays: only this menu's or a reserved one goes.
    MenuMappings& mappings = sMenuMappings();
    if (auto found = mappings.find(mHotKeyText);
        found != mappings.end() && (found->second == this || found->second == nullptr))
        mappings.erase(found);
}

PPx::CFString orbimenuMenu::Name() const
{
    return mFile.IsValid() ? mFile.GetName() : PPx::CFString();
}

// Base menus accept no assignment: both overloads report failure.
bool orbimenuMenu::Assign(orbimenuCmd*, UInt16)
{
    return false;
}

bool orbimenuMenu::Assign(const PPx::CFURL&, UInt16)
{
    return false;
}

// Only the first successful read does any work. A failed read leaves mRecord null, so the next
// accessor tries again.
void orbimenuMenu::Load()
{
    if (mRecord)
        return;
    bool whole = false;
    std::unique_ptr<MenuXML::c_Menu> record(
        qvx::LoadXML<MenuXML::c_Menu>(mFile.GetPOSIXPath(), lmx::c_xml_reader_file::k_default_most_bytes, whole));
    if (!record)
        return;
    // The reader stops at its byte cap and reports through whole whether it took the entire file.
    // A partial read is remembered so that Duplicate refuses this menu.
    mPartOfFile = !whole;
    if (record->get_TargetApp().get_Name().empty())
        record->get_TargetApp().set_Name(orbimenu::WideText(MenuSetName().Get()));
    // When CreateMetaMenu builds a record for this menu's ID, that generated record replaces the
    // one read from the file.
    if (record->isset_ID()) {
        if (MenuXML::c_Menu* recent = CreateMetaMenu(MenuSetName(), CFText(record->get_ID())))
            record.reset(recent);
    }
    mRecord = std::move(record);
}

PPx::CFString orbimenuMenu::MenuSetName() const
{
    if (!mFile.IsValid())
        return {};
    // The set is the folder holding the file, skipping one temp-folder level. For example,
    // .../Foo/<temp>/Main and .../Foo/Main both give "Foo". A file directly in the defaults folder
    // belongs to no set and yields an empty name.
    std::filesystem::path folder = std::filesystem::path(mFile.GetPOSIXPath()).parent_path();
    if (folder.filename() == orbimenu::ToUtf8(orbimenu::kTempFolderName))
        folder = folder.parent_path();
    // Asked every time, so that a bundle without "menus" is an error here too.
    if (PPx::FSObject(folder.string()) == orbimenu::DefaultsFolderRef())
        return {};
    return PPx::CFString(folder.filename().string());
}

const MenuXML::c_TargetAppType& orbimenuMenu::TargetApp()
{
    // A static empty target is returned when the menu cannot be loaded, so callers always get a
    // reference.
    static const MenuXML::c_TargetAppType kNoTarget;
    Load();
    return mRecord ? mRecord->get_TargetApp() : kNoTarget;
}

PPx::CFString orbimenuMenu::Description()
{
    Load();
    return mRecord && mRecord->isset_Description() ? CFText(mRecord->get_Description()) : PPx::CFString();
}

bool orbimenuMenu::HasSkin()
{
    Load();
    return mRecord && mRecord->isset_Skin();
}

PPx::FSObject orbimenuMenu::SkinFile()
{
    // Lookup order: an existing file URL, then the user skins folder, then the shipped skins
    // folder. Anything else gives an empty FSObject.
    if (!HasSkin())
        return {};
    const std::wstring& skin = mRecord->get_Skin();
    if (PPx::FSObject fromURL = SkinFromURL(skin); fromURL.Exists())
        return fromURL;
    // Skin names come from the file: only a plain name is looked up in the skin folders.
    if (!orbimenu::IsSingleComponentName(skin))
        return {};
    const PPx::FSObject userSkins = orbimenu::UserPrefsFolder(CFText(orbimenu::kUserSkinsFolderName), orbimenu::kSetFolder);
    if (PPx::FSObject user = Child(userSkins, skin); user.Exists())
        return user;
    try {
        const PPx::FSObject shipped = orbimenu::Env().SkinsFolder();
        if (PPx::FSObject candidate = Child(shipped, skin); shipped.IsFolder() && candidate.Exists())
            return candidate;
    } catch (const orbimenu::RuntimeError&) {
        // no shipped skins: the candidate is skipped
    }
    return {};
}

MenuXML::c_MenuItemType* orbimenuMenu::MenuItemInfo(UInt16 slot)
{
    Load();
    // Returns null only when no record can be loaded; the slot goes straight to get_MenuItem.
    return mRecord ? &mRecord->get_MenuItem(slot) : nullptr;
}

// This does not call Load, so it answers 0 until something else has loaded the menu. Only items
// with a non-empty submenu id or a non-empty item type count. For example, five items of which one
// has neither give 4.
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
    // The item type text is the command reference; GetCmd ignores the set name passed with it.
    return orbimenuMenuCmds::GetCmd(MenuSetName(), CFText(item->get_MenuItemType()));
}

trl::auto_retained<orbimenuMenu> orbimenuMenu::GetSubmenu(UInt16 slot, orbimenu::WhichDirectory which)
{
    const MenuXML::c_MenuItemType* item = MenuItemInfo(slot);
    if (!item || !item->isset_SubmenuID() || item->get_SubmenuID().empty())
        return {};
    const std::wstring& id = item->get_SubmenuID();
    const PPx::CFString set = MenuSetName();
    // An id that CreateMetaMenu recognizes is answered by a meta menu without looking at any file.
    if (auto recent = GetMetaMenu(CreateMetaMenu(set, CFText(id))))
        return recent;
    if (!orbimenu::IsSingleComponentName(id))
        return {};
    // Ids naming more than one path component were refused above. The user folder for which is
    // tried first, then the set's defaults folder.
    PPx::FSObject file = Child(orbimenu::UserPrefsFolder(set, which), id);
    if (!file.Exists())
        file = Child(orbimenu::DefaultsFolderRef(set), id);
    if (!file.Exists())
        return {};
    return CreateMenu(file, nullptr);
}

// This works in two directions. With takeRecordText, the record's key is read into mHotKeyText and
// mPopUpItem and registered in the map. Otherwise this menu's text is written into the record, or
// the shortcut is cleared when there is no pop-up item or no text. In both cases the record is
// tagged with the menu's name.
void orbimenuMenu::SetShortcut(HotKeys::c_HotKeyType* hotKey, bool takeRecordText)
{
    mHotKey = hotKey;
    if (!hotKey)
        return;
    if (takeRecordText) {
        const PPx::CFString text = orbimenu::HotKeyString(*hotKey, &mPopUpItem);
        ResetHotKeySequence(this, &mHotKeyText, text);
        return;
    }
    if (mHotKeyText.IsValid() && mPopUpItem != 0 && mHotKeyText.GetLength() > 0)
        orbimenu::SetHotKeyFromString(mHotKeyText.Get(), hotKey);
    else
        ClearShortcut();
    hotKey->set_Menu(orbimenu::WideText(Name().Get()));
}

// Blanks the record's four key fields and removes this menu's entry from the map.
void orbimenuMenu::ClearShortcut()
{
    mPopUpItem = 0;
    if (mHotKey) {
        mHotKey->set_Key(L"");
        mHotKey->set_Device(L"");
        mHotKey->set_Modifier(L"");
        mHotKey->set_VirtualKey(L"");
    }
    ResetHotKeySequence(this, &mHotKeyText, PPx::CFString());
}

PPx::CFString orbimenuMenu::Duplicate()
{
    // A menu read only in part is not copied: its copy would lose the rest when its submenu ids are
    // rewritten, or else share the original's submenu files.
    Load();
    if (mPartOfFile)
        return {};
    const PPx::FSObject folder = orbimenu::UserPrefsFolder(MenuSetName(), orbimenu::kWorkingCopy);
    const std::wstring name = orbimenu::WideText(Name().Get());
    // The name is cut before its ending as far as the copy's whole name must be to be saved.
    const auto named = [&](const std::wstring& ending) {
        return orbimenu::CutToFit(folder, name, orbimenu::ToUtf8(ending).size()) + ending;
    };
    // Names run "Main copy", then "Main copy 1", "Main copy 2" and so on. After "Main copy 32766"
    // is also taken, the copy is abandoned and an empty name returned.
    std::wstring candidate = named(L" copy");
    // A name differing only in case is taken too: such files would be one on the original file system.
    for (int n = 1; Child(folder, candidate).Exists() || orbimenu::NameTakenIgnoringCase(folder, candidate); ++n) {
        if (n >= 32767)
            return {};
        candidate = named(L" copy " + std::to_wstring(n));
    }
    PPx::FSObject copyFile = Child(folder, candidate);
    orbimenu::CopyFile(mFile, copyFile);

    // The copy is opened without a hot key. Each submenu it reaches from the working copy, except
    // recent items, is duplicated in turn and its slot set to the new file's name. The copy is
    // rewritten only if some slot changed.
    trl::auto_retained<orbimenuMenu> copy(new orbimenuMenu(copyFile, nullptr));
    copy->Load();
    bool changed = false;
    for (std::size_t slot = 0; copy->Record() && slot < copy->Record()->size_MenuItem(); ++slot) {
        MenuXML::c_MenuItemType& item = copy->Record()->get_MenuItem(slot);
        if (!item.isset_SubmenuID() || item.get_SubmenuID().empty() || IsRecentItemsID(item.get_SubmenuID()))
            continue;
        if (trl::auto_retained<orbimenuMenu> submenu = copy->GetSubmenu(UInt16(slot), orbimenu::kWorkingCopy)) {
            item.set_SubmenuID(orbimenu::WideText(submenu->Duplicate().Get()));
            changed = true;
        }
    }
    if (changed)
        qvx::SaveXML(copy->Record(), copyFile.GetPOSIXPath());
    return CFText(candidate);
}

namespace orbimenu {

// A source that is not a plain file is skipped silently. An existing destination is overwritten,
// and an OS error throws. Update refreshes destination so that later Exists checks see the new
// file.
void CopyFile(const PPx::FSObject& source, PPx::FSObject& destination)
{
    if (!IsPlainFile(source))
        return;
    const FSRef from = source.UseRef();
    const FSRef folder = destination.GetParent().UseRef();
    const PPx::CFString name = destination.GetName();
    PPx::ThrowIfOSError(FSCopyObjectSync(&from, &folder, name.Get(), nullptr, kFSFileOperationOverwrite),
        "FSCopyObjectSync failed");
    destination.Update();
}

}
