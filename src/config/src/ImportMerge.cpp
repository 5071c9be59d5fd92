// The merge of an offered set into its working copy, and the helpers it shares with the rows.

#include "config/ImportRows.h"

#include "ImportFiles.h"
#include "ImportSubmenus.h"
#include "config/WorkingCopies.h"
#include "generated/HotKeys.h"
#include "generated/MenuXML.h"
#include "menus/HotKeyText.h"
#include "menus/MenuFolders.h"
#include "menus/XMLLoadSave.h"

#include <standin/core/replace_file.h>
#include <standin/files/more_files.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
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
    standin::FileRead hotKeys;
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
        hotKeys = ReadOfferedFile(Child(mFolder, kHotKeyFile), standin::kMostHotKeysBytes);
        if (hotKeys.ok())
            WriteTarget(workingHotKeys, hotKeys.bytes);
        else if (hotKeys.status != standin::FileRead::Status::kMissing)
            SayImport("the hot keys of " + mFolder.GetPOSIXPath() + " were not imported: " + hotKeys.reason);
    }

    bool tableChanged = false;
    if (asItIs) {
        FilesAsTheyAre files(mFolder, working);
        for (const auto& menu : mMenus) {
            if (!menu->IsChecked())
                continue;
            *imported = 1;
            files.CopyMenu(WideText(menu->Name().Get()));
        }
        // The offered hot keys follow the menus that came under other names.
        if (!files.Renamed().empty() && hotKeys.ok()) {
            bool whole = false;
            table = ParseHotKeys(hotKeys.bytes, &whole);
            for (std::size_t i = 0; table && whole && i < table->size_HotKey(); ++i) {
                HotKeys::c_HotKeyType& record = table->get_HotKey(i);
                if (const auto renamed = files.Renamed().find(record.get_Menu()); renamed != files.Renamed().end()) {
                    record.set_Menu(renamed->second);
                    tableChanged = true;
                }
            }
            if (!whole)
                SayImport("the hot keys of " + mFolder.GetPOSIXPath() + " could not follow the menus renamed");
        }
    }

    SubmenuCopies copies(mFolder, asItIs ? PPx::FSObject() : working);
    for (const auto& menu : mMenus) {
        if (asItIs || !menu->IsChecked())
            continue;
        *imported = 1;
        PPx::FSObject target = Child(working, menu->TargetName());
        // Read once: what is checked is what is copied. A menu not read brings no hot key either.
        const std::optional<std::string> bytes = ReadSource(Child(mFolder, menu->Name()));
        if (!target.IsValid() || !bytes)
            continue;
        // A file that came after the rows were built is not this import's to replace.
        if (copies.Names().Taken(NameOf(target)) && !copies.Made(NameOf(target)))
            target = Child(working, copies.Names().Free(NameOf(target)));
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
        // The copy it replaces takes its submenus along, those this import made.
        copies.DropCopiesOf(NameOf(target));
        copies.CopyMenu(WideText(menu->Name().Get()), *bytes, target);
    }
    if (tableChanged && !qvx::SaveXML(table.get(), workingHotKeys.GetPOSIXPath()))
        SayImport("the hot keys of " + working.GetPOSIXPath() + " could not be written");
}
