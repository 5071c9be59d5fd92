// The menu sets of a whole configuration window: its pop-up, the chosen set and the working copies.

#include "config/CorvantConfigView.h"
#include "config/orbimenuConfigPane.h"
#include "config/orbimenuMenuMac.h"
#include "config/orbimenuMenuSetMac.h"
#include "wheel/orbimenuWheelMac.h"

#include "ModelFixture.h"
#include "shown_window_fixture.h"

#include <standin/ae.h>
#include <standin/icons.h>
#include <standin/loop.h>
#include <standin/process.h>
#include <standin/process/registry.h>
#include <standin/toolkit/menus.h>

#include <functional>
#include <optional>

namespace {

using DBx::DataBrowser;
using model_test::ReadFile;
using model_test::WriteFile;
namespace fs = std::filesystem;

void SetMenuSetPreference(SInt32 number)
{
    // Stored under the test identifier and synchronized, so the next opened window reads it. In
    // the cases below, 3 opens _System_ and 4 opens Empty, the third and fourth pop-up items,
    // while 0 opens the first.
    const PPx::CFString application(configtest::kIdentifier);
    CFNumberRef value = CFNumberCreate(nullptr, kCFNumberSInt32Type, &number);
    CFPreferencesSetAppValue(PPx::CFString("MenuSet").Get(), value, application.Get());
    CFRelease(value);
    CFPreferencesAppSynchronize(application.Get());
}

std::string Text(CFStringRef text)
{
    // A null string becomes "(null)", so a failure shows it instead of an empty string.
    return text ? standin::cf::ToUtf8(text) : std::string("(null)");
}

class MenuSetRowWindow : public configtest::ConfigWindowTest {
protected:
    void SetUp() override
    {
        ConfigWindowTest::SetUp();
        const fs::path menus = app / "Contents/Resources/menus";
        // Three default sets, each with a one-item "Files" menu; "~skins", ".hidden" and the plain
        // file "notes" must not become sets.
        for (const char* set : { "Mail", "Safari", "_System_" })
            WriteFile(menus / set / "Files", "<Menu><MenuItem>a</MenuItem></Menu>\n");
        fs::create_directories(menus / "~skins");
        fs::create_directories(Settings() / "Safari");
        fs::create_directories(Settings() / "Empty");
        fs::create_directories(Settings() / ".hidden");
        WriteFile(Settings() / "notes", "a plain file");
    }
    void TearDown() override
    {
        Close();
        ConfigWindowTest::TearDown();
    }
    void Open()
    {
        view = CreateConfigView(nullptr, false);
        ASSERT_NE(view, nullptr);
        window = GetWindowRef(view);
        pane = view->GetPane();
        // The stored set is opened only once the event loop runs, so Open returns after the loop
        // goes idle.
        standin::events::RunUntilIdle();
    }
    void Close()
    {
        // Close may run twice, in a test and again in TearDown; the null check makes the second
        // call do nothing.
        if (!view)
            return;
        DeleteConfigView(view);
        // The window reference is fetched before the view is deleted, so it can still be disposed
        // afterwards.
        DisposeWindow(window);
        view = nullptr;
    }
    MenuRef PopupMenu() const
    {
        MenuRef menu = nullptr;
        GetControlData(pane->MenuSetPopup()->GetSysView(), 0, 'mhan', sizeof menu, &menu, nullptr);
        return menu;
    }
    orbimenuMenuSetMac* Target() const
    {
        // The set row the menu list is targeting, or null if the target is not a set.
        return dynamic_cast<orbimenuMenuSetMac*>(DataBrowser::RowOf(pane->List(orbimenuConfigPane::kMenuList)->Target()));
    }

    CorvantConfigView* view = nullptr;
    WindowRef window = nullptr;
    orbimenuConfigPane* pane = nullptr;
};

TEST_F(MenuSetRowWindow, ThePopUpListsTheSetsWithTheirIconsAndTheRowsAsReferences)
{
    Open();
    MenuRef menu = PopupMenu();
    ASSERT_TRUE(menu);
    std::vector<std::string> texts;
    for (MenuItemIndex item = 1; item <= CountMenuItems(menu); ++item) {
        CFStringRef text = nullptr;
        CopyMenuItemTextAsCFString(menu, item, &text);
        texts.push_back(Text(text));
        if (text)
            CFRelease(text);
        URefCon refCon = 0;
        GetMenuItemRefCon(menu, item, &refCon);
        // Each item's refCon is the set row itself, so its name and icon can be checked against
        // the item.
        auto* row = dynamic_cast<orbimenuMenuSetMac*>(reinterpret_cast<DataBrowser::Item*>(refCon));
        ASSERT_TRUE(row);
        EXPECT_EQ(Text(row->Name().Get()), texts.back());
        UInt8 type = 0;
        Handle icon = nullptr;
        GetMenuItemIconHandle(menu, item, &type, &icon);
        EXPECT_EQ(reinterpret_cast<IconRef>(icon), row->Icon());
        // The icon type is kMenuIconRefType only for a set with an icon, and 0 otherwise.
        EXPECT_EQ(type, row->Icon() ? kMenuIconRefType : 0);
    }
    // Defaults in ASCII order, then the user-only "Empty".
    EXPECT_EQ(texts, (std::vector<std::string> { "Mail", "Safari", "_System_", "Empty" }));
    EXPECT_TRUE(fs::is_directory(Settings() / "Safari" / "~temp"));

    Close();
    // Closing removes each "~temp" and releases every row, leaving the name registry empty.
    EXPECT_FALSE(fs::exists(Settings() / "Safari" / "~temp")) << "the pane's end removes the working copies";
    EXPECT_FALSE(fs::exists(Settings() / "Empty" / "~temp"));
    EXPECT_TRUE(orbimenuMenuSet::sMenuSetNames().empty()) << "every row went with the window";
}

TEST_F(MenuSetRowWindow, TheStoredChoiceOpensOnceTheWindowRunsAndAnEmptySetGetsANewMenu)
{
    struct Case {
        SInt32 stored;
        const char* opened;
        std::vector<std::string> listed;
    };
    const Case cases[] = {
        { 0, "Mail", { "Files", "" } },
        { 3, "_System_", { "Files", "" } },
        { 4, "Empty", { "Untitled" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opened);
        SetMenuSetPreference(c.stored);
        Open();
        orbimenuMenuSetMac* set = Target();
        ASSERT_TRUE(set);
        EXPECT_EQ(Text(set->SetName().Get()), c.opened);
        DataBrowser& list = *pane->List(orbimenuConfigPane::kMenuList);
        std::vector<std::string> listed;
        // The list returns null past its last row, which ends the loop.
        for (DataBrowserTableViewRowIndex index = 0; list[index]; ++index)
            listed.push_back(Text(dynamic_cast<orbimenuItemMac*>(list[index])->Name().Get()));
        // Sorted in descending order, so a row with an empty name comes after "Files".
        std::sort(listed.rbegin(), listed.rend());
        EXPECT_EQ(listed, c.listed);
        if (c.listed.size() == 1) {
            // An empty set is given an "Untitled" menu, which is selected alone and marks both the
            // set and the window as changed.
            EXPECT_EQ(list.NumItems(kDataBrowserItemIsSelected, nullptr, true), 1u) << "the new menu alone is selected";
            EXPECT_TRUE(set->IsDirty());
            EXPECT_TRUE(IsWindowModified(window));
        }
        Close();
    }
}

}

namespace {

// The nib's list as the window makes it: a menu selected there is shown in the preview; its
// hot-key column is a custom one, so a press on a cell pops the shortcuts menu up, and the nib's
// item names are what the cell shows.
TEST_F(MenuSetRowWindow, ASelectedMenuIsPreviewedAndItsHotKeyCellPopsTheShortcutsUp)
{
    WriteFile(Settings() / "_System_" / "Tools", "<Menu><Name>Tools</Name><MenuItem>undo</MenuItem></Menu>\n");
    SetMenuSetPreference(3);
    Open();
    DataBrowser& list = *pane->List(orbimenuConfigPane::kMenuList);
    std::optional<DataBrowserTableViewRowIndex> tools;
    for (DataBrowserTableViewRowIndex index = 0; list[index]; ++index)
        if (Text(dynamic_cast<orbimenuItemMac*>(list[index])->Name().Get()) == "Tools")
            tools = index;
    ASSERT_TRUE(tools);
    // A press on column 0 selects Tools, and the preview then shows it as its first menu.
    ASSERT_TRUE(standin::toolkit::BrowserPressCell(list.GetControl(), *tools, 0, 0));
    auto* menu = dynamic_cast<orbimenuMenuMac*>(list[*tools]);
    ASSERT_TRUE(menu);
    EXPECT_EQ(pane->Wheel()->MenuAt(0), static_cast<orbimenuMenu*>(menu)) << "the selected menu is in the preview";
    const std::size_t shown = standin::toolkit::PopUpsShown().size();
    // The queued choice answers the pop-up that the press on column 2 opens, and the cell then
    // reads " Button2".
    standin::toolkit::QueuePopUpChoice(9);
    ASSERT_TRUE(standin::toolkit::BrowserPressCell(list.GetControl(), *tools, 2, 0));
    EXPECT_EQ(standin::toolkit::PopUpsShown().size(), shown + 1);
    const PPx::CFString text(menu->CopyText(orbimenuMenuMac::HotKeyTag(), list), PPx::retain_No);
    EXPECT_EQ(Text(text.Get()), " Button2");
    EXPECT_TRUE(IsWindowModified(window));
}

// The device helper's news that the saved sets changed, '3DCM'/'3dUP' delivered over the process
// socket as from another process of the user: every set reads its folder's hot keys again, and the
// selected set gives them to the rows of its list.
class SaveRevertMenuSetsChanged : public MenuSetRowWindow {
protected:
    void SetUp() override
    {
        MenuSetRowWindow::SetUp();
        // Registered so the process socket can deliver the event to this process.
        registration = standin::RegisterProcess("Trelvo orbimenu", 'Corv', "");
        WriteFile(Settings() / "_System_" / "Tools", "<Menu><Name>Tools</Name><MenuItem>undo</MenuItem></Menu>\n");
        SetMenuSetPreference(3);
        Open();
        // Saved behind the window's back, as another window or an import on another computer would.
        for (const char* set : { "_System_", "Safari" })
            WriteFile(Settings() / set / "~hotkeys",
                std::string("<HotKeys TargetApp=\"") + set
                    + "\"><HotKey><Menu>Tools</Menu><Key>2</Key><Device>zephrin</Device><Modifier></Modifier>"
                      "<VirtualKey>16</VirtualKey></HotKey></HotKeys>\n");
    }
    std::string HotKeyOf(const char* name)
    {
        DataBrowser& list = *pane->List(orbimenuConfigPane::kMenuList);
        for (DataBrowserTableViewRowIndex index = 0; list[index]; ++index) {
            auto* menu = dynamic_cast<orbimenuMenuMac*>(list[index]);
            if (menu && Text(menu->Name().Get()) == name)
                return Text(PPx::CFString(menu->CopyText(orbimenuMenuMac::HotKeyTag(), list), PPx::retain_No).Get());
        }
        // Returned when no listed row has that name, for example when no set's rows are listed.
        return "(no row)";
    }
    bool WorkingCopyHasTheSavedKey(const char* set)
    {
        return ReadFile(Settings() / set / "~temp" / "~hotkeys").find("<Key>2</Key>") != std::string::npos;
    }
    // Sends the event to this process without waiting, then runs the loop until `done` or a while.
    void SendMenuSetsChanged(const std::function<bool()>& done) { configtest::SendMenuSetsChangedToSelf(done); }

    std::unique_ptr<standin::ProcessRegistration> registration;
};

TEST_F(SaveRevertMenuSetsChanged, EverySetReloadsAndTheSelectedSetsRowsTakeTheSavedHotKeys)
{
    // Before the news, Tools has no key.
    EXPECT_EQ(HotKeyOf("Tools"), "None");
    SendMenuSetsChanged([&] { return HotKeyOf("Tools") == " Button2"; });
    EXPECT_EQ(HotKeyOf("Tools"), " Button2");
    EXPECT_TRUE(WorkingCopyHasTheSavedKey("_System_"));
    EXPECT_TRUE(WorkingCopyHasTheSavedKey("Safari"));
}

TEST_F(SaveRevertMenuSetsChanged, WithNoSetSelectedTheSetsReloadAndNoRowIsGivenKeys)
{
    // The pop-up's value names no set.
    HIViewRef popup = pane->MenuSetPopup()->GetSysView();
    // With the minimum lowered to 0, a value of 0 names no set, and SelectedMenuSet returns null.
    SetControl32BitMinimum(popup, 0);
    SetControl32BitValue(popup, 0);
    ASSERT_EQ(pane->SelectedMenuSet(), nullptr);
    SendMenuSetsChanged([&] { return WorkingCopyHasTheSavedKey("_System_") && WorkingCopyHasTheSavedKey("Safari"); });
    EXPECT_TRUE(WorkingCopyHasTheSavedKey("_System_"));
    EXPECT_TRUE(WorkingCopyHasTheSavedKey("Safari"));
    // Both working copies still take the saved keys, but no rows are listed to receive them.
    EXPECT_EQ(HotKeyOf("Tools"), "(no row)") << "no set's rows are listed to be given keys";
}

}
