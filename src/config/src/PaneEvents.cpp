// The pane's reactions to the window: its modified mark, deactivation, mouse downs, clicks and drags
// leaving the menu list; and the flush of the edits held in memory into the working copies.

#include "config/orbimenuConfigPane.h"

#include "PPxUtils.h"
#include "PaneFind.h"
#include "QvxMacUtils.h"
#include "config/CommitMenuSets.h"
#include "config/orbimenuMenuCmdsMac.h"
#include "config/orbimenuMenuMac.h"
#include "config/orbimenuMenuSetMac.h"
#include "databrowser/DBxItemNotification.h"
#include "wheel/orbimenuWheelMac.h"

#include <standin/cf.h>
#include <standin/launch.h>
#include <standin/toolkit.h>

namespace {

// Opens the URL the text makes; a text of which no URL can be made throws 'cfnr'.
void OpenURLText(CFStringRef text)
{
    CFURLRef url = text ? CFURLCreateWithString(nullptr, text, nullptr) : nullptr;
    PPx::ThrowIfNilCF(url);
    LSOpenCFURLRef(url, nullptr);
    CFRelease(url);
}

void EnableButton(HIViewRef button, bool enable)
{
    if (!button)
        return;
    if (enable)
        EnableControl(button);
    else
        DisableControl(button);
}

}

void orbimenuConfigPane::SaveChanges(bool commit)
{
    if (auto* menu = dynamic_cast<orbimenuUserMenuMac*>(SelectedItem(kMenuList)))
        UpdateDescription(menu);
    else
        UpdateDescription(nullptr);
    if (mWheel)
        mWheel->SaveChanges();
    // A menu edited in the list while it is not on the preview (several rows selected) holds its
    // edit until it is deselected: it is written now.
    if (mLists[kMenuList])
        mLists[kMenuList]->NotifyItems(kDataBrowserItemAnyState, DBx::kItemNotificationSave, nullptr, nullptr, false);
    MenuRef menu = MenuSetMenu();
    for (UInt16 item = menu ? CountMenuItems(menu) : 0; item > 0; --item) {
        orbimenuMenuSetMac* set = GetMenuSet(item);
        if (!set)
            continue;
        set->SaveChanges();
        if (orbimenuMenuCmds* palette = set->Palette())
            palette->SaveChanges();
    }
    if (!commit)
        return;
    CommitMenuSets(Window());
    // The deletions are saved: Revert no longer brings those sets back.
    mDeletedMenuSets.clear();
}

OSStatus orbimenuConfigPane::DoWindowModified(PPx::SysCarbonEvent&, WindowRef inWindow, bool inModified)
{
    ShowModified(inWindow, inModified);
    return noErr;
}

void orbimenuConfigPane::ShowModified(WindowRef inWindow, bool inModified)
{
    ControlRef defaultButton = nullptr;
    GetWindowDefaultButton(inWindow, &defaultButton);
    EnableButton(defaultButton, inModified);
    EnableButton(FindWindowView(inWindow, 'rvrt', 0), inModified);
}

OSStatus orbimenuConfigPane::DoWindowDeactivated(PPx::SysCarbonEvent&, WindowRef)
{
    SaveChanges(false);
    return eventNotHandledErr;
}

OSStatus orbimenuConfigPane::DoMouseDown(PPx::SysCarbonEvent&, HIPoint, UInt32)
{
    for (const auto& list : mLists)
        if (list)
            list->Edit(nullptr, kDataBrowserItemNoProperty);
    return eventNotHandledErr;
}

OSStatus orbimenuConfigPane::DoControlDragLeave(PPx::SysCarbonEvent& ioEvent, ControlRef)
{
    SetThemeCursor(kThemeArrowCursor);
    return ioEvent.CallNextHandler();
}

OSStatus orbimenuConfigPane::DoControlContextualMenuClick(PPx::SysCarbonEvent&, ControlRef)
{
    // The header strip has no contextual menu.
    return noErr;
}

OSStatus orbimenuConfigPane::DoControlClick(PPx::SysCarbonEvent& ioEvent, ControlRef inControl, HIPoint, UInt32)
{
    ControlID id {};
    GetControlID(inControl, &id);
    switch (id.signature) {
    case 'tab ':
        ioEvent.CallNextHandler();
        HIViewClick(ListControl(kCommandList), ioEvent.GetEventRef());
        break;
    case 'url ': {
        const PPx::CFString address(
            CFBundleCopyLocalizedString(qvx::GetBundle().UseRef(), CFSTR("MainURL"), nullptr, nullptr), PPx::retain_No);
        OpenURLText(address.Get());
        break;
    }
    default: {
        // A view object of its own would take over the control's record: one already made is used.
        std::unique_ptr<PPx::View> wrapper;
        PPx::View* view = PPx::View::GetViewObject(inControl);
        if (!view) {
            wrapper = PPxUtils::Registrar::CreatePPxView(inControl);
            view = wrapper.get();
        }
        if (dynamic_cast<PPx::StaticText*>(view)) {
            CFStringRef copied = nullptr;
            GetControlData(inControl, 0, kControlEditTextCFStringTag, sizeof copied, &copied, nullptr);
            const PPx::CFString text(copied, PPx::retain_No);
            if (copied && CFStringGetLength(copied) > 0) {
                const PPx::CFString address(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("http://%@"), copied),
                    PPx::retain_No);
                OpenURLText(address.Get());
            }
        }
        break;
    }
    }
    return noErr;
}
