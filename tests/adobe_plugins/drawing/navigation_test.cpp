// Device navigation as the drawing plug-in builds it, against the drawing application's model in
// this process: device events are posted as the device bridge posts them.
#include "ILEventMarker.h"
#include "Navigation.h"
#include "ZephrinInterface.h"

#include "standin/events.h"
#include "standin/input_routing.h"
#include "standin/suitehost/host_drawing.h"
#include "standin/toolkit.h"
#include "standin/toolkit/scroll_bar.h"
#include "suitehost/drawing_testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

namespace host = standin::suitehost;
using trl::gNavigationState;

// Drives the plug-in's navigation with device events posted to the main queue, the way the device
// bridge posts them. It reads the results from the host's scroll bars, zoom count and recorded
// events.
class DrawingNavigationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fresh state, so no refresh wait, blocker or timer count carries over from an earlier
        // test.
        gNavigationState = {};
        ASSERT_EQ(trl::installZephrinHandler(), noErr);
        // Screen refreshes reach the plug-in through this callback, which is what ends a refresh
        // wait.
        CGRegisterScreenRefreshCallback(trl::screenRefreshCallback, nullptr);
        // Leave the accumulated tick at 0: a step of one unit or more resets it.
        trl::simulateScrollbarPan(0, 120);
        // Both bars start at 100, so the tests measure each move of one unit from there.
        SetControl32BitValue(Bar(1), 100);
        SetControl32BitValue(Bar(2), 100);
        RunFor(0.05);
        // Clears any wait left by the settling run, so each test starts able to pan.
        gNavigationState.pendingRefresh = 0;
        // Point is {v, h}, so the mouse sits at h 500, v 400. That is the "500,400" in the wheel
        // events.
        standin::toolkit::SetMouseLocation(Point {400, 500});
        host::ClearDrawingEvents();
    }
    void TearDown() override
    {
        trl::TerminateNavigation();
        // Termination must remove the mouse-down blocker and disarm every settling timer.
        EXPECT_EQ(gNavigationState.mouseDownBlocker, nullptr);
        EXPECT_EQ(gNavigationState.armedRefreshTimers, 0);
    }
    static void RunFor(double seconds)
    {
        for (int step = 0; step < int(std::lround(seconds * 1000)); ++step) {
            standin::events::RunUntilIdle();
            standin::Clock::Advance(0.001);
        }
        standin::events::RunUntilIdle();
    }
    static ControlRef Bar(int n) { return host::DrawingScrollBar(n); }
    static SInt32 Value(int n) { return GetControl32BitValue(Bar(n)); }
    static void Post(EventKind kind, std::initializer_list<std::pair<EventParamName, SInt16>> shorts)
    {
        EventRef event = nullptr;
        CreateEvent(nullptr, kEventClassZephrin, kind, 0, kEventAttributeUserEvent, &event);
        for (const auto& [name, value] : shorts)
            SetEventParameter(event, name, typeSInt16, sizeof value, &value);
        // Posted to the queue rather than sent, so nothing happens until the loop runs.
        PostEventToQueue(GetMainEventQueue(), event, kEventPriorityStandard);
        ReleaseEvent(event);
    }
    static void PostPan(SInt16 x, SInt16 y) { Post(kEventZephrinPan, {{kEventParamZephrinPanX, x}, {kEventParamZephrinPanY, y}}); }
    // One device pan, and the loop run until the host has redrawn and the watch has settled.
    static void Pan(SInt16 x, SInt16 y)
    {
        PostPan(x, y);
        RunFor(0.03);
    }
    static void Zoom(SInt16 z)
    {
        Post(kEventZephrinZoom, {{kEventParamZephrinZoom, z}});
        RunFor(0.03);
    }
    // Keeps only the recorded lines that start with the prefix. rfind with position 0 matches only
    // at the start.
    static std::vector<std::string> Events(const std::string& prefix)
    {
        std::vector<std::string> found;
        for (const std::string& line : host::DrawingEvents())
            if (line.rfind(prefix, 0) == 0)
                found.push_back(line);
        return found;
    }
    // The thumb's centre in the bar's window coordinates, offset by the content area's top-left
    // corner. It is returned as {v, h} like every Point.
    static Point ThumbCentre(int n)
    {
        Rect content {};
        GetWindowBounds(host::DrawingWindow(), kWindowContentRgn, &content);
        const Rect thumb = standin::toolkit::ScrollBarThumbBounds(Bar(n));
        return Point {SInt16((thumb.top + thumb.bottom) / 2 + content.top), SInt16((thumb.left + thumb.right) / 2 + content.left)};
    }
    // Prints the point as "h,v", the order the host records events in.
    static std::string Text(Point p) { return std::to_string(p.h) + "," + std::to_string(p.v); }

    suitehost::testing::InProcessDrawing drawing;
};

TEST_F(DrawingNavigationTest, PanOf40MovesOneUnitPerEventByAPressOnTheMovedThumbAndTheViewFollows)
{
    struct Case {
        SInt16 x, y;
        int bar;
    };
    // Bar 1 is horizontal and bar 2 vertical. A pan of 40 on one axis moves that bar by one unit,
    // and the last case repeats the first to show it moves again.
    for (const Case& c : {Case {0, 40, 2}, Case {40, 0, 1}, Case {0, 40, 2}}) {
        const SInt32 before = Value(c.bar);
        host::ClearDrawingEvents();
        Pan(c.x, c.y);
        EXPECT_EQ(Value(c.bar), before + 1);
        EXPECT_EQ(host::DrawingViewPosition(c.bar), before + 1);
        // The value was set first: the press lands on the thumb where it now is, and stays there.
        const std::string at = Text(ThumbCentre(c.bar));
        EXPECT_EQ(host::DrawingEvents(),
            (std::vector<std::string> {"down " + at + " ctrl TXmD", "dragged " + at + " ctrl TXmD", "up " + at + " ctrl TXmD"}));
        // The redraw and the settling timer have ended the wait within Pan's 30 ms.
        EXPECT_EQ(gNavigationState.pendingRefresh, 0);
    }
}

TEST_F(DrawingNavigationTest, MotionsAreDroppedWithoutCountingWhileARefreshIsPendingUntilTheDocumentRedraws)
{
    // With a refresh pending, each motion below is dropped.
    gNavigationState.pendingRefresh = 1;
    for (int i = 0; i < 60; ++i)
        PostPan(0, 40);
    Post(kEventZephrinZoom, {{kEventParamZephrinZoom, 60}});
    RunFor(0.03);
    EXPECT_EQ(Value(2), 100);
    // The 60 dropped pans are not counted, so no count of 50 clears the wait on its own.
    EXPECT_EQ(gNavigationState.pendingRefresh, 1); // no reset after 50
    EXPECT_TRUE(host::DrawingEvents().empty());

    // The document redraws: the settling timer ends the wait, and the next pan goes through.
    AIDocumentSuite const* document = nullptr;
    ASSERT_EQ(host::BasicSuite()->AcquireSuite(kAIDocumentSuite, kAIDocumentSuiteVersion,
                  reinterpret_cast<const void**>(&document)),
        kSPNoError);
    document->RedrawDocument();
    host::BasicSuite()->ReleaseSuite(kAIDocumentSuite, kAIDocumentSuiteVersion);
    standin::events::RunUntilIdle();
    // The redraw arms one settling timer, and 20 ms later the timer ends the wait.
    EXPECT_EQ(gNavigationState.armedRefreshTimers, 1);
    RunFor(0.02);
    EXPECT_EQ(gNavigationState.pendingRefresh, 0);
    Pan(0, 40);
    EXPECT_EQ(Value(2), 101);
}

TEST_F(DrawingNavigationTest, ZoomBelow50DoesNothingAndOtherwiseOneOptionWheelStep)
{
    struct Case {
        SInt16 amount;
        int steps;
        const char* event;
    };
    // Amounts between -50 and 50 do nothing. 60 gives one vertical wheel step of -1 with modifiers
    // 2048 (the option key), which zooms the view one step out, and -60 gives the opposite.
    for (const Case& c : {Case {30, 0, nullptr}, Case {-30, 0, nullptr}, Case {60, -1, "wheel 500,400 axis 1 delta -1 mods 2048 TXmD"},
             Case {-60, 1, "wheel 500,400 axis 1 delta 1 mods 2048 TXmD"}}) {
        SCOPED_TRACE(c.amount);
        const int before = host::DrawingZoomSteps();
        host::ClearDrawingEvents();
        Zoom(c.amount);
        EXPECT_EQ(host::DrawingZoomSteps() - before, c.steps);
        EXPECT_EQ(host::DrawingEvents(), c.event ? std::vector<std::string> {c.event} : std::vector<std::string> {});
        EXPECT_EQ(gNavigationState.pendingRefresh, 0);
    }
}

// A host that handles no wheel event at the scanned points: nothing moved, so no redraw will come.
OSStatus RefuseWheel(EventHandlerCallRef, EventRef, void*) { return paramErr; }

TEST_F(DrawingNavigationTest, AScanThatNoWindowHandledLeavesNoRefreshPending)
{
    EventHandlerRef refusal = nullptr;
    const EventTypeSpec wheel {kEventClassMouse, kEventMouseWheelMoved};
    InstallEventHandler(GetWindowEventTarget(host::DrawingWindow()), RefuseWheel, 1, &wheel, nullptr, &refusal);
    // The refused zoom and pan moved nothing, so no redraw will come and no wait is left.
    trl::simulateScrollWheelZoom(60);
    EXPECT_EQ(gNavigationState.pendingRefresh, 0);
    trl::SimulateScrollWheelPanEvent(host::DrawingWindow(), Point {300, 300}, Point {310, 300});
    EXPECT_EQ(gNavigationState.pendingRefresh, 0);
    RemoveEventHandler(refusal);

    // Handled: the wait lasts until the redraw.
    trl::simulateScrollWheelZoom(60);
    // The handled zoom steps once and waits until the redraw clears the wait within 30 ms.
    EXPECT_EQ(gNavigationState.pendingRefresh, 1);
    EXPECT_EQ(host::DrawingZoomSteps(), -1);
    RunFor(0.03);
    EXPECT_EQ(gNavigationState.pendingRefresh, 0);
}

TEST_F(DrawingNavigationTest, WheelPanScrollsHorizontallyWithCommandAndVerticallyWithout)
{
    WindowRef window = host::DrawingWindow();
    // Points are {v, h}: down, up, right, left cancel out.
    trl::SimulateScrollWheelPanEvent(window, Point {300, 300}, Point {305, 300});
    trl::SimulateScrollWheelPanEvent(window, Point {300, 300}, Point {295, 300});
    trl::SimulateScrollWheelPanEvent(window, Point {300, 300}, Point {300, 310});
    trl::SimulateScrollWheelPanEvent(window, Point {300, 300}, Point {300, 290});
    EXPECT_EQ(Value(1), 100);
    EXPECT_EQ(Value(2), 100);
    trl::SimulateScrollWheelPanEvent(window, Point {300, 300}, Point {310, 300}); // down
    trl::SimulateScrollWheelPanEvent(window, Point {300, 300}, Point {300, 320}); // right
    EXPECT_EQ(Value(2), 101);
    EXPECT_EQ(Value(1), 101);
    const std::vector<std::string> wheels = Events("wheel");
    ASSERT_EQ(wheels.size(), 6u);
    // Downward motion gives a vertical wheel of -1 with no modifiers. Sideways motion gives a
    // horizontal wheel with modifiers 256 (the command key).
    EXPECT_EQ(wheels[4], "wheel 500,400 axis 1 delta -1 mods 0 TXmD");
    EXPECT_EQ(wheels[5], "wheel 500,400 axis 0 delta -1 mods 256 TXmD");
}

TEST_F(DrawingNavigationTest, AnUnfocusedWindowTakesTheFocusAndNothingIsPosted)
{
    WindowRef palette = nullptr;
    const Rect bounds {30, 950, 200, 1100};
    CreateNewWindow(kFloatingWindowClass, kWindowNoAttributes, &bounds, &palette);
    ShowWindow(palette);
    SetUserFocusWindow(palette);
    ASSERT_EQ(GetUserFocusWindow(), palette);

    // The palette has the focus, so the zoom only returns the focus to the drawing window and
    // posts nothing.
    Zoom(60);
    EXPECT_TRUE(host::DrawingEvents().empty());
    EXPECT_EQ(host::DrawingZoomSteps(), 0);
    EXPECT_EQ(gNavigationState.pendingRefresh, 0);
    EXPECT_EQ(GetUserFocusWindow(), host::DrawingWindow());

    SetUserFocusWindow(palette);
    trl::SimulateScrollWheelPanEvent(host::DrawingWindow(), Point {300, 300}, Point {310, 300});
    EXPECT_TRUE(host::DrawingEvents().empty());
    EXPECT_EQ(GetUserFocusWindow(), host::DrawingWindow());
    DisposeWindow(palette);
}

TEST_F(DrawingNavigationTest, TheBlockerSwallowsUnmarkedMouseDownsOnlyDuringAPan)
{
    // A pan installs the blocker and keeps it until a pan with no motion.
    Pan(0, 40);
    ASSERT_NE(gNavigationState.mouseDownBlocker, nullptr);
    host::ClearDrawingEvents();
    standin::events::PostUserInput(standin::events::MouseInput {kEventMouseDown, Point {300, 300}});
    standin::events::PostUserInput(standin::events::MouseInput {kEventMouseUp, Point {300, 300}});
    RunFor(0.01);
    // The user's unmarked down is swallowed; the up is not.
    EXPECT_EQ(host::DrawingEvents(), std::vector<std::string> {"up 300,300"});

    // A down carrying another marker value is the user's too; the plug-in's own value passes.
    for (UInt32 marker : {UInt32(1), trl::kTrelvoEvent}) {
        EventRef down = nullptr;
        CreateEvent(nullptr, kEventClassMouse, kEventMouseDown, 0, kEventAttributeUserEvent, &down);
        const Point where {310, 310};
        SetEventParameter(down, kEventParamMouseLocation, typeQDPoint, sizeof where, &where);
        // A down with marker 1 is blocked like the user's. Only kTrelvoEvent passes, as the single
        // down recorded below shows.
        SetEventParameter(down, trl::kTrelvoEventMarker, typeUInt32, sizeof marker, &marker);
        PostEventToQueue(GetMainEventQueue(), down, kEventPriorityStandard);
        ReleaseEvent(down);
    }
    host::ClearDrawingEvents();
    RunFor(0.01);
    EXPECT_EQ(host::DrawingEvents(), std::vector<std::string> {"down 310,310 TXmD"});

    // A pan of (0, 0) removes the blocker, after which the user's down reaches the host again.
    Pan(0, 0);
    EXPECT_EQ(gNavigationState.mouseDownBlocker, nullptr);
    host::ClearDrawingEvents();
    standin::events::PostUserInput(standin::events::MouseInput {kEventMouseDown, Point {300, 300}});
    RunFor(0.01);
    EXPECT_EQ(host::DrawingEvents(), std::vector<std::string> {"down 300,300"});
}

}
