#pragma once
// The configuration window's controller: attached to the window's content view, which owns it.
// It finds the window's controls by their IDs, wraps the two lists, makes the wheel preview and
// installs one handler per event kind and per command it answers.

#include "config/SettingsFolderLock.h"
#include "databrowser/DBxDataBrowser.h"
#include "databrowser/DBxItem.h"
#include "databrowser/PPxAuxDataBrowserDoers.h"
#include "menus/retained.h"

#include <standin/ppxui.h>
#include <standin/ppxui/apple_event_doer.h>
#include <standin/ppxui/more_doers.h>
#include <standin/ppxui/text_input_doers.h>

#include <array>
#include <memory>
#include <vector>

class orbimenuItemMac;
class orbimenuMenuSetMac;
class orbimenuUserMenuMac;
class orbimenuWheelMac;

class orbimenuConfigPane : public PPx::TargetAttachment,
                           public DBx::DataBrowser::Container,
                           public DBx::SpecificItemNotificationHandler<kDataBrowserSelectionSetChanged>,
                           private PPxAux::DataBrowserItemNotificationDoer,
                           private PPx::MouseDownDoer,
                           private PPx::WindowModifiedDoer,
                           private PPx::WindowActivatedDoer,
                           private PPx::WindowDeactivatedDoer,
                           private PPx::Timer,
                           private PPx::MenuEnableItemsDoer,
                           private PPx::ControlClickDoer,
                           private PPx::ControlDragLeaveDoer,
                           private PPx::ControlArbitraryMessageDoer,
                           private PPx::ControlValueFieldChangedDoer,
                           private PPx::ControlContextualMenuClickDoer,
                           private PPx::TextInputUnicodeForKeyEventDoer,
                           private PPx::CommandConverter,
                           private PPx::SpecificCommandDoer<'help'>,
                           private PPx::SpecificCommandDoer<'App+'>,
                           private PPx::SpecificCommandDoer<'App-'>,
                           private PPx::SpecificCommandDoer<'APP-'>,
                           private PPx::SpecificCommandDoer<'Mod+'>,
                           private PPx::SpecificCommandDoer<'copy'>,
                           private PPx::SpecificCommandDoer<'Edit'>,
                           private PPx::SpecificCommandDoer<'Mod-'>,
                           private PPx::SpecificCommandDoer<'MOD-'>,
                           private PPx::SpecificCommandDoer<'Cmd+'>,
                           private PPx::SpecificCommandDoer<'Cmd-'>,
                           private PPx::SpecificCommandDoer<'CMD-'>,
                           private PPx::SpecificCommandDoer<'rSet'>,
                           private PPx::SpecificCommandDoer<'hotk'>,
                           private PPx::SpecificCommandDoer<'ok  '>,
                           private PPx::SpecificCommandDoer<'iTab'>,
                           private PPx::SpecificCommandDoer<'save'>,
                           private PPx::SpecificCommandDoer<'rvrt'>,
                           private PPx::SpecificCommandDoer<'open'>,
                           private PPx::SpecificCommandDoer<'svas'>,
                           private PPx::SpecificCommandDoer<'SumT'>,
                           private PPx::SpecificAppleEventDoer<'3DCM', '3dUP'> {
public:
    enum DBID { kMenuList = 0, kCommandList = 1 };

    // Receives each menu-set row that a population makes.
    class AddMenuSetFunctor {
    public:
        virtual ~AddMenuSetFunctor() = default;
        virtual void AddMenuSet(orbimenuMenuSetMac* row) = 0;
    };
    // Makes the rows of all menu sets not made yet: the defaults' sets, then the user's own.
    static void PopulateMenuSets(AddMenuSetFunctor& functor);

    // The view is the configuration view; the menu the nib's "shortcuts" menu.
    orbimenuConfigPane(PPx::View* view, MenuRef hotKeyMenu);
    ~orbimenuConfigPane() override;

    virtual const char* ClassName() const { return "orbimenuConfigPane"; }
    // Nothing is dropped on the pane as a row.
    bool AcceptDragItem(DBx::DataBrowser&, DragRef, DragItemRef) const override { return false; }

    // What the selection handlers keep in step: the list's one selected row, announced.
    static void UpdateSelectionState(DBx::DataBrowser& browser);
    // Adds the row under the container at once, selects it alone and starts naming it; false for no row.
    static bool AddUserItem(orbimenuItemMac* row, DBx::DataBrowser& browser, DBx::DataBrowser::Item* container);

    // The set of a pop-up item (0, or beyond the last item: the chosen one); null for an item without one.
    orbimenuMenuSetMac* GetMenuSet(UInt16 index) const;
    orbimenuMenuSetMac* SelectedMenuSet() const { return GetMenuSet(0); }
    // The chosen set when the user may delete it (one the user made); null otherwise.
    orbimenuMenuSetMac* DeletableMenuSet() const;
    // The list's one selected top-level row; null for none, several or another kind.
    orbimenuItemMac* SelectedItem(DBID which) const;
    // Hands the description field's text to the menu; true when that changed its description.
    bool UpdateDescription(orbimenuUserMenuMac* menu) const;
    // The lower left for the first set of the pop-up (tab view) or for any other (command list).
    void ConfigureLowerLeftPane(WindowRef window, bool show);
    // Writes the edits held in memory into the working copies; with `commit`, makes them the menu sets.
    void SaveChanges(bool commit);
    // Ends a cell edit left open in either list as Return does, so that the text typed reaches its row.
    // False when the row refuses a menu name with a message (taken, no file name, refused by the file
    // system): the message is shown, the editor keeps the text, and whatever was to follow (a save, a
    // close) must not happen.
    [[nodiscard]] bool EndCellEditing();
    // A new menu set named after the application's file, added under the pane and selected alone;
    // nothing when a set of that name exists.
    void CreateAppMenuSet(const FSRef& application);

    DBx::DataBrowser* List(DBID which) const { return mLists[which].get(); }
    orbimenuWheelMac* Wheel() const { return mWheel.get(); }
    PPx::View* TabView() const { return mTabView; }
    PPx::View* MenuSetPopup() const { return mMenuSetPopup; }
    MenuRef GearMenu() const { return mGearMenu; }
    bool TimerArmed() const { return PPx::Timer::IsInstalled(); }

    void HandleNotification(DBx::ItemNotificationType<kDataBrowserContainerOpened>, DBx::DataBrowser& browser,
        void* data) override;
    void HandleNotification(DBx::ItemNotificationType<kDataBrowserSelectionSetChanged>, DBx::DataBrowser& browser,
        void* data) override;
    using DBx::DataBrowser::Container::HandleNotification;

protected:
    void DoTimer() override;
    OSStatus DoMouseDown(PPx::SysCarbonEvent& ioEvent, HIPoint inGlobal, UInt32 inModifiers) override;
    OSStatus DoControlClick(PPx::SysCarbonEvent& ioEvent, ControlRef inControl, HIPoint inWhere, UInt32 inModifiers) override;
    OSStatus DoControlContextualMenuClick(PPx::SysCarbonEvent& ioEvent, ControlRef inControl) override;
    OSStatus DoWindowActivated(PPx::SysCarbonEvent& ioEvent, WindowRef inWindow) override;
    OSStatus DoWindowDeactivated(PPx::SysCarbonEvent& ioEvent, WindowRef inWindow) override;
    OSStatus DoWindowModified(PPx::SysCarbonEvent& ioEvent, WindowRef inWindow, bool inModified) override;
    // Save and Revert are enabled only while the window holds changes.
    static void ShowModified(WindowRef inWindow, bool inModified);
    OSStatus DoControlValueFieldChanged(PPx::SysCarbonEvent& ioEvent, ControlRef inControl) override;
    OSStatus DoTextInputUnicodeForKeyEvent(PPx::SysCarbonEvent& ioEvent, const UniChar* inText, UInt32 inLength) override;
    OSStatus DoControlDragLeave(PPx::SysCarbonEvent& ioEvent, ControlRef inControl) override;
    OSStatus DoDataBrowserItemNotification(PPx::SysCarbonEvent& ioEvent, ControlRef inControl, DataBrowserItemID inItem,
        DataBrowserItemNotification inMessage, DataBrowserItemDataRef inData) override;
    OSStatus DoMenuEnableItems(PPx::SysCarbonEvent& ioEvent, MenuRef inMenu) override;
    OSStatus DoCommandProcess(PPx::SysCarbonEvent& ioEvent, HICommand& ioCommand, UInt32 inModifiers) override;
    OSStatus DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'help'>) override;
    OSStatus DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'rSet'>) override;
    OSStatus DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'hotk'>) override;
    OSStatus DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'SumT'>) override;
    OSStatus DoSpecificCommand(PPx::SysCarbonEvent& ioEvent, PPx::CommandTag<'ok  '>) override;
    OSStatus DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'iTab'>) override;
    OSStatus DoSpecificCommand(PPx::SysCarbonEvent& ioEvent, PPx::CommandTag<'save'>) override;
    OSStatus DoSpecificCommand(PPx::SysCarbonEvent& ioEvent, PPx::CommandTag<'rvrt'>) override;
    OSStatus DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'open'>) override;
    OSStatus DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'svas'>) override;
    OSStatus DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'App+'>) override;
    OSStatus DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'App-'>) override;
    OSStatus DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'APP-'>) override;
    OSStatus DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'Mod+'>) override;
    OSStatus DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'copy'>) override;
    OSStatus DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'Edit'>) override;
    OSStatus DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'Mod-'>) override;
    OSStatus DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'MOD-'>) override;
    OSStatus DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'Cmd+'>) override;
    OSStatus DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'Cmd-'>) override;
    OSStatus DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'CMD-'>) override;
    // The menu-sets-changed Apple event: every set reloads its hot keys from its folder.
    OSErr DoAppleEvent(const AppleEvent& event, AppleEvent& reply) override;
    OSStatus DoControlArbitraryMessage(PPx::SysCarbonEvent& ioEvent, ControlRef inControl) override;

    // Fills the menu-set pop-up and makes it the pane's (none when the view is no pop-up button).
    void PopulateMenuSets(PPx::View* popup);
    // Shows the background program's state on the start/stop button.
    void UpdateStartStopButton(Boolean* result);

private:
    void SetUpViews(HIViewRef root);
    // What choosing a menu set in the pop-up shows: the set opened and announced, the main area or the panel.
    void ShowChosenMenuSet();
    // Takes the set's item out of the pop-up, which gives up its hold on the row; answers the
    // item's number, 0 when the set had none.
    MenuItemIndex RemoveMenuSetItem(orbimenuMenuSetMac* set);
    // Puts the sets deleted since the last save back into the pop-up where they stood.
    void RestoreDeletedMenuSets();
    WindowRef Window() const;
    // The menu-set pop-up's menu, whose items carry the menu-set rows; null before there is one.
    MenuRef MenuSetMenu() const;
    ControlRef ListControl(DBID which) const { return mLists[which]->GetControl(); }
    // The row the list shows (its target), or null.
    DBx::DataBrowser::Item* ListTarget(DBID which) const;
    void SetUpList(DBID which, PPx::View* view);

    // Taken before anything else and let go after the working copies are removed.
    SettingsFolderLock mSettingsLock;
    MenuRef mGearMenu = nullptr;
    PPx::View* mTabView = nullptr;
    PPx::View* mMenuSetPopup = nullptr;
    // Whether the command list and its header strip stand where the first set wants them; the nib
    // places them for the other sets.
    bool mFirstSetArrangement = false;
    std::unique_ptr<orbimenuWheelMac> mWheel;
    std::array<std::unique_ptr<DBx::DataBrowser>, 2> mLists;
    // The sets "Delete Menu Set" took out of the pop-up since the last save, each with the number
    // of the item it held then: Revert undoes a deletion too.
    struct DeletedMenuSet {
        trl::auto_retained<orbimenuMenuSetMac> row;
        MenuItemIndex item;
    };
    std::vector<DeletedMenuSet> mDeletedMenuSets;
};
