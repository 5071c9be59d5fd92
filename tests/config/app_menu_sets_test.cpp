// Adding menu sets for applications and deleting selected sets, on the window the entry points make.

#include "config/orbimenuConfigPane.h"
#include "config/orbimenuMenuSetMac.h"

#include "ModelFixture.h"
#include "command_window_fixture.h"

#include <standin/toolkit.h>
#include <standin/toolkit/buttons.h>

namespace {

namespace fs = std::filesystem;

// Builds a CFString from the UTF-16 units and converts it to UTF-8, for comparing the sheet's text
// fields.
std::string Utf8(const std::u16string& text)
{
    return standin::cf::ToUtf8(PPx::CFString(reinterpret_cast<const UniChar*>(text.data()), CFIndex(text.size())).UseRef());
}

class AppMenuSets : public configtest::CommandTest {
protected:
    // The files are made before CommandTest::SetUp, so the window made there already lists the
    // user's Preview.app set and finds the three applications.
    void SetUp() override
    {
        // A set of the user's own that the window lists, and two applications on the disk.
        fs::create_directories(Settings() / "Preview.app");
        for (const char* name : { "Preview.app", "TextEdit.app", "Mail.app" })
            model_test::WriteFile(Applications() / name / "Contents" / "Info.plist", "<plist><dict/></plist>");
        CommandTest::SetUp();
        pane = view->GetPane();
        list = pane->List(orbimenuConfigPane::kMenuList);
        // The list shows the menu sets: the pane's own container is its target.
        ASSERT_EQ(list->Target(pane), noErr);
        // Lets the events posted while targeting settle before the test starts.
        standin::events::RunUntilIdle();
    }
    fs::path Applications() const { return env.system_root() / "Applications"; }
    // The menu-set rows of the list in the state, at any level.
    std::vector<orbimenuMenuSetMac*> Sets(DataBrowserItemState state) const
    {
        std::vector<orbimenuMenuSetMac*> sets;
        // A null container with the recursive flag walks every level. The callback gets the vector
        // back through its data pointer, and rows that are not menu sets are skipped by the
        // dynamic_cast.
        list->ForEachItem(nullptr, true, state,
            [](DataBrowserItemID id, DataBrowserItemState, void* data) {
                if (auto* set = dynamic_cast<orbimenuMenuSetMac*>(DBx::DataBrowser::RowOf(id)))
                    static_cast<std::vector<orbimenuMenuSetMac*>*>(data)->push_back(set);
            },
            &sets);
        return sets;
    }
    // Answers the chooser with the applications, as chosen in this order.
    void Choose(const std::vector<std::string>& names)
    {
        standin::nav::Reply reply;
        reply.action = kNavUserActionChoose;
        for (const std::string& name : names)
            reply.selection.push_back((Applications() / name).string());
        // Fails the test unless a dialog was open on this window to take the answer.
        ASSERT_TRUE(standin::nav::AnswerDialog(window, reply));
        standin::events::RunUntilIdle();
    }

    // The window made again, as its fixture makes it.
    void Close()
    {
        // The view is deleted before its window is disposed.
        DeleteConfigView(view);
        DisposeWindow(window);
        view = nullptr;
    }
    void Open()
    {
        // The pane and list are fetched again, because the old pointers belonged to the view that
        // was deleted.
        view = CreateConfigView(nullptr, false);
        ASSERT_NE(view, nullptr);
        window = GetWindowRef(view);
        standin::events::RunUntilIdle();
        pane = view->GetPane();
        list = pane->List(orbimenuConfigPane::kMenuList);
    }
    // Whether the gear menu, as it pops up, offers the command.
    bool GearEnables(UInt32 command)
    {
        MenuRef gear = pane->GearMenu();
        // The pop-up record is cleared so that back() is this pop-up. Its enabled flags are
        // indexed from 0, while menu items count from 1.
        standin::toolkit::ClearPopUpsShown();
        PopUpMenuSelect(gear, 0, 0, 0);
        const auto& shown = standin::toolkit::PopUpsShown().back().enabled;
        for (MenuItemIndex item = 1; item <= CountMenuItems(gear); ++item) {
            MenuCommand found = 0;
            GetMenuItemCommandID(gear, item, &found);
            if (found == command)
                return shown[item - 1];
        }
        // A gear menu without the command fails the test rather than reporting the item disabled.
        ADD_FAILURE() << "no item for the command";
        return false;
    }

    orbimenuConfigPane* pane = nullptr;
    DBx::DataBrowser* list = nullptr;
};

TEST_F(AppMenuSets, TheChooserStartsInTheApplicationsFolderAndMakesASetPerNewApplication)
{
    const auto dialog = Ask('App+');
    EXPECT_EQ(dialog.kind, standin::nav::DialogKind::ChooseFile);
    EXPECT_EQ(dialog.parent, window);
    EXPECT_EQ(dialog.modality, kWindowModalityWindowModal);
    EXPECT_EQ(dialog.flags, Defaults() | 0x1080u);
    EXPECT_EQ(dialog.message, "Choose the applications to make menu sets for:");
    EXPECT_EQ(dialog.types, std::vector<OSType> { 'APPL' });
    // The chooser opens in the Applications folder under the test root.
    EXPECT_EQ(standin::nav::Dialogs()[0].location, Applications().string());

    // Each new application gets its set folder and working copy; a listed set's name makes nothing.
    Choose({ "TextEdit.app", "Preview.app", "Mail.app" });
    // Preview.app already had a set folder in SetUp, so only the two new applications are checked.
    EXPECT_TRUE(fs::is_directory(Settings() / "TextEdit.app" / "~temp"));
    EXPECT_TRUE(fs::is_directory(Settings() / "Mail.app" / "~temp"));
    // Answering disposes of the chooser.
    EXPECT_TRUE(standin::nav::Dialogs()[0].disposed);
}

TEST_F(AppMenuSets, ChosenApplicationsJoinTheListLastFirstOnceEachWithTheLastMadeSelectedAndThePopUpAsItWas)
{
    ControlRef popUp = nullptr;
    ASSERT_EQ(HIViewFindByID(HIViewGetRoot(window), HIViewID { 'menu', -1 }, &popUp), noErr);
    MenuRef sets = nullptr;
    GetControlData(popUp, 0, kControlPopupButtonMenuRefTag, sizeof sets, &sets, nullptr);
    // A snapshot of the pop-up's value and every item title. Each copied title is released after
    // it has been converted.
    const auto popUpState = [&] {
        std::vector<std::string> state { std::to_string(GetControl32BitValue(popUp)) };
        for (MenuItemIndex item = 1; item <= CountMenuItems(sets); ++item) {
            CFStringRef title = nullptr;
            CopyMenuItemTextAsCFString(sets, item, &title);
            state.push_back(standin::cf::ToUtf8(title));
            CFRelease(title);
        }
        return state;
    };
    const auto before = popUpState();
    const auto count = [&](const std::string& name) {
        std::size_t found = 0;
        for (orbimenuMenuSetMac* set : Sets(kDataBrowserItemAnyState))
            found += set->Name().GetUTF8() == name;
        return found;
    };

    // Made from the last chosen to the first: Mail comes last and stays selected, alone.
    Ask('App+');
    // TextEdit is chosen twice, and Preview already has a set, so only two rows should be added.
    Choose({ "Mail.app", "TextEdit.app", "TextEdit.app", "Preview.app" });
    EXPECT_EQ(count("Mail.app"), 1u);
    EXPECT_EQ(count("TextEdit.app"), 1u);
    EXPECT_EQ(count("Preview.app"), 0u) << "an application whose set exists gets no row";
    const auto selected = Sets(kDataBrowserItemIsSelected);
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0]->Name().GetUTF8(), "Mail.app");
    // Adding sets changes neither the pop-up's items nor its choice.
    EXPECT_EQ(popUpState(), before);
}

// "Delete Menu Set" deletes the set the pop-up shows, after asking, and only a set the user made:
// never a shipped set nor "_System_".
TEST_F(AppMenuSets, DeleteMenuSetDeletesTheChosenSetOnlyWhenTheUserMadeIt)
{
    // The window is closed first, so the reopened one lists the shipped sets written below.
    Close();
    const fs::path menus = app / "Contents/Resources/menus";
    for (const char* set : { "Finder", "_System_" })
        model_test::WriteFile(menus / set / "Files", "<Menu><MenuItem>a</MenuItem></Menu>\n");
    Open();
    ControlRef popUp = nullptr;
    ASSERT_EQ(HIViewFindByID(HIViewGetRoot(window), HIViewID { 'menu', -1 }, &popUp), noErr);
    MenuRef sets = nullptr;
    GetControlData(popUp, 0, kControlPopupButtonMenuRefTag, sizeof sets, &sets, nullptr);
    const auto itemOf = [&](const std::string& name) -> MenuItemIndex {
        for (MenuItemIndex item = 1; item <= CountMenuItems(sets); ++item) {
            CFStringRef title = nullptr;
            CopyMenuItemTextAsCFString(sets, item, &title);
            const bool found = standin::cf::ToUtf8(title) == name;
            CFRelease(title);
            if (found)
                return item;
        }
        return 0;
    };
    const auto choose = [&](const std::string& name) {
        SetControl32BitValue(popUp, itemOf(name));
        standin::events::RunUntilIdle();
    };
    // Finder, _System_ and the user's Preview.app set from SetUp.
    ASSERT_EQ(CountMenuItems(sets), 3);

    for (const char* shipped : { "Finder", "_System_" }) {
        SCOPED_TRACE(shipped);
        choose(shipped);
        // The gear item is disabled, and sending the command directly still shows no sheet.
        EXPECT_FALSE(GearEnables('App-'));
        const std::size_t before = standin::toolkit::SheetsShown().size();
        EXPECT_EQ(PPx::EventUtils::SendCommandID('App-', GetWindowEventTarget(window)), noErr);
        EXPECT_EQ(standin::toolkit::SheetsShown().size(), before) << "nothing asked";
    }

    choose("Preview.app");
    EXPECT_TRUE(GearEnables('App-'));
    // Cancel comes first and keeps the folder; OK then deletes it.
    for (UInt32 answer : { kHICommandCancel, kHICommandOK }) {
        const std::size_t before = standin::toolkit::SheetsShown().size();
        EXPECT_EQ(PPx::EventUtils::SendCommandID('App-', GetWindowEventTarget(window)), noErr);
        ASSERT_EQ(standin::toolkit::SheetsShown().size(), before + 1);
        const auto& sheet = standin::toolkit::SheetsShown().back();
        EXPECT_EQ(sheet.type, kAlertCautionAlert);
        EXPECT_EQ(Utf8(sheet.error), "Do you want to delete the selected menu set?");
        EXPECT_EQ(Utf8(sheet.defaultButton.text), "Delete");
        ASSERT_TRUE(standin::toolkit::PressSheetButton(window, answer));
        standin::events::RunUntilIdle();
        EXPECT_EQ(fs::is_directory(Settings() / "Preview.app" / "~temp"), answer == kHICommandCancel);
    }
    EXPECT_EQ(itemOf("Preview.app"), 0) << "gone from the pop-up";
    EXPECT_EQ(CountMenuItems(sets), 2);
    // Deleting the shown set selects the first item, and the list follows to Finder.
    EXPECT_EQ(GetControl32BitValue(popUp), 1) << "the first set in its place";
    auto* shown = dynamic_cast<orbimenuMenuSetMac*>(DBx::DataBrowser::RowOf(list->Target()));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->Name().GetUTF8(), "Finder");
    EXPECT_TRUE(IsWindowModified(window)) << "saving makes it so";
    // The shipped Finder set's settings folder is still there.
    EXPECT_TRUE(fs::is_directory(Settings() / "Finder")) << "nothing else deleted";
}

}
