/*
 * Tests the wheel's menu model apart from run-time tracking: loading menus into the default skin's
 * three rings, opening and closing submenus level by level, the warning a value command shows
 * instead of a submenu, the removal of empty submenus in configuration mode, and which levels
 * SaveChanges asks. SetUp writes a Safari command set and five menu files. Each test then loads
 * one of those menus into a fresh RecordingWheel and checks its items, selection, open level and
 * feedback window.
 */
#include "WheelFixture.h"

namespace {

using namespace wheel_test;

// The default skin: ring 0 is the centre (layer 0) and hot spots 1-8, ring 1 hot spots 9-16,
// ring 2 hot spots 17-24.
short Spot(int ring, int slot) { return short(ring == 0 ? 1 + slot : 1 + 8 * ring + slot); }

// A menu whose SaveChanges counts its calls and always returns the answer given at construction,
// so a test can see which levels the wheel asks and what it returns for them.
class CountingMenu : public orbimenuMenu {
public:
    CountingMenu(const PPx::FSObject& file, bool answer) : orbimenuMenu(file, nullptr), mAnswer(answer) {}
    bool SaveChanges() override
    {
        ++saves;
        return mAnswer;
    }
    int saves = 0;

private:
    bool mAnswer;
};

class WheelModelTest : public WheelFixture {
protected:
    void SetUp() override
    {
        WheelFixture::SetUp();
        InstallDefaultSkin();
        // Menus name their commands; an entry starting with "|" is a submenu with no command of
        // its own, so Top's "|Sub" makes slot 1 a submenu slot whose command is empty.
        WriteCommands("Safari", Command("reload", "Reload") + Command("back", "Back") + ValueCommand("zoom", "Zoom"));
        set = UserRoot() / "Safari";
        // Top fills slots 0 to 4 (Reload, Sub, Zoom, Back, Empty); slots 5 to 7 stay empty, which
        // the empty-slot cases rely on.
        WriteFile(set / "Top", MenuXml({ "reload", "|Sub", "zoom", "back", "|Empty" }));
        WriteFile(set / "Other", MenuXml({ "back" }));
        WriteFile(set / "Sub", MenuXml({ "back", "zoom", "|Deeper" }));
        WriteFile(set / "Deeper", MenuXml({ "reload" }));
        WriteFile(set / "Empty", MenuXml({}));
        palette.reset(orbimenuMenuCmds::GetCmdSet(CF(L"Safari")));
        palette->LoadCommands(orbimenu::kSetFolder);
    }
    void TearDown() override
    {
        // The wheel goes first, while the palette it was loaded with is still there to flush.
        wheel.reset();
        palette->Flush();
        palette.reset();
        WheelFixture::TearDown();
    }
    orbimenuMenu* Menu(const std::string& name) { return orbimenuMenu::CreateMenu(Folder(set / name), nullptr); }
    std::string CommandAt(int ring, int slot) const
    {
        // Items hold eight slots per ring, ring after ring: ring 1, slot 2 is index 8 * 1 + 2 =
        // 10.
        const auto& item = wheel->Items()[std::size_t(8 * ring + slot)];
        // A slot with no command, empty or a bare submenu, reads as an empty name.
        return item.command ? item.command->Name().GetUTF8() : "";
    }

    fs::path set;
    trl::auto_retained<orbimenuMenuCmds> palette;
    std::unique_ptr<RecordingWheel> wheel = std::make_unique<RecordingWheel>();
};

TEST_F(WheelModelTest, LoadingTheTopMenuFillsRingZeroAndClearsTheOthers)
{
    wheel->LoadMenu(Menu("Top"), palette.get());
    EXPECT_EQ(wheel->Palette(), palette.get());
    // Three rings of eight slots, filled or not.
    ASSERT_EQ(wheel->Items().size(), 24u);
    EXPECT_EQ(CommandAt(0, 0), "Reload");
    EXPECT_EQ(CommandAt(0, 1), ""); // a submenu without a command
    EXPECT_EQ(CommandAt(0, 2), "Zoom");
    EXPECT_EQ(CommandAt(0, 3), "Back");
    EXPECT_EQ(CommandAt(0, 7), "");
    EXPECT_TRUE(wheel->HasSubmenu(Spot(0, 1)));
    EXPECT_FALSE(wheel->HasSubmenu(Spot(0, 0)));

    ASSERT_TRUE(wheel->OpenSubmenu(Spot(0, 1)));
    EXPECT_EQ(wheel->OpenLevel(), 1);
    EXPECT_EQ(wheel->Selection()[0], Spot(0, 1));
    EXPECT_EQ(CommandAt(1, 0), "Back");
    EXPECT_EQ(CommandAt(1, 1), "Zoom");
    ASSERT_TRUE(wheel->OpenSubmenu(Spot(1, 2)));
    EXPECT_EQ(CommandAt(2, 0), "Reload");
    // The selection has one entry per ring; ring 2's stays kNone because nothing in it was opened.
    EXPECT_EQ(wheel->Selection(), (std::vector<short> { Spot(0, 1), Spot(1, 2), kNone }));

    // another top menu: all rings but the first are emptied, nothing stays selected
    wheel->LoadMenu(Menu("Other"), static_cast<unsigned short>(0));
    EXPECT_EQ(wheel->OpenLevel(), 0);
    EXPECT_EQ(CommandAt(0, 0), "Back");
    for (int ring = 0; ring < 3; ++ring)
        for (int slot = ring == 0 ? 1 : 0; slot < 8; ++slot)
            EXPECT_EQ(CommandAt(ring, slot), "") << ring << "/" << slot;
    EXPECT_EQ(wheel->Selection(), (std::vector<short> { kNone, kNone, kNone }));
    EXPECT_FALSE(wheel->MenuAt(1));

    // no menu: every command goes, the default skin is kept
    wheel->LoadMenu(nullptr, static_cast<unsigned short>(0));
    EXPECT_EQ(CommandAt(0, 0), "");
    EXPECT_TRUE(wheel->HasSkin());
}

TEST_F(WheelModelTest, ADynamicItemShowsTheWarningAndOpensNothing)
{
    wheel->LoadMenu(Menu("Top"), palette.get());
    // Zoom is a value command: opening it fails and records one warning, drawn with the skin's
    // feedback image at the hot spot's feedback origin, and the slot is not selected.
    EXPECT_FALSE(wheel->OpenSubmenu(Spot(0, 2)));
    EXPECT_EQ(wheel->OpenLevel(), 0);
    ASSERT_EQ(wheel->warnings.size(), 1u);
    EXPECT_EQ(wheel->warnings[0].picture, wheel->Skin()->feedbackImage.get());
    const auto& hotSpot = static_cast<const Hotspot&>(*wheel->Skin()->GetLayer(Spot(0, 2), nullptr));
    EXPECT_DOUBLE_EQ(wheel->warnings[0].point.x, hotSpot.feedbackBounds.origin.x);
    EXPECT_DOUBLE_EQ(wheel->warnings[0].point.y, hotSpot.feedbackBounds.origin.y);
    EXPECT_EQ(wheel->Selection()[0], kNone);
    // An empty slot fails to open but is still selected, unlike the value slot above.
    EXPECT_FALSE(wheel->OpenSubmenu(Spot(0, 6))); // an empty slot: nothing to open
    EXPECT_EQ(wheel->Selection()[0], Spot(0, 6));
    EXPECT_FALSE(wheel->OpenSubmenu(0));          // the centre is no hot spot
}

TEST_F(WheelModelTest, ClosingWithTheWarningOpenClosesOnlyTheWarning)
{
    wheel->LoadMenu(Menu("Top"), palette.get());
    ASSERT_TRUE(wheel->OpenSubmenu(Spot(0, 1)));
    EXPECT_FALSE(wheel->OpenSubmenu(Spot(1, 1))); // Zoom in the submenu
    ASSERT_TRUE(wheel->FeedbackWindow());
    // With the warning open, the first close only hides and deletes it and level 1 stays; the next
    // close clears ring 1 and the top selection, and a close at level 0 changes nothing.
    wheel->CloseSubmenu();
    EXPECT_FALSE(wheel->FeedbackWindow());
    EXPECT_EQ(wheel->windows.hidden, 1);
    EXPECT_EQ(wheel->windows.deleted, 1);
    EXPECT_EQ(wheel->OpenLevel(), 1);
    EXPECT_EQ(CommandAt(1, 0), "Back");
    wheel->CloseSubmenu();
    EXPECT_EQ(wheel->OpenLevel(), 0);
    EXPECT_EQ(CommandAt(1, 0), "");
    EXPECT_EQ(wheel->Selection()[0], kNone);
    wheel->CloseSubmenu();
    EXPECT_EQ(wheel->OpenLevel(), 0);
}

TEST_F(WheelModelTest, AnEmptySubmenuOpenedInConfigurationModeIsRemovedWhenClosed)
{
    // Configuration mode edits the copies in the "~temp" folder, so the set's own files are left
    // as they are.
    wheel->runtime = false;
    const fs::path working = set / "~temp";
    fs::create_directories(working);
    fs::copy_file(set / "Top", working / "Top");
    fs::copy_file(set / "Sub", working / "Sub");
    fs::copy_file(set / "Empty", working / "Empty");
    trl::auto_retained<orbimenuUserMenu> top(orbimenuUserMenu::CreateMenu(Folder(working / "Top"), nullptr));
    wheel->LoadMenu(top.get(), palette.get());

    // a slot without a submenu gets a new, empty one in configuration mode
    ASSERT_TRUE(wheel->OpenSubmenu(Spot(0, 0)));
    EXPECT_TRUE(top->HasSubmenu(0));
    wheel->CloseSubmenu();
    EXPECT_FALSE(top->HasSubmenu(0));
    // an existing empty submenu goes as well; one with items stays
    ASSERT_TRUE(wheel->OpenSubmenu(Spot(0, 4)));
    wheel->CloseSubmenu();
    EXPECT_FALSE(top->HasSubmenu(4));
    ASSERT_TRUE(wheel->OpenSubmenu(Spot(0, 1)));
    wheel->CloseSubmenu();
    EXPECT_TRUE(top->HasSubmenu(1));

    // the run-time wheel leaves an empty submenu in place
    RecordingWheel runtime;
    trl::auto_retained<orbimenuMenu> shown(Menu("Top"));
    runtime.LoadMenu(shown.get(), palette.get());
    ASSERT_TRUE(runtime.OpenSubmenu(Spot(0, 4)));
    runtime.CloseSubmenu();
    EXPECT_TRUE(shown->HasSubmenu(4));
}

TEST_F(WheelModelTest, HotSpotNumbersAndLevels)
{
    wheel->LoadMenu(Menu("Top"), palette.get());
    // Layers 1 to 24 map to indices 0 to 23; the centre, negative layers and 25, past ring 2, give
    // kNone and never report a submenu.
    const std::pair<short, short> cases[] = { { 0, kNone }, { -1, kNone }, { -2, kNone }, { 1, 0 }, { 8, 7 },
        { 9, 8 }, { 24, 23 }, { 25, kNone } };
    for (const auto& [layer, index] : cases) {
        EXPECT_EQ(wheel->HotspotIndex(layer), index) << layer;
        if (index == kNone) {
            EXPECT_FALSE(wheel->HasSubmenu(layer)) << layer;
        }
    }
    EXPECT_EQ(wheel->MenuLevelIndex(1), 1);
    EXPECT_FALSE(wheel->HasSubmenu(Spot(1, 2))); // ring 1 shows no menu yet
}

TEST_F(WheelModelTest, SaveChangesAsksTheOpenLevelsOnly)
{
    trl::auto_retained<CountingMenu> top(new CountingMenu(Folder(set / "Top"), false));
    trl::auto_retained<CountingMenu> sub(new CountingMenu(Folder(set / "Sub"), true));
    // Top answers false and Sub true; loading Sub at level 1 makes it the open level, so the
    // second call asks both menus.
    wheel->LoadMenu(top.get(), static_cast<unsigned short>(0));
    EXPECT_FALSE(wheel->SaveChanges());
    EXPECT_EQ(top->saves, 1);
    wheel->LoadMenu(sub.get(), static_cast<unsigned short>(1));
    EXPECT_EQ(wheel->OpenLevel(), 1);
    EXPECT_TRUE(wheel->SaveChanges());
    // Each call asks Top again; after Sub is closed, its count stays at one and the result is
    // false again.
    EXPECT_EQ(top->saves, 2);
    EXPECT_EQ(sub->saves, 1);
    wheel->CloseSubmenu();
    EXPECT_FALSE(wheel->SaveChanges());
    EXPECT_EQ(sub->saves, 1);
}

TEST_F(WheelModelTest, TheOpenLevelStaysWithinTheRings)
{
    // Deeper now holds a submenu in its slot 0, so ring 2 has a submenu slot with no ring below
    // it.
    WriteFile(set / "Deeper", MenuXml({ "|Sub" }));
    wheel->LoadMenu(Menu("Top"), palette.get());
    EXPECT_FALSE(wheel->OpenSubmenu(Spot(0, 2))); // the warning is open
    ASSERT_TRUE(wheel->FeedbackWindow());
    // a submenu loaded while the warning is open: the warning goes first
    wheel->LoadMenu(Menu("Sub"), static_cast<unsigned short>(1));
    EXPECT_FALSE(wheel->FeedbackWindow());
    EXPECT_EQ(wheel->OpenLevel(), 1);
    EXPECT_EQ(CommandAt(1, 0), "Back");
    ASSERT_TRUE(wheel->OpenSubmenu(Spot(1, 2)));
    EXPECT_EQ(wheel->OpenLevel(), 2);
    // there is no ring for level 3: neither a load nor a submenu of the last ring opens one
    wheel->LoadMenu(Menu("Other"), static_cast<unsigned short>(3));
    EXPECT_EQ(wheel->OpenLevel(), 2);
    // The last ring's submenu slot cannot open, yet it is still selected, as the check below
    // shows.
    EXPECT_FALSE(wheel->OpenSubmenu(Spot(2, 0)));
    EXPECT_EQ(wheel->OpenLevel(), 2);
    EXPECT_EQ(wheel->Selection()[2], Spot(2, 0));
}

}
