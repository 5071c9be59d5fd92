// The configuration pane's commands, gear-menu enabling and reactions to the window, on the window
// the entry points make, with menu rows put into its menu list.

#include "config/CorvantConfigView.h"
#include "config/SelectionState.h"
#include "config/orbimenuConfigPane.h"
#include "config/orbimenuMenuMac.h"
#include "config/orbimenuMenuSetMac.h"
#include "wheel/orbimenuWheelMac.h"

#include "ModelFixture.h"
#include "config_window_fixture.h"

#include <standin/ae.h>
#include <standin/help.h>
#include <standin/launch.h>
#include <standin/graphics.h>
#include <standin/toolkit/hitheme.h>

#include <map>

namespace {

using configtest::Find;
using DBx::DataBrowser;
namespace fs = std::filesystem;

// Reads an edit field's contents through the CFString tag. The string that comes back belongs to
// the caller, so it is released after conversion, and the release is skipped when the field
// returned nothing.
std::string Text(HIViewRef view)
{
    CFStringRef text = nullptr;
    GetControlData(view, 0, kControlEditTextCFStringTag, sizeof text, &text, nullptr);
    const std::string result = standin::cf::ToUtf8(text);
    if (text)
        CFRelease(text);
    return result;
}

// `held` stays alive until SetControlData returns, so the reference passed in is valid for the
// whole call.
void SetText(HIViewRef view, const char* text)
{
    const PPx::CFString held(text);
    CFStringRef string = held.UseRef();
    SetControlData(view, 0, kControlEditTextCFStringTag, sizeof string, &string);
}

// Sends the event to the control's own target with the control as the direct object. The handler's
// status is returned so a test can tell noErr (taken) from eventNotHandledErr (passed on).
OSStatus SendToControl(HIViewRef control, EventClass eventClass, EventKind kind)
{
    PPx::SysCarbonEvent event(eventClass, kind);
    event.SetParameter(kEventParamDirectObject, typeControlRef, control);
    return event.SendTo(GetControlEventTarget(control));
}

// For each test, builds a real config window from the entry point, plus a list of the menu rows
// the test added. Subclasses override WriteMenuSets to put set folders on disk before the view
// reads them.
class PaneTest : public configtest::ConfigWindowTest {
protected:
    void SetUp() override
    {
        ConfigWindowTest::SetUp();
        // The menus resource folder must exist before WriteMenuSets writes into it and before
        // CreateConfigView looks for sets there.
        fs::create_directories(app / "Contents/Resources/menus");
        WriteMenuSets();
        // Empties the static menu mapping so that menus created by an earlier test cannot be
        // reached from this one.
        orbimenuMenu::sMenuMappings().clear();
        // Resets the help and launch recorders, so the pages and addresses a test checks are only
        // its own.
        standin::help::ClearPagesOpened();
        standin::launch::ResetRecords();
        view = CreateConfigView(nullptr, false);
        ASSERT_NE(view, nullptr);
        window = GetWindowRef(view);
        pane = view->GetPane();
        // Lets the events the view posts while opening run to completion before the menu list is
        // fetched and tests begin.
        standin::events::RunUntilIdle();
        menus = pane->List(orbimenuConfigPane::kMenuList);
    }
    void TearDown() override
    {
        // A test that disposes of the view itself sets view to null, so this cleanup is skipped in
        // that case.
        if (view) {
            // The list holds its rows until they leave it; the window going does not release them.
            menus->RemoveItems(0, nullptr, nullptr, kDataBrowserItemNoProperty);
            DeleteConfigView(view);
            DisposeWindow(window);
        }
        // Dropping the test's own holds only after the list has released its holds leaves the rows
        // with no remaining owner.
        rows.clear();
        ConfigWindowTest::TearDown();
    }
    // Runs in SetUp before the view is created. The base writes nothing, so the window opens with
    // no set files beyond the fixture's.
    virtual void WriteMenuSets() { }
    // A built-in (read-only) menu or a user menu, listed at the top level of the menu list.
    orbimenuMenuMac* AddMenu(const std::string& name, bool builtIn, const std::string& description = "")
    {
        // Built-in menus are written under "defaults" and user menus under "mine", both in the
        // test environment's root. The Description element is written only when one is given.
        const fs::path file = env.root() / (builtIn ? "defaults" : "mine") / name;
        model_test::WriteFile(file, "<Menu>" + (description.empty() ? "" : "<Description>" + description + "</Description>")
                                        + "<MenuItem>a</MenuItem></Menu>\n");
        // Each menu gets its own hot-key record. `records` keeps the record alive for the whole
        // test, after the menu has been created with a pointer to it.
        records.push_back(std::make_unique<HotKeys::c_HotKeyType>());
        const PPx::FSObject object(file.string());
        orbimenuMenu* menu = builtIn ? orbimenuMenu::CreateMenu(object, records.back().get())
                                     : orbimenuUserMenu::CreateMenu(object, records.back().get());
        // The factory result is cast to the Mac row type that the list holds. `rows` keeps a
        // reference that does not depend on the list.
        auto* row = dynamic_cast<orbimenuMenuMac*>(menu);
        rows.emplace_back(row);
        DataBrowser::Item* item = row;
        // No container is given, so the row lands at the top level of the list.
        menus->AddItems(1, &item, nullptr, kDataBrowserItemNoProperty);
        return row;
    }
    // Selects exactly these rows and lets the pane hear of it.
    void Select(std::vector<orbimenuMenuMac*> selected)
    {
        std::vector<DataBrowser::Item*> items(selected.begin(), selected.end());
        // kDataBrowserItemsAssign replaces the whole selection, so an empty vector clears it.
        menus->Select(items.size(), items.data(), kDataBrowserItemsAssign);
        // The pane's selection update is called directly, so every check after Select sees the
        // pane state for exactly this selection.
        orbimenuConfigPane::UpdateSelectionState(*menus);
    }
    // The gear menu's items by command, as shown.
    std::map<UInt32, bool> GearEnabling()
    {
        // Pops up the gear menu through the toolkit recorder, which keeps the enabled flag of each
        // item as it was shown.
        MenuRef gear = pane->GearMenu();
        standin::toolkit::ClearPopUpsShown();
        PopUpMenuSelect(gear, 0, 0, 0);
        std::map<UInt32, bool> enabled;
        const auto& shown = standin::toolkit::PopUpsShown().back().enabled;
        // Menu items are numbered from 1 while the recorded flags start at 0, hence `item - 1`.
        // Items with command 0 are left out of the map.
        for (MenuItemIndex item = 1; item <= CountMenuItems(gear); ++item) {
            MenuCommand command = 0;
            GetMenuItemCommandID(gear, item, &command);
            if (command)
                enabled[command] = shown[item - 1];
        }
        return enabled;
    }
    std::string Description(orbimenuMenuMac* menu) const
    {
        // CopyText hands back a string the caller owns, so it is released after conversion.
        CFStringRef text = menu->CopyText(orbimenuMenuMac::TextTag(), *menus);
        const std::string result = standin::cf::ToUtf8(text);
        CFRelease(text);
        return result;
    }
    // Deselection as the list reports it to the pane.
    OSStatus ReportDeselected(orbimenuMenuMac* row)
    {
        // Builds the item-notification event that the list wrapper handles: the list control as
        // the direct object, the row's ID, a deselected notification and no item data. The
        // returned status shows whether the pane took it.
        PPx::SysCarbonEvent event('PxAx', 3);
        ControlRef control = menus->GetControl();
        event.SetParameter(kEventParamDirectObject, typeControlRef, control);
        event.SetParameter(PPxAux::kEventParamItemID, typeUInt32, DataBrowser::IDOf(row));
        event.SetParameter(PPxAux::kEventParamNotification, typeUInt32, DataBrowserItemNotification(kDataBrowserItemDeselected));
        event.SetParameter(PPxAux::kEventParamItemData, typeVoidPtr, static_cast<void*>(nullptr));
        return event.SendTo(GetControlEventTarget(control));
    }

    CorvantConfigView* view = nullptr;
    WindowRef window = nullptr;
    orbimenuConfigPane* pane = nullptr;
    DataBrowser* menus = nullptr;
    // One hot-key record per menu made by AddMenu. They are destroyed with the fixture, after
    // TearDown.
    std::vector<std::unique_ptr<HotKeys::c_HotKeyType>> records;
    // Retained references to every added row, so a test can still reach a row after the list has
    // let it go.
    std::vector<trl::auto_retained<orbimenuMenuMac>> rows;
};

class PaneCommand : public PaneTest { };
class PaneMenuEnabling : public PaneTest { };

// Two sets of the defaults ("_System_", "Safari") and one of the user's own ("Mail", one menu).
class PaneCommandSets : public PaneTest {
protected:
    // Each folder is one set with one menu file inside. Only the user set's menu carries a
    // description.
    void WriteMenuSets() override
    {
        const fs::path defaults = app / "Contents/Resources/menus";
        model_test::WriteFile(defaults / "_System_/Main", "<Menu><MenuItem>a</MenuItem></Menu>\n");
        model_test::WriteFile(defaults / "Safari/Tabs", "<Menu><MenuItem>a</MenuItem></Menu>\n");
        model_test::WriteFile(Settings() / "Mail/Inbox", "<Menu><Description>mail</Description><MenuItem>a</MenuItem></Menu>\n");
    }
    // Fetches the MenuRef behind the set pop-up, which is the control found with ID 'menu' and -1.
    MenuRef PopupMenu() const
    {
        MenuRef menu = nullptr;
        GetControlData(Find(window, 'menu', -1), 0, 'mhan', sizeof menu, &menu, nullptr);
        return menu;
    }
    // Matches the item text exactly, then sets the pop-up's value to that 1-based item, which is
    // what switches the pane to the set. If no item matches, a failure is recorded and nothing
    // changes.
    void Choose(const char* name)
    {
        MenuRef menu = PopupMenu();
        for (MenuItemIndex item = 1; item <= CountMenuItems(menu); ++item) {
            CFStringRef text = nullptr;
            CopyMenuItemTextAsCFString(menu, item, &text);
            const bool found = standin::cf::ToUtf8(text) == name;
            CFRelease(text);
            if (found) {
                SetControl32BitValue(Find(window, 'menu', -1), item);
                return;
            }
        }
        ADD_FAILURE() << "no pop-up item " << name;
    }
    std::vector<orbimenuMenuMac*> ListedMenus()
    {
        std::vector<orbimenuMenuMac*> listed;
        // Walks every row in display order and keeps only the rows that are menus.
        for (DataBrowserTableViewRowIndex i = 0; i < menus->NumItems(kDataBrowserItemAnyState, nullptr, false); ++i)
            if (auto* menu = dynamic_cast<orbimenuMenuMac*>((*menus)[i]))
                listed.push_back(menu);
        return listed;
    }
    // Frames are in the parent view's coordinates, so Top and Height compare positions within the
    // same container.
    CGFloat Top(HIViewRef view) const
    {
        HIRect frame {};
        HIViewGetFrame(view, &frame);
        return frame.origin.y;
    }
    CGFloat Height(HIViewRef view) const
    {
        HIRect frame {};
        HIViewGetFrame(view, &frame);
        return frame.size.height;
    }
};

}

// A menu-bar command reaches the pane only while the config window has user focus.
TEST_F(PaneCommand, MenuBarChoicesReachTheCommandsAndOthersPassOn)
{
    SetUserFocusWindow(window);
    HICommand help { kHICommandFromMenu, 'help', { nullptr, 0 } };
    // The help command opens exactly one page of the help book, with neither path nor anchor.
    EXPECT_EQ(ProcessHICommand(&help), noErr);
    const auto pages = standin::help::PagesOpened();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].book, "Trelvo orbimenu Help");
    EXPECT_EQ(pages[0].path, "");
    EXPECT_EQ(pages[0].anchor, "");

    HICommand unknown { kHICommandFromMenu, 'zzzz', { nullptr, 0 } };
    // An unknown command comes back as eventNotHandledErr, so it can pass on to later handlers.
    EXPECT_EQ(ProcessHICommand(&unknown), eventNotHandledErr);
}

// The Apple event handler is installed while the view exists and removed by DeleteConfigView.
TEST_F(PaneCommand, RegistersForTheMenuSetsChangedEventWhileItLives)
{
    AEEventHandlerUPP handler = nullptr;
    URefCon refCon = nullptr;
    EXPECT_EQ(AEGetEventHandler('3DCM', '3dUP', &handler, &refCon, false), noErr);
    DeleteConfigView(view);
    DisposeWindow(window);
    // View is cleared so that TearDown does not dispose of the window a second time.
    view = nullptr;
    EXPECT_EQ(AEGetEventHandler('3DCM', '3dUP', &handler, &refCon, false), errAEHandlerNotFound);
}

TEST_F(PaneMenuEnabling, FollowsTheSelectedMenus)
{
    orbimenuMenuMac* first = AddMenu("First", false);
    orbimenuMenuMac* second = AddMenu("Second", false);
    orbimenuMenuMac* builtIn = AddMenu("Shipped", true);
    // Worked cases: 'Edit' needs exactly one editable menu, so two menus turn it off. One
    // read-only menu in the selection turns off 'Mod-' and 'Cmd-' while 'copy' stays on.
    struct Case {
        const char* name;
        std::vector<orbimenuMenuMac*> selected;
        std::map<UInt32, bool> expected;
    };
    // Adding an application's set is always offered; deleting follows the chosen set, not the
    // menus, and the set here is a shipped one.
    const Case cases[] = {
        { "none", {},
            { { 'Mod+', true }, { 'Cmd+', true }, { 'copy', false }, { 'Edit', false }, { 'Mod-', false },
                { 'Cmd-', false }, { 'App-', false }, { 'App+', true } } },
        { "one editable", { first },
            { { 'Mod+', true }, { 'Cmd+', true }, { 'copy', true }, { 'Edit', true }, { 'Mod-', true }, { 'Cmd-', true },
                { 'App-', false }, { 'App+', true } } },
        { "two editable", { first, second },
            { { 'Mod+', true }, { 'Cmd+', true }, { 'copy', true }, { 'Edit', false }, { 'Mod-', true },
                { 'Cmd-', true }, { 'App-', false }, { 'App+', true } } },
        { "a read-only one among them", { first, builtIn },
            { { 'Mod+', true }, { 'Cmd+', true }, { 'copy', true }, { 'Edit', false }, { 'Mod-', false },
                { 'Cmd-', false }, { 'App-', false }, { 'App+', true } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Select(c.selected);
        EXPECT_EQ(GearEnabling(), c.expected);
    }
}

// A menu the pane does not own keeps its disabled item, because the gear menu's handler declines
// the request.
TEST_F(PaneMenuEnabling, LeavesOtherMenusAlone)
{
    MenuRef other = nullptr;
    CreateNewMenu(300, 0, &other);
    AppendMenuItemTextWithCFString(other, CFSTR("Copy"), kMenuItemAttrDisabled, 'copy', nullptr);
    PPx::SysCarbonEvent event(kEventClassMenu, kEventMenuEnableItems);
    event.SetParameter(kEventParamDirectObject, typeMenuRef, other);
    // The pane's handler sits on the gear menu only; asked directly about another, it passes.
    EXPECT_EQ(event.SendTo(GetMenuEventTarget(pane->GearMenu())), eventNotHandledErr);
    EXPECT_FALSE(IsMenuItemEnabled(other, 1));
    ReleaseMenu(other);
}

TEST_F(PaneCommand, SelectionShowsTheMenuItsDescriptionAndTheLowerLeft)
{
    orbimenuMenuMac* mine = AddMenu("Mine", false, "my words");
    orbimenuMenuMac* shipped = AddMenu("Shipped", true, "shipped words");
    HIViewRef description = Find(window, 'desc', 0);
    HIViewRef tabs = Find(window, 'tab ', 0);
    HIViewRef picture = Find(window, 'fndr', 0);
    HIViewRef instructions = Find(window, 'inst', 0);
    // With tab 2 chosen, a selected user menu leaves the picture hidden. In the later cases, the
    // picture reappears because the tabs hide.
    SetControl32BitValue(tabs, 2);
    struct Case {
        const char* name;
        std::vector<orbimenuMenuMac*> selected;
        orbimenuMenu* previewed;
        const char* text;
        bool fieldEnabled;
        bool tabsShown;
        bool pictureShown;
    };
    const Case cases[] = {
        { "a user menu", { mine }, mine, "my words", true, true, false },
        { "a built-in menu", { shipped }, shipped, "shipped words", false, false, true },
        { "two menus", { mine, shipped }, nullptr, "", false, false, true },
        { "none", {}, nullptr, "", false, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Select(c.selected);
        // The wheel previews a menu only for a single selection; any other selection gives null.
        EXPECT_EQ(pane->Wheel()->MenuAt(0), c.previewed);
        EXPECT_EQ(Text(description), c.text);
        EXPECT_EQ(bool(IsControlEnabled(description)), c.fieldEnabled);
        EXPECT_EQ(bool(HIViewIsLatentlyVisible(tabs)), c.tabsShown);
        EXPECT_EQ(bool(HIViewIsLatentlyVisible(picture)), c.pictureShown);
        // The first set is chosen: no instructions.
        EXPECT_FALSE(HIViewIsLatentlyVisible(instructions));
        // The list reports a selected row only when exactly one is selected. For none or several,
        // the ID is 0.
        EXPECT_EQ(DataBrowser::IDOf(SelectedRowOf(menus->GetControl())),
            c.selected.size() == 1 ? DataBrowser::IDOf(c.selected[0]) : 0u);
    }
}

TEST_F(PaneCommand, TypingMarksTheWindowAndDeselectingStoresOnlyAChangedDescription)
{
    orbimenuMenuMac* mine = AddMenu("Mine", false, "old");
    Select({ mine });
    HIViewRef description = Find(window, 'desc', 0);

    // An empty text-input event sent to the field is enough to mark the window modified.
    PPx::SysCarbonEvent key(kEventClassTextInput, kEventTextInputUnicodeForKeyEvent);
    const UniChar nothing[] = { 0 };
    SetEventParameter(key.GetEventRef(), kEventParamTextInputSendText, typeUnicodeText, 0, nothing);
    key.SendTo(GetControlEventTarget(description));
    EXPECT_TRUE(IsWindowModified(window));

    SetWindowModified(window, false);
    // Deselecting with the text unchanged is passed on as eventNotHandledErr. The stored
    // description and the cleared mark both stay as they were.
    EXPECT_EQ(ReportDeselected(mine), eventNotHandledErr);
    EXPECT_EQ(Description(mine), "old");
    EXPECT_FALSE(IsWindowModified(window));

    SetText(description, "new");
    // Changed text is written to the menu when the row is deselected, and the window is marked.
    ReportDeselected(mine);
    EXPECT_EQ(Description(mine), "new");
    EXPECT_TRUE(IsWindowModified(window));

    // A disabled field (a built-in menu shown) hands nothing over.
    SetWindowModified(window, false);
    SetText(description, "ignored");
    DisableControl(description);
    // With the field disabled, UpdateDescription returns false and writes nothing, even though the
    // text differs.
    EXPECT_FALSE(pane->UpdateDescription(dynamic_cast<orbimenuUserMenuMac*>(mine)));
    EXPECT_EQ(Description(mine), "new");
    EXPECT_FALSE(IsWindowModified(window));
}

// Save is the default button. Toggling true, false, true checks that both buttons follow the mark
// in each direction.
TEST_F(PaneCommand, TheModifiedMarkEnablesSaveAndRevert)
{
    ControlRef save = nullptr;
    ASSERT_EQ(GetWindowDefaultButton(window, &save), noErr);
    ASSERT_NE(save, nullptr);
    HIViewRef revert = Find(window, 'rvrt', 0);
    for (bool modified : { true, false, true }) {
        SetWindowModified(window, modified);
        EXPECT_EQ(bool(IsControlEnabled(save)), modified);
        EXPECT_EQ(bool(IsControlEnabled(revert)), modified);
    }
}

// Deactivation writes the field's text into the selected menu but does not clear the modified
// mark.
TEST_F(PaneCommand, DeactivationStoresTheDescriptionAndKeepsTheMark)
{
    orbimenuMenuMac* mine = AddMenu("Mine", false, "old");
    Select({ mine });
    SetText(Find(window, 'desc', 0), "while away");
    SetWindowModified(window, true);
    PPx::SysCarbonEvent deactivated(kEventClassWindow, kEventWindowDeactivated);
    deactivated.SetParameter(kEventParamDirectObject, typeWindowRef, window);
    deactivated.SendTo(GetWindowEventTarget(window));
    EXPECT_EQ(Description(mine), "while away");
    EXPECT_TRUE(IsWindowModified(window));
}

TEST_F(PaneCommand, MouseDownEndsEditingAndALeavingDragShowsTheArrow)
{
    orbimenuMenuMac* mine = AddMenu("Mine", false);
    // Starts editing the new row's name in place.
    ASSERT_EQ(menus->Edit(mine, kIconAndNameColumn), noErr);
    DataBrowserItemID item = 0;
    GetDataBrowserEditItem(menus->GetControl(), &item, nullptr);
    ASSERT_EQ(item, DataBrowser::IDOf(mine));

    PPx::SysCarbonEvent down(kEventClassMouse, kEventMouseDown);
    // The mouse-down ends the edit yet is passed on, so the click is still handled normally.
    EXPECT_EQ(down.SendTo(GetWindowEventTarget(window)), eventNotHandledErr);
    GetDataBrowserEditItem(menus->GetControl(), &item, nullptr);
    EXPECT_EQ(item, 0u);

    standin::toolkit::ClearThemeCursorsSet();
    SendToControl(menus->GetControl(), kEventClassControl, kEventControlDragLeave);
    // A drag leaving the list sets the arrow cursor exactly once.
    EXPECT_EQ(standin::toolkit::ThemeCursorsSet(), std::vector<ThemeCursor> { kThemeArrowCursor });
}

TEST_F(PaneCommand, ClicksOpenTheWebLinkAndStaticTextAddresses)
{
    // A click on the web link opens its one fixed address.
    EXPECT_EQ(SendToControl(Find(window, 'url ', 0), kEventClassControl, kEventControlClick), noErr);
    EXPECT_EQ(standin::launch::OpenedURLs(), std::vector<std::string> { "https://www.karvesta.example/trelvo" });

    HIViewRef status = Find(window, 'stxt', 0);
    struct Case {
        const char* text;
        OSStatus result;
        std::vector<std::string> opened;
    };
    // Worked cases: a bare host name is opened with an http scheme added, and empty text opens
    // nothing but the click still counts as handled.
    const Case cases[] = {
        { "www.karvesta.example", noErr, { "http://www.karvesta.example" } },
        { "", noErr, {} },
        // The 'cfnr' error leaves the handler as the framework's internal-error status.
        { "no address here", eventInternalErr, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        standin::launch::ResetRecords();
        SetControlTitleWithCFString(status, PPx::CFString(c.text).UseRef());
        // A click on a static text that reaches the pane's click handler (here the web link's).
        PPx::SysCarbonEvent click(kEventClassControl, kEventControlClick);
        click.SetParameter(kEventParamDirectObject, typeControlRef, status);
        EXPECT_EQ(click.SendTo(GetControlEventTarget(Find(window, 'url ', 0))), c.result);
        EXPECT_EQ(standin::launch::OpenedURLs(), c.opened);
    }
    // The header strip is no static text: the click is taken and nothing opens.
    standin::launch::ResetRecords();
    // Both a plain click and a contextual click on the header strip are taken without opening
    // anything.
    EXPECT_EQ(SendToControl(Find(window, 'hdr ', 1), kEventClassControl, kEventControlClick), noErr);
    EXPECT_EQ(SendToControl(Find(window, 'hdr ', 1), kEventClassControl, kEventControlContextualMenuClick), noErr);
    EXPECT_TRUE(standin::launch::OpenedURLs().empty());
}

// 'iTab' reads the tab value. Tab 1 shows the picture; tab 2 shows the header strip and the
// command list.
TEST_F(PaneCommand, TheTabCommandShowsThePictureOrTheCommandList)
{
    HIViewRef tabs = Find(window, 'tab ', 0);
    for (SInt32 tab : { 1, 2, 1 }) {
        SCOPED_TRACE(tab);
        SetControl32BitValue(tabs, tab);
        EXPECT_EQ(PPx::EventUtils::SendCommandID('iTab', GetWindowEventTarget(window)), noErr);
        EXPECT_EQ(bool(HIViewIsLatentlyVisible(Find(window, 'fndr', 0))), tab == 1);
        EXPECT_EQ(bool(HIViewIsLatentlyVisible(Find(window, 'hdr ', 1))), tab == 2);
        EXPECT_EQ(bool(HIViewIsLatentlyVisible(Find(window, 'DB  ', 1))), tab == 2);
    }
}

// The pop-up's item numbers match GetMenuSet's numbering, and choosing an item makes that set the
// list's target.
TEST_F(PaneCommandSets, TheFirstSetShowsTheTabsAndOthersTheTallerCommandList)
{
    HIViewRef commands = Find(window, 'DB  ', 1);
    HIViewRef strip = Find(window, 'hdr ', 1);
    // Opened at the start: the first set, the command list moved down below the tabs.
    ASSERT_NE(pane->GetMenuSet(1), nullptr);
    EXPECT_EQ(menus->Target(), DataBrowser::IDOf(pane->GetMenuSet(1)));
    struct Case {
        MenuItemIndex item;
        CGFloat listTop, listHeight, stripTop;
        bool tabsShown;
    };
    // Between two sets other than the first nothing moves. A set that becomes the target selects its
    // first row, here the first set's built-in "Main": the tab view shows for an editable menu only.
    const Case cases[] = {
        { 2, 106, 310, 86, false },
        { 3, 106, 310, 86, false },
        { 1, 124, 292, 104, false },
        { 3, 106, 310, 86, false },
    };
    // The opening layout is the first set's, checked before any switch.
    EXPECT_EQ(Top(commands), 124);
    EXPECT_EQ(Height(commands), 292);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        SetControl32BitValue(Find(window, 'menu', -1), c.item);
        EXPECT_EQ(menus->Target(), DataBrowser::IDOf(pane->GetMenuSet(c.item)));
        EXPECT_EQ(Top(commands), c.listTop);
        EXPECT_EQ(Height(commands), c.listHeight);
        EXPECT_EQ(Top(strip), c.stripTop);
        EXPECT_EQ(bool(HIViewIsLatentlyVisible(Find(window, 'tab ', 0))), c.tabsShown);
        // The main view stays visible for every set.
        EXPECT_TRUE(HIViewIsLatentlyVisible(Find(window, 'main', 0)));
    }
}

TEST_F(PaneCommandSets, AnItemWithoutASetShowsThePanelAndResizesTheWindow)
{
    // Adds an item with no set behind it. The pop-up's maximum is raised so its value can reach
    // the new item.
    MenuRef menu = PopupMenu();
    AppendMenuItemTextWithCFString(menu, CFSTR("None"), 0, 0, nullptr);
    HIViewRef popup = Find(window, 'menu', -1);
    SetControl32BitMaximum(popup, CountMenuItems(menu));
    Rect before {};
    GetWindowBounds(window, kWindowGlobalPortRgn, &before);
    // Cleared so that only transitions caused by this test are counted.
    standin::toolkit::ClearTransitions();

    Choose("None");
    EXPECT_FALSE(HIViewIsLatentlyVisible(Find(window, 'main', 0)));
    EXPECT_TRUE(HIViewIsLatentlyVisible(Find(window, 'pane', 0)));
    EXPECT_EQ(menus->Target(), 0u);
    const auto& transitions = standin::toolkit::Transitions();
    ASSERT_EQ(transitions.size(), 1u);
    EXPECT_EQ(transitions[0].effect, kWindowSlideTransitionEffect);
    EXPECT_EQ(transitions[0].action, kWindowResizeTransitionAction);
    Rect after {};
    GetWindowBounds(window, kWindowGlobalPortRgn, &after);
    HIRect panel {};
    HIViewGetFrame(Find(window, 'pane', 0), &panel);
    // The window keeps its top-left corner and is resized to fit exactly around the panel's far
    // edges.
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.bottom, before.top + CGRectGetMaxY(panel));
    EXPECT_EQ(after.right, before.left + CGRectGetMaxX(panel));

    Choose("Safari");
    EXPECT_TRUE(HIViewIsLatentlyVisible(Find(window, 'main', 0)));
    EXPECT_FALSE(HIViewIsLatentlyVisible(Find(window, 'pane', 0)));
    // `transitions` refers to the recorder itself, so this size check sees any new entries.
    // Switching back to a set adds no transition.
    EXPECT_EQ(transitions.size(), 1u);
}

TEST_F(PaneCommandSets, DeletingTheLastMenuMakesANewOne)
{
    Choose("Mail");
    auto listed = ListedMenus();
    ASSERT_EQ(listed.size(), 1u);
    Select({ listed[0] });
    // 'Mod-' deletes the one selected menu, which also clears the wheel's preview and empties the
    // list.
    EXPECT_EQ(PPx::EventUtils::SendCommandID('Mod-', GetWindowEventTarget(window)), noErr);
    EXPECT_EQ(pane->Wheel()->MenuAt(0), nullptr);
    EXPECT_EQ(menus->NumItems(kDataBrowserItemAnyState, nullptr, true), 0u);
    // The replacement menu is made only once the queued events run, not inside the command.
    standin::events::RunUntilIdle();
    listed = ListedMenus();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_NE(standin::cf::ToUtf8(listed[0]->Name().UseRef()), "Inbox");
    EXPECT_TRUE(IsWindowModified(window));
}

TEST_F(PaneCommandSets, TheHotKeyCommandMarksTheSetAndTheWindow)
{
    Choose("Mail");
    SetWindowModified(window, false);
    orbimenuMenuSetMac* set = pane->SelectedMenuSet();
    ASSERT_NE(set, nullptr);
    EXPECT_FALSE(set->IsDirty());
    // 'hotk' is sent to the application target and still reaches the pane, which marks both the
    // chosen set and the window.
    EXPECT_EQ(PPx::EventUtils::SendCommandID('hotk', GetApplicationEventTarget()), noErr);
    EXPECT_TRUE(set->IsDirty());
    EXPECT_TRUE(IsWindowModified(window));
}

TEST_F(PaneCommandSets, DeactivationWritesTheWorkingCopyAndKeepsTheMark)
{
    Choose("Mail");
    auto listed = ListedMenus();
    ASSERT_EQ(listed.size(), 1u);
    Select({ listed[0] });
    SetText(Find(window, 'desc', 0), "written on leaving");
    SetWindowModified(window, true);
    PPx::SysCarbonEvent deactivated(kEventClassWindow, kEventWindowDeactivated);
    deactivated.SetParameter(kEventParamDirectObject, typeWindowRef, window);
    deactivated.SendTo(GetWindowEventTarget(window));
    // Deactivation writes the menu into the set's "~temp" working copy.
    std::ifstream file(Settings() / "Mail/~temp/Inbox");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("written on leaving"), std::string::npos) << text;
    EXPECT_TRUE(IsWindowModified(window));
    // The set folder itself waits for a save.
    std::ifstream saved(Settings() / "Mail/Inbox");
    const std::string kept((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept.find("written on leaving"), std::string::npos);
}

namespace {

// The window as a person sees it, kept as pictures: the first set with its tab view, and another
// set whose command list sits higher and is taller, each with a menu selected and previewed.
class PaneCommandPicture : public PaneCommandSets {
protected:
    // Writes command sets, in nested CommandSet elements, for the shipped root and for one shipped
    // set, then menus that list commands by ID. It also writes two user sets, one of which shares
    // its folder name with a shipped set.
    void WriteMenuSets() override
    {
        using model_test::Command;
        const fs::path defaults = app / "Contents/Resources/menus";
        // Builds menu XML with the description and the items in the given order. Repeated items
        // are kept, as "Inbox" shows.
        const auto menu = [](const std::string& description, std::initializer_list<const char*> items) {
            std::string text = "<Menu><Description>" + description + "</Description>";
            for (const char* item : items)
                text += std::string("<MenuItem>") + item + "</MenuItem>";
            return text + "</Menu>\n";
        };
        model_test::WriteFile(defaults / "~commands",
            "<CommandSet SetName=\"All\"><CommandSet SetName=\"Everywhere\">" + Command("all.copy", "Copy")
                + Command("all.paste", "Paste") + "</CommandSet></CommandSet>\n");
        model_test::WriteFile(defaults / "Safari/~commands",
            "<CommandSet><CommandSet SetName=\"Tabs\">" + Command("tab.new", "New Tab") + Command("tab.close", "Close Tab")
                + "</CommandSet><CommandSet SetName=\"Pages\">" + Command("page.back", "Back")
                + Command("page.forward", "Forward") + Command("page.reload", "Reload") + "</CommandSet></CommandSet>\n");
        model_test::WriteFile(defaults / "Safari/Tabs", menu("Open and close tabs", { "tab.new", "tab.close", "all.copy" }));
        model_test::WriteFile(defaults / "Safari/Browse", menu("Back and forward", { "page.back", "page.forward", "page.reload" }));
        model_test::WriteFile(defaults / "_System_/Main", menu("Everyday", { "all.copy", "all.paste" }));
        model_test::WriteFile(Settings() / "Safari/Pages", menu("My pages", { "page.back", "tab.new", "all.paste" }));
        model_test::WriteFile(Settings() / "Mail/Inbox", menu("Reading mail", { "all.copy", "all.paste", "all.copy" }));
        model_test::WriteFile(Settings() / "Mail/Sending", menu("Writing mail", { "all.paste" }));
    }
    // On a miss, records a failure and returns null, which Photograph's ASSERT_TRUE then stops on.
    orbimenuMenuMac* Listed(const std::string& name)
    {
        for (orbimenuMenuMac* menu : ListedMenus())
            if (standin::cf::ToUtf8(menu->Name().Get()) == name)
                return menu;
        ADD_FAILURE() << "no menu " << name;
        return nullptr;
    }
    // Selects the named menu of the chosen set and keeps the window's picture.
    void Photograph(const std::string& menuName, const char* file)
    {
        orbimenuMenuMac* menu = Listed(menuName);
        ASSERT_TRUE(menu);
        Select({ menu });
        // Lets deferred updates finish, so the preview and the picture show the new selection.
        standin::events::RunUntilIdle();
        EXPECT_EQ(pane->Wheel()->MenuAt(0), menu) << "the preview shows the selected menu";
        ShowWindow(window);
        CGImageRef picture = standin::toolkit::RenderWindow(window);
        ASSERT_NE(picture, nullptr);
        // CONFIG_SNAPSHOTS names the output folder, which is created if it is missing.
        fs::create_directories(CONFIG_SNAPSHOTS);
        EXPECT_TRUE(standin::graphics::WritePNGFile(picture, (fs::path(CONFIG_SNAPSHOTS) / file).c_str()));
        CGImageRelease(picture);
    }
};

TEST_F(PaneCommandPicture, TheFirstSetAndAnotherAsAPersonSeesThem)
{
    HIViewRef commands = Find(window, 'DB  ', 1);
    ASSERT_EQ(menus->Target(), DataBrowser::IDOf(pane->GetMenuSet(1)));
    // Picks tab 1 and sends 'iTab', so the first picture shows the tab view with its picture.
    SetControl32BitValue(Find(window, 'tab ', 0), 1);
    PPx::EventUtils::SendCommandID('iTab', GetWindowEventTarget(window));
    Photograph("Pages", "config-window-first-set.png");
    EXPECT_TRUE(HIViewIsLatentlyVisible(Find(window, 'tab ', 0)));
    EXPECT_EQ(Top(commands), 124);

    // The second picture is taken with another set chosen, which has no tab view and uses the
    // higher, taller command list.
    Choose("Mail");
    Photograph("Inbox", "config-window-other-set.png");
    EXPECT_FALSE(HIViewIsLatentlyVisible(Find(window, 'tab ', 0)));
    EXPECT_EQ(Top(commands), 106);
    EXPECT_EQ(Height(commands), 310);
}

}
