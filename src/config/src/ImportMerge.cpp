// The merge of an offered set into its working copy, and the helpers it shares with the rows.

#include "config/ImportRows.h"

#include "ImportCopies.h"
#include "ImportFiles.h"
#include "config/WorkingCopies.h"
#include "config/orbimenuMenuSetMac.h"
#include "generated/HotKeys.h"
#include "generated/MenuXML.h"
#include "menus/HotKeyRecords.h"
#include "menus/HotKeyText.h"
#include "menus/MenuFolders.h"
#include "menus/XMLLoadSave.h"

#include <standin/core/replace_file.h>
#include <standin/files/more_files.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace orbimenu {

namespace {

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

// The menus the set holds once the import is done: those that came, under the names they took,
// and the ones it holds besides, shipped or left in place. A name of the menus that came is never
// held a second time, so that no menu takes two records.
MenuNameMap MenusHeldAfterImport(const PPx::CFString& setName, const MenuNameMap& came)
{
    MenuNameMap held = came;
    std::set<std::wstring> targets;
    for (const auto& menu : came)
        targets.insert(menu.second);
    for (const auto& menu : MenusHeldOnDisk(setName))
        if (targets.count(menu.first) == 0)
            held.insert(menu);
    return held;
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
    const PPx::FSObject offeredHotKeys = Child(mFolder, kHotKeyFile);
    // Into an emptied or empty working copy the set comes as it is: every file under its own name.
    const bool asItIs = replace || FolderIsEmpty(&workingRef);
    if (!asItIs) {
        bool whole = false;
        table = LoadHotKeys(workingHotKeys, &whole);
        // A table read only in part is never written back over its file.
        if (!whole) {
            table.reset();
            SayImport("the hot keys of " + workingHotKeys.GetPOSIXPath()
                + " were left as they are: they could not be read whole, so no hot key of the menus imported was added");
        }
    } else {
        if (replace) {
            *imported = 1;
            EmptyFolder(working);
        }
        hotKeys = ReadOfferedFile(offeredHotKeys, standin::kMostHotKeysBytes);
        if (!hotKeys.ok() && hotKeys.status != standin::FileRead::Status::kMissing)
            SayImport("the hot keys of " + offeredHotKeys.GetPOSIXPath() + " were not imported: " + hotKeys.reason);
    }

    ImportCopies copies(mFolder, working);
    std::vector<std::wstring> sources, targets;
    for (const auto& menu : mMenus) {
        sources.push_back(WideText(menu->Name().Get()));
        targets.push_back(WideText(menu->TargetName().Get()));
    }
    copies.Reserve(sources, targets);
    // The menus that came, each to the name it took here.
    MenuNameMap came;
    bool tableChanged = false;
    for (const auto& menu : mMenus) {
        if (!menu->IsChecked())
            continue;
        *imported = 1;
        // A menu that did not come brings no hot key either.
        const std::wstring source = WideText(menu->Name().Get());
        if (!copies.Copy(source))
            continue;
        came.emplace(source, copies.TargetOf(source));
        if (!table || menu->Clashes())
            continue;
        table->append_HotKey();
        HotKeys::c_HotKeyType& record = table->back_HotKey();
        if (menu->OfferedHotKey())
            record = *menu->OfferedHotKey();
        else
            SetHotKeyFromString(menu->HotKey().Get(), &record);
        record.set_Menu(copies.TargetOf(source));
        tableChanged = true;
    }
    // Taken as it is, the offered table brings the records of the menus the set holds: those that
    // came, each naming the name its menu took here, and those it holds besides.
    if (asItIs && hotKeys.ok()) {
        bool whole = false;
        table = ParseHotKeys(hotKeys.bytes, &whole);
        if (!table || !whole) {
            table.reset();
            SayImport("the hot keys of " + offeredHotKeys.GetPOSIXPath() + " were not imported: they could be read only in part");
        } else if (!KeepRecordsOf(*table, MenusHeldAfterImport(FolderName(), came))) {
            WriteTarget(workingHotKeys, hotKeys.bytes);
        } else {
            tableChanged = table->size_HotKey() > 0;
        }
    }
    if (tableChanged && !qvx::SaveXML(table.get(), workingHotKeys.GetPOSIXPath()))
        SayImport("the hot keys of " + working.GetPOSIXPath() + " could not be written");
}
