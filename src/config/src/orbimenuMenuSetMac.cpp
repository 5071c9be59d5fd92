/*
 * Keeps one menu set as a row of the configuration window's list, with a hot key table shared by
 * the set and its menu rows. Construction seeds the set folder's hot key file from the defaults
 * when it has none, makes the window's working copy, and takes an icon from a matching application
 * or from the set's defaults. Opening the row loads the table and adds rows for the menu files of
 * the working copy and then of the defaults, pairing each with its record by menu name; closing
 * saves and flushes. A sets-updated notification rereads the table and joins each listed row to a
 * record again. Clear and Revert take the set's names out of sMenuSetNames and put them back.
 */
#include "config/orbimenuMenuSetMac.h"

#include "CaseInsensitive.h"
#include "FolderEntries.h"
#include "config/orbimenuConfigPane.h"
#include "config/WorkingCopies.h"
#include "config/orbimenuSeparatorMac.h"
#include "menus/HotKeyRecords.h"
#include "menus/XMLLoadSave.h"
#include "menus/seams/Errors.h"
#include "menus/seams/FileObjects.h"
#include "menus/seams/Text.h"

#include <standin/files.h>
#include <standin/icons.h>
#include <standin/launch.h>
#include <standin/toolkit.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

using orbimenu::Child;

namespace {

using Row = DBx::DataBrowser::Item;

// The defaults folder of a set when the bundle has one; invalid otherwise.
PPx::FSObject DefaultsOf(const PPx::CFString& name)
{
    // Any std::exception from the lookup counts as no defaults folder, so callers need only test
    // IsValid.
    try {
        PPx::FSObject folder = orbimenu::DefaultsFolderRef(name);
        // A file standing under the set's name is not a defaults folder.
        return folder.IsValid() && folder.IsFolder() ? folder : PPx::FSObject();
    } catch (const std::exception&) {
        return PPx::FSObject();
    }
}

bool IsHidden(const std::filesystem::path& item)
{
    const std::string name = item.filename().string();
    // An empty file name counts as hidden too, so such an entry is never deleted.
    return name.empty() || name[0] == '.';
}

// Empties a working copy, leaving the items whose names begin with "."; a link in its place is not
// entered.
void DeleteContents(const std::filesystem::path& folder)
{
    std::error_code error;
    // symlink_status does not follow a link, so a link to a folder is left alone; on error the
    // status is not a directory and nothing is removed.
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(folder, error)))
        return;
    // Paths are gathered before any removal so the folder is not changed while it is being read.
    std::vector<std::filesystem::path> doomed;
    // Reading stops at the first error; the entries gathered up to then are still removed.
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error))
        if (!IsHidden(entry->path()))
            doomed.push_back(entry->path());
    for (const std::filesystem::path& item : doomed) {
        // Each removal has its own error code, so one failure neither stops the others nor reaches
        // the caller.
        std::error_code removing;
        std::filesystem::remove_all(item, removing);
    }
}

// The item of a folder named `name` without regard to case; invalid when there is none.
PPx::FSObject ItemNamedIgnoringCase(const PPx::FSObject& folder, const PPx::CFString& name)
{
    PPx::FSObject found;
    ForEachFolderEntry(folder, [&](const FolderEntry& entry) {
        // Only the first match is kept; later entries that also match are ignored.
        if (!found.IsValid() && CFStringCaseInsensitiveEqual(entry.name.Get(), name.Get()))
            found = entry.item;
    });
    return found;
}

IconRef SystemIcon(OSType type)
{
    IconRef icon = nullptr;
    // The status is not checked: on failure the icon stays null and the caller gets null.
    GetIconRef(kOnAppropriateDisk, 'macs', type, &icon);
    return icon;
}

// Whether anything, a link too, stands under the name in the folder.
bool HasItemNamed(const std::filesystem::path& folder, const std::wstring& name)
{
    std::error_code error;
    // A dangling link counts as present, and so does any failure other than absence, because it
    // yields file_type::none, which differs from not_found.
    return std::filesystem::symlink_status(folder / orbimenu::ToUtf8(name), error).type()
        != std::filesystem::file_type::not_found;
}

// A file a set lists as a menu.
bool IsMenuEntry(const FolderEntry& entry)
{
    // Visible plain files only: folders, links and bookkeeping names are never menus.
    return !entry.isInvisible && !entry.isFolder && !entry.isLink && !IsBookkeepingName(entry.name);
}

// The table the window holds for a set: the one in memory, else the one last written into its
// working copy; empty when neither can be had.
std::unique_ptr<HotKeys::c_HotKeys> HeldTable(const HotKeys::c_HotKeys* loaded, const PPx::FSObject& workingCopy)
{
    std::unique_ptr<HotKeys::c_HotKeys> held;
    if (loaded) {
        // A copy, so that rereading the table afterwards leaves this one as it was.
        held = std::make_unique<HotKeys::c_HotKeys>(*loaded);
    } else {
        bool whole = false;
        // The load reads at most kMostHotKeysBytes; the flag it sets is not looked at here.
        held.reset(qvx::LoadXML<HotKeys::c_HotKeys>(
            Child(workingCopy, orbimenu::kHotKeyFile).GetPOSIXPath(), standin::kMostHotKeysBytes, whole));
    }
    // Never null: a failed load gives an empty table.
    return held ? std::move(held) : std::make_unique<HotKeys::c_HotKeys>();
}

HotKeys::c_HotKeyType* AppendRecord(HotKeys::c_HotKeys& table)
{
    table.append_HotKey();
    return &table.back_HotKey();
}

void DropLastRecord(HotKeys::c_HotKeys* table)
{
    // Does nothing on a null or empty table; it removes only the last record, so callers use it
    // right after their own append.
    if (table && table->size_HotKey() > 0)
        table->delete_HotKey(table->size_HotKey() - 1);
}

struct RowList {
    std::vector<Row*> rows;
    static void Collect(DataBrowserItemID item, DataBrowserItemState, void* data)
    {
        // Item IDs with no row behind them are skipped.
        if (Row* row = DBx::DataBrowser::RowOf(item))
            static_cast<RowList*>(data)->rows.push_back(row);
    }
};

}

namespace orbimenu {

MenuNameMap MenusHeldOnDisk(const PPx::CFString& setName)
{
    // Names held by the working copy, the defaults and HeldNames, each mapped to itself; emplace
    // keeps the first, so a name found in several places is listed once.
    MenuNameMap menus;
    const auto hold = [&menus](const std::wstring& name) { menus.emplace(name, name); };
    const PPx::FSObject workingCopy = UserPrefsPath(setName, kWorkingCopy);
    for (const PPx::FSObject& folder : { workingCopy, DefaultsOf(setName) })
        ForEachFolderEntry(folder, [&](const FolderEntry& entry) {
            if (IsMenuEntry(entry))
                hold(WideText(entry.name.Get()));
        });
    for (const std::wstring& name : HeldNames(workingCopy))
        hold(name);
    return menus;
}

PPx::FSObject FindMatchingApp(const PPx::CFString& name)
{
    FSRef applications {};
    // Only a single path component is looked up, and nothing is returned if the Applications
    // folder can't be found or made.
    if (!IsSingleComponentName(name) || FSFindFolder(kOnAppropriateDisk, kApplicationsFolderType, kCreateFolder,
                                             &applications) != noErr)
        return PPx::FSObject();
    const PPx::FSObject folder(applications);
    // The exact name is tried first (ignoring case), then the name with ".app"; for "Notes" that
    // is "Notes.app".
    PPx::FSObject candidate = ItemNamedIgnoringCase(folder, name);
    if (candidate.IsValid())
        return candidate;
    const PPx::CFString bundleName(
        CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@.app"), name.Get()), PPx::retain_No);
    candidate = ItemNamedIgnoringCase(folder, bundleName);
    // When neither is there, the path of the ".app" child is returned although nothing stands
    // there, so callers must check Exists.
    return candidate.IsValid() ? candidate : Child(folder, bundleName);
}

}

orbimenuMenuSetMac* orbimenuMenuSetMac::MakeOne(const PPx::CFString& folderName, const PPx::CFString& displayName)
{
    folderName.UseRef();
    // Returns null for a name sMenuSetNames already holds, so at most one set exists per name
    // until Clear erases it; otherwise the caller owns the new set.
    if (sMenuSetNames().count(folderName) != 0)
        return nullptr;
    return new orbimenuMenuSetMac(folderName, displayName);
}

IconRef orbimenuMenuSetMac::CopyIconForSet(const PPx::CFString& name)
{
    const PPx::FSObject defaults = DefaultsOf(name);
    if (!defaults.IsValid())
        return nullptr;
    const PPx::FSObject iconFile = Child(defaults, std::wstring(orbimenu::kIconFileName) + L".icns");
    IconRef icon = nullptr;
    // The defaults' icon file comes first; when it is absent or unreadable, a system icon is
    // chosen by whether the name matches kSystemSetName ignoring case.
    if (iconFile.Exists() && GetIconRefFromIconFamilyFileAtPath(iconFile.GetPOSIXPath().c_str(), &icon) == noErr)
        return icon;
    const PPx::CFString system = orbimenu::CFText(orbimenu::kSystemSetName);
    return SystemIcon(CFStringCaseInsensitiveEqual(name.Get(), system.Get()) ? 'FNDR' : 'ques');
}

orbimenuMenuSetMac::orbimenuMenuSetMac(const PPx::CFString& folderName, const PPx::CFString& displayName)
    : orbimenuMenuSet(folderName, displayName)
{
    UseMenuNameOrder({ true });
    const PPx::FSObject setFolder = FileRef(orbimenu::kSetFolder);
    PPx::FSObject application;
    // A set folder that already has a hot key file takes its display name and icon from an
    // application of the same name, when one exists.
    if (Child(setFolder, orbimenu::kHotKeyFile).Exists()) {
        application = orbimenu::FindMatchingApp(folderName);
        if (application.IsValid() && application.Exists()) {
            const FSRef ref = application.UseRef();
            CFStringRef name = nullptr;
            if (LSCopyDisplayNameForRef(&ref, &name) == noErr && name)
                SetDisplayName(PPx::CFString(name, PPx::retain_No));
        } else {
            // FindMatchingApp may return a path with nothing behind it; it is reset here so the
            // icon comes from CopyIconForSet.
            application = PPx::FSObject();
        }
    } else {
        const PPx::FSObject defaults = DefaultsOf(folderName);
        const PPx::FSObject defaultHotKeys = defaults.IsValid() ? Child(defaults, orbimenu::kHotKeyFile) : defaults;
        if (defaultHotKeys.IsValid() && defaultHotKeys.Exists()) {
            const FSRef source = defaultHotKeys.UseRef();
            const FSRef destination = setFolder.UseRef();
            // The defaults' hot key file overwrites any in the set folder; the copy's status is
            // not checked.
            FSCopyObjectSync(&source, &destination, nullptr, nullptr, kFSFileOperationOverwrite);
        }
    }
    // Made after the copy above, so the seeded hot key file is already in the set folder.
    MakeWorkingCopy(setFolder.GetPOSIXPath(), WindowWorkingCopies());
    if (application.IsValid()) {
        const FSRef ref = application.UseRef();
        IconRef icon = nullptr;
        if (GetIconRefFromFileInfo(&ref, 0, nullptr, 0, nullptr, 0, &icon, nullptr) == noErr)
            mIcon = icon;
    } else {
        mIcon = CopyIconForSet(folderName);
    }
}

orbimenuMenuSetMac::~orbimenuMenuSetMac() = default;

void orbimenuMenuSetMac::EnsureLoaded()
{
    // Load runs only while no table is held, so each later opening reuses the table in memory.
    if (!HotKeyTable())
        Load();
}

std::size_t orbimenuMenuSetMac::AddMenusOf(DataBrowser& browser, const PPx::FSObject& folder, MenuType type,
    HotKeysByMenu& byMenu)
{
    std::size_t added = 0;
    ForEachFolderEntry(folder, [&](const FolderEntry& entry) {
        if (!IsMenuEntry(entry))
            return;
        // operator[] adds a null entry for a new name; that null is the cue to append a record.
        // Since byMenu is shared by both calls, a default menu named like a user menu finds the
        // user menu's record and appends none.
        HotKeys::c_HotKeyType*& record = byMenu[entry.name];
        const bool appended = record == nullptr;
        if (appended)
            record = AppendRecord(*HotKeyTable());
        // Unheld until the list adds it: the list's hold is its first.
        orbimenuMenu* menu = CreateMenu(entry.name, type, record);
        if (!menu) {
            // A shadowed menu leaves no empty record behind to be saved.
            if (appended) {
                byMenu.erase(entry.name);
                // The record appended just above is the last one, so dropping the last record
                // removes exactly it.
                DropLastRecord(HotKeyTable());
            }
            return;
        }
        auto* row = dynamic_cast<orbimenuMenuMac*>(menu);
        if (!row) {
            // A menu that is not a list row is released here rather than leaked.
            trl::auto_retained<orbimenuMenu> unused(menu);
            return;
        }
        Row* item = row;
        browser.AddItems(1, &item, this, kDataBrowserItemNoProperty);
        ++added;
    });
    return added;
}

void orbimenuMenuSetMac::HandleNotification(DBx::ItemNotificationType<kDataBrowserContainerOpened>, DataBrowser& browser,
    void*)
{
    EnsureLoaded();
    HotKeysByMenu byMenu = HotKeysTable(*HotKeyTable());
    const PPx::FSObject workingCopy = orbimenu::UserPrefsPath(SetName(), orbimenu::kWorkingCopy);
    // User menus come before the defaults, so a default menu of the same name reuses the user
    // menu's record.
    if (workingCopy.IsFolder())
        AddMenusOf(browser, workingCopy, kUserMenu, byMenu);
    const PPx::FSObject defaults = DefaultsOf(SetName());
    // The separator is added only when at least one default menu became a row.
    if (defaults.IsValid() && AddMenusOf(browser, defaults, kDefaultMenu, byMenu) > 0) {
        Row* item = new orbimenuMenuSeparatorMac();
        browser.AddItems(1, &item, nullptr, kDataBrowserItemNoProperty);
    }
}

void orbimenuMenuSetMac::HandleNotification(DBx::ItemNotificationType<kDataBrowserContainerClosed>, DataBrowser&, void*)
{
    // The set is saved first, then the palette, and only then does Flush run.
    SaveChanges();
    // Short names and the user's commands reach the working copy before the palette goes.
    if (orbimenuMenuCmds* palette = Palette())
        palette->SaveChanges();
    orbimenuMenuSet::Flush();
}

void orbimenuMenuSetMac::HandleNotification(DBx::ItemNotificationType<kDataBrowserSelectionSetChanged>,
    DataBrowser& browser, void*)
{
    orbimenuConfigPane::UpdateSelectionState(browser);
}

void orbimenuMenuSetMac::HandleNotification(DBx::ItemNotificationType<kDataBrowserTargetChanged>, DataBrowser& browser,
    void* data)
{
    // When the list has no items at all, a command is sent to its event target; the first row, if
    // any, is then selected before the base handler runs.
    if (browser.NumItems(kDataBrowserItemAnyState, nullptr, true) == 0)
        PPx::EventUtils::SendCommandID('Mod+', GetControlEventTarget(browser.GetControl()));
    if (Row* first = browser[0])
        browser.Select(first, kDataBrowserItemsAssign);
    orbimenuUserItemMac::HandleNotification(DBx::ItemNotificationType<kDataBrowserTargetChanged>(), browser, data);
}

void orbimenuMenuSetMac::CreateUserMenu(DataBrowser& browser, const PPx::CFString& name)
{
    EnsureLoaded();
    trl::auto_retained<orbimenuMenu> menu(CreateMenu(name, kUserMenu, nullptr));
    auto* row = dynamic_cast<orbimenuUserMenuMac*>(menu.get());
    if (orbimenuConfigPane::AddUserItem(row, browser, nullptr)) {
        // The set, the new row and the window are all marked modified when the list takes the row.
        MarkDirty();
        row->MarkDirty();
        SetWindowModified(GetControlOwner(browser.GetControl()), true);
    } else {
        // When the list does not take the row, the table's last record is dropped.
        DropLastRecord(HotKeyTable());
    }
}

void orbimenuMenuSetMac::HandleNotification(DBx::ItemNotificationType<DBx::kItemNotificationNew>, DataBrowser& browser,
    void*)
{
    CreateUserMenu(browser, PPx::CFString());
}

void orbimenuMenuSetMac::HandleNotification(DBx::ItemNotificationType<DBx::kItemNotificationCopy>, DataBrowser& browser,
    void*)
{
    RowList selected;
    // The selected rows are gathered and retained before any copy is made, because each copy joins
    // the list and could change the selection.
    browser.ForEachItem(this, false, kDataBrowserItemIsSelected, RowList::Collect, &selected);
    // The copies join the list as they are made; the selection is taken first.
    std::vector<trl::auto_retained<orbimenuMenu>> menus;
    for (Row* row : selected.rows)
        if (auto* menu = dynamic_cast<orbimenuMenu*>(row))
            menus.emplace_back(menu);
    for (const trl::auto_retained<orbimenuMenu>& menu : menus) {
        const PPx::CFString copyName = menu->Duplicate();
        // A copy that returns an empty name is skipped.
        if (copyName.GetLength() > 0)
            CreateUserMenu(browser, copyName);
    }
}

void orbimenuMenuSetMac::HandleNotification(DBx::ItemNotificationType<DBx::kItemNotificationRevert>, DataBrowser&, void*)
{
    ClearDirty();
    // The loaded state is dropped so the next opening loads the set from disk again.
    DropLoadedState();
    // A set deleted since it was listed comes back whole: its working copy is made again.
    sMenuSetNames().insert(SetName());
    sMenuSetNames().insert(Name());
    RemakeWorkingCopy(FileRef(orbimenu::kSetFolder).GetPOSIXPath(), WindowWorkingCopies());
}

void orbimenuMenuSetMac::HandleNotification(DBx::ItemNotificationType<DBx::kItemNotificationMenuSetsUpdated>,
    DataBrowser& browser, void*)
{
    ClearDirty();
    const PPx::FSObject setHotKeys =
        Child(orbimenu::UserPrefsPath(SetName(), orbimenu::kSetFolder), orbimenu::kHotKeyFile);
    const PPx::FSObject workingCopy = orbimenu::UserPrefsPath(SetName(), orbimenu::kWorkingCopy);
    // Taken before the set's hot key file overwrites the working copy's, so the window's hot keys
    // survive the reread.
    const std::unique_ptr<HotKeys::c_HotKeys> held = HeldTable(HotKeyTable(), workingCopy);
    if (setHotKeys.Exists() && workingCopy.IsFolder()) {
        const FSRef source = setHotKeys.UseRef();
        const FSRef destination = workingCopy.UseRef();
        FSCopyObjectSync(&source, &destination, nullptr, nullptr, kFSFileOperationOverwrite);
    }
    ReadHotKeyTable();
    // Records of menus the window still holds are kept, and the set is marked dirty if that
    // changed the table.
    if (KeepRecordsOfMenusHeld(*held, browser))
        MarkDirty();
    if (!browser.GetControl())
        return;

    RowList listed;
    browser.ForEachItem(nullptr, true, kDataBrowserItemAnyState, RowList::Collect, &listed);
    // Of two rows of one name, the one nearer the end of the list.
    std::map<PPx::CFString, orbimenuMenuMac*, orbimenu::CFStringLess> byName;
    // Read from the end with emplace, so for two rows of one name the later row is the one kept.
    for (auto row = listed.rows.rbegin(); row != listed.rows.rend(); ++row)
        if (auto* menu = dynamic_cast<orbimenuMenuMac*>(*row))
            byName.emplace(menu->Name(), menu);

    HotKeys::c_HotKeys& table = *HotKeyTable();
    // Records are read from last to first, so a row takes the last record of its name; with
    // records A, B, A and rows A and B, the last A and then B are joined, and the scan stops once
    // no row is left.
    for (std::size_t i = table.size_HotKey(); i > 0 && !byName.empty(); --i) {
        HotKeys::c_HotKeyType& record = table.get_HotKey(i - 1);
        const auto found = byName.find(orbimenu::CFText(record.get_Menu()));
        if (found == byName.end())
            continue;
        found->second->SetShortcut(&record, true);
        byName.erase(found);
    }
    if (byName.empty())
        return;
    MarkDirty();
    // Rows left without a record get a new one, except separators.
    for (const auto& [name, menu] : byName)
        if (!dynamic_cast<orbimenuMenuSeparatorMac*>(menu))
            menu->SetShortcut(AppendRecord(table), false);
}

orbimenu::MenuNameMap orbimenuMenuSetMac::MenusHeld(DataBrowser& browser) const
{
    orbimenu::MenuNameMap menus = orbimenu::MenusHeldOnDisk(SetName());
    const auto hold = [&menus](const std::wstring& name) { menus.emplace(name, name); };
    // A new menu's file is written only once the menu is left; its row holds it till then.
    if (browser.GetControl()) {
        RowList listed;
        browser.ForEachItem(nullptr, true, kDataBrowserItemAnyState, RowList::Collect, &listed);
        for (Row* row : listed.rows)
            if (auto* menu = dynamic_cast<orbimenuMenuMac*>(row); menu && !dynamic_cast<orbimenuMenuSeparatorMac*>(row))
                hold(orbimenu::WideText(menu->Name().Get()));
    }
    return menus;
}

bool orbimenuMenuSetMac::KeepRecordsOfMenusHeld(const HotKeys::c_HotKeys& held, DataBrowser& browser)
{
    const orbimenu::MenuNameMap menus = MenusHeld(browser);
    HotKeys::c_HotKeys& table = *HotKeyTable();
    // KeepRecordsOf is given every name held on disk or in the list.
    bool changed = orbimenu::KeepRecordsOf(table, menus);
    // A menu the saved set does not know by its name (renamed, new, duplicated or imported here)
    // keeps the hot key the window gives it.
    const PPx::FSObject known[] = { orbimenu::UserPrefsPath(SetName(), orbimenu::kSetFolder), DefaultsOf(SetName()) };
    const auto heldRecords = orbimenu::RecordsByMenu(held);
    const auto savedRecords = orbimenu::RecordsByMenu(table);
    for (const auto& menu : menus) {
        const std::wstring& name = menu.first;
        const auto record = heldRecords.find(name);
        // A window record is copied in only when the window has one, the reread table has none and
        // neither the set folder nor the defaults has an item of that name; a menu renamed to
        // "Tools" in the window, with no "Tools" on disk, keeps its hot key so.
        if (record == heldRecords.end() || savedRecords.count(name) != 0
            || std::any_of(std::begin(known), std::end(known), [&](const PPx::FSObject& folder) {
                   return folder.IsValid() && HasItemNamed(folder.GetPOSIXPath(), name);
               }))
            continue;
        *AppendRecord(table) = *record->second;
        changed = true;
    }
    return changed;
}

bool orbimenuMenuSetMac::IsShipped() const
{
    // The name comparison is case-sensitive; any set with a defaults folder counts as well.
    return CFStringCompare(SetName().Get(), CFSTR("_System_"), 0) == kCFCompareEqualTo || DefaultsOf(SetName()).IsValid();
}

void orbimenuMenuSetMac::Clear()
{
    MarkDirty();
    const std::filesystem::path setFolder = orbimenu::UserPrefsPath(SetName(), orbimenu::kSetFolder).GetPOSIXPath();
    // A set with defaults stays listed: only its temporary folder is emptied, keeping items whose
    // names begin with ".".
    if (DefaultsOf(SetName()).IsValid()) {
        DeleteContents(setFolder / orbimenu::kTempFolderName);
        return;
    }
    std::error_code error;
    std::filesystem::remove_all(setFolder / orbimenu::kTempFolderName, error);
    // The working copy record is started when there is none, so the set is marked dropped in every
    // case.
    WorkingCopyBook::Set* record = WindowWorkingCopies().Find(setFolder);
    if (!record)
        record = &WindowWorkingCopies().Start(setFolder);
    record->dropped = true;
    // Erasing both names lets MakeOne build a set of this name again.
    sMenuSetNames().erase(Name());
    sMenuSetNames().erase(SetName());
}
