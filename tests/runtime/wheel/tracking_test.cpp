// Presses on the run-time wheel: what is picked, opened or adjusted, seen as the bytes the
// stand-in command server receives.

#include "TrackingFixture.h"

namespace {

using namespace wheel_test;

class RuntimeTrackingTest : public TrackingFixture {
protected:
    void SetUp() override
    {
        TrackingFixture::SetUp();
        StartPhotoshop();
        OpenTop();
    }
};

TEST_F(RuntimeTrackingTest, ReleaseRunsTheSlotUnderThePointerAndClosesTheWheel)
{
    struct Row {
        const char* name;
        int pressedSlot;
        std::vector<standin::toolkit::MouseStep> steps;
        std::string sent;
    };
    // Computed after the wheel is open, so the table is built here.
    const Point mouseAtOpening = standin::toolkit::MouseLocation();
    const std::vector<Row> rows = {
        { "on the pressed slot", 0, { Release(At(0, 0)) }, "Menu=Reload action" },
        { "on another slot", 0, { Drag(At(0, 1)), Drag(At(0, 3)), Release(At(0, 3)) }, "Menu=Back action" },
        // Within the hover time a submenu slot is a plain pick of its own command.
        { "on a submenu slot within the hover time", 1, { Release(At(0, 1), 0.3) }, "Menu=Open action" },
        // A plain slot has no hover time: a long rest before the release changes nothing.
        { "after a long rest on a plain slot", 3, { Drag(At(0, 0), 30.0), Release(At(0, 0), 60.0) }, "Menu=Reload action" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Reopened where the table's points were taken.
        orbimenuWheelMgr.CloseCurrentMenu();
        standin::toolkit::SetMouseLocation(mouseAtOpening);
        OpenTop();
        standin::toolkit::ClearTransitions();
        photoshop->Control({ "clear" });
        const double before = standin::Clock::Now();
        Press(0, row.pressedSlot, row.steps);
        EXPECT_EQ(Received(), std::vector<std::string> { row.sent });
        EXPECT_TRUE(WheelFadedOut());
        EXPECT_FALSE(Wheel()->IsVisible());
        EXPECT_EQ(standin::toolkit::PendingMouseSteps(), 0u);
        double rested = 0.0;
        for (const auto& step : row.steps)
            rested += step.after;
        EXPECT_DOUBLE_EQ(standin::Clock::Now() - before, rested);
    }
}

TEST_F(RuntimeTrackingTest, ReleaseOutsideEverySlotRunsNothingAndTheWheelStays)
{
    const unsigned beeps = standin::BeepCount();
    // Off the wheel, and on its centre, which is no slot.
    for (const Point& where : { Point { 5, 5 }, Global(kCentre) }) {
        Press(0, 0, { Drag(where), Release(where) });
        EXPECT_TRUE(Received().empty());
        EXPECT_TRUE(Wheel()->IsVisible());
        EXPECT_FALSE(WheelFadedOut());
        EXPECT_EQ(Wheel()->Selection()[0], kNone);
    }
    EXPECT_EQ(standin::BeepCount(), beeps);
}

TEST_F(RuntimeTrackingTest, AnEmptySlotBeepsAndTheWheelCloses)
{
    const unsigned beeps = standin::BeepCount();
    Press(0, 0, { Drag(At(0, 6)), Release(At(0, 6)) });
    EXPECT_EQ(standin::BeepCount(), beeps + 1);
    EXPECT_TRUE(Received().empty());
    EXPECT_TRUE(WheelFadedOut());
    EXPECT_FALSE(Wheel()->IsVisible());
}

TEST_F(RuntimeTrackingTest, HoldingOnASubmenuSlotOpensItAndAReleaseThereRunsTheSubSlot)
{
    Press(0, 1, { Drag(At(1, 1), kHover + 0.2), Release(At(1, 1)) });
    EXPECT_EQ(Received(), std::vector<std::string> { "Menu=Close action" });
    EXPECT_TRUE(WheelFadedOut());
    EXPECT_FALSE(Wheel()->IsVisible());
}

TEST_F(RuntimeTrackingTest, ReleasingOnTheParentOrOutsideTheSubmenuRunsNothingAndLeavesItOpen)
{
    for (const Point& where : { At(0, 1), At(0, 3), Point { 5, 5 } }) {
        orbimenuWheelMgr.CloseCurrentMenu();
        OpenTop();
        Press(0, 1, { Drag(where, kHover + 0.1), Release(where) });
        EXPECT_TRUE(Received().empty());
        EXPECT_TRUE(Wheel()->IsVisible());
        EXPECT_EQ(Wheel()->OpenLevel(), 1);
        ASSERT_NE(Wheel()->MenuAt(1), nullptr);
        EXPECT_EQ(Wheel()->MenuAt(1)->File().GetPOSIXPath(), (menus / "Photoshop" / "Sub").string());
        EXPECT_EQ(Wheel()->Selection()[0], Spot(0, 1));
    }
    fs::create_directories(WHEEL_SNAPSHOTS);
    EXPECT_TRUE(standin::toolkit::SnapshotWindow(Wheel()->Window(), (fs::path(WHEEL_SNAPSHOTS) / "wheel-submenu-open.png").c_str()));
}

TEST_F(RuntimeTrackingTest, TheTimeOutActsOnThePressedSlotWhereverThePointerIs)
{
    // Pressed on the submenu slot, moved onto "Back" and resting there: the pressed slot's
    // submenu opens, and the release on "Back" (not in the submenu) runs nothing.
    Press(0, 1, { Drag(At(0, 3), 0.1), Release(At(0, 3), 2.0) });
    EXPECT_TRUE(Received().empty());
    EXPECT_EQ(Wheel()->OpenLevel(), 1);
    EXPECT_EQ(Wheel()->MenuAt(1)->File().GetPOSIXPath(), (menus / "Photoshop" / "Sub").string());
}

TEST_F(RuntimeTrackingTest, MovingPastTheHoverTimeEndsAsARelease)
{
    // 0.25 + 0.125 + 0.125 s of moving uses the hover time up without a rest: "Back" is under
    // the pointer then, and runs although the button never went up.
    Press(0, 1, { Drag(At(0, 3), 0.25), Drag(At(0, 0), 0.125), Drag(At(0, 3), 0.125), Release(At(0, 2), 1.0) });
    EXPECT_EQ(Received(), std::vector<std::string> { "Menu=Back action" });
    EXPECT_EQ(standin::toolkit::PendingMouseSteps(), 1u);
    EXPECT_FALSE(Wheel()->IsVisible());
    EXPECT_EQ(Wheel()->OpenLevel(), 0);
}

TEST_F(RuntimeTrackingTest, WithoutARingForTheNextLevelTheSubmenuSlotRunsAfterTheHoverTime)
{
    // Top -> Sub (ring 1) -> Deep (ring 2): the default skin has no ring below that.
    Press(0, 1, { Release(At(0, 1), kHover + 0.1) });
    ASSERT_EQ(Wheel()->OpenLevel(), 1);
    // Held in the open submenu, its own slot's submenu opens below it.
    Press(1, 0, { Release(At(1, 0), kHover + 0.1) });
    ASSERT_EQ(Wheel()->OpenLevel(), 2);
    EXPECT_EQ(Wheel()->MenuAt(1)->File().GetPOSIXPath(), (menus / "Photoshop" / "Sub").string());
    EXPECT_EQ(Wheel()->MenuAt(2)->File().GetPOSIXPath(), (menus / "Photoshop" / "Deep").string());
    EXPECT_TRUE(Received().empty());
    Press(2, 0, { Release(At(2, 0), kHover + 0.1) });
    EXPECT_EQ(Received(), std::vector<std::string> { "Menu=Deep action" });
    EXPECT_FALSE(Wheel()->IsVisible());
    // The time-out ended the tracking: the release is still to come.
    EXPECT_EQ(standin::toolkit::PendingMouseSteps(), 1u);
}

TEST_F(RuntimeTrackingTest, HoveringOnAValueCommandStartsTheAdjustmentAndTheWheelStaysCurrent)
{
    Press(0, 2, { Release(At(0, 2), kHover + 0.1) });
    EXPECT_EQ(Received(), std::vector<std::string> { "DynamicBegin=Size action,Size,px" });
    ASSERT_NE(Wheel(), nullptr);
    EXPECT_NE(Wheel()->FeedbackWindow(), nullptr);
    EXPECT_TRUE(WheelFadedOut());
    EXPECT_FALSE(Wheel()->IsVisible());
    EXPECT_TRUE(orbimenuWheelMgr.EscapeRegistered());
    EXPECT_EQ(Wheel()->MenuAt(0)->File().GetPOSIXPath(), (menus / "Photoshop" / "Top").string());
}

}
