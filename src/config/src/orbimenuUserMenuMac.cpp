#include "config/orbimenuMenuMac.h"
#include "config/orbimenuMenuSetMac.h"
#include "PaneFind.h"

#include "menus/seams/FileObjects.h"
#include "menus/seams/Text.h"

#include <standin/files.h>
#include <standin/toolkit.h>

namespace {

constexpr OSStatus kBadFilename = -37;
constexpr OSStatus kDuplicateFilename = -48;
constexpr UInt32 kNoEncodingHint = 0xFFFF;

WindowRef WindowOf(const DBx::DataBrowser& browser)
{
    return GetControlOwner(browser.GetControl());
}

void StartAutoSort(const DBx::DataBrowser& browser, DataBrowserPropertyID column)
{
    std::unique_ptr<AutoSortTimer>& timer = orbimenu::sAutoSortTimer();
    if (browser.SortProperty() == column && !timer)
        timer = std::make_unique<AutoSortTimer>(browser.GetControl());
}

void ShowRenameFailure(const DBx::DataBrowser& browser, const PPx::OSError& error)
{
    const PPx::CFString message = orbimenu::CoreString(CFSTR("MenuRenameFailure"));
    const PPx::CFString explanation(error.what());
    auto* alert = new PPxUtils::SelfDisposingSheetAlert(kAlertNoteAlert, message.Get(), explanation.Get());
    alert->Show(WindowOf(browser), nullptr, nullptr, nullptr);
}

// The menu set whose menus the list shows, when its target is one.
orbimenuMenuSetMac* TargetSet(const DBx::DataBrowser& browser)
{
    return dynamic_cast<orbimenuMenuSetMac*>(DBx::DataBrowser::RowOf(browser.Target()));
}

}

orbimenuUserMenuMac::orbimenuUserMenuMac(const PPx::FSObject& file, HotKeys::c_HotKeyType* hotKey)
    : orbimenuMenu(file, hotKey), orbimenuMenuMac(file, hotKey), orbimenuUserMenu(file, hotKey)
{
}

void orbimenuUserMenuMac::HandleNotification(DBx::ItemNotificationType<kDataBrowserEditStarted>, DataBrowser& browser, void*)
{
    orbimenu::sEditTextFilter() = std::make_unique<EditTextFilter>(*this, browser);
}

void orbimenuUserMenuMac::HandleNotification(DBx::ItemNotificationType<kDataBrowserEditStopped>, DataBrowser&, void*)
{
    orbimenu::sEditTextFilter().reset();
}

OSStatus orbimenuUserMenuMac::SetText(NameTag, const DataBrowser& browser, const CFStringRef& text)
{
    const PPx::CFString newName(text, PPx::retain_Yes);
    // The name becomes a file name: only one path component is taken.
    if (!orbimenu::IsSingleComponentName(newName))
        return errDataBrowserPropertyNotSupported;
    const PPx::CFString former = Name();
    if (!SetName(newName))
        return errDataBrowserPropertyNotSupported;
    try {
        const PPx::FSObject folder = mFile.GetParent();
        if (NameTaken(newName))
            throw PPx::OSError(kDuplicateFilename, "Duplicate Filename");
        // Refused now: a name the file system takes here may still be too long for the save.
        if (!orbimenu::NameFits(folder, newName))
            throw PPx::OSError(kBadFilename, "Bad Filename");
        if (mFile.Exists()) {
            const FSRef ref = mFile.UseRef();
            // A character beyond the first plane is a pair of units.
            std::u16string units(std::size_t(CFStringGetLength(newName.Get())), u'\0');
            CFStringGetCharacters(newName.Get(), CFRangeMake(0, CFIndex(units.size())),
                reinterpret_cast<UniChar*>(units.data()));
            FSRef renamed {};
            PPx::ThrowIfOSError(FSRenameUnicode(&ref, units.size(), reinterpret_cast<const UniChar*>(units.data()),
                                    kNoEncodingHint, &renamed),
                "FSRenameUnicode failed");
            mFile = PPx::FSObject(renamed);
        } else {
            mFile = orbimenu::Child(folder, newName);
        }
    } catch (const PPx::OSError& error) {
        const std::wstring formerText = orbimenu::WideText(former.Get());
        if (mRecord)
            mRecord->set_Name(formerText);
        if (mHotKey)
            mHotKey->set_Menu(formerText);
        ShowRenameFailure(browser, error);
        return error.GetStatus();
    }
    if (auto* set = TargetSet(browser))
        set->Rename(former, newName);
    StartAutoSort(browser, kIconAndNameColumn);
    SetWindowModified(WindowOf(browser), true);
    return noErr;
}

bool orbimenuUserMenuMac::NameTaken(const PPx::CFString& name) const
{
    // Names differing only in case are one file on the original file system.
    return orbimenu::NameTakenIgnoringCase(mFile.GetParent(), orbimenu::WideText(name.Get()), mFile);
}

bool orbimenuUserMenuMac::TakeTypedName(const DataBrowser& browser, const PPx::CFString& name)
{
    // Return drops such a name without a word; an editor left open would lose it so.
    if (name.IsValid() && !name.IsEmpty() && !orbimenu::IsSingleComponentName(name)) {
        ShowRenameFailure(browser, PPx::OSError(kBadFilename, "Bad Filename"));
        return false;
    }
    const OSStatus status = SetText(NameTag(), browser, name.Get());
    return status == noErr || status == errDataBrowserPropertyNotSupported;
}

namespace {

// The window's description field shows the one selected menu and is read back into it when the menu is
// left or saved: a description typed in the list's cell goes there too, or the field's old text would
// undo it.
void ShowDescription(const DBx::DataBrowser& browser, DBx::DataBrowser::Item* menu, CFStringRef text)
{
    ControlRef list = browser.GetControl();
    ItemCount selected = 0;
    GetDataBrowserItemCount(list, kDataBrowserNoItem, true, kDataBrowserItemIsSelected, &selected);
    if (selected != 1 || !IsDataBrowserItemSelected(list, DBx::DataBrowser::IDOf(menu)))
        return;
    if (HIViewRef field = FindWindowView(WindowOf(browser), 'desc', 0))
        SetControlData(field, 0, kControlEditTextCFStringTag, sizeof text, &text);
}

}

OSStatus orbimenuUserMenuMac::SetText(TextTag, const DataBrowser& browser, const CFStringRef& text)
{
    if (SetDescription(PPx::CFString(text, PPx::retain_Yes))) {
        ShowDescription(browser, this, text);
        StartAutoSort(browser, kDescriptionColumn);
        SetWindowModified(WindowOf(browser), true);
    }
    return noErr;
}

void orbimenuUserMenuMac::DiscardChanges()
{
    ClearDirty();
    mRecord.reset();
}

void orbimenuUserMenuMac::PostProcessDrag(DataBrowser& browser, DragRef drag, DragItemRef, OSStatus trackDragResult)
{
    StandardDropLocation location = kDragStandardDropLocationUnknown;
    if (trackDragResult != noErr || GetStandardDropLocation(drag, &location) != noErr
        || location != kDragStandardDropLocationTrash)
        return;
    HandleNotification(DBx::ItemNotificationType<DBx::kItemNotificationClear>(), browser, nullptr);
}

void orbimenuUserMenuMac::HandleNotification(DBx::ItemNotificationType<DBx::kItemNotificationClear>, DataBrowser& browser, void* data)
{
    const WindowRef window = WindowOf(browser);
    // The removal may release the last hold on this row.
    trl::auto_retained<orbimenuUserMenuMac> self(this);
    if (auto* set = TargetSet(browser))
        set->SayGoodbyeTo(this);
    orbimenuItemMac::HandleNotification(DBx::ItemNotificationType<DBx::kItemNotificationClear>(), browser, data);
    SetWindowModified(window, true);
}

void orbimenuUserMenuMac::HandleNotification(DBx::ItemNotificationType<kDataBrowserItemDeselected>, DataBrowser& browser, void* data)
{
    SaveChanges();
    // A menu whose write failed keeps its content: it holds the only copy of the edit.
    if (!IsDirty())
        orbimenuMenuMac::HandleNotification(DBx::ItemNotificationType<kDataBrowserItemDeselected>(), browser, data);
}

AutoSortTimer::AutoSortTimer(ControlRef list) : mList(list)
{
    Install(GetMainEventLoop(), 5.0, kEventDurationForever);
}

void AutoSortTimer::DoTimer()
{
    DataBrowserItemID editing = 0;
    GetDataBrowserEditItem(mList, &editing, nullptr);
    if (orbimenu::sEditField() || editing != 0) {
        SetNextFireTime(5.0);
        return;
    }
    SortDataBrowserContainer(mList, kDataBrowserNoItem, true);
    orbimenu::sAutoSortTimer().reset();
}

EditTextFilter::EditTextFilter(orbimenuMenuMac& row, DBx::DataBrowser& browser) : mRow(row), mBrowser(browser)
{
    PPx::RawKeyDownDoer::Install(GetControlEventTarget(browser.GetControl()));
    PPx::TextInputUnicodeForKeyEventDoer::Install(GetControlEventTarget(browser.GetControl()));
}

OSStatus EditTextFilter::DoRawKeyDown(PPx::SysCarbonEvent&, char inCharCode, UInt32, UInt32, UInt32)
{
    // Characters a file name of the original file system could not hold, or the Finder refused.
    static const UInt8 kRefused[] = {0x2E, 0x2F, 0x3A, 0x3C, 0x3E, 0x3F, 0x5C, 0x7C, 0x22, 0x2A, 0x98, 0x99, 0x9C,
        0x9D, 0xA6};
    for (UInt8 refused : kRefused) {
        if (UInt8(inCharCode) == refused) {
            SysBeep(1);
            return noErr;
        }
    }
    return eventNotHandledErr;
}

OSStatus EditTextFilter::DoTextInputUnicodeForKeyEvent(PPx::SysCarbonEvent&, const UniChar* inText, UInt32 inLength)
{
    if (inLength == 0 || inText[0] != 0x09)
        return eventNotHandledErr;
    DBx::DataBrowser& browser = mBrowser;
    orbimenuMenuMac& row = mRow;
    // Ending the edit deletes this filter.
    browser.Edit(nullptr, kDataBrowserItemNoProperty);
    row.StartShortcutCapture(browser, false);
    return noErr;
}

namespace orbimenu {

std::unique_ptr<AutoSortTimer>& sAutoSortTimer()
{
    static std::unique_ptr<AutoSortTimer> timer;
    return timer;
}

std::unique_ptr<EditTextFilter>& sEditTextFilter()
{
    static std::unique_ptr<EditTextFilter> filter;
    return filter;
}

}
