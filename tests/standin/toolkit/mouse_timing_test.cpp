// Mouse tracking with a time-out on the virtual clock, the sticky hover time, and a handler that
// removes itself while it runs.

#include "standin/toolkit.h"
#include "standin/toolkit/mouse_parameters.h"

#include <gtest/gtest.h>

namespace {

// The virtual clock starts at the whole second after the real time the process has run, so the
// later a test runs, the larger the times it subtracts and the coarser their difference.
constexpr double kClockSlack = 1e-9;

class MouseTiming : public ::testing::Test {
protected:
    void SetUp() override
    {
        standin::Clock::UseVirtual(true);
        standin::toolkit::ClearMouseSteps();
    }
    void TearDown() override
    {
        standin::toolkit::ClearMouseSteps();
        standin::toolkit::SetStickyHoverTime(standin::toolkit::kDefaultStickyHoverTime);
        standin::Clock::UseVirtual(false);
    }
    static MouseTrackingResult Track(EventTimeout timeout, Point& where)
    {
        MouseTrackingResult result = 0;
        TrackMouseLocationWithOptions(nullptr, 0, timeout, &where, nullptr, &result);
        return result;
    }
};

TEST_F(MouseTiming, ATimeOutShorterThanTheRestEndsFirstAndKeepsTheRest)
{
    standin::toolkit::SetMouseLocation(Point { 10, 20 });
    standin::toolkit::QueueMouseSteps({ { kMouseTrackingMouseDragged, Point { 30, 40 }, 0, 0.8 },
        { kMouseTrackingMouseUp, Point { 31, 41 }, 0, 0.1 } });
    const double start = standin::Clock::Now();
    Point where {};
    EXPECT_EQ(Track(0.5, where), kMouseTrackingTimedOut);
    EXPECT_EQ(where.h, 20);
    EXPECT_NEAR(standin::Clock::Now() - start, 0.5, kClockSlack);
    EXPECT_EQ(standin::toolkit::PendingMouseSteps(), 2u);
    // The remaining 0.3 s fit within the next time-out.
    EXPECT_EQ(Track(0.5, where), kMouseTrackingMouseDragged);
    EXPECT_EQ(where.h, 40);
    EXPECT_NEAR(standin::Clock::Now() - start, 0.8, kClockSlack);
    // No time-out: the whole rest is waited for.
    EXPECT_EQ(Track(-1.0, where), kMouseTrackingMouseUp);
    EXPECT_NEAR(standin::Clock::Now() - start, 0.9, kClockSlack);
    // Nothing queued: the button is up where the mouse is, at once.
    EXPECT_EQ(Track(0.5, where), kMouseTrackingMouseUp);
    EXPECT_NEAR(standin::Clock::Now() - start, 0.9, kClockSlack);
}

TEST_F(MouseTiming, TheStickyHoverTimeIsTheOnlyParameter)
{
    EventTime time = 0;
    HISize distance = CGSizeMake(9, 9);
    ASSERT_EQ(HIMouseTrackingGetParameters(kMouseParamsSticky, &time, &distance), noErr);
    EXPECT_DOUBLE_EQ(time, standin::toolkit::kDefaultStickyHoverTime);
    EXPECT_EQ(distance.width, 0);
    standin::toolkit::SetStickyHoverTime(1.25);
    ASSERT_EQ(HIMouseTrackingGetParameters(kMouseParamsSticky, &time, nullptr), noErr);
    EXPECT_DOUBLE_EQ(time, 1.25);
    EXPECT_EQ(HIMouseTrackingGetParameters('dflt', &time, nullptr), paramErr);
}

struct SelfRemoving {
    EventHandlerRef handler = nullptr;
    int calls = 0;
};

OSStatus RemoveSelf(EventHandlerCallRef, EventRef, void* data)
{
    auto* self = static_cast<SelfRemoving*>(data);
    ++self->calls;
    RemoveEventHandler(self->handler);
    return eventNotHandledErr;
}

OSStatus Count(EventHandlerCallRef, EventRef, void* data)
{
    ++*static_cast<int*>(data);
    return eventNotHandledErr;
}

TEST_F(MouseTiming, AHandlerMayRemoveItselfWhileItRunsAndTheEventGoesOn)
{
    const EventTypeSpec spec { 'TrLe', 1 };
    int later = 0;
    EventHandlerRef counter = nullptr;
    InstallApplicationEventHandler(Count, 1, &spec, &later, &counter);
    SelfRemoving self;
    InstallApplicationEventHandler(RemoveSelf, 1, &spec, &self, &self.handler);
    for (int i = 0; i < 2; ++i) {
        EventRef event = nullptr;
        CreateEvent(nullptr, 'TrLe', 1, 0, kEventAttributeNone, &event);
        SendEventToEventTarget(event, GetApplicationEventTarget());
        ReleaseEvent(event);
    }
    EXPECT_EQ(self.calls, 1);
    EXPECT_EQ(later, 2);
    RemoveEventHandler(counter);
}

}
