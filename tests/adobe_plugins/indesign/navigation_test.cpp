// Device events in the host process: 'zphr' events posted to the main queue reach the plug-in's
// handler, which pans and zooms the layout view through the screen-refresh gate, on the virtual
// clock; the end-adjustment, context-switch and feedback-view handlers on the application target.

#include "IDNavigation.h"
#include "IDTrelvoConfig.h"
#include "QvxMacUtils.h"
#include "IDDocHelper.h"
#include "IDZephrinHandlers.h"
#include "IDZephrinManager.h"
#include "ScreenRefreshMonitor.h"
#include "ZephrinInterface.h"

#include "HudletMac.h"
#include "device_events.h"
#include "layout_fixture.h"
#include "recording_helper.h"
#include "selection_test_friend.h"

#include "standin/core.h"
#include "standin/pagelayout/layout_view.h"
#include "standin/toolkit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using Friend = IDComputeSelectionUtilsTestFriend;
using qvx::IDZephrinManager;
using standin::pagelayout::View;

// Interface id used to get the view-control interface from the front layout control when the test
// reads the view's centre point.
constexpr PMIID kViewControl { 0x612 };
// Interface id of the effects that Calls filters; operation 3 of it carries the zoom-centre
// arguments that the centre test compares.
constexpr PMIID kZoomData { 0x61D };

// Each test starts on the virtual clock, with no feedback view, a cleared adjustment state, an
// open gate and the device handler installed on the application target. The recorder and the model
// mark are reset last, so the test sees only its own effects.
class DeviceNavigation : public LayoutFixture {
protected:
    void SetUp() override
    {
        // The virtual clock is switched on before anything else, so every later step, RunFor
        // included, runs on virtual time.
        standin::Clock::UseVirtual(true);
        LayoutFixture::SetUp();
        Friend::Clear();
        // The manager is a single shared instance, so state left over from an earlier test is
        // cleared here by hand.
        M().disposeFeedbackView();
        M()._adjState.reset();
        M()._shouldFeedbackViewBeShown = false;
        // The gate opens by itself at the latest 0.1 s after any motion.
        RunFor(0.2);
        ASSERT_FALSE(Gate()._waitForRefresh);
        // The manager is passed as user data; the handler declines events that arrive without it,
        // as DeviceHandlerWithoutUserDataDeclinesTheEvent shows.
        ASSERT_EQ(InstallApplicationEventHandler(qvx::ZephrinHandler, std::size(kDeviceTypes), kDeviceTypes, &M(), &handler),
            noErr);
        // Cleared and marked after the setup steps, so a recorded light or a model effect from
        // setup never shows up in a test's expectations.
        RecordingHelper::Made().Clear();
        Model::Mark();
    }
    void TearDown() override
    {
        // The handler is removed first, so no device event reaches the manager while the fixture
        // is torn down.
        RemoveEventHandler(handler);
        M().disposeFeedbackView();
        Friend::Clear();
        LayoutFixture::TearDown();
        // Pending timers get to fire on virtual time before the real clock is restored.
        RunFor(0.2);
        standin::Clock::UseVirtual(false);
    }

    // Tests read and write this instance's fields directly, including the feedback view, the
    // adjustment state and the show flag.
    static IDZephrinManager& M() { return IDZephrinManager::_instance; }
    static qvx::ScreenRefreshMonitor& Gate() { return qvx::ScreenRefreshMonitor::instance(); }

    // Moves virtual time forward in 1 ms steps and drains the event queue before each step and
    // once at the end. For example, 0.2 gives 200 steps. lround keeps a product that lands just
    // under a whole number from losing a step.
    static void RunFor(double seconds)
    {
        for (int step = 0; step < int(std::lround(seconds * 1000)); ++step) {
            standin::events::RunUntilIdle();
            standin::Clock::Advance(0.001);
        }
        standin::events::RunUntilIdle();
    }
    // Drains the queue after posting, so the handler has run before the caller reads the scroll or
    // the zoom factor.
    static void Post(EventKind kind, std::initializer_list<std::pair<EventParamName, SInt16>> shorts)
    {
        PostDeviceEvent(kind, shorts);
        standin::events::RunUntilIdle();
    }
    static void Pan(SInt16 x, SInt16 y) { Post(kEventZephrinPan, { { kEventParamZephrinPanX, x }, { kEventParamZephrinPanY, y } }); }
    static void Zoom(SInt16 z) { Post(kEventZephrinZoom, { { kEventParamZephrinZoom, z } }); }
    static void Button(SInt16 button) { Post(kEventZephrinButtonDown, { { kEventParamZephrinButton, button } }); }

    // Scroll position of the first window of the first document in the model, which is the layout
    // view the handler pans.
    PMPoint Scroll() const { return Model::Documents().front().windows.front().scroll; }
    // Dereferences the result without checking it, so the fixture's document must have a view 1.
    double Factor() const { return *View::ZoomFactor(doc, 1); }
    // The arguments of each numbered operation of `iid` since the mark.
    static std::vector<std::string> Calls(PMIID iid, int32 operation)
    {
        std::vector<std::string> calls;
        for (const auto& effect : Model::EffectsSinceMark())
            if (effect.iid == iid.Get() && effect.operation == operation)
                calls.push_back(effect.arguments);
        return calls;
    }
    // Selects the items in the layout and mirrors them under the front window's id in the friend,
    // so that code reading the friend's window items sees the same selection.
    void Select(const std::vector<UID>& items)
    {
        ASSERT_TRUE(Layout::SelectItems(doc, 1, items));
        const PMString window = qvx::IDDocHelper().frontWindowId();
        Friend::SetWindowItems(window, List(items));
        Friend::SetCurrentWindow(window);
    }
    static Rect Content()
    {
        // Zero-initialised, so the rect stays empty if the bounds call writes nothing.
        Rect content {};
        GetWindowBounds(FrontNonFloatingWindow(), kWindowContentRgn, &content);
        return content;
    }

    // The six device event kinds the handler is installed for. std::size gives the count passed at
    // installation.
    static constexpr EventTypeSpec kDeviceTypes[] = { { kEventClassZephrin, kEventZephrinButtonDown },
        { kEventClassZephrin, kEventZephrinButtonUp }, { kEventClassZephrin, kEventZephrinScroll },
        { kEventClassZephrin, kEventZephrinPan }, { kEventClassZephrin, kEventZephrinZoom },
        { kEventClassZephrin, kEventZephrinProximity } };
    EventHandlerRef handler = nullptr;
};

TEST_F(DeviceNavigation, ZoomStepsFollowTheDivisorBandsAndStopAtTheBounds)
{
    struct Case {
        double from;
        SInt16 delta;
        double to;
    };
    // The step is minus the delta divided by the band's divisor. For example, 0.2 with -44 falls
    // in the band below 0.3: 0.2 + 44/4400 = 0.21.
    const Case cases[] = {
        { 0.5, 1, 0.5 },                  // -1/1400 is below 0.001: nothing
        { 0.5, 10, 0.5 - 10.0 / 1400 },   // about -0.00714
        { 0.2, -44, 0.21 },               // below 0.3: 4400
        { 0.3, -14, 0.31 },               // from 0.3: 1400
        { 1.3, -6, 1.31 },                // from 1.3: 600
        { 3.0, -2, 3.01 },                // from 3.0: 200
        { 10.0, -7, 10.1 },               // from 10.0: 70
        { 39.99, -100, 40.0 },            // stops at 40.0
        { 0.06, 300, 0.05 },              // and at 0.05
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " by " + std::to_string(c.delta));
        ASSERT_TRUE(View::SetZoomFactor(doc, 1, c.from));
        // Waiting past the 0.1 s limit leaves the gate open when the device zoom arrives.
        RunFor(0.2);
        Zoom(c.delta);
        EXPECT_NEAR(Factor(), c.to, 1e-9);
        // Each zoom that went through waits for the redraw: let it come.
        RunFor(0.1);
        EXPECT_FALSE(Gate()._waitForRefresh);
    }
}

TEST_F(DeviceNavigation, TheZoomCentreIsTheMouseInsideTheFrontWindowOrNoneWithASelection)
{
    // The view's own centre, used as the base for the expected zoom centres below.
    const PMPoint centre = [] {
        InterfacePtr<IPMUnknown> control(Utils<ILayoutUIUtils>()->QueryFrontLayoutControl());
        return InterfacePtr<ILayoutViewControl>(control.get(), kViewControl)->GetCenterPoint();
    }();
    const Rect content = Content();
    // Builds a Point with the vertical coordinate first, offset from the middle of the front
    // window's content.
    const auto middle = [&](int dx, int dy) {
        return Point { SInt16(content.top + (content.bottom - content.top) / 2 + dy),
            SInt16(content.left + (content.right - content.left) / 2 + dx) };
    };
    const auto text = [](double x, double y, int flag) {
        char line[96];
        std::snprintf(line, sizeof line, "%g,%g %d", x, y, flag);
        return std::string(line);
    };
    // 70 / 33 = 2 and -30 / 12 = -2, truncated toward zero.
    standin::toolkit::SetMouseLocation(middle(70, -30));
    EXPECT_EQ(qvx::IDZoomer::instance().getZoomCenter().x, centre.x + 2);
    EXPECT_EQ(qvx::IDZoomer::instance().getZoomCenter().y, centre.y - 2);
    Zoom(-14);
    // Five pixels above the content's top edge, which is outside the window.
    standin::toolkit::SetMouseLocation(Point { SInt16(content.top - 5), SInt16(content.left + 10) });
    RunFor(0.1);
    Zoom(-14);
    RunFor(0.1);
    // With a selection, the third zoom's centre is expected to be zeroed with a zero flag.
    const UID box = Add(ItemKind::GraphicFrame, { 500, 0 });
    Select({ box });
    Zoom(-14);
    const auto sets = Calls(kZoomData, 3);
    ASSERT_EQ(sets.size(), 3u);
    // The first argument, up to the first space, is dropped; the rest is compared as "x,y flag"
    // followed by " 1".
    EXPECT_EQ(sets[0].substr(sets[0].find(' ') + 1), text(centre.x + 2, centre.y - 2, 1) + " 1");
    // Outside the window: the view's own centre (which the first zoom set).
    EXPECT_EQ(sets[1].substr(sets[1].find(' ') + 1), text(centre.x + 2, centre.y - 2, 1) + " 1");
    EXPECT_EQ(sets[2].substr(sets[2].find(' ') + 1), "0,0 0 1");
}

TEST_F(DeviceNavigation, PansAreHalvedDividedByTheZoomAndSmallOnesIgnored)
{
    struct Case {
        double zoom;
        SInt16 dx, dy;
        PMPoint by;
    };
    // At zoom 2, 40 halves to 20 and divides to 10. At zoom 1, -41 and 21 halve to -20 and 10.
    const Case cases[] = {
        { 1.0, 15, 3, { 0, 0 } },     // (7, 1): below 10
        { 1.0, 40, 0, { 20, 0 } },
        { 1.0, -41, 21, { -20, 10 } }, // halves truncate toward zero
        { 2.0, 0, 40, { 0, 10 } },
        { 40.0, 40, 0, { 0, 0 } },    // 20 / 40 is below 0.6
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy) + " at " + std::to_string(c.zoom));
        // The zoom change itself is motion, so waiting past the reset lets each pan arrive with
        // the gate open.
        ASSERT_TRUE(View::SetZoomFactor(doc, 1, c.zoom));
        RunFor(0.2);
        const PMPoint before = Scroll();
        Pan(c.dx, c.dy);
        EXPECT_DOUBLE_EQ(Scroll().x - before.x, c.by.x);
        EXPECT_DOUBLE_EQ(Scroll().y - before.y, c.by.y);
    }
}

TEST_F(DeviceNavigation, APanBeforeTheRedrawIsDroppedAndMotionResumesAfterTheReset)
{
    // The host redraws 20 ms after each change. The first pan scrolls 20 and shuts the gate until
    // that redraw comes.
    View::SetRedrawDelay(0.02);
    Pan(40, 0);
    EXPECT_EQ(Scroll().x, 20);
    // Arrives at once, before the redraw, so it is dropped and the gate starts getting unstuck.
    Pan(40, 0);
    EXPECT_EQ(Scroll().x, 20);
    EXPECT_TRUE(Gate()._gettingUnstuck);
    // A zoom while the reset is pending is dropped too.
    Zoom(-100);
    EXPECT_DOUBLE_EQ(Factor(), 1.0);
    // The 0.1 s reset passes, so the next pan scrolls again.
    RunFor(0.1);
    Pan(40, 0);
    EXPECT_EQ(Scroll().x, 40);

    // With redraws: one refresh inside the window and 0.05 s open the gate.
    RunFor(0.2);
    Pan(40, 0);
    // The redraw has come at 20 ms, yet the gate is still shut. It opens only 0.05 s after that
    // refresh, so 0.051 s more is enough.
    RunFor(0.02);
    EXPECT_TRUE(Gate()._waitForRefresh);
    RunFor(0.051);
    EXPECT_FALSE(Gate()._waitForRefresh);
    Pan(40, 0);
    EXPECT_EQ(Scroll().x, 80);
}

// A burst of 500 pans 1 ms apart with the host redrawing 20 ms after each change: every pan that
// scrolls comes after a redraw inside the window or after the 0.1 s reset.
TEST_F(DeviceNavigation, ABurstOfPansIsThinnedToTheRedraws)
{
    View::SetRedrawDelay(0.02);
    // Static because the callback is a capture-less lambda converted to a function pointer, so it
    // cannot capture a local.
    static std::vector<double> refreshes;
    refreshes.clear();
    const auto record = [](CGRectCount, const CGRect*, void*) { refreshes.push_back(standin::Clock::Now()); };
    CGRegisterScreenRefreshCallback(record, nullptr);
    std::vector<double> scrolls;
    double last = Scroll().x;
    for (int i = 0; i < 500; ++i) {
        Pan(40, 0);
        if (Scroll().x != last)
            scrolls.push_back(standin::Clock::Now());
        last = Scroll().x;
        RunFor(0.001);
    }
    CGUnregisterScreenRefreshCallback(record, nullptr);
    // The limits are loose: enough scrolls to prove that motion continues, and far fewer than the
    // 500 pans.
    EXPECT_GE(scrolls.size(), 5u);
    EXPECT_LE(scrolls.size(), 50u);
    for (std::size_t i = 1; i < scrolls.size(); ++i) {
        const bool redrawn = std::any_of(refreshes.begin(), refreshes.end(),
            [&](double at) { return at > scrolls[i - 1] && at <= scrolls[i]; });
        // The tolerance absorbs rounding in the accumulated 1 ms clock steps.
        EXPECT_TRUE(redrawn || scrolls[i] - scrolls[i - 1] >= 0.1 - 1e-9) << "scroll " << i;
    }
}

TEST_F(DeviceNavigation, WithRedrawsOffPansComeAboutEveryTenthOfASecond)
{
    // A negative delay turns host redraws off, so only the reset can reopen the gate.
    View::SetRedrawDelay(-1);
    int scrolls = 0;
    double last = Scroll().x;
    for (int i = 0; i < 500; ++i) {
        Pan(40, 0);
        if (Scroll().x != last)
            ++scrolls;
        last = Scroll().x;
        RunFor(0.001);
    }
    // 0.5 s of motion: the first pan, then one each time a reset has passed (0.1 s apart, give or
    // take the pan that arms it).
    EXPECT_GE(scrolls, 3);
    EXPECT_LE(scrolls, 6);
}

// No redraw ever lands in the front window (another window in front takes them): zooming alone
// must not leave the gate shut for good.
TEST_F(DeviceNavigation, ZoomsWithoutARedrawInTheFrontWindowStillComeAfterTheReset)
{
    View::SetRedrawDelay(-1);
    int zooms = 0;
    double last = Factor();
    for (int i = 0; i < 500; ++i) {
        // Each -100 zoom changes the factor only when the gate is open, so changes are counted,
        // not events.
        Zoom(-100);
        if (Factor() != last)
            ++zooms;
        last = Factor();
        RunFor(0.001);
    }
    EXPECT_GE(zooms, 3);
    EXPECT_LE(zooms, 6);
}

TEST_F(DeviceNavigation, MotionWithoutAFrontViewIsIgnored)
{
    // Removes every document, so there is no front view for the panner and zoomer to act on.
    Model::Reset();
    // Both return 1 with no view, and neither shuts the gate.
    EXPECT_EQ(qvx::IDPanner::instance().panWithDelta(40, 0), 1);
    EXPECT_EQ(qvx::IDZoomer::instance().zoomWithDelta(-100), 1);
    EXPECT_FALSE(Gate()._waitForRefresh);
    // doc is given a fresh document after the reset.
    doc = Model::NewDocument();
}

TEST_F(DeviceNavigation, TheSecondButtonActsOnlyWhileTheWindowIsShown)
{
    const UID box = Add(ItemKind::GraphicFrame, { 500, 0 });
    Select({ box });
    // The second button does nothing while the feedback window is hidden: it stays hidden and no
    // light is recorded.
    Button(2);
    EXPECT_FALSE(M()._feedbackView && M()._feedbackView->IsShown());
    EXPECT_TRUE(RecordingHelper::Made().lights.empty());
    Button(1);
    ASSERT_TRUE(M()._feedbackView && M()._feedbackView->IsShown());
    // The third button leaves the shown window as it is.
    Button(3);
    EXPECT_TRUE(M()._feedbackView->IsShown());
    Button(2);
    EXPECT_FALSE(M()._feedbackView->IsShown());
    // One light value per show and per hide, recorded in that order.
    EXPECT_EQ(RecordingHelper::Made().lights, (std::vector<int> { 0x10001, 0x10000 }));
}

TEST_F(DeviceNavigation, DeviceHandlerWithoutUserDataDeclinesTheEvent)
{
    EventRef event = nullptr;
    // A bare pan event with no pan parameters.
    CreateEvent(nullptr, kEventClassZephrin, kEventZephrinPan, 0, kEventAttributeUserEvent, &event);
    // Without the manager as user data the handler declines. With it, the handler reports the
    // event as handled even without parameters.
    EXPECT_EQ(qvx::ZephrinHandler(nullptr, event, nullptr), eventNotHandledErr);
    EXPECT_EQ(qvx::ZephrinHandler(nullptr, event, &M()), noErr);
    ReleaseEvent(event);
}

// The end-adjustment handler in front of an older handler that takes every event it is given.
TEST_F(DeviceNavigation, TheEndAdjustmentHandlerEndsOnTheSixEventsAndDeclinesKeys)
{
    static constexpr EventTypeSpec kTypes[] = { { kEventClassWindow, kEventWindowDeactivated },
        { kEventClassMouse, kEventMouseDown }, { kEventClassKeyboard, kEventRawKeyDown },
        { kEventClassKeyboard, kEventRawKeyModifiersChanged }, { kEventClassKeyboard, kEventHotKeyPressed },
        { kEventClassMenu, kEventMenuOpening }, { kEventClassKeyboard, kEventRawKeyUp } };
    // Installed first, so it is older and sees only the events that the end handler passes on. It
    // takes every event, so each send below returns noErr.
    EventHandlerRef taker = nullptr;
    ASSERT_EQ(InstallApplicationEventHandler(
                  [](EventHandlerCallRef, EventRef, void*) -> OSStatus { return noErr; }, std::size(kTypes), kTypes,
                  nullptr, &taker),
        noErr);
    EventHandlerRef ender = nullptr;
    ASSERT_EQ(InstallApplicationEventHandler(qvx::EndZephrinAdjHandler, std::size(kTypes), kTypes, &M(), &ender), noErr);
    struct Case {
        EventClass cls;
        EventKind kind;
        bool ends;
        // Its own answer: passed on (the older handler takes it) or declined.
        OSStatus answer;
    };
    const Case cases[] = {
        { kEventClassWindow, kEventWindowDeactivated, true, noErr },
        { kEventClassMouse, kEventMouseDown, true, noErr },
        { kEventClassMenu, kEventMenuOpening, true, noErr },
        { kEventClassKeyboard, kEventRawKeyDown, true, eventNotHandledErr },
        { kEventClassKeyboard, kEventRawKeyModifiersChanged, true, eventNotHandledErr },
        { kEventClassKeyboard, kEventHotKeyPressed, true, eventNotHandledErr },
        { kEventClassKeyboard, kEventRawKeyUp, false, eventNotHandledErr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cls) + "/" + std::to_string(c.kind));
        EventRef event = nullptr;
        CreateEvent(nullptr, c.cls, c.kind, 0, 0, &event);
        // Set before each event, so the check after it shows whether this event ended the
        // adjustment.
        M()._adjState._isAdjustingValue = true;
        RecordingHelper::Made().Clear();
        EXPECT_EQ(SendEventToEventTarget(event, GetApplicationEventTarget()), noErr);
        EXPECT_EQ(M()._adjState._isAdjustingValue, !c.ends);
        EXPECT_EQ(RecordingHelper::Made().endHandlerRemovals, c.ends ? 1 : 0);
        // Called directly for keyboard events, because through the target the older handler hides
        // the end handler's own answer.
        if (c.cls == kEventClassKeyboard) {
            M()._adjState._isAdjustingValue = true;
            EXPECT_EQ(qvx::EndZephrinAdjHandler(nullptr, event, &M()), c.answer);
        }
        ReleaseEvent(event);
    }
    M()._adjState._isAdjustingValue = false;
    RemoveEventHandler(ender);
    RemoveEventHandler(taker);
}

// The window's own application handlers are newer than the plug-in's: on deactivation the window
// has hidden itself before the plug-in looks, so the plug-in keeps its wish to show it, and on
// activation the window is back before the plug-in shows it again (lights on).
TEST_F(DeviceNavigation, AnotherApplicationInFrontHidesTheWindowAndComingBackRestoresIt)
{
    static constexpr EventTypeSpec kTypes[] = { { kEventClassApplication, kEventAppActivated },
        { kEventClassApplication, kEventAppDeactivated } };
    EventHandlerRef context = nullptr;
    ASSERT_EQ(InstallApplicationEventHandler(qvx::ContextSwitchHandler, std::size(kTypes), kTypes, &M(), &context), noErr);
    const UID box = Add(ItemKind::GraphicFrame, { 500, 0 });
    Select({ box });
    Button(1);
    ASSERT_TRUE(M()._feedbackView->IsShown());
    RecordingHelper::Made().Clear();
    // Sends the application event to the application target, where the newer window handlers run
    // before the context-switch handler.
    const auto send = [](EventKind kind) {
        EventRef event = nullptr;
        CreateEvent(nullptr, kEventClassApplication, kind, 0, 0, &event);
        SendEventToEventTarget(event, GetApplicationEventTarget());
        ReleaseEvent(event);
    };
    send(kEventAppDeactivated);
    EXPECT_FALSE(M()._feedbackView->IsShown());
    EXPECT_TRUE(M()._shouldFeedbackViewBeShown);
    EXPECT_TRUE(RecordingHelper::Made().lights.empty());
    send(kEventAppActivated);
    EXPECT_TRUE(M()._feedbackView->IsShown());
    EXPECT_EQ(RecordingHelper::Made().lights, (std::vector<int> { 0x10001 }));

    // Hidden by the button, the window stays hidden when the host comes back.
    Button(1);
    send(kEventAppDeactivated);
    send(kEventAppActivated);
    EXPECT_FALSE(M()._feedbackView->IsShown());
    RemoveEventHandler(context);
}

TEST_F(DeviceNavigation, ConfigureInTheAttributeMenuOpensTheFavouritesWindow)
{
    static constexpr EventTypeSpec kTypes[] = { { kEventClassCommand, kEventCommandProcess } };
    EventHandlerRef feedback = nullptr;
    ASSERT_EQ(InstallApplicationEventHandler(qvx::FeedbackViewHandler, std::size(kTypes), kTypes, &M(), &feedback), noErr);
    // The bundle is set before the Cocoa objects are created, and the controller is checked to
    // exist before any command is sent.
    qvx::SetBundle(CFSTR(TRELVO_INDESIGN_BUNDLE));
    InitCocoaObjects(gTools);
    ASSERT_NE(defaultAttrConfigController(), nullptr);
    const auto choose = [](UInt32 id) {
        HICommand command {};
        command.commandID = id;
        EventRef event = nullptr;
        CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, 0, 0, &event);
        SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof command, &command);
        SendEventToEventTarget(event, GetApplicationEventTarget());
        ReleaseEvent(event);
    };
    // A command id other than the configure one must leave the favourites window absent or hidden.
    choose('abcd');
    EXPECT_FALSE(defaultAttrConfigController()->window() && IsWindowVisible(defaultAttrConfigController()->window()));
    // The configure command creates the window if needed and shows it.
    choose('TrQc');
    ASSERT_NE(defaultAttrConfigController()->window(), nullptr);
    EXPECT_TRUE(IsWindowVisible(defaultAttrConfigController()->window()));
    RemoveEventHandler(feedback);
}

}
