// The pane's own commands: HICommands become command events, and the menu and command lists'
// commands go to the rows the lists show.

#include "config/orbimenuConfigPane.h"

#include "PaneFind.h"
#include "QvxMacUtils.h"
#include "config/SelectionState.h"
#include "wheel/orbimenuWheelMac.h"

#include <standin/cf.h>
#include <standin/help.h>
#include <standin/toolkit.h>

namespace {

// Sends the notification to the row the list shows; nothing when it shows none.
void NotifyTarget(DBx::DataBrowser& browser, DataBrowserItemNotification message)
{
    // Rows are looked up from the list's target item; when the list has no target row, no row is
    // found and no notification is sent.
    if (DBx::DataBrowser::Item* target = DBx::DataBrowser::RowOf(browser.Target()))
        target->HandleNotification(browser, message, nullptr);
}

// Ends in-place editing and has the selected top-level rows delete themselves.
void ClearSelectedRows(DBx::DataBrowser& browser)
{
    // An edit left open in the list is closed before any row is cleared.
    browser.Edit(nullptr, kDataBrowserItemNoProperty);
    browser.NotifyItems(kDataBrowserItemIsSelected, DBx::kItemNotificationClear, nullptr, nullptr, false);
}

}

OSStatus orbimenuConfigPane::DoCommandProcess(PPx::SysCarbonEvent&, HICommand& ioCommand, UInt32)
{
    // The HICommand's ID is sent again to the window's event target, and the status of that send
    // is this handler's result.
    return PPx::EventUtils::SendCommandID(ioCommand.commandID, GetWindowEventTarget(Window()));
}

OSStatus orbimenuConfigPane::DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'help'>)
{
    // The value is used only when it is a string: a missing or non-string help book name reaches
    // AHGotoPage as null.
    CFTypeRef book = CFBundleGetValueForInfoDictionaryKey(qvx::GetBundle().UseRef(), CFSTR("CFBundleHelpBookName"));
    AHGotoPage(book && CFGetTypeID(book) == CFStringGetTypeID() ? static_cast<CFStringRef>(book) : nullptr, nullptr,
        nullptr);
    return noErr;
}

OSStatus orbimenuConfigPane::DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'Mod+'>)
{
    NotifyTarget(*mLists[kMenuList], DBx::kItemNotificationNew);
    return noErr;
}

OSStatus orbimenuConfigPane::DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'copy'>)
{
    NotifyTarget(*mLists[kMenuList], DBx::kItemNotificationCopy);
    return noErr;
}

OSStatus orbimenuConfigPane::DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'Edit'>)
{
    WindowRef window = Window();
    SetUserFocusWindow(window);
    SetKeyboardFocus(window, ListControl(kMenuList), kControlFocusNextPart);
    // Focus moves to the menu list first, then each selected row gets the notification a
    // double-click sends.
    mLists[kMenuList]->NotifyItems(kDataBrowserItemIsSelected, kDataBrowserItemDoubleClicked, nullptr, nullptr, true);
    return noErr;
}

OSStatus orbimenuConfigPane::DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'Mod-'>)
{
    // 'Mod-' only forwards as 'MOD-' to the menu list's own target, where the deleting is done.
    return PPx::EventUtils::SendCommandID('MOD-', GetControlEventTarget(ListControl(kMenuList)));
}

OSStatus orbimenuConfigPane::DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'MOD-'>)
{
    DBx::DataBrowser& menus = *mLists[kMenuList];
    // With no target row in the menu list, nothing is deleted.
    if (!ListTarget(kMenuList))
        return noErr;
    // The wheel lets go of its menu before the rows that may hold it are cleared.
    mWheel->LoadMenu(nullptr, nullptr);
    ClearSelectedRows(menus);
    // A set always has a menu: the last one deleted, a new one is made.
    if (menus.NumItems(kDataBrowserItemAnyState, nullptr, true) == 0)
        PPx::EventUtils::PostCommandID('Mod+', GetControlEventTarget(ListControl(kMenuList)));
    return noErr;
}

OSStatus orbimenuConfigPane::DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'Cmd+'>)
{
    NotifyTarget(*mLists[kCommandList], DBx::kItemNotificationNew);
    return noErr;
}

OSStatus orbimenuConfigPane::DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'Cmd-'>)
{
    // 'Cmd-' forwards as 'CMD-' to the command list's target, in the same way as 'Mod-'.
    return PPx::EventUtils::SendCommandID('CMD-', GetControlEventTarget(ListControl(kCommandList)));
}

OSStatus orbimenuConfigPane::DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'CMD-'>)
{
    ClearSelectedRows(*mLists[kCommandList]);
    return noErr;
}

// Sent by the import chooser when it is cancelled: the wheel drops its menu, the pop-up is told
// its selection changed, and the chosen set is shown again.
OSStatus orbimenuConfigPane::DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'rSet'>)
{
    mWheel->LoadMenu(nullptr, nullptr);
    SendControlMessage(mMenuSetPopup->GetSysView(), kSelectionChangedMessage, nullptr);
    ShowChosenMenuSet();
    return noErr;
}

OSStatus orbimenuConfigPane::DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'hotk'>)
{
    // A shortcut change marks the menu list's target row dirty and the window as modified, so that
    // a save is offered.
    NotifyTarget(*mLists[kMenuList], DBx::kItemNotificationDirty);
    SetWindowModified(Window(), true);
    return noErr;
}

OSStatus orbimenuConfigPane::DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'iTab'>)
{
    // Tab 1 shows only the 'fndr' view; tab 2 shows the 'hdr ' view and the command list; any
    // other value hides all three.
    const SInt32 tab = mTabView->GetValue();
    WindowRef window = Window();
    SetViewVisible(FindWindowView(window, 'fndr', 0), tab == 1);
    SetViewVisible(FindWindowView(window, 'hdr ', 1), tab == 2);
    HIViewSetVisible(ListControl(kCommandList), tab == 2);
    return noErr;
}
