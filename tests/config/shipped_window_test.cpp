// The configuration window as its nib lays it out, pressed where its controls and rows are drawn.

#include "config/orbimenuCmdSetMac.h"
#include "config/orbimenuConfigPane.h"
#include "config/orbimenuMenuMac.h"
#include "config/orbimenuMenuSetMac.h"
#include "config/WorkingCopies.h"

#include "ModelFixture.h"
#include "shown_window_fixture.h"

#include <standin/graphics.h>
#include <standin/toolkit.h>
#include <standin/toolkit/tab_view.h>

#include <algorithm>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using DBx::DataBrowser;
using configtest::Find;
using configtest::NameOf;

class ShippedWindow : public configtest::ShownWindowTest {
protected:
    void SetUp() override
    {
        ConfigWindowTest::SetUp();
        const fs::path menus = app / "Contents/Resources/menus";
        // Two shipped sets, the first with a built-in menu; a command set for every application; the
        // user's own set for an application.
        for (const char* set : { "Finder", "Safari" })
            model_test::WriteFile(menus / set / "Files", "<Menu><MenuItem>a</MenuItem></Menu>\n");
        model_test::WriteFile(menus / "~commands",
            "<CommandSet SetName=\"All\"><CommandSet SetName=\"Everywhere\">" + model_test::Command("all.copy", "Copy")
                + "</CommandSet></CommandSet>\n");
        model_test::WriteFile(Settings() / "Notepad.app" / "Notes", "<Menu><MenuItem>a</MenuItem></Menu>\n");
        Open();
    }
    void TearDown() override
    {
        standin::toolkit::ClearMouseSteps();
        Close();
        ConfigWindowTest::TearDown();
    }
    void Open() { ShowConfigWindow(false); }
    void Close()
    {
        DeleteConfigView(view);
        DisposeWindow(window);
    }
    HIPoint TabPoint(int tab) const
    {
        HIViewRef tabs = Find(window, 'tab ', 0);
        const auto strip = standin::toolkit::TabStrip(tabs);
        EXPECT_GE(strip.size(), std::size_t(tab));
        HIPoint point = CGPointMake(strip[tab - 1].frame.origin.x + 6, strip[tab - 1].frame.size.height / 2);
        HIViewConvertPoint(&point, tabs, nullptr);
        return point;
    }
    // The second set chosen and its command set "Everywhere" opened by a press on its name.
    DataBrowser& ShowEverywhereCommands()
    {
        ChooseSet(2);
        DataBrowser& commands = *pane->List(orbimenuConfigPane::kCommandList);
        auto* set = dynamic_cast<orbimenuCmdSetMac*>(RowNamed(commands, "Everywhere"));
        EXPECT_TRUE(set);
        if (set && !set->IsOpen())
            PressAt(CellPoint(commands, set, 'ticn', 20));
        return commands;
    }
    std::vector<std::string> Names(DataBrowser& list) const
    {
        std::vector<std::string> names;
        for (DataBrowserTableViewRowIndex index = 0; list[index]; ++index)
            names.push_back(NameOf(list[index]));
        return names;
    }
    // The cell being edited in the list: its row and column, nulls when none.
    std::pair<DataBrowser::Item*, DataBrowserPropertyID> Editing(DataBrowser& list) const
    {
        DataBrowserItemID item = kDataBrowserNoItem;
        DataBrowserPropertyID property = kDataBrowserItemNoProperty;
        GetDataBrowserEditItem(list.GetControl(), &item, &property);
        return { item == kDataBrowserNoItem ? nullptr : DataBrowser::RowOf(item), property };
    }
};

// The command list stands at 330, 106: a single press on a command set's name opens it,
// another closes it.
TEST_F(ShippedWindow, ASinglePressOnACommandSetsNameOpensAndClosesIt)
{
    // Another set than the first shows its command list whatever menu is selected.
    SetControl32BitValue(pane->MenuSetPopup()->GetSysView(), 2);
    standin::events::RunUntilIdle();
    DataBrowser& commands = *pane->List(orbimenuConfigPane::kCommandList);
    ASSERT_TRUE(HIViewIsVisible(commands.GetControl()));
    auto* set = dynamic_cast<orbimenuCmdSetMac*>(RowNamed(commands, "Everywhere"));
    ASSERT_TRUE(set);
    const bool open = set->IsOpen();
    PressAt(CellPoint(commands, set, 'ticn', 20));
    EXPECT_NE(set->IsOpen(), open);
    PressAt(CellPoint(commands, set, 'ticn', 20));
    EXPECT_EQ(set->IsOpen(), open);
    if (!set->IsOpen())
        PressAt(CellPoint(commands, set, 'ticn', 20));
    EXPECT_TRUE(RowNamed(commands, "Copy")) << "its commands are listed";
}

// The first set's tab view shows its tabs; a press on one switches the lower left, and the built-in
// menu's picture shows although the tab view is hidden for it.
TEST_F(ShippedWindow, TheTabsSwitchTheFirstSetsLowerLeft)
{
    HIViewRef tabs = Find(window, 'tab ', 0);
    HIViewRef picture = Find(window, 'fndr', 0);
    HIViewRef strip = Find(window, 'hdr ', 1);
    ControlRef commands = pane->List(orbimenuConfigPane::kCommandList)->GetControl();
    // A press on "+" makes a menu of the user's own, which can be edited: the tab view shows.
    HIViewRef add = Find(window, 'Mod+', 0);
    HIPoint plus = CGPointMake(Frame(add).size.width / 2, Frame(add).size.height / 2);
    HIViewConvertPoint(&plus, add, nullptr);
    PressAt(plus);
    pane->List(orbimenuConfigPane::kMenuList)->Edit(nullptr, kDataBrowserItemNoProperty);
    ASSERT_TRUE(HIViewIsVisible(tabs));
    ASSERT_EQ(GetControl32BitValue(tabs), 2);

    PressAt(TabPoint(1));
    EXPECT_EQ(GetControl32BitValue(tabs), 1);
    EXPECT_TRUE(HIViewIsVisible(picture));
    EXPECT_FALSE(HIViewIsVisible(commands));
    EXPECT_FALSE(HIViewIsVisible(strip));
    PressAt(TabPoint(2));
    EXPECT_EQ(GetControl32BitValue(tabs), 2);
    EXPECT_FALSE(HIViewIsVisible(picture));
    EXPECT_TRUE(HIViewIsVisible(commands));
    EXPECT_TRUE(HIViewIsVisible(strip));

    // A press on the built-in menu's row selects it: the tab view goes with the command list of its
    // second page, and the picture shows alone.
    DataBrowser& menus = *pane->List(orbimenuConfigPane::kMenuList);
    DataBrowser::Item* own = pane->SelectedItem(orbimenuConfigPane::kMenuList);
    ASSERT_NE(own, nullptr);
    PressAt(CellPoint(menus, RowNamed(menus, "Files"), 'ticn', 30));
    ASSERT_TRUE(dynamic_cast<orbimenuMenuMac*>(pane->SelectedItem(orbimenuConfigPane::kMenuList)));
    EXPECT_FALSE(HIViewIsVisible(tabs));
    EXPECT_TRUE(HIViewIsVisible(picture));
    EXPECT_FALSE(HIViewIsVisible(commands));
    EXPECT_FALSE(HIViewIsVisible(strip));
    // The user's own menu again: the second page as it was left.
    PressAt(CellPoint(menus, own, 'ticn', 30));
    EXPECT_TRUE(HIViewIsVisible(tabs));
    EXPECT_FALSE(HIViewIsVisible(picture));
    EXPECT_TRUE(HIViewIsVisible(commands));
    EXPECT_TRUE(HIViewIsVisible(strip));
}

// The description field under the menu list takes a press and typing while a menu of the user's own
// is selected: the first key offers Save, another menu takes the field's keys away, and the text is
// saved with its menu. A built-in menu's description takes no key.
TEST_F(ShippedWindow, TheDescriptionFieldTakesTypingForTheUsersOwnMenu)
{
    const auto text = [](HIViewRef field) {
        CFStringRef title = nullptr;
        CopyControlTitleAsCFString(field, &title);
        const std::string utf8 = standin::cf::ToUtf8(title);
        if (title)
            CFRelease(title);
        return utf8;
    };
    const auto press = [this](const char* row) {
        DataBrowser& menus = *pane->List(orbimenuConfigPane::kMenuList);
        PressAt(CellPoint(menus, RowNamed(menus, row), 'ticn', 30));
    };
    const auto chooseOwnSet = [this] {
        standin::toolkit::QueuePopUpChoice(3);
        PressAt(Centre(pane->MenuSetPopup()->GetSysView()));
    };
    const fs::path notes = Settings() / "Notepad.app" / "Notes";
    const fs::path plans = Settings() / "Notepad.app" / "Plans";
    // A second menu of the user's own, found when the window opens.
    model_test::WriteFile(plans, "<Menu><MenuItem>b</MenuItem></Menu>\n");
    Close();
    Open();

    press("Files");
    HIViewRef field = Find(window, 'desc', 0);
    PressAt(Centre(field));
    configtest::TypeKeys("xy");
    EXPECT_EQ(text(field), "");
    EXPECT_FALSE(IsWindowModified(window));

    chooseOwnSet();
    press("Notes");
    HIViewRef save = Find(window, 'save', 0);
    ASSERT_FALSE(IsWindowModified(window));
    EXPECT_FALSE(IsControlEnabled(save)) << "nothing to save yet";
    PressAt(Centre(field));
    configtest::TypeKeys("D");
    EXPECT_TRUE(IsWindowModified(window));
    EXPECT_TRUE(IsControlEnabled(save));
    configtest::TypeKeys("aily list\b\b\b\bnotes");
    EXPECT_EQ(text(field), "Daily notes");
    press("Plans");
    EXPECT_EQ(text(field), "");
    configtest::TypeKeys("zz");
    EXPECT_EQ(text(field), "") << "the list took the keys away from the field";
    PressAt(Centre(save));
    EXPECT_FALSE(IsWindowModified(window));
    EXPECT_NE(model_test::ReadFile(notes).find("Daily notes"), std::string::npos);
    EXPECT_EQ(model_test::ReadFile(plans).find("zz"), std::string::npos);

    Close();
    Open();
    field = Find(window, 'desc', 0);
    chooseOwnSet();
    press("Notes");
    EXPECT_EQ(text(field), "Daily notes");
}

// Reloading the first set (after an import, a Revert, a save elsewhere) leaves the lower left where
// it is; each switch of sets moves it once.
TEST_F(ShippedWindow, ReloadingTheFirstSetLeavesTheCommandListInPlace)
{
    ControlRef commands = pane->List(orbimenuConfigPane::kCommandList)->GetControl();
    HIViewRef strip = Find(window, 'hdr ', 1);
    const HIRect first = Frame(commands);
    const HIRect firstStrip = Frame(strip);
    EXPECT_EQ(first.origin.y, 106 + 18) << "the first set's arrangement";
    for (int reload = 0; reload < 2; ++reload)
        PPx::EventUtils::SendCommandID('rSet', GetApplicationEventTarget());
    standin::events::RunUntilIdle();
    EXPECT_TRUE(CGRectEqualToRect(Frame(commands), first));
    EXPECT_TRUE(CGRectEqualToRect(Frame(strip), firstStrip));

    HIViewRef popUp = pane->MenuSetPopup()->GetSysView();
    SetControl32BitValue(popUp, 2);
    standin::events::RunUntilIdle();
    EXPECT_EQ(Frame(commands).origin.y, 106) << "the nib's arrangement for the other sets";
    PPx::EventUtils::SendCommandID('rSet', GetApplicationEventTarget());
    SetControl32BitValue(popUp, 1);
    standin::events::RunUntilIdle();
    EXPECT_TRUE(CGRectEqualToRect(Frame(commands), first));
}

// The pop-up, pressed where it is drawn, shows the sets with a check on the chosen one alone.
TEST_F(ShippedWindow, ThePopUpsCheckMarkFollowsTheChosenSet)
{
    HIViewRef popUp = pane->MenuSetPopup()->GetSysView();
    HIPoint centre = CGPointMake(Frame(popUp).size.width / 2, Frame(popUp).size.height / 2);
    HIViewConvertPoint(&centre, popUp, nullptr);
    standin::toolkit::QueuePopUpChoice(2);
    PressAt(centre);
    EXPECT_EQ(GetControl32BitValue(popUp), 2);
    EXPECT_EQ(NameOf(DataBrowser::RowOf(pane->List(orbimenuConfigPane::kMenuList)->Target())), "Safari");
    standin::toolkit::QueuePopUpChoice(0);
    standin::toolkit::ClearPopUpsShown();
    PressAt(centre);
    ASSERT_EQ(standin::toolkit::PopUpsShown().size(), 1u);
    const auto& marks = standin::toolkit::PopUpsShown()[0].marks;
    ASSERT_GE(marks.size(), 2u);
    EXPECT_EQ(marks[0], 0) << "no longer on the first set";
    EXPECT_EQ(marks[1], checkMark);
}

// "+" pressed after another set is chosen in the pop-up adds the menu to the set now shown.
TEST_F(ShippedWindow, PlusAddsTheMenuToTheSetChosenInThePopUp)
{
    HIViewRef popUp = pane->MenuSetPopup()->GetSysView();
    HIPoint centre = CGPointMake(Frame(popUp).size.width / 2, Frame(popUp).size.height / 2);
    HIViewConvertPoint(&centre, popUp, nullptr);
    HIViewRef add = Find(window, 'Mod+', 0);
    HIPoint plus = CGPointMake(Frame(add).size.width / 2, Frame(add).size.height / 2);
    HIViewConvertPoint(&plus, add, nullptr);
    DataBrowser& menus = *pane->List(orbimenuConfigPane::kMenuList);
    ASSERT_EQ(GetControl32BitMaximum(pane->MenuSetPopup()->GetSysView()), 3);
    auto* finder = dynamic_cast<orbimenuMenuSetMac*>(DataBrowser::RowOf(menus.Target()));
    ASSERT_TRUE(finder);

    const auto shown = [&] {
        std::vector<std::string> names;
        for (DataBrowserTableViewRowIndex index = 0; menus[index]; ++index)
            names.push_back(NameOf(menus[index]));
        return names;
    };
    const std::vector<std::string> first = shown();

    // The user's own set for an application, then a shipped one.
    standin::toolkit::QueuePopUpChoice(3);
    PressAt(centre);
    ASSERT_EQ(NameOf(DataBrowser::RowOf(menus.Target())), "Notepad.app");
    PressAt(plus);
    menus.Edit(nullptr, kDataBrowserItemNoProperty);
    EXPECT_EQ(shown(), (std::vector<std::string> { "Notes", "Untitled" }));
    standin::toolkit::QueuePopUpChoice(2);
    PressAt(centre);
    ASSERT_EQ(NameOf(DataBrowser::RowOf(menus.Target())), "Safari");
    PressAt(plus);
    menus.Edit(nullptr, kDataBrowserItemNoProperty);
    EXPECT_EQ(shown().back(), "Untitled");

    standin::toolkit::QueuePopUpChoice(1);
    PressAt(centre);
    EXPECT_EQ(DataBrowser::RowOf(menus.Target()), finder);
    EXPECT_EQ(shown(), first) << "the first set is as it was";
    standin::toolkit::QueuePopUpChoice(3);
    PressAt(centre);
    EXPECT_EQ(shown(), (std::vector<std::string> { "Notes", "Untitled" }));
}

// Gear menu items, from the nib.
constexpr MenuItemIndex kGearDuplicate = 2;
constexpr MenuItemIndex kGearEdit = 3;

// A menu's name is typed at once after "+", the gear's "Duplicate" and its "Edit": the press that
// sent the command is the click the row reads, and "+" and the gear lie under the name column.
struct Naming {
    const char* how;
    MenuItemIndex gearItem; // 0: the "+" button
    const char* typed;
    std::vector<std::string> named;
};

void PrintTo(const Naming& naming, std::ostream* out) { *out << naming.how; }

class ShippedWindowNaming : public ShippedWindow, public ::testing::WithParamInterface<Naming> {};

TEST_P(ShippedWindowNaming, TypedKeysAndReturnNameTheMenu)
{
    DataBrowser& menus = *pane->List(orbimenuConfigPane::kMenuList);
    ChooseSet(3);
    ASSERT_EQ(NameOf(DataBrowser::RowOf(menus.Target())), "Notepad.app");
    ASSERT_EQ(Names(menus), std::vector<std::string> { "Notes" });
    if (GetParam().gearItem == 0) {
        PressAt(Centre('Mod+', 0));
    } else {
        PressAt(CellPoint(menus, RowNamed(menus, "Notes"), 'ticn', 30));
        PickFromGear(GetParam().gearItem);
    }
    ASSERT_NE(Editing(menus).first, nullptr) << "no name is being edited";
    EXPECT_EQ(Editing(menus).second, DataBrowserPropertyID('ticn'));
    // The field starts with its whole name selected: the first key, a Delete too, replaces it.
    configtest::TypeKeys(GetParam().typed);
    EXPECT_EQ(Editing(menus).first, nullptr);
    EXPECT_EQ(Names(menus), GetParam().named);
}

INSTANTIATE_TEST_SUITE_P(PlusDuplicateAndEdit, ShippedWindowNaming,
    ::testing::Values(Naming { "Plus", 0, "Named\r", { "Notes", "Named" } },
        Naming { "Duplicate", kGearDuplicate, "\bNamed\r", { "Notes", "Named" } },
        Naming { "Edit", kGearEdit, "Named\r", { "Named" } }),
    [](const ::testing::TestParamInfo<Naming>& info) { return std::string(info.param.how); });

// A press on Save while a menu's new name is typed and not yet ended saves the typed name: the
// press's mouse-down reaches the window first, which ends the edit as Return does.
TEST_F(ShippedWindow, APressOnSaveWhileANameIsTypedSavesTheTypedName)
{
    DataBrowser& menus = *pane->List(orbimenuConfigPane::kMenuList);
    ChooseSet(3);
    configtest::DoubleClickAtWindowPoint(window, CellPoint(menus, RowNamed(menus, "Notes"), 'ticn', 30));
    standin::events::RunUntilIdle();
    ASSERT_EQ(Editing(menus).second, DataBrowserPropertyID('ticn'));
    configtest::TypeKeys("Pending");
    PressAt(Centre('save', 0));
    EXPECT_EQ(Editing(menus).first, nullptr);
    EXPECT_FALSE(IsWindowModified(window));
    EXPECT_TRUE(fs::exists(Settings() / "Notepad.app" / "Pending"));
    EXPECT_FALSE(fs::exists(Settings() / "Notepad.app" / "Notes"));
}

// A double-click on a cell of a row that is not selected starts that cell's editor, however soon
// after the window opens (its menu set opens once the window runs) and whether or not the window
// runs between the double-click's four mouse inputs: a user menu's name and description, and a
// command's short name.
TEST_F(ShippedWindow, ADoubleClickRightAfterTheWindowOpensEditsTheCellOfARowNotSelected)
{
    for (const char* name : { "Keep", "Other" })
        model_test::WriteFile(Settings() / "Finder" / name,
            std::string("<Menu><Name>") + name + "</Name><MenuItem>a</MenuItem></Menu>\n");
    struct Case {
        DataBrowserPropertyID column;
        int passesBefore;
        int passesBetween;
    };
    const auto inputs = [this](HIPoint point, int passesBetween) {
        Rect bounds {};
        GetWindowBounds(window, kWindowGlobalPortRgn, &bounds);
        const Point where { SInt16(bounds.top + point.y), SInt16(bounds.left + point.x) };
        for (const UInt32 clicks : { 1u, 2u })
            for (const EventKind kind : { EventKind(kEventMouseDown), EventKind(kEventMouseUp) }) {
                standin::events::MouseInput input { kind, where };
                input.clickCount = clicks;
                ASSERT_EQ(standin::events::PostUserInput(input), noErr);
                for (int pass = 0; pass < passesBetween; ++pass)
                    standin::events::RunOnePass(0);
            }
        standin::events::RunUntilIdle();
    };
    // Where the rows are drawn once the set is open.
    Close();
    Open();
    DataBrowser* menus = pane->List(orbimenuConfigPane::kMenuList);
    ASSERT_FALSE(IsDataBrowserItemSelected(menus->GetControl(), DataBrowser::IDOf(RowNamed(*menus, "Other"))));
    const HIPoint name = CellPoint(*menus, RowNamed(*menus, "Other"), 'ticn', 30);
    const HIPoint description = CellPoint(*menus, RowNamed(*menus, "Other"), kDescriptionColumn, 10);
    for (const Case c : { Case { 'ticn', 0, 0 }, Case { 'ticn', 1, 0 }, Case { 'ticn', 0, 1 }, Case { 'ticn', 2, 2 },
             Case { kDescriptionColumn, 0, 0 }, Case { kDescriptionColumn, 1, 1 } }) {
        SCOPED_TRACE(std::string(c.column == 'ticn' ? "name" : "description") + ", passes before "
            + std::to_string(c.passesBefore) + ", between " + std::to_string(c.passesBetween));
        Close();
        view = CreateConfigView(nullptr, false);
        ASSERT_NE(view, nullptr);
        window = GetWindowRef(view);
        pane = view->GetPane();
        ShowWindow(window);
        for (int pass = 0; pass < c.passesBefore; ++pass)
            standin::events::RunOnePass(0);
        inputs(c.column == 'ticn' ? name : description, c.passesBetween);
        menus = pane->List(orbimenuConfigPane::kMenuList);
        EXPECT_EQ(Editing(*menus), std::make_pair(RowNamed(*menus, "Other"), c.column));
    }

    // A command's short-name cell, right after its set is chosen.
    for (const int passesBetween : { 0, 1 }) {
        SCOPED_TRACE("short name, passes between " + std::to_string(passesBetween));
        DataBrowser& commands = ShowEverywhereCommands();
        DataBrowser::Item* copy = RowNamed(commands, "Copy");
        ASSERT_FALSE(IsDataBrowserItemSelected(commands.GetControl(), DataBrowser::IDOf(copy)));
        inputs(CellPoint(commands, copy, kShortNameColumn, 10), passesBetween);
        EXPECT_EQ(Editing(commands), std::make_pair(copy, kShortNameColumn));
        commands.Edit(nullptr, kDataBrowserItemNoProperty);
        ChooseSet(1);
    }
}

// A built-in menu's name cannot be edited: the gear's "Edit" stays disabled, and picking it edits
// nothing.
TEST_F(ShippedWindow, TheGearsEditIsDisabledForABuiltInMenu)
{
    DataBrowser& menus = *pane->List(orbimenuConfigPane::kMenuList);
    PressAt(CellPoint(menus, RowNamed(menus, "Files"), 'ticn', 30));
    standin::toolkit::ClearPopUpsShown();
    PickFromGear(kGearEdit);
    ASSERT_EQ(standin::toolkit::PopUpsShown().size(), 1u);
    const auto& enabled = standin::toolkit::PopUpsShown()[0].enabled;
    ASSERT_GE(enabled.size(), std::size_t(kGearEdit));
    EXPECT_FALSE(enabled[kGearEdit - 1]);
    EXPECT_EQ(Editing(menus).first, nullptr);
}

// A press that selects a command in its short-name cell opens the short-name editor; one in its name
// cell only selects it.
TEST_F(ShippedWindow, APressSelectingACommandInItsShortNameCellEditsTheShortName)
{
    DataBrowser& commands = ShowEverywhereCommands();
    struct Case {
        DataBrowserPropertyID pressed;
        bool edits;
    };
    // Below the rows: nothing is selected.
    HIRect list {};
    HIViewGetBounds(commands.GetControl(), &list);
    HIPoint empty = CGPointMake(20, list.size.height - 20);
    HIViewConvertPoint(&empty, commands.GetControl(), nullptr);
    for (const Case c : { Case { 'ticn', false }, Case { 'shrt', true } }) {
        SCOPED_TRACE(c.edits ? "short-name cell" : "name cell");
        PressAt(empty);
        ASSERT_FALSE(IsDataBrowserItemSelected(commands.GetControl(), DataBrowser::IDOf(RowNamed(commands, "Copy"))));
        DataBrowser::Item* copy = RowNamed(commands, "Copy");
        PressAt(CellPoint(commands, copy, c.pressed, 10));
        EXPECT_TRUE(IsDataBrowserItemSelected(commands.GetControl(), DataBrowser::IDOf(copy)));
        if (c.edits)
            EXPECT_EQ(Editing(commands), std::make_pair(copy, DataBrowserPropertyID('shrt')));
        else
            EXPECT_EQ(Editing(commands).first, nullptr);
        commands.Edit(nullptr, kDataBrowserItemNoProperty);
    }
}

// The pictures of the window carry their words: the logo, the panel shown without a menu set and the
// first tab's two pictures are not plain blocks.
TEST(ConfigPictures, CarryTheirWords)
{
    for (const char* name : { "Trelvo", "url", "version", "orbimenu", "Finder", "FinderDefault" }) {
        SCOPED_TRACE(name);
        CGImageRef image = standin::graphics::LoadPNGFile((std::string(CORE_RESOURCES) + "/" + name + ".png").c_str());
        ASSERT_TRUE(image);
        const std::size_t width = CGImageGetWidth(image), height = CGImageGetHeight(image);
        // Dark pixels right of the flip mark's quarter, on the light panel.
        int dark = 0;
        for (std::size_t y = 0; y < height; ++y)
            for (std::size_t x = width / 4; x < width; ++x) {
                const UInt32 pixel = standin::graphics::PixelAt(image, x, y);
                dark += ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF) < 3 * 128;
            }
        EXPECT_GT(dark, 20);
        CGImageRelease(image);
    }
}

// A file of the user's set too large to edit stays in place and is not listed, but its name is
// taken as a listed menu's is, in any case: a rename to it is refused, and "+" and "Duplicate"
// number past it. The save then completes and every large file is as it was.
TEST_F(ShippedWindow, ANameHeldByAFileLeftInPlaceIsTaken)
{
    const fs::path set = Settings() / "Notepad.app";
    const std::vector<std::string> large { "ARCHIVE", "untitled", "Notes Copy" };
    for (const std::string& name : large) {
        // Sparse: no disk is spent.
        std::ofstream(set / name).close();
        fs::resize_file(set / name, kMostWorkingCopyFileBytes + 1);
    }
    testing::internal::CaptureStderr();
    Close();
    Open();
    testing::internal::GetCapturedStderr();
    DataBrowser& menus = *pane->List(orbimenuConfigPane::kMenuList);
    ChooseSet(3);
    ASSERT_EQ(Names(menus), std::vector<std::string> { "Notes" });

    PressAt(CellPoint(menus, RowNamed(menus, "Notes"), 'ticn', 30));
    PickFromGear(kGearEdit);
    const std::size_t sheets = standin::toolkit::SheetsShown().size();
    configtest::TypeKeys("Archive\r");
    ASSERT_EQ(standin::toolkit::SheetsShown().size(), sheets + 1) << "the rename was not refused";
    EXPECT_EQ(standin::toolkit::SheetsShown().back().error, u"The menu could not be renamed.");
    standin::toolkit::PressSheetButton(window, kHICommandOK);
    standin::events::RunUntilIdle();
    EXPECT_EQ(Names(menus), std::vector<std::string> { "Notes" });

    PressAt(Centre('Mod+', 0));
    configtest::TypeKeys("\r");
    PressAt(CellPoint(menus, RowNamed(menus, "Notes"), 'ticn', 30));
    PickFromGear(kGearDuplicate);
    configtest::TypeKeys("\r");
    std::vector<std::string> names = Names(menus);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> { "Notes", "Notes copy 1", "Untitled1" }));

    testing::internal::CaptureStderr();
    PressAt(Centre('save', 0));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find("too large"), std::string::npos) << said;
    EXPECT_FALSE(IsWindowModified(window));
    for (const std::string& name : large)
        EXPECT_EQ(fs::file_size(set / name), kMostWorkingCopyFileBytes + 1) << name;
    for (const char* name : { "Notes", "Notes copy 1", "Untitled1" })
        EXPECT_TRUE(fs::is_regular_file(set / name)) << name;
}


// A copy of a menu whose name is long is named by the name cut, at a character's end, as far as the
// copy's whole name must be to be saved: "Notes" beside 233 letters, "é" and one letter more (236
// bytes) gives 233 letters and " copy" (238 bytes), then 232 letters and " copy 1" (239 bytes), the
// longest name saved. Both copies are saved.
TEST_F(ShippedWindow, ACopyOfALongNameIsCutBeforeCopyAndSaved)
{
    const fs::path set = Settings() / "Notepad.app";
    const std::string name = std::string(233, 'x') + "\xC3\xA9" + "x";
    model_test::WriteFile(set / name, "<Menu><MenuItem>a</MenuItem></Menu>\n");
    Close();
    Open();
    DataBrowser& menus = *pane->List(orbimenuConfigPane::kMenuList);
    ChooseSet(3);
    for (int copy = 0; copy < 2; ++copy) {
        PressAt(CellPoint(menus, RowNamed(menus, name), 'ticn', 30));
        PickFromGear(kGearDuplicate);
        configtest::TypeKeys("\r");
    }
    const std::vector<std::string> copies { std::string(233, 'x') + " copy", std::string(232, 'x') + " copy 1" };
    std::vector<std::string> names = Names(menus), expected { "Notes", name, copies[0], copies[1] };
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);

    PressAt(Centre('save', 0));
    EXPECT_FALSE(IsWindowModified(window)) << "the save was not whole";
    for (const std::string& copy : copies)
        EXPECT_TRUE(fs::is_regular_file(set / copy)) << copy;
}

}
