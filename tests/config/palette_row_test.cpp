/*
 * Tests for palette and command-set rows in a data browser built from config files. The fixture
 * writes a global command file, Safari's built-in sets, a user command file and a short-name plist
 * into the working copy. It then adds two editable columns and sorts by name. Most tests open a
 * palette by targeting the browser at its row and pumping events, find rows by name through
 * Children and NameOf, and set the target back to null before ending. Tests that load a palette
 * directly call Flush instead.
 */
#include "config_fixture.h"

#include "config/RowDrawing.h"
#include "config/orbimenuCmdMac.h"
#include "FlatPopup.h"
#include "standin/toolkit/theme_buttons.h"

#include <standin/core/write_failure.h>

namespace {

using configtest::Children;
using configtest::PaletteTest;
using DBx::DataBrowser;
using model_test::Command;
using model_test::WriteFile;

std::string NameOf(DataBrowser::Item* row)
{
    // Rows that are not orbimenuItemMac come out as "?", so a stray row shows up in a Names list
    // instead of being dereferenced.
    auto* item = dynamic_cast<orbimenuItemMac*>(row);
    return item ? standin::cf::ToUtf8(item->Name().Get()) : std::string("?");
}

std::vector<std::string> Names(const std::vector<DataBrowser::Item*>& rows)
{
    // Names keeps the browser's row order, so comparing vectors checks the order as well as the
    // names.
    std::vector<std::string> names;
    for (DataBrowser::Item* row : rows)
        names.push_back(NameOf(row));
    return names;
}

// Safari's defaults hold two top-level sets (one nested deeper) and a script record; the defaults
// folder's own file is the global palette; the working copy has the user's commands and overrides.
class PaletteFixture : public PaletteTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first; the files below are written before any palette is opened, so
        // the first load reads them.
        PaletteTest::SetUp();
        WriteCommands("", "<CommandSet SetName=\"Everywhere\">" + Command("all.copy", "Copy") + "</CommandSet>", "All");
        // Tabs holds a nested "More tabs" set, and Bookmarks holds a record with a fourth argument
        // that later tests expect to produce no command.
        WriteCommands("Safari",
            "<CommandSet SetName=\"Tabs\">" + Command("tab.new", "New Tab")
                + "<CommandSet SetName=\"More tabs\">" + Command("tab.more", "More") + "</CommandSet></CommandSet>"
                + "<CommandSet SetName=\"Bookmarks\">" + Command("bm.add", "Add Bookmark")
                + Command("Safari Scripts", "Scripts", "", "Scripts") + "</CommandSet>",
            "Safari");
        WriteUserCommands("Safari", "<CommandSet SetName=\"My set\">" + Command("my.one", "My One") + "</CommandSet>");
        // Overrides tab.new's short name with "NT" in the working copy; the first test reads that
        // value back.
        WriteFile(WorkingCopy("Safari") / "~shortnames",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>tab.new</key>"
            "<string>NT</string></dict></plist>\n");
        AddEditableColumn(kIconAndNameColumn, 200, kDataBrowserCustomType);
        AddEditableColumn(kShortNameColumn, 80);
        // Sorting by the name column is why built-in sets come out alphabetically ("Bookmarks"
        // before "Tabs", "More tabs" before "New Tab").
        browser->SortProperty(kIconAndNameColumn);
    }
    orbimenuMenuCmdsMac* Row(const trl::auto_retained<orbimenuMenuCmds>& palette) const
    {
        // Null when the palette is not the Mac subclass; callers assert on it before targeting.
        return dynamic_cast<orbimenuMenuCmdsMac*>(palette.get());
    }
    orbimenuCmdSetMac* SetNamed(DataBrowser::Item* container, const std::string& name) const
    {
        // Only direct children of the container are searched, with null meaning the top level. A
        // matching row that is not a set casts to null, just like no match.
        for (DataBrowser::Item* row : Children(control, container))
            if (NameOf(row) == name)
                return dynamic_cast<orbimenuCmdSetMac*>(row);
        return nullptr;
    }
    // The user's set "My set" in "Mine", with the palette's row chosen; null when it is not shown.
    orbimenuUserCmdSetMac* MySet(const trl::auto_retained<orbimenuMenuCmds>& palette)
    {
        // Targeting opens the palette; events are pumped so its rows exist before they are looked
        // up.
        browser->Target(Row(palette));
        standin::events::RunUntilIdle();
        auto* mine = dynamic_cast<orbimenuUserCmdSetMac*>(SetNamed(nullptr, "Mine"));
        return mine ? dynamic_cast<orbimenuUserCmdSetMac*>(SetNamed(mine, "My set")) : nullptr;
    }
};

using PaletteRow = PaletteFixture;

TEST_F(PaletteRow, OpeningShowsTheGlobalPaletteAndEverySetExpanded)
{
    auto palette = Palette("Safari");
    orbimenuMenuCmdsMac* row = Row(palette);
    ASSERT_TRUE(row);
    browser->Target(row);
    standin::events::RunUntilIdle();
    // Top-level order: the two Safari sets sorted by name, then the "All" and "Mine" rows.
    EXPECT_EQ(Names(Children(control, nullptr)), (std::vector<std::string> { "Bookmarks", "Tabs", "All", "Mine" }))
        << "built-in sets by name, then the user-kind rows";
    // The global palette is its own row, and its set is shown already expanded.
    auto* global = dynamic_cast<orbimenuMenuCmdsMac*>(&orbimenuMenuCmds::GlobalCommands());
    ASSERT_TRUE(global);
    EXPECT_EQ(Names(Children(control, global)), std::vector<std::string> { "Everywhere" });
    EXPECT_TRUE(global->IsOpen());
    EXPECT_EQ(Names(Children(control, SetNamed(global, "Everywhere"))), std::vector<std::string> { "Copy" });
    orbimenuCmdSetMac* tabs = SetNamed(nullptr, "Tabs");
    ASSERT_TRUE(tabs);
    EXPECT_TRUE(tabs->IsOpen());
    EXPECT_EQ(Names(Children(control, tabs)), (std::vector<std::string> { "More tabs", "New Tab" }));
    EXPECT_EQ(Names(Children(control, SetNamed(nullptr, "Bookmarks"))), std::vector<std::string> { "Add Bookmark" })
        << "the script record makes no command";
    // my.one comes from the user's command file, so it is a user command; tab.new comes from the
    // built-in file, so it is not.
    EXPECT_TRUE(dynamic_cast<orbimenuUserCmdMac*>(
        orbimenuMenuCmds::GetCmd(PPx::CFString("Safari"), PPx::CFString("my.one"))));
    EXPECT_FALSE(dynamic_cast<orbimenuUserCmdMac*>(
        orbimenuMenuCmds::GetCmd(PPx::CFString("Safari"), PPx::CFString("tab.new"))));
    // The short name comes from the ~shortnames override, not from the command's name.
    EXPECT_EQ(standin::cf::ToUtf8(orbimenuMenuCmds::GetCmd(PPx::CFString("Safari"), PPx::CFString("tab.new"))->ShortName().Get()),
        "NT");
    browser->Target(nullptr);
}

// Closing drops the commands; a typed short name reaches the working copy first, or, when it
// cannot be written there, stays with the palette.
TEST_F(PaletteRow, ClosingDropsAPalettesCommandsButKeepsItsShortNamesAndTheGlobalPaletteKeepsItsOwn)
{
    // The same scenario runs twice: once where closing writes the short name, once where that
    // write fails.
    for (const bool writeFails : { false, true }) {
        SCOPED_TRACE(writeFails ? "the write fails" : "written");
        auto palette = Palette("Safari");
        orbimenuMenuCmdsMac* row = Row(palette);
        browser->Target(row);
        standin::events::RunUntilIdle();
        orbimenuCmd* before = orbimenuMenuCmds::GetCmd(PPx::CFString("Safari"), PPx::CFString("tab.new"));
        ASSERT_TRUE(before);
        // Editing a short name marks the palette row dirty; closing then has to persist it.
        before->ShortName(PPx::CFString(writeFails ? "Kept" : "Changed"));
        EXPECT_TRUE(row->IsDirty());
        if (writeFails)
            standin::FailNextWriteInto(WorkingCopy("Safari").string());
        browser->Target(nullptr);
        standin::events::RunUntilIdle();
        // Closing empties the palette's commands and user set, while the global palette keeps its
        // items.
        EXPECT_TRUE(palette->Items().empty());
        EXPECT_FALSE(palette->UserCmdSet());
        EXPECT_FALSE(orbimenuMenuCmds::GlobalCommands().Items().empty());
        EXPECT_EQ(row->IsDirty(), writeFails);
        // This holds in both rounds: in the failing round the file still holds "Changed" from the
        // first round, since the new value was never written.
        EXPECT_NE(model_test::ReadFile(WorkingCopy("Safari") / "~shortnames").find("<string>Changed</string>"),
            std::string::npos);

        // Reopened: commands again from the working copy, short names as typed.
        browser->Target(row);
        standin::events::RunUntilIdle();
        orbimenuCmd* after = orbimenuMenuCmds::GetCmd(PPx::CFString("Safari"), PPx::CFString("tab.new"));
        ASSERT_TRUE(after);
        // In the failing round, "Kept" survives reopening because the dirty palette still holds
        // it.
        EXPECT_EQ(standin::cf::ToUtf8(after->ShortName().Get()), writeFails ? "Kept" : "Changed");
        EXPECT_TRUE(palette->UserCmdSet());
        browser->Target(nullptr);
        // Clears the injected failure so it cannot affect the next round.
        standin::ClearWriteFailures();
    }
}

// The background program loads palettes too: reading one makes no folder.
TEST_F(PaletteRow, LoadingAPaletteMakesNoFolder)
{
    // The settings folder is two levels above the working copy, where a per-palette folder would
    // appear.
    const std::filesystem::path settings = WorkingCopy("Safari").parent_path().parent_path();
    for (const orbimenu::WhichDirectory which : { orbimenu::kSetFolder, orbimenu::kWorkingCopy }) {
        // Flushes the global palette so each round starts from a fresh load.
        orbimenuMenuCmds::GlobalCommands().Flush();
        auto palette = Palette("Elsewhere");
        palette->LoadCommands(which);
        palette->Flush();
        // Loading from either directory and flushing creates neither the palette's folder nor
        // "~temp".
        EXPECT_FALSE(std::filesystem::exists(settings / "Elsewhere")) << which;
        EXPECT_FALSE(std::filesystem::exists(settings / "~temp")) << which;
    }
}

TEST_F(PaletteRow, AShortNameFileThatDoesNotParseLeavesNoOverrides)
{
    // A truncated plist that cannot parse.
    WriteFile(WorkingCopy("Safari") / "~shortnames", "<plist><dict><key>tab.new");
    auto palette = Palette("Safari");
    // Stderr is captured and dropped so the parse failure's output stays out of the test log.
    testing::internal::CaptureStderr();
    palette->LoadCommands(orbimenu::kWorkingCopy);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(palette->ShortNames().empty());
    // With no overrides, tab.new falls back to its name "New Tab".
    EXPECT_EQ(standin::cf::ToUtf8(orbimenuMenuCmds::GetCmd(PPx::CFString("Safari"), PPx::CFString("tab.new"))->ShortName().Get()),
        "New Tab");
    standin::ResetBeepCount();
    palette->Clear();
    // Clearing this palette beeps exactly once.
    EXPECT_EQ(standin::BeepCount(), 1u);
    palette->Flush();
}

using CommandSetRow = PaletteFixture;

TEST_F(CommandSetRow, SetsAreNeverSelectedAndToggleOnDoubleClickOrAClickOnTheirName)
{
    auto palette = Palette("Safari");
    browser->Target(Row(palette));
    standin::events::RunUntilIdle();
    orbimenuCmdSetMac* tabs = SetNamed(nullptr, "Tabs");
    ASSERT_TRUE(tabs);
    // Sets report themselves as not selectable.
    EXPECT_FALSE(tabs->GetProperty(orbimenuCmdSetMac::SelectableTag(), *browser, nullptr));
    // Top-level sets have depth 1; "More tabs" below has depth 2.
    EXPECT_EQ(tabs->Depth(), 1);
    ASSERT_TRUE(tabs->IsOpen());

    // Each double-click toggles the set: open, then closed, then open again.
    static_cast<DataBrowser::Item&>(*tabs).HandleNotification(*browser, kDataBrowserItemDoubleClicked, nullptr);
    EXPECT_FALSE(tabs->IsOpen());
    static_cast<DataBrowser::Item&>(*tabs).HandleNotification(*browser, kDataBrowserItemDoubleClicked, nullptr);
    EXPECT_TRUE(tabs->IsOpen());
    standin::events::RunUntilIdle();

    // A press right of the triangle and name does nothing.
    const CGRect cell = CGRectMake(0, 0, 200, 18);
    // At x=190 in a 200-wide cell, the press falls past the triangle and name, so tracking stops
    // and the set stays open.
    EXPECT_EQ(tabs->Track(orbimenuItemMac::NameTag(), *browser, cell, CGPointMake(190, 9), 0), kDataBrowserStopTracking);
    EXPECT_TRUE(tabs->IsOpen());

    // A deeper set; a top-level set sent 'clea' beeps in the model and leaves the list.
    orbimenuCmdSetMac* more = SetNamed(tabs, "More tabs");
    ASSERT_TRUE(more);
    EXPECT_EQ(more->Depth(), 2);
    EXPECT_EQ(Names(Children(control, tabs)), (std::vector<std::string> { "More tabs", "New Tab" }));
    standin::ResetBeepCount();
    orbimenuCmdSetMac* bookmarks = SetNamed(nullptr, "Bookmarks");
    // A clear notification on a top-level built-in set beeps once and removes it from the top
    // level.
    static_cast<DataBrowser::Item&>(*bookmarks).HandleNotification(*browser, DBx::kItemNotificationClear, nullptr);
    EXPECT_EQ(standin::BeepCount(), 1u);
    EXPECT_EQ(SetNamed(nullptr, "Bookmarks"), nullptr);
    browser->Target(nullptr);
}

TEST_F(CommandSetRow, AUserSetTakesAnyNameAndMarksTheWindow)
{
    auto palette = Palette("Safari");
    auto* mySet = MySet(palette);
    ASSERT_TRUE(mySet);
    // Clears the window's modified flag so Modified() reflects only the rename.
    SetWindowModified(window, false);
    CFStringRef empty = CFSTR("");
    // An empty name is accepted with noErr, and the SetName attribute stays set even though it is
    // empty.
    EXPECT_EQ(mySet->SetText(orbimenuItemMac::NameTag(), *browser, empty), noErr);
    EXPECT_TRUE(Modified());
    EXPECT_EQ(standin::cf::ToUtf8(mySet->Name().Get()), "");
    EXPECT_TRUE(mySet->Record()->isset_SetName());
    standin::ResetBeepCount();
    // Clearing a user set also beeps once.
    mySet->Clear();
    EXPECT_EQ(standin::BeepCount(), 1u);
    browser->Target(nullptr);
}

// The palette writes the user's command file when a set nested in it is renamed.
TEST_F(CommandSetRow, ARenamedNestedUserSetIsSaved)
{
    auto palette = Palette("Safari");
    auto* mySet = MySet(palette);
    ASSERT_TRUE(mySet);
    EXPECT_EQ(mySet->SetText(orbimenuItemMac::NameTag(), *browser, CFSTR("Renamed")), noErr);
    // Saving writes ~commands in the working copy, and the file then carries the new set name.
    EXPECT_TRUE(palette->SaveChanges());
    EXPECT_NE(model_test::ReadFile(WorkingCopy("Safari") / "~commands").find("SetName=\"Renamed\""), std::string::npos);
    browser->Target(nullptr);
}

TEST_F(CommandSetRow, AScriptsRecordMakesNoCommandWhetherOrNotItsApplicationExists)
{
    // Creates an app bundle whose identifier matches the script record's command id, plus a
    // "Scripts action" folder.
    const std::filesystem::path app = env.home() / "Applications" / "Safari.app";
    WriteFile(app / "Contents" / "Info.plist",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>CFBundleIdentifier</key>"
        "<string>Safari Scripts</string></dict></plist>\n");
    std::filesystem::create_directories(app / "Scripts action");
    // Round 0 loads with the bundle present; round 1 loads after it has been removed. Neither
    // round may create the command.
    for (int round = 0; round < 2; ++round) {
        auto palette = Palette("Safari");
        palette->LoadCommands(orbimenu::kWorkingCopy);
        EXPECT_EQ(orbimenuMenuCmds::Commands().count(PPx::CFString("Safari Scripts")), 0u) << round;
        palette->Flush();
        std::filesystem::remove_all(app);
    }
}

TEST_F(CommandSetRow, DrawingLaysOutBandsTrianglesFontsAndIndents)
{
    // At depth 2 the indent is 20 without a triangle; with one, the theme's triangle width is
    // added.
    EXPECT_EQ(HierarchyIndent(2, false), 20);
    SInt32 triangle = 0;
    GetThemeMetric(kThemeMetricDisclosureTriangleWidth, &triangle);
    EXPECT_EQ(HierarchyIndent(2, true), 20 + triangle);
    // RmInset widens the rect by 12 on each side and keeps y and height: (100,5,20,18) becomes
    // (88,5,44,18).
    EXPECT_TRUE(CGRectEqualToRect(RmInset(CGRectMake(100, 5, 20, 18)), CGRectMake(88, 5, 44, 18)));
    const CGRect row = EntireRowBounds(*browser, CGRectMake(30, 40, 100, 18));
    HIRect bounds {};
    HIViewGetBounds(control, &bounds);
    SInt32 scrollBar = 0;
    GetThemeMetric(kThemeMetricScrollBarWidth, &scrollBar);
    // The row starts at x 4 and y 41 (input y 40 plus 1) and keeps height 18. Its width is the
    // view width less the scroll bar and 8, so the input x and width are not used.
    EXPECT_TRUE(CGRectEqualToRect(row, CGRectMake(4, 41, bounds.size.width - scrollBar - 8, 18)));
}

}
