// The merge of an offered set into its working copy, and the helpers it shares with the rows.

#include "config/ImportRows.h"

#include "ImportFiles.h"
#include "config/WorkingCopies.h"
#include "generated/HotKeys.h"
#include "generated/MenuXML.h"
#include "menus/HotKeyText.h"
#include "menus/MenuFolders.h"
#include "menus/XMLLoadSave.h"

#include <standin/core/replace_file.h>
#include <standin/files/more_files.h>

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <system_error>

namespace orbimenu {

namespace {

// Anything, even a dangling link.
bool Exists(const PPx::FSObject& item)
{
    struct stat info {};
    return item.IsValid() && ::lstat(item.GetPOSIXPath().c_str(), &info) == 0;
}

// Taken when anything has that name in any case.
bool NameTaken(const PPx::FSObject& folder, const std::wstring& name)
{
    return Exists(Child(folder, name)) || NameTakenIgnoringCase(folder, name);
}

// The offered file's content, read once; nothing (with a line unless it is simply missing) when it
// is no plain file within the menu reading limit.
std::optional<std::string> ReadSource(const PPx::FSObject& source)
{
    standin::FileRead read = ReadOfferedFile(source);
    if (read.ok())
        return std::move(read.bytes);
    if (read.status != standin::FileRead::Status::kMissing)
        SayImport(source.GetPOSIXPath() + " was not imported: " + read.reason);
    return std::nullopt;
}

// A failed write is said and the import goes on with the next file.
bool WriteTarget(const PPx::FSObject& target, const std::string& bytes)
{
    if (standin::ReplaceFileContent(target.GetPOSIXPath(), bytes))
        return true;
    SayImport(target.GetPOSIXPath() + " could not be written");
    return false;
}

bool SameIgnoringCase(std::wstring_view a, std::wstring_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
        return std::towlower(wint_t(x)) == std::towlower(wint_t(y));
    });
}

// What a set keeps besides its menus. A submenu made in the window begins with "~" too (the menu's
// name, the slot and a UUID follow), so the names themselves are told apart, not their first letter.
bool IsBookkeepingFile(const std::wstring& name)
{
    for (const wchar_t* file : { kHotKeyFile, kCommandsFile, kShortNamesFile, kIconFileName, kTempFolderName })
        if (SameIgnoringCase(name, file))
            return true;
    const std::wstring picture = std::wstring(kIconFileName) + L".";
    if (name.size() > picture.size() && SameIgnoringCase(std::wstring_view(name).substr(0, picture.size()), picture))
        return true;
    return standin::IsSaveTemporary(ToUtf8(name));
}

// A submenu reference that can name a menu file of the same folder; any other is left alone, and
// so are the bookkeeping files, which never come from an offer.
bool NamesSubmenuFile(const MenuXML::c_MenuItemType& item)
{
    if (!item.isset_SubmenuID() || !IsSingleComponentName(item.get_SubmenuID()))
        return false;
    return !IsBookkeepingFile(item.get_SubmenuID());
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
    // A set folder the window has no working copy of (one the user put back while the window was
    // open, or one made now for a set this HOME lacks) gets it first, as a listed set does: the
    // files there are the user's, merged beside, and Revert knows the working copy.
    const std::filesystem::path setFolder = UserPrefsFolder(FolderName(), kSetFolder).GetPOSIXPath();
    if (!WindowWorkingCopies().Find(setFolder))
        MakeWorkingCopy(setFolder, WindowWorkingCopies());
    // A link in the working copy's place is never entered.
    if (!EnsureWorkingCopyFolder(UserPrefsFolder(FolderName(), kSetFolder).GetPOSIXPath()))
        throw PPx::RuntimeError('runt', "no working copy for the set");
    const bool replace = ImportMenu::replaceOrbimenus;
    const PPx::FSObject working = UserPrefsFolder(FolderName(), kWorkingCopy);
    const FSRef workingRef = working.UseRef();
    const PPx::FSObject workingHotKeys = Child(working, kHotKeyFile);

    std::unique_ptr<HotKeys::c_HotKeys> table;
    // Into an emptied or empty working copy the set comes as it is: every file under its own name.
    const bool asItIs = replace || FolderIsEmpty(&workingRef);
    if (!asItIs) {
        bool whole = false;
        table = LoadHotKeys(workingHotKeys, &whole);
        // A table read only in part is never written back over its file.
        if (!whole)
            table.reset();
    } else {
        if (replace) {
            *imported = 1;
            EmptyFolder(working);
        }
        const standin::FileRead hotKeys = ReadOfferedFile(Child(mFolder, kHotKeyFile), standin::kMostHotKeysBytes);
        if (hotKeys.ok())
            WriteTarget(workingHotKeys, hotKeys.bytes);
        else if (hotKeys.status != standin::FileRead::Status::kMissing)
            SayImport("the hot keys of " + mFolder.GetPOSIXPath() + " were not imported: " + hotKeys.reason);
    }

    // The files this import wrote into the working copy: the only ones it may replace or delete.
    std::set<std::wstring> made;
    auto madeHere = [&made](const PPx::FSObject& file) { return made.count(NameOf(file)) != 0; };
    bool tableChanged = false;
    for (const auto& menu : mMenus) {
        if (!menu->IsChecked())
            continue;
        *imported = 1;
        PPx::FSObject target = Child(working, menu->TargetName());
        // Read once: what is checked is what is copied. A menu not read brings no hot key either.
        const std::optional<std::string> bytes = ReadSource(Child(mFolder, menu->Name()));
        if (!target.IsValid() || !bytes)
            continue;
        // A file that came after the rows were built is not this import's to replace.
        if (Exists(target) && !madeHere(target))
            target = Child(working, FindUniqueName(target));
        if (table && !menu->Clashes()) {
            table->append_HotKey();
            HotKeys::c_HotKeyType& record = table->back_HotKey();
            if (menu->OfferedHotKey())
                record = *menu->OfferedHotKey();
            else
                SetHotKeyFromString(menu->HotKey().Get(), &record);
            record.set_Menu(NameOf(target));
            tableChanged = true;
        }
        if (!asItIs && madeHere(target)) {
            // The copy it replaces takes its submenus along, those this import made.
            bool whole = false;
            const standin::FileRead old = ReadOfferedFile(target);
            const auto oldMenu = old.ok() ? ParseMenu(old.bytes, &whole) : nullptr;
            for (std::size_t i = 0; oldMenu && whole && i < oldMenu->size_MenuItem(); ++i) {
                const PPx::FSObject submenu = Child(working, oldMenu->get_MenuItem(i).get_SubmenuID());
                if (!NamesSubmenuFile(oldMenu->get_MenuItem(i)) || !madeHere(submenu))
                    continue;
                try {
                    DeleteFile(submenu);
                    made.erase(NameOf(submenu));
                } catch (...) {
                }
            }
        }

        bool whole = false;
        const auto record = ParseMenu(*bytes, &whole);
        bool renamed = false;
        for (std::size_t i = 0; record && whole && i < record->size_MenuItem(); ++i) {
            MenuXML::c_MenuItemType& item = record->get_MenuItem(i);
            if (!NamesSubmenuFile(item))
                continue;
            const std::wstring submenu = item.get_SubmenuID();
            PPx::FSObject submenuTarget = Child(working, submenu);
            if (asItIs) {
                // Copied once, as a menu of its own or as a submenu.
                if (madeHere(submenuTarget))
                    continue;
            } else {
                submenuTarget = Child(working, FindUniqueName(submenuTarget));
                if (NameOf(submenuTarget) != submenu) {
                    item.set_SubmenuID(NameOf(submenuTarget));
                    renamed = true;
                }
            }
            if (const auto submenuBytes = ReadSource(Child(mFolder, submenu));
                submenuBytes && WriteTarget(submenuTarget, *submenuBytes))
                made.insert(NameOf(submenuTarget));
        }
        // With new submenu names the menu is written as changed, else as it came.
        if (renamed) {
            if (qvx::SaveXML(record.get(), target.GetPOSIXPath()))
                made.insert(NameOf(target));
            else
                SayImport("the menu " + target.GetPOSIXPath() + " could not be written");
        } else if (WriteTarget(target, *bytes)) {
            made.insert(NameOf(target));
        }
    }
    if (tableChanged && !qvx::SaveXML(table.get(), workingHotKeys.GetPOSIXPath()))
        SayImport("the hot keys of " + working.GetPOSIXPath() + " could not be written");
}
