// Slots dragged out of the preview: moved, copied, put back, removed with the poof, and kept
// where the drop lands nowhere that takes it.

#include "EditingFixture.h"

namespace {

using namespace wheel_edit;

// Counts the windows shown while it lives: during a drag, only the poof shows one.
class ShownWindows {
public:
    // Installs an application-wide handler for shown windows that records each one's content
    // centre; it returns eventNotHandledErr so other handlers still see the event.
    ShownWindows()
    {
        const EventTypeSpec shown { kEventClassWindow, kEventWindowShown };
        InstallEventHandler(GetApplicationEventTarget(),
            [](EventHandlerCallRef, EventRef event, void* data) -> OSStatus {
                WindowRef window = nullptr;
                GetEventParameter(event, kEventParamDirectObject, typeWindowRef, nullptr, sizeof window, nullptr, &window);
                Rect bounds {};
                GetWindowBounds(window, kWindowContentRgn, &bounds);
                static_cast<ShownWindows*>(data)->centres.push_back(
                    Point { SInt16((bounds.top + bounds.bottom) / 2), SInt16((bounds.left + bounds.right) / 2) });
                return eventNotHandledErr;
            },
            1, &shown, this, &mHandler);
    }
    ~ShownWindows() { RemoveEventHandler(mHandler); }
    std::vector<Point> centres;

private:
    EventHandlerRef mHandler = nullptr;
};

class WheelDragOut : public EditingFixture {
protected:
    void SetUp() override
    {
        EditingFixture::SetUp();
        standin::Clock::UseVirtual(true);
        // Rect {20, 900, 80, 960} puts the desktop Trash at h 900 to 960 and v 20 to 80, with its
        // centre at (930, 50).
        standin::toolkit::AddDesktopDropTarget(
            { Rect { 20, 900, 80, 960 }, standin::toolkit::DesktopDropKind::trash, {} });
    }
    // Presses on the slot at `from` and drags along the path (view coordinates).
    bool DragSlot(const CGPoint& from, const std::vector<CGPoint>& path, UInt32 modifiers = 0, double rest = 0.0)
    {
        // Every path point becomes a dragged step with the given rest, then the last point is
        // repeated with no rest before the mouse goes up there; ContentDrag starts from whatever
        // layer is hit at `from` and returns whether a drag ran.
        std::vector<MouseStep> steps;
        for (const CGPoint& point : path)
            steps.push_back({ kMouseTrackingMouseDragged, Global(point), modifiers, rest });
        steps.push_back({ kMouseTrackingMouseDragged, Global(path.back()), modifiers, 0.0 });
        steps.push_back({ kMouseTrackingMouseUp, Global(path.back()), modifiers, 0.0 });
        standin::toolkit::QueueMouseSteps(steps);
        return wheel->ContentDrag(wheel->HitTest(from, nullptr), from);
    }
    // A view point over the desktop's Trash, and one over nothing at all.
    CGPoint Trash() const { return CGPointMake(930 - 150, 50 - 140); }
    static constexpr CGPoint kNowhere = CGPointMake(900, 600);
    // Inside the view enclosing the wheel's, outside the wheel's own.
    static constexpr CGPoint kEnclosing = CGPointMake(270, 100);
};

TEST_F(WheelDragOut, WhereTheDropLandsDecidesWhatBecomesOfTheSourceSlot)
{
    struct Case {
        const char* what;
        std::vector<CGPoint> path;
        UInt32 modifiers;
        std::string source;  // slot 0 afterwards
        std::string target;  // slot 2 afterwards
        bool poof;
        unsigned beeps;
        bool modified;
    } cases[] = {
        { "onto another slot: a move", { kSlot1, kSlot2 }, 0, "", "Reload", false, 0, true },
        { "the same with Option: a copy", { kSlot1, kSlot2 }, optionKey, "Reload", "Reload", false, 0, true },
        { "back onto itself", { kSlot1, kSlot0 }, 0, "Reload", "Quiet", false, 0, false },
        { "onto the wheel's body", { kSlot1, kCentre }, 0, "Reload", "Quiet", false, 0, false },
        { "inside the view, off the image", { kSlot1, kOffImage }, 0, "", "Quiet", true, 0, true },
        { "onto the view around the wheel", { kSlot1, kEnclosing }, 0, "", "Quiet", true, 1, true },
        { "onto the wheel's body, then the view around it", { kCentre, kCentre, kEnclosing }, 0, "Reload", "Quiet", false, 1,
            false },
        { "onto the Trash", { kSlot1, Trash() }, 0, "", "Quiet", false, 0, true },
        { "nowhere", { kSlot1, kNowhere }, 0, "Reload", "Quiet", false, 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case rewrites and shows the same five-slot Top and clears the modified flag and the
        // beep count, so no case sees another's result.
        WriteWorking("Top", MenuXml({ "reload", "|Sub", "quiet", "back", "size" }));
        Show(UserMenu("Top"));
        SetWindowModified(window, false);
        standin::ResetBeepCount();
        // Created after Show, so only windows shown during the drag are counted.
        ShownWindows shown;
        EXPECT_TRUE(DragSlot(kSlot0, c.path, c.modifiers));
        EXPECT_EQ(Shown(Spot(0, 0)), c.source);
        EXPECT_EQ(Reference(top.get(), 0), c.source.empty() ? "" : "reload") << "the menu, not only the picture";
        EXPECT_EQ(Shown(Spot(0, 2)), c.target);
        EXPECT_EQ(shown.centres.size(), c.poof ? 1u : 0u);
        // The poof's window must be centred within one pixel of the drop point in global
        // coordinates.
        if (c.poof && !shown.centres.empty()) {
            const Point at = Global(c.path.back());
            EXPECT_NEAR(shown.centres[0].h, at.h, 1);
            EXPECT_NEAR(shown.centres[0].v, at.v, 1);
        }
        EXPECT_EQ(standin::BeepCount(), c.beeps);
        EXPECT_EQ(Modified(), c.modified);
    }
}

TEST_F(WheelDragOut, TheSameHotSpotShowingAnotherMenuTakesTheDrop)
{
    WriteWorking("Top", MenuXml({ "reload", "|Sub", "quiet", "back", "size", "|Other" }));
    WriteWorking("Other", MenuXml({ "quiet" }));
    Show(UserMenu("Top"));
    ASSERT_TRUE(wheel->OpenSubmenu(Spot(0, 1)));
    // Sub is retained so it can still be checked after the spring-open replaces it in ring 1.
    const trl::auto_retained<orbimenuMenu> sub(wheel->MenuAt(1));
    ASSERT_EQ(Shown(Spot(1, 0)), "Back");
    // From ring 1's slot 0 to slot 5, resting there until "Other" springs open, back to ring 1's slot 0.
    EXPECT_TRUE(DragSlot(kRing1Slot0, { CGPointMake(90, 160), CGPointMake(90, 160), kRing1Slot0 }, 0, 2.5));
    ASSERT_NE(wheel->MenuAt(1), nullptr);
    EXPECT_EQ(wheel->MenuAt(1)->File().GetPOSIXPath(), (Working() / "Other").string());
    EXPECT_EQ(Shown(Spot(1, 0)), "Back") << "Other's slot took it";
    EXPECT_EQ(Reference(sub.get(), 0), "") << "and it left Sub";
}

TEST_F(WheelDragOut, APressBesideTheNameOrOnAnEmptySlotStartsNoDrag)
{
    // Two steps are queued; had any press started a drag, tracking would have consumed them.
    standin::toolkit::QueueMouseSteps({ { kMouseTrackingMouseDragged, Global(kSlot2) },
        { kMouseTrackingMouseUp, Global(kSlot2) } });
    EXPECT_FALSE(wheel->ContentDrag(Spot(0, 0), CGPointMake(103, 75))) << "inside the text box, beside the name";
    EXPECT_FALSE(wheel->ContentDrag(Spot(0, 5), kSlot5())) << "an empty slot";
    EXPECT_EQ(standin::toolkit::PendingMouseSteps(), 2u) << "no drag was tracked";
    EXPECT_EQ(Shown(Spot(0, 0)), "Reload");

    // A command with an icon is dragged by its icon only.
    WriteSolidPng(menus / "Safari" / "icons" / "star.png", 24, 24, 0xFFFFD040);
    // The palette is flushed, dropped, the global commands released and the set fetched and loaded
    // again, so the new commands file with the icon is read.
    WriteCommands("Safari", Command("star", "Star", "<IconFile>star.png</IconFile>") + Command("back", "Back"));
    palette->Flush();
    palette.reset();
    orbimenuMenuCmds::ReleaseGlobalCommands();
    palette.reset(orbimenuMenuCmds::GetCmdSet(PPx::CFString("Safari")));
    palette->Load();
    WriteWorking("Top", MenuXml({ "star", "|Sub", "back" }));
    Show(UserMenu("Top"));
    ASSERT_EQ(Shown(Spot(0, 0)), "Star");
    EXPECT_FALSE(wheel->ContentDrag(Spot(0, 0), CGPointMake(105, 75))) << "beside the icon";
    // Clears the steps the refused press left queued, so the real drag starts from an empty queue.
    standin::toolkit::ClearMouseSteps();
    EXPECT_TRUE(DragSlot(kSlot0, { kSlot1, kSlot2 })) << "on the icon";
    EXPECT_EQ(Shown(Spot(0, 2)), "Star");
    EXPECT_EQ(Shown(Spot(0, 0)), "");
}

TEST_F(WheelDragOut, AValueCommandMovedOntoASubmenuSlotLeavesItsSlotOnlyOnOK)
{
    struct Case {
        UInt32 answer;
        std::string source;
        std::string target;
    } cases[] = { { 'not!', "Size", "" }, { 'othr', "Size", "" }, { 'ok  ', "", "Size" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        WriteWorking("Top", MenuXml({ "reload", "|Sub", "quiet", "back", "size" }));
        Show(UserMenu("Top"));
        EXPECT_TRUE(DragSlot(kSlot4, { kSlot3, kSlot1 }));
        EXPECT_EQ(Shown(Spot(0, 4)), "Size") << "the source stays while the sheet is up";
        EXPECT_TRUE(standin::toolkit::PressSheetButton(window, c.answer));
        EXPECT_EQ(Shown(Spot(0, 4)), c.source);
        EXPECT_EQ(Reference(top.get(), 4), c.source.empty() ? "" : "size");
        EXPECT_EQ(Shown(Spot(0, 1)), c.target);
    }
}

TEST_F(WheelDragOut, RemovingTheSelectedSlotsValueCommandOpensItsSubmenuAgain)
{
    WriteWorking("Top", MenuXml({ "reload", "size|Sub" }));
    Show(UserMenu("Top"));
    // The value command's slot is selected, its warning shown in place of the submenu.
    wheel->ReopenSubmenu(Spot(0, 1));
    ASSERT_EQ(wheel->Selection()[0], Spot(0, 1));
    ASSERT_EQ(wheel->OpenLevel(), 0);
    EXPECT_TRUE(DragSlot(kSlot1, { kSlot2, kOffImage }));
    EXPECT_EQ(Shown(Spot(0, 1)), "");
    // Once slot 1 lost its value command, its submenu Sub opens in the ring below.
    EXPECT_EQ(wheel->OpenLevel(), 1) << "the ring below shows the submenu now";
    ASSERT_NE(wheel->MenuAt(1), nullptr);
    EXPECT_EQ(wheel->MenuAt(1)->File().GetPOSIXPath(), (Working() / "Sub").string());
}

}

namespace {

using namespace wheel_edit;

class WheelDropSnapshots : public EditingFixture {};

// Pictures a person can look at: a slot highlighted under a drag, the preview after the drop, and
// the picture a dragged slot carries.
TEST_F(WheelDropSnapshots, AHoveredSlotTheDropAndASlotsDragImage)
{
    const fs::path out = fs::path(WHEEL_SNAPSHOTS);
    fs::create_directories(out);
    const fs::path photos = env.root() / "photos";
    fs::create_directories(photos);
    SetWindowTitleWithCFString(window, CFSTR("Preview"));
    // While the environment variable points at the photos folder, the drag must leave exactly one
    // picture there; it is unset afterwards so that later drags take none.
    setenv("TRELVO_STANDIN_SNAPSHOTS", photos.c_str(), 1);
    DragRef drag = RowDrag(Row("back"));
    standin::toolkit::QueueMouseSteps({ { kMouseTrackingMouseDragged, Global(kCentre) },
        { kMouseTrackingMouseDragged, Global(kSlot2) },
        { kMouseTrackingMouseDragged, Global(kSlot2), 0, 0.0, true },
        { kMouseTrackingMouseUp, Global(kSlot2) } });
    EventRecord press {};
    // TrackDrag takes the press's event record; only its point is filled in.
    press.where = Point { 20, 20 };
    EXPECT_EQ(TrackDrag(drag, &press, nullptr), noErr);
    DisposeDrag(drag);
    unsetenv("TRELVO_STANDIN_SNAPSHOTS");
    std::vector<fs::path> taken;
    for (const auto& entry : fs::directory_iterator(photos))
        taken.push_back(entry.path());
    ASSERT_EQ(taken.size(), 1u);
    fs::copy_file(taken[0], out / "wheel-drag-hover.png", fs::copy_options::overwrite_existing);
    EXPECT_TRUE(standin::toolkit::SnapshotWindow(window, (out / "wheel-drag-dropped.png").c_str()));
    EXPECT_EQ(Shown(Spot(0, 2)), "Back");

    // The picture of a dragged slot: its short name.
    struct Image {
        fs::path path;
        bool written = false;
    } image { out / "wheel-drag-image.png" };
    const EventTypeSpec enter { kEventClassControl, kEventControlDragEnter };
    EventHandlerRef handler = nullptr;
    // On drag-enter the handler writes the drag's picture when the drag carries one, and returns
    // eventNotHandledErr so the wheel still handles the event.
    InstallEventHandler(GetControlEventTarget(view),
        [](EventHandlerCallRef, EventRef event, void* data) -> OSStatus {
            DragRef current = nullptr;
            GetEventParameter(event, kEventParamDragRef, typeDragRef, nullptr, sizeof current, nullptr, &current);
            auto& image = *static_cast<Image*>(data);
            if (const auto* settings = standin::toolkit::SettingsOfDrag(current); settings && settings->image)
                image.written = standin::graphics::WritePNGFile(settings->image, image.path.c_str());
            return eventNotHandledErr;
        },
        1, &enter, &image, &handler);
    standin::toolkit::QueueMouseSteps({ { kMouseTrackingMouseDragged, Global(kSlot1) },
        { kMouseTrackingMouseDragged, Global(kSlot0) }, { kMouseTrackingMouseUp, Global(kSlot0) } });
    // The slot is dragged from slot 0 over slot 1 and back, so drag-enter fires with the slot's
    // own picture.
    EXPECT_TRUE(wheel->ContentDrag(Spot(0, 0), kSlot0));
    // The handler holds a pointer to `image`, so it is removed before `image` goes out of scope.
    RemoveEventHandler(handler);
    EXPECT_TRUE(image.written);
}

}
