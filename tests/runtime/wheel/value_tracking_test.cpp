// The value window a held value slot opens, and the tweak warning with its five seconds.

#include "HudletMac.h"
#include "TrackingFixture.h"
#include "orbimenu/DynamicRelay.h"

namespace {

using namespace wheel_test;

constexpr UInt32 kEscape = 53;

class ValueTrackingTest : public TrackingFixture {
protected:
    void SetUp() override
    {
        TrackingFixture::SetUp();
        fs::copy(fs::path(WHEEL_RESOURCES) / "English.lproj", resources / "English.lproj", fs::copy_options::recursive);
    }
    // Holds the pointer on the value slot until the hover time has passed; `steps` follow.
    void HoldOnTheValueSlot(std::vector<standin::toolkit::MouseStep> steps = {})
    {
        steps.insert(steps.begin(), Drag(At(0, 2), kHover + 0.1));
        Press(0, 2, steps);
    }
    // The target's initial value, dispatched as the event server's posting would be.
    static OSStatus InitialValue(SInt32 value)
    {
        PPx::SysCarbonEvent event(kEventClassInitialValue, kEventInitialValue);
        event.SetParameter(kEventParamInitialValue, typeSInt32, value);
        return event.SendTo(GetApplicationEventTarget());
    }
    Trelvo::HudletMac* Window() const { return dynamic_cast<Trelvo::HudletMac*>(Wheel()->FeedbackWindow()); }
    Rect Bounds(WindowRef window) const
    {
        Rect r {};
        GetWindowBounds(window, kWindowStructureRgn, &r);
        return r;
    }
    // The feedback point of the slot, in global coordinates.
    Point FeedbackPoint(short hotSpot) const
    {
        const auto* spot = dynamic_cast<const Hotspot*>(Wheel()->Skin()->GetLayer(hotSpot, nullptr));
        return Wheel()->GetGlobalPt(spot->feedbackBounds.origin);
    }
    bool WarningShown() const
    {
        return Window() && Window()->IsShown();
    }
};

TEST_F(ValueTrackingTest, TheValueWindowOpensAtTheSlotAndTheRelayTakesTheInitialValue)
{
    StartPhotoshop();
    OpenTop();
    const Point feedback = FeedbackPoint(Spot(0, 2));
    // While the button is held, the target's value comes; the pointer then drags the slider.
    HoldOnTheValueSlot({ Drag(Point { SInt16(feedback.v + 30), SInt16(feedback.h + 60) }),
        Release(Point { SInt16(feedback.v + 30), SInt16(feedback.h + 60) }) });

    ASSERT_NE(Window(), nullptr);
    WindowRef window = Window()->GetWindow();
    EXPECT_EQ(Bounds(window).left, feedback.h);
    EXPECT_EQ(Bounds(window).top, feedback.v);
    WindowClass windowClass = 0;
    GetWindowClass(window, &windowClass);
    EXPECT_EQ(windowClass, kUtilityWindowClass); // above other applications' windows
    EXPECT_TRUE(WheelFadedOut());
    EXPECT_EQ(standin::toolkit::Transitions().size(), 1u); // faded once
    EXPECT_EQ(Received(), std::vector<std::string> { "DynamicBegin=Size action,Size,px" });

    // The fader is gone; the event reaches the relay, which sets the value and follows the drag.
    EXPECT_EQ(InitialValue(42), noErr);
    EXPECT_EQ(standin::toolkit::Transitions().size(), 1u);
    ASSERT_NE(Window(), nullptr);
    const SInt32 dragged = Window()->GetValue();
    EXPECT_GT(dragged, 42);
    fs::create_directories(WHEEL_SNAPSHOTS);
    EXPECT_TRUE(standin::toolkit::SnapshotWindow(window, (fs::path(WHEEL_SNAPSHOTS) / "value-window.png").c_str()));
    EXPECT_TRUE(orbimenuWheelMgr.EscapeRegistered());

    // The release posted 'clos': the value window goes and the adjustment ends.
    standin::events::RunUntilIdle();
    EXPECT_EQ(Wheel()->FeedbackWindow(), nullptr);
    EXPECT_FALSE(orbimenuWheelMgr.EscapeRegistered());
    const auto received = Received();
    ASSERT_GE(received.size(), 3u);
    EXPECT_EQ(received[received.size() - 2], "DynamicChange=" + std::to_string(dragged));
    EXPECT_EQ(received.back(), "DynamicEnd=");
}

TEST_F(ValueTrackingTest, AnInitialValueThatComesWhileTheCommandStartsFadesTheWheelOnceAndReachesTheRelay)
{
    StartPhotoshop();
    OpenTop();
    application.afterSending = [](const std::string& request) {
        if (request.rfind("DynamicBegin=", 0) == 0) {
            EXPECT_EQ(InitialValue(37), noErr);
        }
    };
    HoldOnTheValueSlot();
    application.afterSending = nullptr;
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(Window()->GetValue(), 37);
    EXPECT_TRUE(WheelFadedOut());
    EXPECT_EQ(standin::toolkit::Transitions().size(), 1u);
    // The release came during the adjustment: 'clos' ends it.
    standin::events::RunUntilIdle();
    EXPECT_EQ(Wheel()->FeedbackWindow(), nullptr);
    const auto received = Received();
    ASSERT_GE(received.size(), 2u);
    EXPECT_EQ(received.front(), "DynamicBegin=Size action,Size,px");
    EXPECT_EQ(received.back(), "DynamicEnd=");
}

TEST_F(ValueTrackingTest, EscapeStaysRegisteredUntilTheValueWindowIsGone)
{
    StartPhotoshop();
    OpenTop();
    HoldOnTheValueSlot();
    ASSERT_NE(Window(), nullptr);
    EXPECT_FALSE(Wheel()->IsVisible());
    EXPECT_TRUE(orbimenuWheelMgr.EscapeRegistered());
    EXPECT_TRUE(standin::events::PressHotKey(kEscape, 0));
    EXPECT_EQ(Wheel()->FeedbackWindow(), nullptr);
    EXPECT_FALSE(orbimenuWheelMgr.EscapeRegistered());
    EXPECT_FALSE(standin::events::PressHotKey(kEscape, 0));
    EXPECT_EQ(Received(), (std::vector<std::string> { "DynamicBegin=Size action,Size,px", "DynamicEnd=" }));
}

TEST_F(ValueTrackingTest, ATargetThatCannotBeReachedClosesTheValueWindow)
{
    // The plug-in's port names a port nobody serves.
    runtime_test::WritePortPreference(env, "com.karvesta.trelvo.psplugin", 5540, runtime_test::FreePort());
    OpenTop();
    testing::internal::CaptureStderr();
    HoldOnTheValueSlot();
    standin::events::RunUntilIdle();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Wheel()->FeedbackWindow(), nullptr);
    EXPECT_FALSE(orbimenuWheelMgr.EscapeRegistered());
}

TEST_F(ValueTrackingTest, TwoWarningsLeaveOneCloserForTheSecondWindow)
{
    OpenTop();
    ASSERT_FALSE(Wheel()->OpenSubmenu(Spot(0, 2)));
    Trelvo::HudletMac* first = Window();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(WarningShown());
    // Floating with the wheel, at the slot's feedback point.
    WindowClass windowClass = 0;
    GetWindowClass(first->GetWindow(), &windowClass);
    EXPECT_EQ(windowClass, kFloatingWindowClass);
    EXPECT_EQ(Bounds(first->GetWindow()).left, FeedbackPoint(Spot(0, 2)).h);

    standin::Clock::Advance(3.0);
    standin::events::RunUntilIdle();
    ASSERT_FALSE(Wheel()->OpenSubmenu(Spot(0, 2)));
    Trelvo::HudletMac* second = Window();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(WarningShown());

    // Five seconds after the first: the first closer went with the first window.
    standin::Clock::Advance(2.5);
    standin::events::RunUntilIdle();
    EXPECT_EQ(Window(), second);
    standin::Clock::Advance(2.4);
    standin::events::RunUntilIdle();
    EXPECT_EQ(Window(), second);
    standin::Clock::Advance(0.2);
    standin::events::RunUntilIdle();
    EXPECT_EQ(Wheel()->FeedbackWindow(), nullptr);
}

TEST_F(ValueTrackingTest, AValueWindowOpenedWithinFiveSecondsOfAWarningStays)
{
    StartPhotoshop();
    OpenTop();
    ASSERT_FALSE(Wheel()->OpenSubmenu(Spot(0, 2)));
    ASSERT_TRUE(WarningShown());
    standin::Clock::Advance(1.0);
    HoldOnTheValueSlot();
    Trelvo::Hudlet* valueWindow = Wheel()->FeedbackWindow();
    ASSERT_NE(valueWindow, nullptr);
    standin::Clock::Advance(10.0);
    standin::events::RunUntilIdle();
    EXPECT_EQ(Wheel()->FeedbackWindow(), valueWindow);
    EXPECT_TRUE(orbimenuWheelMgr.EscapeRegistered());
}

TEST_F(ValueTrackingTest, AWarningGoneBeforeItsTimeTakesItsCloserWithIt)
{
    OpenTop();
    ASSERT_FALSE(Wheel()->OpenSubmenu(Spot(0, 2)));
    ASSERT_TRUE(WarningShown());
    EXPECT_EQ(Window()->GetDisplayState(false), Trelvo::Hudlet::kTextView);
    // Another menu clears the warning; a value window given to the wheel then is not the
    // closer's to clear.
    Open("Photoshop/Sub");
    EXPECT_EQ(Wheel()->FeedbackWindow(), nullptr);
    WindowLog log;
    Wheel()->SetFeedbackWindow(std::make_unique<RecordingHudlet>(log));
    standin::Clock::Advance(6.0);
    standin::events::RunUntilIdle();
    EXPECT_EQ(log.deleted, 0);

    // A warning pending when the wheel itself goes.
    Open("Photoshop/Top");
    ASSERT_FALSE(Wheel()->OpenSubmenu(Spot(0, 2)));
    orbimenuWheelMgr.CloseCurrentMenu();
    orbimenuWheel::sCurrentWheel.reset();
    standin::Clock::Advance(6.0);
    standin::events::RunUntilIdle();
}

}
