/*
 * Shows a palette of commands for one menu set as a data-browser row that is also a user command
 * set. Opening it reads the palette's short names from a property-list file and loads the
 * commands. It then adds the global palette, the user set and the nested sets as open children.
 * Closing any palette except the global one saves to the working copy and flushes. Saving writes
 * the user set first, then the whole short-name table as an XML dictionary; a failed write marks
 * the palette dirty again.
 */
#include "config/orbimenuMenuCmdsMac.h"

#include "config/SelectionState.h"
#include "config/orbimenuCmdMac.h"
#include "menus/MenuFolders.h"
#include "standin/cf/property_list.h"

namespace {

constexpr const char* kShortNamesFile = "~shortnames";

// Reading makes no folder: the background program reads palettes too.
PPx::CFURL ShortNamesURL(const PPx::CFString& setName, orbimenu::WhichDirectory which, bool forWriting)
{
    const PPx::FSObject folder =
        forWriting ? orbimenu::UserPrefsFolder(setName, which) : orbimenu::UserPrefsPath(setName, which);
    return PPx::CFURL(PPx::CFString(folder.GetPOSIXPath() + "/" + kShortNamesFile).UseRef(), false);
}

// Command id to short name, from the strings of a dictionary; other entries are passed over.
orbimenuMenuCmds::ShortNameTable TableOf(CFPropertyListRef list)
{
    // Null or non-dictionary input gives an empty table. Each kept key and value is retained into
    // the table, so it outlives list.
    orbimenuMenuCmds::ShortNameTable table;
    if (!list || CFGetTypeID(list) != CFDictionaryGetTypeID())
        return table;
    auto dictionary = static_cast<CFDictionaryRef>(list);
    const CFIndex count = CFDictionaryGetCount(dictionary);
    std::vector<const void*> keys(static_cast<std::size_t>(count));
    std::vector<const void*> values(keys.size());
    CFDictionaryGetKeysAndValues(dictionary, keys.data(), values.data());
    for (CFIndex i = 0; i < count; ++i) {
        if (CFGetTypeID(keys[i]) != CFStringGetTypeID() || CFGetTypeID(values[i]) != CFStringGetTypeID())
            continue;
        table.insert_or_assign(PPx::CFString(static_cast<CFStringRef>(keys[i]), PPx::retain_Yes),
            PPx::CFString(static_cast<CFStringRef>(values[i]), PPx::retain_Yes));
    }
    return table;
}

}

orbimenuMenuCmdsMac::orbimenuMenuCmdsMac(const PPx::CFString& setName)
    : orbimenuCmdSet(nullptr, nullptr), orbimenuUserCmdSet(nullptr, nullptr), orbimenuMenuCmds(setName),
      orbimenuCmdSetMac(nullptr, nullptr), orbimenuUserCmdSetMac(nullptr, nullptr)
{
}

PPx::CFString orbimenuMenuCmdsMac::Name() const
{
    return MenuSetName();
}

void orbimenuMenuCmdsMac::Populate(const PPx::CFString& setName)
{
    // The palette's own record is the defaults' file: read-only rows, though the palette is a user set.
    LoadCmdSet<orbimenuCmdMac, orbimenuCmdSetMac>(setName, mRecord);
}

void orbimenuMenuCmdsMac::LoadCommands(orbimenu::WhichDirectory which)
{
    // A palette that already has items is left as it is.
    if (!Items().empty())
        return;
    const PPx::CFURL url = ShortNamesURL(Name(), which, false);
    CFDataRef data = nullptr;
    SInt32 error = 0;
    // Overrides that could not be written yet are newer than the file's.
    if (!IsDirty() && url.IsValid() && CFURLCreateDataAndPropertiesFromResource(nullptr, url.Get(), &data, nullptr, nullptr, &error)
        && error == 0 && data) {
        CFStringRef parseError = nullptr;
        // A parse failure gives a null list, which TableOf turns into an empty table, so the short
        // names are then replaced by an empty table. The error text is printed only when it is not
        // empty.
        CFPropertyListRef list
            = CFPropertyListCreateFromXMLData(nullptr, data, kCFPropertyListMutableContainersAndLeaves, &parseError);
        SetShortNames(TableOf(list));
        if (parseError && CFStringGetLength(parseError) > 0)
            CFShow(parseError);
        if (parseError)
            CFRelease(parseError);
        if (list)
            CFRelease(list);
    }
    if (data)
        CFRelease(data);
    // The base load runs whether or not the file could be read.
    orbimenuMenuCmds::LoadCommands(which);
}

bool orbimenuMenuCmdsMac::SaveChanges()
{
    // The user set is written to the working copy first. Its result is returned even when the
    // palette itself has nothing to write.
    bool written = false;
    if (orbimenuUserCmdSet* user = UserCmdSet())
        written = user->SaveChanges(FileRef(orbimenu::kWorkingCopy));
    if (!IsDirty())
        return written;
    // The flag is cleared before writing and set again only if the write fails.
    ClearDirty();
    CFMutableDictionaryRef dictionary
        = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    // The dictionary retains each command id and short name; an empty table gives an empty
    // dictionary.
    for (const auto& [commandID, shortName] : ShortNames())
        CFDictionarySetValue(dictionary, commandID.Get(), shortName.Get());
    CFDataRef data = CFPropertyListCreateXMLData(nullptr, dictionary);
    CFRelease(dictionary);
    // Asked for writing, so the folder comes from UserPrefsFolder rather than UserPrefsPath.
    const PPx::CFURL url = ShortNamesURL(Name(), orbimenu::kWorkingCopy, true);
    SInt32 error = 0;
    // Written whole over the old file: a failed write leaves the old overrides and the change pending.
    const bool saved = data && url.IsValid() && CFURLWriteDataAndPropertiesToResource(url.Get(), data, nullptr, &error);
    if (data)
        CFRelease(data);
    if (!saved) {
        MarkDirty();
        return false;
    }
    return true;
}

orbimenuUserCmdSet* orbimenuMenuCmdsMac::MakeUserCmdSet(CommandSet::c_CommandSet* record)
{
    // The user set gets this palette as its parent, which is where the climb in
    // orbimenuUserCmdSetMac::SetText stops.
    return new orbimenuUserCmdSetMac(record, this);
}

void orbimenuMenuCmdsMac::Clear()
{
    SysBeep(1);
}

void orbimenuMenuCmdsMac::HandleNotification(DBx::ItemNotificationType<kDataBrowserSelectionSetChanged>, DataBrowser& browser,
    void*)
{
    UpdateSelectionState(browser);
}

void orbimenuMenuCmdsMac::HandleNotification(DBx::ItemNotificationType<DBx::kItemNotificationNew>, DataBrowser&, void*) {}

void orbimenuMenuCmdsMac::HandleNotification(DBx::ItemNotificationType<kDataBrowserItemDoubleClicked>, DataBrowser&, void*) {}

void orbimenuMenuCmdsMac::HandleNotification(DBx::ItemNotificationType<kDataBrowserContainerOpened>, DataBrowser& browser,
    void* data)
{
    // Commands are loaded from the working copy before any child is added.
    LoadCommands(orbimenu::kWorkingCopy);
    orbimenuMenuCmds& global = GlobalCommands();
    // The global palette is added as a child only to other palettes, and only when it has items,
    // before this palette's own items. It is opened at once.
    if (&global != this && !global.Items().empty()) {
        if (auto* row = dynamic_cast<DataBrowser::Item*>(&global)) {
            browser.AddItems(1, &row, this, kDataBrowserItemNoProperty);
            browser.Open(row, true);
        }
    }
    // The base handler sets mOpen and adds the palette's items. The user set is added after them,
    // then it and every nested Mac set are opened.
    orbimenuCmdSetMac::HandleNotification(DBx::ItemNotificationType<kDataBrowserContainerOpened>(), browser, data);
    if (auto* user = dynamic_cast<orbimenuCmdSetMac*>(UserCmdSet())) {
        DataBrowser::Item* row = user;
        browser.AddItems(1, &row, this, kDataBrowserItemNoProperty);
        browser.Open(row, true);
    }
    for (const trl::auto_retained<orbimenuItem>& item : Items()) {
        if (auto* set = dynamic_cast<orbimenuCmdSetMac*>(item.get()))
            browser.Open(set, true);
    }
}

void orbimenuMenuCmdsMac::HandleNotification(DBx::ItemNotificationType<kDataBrowserContainerClosed>, DataBrowser&, void*)
{
    mOpen = 0;
    // The global palette keeps its commands when closed; other palettes save, then flush.
    if (this == &GlobalCommands())
        return;
    // The edits go to the working copy before the commands are dropped.
    SaveChanges();
    Flush();
}
