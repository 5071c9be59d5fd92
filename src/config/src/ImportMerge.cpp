// The merge of an offered set into its working copy, and the helpers it shares with the rows.

#include "config/ImportRows.h"

#include "ImportFiles.h"
#include "config/WorkingCopies.h"
#include "generated/HotKeys.h"
#include "generated/MenuXML.h"
#include "menus/HotKeyText.h"
#include "menus/MenuFolders.h"
#include "menus/XMLLoadSave.h"
#include "menus/orbimenuMenu.h"

#include <standin/files/more_files.h>
#include <standin/opentop/tracer.h>

#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <system_error>

namespace orbimenu {

namespace {

// Taken when anything, even a dangling link, has that name in any case.
bool NameTaken(const PPx::FSObject& folder, const std::wstring& name)
{
    struct stat info {};
    const PPx::FSObject item = Child(folder, name);
    return (item.IsValid() && ::lstat(item.GetPOSIXPath().c_str(), &info) == 0) || NameTakenIgnoringCase(folder, name);
}

// Copy failures are not the user's business here: the import goes on with the next file.
void CopyQuietly(const PPx::FSObject& source, PPx::FSObject destination)
{
    if (!IsOfferedFile(source) || !destination.IsValid())
        return;
    try {
        CopyFile(source, destination);
    } catch (const std::exception& error) {
        ot::Tracer::Trace(16, 20, std::string("Import: copy failed: ") + error.what());
    }
}

// The menu of an offered file, or null when it is no plain file or was not read whole.
std::unique_ptr<MenuXML::c_Menu> LoadMenuFile(const PPx::FSObject& file)
{
    if (!IsOfferedFile(file))
        return nullptr;
    bool whole = false;
    std::unique_ptr<MenuXML::c_Menu> menu(
        qvx::LoadXML<MenuXML::c_Menu>(file.GetPOSIXPath(), lmx::c_xml_reader_file::k_default_most_bytes, whole));
    if (!whole)
        return nullptr;
    return menu;
}

// A submenu reference that can name a file of the same folder; any other is left alone.
bool NamesSubmenuFile(const MenuXML::c_MenuItemType& item)
{
    return item.isset_SubmenuID() && IsSingleComponentName(item.get_SubmenuID());
}

void EmptyFolder(const PPx::FSObject& folder)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder.GetPOSIXPath(), error)) {
        std::error_code removing;
        std::filesystem::remove_all(entry.path(), removing);
    }
}

struct FileCounter {
    bool empty = true;
    static Boolean Count(Boolean, ItemCount, const FSCatalogInfo* info, const FSRef*, const FSSpec*,
        const HFSUniStr255*, void* data)
    {
        auto* counter = static_cast<FileCounter*>(data);
        const UInt16 finderFlags = info ? UInt16(info->finderInfo[8] << 8 | info->finderInfo[9]) : 0;
        if (finderFlags & kIsInvisible)
            return false;
        counter->empty = false;
        return true;
    }
};

}

PPx::CFString FindUniqueName(PPx::FSObject candidate)
{
    const PPx::FSObject folder = candidate.GetParent();
    const std::wstring name = NameOf(candidate);
    if (!NameTaken(folder, name))
        return CFText(name);
    std::wstring numbered;
    for (int n = 1;; ++n) {
        numbered = name + L" [" + std::to_wstring(n) + L"]";
        if (!NameTaken(folder, numbered))
            return CFText(numbered);
    }
}

PPx::CFSet HotKeyStrings(const HotKeys::c_HotKeys& table)
{
    PPx::CFSet texts(&kCFCopyStringSetCallBacks);
    for (std::size_t i = table.size_HotKey(); i > 0; --i) {
        const PPx::CFString text = HotKeyString(table.get_HotKey(i - 1), nullptr);
        if (text.IsValid())
            texts.AddValue(text.Get());
    }
    return texts;
}

bool FolderIsEmpty(const FSRef* folder)
{
    FileCounter counter;
    FSIterateContainer(folder, 1, kFSCatInfoFinderInfo, false, false, &FileCounter::Count, &counter);
    return counter.empty;
}

}

void ImportSet::Import(DataBrowserItemID item, DataBrowserItemState, void* imported)
{
    auto* set = dynamic_cast<ImportSet*>(DBx::DataBrowser::RowOf(item));
    if (set)
        set->Merge(static_cast<UInt32*>(imported));
}

void ImportSet::Merge(UInt32* imported) const
{
    using namespace orbimenu;
    if (CheckedValue() == kThemeButtonOff)
        return;
    // A link in the working copy's place is never entered.
    if (!EnsureWorkingCopyFolder(UserPrefsFolder(FolderName(), kSetFolder).GetPOSIXPath()))
        throw PPx::RuntimeError('runt', "no working copy for the set");
    const PPx::FSObject working = UserPrefsFolder(FolderName(), kWorkingCopy);
    const FSRef workingRef = working.UseRef();
    const PPx::FSObject workingHotKeys = Child(working, kHotKeyFile);

    std::unique_ptr<HotKeys::c_HotKeys> table;
    if (!ImportMenu::replaceOrbimenus && !FolderIsEmpty(&workingRef)) {
        bool whole = false;
        table = LoadHotKeys(workingHotKeys, &whole);
        // A table read only in part is never written back over its file.
        if (!whole)
            table.reset();
    } else {
        if (ImportMenu::replaceOrbimenus) {
            *imported = 1;
            EmptyFolder(working);
        }
        CopyQuietly(Child(mFolder, kHotKeyFile), workingHotKeys);
    }

    bool tableChanged = false;
    for (const auto& menu : mMenus) {
        if (!menu->IsChecked())
            continue;
        *imported = 1;
        const PPx::FSObject source = Child(mFolder, menu->Name());
        const PPx::FSObject target = Child(working, menu->TargetName());
        if (!target.IsValid())
            continue;
        if (table && !menu->Clashes()) {
            table->append_HotKey();
            HotKeys::c_HotKeyType& record = table->back_HotKey();
            record.set_Menu(NameOf(target));
            SetHotKeyFromString(menu->HotKey().Get(), &record);
            tableChanged = true;
        }
        struct stat info {};
        if (::lstat(target.GetPOSIXPath().c_str(), &info) == 0) {
            // The menu it replaces takes its submenus along.
            if (const auto old = LoadMenuFile(target)) {
                for (std::size_t i = 0; i < old->size_MenuItem(); ++i) {
                    if (!NamesSubmenuFile(old->get_MenuItem(i)))
                        continue;
                    try {
                        DeleteFile(Child(working, old->get_MenuItem(i).get_SubmenuID()));
                    } catch (...) {
                    }
                }
            }
        }
        CopyQuietly(source, target);

        const auto record = LoadMenuFile(source);
        if (!record)
            continue;
        bool renamed = false;
        for (std::size_t i = 0; i < record->size_MenuItem(); ++i) {
            MenuXML::c_MenuItemType& item = record->get_MenuItem(i);
            if (!NamesSubmenuFile(item))
                continue;
            const std::wstring submenu = item.get_SubmenuID();
            const PPx::CFString unique = FindUniqueName(Child(working, submenu));
            const std::wstring name = WideText(unique.Get());
            if (name != submenu) {
                item.set_SubmenuID(name);
                renamed = true;
            }
            CopyQuietly(Child(mFolder, submenu), Child(working, name));
        }
        if (renamed && !qvx::SaveXML(record.get(), target.GetPOSIXPath()))
            ot::Tracer::Trace(16, 20, "Import: menu [" + target.GetPOSIXPath() + "] not rewritten");
    }
    if (tableChanged && !qvx::SaveXML(table.get(), workingHotKeys.GetPOSIXPath()))
        ot::Tracer::Trace(16, 20, "Import: hot keys of [" + working.GetPOSIXPath() + "] not written");
}
