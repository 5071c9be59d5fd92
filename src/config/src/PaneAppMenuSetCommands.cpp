// The pane's commands that add a menu set for an application and delete the selected sets.

#include "config/AssignShortcut.h"
#include "config/StdNavResponders.h"
#include "config/orbimenuConfigPane.h"
#include "config/orbimenuMenuSetMac.h"
#include "config/SelectionState.h"
#include "wheel/orbimenuWheelMac.h"

#include "PPxUtils.h"

#include <standin/ae.h>
#include <standin/toolkit.h>

#include <memory>

namespace {

// Sends a command to an event target: the delete sheet's default button.
class SendCommand : public PPxUtils::Function {
public:
    SendCommand(UInt32 command, EventTargetRef target) : mCommand(command), mTarget(target) {}
    void operator()() override { PPx::EventUtils::SendCommandID(mCommand, mTarget); }

private:
    UInt32 mCommand;
    EventTargetRef mTarget;
};

// The application file's name as the file system gives it (for a package usually with ".app").
PPx::CFString FileName(const FSRef& item)
{
    HFSUniStr255 name {};
    PPx::ThrowIfOSError(FSGetCatalogInfo(&item, kFSCatInfoNone, nullptr, &name, nullptr, nullptr),
        "FSGetCatalogInfo failed");
    return PPx::CFString(name.unicode, name.length);
}

}

OSStatus orbimenuConfigPane::DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'App+'>)
{
    class AddAppResponder : public StdNavGetFileResponder {
    public:
        explicit AddAppResponder(orbimenuConfigPane& pane) : mPane(pane) {}

    protected:
        // The chooser starts in the system's Applications folder.
        void DoNavEventCallback(long message, NavCBRecPtr params) override
        {
            if (message != kNavCBStart)
                return;
            FSRef folder {};
            if (FSFindFolder(kSystemDomain, kApplicationsFolderType, kCreateFolder, &folder) != noErr)
                return;
            AEDesc location {};
            if (AECreateDesc(typeFSRef, &folder, sizeof folder, &location) != noErr)
                return;
            NavCustomControl(params->context, kNavCtlSetLocation, &location);
            AEDisposeDesc(&location);
        }
        void PerformAction(PPx::FSObject& item) override { mPane.CreateAppMenuSet(item.UseRef()); }

    private:
        orbimenuConfigPane& mPane;
    };

    NavTypeList applications { 0, 0, 1, { 'APPL' } };
    NavTypeListPtr typeList = &applications;
    const PPx::CFString message = orbimenu::CoreString(CFSTR("AddAppPrompt"));
    auto responder = std::make_unique<AddAppResponder>(*this);
    PPx::NavServices::AskChooseFile(orbimenu::SheetCreationOptions(Window(), message.UseRef(),
                                        kNavAllowMultipleFiles | kNavSupportPackages),
        &typeList, responder.get());
    // The dialog owns the responder from now on: it deletes itself when the dialog ends.
    responder.release();
    return noErr;
}

void orbimenuConfigPane::CreateAppMenuSet(const FSRef& application)
{
    const PPx::CFString name = FileName(application);
    // A set deleted unsaved under this name lets go of it: the new set stands for its folder.
    std::erase_if(mDeletedMenuSets, [&](const DeletedMenuSet& deleted) {
        return CFStringCompare(deleted.row->SetName().Get(), name.Get(), 0) == kCFCompareEqualTo;
    });
    trl::auto_retained<orbimenuMenuSetMac> row(orbimenuMenuSetMac::MakeOne(name, PPx::CFString()));
    if (!row)
        return;
    DBx::DataBrowser& list = *List(kMenuList);
    DBx::DataBrowser::Item* item = row.get();
    list.AddItems(1, &item, this, '****');
    list.Select(1, &item, kDataBrowserItemsAssign);
}

orbimenuMenuSetMac* orbimenuConfigPane::DeletableMenuSet() const
{
    orbimenuMenuSetMac* set = SelectedMenuSet();
    return set && !set->IsShipped() ? set : nullptr;
}

// "Delete Menu Set" deletes the set it names: the chosen one, when the user made it. The menu list's
// rows are menus, which "Delete Menu" deletes.
OSStatus orbimenuConfigPane::DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'App-'>)
{
    if (!DeletableMenuSet()) {
        SysBeep(1);
        return noErr;
    }
    const PPx::CFString format = orbimenu::CoreString(CFSTR("DeleteWarning"));
    const PPx::CFString sets = orbimenu::CoreString(CFSTR("MenuSetSingle"));
    const PPx::CFString message(CFStringCreateWithFormat(nullptr, nullptr, format.UseRef(), sets.UseRef()), PPx::retain_No);
    const PPx::CFString explanation = orbimenu::CoreString(CFSTR("DeleteExplanation"));
    const PPx::CFString deleteTitle = orbimenu::CoreString(CFSTR("Delete"));
    const PPx::CFString cancelTitle = orbimenu::CoreString(CFSTR("Cancel"));
    AlertStdCFStringAlertParamRec params { kStdCFStringAlertVersionOne, false, false, deleteTitle.Get(), cancelTitle.Get(),
        nullptr, kAlertStdAlertOKButton, kAlertStdAlertCancelButton, 0, 0 };
    auto* alert = new PPxUtils::SelfDisposingSheetAlert(kAlertCautionAlert, message.Get(), explanation.Get(), &params);
    alert->Show(GetControlOwner(ListControl(kMenuList)),
        new SendCommand('APP-', GetControlEventTarget(ListControl(kMenuList))), nullptr, nullptr);
    return noErr;
}

OSStatus orbimenuConfigPane::DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'APP-'>)
{
    orbimenuMenuSetMac* set = DeletableMenuSet();
    if (!set)
        return noErr;
    // Held while the lists and the pop-up let go of it, and then until the next save, for Revert.
    const trl::auto_retained<orbimenuMenuSetMac> held(set);
    DBx::DataBrowser& list = *List(kMenuList);
    list.Edit(nullptr, kDataBrowserItemNoProperty);
    if (mWheel)
        mWheel->LoadMenu(nullptr, nullptr);
    SendControlMessage(mMenuSetPopup->GetSysView(), kSelectionChangedMessage, nullptr);
    set->Clear();
    SetWindowModified(Window(), true);
    // The first set opens in its place.
    const SInt32 chosen = mMenuSetPopup->GetValue();
    if (chosen != 1)
        mMenuSetPopup->SetValue(1);
    if (const MenuItemIndex item = RemoveMenuSetItem(set))
        mDeletedMenuSets.push_back({ held, item });
    if (chosen == 1)
        ShowChosenMenuSet();
    return noErr;
}
