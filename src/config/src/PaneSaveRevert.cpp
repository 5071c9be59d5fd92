// The pane's save and revert commands and its answer to the menu-sets-changed Apple event.

#include "config/orbimenuConfigPane.h"

#include "PaneFind.h"
#include "config/CommitMenuSets.h"
#include "config/WorkingCopies.h"
#include "config/orbimenuMenuMac.h"
#include "config/orbimenuMenuSetMac.h"
#include "databrowser/DBxItemNotification.h"
#include "config/AssignShortcut.h"

#include <standin/cf.h>
#include <standin/ppx.h>

#include <filesystem>
#include <functional>
#include <set>

namespace {

constexpr AEEventClass kMenuSetsClass = '3DCM';
constexpr AEEventID kMenuSetsChanged = '3dUP';

// The edits the listed menus still hold in memory belong to the working copies being thrown away.
void DiscardListedMenuEdits(WindowRef window)
{
    DBx::DataBrowser* list = DBx::DataBrowser::Instance(FindWindowView(window, 'DB  ', orbimenuConfigPane::kMenuList));
    if (!list)
        return;
    list->ForEachItem(nullptr, false, kDataBrowserItemAnyState,
        [](DataBrowserItemID item, DataBrowserItemState, void*) {
            if (auto* menu = dynamic_cast<orbimenuUserMenuMac*>(DBx::DataBrowser::RowOf(item)))
                menu->DiscardChanges();
        },
        nullptr);
}

// One spelling of a set folder, as the book of working copies keys it.
std::filesystem::path SetFolderKey(const std::filesystem::path& folder)
{
    const std::filesystem::path key = folder.lexically_normal();
    return key.has_filename() ? key : key.parent_path();
}

// A set the window added since it opened (an import of a set this HOME lacked, a set made for an
// application) is in no item of the pop-up, yet has a working copy the next save would commit.
void RemakeWorkingCopiesBut(const std::set<std::filesystem::path>& reverted)
{
    WorkingCopyBook& book = WindowWorkingCopies();
    for (const std::filesystem::path& folder : book.SetFolders(orbimenu::UserPrefsFolder().GetPOSIXPath()))
        if (!reverted.contains(SetFolderKey(folder)))
            RemakeWorkingCopy(folder, book);
}

DBx::DataBrowser::Item* RowOfItem(MenuRef menu, MenuItemIndex item)
{
    URefCon row = 0;
    if (GetMenuItemRefCon(menu, item, &row) != noErr)
        return nullptr;
    return reinterpret_cast<DBx::DataBrowser::Item*>(row);
}

// The revert sheet and what its buttons do; deletes itself when the sheet reports a command.
class Reverter : public PPx::CommandProcessDoer {
public:
    // `restoreDeleted` puts the sets deleted since the last save back into the pop-up.
    Reverter(MenuRef menu, WindowRef window, std::function<void()> restoreDeleted)
        : revertTitle(orbimenu::CoreString(CFSTR("Revert")))
        , sheet(kAlertCautionAlert, orbimenu::CoreString(CFSTR("RevertWarning")).Get(),
              orbimenu::CoreString(CFSTR("RevertExplanation")).Get(), Buttons(revertTitle))
        , menu(menu)
        , window(window)
        , restoreDeleted(std::move(restoreDeleted))
    {
    }
    void Show()
    {
        sheet.Show(window, nullptr, 0, 0, 0);
        PPx::CommandProcessDoer::Install(sheet.Handler().GetTarget());
    }

protected:
    OSStatus DoCommandProcess(PPx::SysCarbonEvent&, HICommand& ioCommand, UInt32) override
    {
        try {
            if (ioCommand.commandID == kHICommandOK) {
                DiscardListedMenuEdits(window);
                // Back in the pop-up, a deleted set is reverted with the others: its working copy is made again.
                restoreDeleted();
                std::set<std::filesystem::path> reverted;
                for (MenuItemIndex item = menu ? CountMenuItems(menu) : 0; item > 0; --item) {
                    DBx::DataBrowser::Item* row = RowOfItem(menu, item);
                    if (!row)
                        continue;
                    row->HandleNotification(DBx::DataBrowser::NullDB(), DBx::kItemNotificationRevert, nullptr);
                    if (auto* set = dynamic_cast<orbimenuMenuSetMac*>(row))
                        reverted.insert(SetFolderKey(set->FileRef(orbimenu::kSetFolder).GetPOSIXPath()));
                }
                RemakeWorkingCopiesBut(reverted);
                PPx::EventUtils::SendCommandID('rSet', GetWindowEventTarget(window));
                SetWindowModified(window, false);
            }
        } catch (...) {
            // The sheet goes whatever the revert met.
        }
        delete this;
        return noErr;
    }

private:
    // "Revert" as the default button, the standard Cancel button, no third one.
    // The sheet copies the record while it is built.
    static const AlertStdCFStringAlertParamRec* Buttons(const PPx::CFString& revert)
    {
        thread_local AlertStdCFStringAlertParamRec params;
        params = { kStdCFStringAlertVersionOne, false, false, revert.Get(), kAlertDefaultCancelText, nullptr,
            kAlertStdAlertOKButton, kAlertStdAlertCancelButton, 0, 0 };
        return &params;
    }

    // The sheet shows it while it lives.
    PPx::CFString revertTitle;
    PPx::SheetAlert sheet;
    MenuRef menu;
    WindowRef window;
    std::function<void()> restoreDeleted;
};

}

OSStatus orbimenuConfigPane::DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'save'>)
{
    // A refused name ends the command here, so nothing after it closes the window either.
    if (!EndCellEditing())
        return noErr;
    SaveChanges(true);
    // The command goes on to the next handler, which may close the window.
    return eventNotHandledErr;
}

OSStatus orbimenuConfigPane::DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'rvrt'>)
{
    SaveChanges(false);
    auto reverter = std::make_unique<Reverter>(MenuSetMenu(), Window(), [this] { RestoreDeletedMenuSets(); });
    reverter->Show();
    reverter.release(); // the sheet's command deletes it
    return noErr;
}

OSErr orbimenuConfigPane::DoAppleEvent(const AppleEvent& event, AppleEvent&)
{
    AEEventClass eventClass = 0;
    AEEventID eventID = 0;
    AEGetAttributePtr(&event, keyEventClassAttr, typeType, nullptr, &eventClass, sizeof eventClass, nullptr);
    AEGetAttributePtr(&event, keyEventIDAttr, typeType, nullptr, &eventID, sizeof eventID, nullptr);
    if (eventClass != kMenuSetsClass || eventID != kMenuSetsChanged)
        return errAEEventNotHandled;

    // The lists are made again below: a cell edit still open would go with them. A name refused there
    // keeps its editor and the lists, and the saved hot keys are read all the same.
    const bool editEnded = EndCellEditing();
    SaveChanges(false);
    orbimenuMenuSetMac* selected = SelectedMenuSet();
    MenuRef menu = MenuSetMenu();
    for (MenuItemIndex item = menu ? CountMenuItems(menu) : 0; item > 0; --item) {
        DBx::DataBrowser::Item* row = RowOfItem(menu, item);
        if (!row)
            continue;
        DBx::DataBrowser* list = selected && GetMenuSet(item) == selected ? mLists[kMenuList].get() : nullptr;
        row->HandleNotification(list ? *list : DBx::DataBrowser::NullDB(), DBx::kItemNotificationMenuSetsUpdated,
            nullptr);
    }
    if (mLists[kMenuList])
        HIViewSetNeedsDisplay(mLists[kMenuList]->GetControl(), true);
    if (editEnded)
        PPx::EventUtils::SendCommandID('rSet', GetWindowEventTarget(Window()));
    return noErr;
}
