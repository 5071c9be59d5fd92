// The preview as a drop target: which drags it takes, hovering, spring-opening, and what drops
// of files, URLs and command rows do to the menus.

#include "EditingFixture.h"

#include <fstream>

namespace {

using namespace wheel_edit;

// All tests here run on EditingFixture's wheel, window, palette and menu top, and check the slot,
// the window's modified flag, sounds and beeps after each drop.
class WheelDrop : public EditingFixture {};

TEST_F(WheelDrop, OnlyADragOfOneItemWithAFileAURLOrARowIsTaken)
{
    const fs::path file = env.home() / "notes.txt";
    std::ofstream(file) << "x";
    // Each case builds its drag through a function, so every case gets a fresh drag that it
    // disposes itself.
    struct Case {
        const char* what;
        std::function<DragRef()> make;
        bool taken;
    } cases[] = {
        { "two files", [&] { return ForeignDrag({ file, file }); }, false },
        { "a file and a URL", [&] { return ForeignDrag({ file }, { "https://example.org/" }); }, false },
        { "only text", [&] {
             DragRef drag = nullptr;
             standin::toolkit::NewDragFromAnotherProgram(&drag);
             // The only flavour is 'TEXT', with no file, URL or command row, so nothing in the
             // drag can become a command.
             AddDragItemFlavor(drag, 1, 'TEXT', "hello", 5, 0);
             return drag;
         }, false },
        { "one file", [&] { return ForeignDrag({ file }); }, true },
        { "one URL", [&] { return ForeignDrag({}, { "https://example.org/a" }); }, true },
        { "one command row", [&] { return RowDrag(Row("back")); }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Show(UserMenu("Top"));
        DragRef drag = c.make();
        // A taken drop ends with noErr and a refused one with userCanceledErr.
        EXPECT_EQ(DragAlong(drag, { kSlot2 }), c.taken ? OSErr(noErr) : OSErr(userCanceledErr));
        DisposeDrag(drag);
        // Slot 2 shows "Quiet" until a drop replaces it, so a changed name means the drag was
        // taken.
        EXPECT_EQ(Shown(Spot(0, 2)) != "Quiet", c.taken);
        // Whether the drop is taken or refused, the hover highlight must be gone, leaving -2.
        EXPECT_EQ(wheel->RolloverLayer(), -2) << "no highlight is left";
    }
}

TEST_F(WheelDrop, AFileOrURLBecomesAURLCommandShownAtOnceWithTheDropSoundAndTheWindowModified)
{
    // The space in the name is percent-encoded as %20 in the file URL expected below.
    const fs::path file = env.home() / "Read Me.txt";
    std::ofstream(file) << "x";
    struct Case {
        const char* what;
        DragRef drag;
        std::string shown;
    } cases[] = {
        { "a file", ForeignDrag({ file }), "file://" + (env.home() / "Read%20Me.txt").string() },
        { "a URL", ForeignDrag({}, { "https://example.org/page" }), "https://example.org/page" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Show(UserMenu("Top"));
        // The flag and the sound list are reset so the checks below see only this drop.
        SetWindowModified(window, false);
        standin::toolkit::ClearThemeSoundsPlayed();
        // The drag passes over the centre before ending on slot 2.
        EXPECT_EQ(DragAlong(c.drag, { kCentre, kSlot2 }), noErr);
        DisposeDrag(c.drag);
        EXPECT_EQ(Reference(top.get(), 2), c.shown);
        const std::string shown = Shown(Spot(0, 2));
        EXPECT_TRUE(shown != "Quiet" && !shown.empty()) << "the slot shows it at once: " << shown;
        // Exactly one theme sound, 'fdrp', is played, and there is no beep.
        EXPECT_EQ(Sounds(), std::vector<ThemeSoundKind> { 'fdrp' });
        EXPECT_TRUE(Modified());
        EXPECT_TRUE(Dirty(0)) << "the assignment marks the root";
        EXPECT_EQ(standin::BeepCount(), 0u);
    }
}

// A name that text cannot carry would become the URL of another file: such a drop is refused
// with a line, and the slot keeps what it held.
TEST_F(WheelDrop, AFileWhoseNameIsNotUtf8IsRefusedWithALine)
{
    // The byte 0xCB starts a two-byte UTF-8 sequence, so followed by 'n' the name is not valid
    // UTF-8.
    const fs::path file = env.home() / "bad\xCBname";
    std::ofstream(file) << "x";
    Show(UserMenu("Top"));
    SetWindowModified(window, false);
    const std::string before = Reference(top.get(), 2);
    DragRef drag = ForeignDrag({ file });
    // stderr is captured to find the refusal line written for this file.
    testing::internal::CaptureStderr();
    DragAlong(drag, { kCentre, kSlot2 });
    const std::string errors = testing::internal::GetCapturedStderr();
    DisposeDrag(drag);
    EXPECT_EQ(Reference(top.get(), 2), before);
    EXPECT_EQ(Shown(Spot(0, 2)), "Quiet");
    EXPECT_FALSE(Modified());
    EXPECT_NE(errors.find(file.string() + " is not taken: its name is not UTF-8"), std::string::npos) << errors;
}

TEST_F(WheelDrop, AMenuThatCannotBeEditedShowsTheNotAllowedCursorAndTakesNothing)
{
    Show(BuiltInMenu("Shipped"));
    DragRef drag = RowDrag(Row("quiet"));
    // The built-in menu takes no row: the drag is refused, and the checks below find the slot,
    // sounds, beeps and modified flag unchanged.
    EXPECT_EQ(DragAlong(drag, { kSlot0 }), OSErr(userCanceledErr));
    DisposeDrag(drag);
    const auto& cursors = standin::toolkit::ThemeCursorsSet();
    EXPECT_NE(std::find(cursors.begin(), cursors.end(), ThemeCursor(18)), cursors.end());
    EXPECT_EQ(Shown(Spot(0, 0)), "Reload");
    EXPECT_EQ(standin::BeepCount(), 0u);
    EXPECT_TRUE(Sounds().empty());
    EXPECT_FALSE(Modified());
}

TEST_F(WheelDrop, RestingTwoSecondsOnASlotOpensItsSubmenuAndMovingEarlierRestartsTheWait)
{
    // The virtual clock makes the 1.5 s and 2.5 s steps exact.
    standin::Clock::UseVirtual(true);
    DragRef drag = RowDrag(Row("reload"));
    // Steps 1.5 s apart: armed on the submenu slot, moved to slot 3 before 2 s, where 3 s pass in
    // all since the first arming: the wait restarted, nothing opens.
    EXPECT_EQ(DragAlong(drag, { kSlot1, kSlot1, kSlot3, kSlot3 }, 0, 1.5), noErr);
    EXPECT_EQ(wheel->OpenLevel(), 0);
    EXPECT_EQ(Shown(Spot(0, 3)), "Reload");
    // Top is shown again so the second drag starts from Level 0 with nothing open.
    Show(UserMenu("Top"));
    // 2.5 s resting on the submenu slot: "Sub" opens in ring 1 and the drop goes into it.
    EXPECT_EQ(DragAlong(drag, { kSlot1, kSlot1, kRing1Slot0 }, 0, 2.5), noErr);
    DisposeDrag(drag);
    EXPECT_EQ(wheel->OpenLevel(), 1);
    EXPECT_EQ(wheel->Selection()[0], Spot(0, 1));
    ASSERT_NE(wheel->MenuAt(1), nullptr);
    EXPECT_EQ(wheel->MenuAt(1)->File().GetPOSIXPath(), (Working() / "Sub").string());
    EXPECT_EQ(Shown(Spot(1, 0)), "Reload");
    // Only the submenu receiving the drop is checked here; the root's marking is covered by the
    // last test.
    EXPECT_TRUE(Dirty(1));
}

TEST_F(WheelDrop, AValueCommandOnASubmenuSlotWaitsForTheSheetAndOnAValueCommandReplacesIt)
{
    struct Case {
        const char* what;
        CGPoint target;
        UInt32 answer; // 0: no sheet
        std::string shown;
        bool changed;
    } cases[] = {
        { "OK puts it in", kSlot1, 'ok  ', "Zoom", true },
        { "Cancel leaves the slot", kSlot1, 'not!', "", false },
        { "the third button leaves the slot", kSlot1, 'othr', "", false },
        { "a value command is replaced without a sheet", CGPointMake(90, 90), 0, "Zoom", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Top is rewritten for each case so a command put in by an earlier OK does not carry into
        // the next case.
        WriteWorking("Top", MenuXml({ "reload", "|Sub", "quiet", "back", "size", "back", "back", "size" }));
        Show(UserMenu("Top"));
        SetWindowModified(window, false);
        const std::size_t sheets = standin::toolkit::SheetsShown().size();
        // The hot spot under the target is looked up once, so all checks read the same slot.
        const short hotSpot = wheel->HitTest(c.target, nullptr);
        const std::string before = Shown(hotSpot);
        DragRef drag = RowDrag(Row("zoom"));
        EXPECT_EQ(DragAlong(drag, { c.target }), noErr);
        DisposeDrag(drag);
        if (c.answer) {
            ASSERT_EQ(standin::toolkit::SheetsShown().size(), sheets + 1);
            const auto& sheet = standin::toolkit::SheetsShown().back();
            EXPECT_EQ(sheet.type, kAlertNoteAlert);
            EXPECT_EQ(std::string(sheet.error.begin(), sheet.error.end()), "Put this value command on a slot that holds a submenu?");
            // Only two buttons are shown, yet the third case still presses 'othr' and expects the
            // slot to stay as it was.
            EXPECT_FALSE(sheet.otherButton.shown);
            EXPECT_EQ(Shown(hotSpot), before) << "nothing changes before the answer";
            EXPECT_FALSE(Modified());
            EXPECT_TRUE(standin::toolkit::PressSheetButton(window, c.answer));
        } else {
            EXPECT_EQ(standin::toolkit::SheetsShown().size(), sheets);
        }
        EXPECT_EQ(Shown(hotSpot), c.shown.empty() ? before : c.shown);
        EXPECT_EQ(Modified(), c.changed);
    }
}

// The preview shows another menu by the time OK is pressed: the command goes into the menu the
// drop was made on, and the slot shown now keeps what its own menu holds.
TEST_F(WheelDrop, OKActsOnTheMenuTheDropWasMadeOnWhenThePreviewChangedMeanwhile)
{
    WriteWorking("Other", MenuXml({ "back", "quiet" }));
    // A reference to the menu the drop lands on is kept, because showing Other below changes top.
    const trl::auto_retained<orbimenuMenu> dropped = top;
    DragRef drag = RowDrag(Row("zoom"));
    EXPECT_EQ(DragAlong(drag, { kSlot1 }), noErr);
    DisposeDrag(drag);
    Show(UserMenu("Other"));
    SetWindowModified(window, false);
    ASSERT_TRUE(standin::toolkit::PressSheetButton(window, 'ok  '));

    // The command went into the kept menu and marked it dirty, while the menu now shown keeps
    // "quiet" at slot 1 and stays clean.
    EXPECT_EQ(Reference(dropped.get(), 1), "zoom");
    EXPECT_TRUE(dynamic_cast<const orbimenuUserItem&>(*dropped).IsDirty());
    EXPECT_EQ(Shown(Spot(0, 1)), "Quiet");
    EXPECT_EQ(Reference(top.get(), 1), "quiet");
    EXPECT_FALSE(dynamic_cast<const orbimenuUserItem&>(*top).IsDirty());
    EXPECT_TRUE(Modified());
}

TEST_F(WheelDrop, ClosingTheWindowUnderAnUnansweredSheetLetsGoOfTheDropAndChangesNothing)
{
    orbimenuCmd* zoom = Row("zoom");
    const std::string before = Reference(top.get(), 1);
    const std::size_t sheets = standin::toolkit::SheetsShown().size();
    DragRef drag = RowDrag(zoom);
    EXPECT_EQ(DragAlong(drag, { kSlot1 }), noErr);
    DisposeDrag(drag);
    ASSERT_EQ(standin::toolkit::SheetsShown().size(), sheets + 1);
    // The configuration window lets go of its pane, with the wheel, before the window goes.
    wheel.reset();
    // These counts still include the references held by the unanswered drop; disposing the window
    // must drop exactly one of each.
    const std::uint32_t commandUses = zoom->use_count();
    const std::uint32_t menuUses = top->use_count();
    DisposeWindow(window);
    EXPECT_EQ(zoom->use_count(), commandUses - 1) << "the pending drop holds the command no more";
    EXPECT_EQ(top->use_count(), menuUses - 1) << "nor the menu";
    EXPECT_FALSE(standin::toolkit::PressShowingSheetButton(kHICommandCancel)) << "the sheet went with its window";
    EXPECT_EQ(Reference(top.get(), 1), before);
    EXPECT_FALSE(dynamic_cast<const orbimenuUserItem&>(*top).IsDirty());
}

TEST_F(WheelDrop, ARowThatIsNoCommandBeeps)
{
    // The palette object is a row of the command list, but it is not a command.
    const orbimenuItemMac* set = dynamic_cast<const orbimenuItemMac*>(palette.get());
    ASSERT_NE(set, nullptr) << "the palette is a row of the command list";
    DragRef drag = nullptr;
    NewDrag(&drag);
    // The drag is the app's own row flavour, carrying a pointer to the palette object;
    // flavorSenderOnly keeps it within the sender.
    AddDragItemFlavor(drag, 1, 'CoRv', &set, sizeof set, flavorSenderOnly);
    EXPECT_EQ(DragAlong(drag, { kSlot2 }), OSErr(userCanceledErr));
    DisposeDrag(drag);
    // The refusal beeps once and leaves the slot and the modified flag as they were.
    EXPECT_EQ(standin::BeepCount(), 1u);
    EXPECT_EQ(Shown(Spot(0, 2)), "Quiet");
    EXPECT_FALSE(Modified());
}

TEST_F(WheelDrop, ADropMarksItsLevelAndTheLevelsAboveDownToOne)
{
    // Two submenus are opened so the drop can land in ring 2.
    ASSERT_TRUE(wheel->OpenSubmenu(Spot(0, 1)));
    ASSERT_TRUE(wheel->OpenSubmenu(Spot(1, 1)));
    ASSERT_EQ(wheel->OpenLevel(), 2);
    DragRef drag = RowDrag(Row("reload"));
    EXPECT_EQ(DragAlong(drag, { kRing2Slot0 }), noErr);
    DisposeDrag(drag);
    EXPECT_EQ(Shown(Spot(2, 0)), "Reload");
    EXPECT_TRUE(Dirty(2));
    EXPECT_TRUE(Dirty(1));
    // Levels 2 and 1 are marked, but the root is not, since a drop below it is not one of its own
    // assignments.
    EXPECT_FALSE(Dirty(0)) << "the root is marked by its own assignments only";
    EXPECT_TRUE(Modified());
}

}
