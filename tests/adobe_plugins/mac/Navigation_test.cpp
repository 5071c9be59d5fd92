// Device navigation against the image editor's model in this process: device events are posted
// as the device bridge posts them; the bridge itself runs in navigation_device_test. Buttons,
// steps and touches reach the plug-in's value adjustment.
#include "Navigation.h"
#include "PSUIBoss.h"
#include "HudletMac.h"
#include "PSSuiteHolders.h"
#include "QvxMacUtils.h"
#include "ToolbarActivation.h"
#include "ValueAdjustment.h"
#include "ZephrinInterface.h"
#include "device_events.h"

#include "standin/events.h"
#include "standin/input_routing.h"
#include "standin/remote_events.h"
#include "standin/suitehost/host_document.h"
#include "standin/suitehost/host_windows.h"
#include "standin/toolkit.h"
#include "suitehost/testing.h"
#include "testsupport/hostile_files.h"
#include "testsupport/temp_environment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

namespace host = standin::suitehost;
using trl::gNavigationState;

}

// Global entry point that takes the plug-in bundle path. Here it only passes that path to
// qvx::SetBundle.
void Initialize(CFStringRef pluginBundlePath) { qvx::SetBundle(pluginBundlePath); }

namespace {

// Runs navigation against the in-process editor's document window. Point values are {v, h}, so the
// mouse at Point {400, 500} shows in event lines as "500,400". Bar 1 is the horizontal scroll bar
// and bar 2 the vertical one, as the pan axis cases show.
class NavigationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The toolbar ID is computed from the selected tool, so the tool is chosen before
        // SetToolbarID.
        ASSERT_TRUE(host::UserSelectsTool("paintbrushTool"));
        selectedToolClass = 'PbTl';
        boss.SetToolbarID();
        SetUserFocusWindow(nullptr);
        // Value-initialising the shared state starts each test with no blocker, no handler and no
        // pending refresh, before the handler is installed.
        gNavigationState = {};
        ASSERT_EQ(trl::installZephrinHandler(), noErr);
        CGRegisterScreenRefreshCallback(trl::screenRefreshCallback, nullptr);
        // Leave the accumulated tick at 0: a step of one unit or more resets it.
        trl::simulateScrollbarPan(0, 120);
        RunFor(0.02);
        // Both bars start at 100, which leaves room to move either way.
        SetControl32BitValue(Bar(2), 100);
        SetControl32BitValue(Bar(1), 100);
        RunFor(0.02);
        // The setup pan and value changes can leave a refresh pending. Tests that check
        // pendingRefresh need it to start at 0.
        gNavigationState.pendingRefresh = 0;
        standin::toolkit::SetMouseLocation(Point {400, 500});
        host::ClearDocumentEvents();
        standin::graphics::ClearPostedKeys();
    }
    void TearDown() override
    {
        // Value adjustment is stopped first, then navigation, and afterwards the mouse-down
        // blocker must be gone. CancelTimedExec drops any timed call the boss still has queued.
        trl::TerminateValueAdjustment();
        trl::TerminateNavigation();
        EXPECT_EQ(gNavigationState.mouseDownBlocker, nullptr);
        boss.CancelTimedExec();
    }
    static void RunFor(double seconds)
    {
        // Steps in 10 ms ticks: 0.02 s makes 2 steps and 2.0 s makes 200. Events run before each
        // advance and once after the last, so timers due at the end still fire.
        for (int step = 0; step < int(std::lround(seconds * 100)); ++step) {
            standin::events::RunUntilIdle();
            standin::Clock::Advance(0.01);
        }
        standin::events::RunUntilIdle();
    }
    static ControlRef Bar(int n) { return host::DocumentScrollBar(n); }
    static SInt32 Value(int n) { return GetControl32BitValue(Bar(n)); }
    // scale is passed with the event and is only used by scroll events here, e.g. increment -1
    // with scale -3.
    static void Post(EventKind kind, std::initializer_list<std::pair<EventParamName, SInt16>> shorts, SInt32 scale = 0)
    {
        PostDeviceEvent(kind, shorts, scale);
    }
    // One device pan, and the loop run until the host has redrawn.
    static void Pan(SInt16 x, SInt16 y)
    {
        // Most tests end with Pan(0, 0), the zero pan that ends a motion.
        // ARealClickDuringAPanIsSwallowedAndAcceptedAfterItStops shows that it removes the
        // mouse-down blocker.
        Post(kEventZephrinPan, {{kEventParamZephrinPanX, x}, {kEventParamZephrinPanY, y}});
        RunFor(0.02);
    }
    static void Zoom(SInt16 z)
    {
        Post(kEventZephrinZoom, {{kEventParamZephrinZoom, z}});
        RunFor(0.02);
    }
    // Event log lines begin with their kind, such as "down", "wheel" or "key". Only lines with the
    // given prefix are kept.
    static std::vector<std::string> Events(const std::string& prefix)
    {
        std::vector<std::string> found;
        for (const std::string& line : host::DocumentEvents())
            if (line.rfind(prefix, 0) == 0)
                found.push_back(line);
        return found;
    }
    static std::string Title()
    {
        CFStringRef title = nullptr;
        // The copied title is owned here and is released once it has been converted.
        CopyWindowTitleAsCFString(host::DocumentWindow(), &title);
        std::string text = standin::cf::ToUtf8(title);
        CFRelease(title);
        return text;
    }
    static void UseToolbar(int kind)
    {
        // Each layout is built so that SetToolbarID yields the wanted kind. One narrow field gives
        // 27 and four wide controls give 9, which the ASSERT confirms.
        const host::BarControl field {'upan', {}, 160, 192, {}, 0, 100, 1};
        const host::BarControl wide {'upan', {}, 200, 240, {}, 0, 100, 1};
        host::SetOptionsBarLayout(kind == 27 ? std::vector {field} : std::vector {wide, wide, wide, wide});
        trl::PSUIBoss::Instance().SetToolbarID();
        ASSERT_EQ(trl::PSUIBoss::Instance().GetToolbarID(), kind);
    }

    suitehost::testing::InProcessImageEditor editor;
    trl::PSUIBoss& boss = trl::PSUIBoss::Instance();
};

TEST_F(NavigationTest, TheDocumentTitleShowsItsZoomAndHasTwoScrollBars)
{
    EXPECT_EQ(Title(), "Untitled-1 @ 100%");
    ControlRef bar = nullptr;
    ASSERT_TRUE(trl::getSbarControl(host::DocumentWindow(), 1, &bar));
    EXPECT_EQ(bar, Bar(1));
    ASSERT_TRUE(trl::getSbarControl(host::DocumentWindow(), 2, &bar));
    EXPECT_EQ(bar, Bar(2));
    // Indices other than 1 and 2, and windows without scroll bars, return false. The last check
    // shows that a failed look-up leaves bar at nullptr.
    EXPECT_FALSE(trl::getSbarControl(host::DocumentWindow(), 3, &bar));
    EXPECT_FALSE(trl::getSbarControl(host::OptionsBar(), 1, &bar));
    EXPECT_EQ(bar, nullptr);
}

TEST_F(NavigationTest, ThePanAxisIsTheDominantOneATieIsVertical)
{
    struct Case {
        SInt16 x, y;
        int movedBar;
        SInt32 by;
    };
    // (3,5), (5,3) and (4,4) scaled by 100 so that a single pan makes whole steps: 500² / 7200 = 34.7.
    const Case cases[] {{300, 500, 2, 34}, {500, 300, 1, 34}, {400, 400, 2, 22}, {-500, 300, 1, -34}, {300, -500, 2, -34}};
    for (const Case& c : cases) {
        const SInt32 h = Value(1);
        const SInt32 v = Value(2);
        Pan(c.x, c.y);
        EXPECT_EQ(Value(1) - h, c.movedBar == 1 ? c.by : 0) << c.x << "," << c.y;
        EXPECT_EQ(Value(2) - v, c.movedBar == 2 ? c.by : 0) << c.x << "," << c.y;
        // A zero count means the screen refresh for the drag's redraw arrived before the next
        // motion.
        EXPECT_EQ(gNavigationState.pendingRefresh, 0) << "the drag redrew the document";
    }
    // The thumb was dragged with marked events from its centre.
    const auto downs = Events("down");
    ASSERT_FALSE(downs.empty());
    EXPECT_NE(downs[0].find("TrLe"), std::string::npos);
    Pan(0, 0);
}

TEST_F(NavigationTest, SmallPansAccumulateAndTheSignRestartsTheTick)
{
    struct Step {
        SInt16 amount;
        SInt32 moved;
        bool posted;
    };
    // 60² / 7200 = 0.5: nothing the first time, one unit the second; -60 restarts from -0.5.
    const Step steps[] {{60, 0, false}, {60, 1, true}, {-60, 0, false}, {60, 0, false}, {-60, 0, false}, {-60, -1, true}};
    // Trace of the tick: 0.5, then 1.0 (move 1, posted, reset to 0). The sign flip restarts at
    // -0.5, the next flip at 0.5, then -0.5, and -1.0 moves by -1.
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        host::ClearDocumentEvents();
        const SInt32 before = Value(2);
        Pan(0, steps[i].amount);
        EXPECT_EQ(Value(2) - before, steps[i].moved) << "step " << i;
        EXPECT_EQ(!Events("down").empty(), steps[i].posted) << "step " << i;
    }
    Pan(0, 0);
}

TEST_F(NavigationTest, AtTheMaximumNothingIsPosted)
{
    SetControl32BitValue(Bar(2), GetControl32BitMaximum(Bar(2)));
    // At the maximum a downward pan posts nothing and leaves no refresh pending. The pan back
    // moves the normal 120² / 7200 = 2 units.
    Pan(0, 120);
    EXPECT_TRUE(host::DocumentEvents().empty());
    EXPECT_EQ(gNavigationState.pendingRefresh, 0);
    Pan(0, -120);
    EXPECT_EQ(Value(2), GetControl32BitMaximum(Bar(2)) - 2);
    Pan(0, 0);
}

TEST_F(NavigationTest, DroppedMotionsResetTheCountAfterFifty)
{
    // While a refresh is pending, every motion is dropped and counted. The 50 posted motions raise
    // the count from 1 to 51.
    gNavigationState.pendingRefresh = 1;
    const SInt32 before = Value(2);
    for (int i = 1; i <= 50; ++i)
        Post(i % 2 ? kEventZephrinPan : kEventZephrinZoom,
            {{kEventParamZephrinPanX, 0}, {kEventParamZephrinPanY, 120}, {kEventParamZephrinZoom, 60}});
    RunFor(0.02);
    EXPECT_EQ(gNavigationState.pendingRefresh, 51);
    // The count resets on this dropped motion, so neither the bar value nor the zoom has changed.
    Pan(0, 120); // the 51st is dropped too, but resets the count
    EXPECT_EQ(gNavigationState.pendingRefresh, 0);
    EXPECT_EQ(Value(2), before);
    EXPECT_EQ(host::DocumentZoom(), 100);
    Pan(0, 120); // the 52nd goes through
    // The motion that follows the reset is handled and moves by 120² / 7200 = 2.
    EXPECT_EQ(Value(2), before + 2);
    Pan(0, 0);
}

TEST_F(NavigationTest, BarsOfKinds9And27PanByWheelEventsNotDrags)
{
    for (int kind : {9, 27}) {
        UseToolbar(kind);
        host::ClearDocumentEvents();
        const SInt32 before = Value(2);
        Pan(0, 120);
        EXPECT_TRUE(Events("down").empty()) << kind;
        const auto wheels = Events("wheel");
        ASSERT_EQ(wheels.size(), 1u) << kind;
        // With these bars a 120 pan becomes one wheel event at the mouse point, and the bar moves
        // by 1 instead of the 2 a drag would give.
        EXPECT_EQ(wheels[0], "wheel 500,400 axis 1 delta -1 mods 0") << kind;
        EXPECT_EQ(Value(2), before + 1) << kind;
    }
    Pan(0, 0);
}

TEST_F(NavigationTest, WheelPanFollowsTheHostPreference)
{
    struct Case {
        host::WheelPreferenceFile file;
        SInt16 x, y;
        const char* wheel;
        int movedBar;
        SInt32 by;
    };
    using File = host::WheelPreferenceFile;
    // With the preference off, pans keep their axis, and left moves bar 1 by -1. With it on, both
    // pans post axis 1 with modifiers, yet the right bar moves and the zoom stays 100%.
    const Case cases[] {
        {File::off, 0, 120, "axis 1 delta -1 mods 0", 2, 1},
        {File::off, -120, 0, "axis 0 delta 1 mods 0", 1, -1},
        {File::on, 0, -120, "axis 1 delta 1 mods 2048", 2, -1},
        {File::on, 120, 0, "axis 1 delta -1 mods 2304", 1, 1},
    };
    UseToolbar(9);
    for (const Case& c : cases) {
        host::SetZoomWithScrollWheel(c.file);
        // The state keeps its own copy of the preference, so it is read again after each file
        // change.
        gNavigationState.zoomWithScrollWheel = trl::getZoomWithScrollWheel();
        host::ClearDocumentEvents();
        const SInt32 h = Value(1);
        const SInt32 v = Value(2);
        Pan(c.x, c.y);
        const auto wheels = Events("wheel");
        ASSERT_EQ(wheels.size(), 1u);
        EXPECT_EQ(wheels[0], std::string("wheel 500,400 ") + c.wheel);
        EXPECT_EQ(Value(1) - h, c.movedBar == 1 ? c.by : 0) << c.wheel;
        EXPECT_EQ(Value(2) - v, c.movedBar == 2 ? c.by : 0) << c.wheel;
        EXPECT_EQ(host::DocumentZoom(), 100);
    }
    Pan(0, 0);
}

TEST_F(NavigationTest, TheWheelPointScansRightThenFromTheCentreLeft)
{
    UseToolbar(9);
    // Over the vertical scroll bar (x 885..899) nothing is handled until the right edge; the scan
    // then starts again at the centre (500) and is handled at once.
    standin::toolkit::SetMouseLocation(Point {400, 890});
    Pan(0, 120);
    const auto wheels = Events("wheel");
    // Ten points from 890 to 899 are unhandled over the bar; the eleventh, at the centre, is
    // handled. Trace: wheels[0] at 890, wheels[9] at 899, wheels[10] at 500.
    ASSERT_EQ(wheels.size(), 11u);
    EXPECT_EQ(wheels.front(), "wheel 890,400 axis 1 delta -1 mods 0");
    EXPECT_EQ(wheels[9], "wheel 899,400 axis 1 delta -1 mods 0");
    EXPECT_EQ(wheels.back(), "wheel 500,400 axis 1 delta -1 mods 0");
    // Outside the content the point is the content's centre.
    host::ClearDocumentEvents();
    standin::toolkit::SetMouseLocation(Point {10, 10});
    Pan(0, 120);
    ASSERT_EQ(Events("wheel").size(), 1u);
    EXPECT_EQ(Events("wheel")[0], "wheel 500,420 axis 1 delta -1 mods 0");
    Pan(0, 0);
}

TEST_F(NavigationTest, ZoomByWheelStopsAt1600)
{
    // A negative zoom zooms in: wheel delta 1 with mods 2048 takes 100% to 200%.
    Zoom(-60);
    EXPECT_EQ(Title(), "Untitled-1 @ 200%");
    EXPECT_EQ(Events("wheel"), std::vector<std::string> {"wheel 500,400 axis 1 delta 1 mods 2048"});
    host::SetDocumentZoom(1600);
    host::ClearDocumentEvents();
    Zoom(-60);
    // At 1600% a zoom in posts nothing and leaves no refresh pending.
    EXPECT_TRUE(host::DocumentEvents().empty());
    EXPECT_EQ(gNavigationState.pendingRefresh, 0);
    Zoom(0); // zero zooms in
    EXPECT_TRUE(host::DocumentEvents().empty());
    // Zooming out from 1600% lands on 1200%, and with the preference on the next step lands on
    // 800%.
    Zoom(60);
    EXPECT_EQ(Events("wheel"), std::vector<std::string> {"wheel 500,400 axis 1 delta -1 mods 2048"});
    EXPECT_EQ(Title(), "Untitled-1 @ 1200%");
    // With the preference on, the wheel zooms without a modifier.
    host::SetZoomWithScrollWheel(host::WheelPreferenceFile::on);
    gNavigationState.zoomWithScrollWheel = true;
    host::ClearDocumentEvents();
    Zoom(60);
    EXPECT_EQ(Events("wheel"), std::vector<std::string> {"wheel 500,400 axis 1 delta -1 mods 0"});
    EXPECT_EQ(host::DocumentZoom(), 800);
}

TEST_F(NavigationTest, WithoutAtInTheTitleTheShortcutsZoomAndNothingPast1600)
{
    host::SetDocumentTitleWithAt(false);
    EXPECT_EQ(Title(), "Untitled-1 (100%)");
    Zoom(-60);
    // Without "@" the zoom is a posted shortcut. Four low-level key posts back the one "key ="
    // line in the log.
    EXPECT_EQ(Events("key"), std::vector<std::string> {"key = mods 256"});
    EXPECT_EQ(Title(), "Untitled-1 (200%)");
    EXPECT_EQ(standin::graphics::PostedKeys().size(), 4u);
    Zoom(60);
    EXPECT_EQ(Title(), "Untitled-1 (100%)");
    EXPECT_EQ(Events("key").back(), "key - mods 256");
    host::SetDocumentZoom(1600);
    standin::graphics::ClearPostedKeys();
    // At 1600% no keys are posted at all, and no refresh is left pending.
    Zoom(-60);
    EXPECT_TRUE(standin::graphics::PostedKeys().empty());
    EXPECT_EQ(gNavigationState.pendingRefresh, 0);
    Zoom(60);
    EXPECT_EQ(host::DocumentZoom(), 1200);
}

class NavigationNonAscii : public NavigationTest {
protected:
    // The name is restored before the base teardown, so the next test again sees "Untitled-1".
    void TearDown() override
    {
        host::SetDocumentName("Untitled-1");
        NavigationTest::TearDown();
    }
};

// A document named outside ASCII keeps the "@" of its title: the wheel zooms and stops at 1600%,
// as for any other document.
TEST_F(NavigationNonAscii, ATitleOutsideAsciiStillShowsItsAt)
{
    host::SetDocumentName("Caf\xC3\xA9");
    EXPECT_EQ(Title(), "Caf\xC3\xA9 @ 100%");
    Zoom(-60);
    EXPECT_EQ(Events("wheel"), std::vector<std::string> {"wheel 500,400 axis 1 delta 1 mods 2048"});
    EXPECT_TRUE(Events("key").empty());
    host::SetDocumentZoom(1600);
    host::ClearDocumentEvents();
    standin::graphics::ClearPostedKeys();
    Zoom(-60);
    EXPECT_TRUE(host::DocumentEvents().empty());
    EXPECT_TRUE(standin::graphics::PostedKeys().empty());
}

class HostileLocalNavigation : public NavigationTest {};

// A named pipe or a huge file at the host's preferences file: the setting is off at once, with a
// line naming the file.
TEST_F(HostileLocalNavigation, APipeOrAHugePreferencesFileMeansOffAtOnce)
{
    // noFile is set so the path is empty before the named pipe is put there.
    host::SetZoomWithScrollWheel(host::WheelPreferenceFile::noFile);
    const std::filesystem::path file = host::PreferencesFilePath();
    // on starts true, so EXPECT_FALSE shows that the lambda ran and stored false.
    bool on = true;
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(trelvo::test::ReturnsDespiteNamedPipe(file, [&] { on = trl::getZoomWithScrollWheel(); }));
    EXPECT_FALSE(on);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
        "getZoomWithScrollWheel: " + file.string() + " skipped: it is not a regular file\n");
    std::filesystem::remove(file);
    // A sparse file of 1 << 30 bytes takes little disk. Here its size alone makes the setting read
    // as off.
    trelvo::test::WriteSparseFile(file, std::uintmax_t(1) << 30, "zoomWithScrollWheelbool\x01");
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(trl::getZoomWithScrollWheel());
    EXPECT_NE(::testing::internal::GetCapturedStdout().find(" skipped: it is larger than "), std::string::npos);
    std::filesystem::remove(file);
}

TEST_F(NavigationTest, ThePreferenceFileIsReadByteAfterTheKey)
{
    using File = host::WheelPreferenceFile;
    // Only File::on reads as true. A missing key, or a key with no byte after it, reads as off.
    const std::pair<File, bool> cases[] {{File::on, true}, {File::off, false}, {File::keyMissing, false}, {File::keyAtEnd, false}};
    for (const auto& [file, on] : cases) {
        host::SetZoomWithScrollWheel(file);
        EXPECT_EQ(trl::getZoomWithScrollWheel(), on);
    }
    host::SetZoomWithScrollWheel(File::noFile);
    ::testing::internal::CaptureStdout();
    // A missing file reads as off, and the path is printed after the open error.
    EXPECT_FALSE(trl::getZoomWithScrollWheel());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
        "getZoomWithScrollWheel open error path=" + host::PreferencesFilePath() + "\n");
}

TEST_F(NavigationTest, AnUnfocusedDocumentTakesTheFocusAndIsSelectedAtTheThirdZoom)
{
    std::vector<Point> clicks;
    // The handler lambda captures nothing, so it can convert to the function pointer
    // InstallEventHandler takes. The click list is reached through this static instead.
    static std::vector<Point>* sClicks = nullptr;
    sClicks = &clicks;
    EventHandlerRef recorder = nullptr;
    const EventTypeSpec down {kEventClassMouse, kEventMouseDown};
    InstallEventHandler(GetApplicationEventTarget(), [](EventHandlerCallRef, EventRef event, void*) -> OSStatus {
        Point where {};
        GetEventParameter(event, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof where, nullptr, &where);
        sClicks->push_back(where);
        // Returning eventNotHandledErr only records the click and lets normal handling go on.
        return eventNotHandledErr;
    }, 1, &down, nullptr, &recorder);
    // The user typed into the options bar: it has the user focus and a focused field.
    ControlRef field = HIViewGetFirstSubview([] { ControlRef root = nullptr; GetRootControl(host::OptionsBar(), &root); return root; }());
    SetUserFocusWindow(host::OptionsBar());
    SetKeyboardFocus(host::OptionsBar(), field, kControlFocusNextPart);
    // Each unfocused zoom clears the field's focus and posts one click at h 512, v 52, without
    // zooming. The document takes the user focus only on the third attempt, and the fourth zoom
    // then works.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        Zoom(-60);
        ControlRef focused = field;
        GetKeyboardFocus(host::OptionsBar(), &focused);
        EXPECT_EQ(focused, nullptr);
        ASSERT_EQ(clicks.size(), std::size_t(attempt));
        EXPECT_EQ(clicks.back().h, 512); // centred in the bar, one pixel above its bottom
        EXPECT_EQ(clicks.back().v, 52);
        EXPECT_EQ(GetUserFocusWindow(), attempt < 3 ? host::OptionsBar() : host::DocumentWindow()) << attempt;
        EXPECT_EQ(host::DocumentZoom(), 100);
    }
    Zoom(-60);
    EXPECT_EQ(host::DocumentZoom(), 200);
    EXPECT_EQ(clicks.size(), 3u);
    // A pan while unfocused takes the focus at once; without an options bar no click is posted.
    SetUserFocusWindow(host::OptionsBar());
    host::RemoveOptionsBar();
    boss.SetToolbarID();
    UseToolbar(9);
    SetUserFocusWindow(host::OptionsBar());
    // A pan takes the focus at once, with one click at the bar this time.
    Pan(0, 120);
    EXPECT_EQ(GetUserFocusWindow(), host::DocumentWindow());
    EXPECT_EQ(clicks.size(), 4u);
    host::RemoveOptionsBar();
    boss.SetToolbarID();
    SetUserFocusWindow(nullptr);
    standin::events::RunUntilIdle();
    // With the bar removed and the focus reset, nothing is clicked, so the count stays at four.
    Zoom(60); // focused: wheel events, no click
    EXPECT_EQ(clicks.size(), 4u);
    RemoveEventHandler(recorder);
    Pan(0, 0);
}

TEST_F(NavigationTest, ARealClickDuringAPanIsSwallowedAndAcceptedAfterItStops)
{
    // A pan installs the blocker, which swallows the user's down and up until the pan ends.
    Pan(0, 120);
    ASSERT_NE(gNavigationState.mouseDownBlocker, nullptr);
    host::ClearDocumentEvents();
    standin::events::PostUserInput(standin::events::MouseInput {kEventMouseDown, Point {300, 300}});
    standin::events::PostUserInput(standin::events::MouseInput {kEventMouseUp, Point {300, 300}});
    RunFor(0.02);
    EXPECT_TRUE(host::DocumentEvents().empty());
    // The plug-in's own marked drag passes the blocker and logs one "down".
    Pan(0, 120); // the plug-in's own drag still gets through
    EXPECT_EQ(Events("down").size(), 1u);
    Pan(0, 0);
    EXPECT_EQ(gNavigationState.mouseDownBlocker, nullptr);
    host::ClearDocumentEvents();
    standin::events::PostUserInput(standin::events::MouseInput {kEventMouseDown, Point {300, 300}});
    RunFor(0.02);
    EXPECT_EQ(host::DocumentEvents(), std::vector<std::string> {"down 300,300"});
}

TEST_F(NavigationTest, StoppingDuringAPanRemovesTheBlocker)
{
    Pan(0, 120);
    ASSERT_NE(gNavigationState.mouseDownBlocker, nullptr);
    // Stopping clears both the blocker and the device handler, so the later click reaches the
    // document and the pan is ignored.
    trl::TerminateNavigation();
    EXPECT_EQ(gNavigationState.mouseDownBlocker, nullptr);
    EXPECT_EQ(gNavigationState.deviceHandler, nullptr);
    host::ClearDocumentEvents();
    standin::events::PostUserInput(standin::events::MouseInput {kEventMouseDown, Point {300, 300}});
    Pan(0, 120); // no longer handled
    EXPECT_EQ(host::DocumentEvents(), std::vector<std::string> {"down 300,300"});
}

TEST_F(NavigationTest, WithoutAScrollBarTheWheelPanRunsFromTheCentre)
{
    // Without bar 2 there is no thumb to drag, so a vertical pan becomes a wheel event and bar 1
    // stays where it was.
    host::RemoveDocumentScrollBar(2);
    const SInt32 h = Value(1);
    Pan(0, 120);
    EXPECT_TRUE(Events("down").empty());
    EXPECT_EQ(Events("wheel"), std::vector<std::string> {"wheel 500,400 axis 1 delta -1 mods 0"});
    EXPECT_EQ(Value(1), h);
    Pan(0, 0);
}

TEST_F(NavigationTest, TheRefreshWatchIsNarrowedToTheDocumentAreaWithoutAt)
{
    // Content: left 100, top 120; the vertical bar from x 885, y 0 to 705.
    struct Case {
        bool withAt;
        CGFloat x, y;
        bool clears;
    };
    // With "@" the whole content from 100,120 counts, and 99 does not. Without it the area
    // narrows: x runs from 109 to 884 and y ends before 705. So 108 and 885 miss and 109 and 884
    // clear.
    const Case cases[] {{true, 100, 120, true}, {true, 899, 719, true}, {true, 99, 120, false}, {false, 100, 120, false},
        {false, 108, 300, false}, {false, 109, 120, true}, {false, 884, 704, true}, {false, 885, 300, false},
        {false, 300, 705, false}};
    for (const Case& c : cases) {
        host::SetDocumentTitleWithAt(c.withAt);
        // Only a refresh inside the watched area sets the count back to 0. Any other value means
        // the refresh was ignored.
        gNavigationState.pendingRefresh = 3;
        standin::graphics::FireScreenRefresh({CGRectMake(c.x, c.y, 5, 5)});
        EXPECT_EQ(gNavigationState.pendingRefresh == 0, c.clears) << c.withAt << " " << c.x << "," << c.y;
    }
    gNavigationState.pendingRefresh = 0;
}

TEST_F(NavigationTest, ButtonsStepsAndTouchesDriveTheValueAdjustment)
{
    trelvo::test::TempEnvironment env;
    // sSPBasic is set from the editor's message before InitValueAdjustment, which fails the next
    // ASSERT if it sets no ui.
    sSPBasic = editor.Message().basic;
    std::string bundle = IMAGEEDITOR_BUNDLE;
    trl::InitValueAdjustment(bundle.data());
    ASSERT_TRUE(trl::ui);
    const auto diameter = [] { return host::Brush().at("masterDiameter").value; };
    // Before static adjustment is on, scrolls, proximity and button 2 change nothing: no UI, no
    // timer, diameter still 13.
    Post(kEventZephrinScroll, {{kEventParamZephrinIncrement, 1}}, 3);
    Post(kEventZephrinProximity, {{kEventParamZephrinHandOn, 1}});
    Post(kEventZephrinProximity, {{kEventParamZephrinHandOn, 0}});
    Post(kEventZephrinButtonDown, {{kEventParamZephrinButton, 2}});
    RunFor(0.02);
    EXPECT_FALSE(trl::ui->IsShown()) << "nothing while off";
    EXPECT_EQ(trl::ArmedTimerCount(), 0u);
    EXPECT_EQ(diameter(), 13);

    // A press and release of button 1, then two seconds, turn static adjustment on and show the
    // UI.
    Post(kEventZephrinButtonDown, {{kEventParamZephrinButton, 1}});
    Post(kEventZephrinButtonUp, {{kEventParamZephrinButton, 1}});
    RunFor(2.0);
    EXPECT_TRUE(gNavigationState.staticAdjustment);
    EXPECT_TRUE(trl::ui->IsShown());
    // Code 11 value 3 arrives as 'minc' -1, 'mscl' -3: the value goes down by 3.
    Post(kEventZephrinScroll, {{kEventParamZephrinIncrement, -1}}, -3);
    RunFor(0.02);
    EXPECT_EQ(diameter(), 10);
    Post(kEventZephrinScroll, {{kEventParamZephrinIncrement, 1}}, 2);
    RunFor(0.02);
    // Increments apply in turn: 13 - 3 = 10, then 10 + 2 = 12.
    EXPECT_EQ(diameter(), 12);
    // The hand back on: nothing was edited in the host, so nothing is read.
    Post(kEventZephrinProximity, {{kEventParamZephrinHandOn, 1}});
    RunFor(0.02);
    EXPECT_FALSE(trl::gRefreshing);
    Post(kEventZephrinProximity, {{kEventParamZephrinHandOn, 0}});
    RunFor(0.02);
    // Only the hand leaving schedules the single write-back. The hand coming back finds no host
    // edit, so no refresh read starts.
    EXPECT_EQ(trl::gValueAdjState.pendingWrites, 1) << "the hand left: a write-back is scheduled";
    Post(kEventZephrinButtonDown, {{kEventParamZephrinButton, 3}});
    RunFor(0.02);
    EXPECT_TRUE(trl::ui->IsShown());
    // Button 3 leaves the UI shown. Button 2 ends the adjustment and hides it, and the diameter
    // keeps its last value.
    Post(kEventZephrinButtonDown, {{kEventParamZephrinButton, 2}});
    RunFor(0.02);
    EXPECT_FALSE(gNavigationState.staticAdjustment);
    EXPECT_FALSE(trl::ui->IsShown());
    EXPECT_EQ(diameter(), 12);

    Post(kEventZephrinButtonDown, {{kEventParamZephrinButton, 1}});
    RunFor(0.02);
    EXPECT_TRUE(gNavigationState.staticAdjustment);
    // The direct call ends the adjustment. The final two-second run lets the timers still due fire
    // before teardown.
    trl::EndStaticValueAdjustment();
    EXPECT_FALSE(gNavigationState.staticAdjustment);
    RunFor(2.0);
}

}
