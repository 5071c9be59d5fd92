// Adding menu sets for applications and deleting selected sets, on the window the entry points make.

#include "config/orbimenuConfigPane.h"
#include "config/orbimenuMenuSetMac.h"

#include "ModelFixture.h"
#include "command_window_fixture.h"

#include <standin/toolkit.h>
#include <standin/toolkit/buttons.h>

namespace {

namespace fs = std::filesystem;

std::string Utf8(const std::u16string& text)
{
    return standin::cf::ToUtf8(PPx::CFString(reinterpret_cast<const UniChar*>(text.data()), CFIndex(text.size())).UseRef());
}

class AppMenuSets : public configtest::CommandTest {
protected:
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
        standin::events::RunUntilIdle();
    }
    fs::path Applications() const { return env.system_root() / "Applications"; }
    // The menu-set rows of the list in the state, at any level.
    std::vector<orbimenuMenuSetMac*> Sets(DataBrowserItemState state) const
    {
        std::vector<orbimenuMenuSetMac*> sets;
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
        ASSERT_TRUE(standin::nav::AnswerDialog(window, reply));
        standin::events::RunUntilIdle();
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
    EXPECT_EQ(standin::nav::Dialogs()[0].location, Applications().string());

    // Each new application gets its set folder and working copy; a listed set's name makes nothing.
    Choose({ "TextEdit.app", "Preview.app", "Mail.app" });
    EXPECT_TRUE(fs::is_directory(Settings() / "TextEdit.app" / "~temp"));
    EXPECT_TRUE(fs::is_directory(Settings() / "Mail.app" / "~temp"));
    EXPECT_TRUE(standin::nav::Dialogs()[0].disposed);
}

TEST_F(AppMenuSets, ChosenApplicationsJoinTheListLastFirstOnceEachWithTheLastMadeSelectedAndThePopUpAsItWas)
{
    ControlRef popUp = nullptr;
    ASSERT_EQ(HIViewFindByID(HIViewGetRoot(window), HIViewID { 'menu', -1 }, &popUp), noErr);
    MenuRef sets = nullptr;
    GetControlData(popUp, 0, kControlPopupButtonMenuRefTag, sizeof sets, &sets, nullptr);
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
    Choose({ "Mail.app", "TextEdit.app", "TextEdit.app", "Preview.app" });
    EXPECT_EQ(count("Mail.app"), 1u);
    EXPECT_EQ(count("TextEdit.app"), 1u);
    EXPECT_EQ(count("Preview.app"), 0u) << "an application whose set exists gets no row";
    const auto selected = Sets(kDataBrowserItemIsSelected);
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0]->Name().GetUTF8(), "Mail.app");
    EXPECT_EQ(popUpState(), before);
}

TEST_F(AppMenuSets, TheDeleteSheetNamesOneOrSeveralSetsAndOnlyDeleteDeletes)
{
    // Two sets listed under the pane, with a hold of the test's own so that the rows outlive the
    // list's reactions while the test reads them; each is given up at the end.
    std::vector<DBx::DataBrowser::Item*> rows;
    std::vector<orbimenuMenuSetMac*> sets;
    for (const char* name : { "TextEdit.app", "Mail.app" }) {
        orbimenuMenuSetMac* set = orbimenuMenuSetMac::MakeOne(PPx::CFString(name), PPx::CFString());
        ASSERT_NE(set, nullptr);
        static_cast<const trl::retained*>(set)->take_hold();
        sets.push_back(set);
        rows.push_back(set);
    }
    ASSERT_EQ(list->AddItems(rows.size(), rows.data(), pane, '****'), noErr);
    standin::events::RunUntilIdle();

    struct Case {
        std::size_t selected;
        const char* message;
    };
    for (const Case& c : { Case { 0, "Do you want to delete the selected menu set?" },
             Case { 1, "Do you want to delete the selected menu set?" },
             Case { 2, "Do you want to delete the selected menu sets?" } }) {
        SCOPED_TRACE(c.selected);
        list->Select(c.selected, rows.data(), kDataBrowserItemsAssign);
        const std::size_t before = standin::toolkit::SheetsShown().size();
        EXPECT_EQ(PPx::EventUtils::SendCommandID('App-', GetWindowEventTarget(window)), noErr);
        ASSERT_EQ(standin::toolkit::SheetsShown().size(), before + 1);
        const auto& sheet = standin::toolkit::SheetsShown().back();
        EXPECT_EQ(sheet.type, kAlertCautionAlert);
        EXPECT_EQ(Utf8(sheet.error), c.message);
        EXPECT_EQ(Utf8(sheet.explanation), "Their menus and hot keys are deleted as well. This cannot be undone.");
        EXPECT_EQ(Utf8(sheet.defaultButton.text), "Delete");
        EXPECT_EQ(Utf8(sheet.cancelButton.text), "Cancel");
        ASSERT_TRUE(standin::toolkit::PressSheetButton(window, kHICommandCancel));
        EXPECT_TRUE(fs::is_directory(Settings() / "TextEdit.app" / "~temp"));
        EXPECT_TRUE(fs::is_directory(Settings() / "Mail.app" / "~temp"));
    }

    list->Select(1, rows.data(), kDataBrowserItemsAssign);
    const std::string gone = "TextEdit.app";
    const std::string kept = "Mail.app";
    const std::size_t before = standin::toolkit::SheetsShown().size();
    EXPECT_EQ(PPx::EventUtils::SendCommandID('App-', GetWindowEventTarget(window)), noErr);
    ASSERT_EQ(standin::toolkit::SheetsShown().size(), before + 1);
    ASSERT_TRUE(standin::toolkit::PressSheetButton(window, kHICommandOK));
    EXPECT_FALSE(fs::exists(Settings() / gone / "~temp"));
    EXPECT_TRUE(fs::is_directory(Settings() / kept / "~temp"));
    for (orbimenuMenuSetMac* set : sets)
        static_cast<const trl::retained*>(set)->give_up_hold();
}

}
