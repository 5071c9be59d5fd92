// The selection's value window against the drawing application's art in this process: the host's
// suites, its selection notifier calling the plug-in, and the value window from the plug-in's bundle.
#include "ILGlobals.h"
#include "ILTools.h"
#include "ILUIBoss.h"
#include "ILValueAdjustment.h"
#include "Navigation.h"
#include "Notifiers.h"
#include "SelectedArt.h"
#include "ZephrinInterface.h"
#include "pluginHandler.h"

#include "standin/cf.h"
#include "standin/events.h"
#include "standin/suitehost/host_drawing.h"
#include "suitehost/drawing_testing.h"
#include "testsupport/temp_environment.h"

#include <standin/ppx.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

namespace host = standin::suitehost;
using trl::SelectedArt;
using trl::vc;

// Compares all four edges exactly, so any rounding in the host's transforms fails the comparison.
bool SameRect(const AIRealRect& a, const AIRealRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Connects the in-process drawing host to the plug-in before each test and checks afterwards that
// nothing leaked. Each test builds its own art and selection in that host.
class DrawingAdjustmentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These two globals are set before any call below that reaches the host through the
        // plug-in.
        trlSBasic = host::BasicSuite();
        gPluginRef = drawing.Message().self;
        // Routes every host call into the plug-in to handlePluginCaller. This is how the selection
        // notifier registered on the next line reaches the plug-in when a test changes the
        // selection.
        host::SetPluginCaller([](SPPluginRef, const char* caller, const char* selector, void* message) {
            return handlePluginCaller(caller, selector, message);
        });
        ASSERT_EQ(addNotifiers(&drawing.Message()), kSPNoError);
        // The bundle path keeps its trailing slash, and InitValueAdjustment takes a writable
        // char*, so the literal is copied into a string first.
        std::string bundle = TRELVO_IL_BUNDLE "/";
        trl::InitValueAdjustment(bundle.data());
        ASSERT_NE(trl::ui, nullptr);
        // Drops any splash so the tests see only the value window. The splash has its own test,
        // which clears the preference first.
        trl::uiSplash.reset();
        // Clears the navigation state so that a refresh wait or blocker left by an earlier test
        // does not hold back this one's steps.
        trl::gNavigationState = {};
        ASSERT_EQ(trl::installZephrinHandler(), noErr);
    }
    // Shuts navigation down before the value window. Then it checks that every memory block handed
    // out was disposed and that every suite acquired was released the same number of times.
    void TearDown() override
    {
        trl::TerminateNavigation();
        trl::TerminateValueAdjustment();
        EXPECT_EQ(host::OutstandingMemoryBlocks(), 0);
        for (const auto& [name, count] : host::SuiteCounts())
            EXPECT_EQ(count.acquired, count.released) << name;
        // ILUIBoss is a single instance shared across tests, so a refresh wait left on here would
        // swallow the next test's steps.
        trl::ILUIBoss::Instance().SetWaitForRefresh(false);
    }
    static void RunFor(double seconds)
    {
        for (int step = 0; step < int(std::lround(seconds * 1000)); ++step) {
            standin::events::RunUntilIdle();
            standin::Clock::Advance(0.001);
        }
        standin::events::RunUntilIdle();
    }
    // Sends the event straight to the application target rather than posting it, so the handler
    // has run by the time Button returns.
    static void Button(SInt16 button)
    {
        EventRef event = nullptr;
        CreateEvent(nullptr, kEventClassZephrin, kEventZephrinButtonDown, 0, kEventAttributeUserEvent, &event);
        SetEventParameter(event, kEventParamZephrinButton, typeSInt16, sizeof button, &button);
        SendEventToEventTarget(event, GetApplicationEventTarget());
        ReleaseEvent(event);
    }
    // Sent like Button, so the window and the art have already reacted when Step returns. In the
    // step test, Step(3) moves the X centre from 150 to 153.
    static void Step(SInt16 step)
    {
        EventRef event = nullptr;
        CreateEvent(nullptr, kEventClassZephrin, kEventZephrinScroll, 0, kEventAttributeUserEvent, &event);
        const SInt32 scale = -1; // the bridge signs the scale like the step
        SetEventParameter(event, kEventParamZephrinIncrement, typeSInt16, sizeof step, &step);
        SetEventParameter(event, kEventParamZephrinScroll, typeSInt32, sizeof scale, &scale);
        SendEventToEventTarget(event, GetApplicationEventTarget());
        ReleaseEvent(event);
    }
    // Opens the window on the current selection with the option at `index` active.
    static void OpenOn(int index)
    {
        // Button 1 switches the window on and off (the selection test uses it to switch off), so
        // it is pressed only when the window is not already open.
        if (!vc.InValueAdjustment())
            Button(1);
        ASSERT_TRUE(vc.InValueAdjustment());
        // SetAttribute counts options from 1. The assertion accepts either its success or the
        // wanted option already being active.
        ASSERT_TRUE(trl::ui->SetAttribute(UInt16(index + 1)) || vc.GetActiveAttributeIndex() == index);
        ASSERT_EQ(vc.GetActiveAttributeIndex(), index);
    }
    // Bounds of the host's art at that index, in the order AddArt created it.
    static const AIRealRect& Bounds(int index) { return host::Art()[std::size_t(index)].bounds; }

    trelvo::test::TempEnvironment env;
    // The in-process drawing host. Its Message() supplies the plug-in reference and is passed to
    // addNotifiers.
    suitehost::testing::InProcessDrawing drawing;
};

TEST_F(DrawingAdjustmentTest, TheTableOffersPositionSizeAndOpacityForASelectionAndNothingWithout)
{
    struct Row {
        const char* name;
        float minimum, maximum;
        std::int16_t special;
    };
    // Position takes values from -16384 to 16384, size starts at 0, and opacity runs from 0 to 100
    // percent. The special codes run from 4 to 8 in row order.
    const Row expected[] {{"X Value", -16384, 16384, 4}, {"Y Value", -16384, 16384, 5}, {"W Value", 0, 16384, 6},
        {"H Value", 0, 16384, 7}, {"Opacity", 0, 100, 8}};
    const trl::ILToolRecord& selection = trl::pstools[0];
    ASSERT_EQ(selection.toolbarKind, 1);
    ASSERT_EQ(selection.attributeCount, 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_STREQ(selection.attributes[i].name, expected[i].name);
        EXPECT_EQ(selection.attributes[i].minimum, expected[i].minimum);
        EXPECT_EQ(selection.attributes[i].maximum, expected[i].maximum);
        EXPECT_EQ(selection.attributes[i].increment, 1);
        EXPECT_EQ(selection.attributes[i].special, expected[i].special);
    }
    // Row 1 is a placeholder, a single-space name on toolbar 20. The selection test shows this
    // toolbar with nothing selected.
    EXPECT_EQ(trl::pstools[1].toolbarKind, 20);
    EXPECT_STREQ(trl::pstools[1].attributes[0].name, " ");
    for (int row = 2; row < trl::kILToolRows; ++row)
        EXPECT_EQ(trl::pstools[row].attributeCount, 0);

    // A new control starts on toolbar 20, the placeholder row.
    trl::ValueControl control;
    EXPECT_EQ(control.GetToolbarID(), 20);
    control.setToolbarID(7); // no row: the last, empty one
    EXPECT_EQ(control.GetToolbarID(), 0);
    EXPECT_EQ(control.GetNumberOfAttributes(), 0);
    control.setToolbarID(1);
    // There are five options, 0 to 4, so 5 is out of range and the active index falls back to 0.
    control.SetActiveAttributeIndex(5);
    EXPECT_EQ(control.GetActiveAttributeIndex(), 0);
    control.SetActiveAttributeIndex(4);
    // Option 4 is opacity, so 150.5 is clamped to its maximum of 100 and -3 to its minimum of 0.
    control.SetAttributeValue(150.5f);
    EXPECT_EQ(control.GetAttributeValue(), 100);
    control.SetAttributeValue(-3);
    EXPECT_EQ(control.GetAttributeValue(), 0);
}

TEST_F(DrawingAdjustmentTest, ThePrimaryObjectIsTheFirstFullySelectedOneElseTheFirstWithItsLine)
{
    // Rectangles are {left, top, right, bottom}.
    host::AddArt({0, 100, 50, 0});
    host::AddArt({200, 400, 300, 300});
    host::SelectArt({0, 1}, true);
    host::SetFullySelected(1, true);
    EXPECT_EQ(SelectedArt::Instance().getPrimarySelectedArtIndex(), 1);
    // The primary is art 1, {200, 400, 300, 300}. Its centre is ((200+300)/2, (400+300)/2) = (250,
    // 350) and its size is 100 by 100.
    EXPECT_EQ(SelectedArt::Instance().GetArtBoundsValue(SelectedArt::kCentreX), 250);
    EXPECT_EQ(SelectedArt::Instance().GetArtBoundsValue(SelectedArt::kCentreY), 350);
    EXPECT_EQ(SelectedArt::Instance().GetArtBoundsValue(SelectedArt::kWidth), 100);
    EXPECT_EQ(SelectedArt::Instance().GetArtBoundsValue(SelectedArt::kHeight), 100);
    // Index 4 is opacity, not a bounds value, so the bounds reader answers 0.
    EXPECT_EQ(SelectedArt::Instance().GetArtBoundsValue(4), 0);

    // With nothing fully selected, the index falls back to 0, and the lookup prints its error line
    // to standard output.
    host::SetFullySelected(1, false);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(SelectedArt::Instance().getPrimarySelectedArtIndex(), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "GetArtUserAttr error: can't find the primary selected art object\n");

    // Without the art suite, the answer is still index 0.
    host::SetSuiteMissing(kAIArtSuite, true);
    EXPECT_EQ(SelectedArt::Instance().getPrimarySelectedArtIndex(), 0);
    host::SetSuiteMissing(kAIArtSuite, false);
}

TEST_F(DrawingAdjustmentTest, NothingSelectedOpensWithZeroAndASelectionWhileOpenLoadsItsOptions)
{
    // With nothing selected, opening shows 0 and loads no dynamic options.
    Button(1);
    EXPECT_TRUE(vc.InValueAdjustment());
    EXPECT_TRUE(trl::ui->IsShown());
    EXPECT_EQ(trl::ui->GetValue(), 0);
    EXPECT_TRUE(trl::gDynamicAttributes.empty());

    host::AddArt({100, 300, 201, 250});
    host::SelectArt({0});
    // Selecting calls the notifier exactly once, which loads the five options into
    // gDynamicAttributes.
    ASSERT_EQ(host::NotifierCalls(), std::vector<std::string> {"selectionNotifier AI Art Selection Changed Notifier 0"});
    ASSERT_EQ(trl::gDynamicAttributes.size(), 5u);
    const wchar_t* names[] {L"X Value", L"Y Value", L"W Value", L"H Value", L"Opacity"};
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(trl::gDynamicAttributes[i].get_Description(), names[i]);
    EXPECT_EQ(trl::gDynamicAttributes[0].get_MinValue(), L"-16384");
    EXPECT_EQ(trl::gDynamicAttributes[4].get_MaxValue(), L"100");
    // The active option is X. The centre is (100+201)/2 = 150.5, which the window shows truncated
    // to 150.
    EXPECT_EQ(vc.GetAttributeValue(), 150.5f);
    EXPECT_EQ(trl::ui->GetValue(), 150); // truncated for the window
    EXPECT_TRUE(trl::ui->IsShown());
    // Nothing was written to the host by showing it.
    EXPECT_TRUE(SameRect(Bounds(0), {100, 300, 201, 250}));
}

TEST_F(DrawingAdjustmentTest, WidthAndPositionChangeEverySelectedObjectByTheMatrixOfThePrimaryOne)
{
    host::AddArt({100, 300, 200, 250}); // primary: 100 wide, centre (150, 275)
    host::AddArt({300, 100, 340, 0});
    host::AddArt({500, 600, 500, 400}); // a vertical line
    host::SelectArt({0, 1});

    // Option 2 is W, the width of the primary, 200 - 100 = 100.
    OpenOn(2);
    EXPECT_EQ(trl::ui->GetValue(), 100);
    trl::ui->SetValue(200);
    // Scaled by 2 about the primary's centre.
    EXPECT_TRUE(SameRect(Bounds(0), {50, 300, 250, 250}));
    EXPECT_TRUE(SameRect(Bounds(1), {450, 100, 530, 0}));
    EXPECT_GE(host::RedrawCount(), 1);
    // Gives the host time to redraw and the refresh wait time to end, so the next change is
    // applied.
    RunFor(0.1);

    trl::ui->SetAttribute(1); // "X Value": the primary's centre is 150
    EXPECT_EQ(trl::ui->GetValue(), 150);
    // Moving the primary's centre from 150 to 160 shifts every selected object by +10.
    trl::ui->SetValue(160);
    EXPECT_TRUE(SameRect(Bounds(0), {60, 300, 260, 250}));
    EXPECT_TRUE(SameRect(Bounds(1), {460, 100, 540, 0}));
    EXPECT_TRUE(SameRect(Bounds(2), {500, 600, 500, 400})); // not selected
    RunFor(0.1);

    // A line of width 0 cannot be scaled: nothing changes.
    host::SelectArt({2});
    // Option 3 counted from 1 is W. The line is 0 wide, so the window shows 0.
    trl::ui->SetAttribute(3);
    EXPECT_EQ(trl::ui->GetValue(), 0);
    trl::ui->SetValue(50);
    EXPECT_TRUE(SameRect(Bounds(2), {500, 600, 500, 400}));
}

TEST_F(DrawingAdjustmentTest, OpacityIsReadAndWrittenOnThePrimaryObjectOnly)
{
    host::AddArt({0, 10, 10, 0});
    host::AddArt({20, 10, 30, 0});
    host::SelectArt({0, 1});
    OpenOn(4);
    // Opacity is shown as a percentage: 1.0 is 100, and 50 is written as 0.5.
    EXPECT_EQ(trl::ui->GetValue(), 100);
    trl::ui->SetValue(50);
    EXPECT_EQ(host::Art()[0].opacity, 0.5f);
    EXPECT_EQ(host::Art()[1].opacity, 1.0f);
}

TEST_F(DrawingAdjustmentTest, StepsBeforeTheHostRedrewAreNotAppliedButResetTheWindow)
{
    host::AddArt({100, 300, 200, 250});
    host::SelectArt({0});
    OpenOn(0);
    // The X centre goes from 150 to 153, so left goes from 100 to 103. After this the window waits
    // for the host to refresh.
    Step(3);
    EXPECT_EQ(Bounds(0).left, 103);
    EXPECT_TRUE(trl::ILUIBoss::Instance().WaitForRefresh());
    trl::ui->SetValue(140); // the window moved on its own
    // While the wait lasts the step is dropped, but the window is reset from 140 to the object's
    // actual value, 153.
    Step(2);
    EXPECT_EQ(Bounds(0).left, 103);
    EXPECT_EQ(trl::ui->GetValue(), 153);

    // The host redraws; the last settling timer ends the wait.
    standin::events::RunUntilIdle();
    // The host's redraw arms at least one settling timer. Running 60 ms lets the last one fire and
    // end the wait.
    EXPECT_GE(trl::ILUIBoss::Instance().ArmedRefreshTimers(), 1);
    RunFor(0.06);
    EXPECT_FALSE(trl::ILUIBoss::Instance().WaitForRefresh());
    // The wait has ended, so -2 is applied: left 103 becomes 101 and the centre 151.
    Step(-2);
    EXPECT_EQ(Bounds(0).left, 101);
    EXPECT_EQ(trl::ui->GetValue(), 151);

    // The host moves the object; the hand leaving the device re-reads it.
    const AITransformArtSuite* transform = nullptr;
    ASSERT_EQ(host::BasicSuite()->AcquireSuite(kAITransformArtSuite, kAITransformArtSuiteVersion,
                  reinterpret_cast<const void**>(&transform)),
        kSPNoError);
    AIArtHandle** selected = nullptr;
    std::int32_t count = 0;
    const AIMatchingArtSuite* matching = nullptr;
    host::BasicSuite()->AcquireSuite(kAIMatchingArtSuite, kAIMatchingArtSuiteVersion, reinterpret_cast<const void**>(&matching));
    matching->GetSelectedArt(&selected, &count);
    const AIRealMatrix move {1, 0, 0, 1, 10, 0};
    // Moves the object 10 to the right through the host's own suite, behind the plug-in's back, so
    // the window still shows the old 151.
    transform->TransformArt((*selected)[0], &move, 1, kTransformObjects);
    const AIMdMemorySuite* memory = nullptr;
    host::BasicSuite()->AcquireSuite(kAIMdMemorySuite, kAIMdMemorySuiteVersion, reinterpret_cast<const void**>(&memory));
    // The selection list is disposed and each suite is released with its own version, so the leak
    // checks in TearDown still balance.
    memory->MdMemoryDisposeHandle(selected);
    for (const char* name : {kAITransformArtSuite, kAIMatchingArtSuite, kAIMdMemorySuite})
        host::BasicSuite()->ReleaseSuite(name, name == kAITransformArtSuite ? kAITransformArtSuiteVersion
                : name == kAIMatchingArtSuite ? kAIMatchingArtSuiteVersion : kAIMdMemorySuiteVersion);
    EXPECT_EQ(trl::ui->GetValue(), 151);
    EventRef touch = nullptr;
    CreateEvent(nullptr, kEventClassZephrin, kEventZephrinProximity, 0, kEventAttributeUserEvent, &touch);
    const SInt16 off = 0;
    SetEventParameter(touch, kEventParamZephrinHandOn, typeSInt16, sizeof off, &off);
    SendEventToEventTarget(touch, GetApplicationEventTarget());
    ReleaseEvent(touch);
    // Hand-off (HandOn 0) re-reads the primary: the centre 151 + 10 = 161, and left 101 + 10 =
    // 111.
    EXPECT_EQ(trl::ui->GetValue(), 161);
    EXPECT_EQ(Bounds(0).left, 111);
}

TEST_F(DrawingAdjustmentTest, TheSelectionChangingWhileOnKeepsTheOptionAndShowsTheNewObjectsValue)
{
    host::AddArt({0, 100, 40, 0});
    host::AddArt({0, 100, 70, 0});
    host::SelectArt({0});
    OpenOn(2);
    // Option 2 is W, and art 0 is 40 wide.
    EXPECT_EQ(trl::ui->GetValue(), 40);
    host::SelectArt({1});
    EXPECT_EQ(vc.GetActiveAttributeIndex(), 2);
    EXPECT_EQ(trl::ui->GetValue(), 70);
    host::SelectArt({});
    // An empty selection returns to the placeholder toolbar 20 and shows 0.
    EXPECT_EQ(vc.GetToolbarID(), 20);
    EXPECT_EQ(trl::ui->GetValue(), 0);

    // Off: the window hides and the selection no longer reaches it.
    Button(1);
    EXPECT_FALSE(vc.InValueAdjustment());
    host::SelectArt({0});
    EXPECT_EQ(vc.GetToolbarID(), 20);
    // With the window off, selecting neither switches the toolbar nor writes to the art.
    EXPECT_EQ(host::Art()[0].bounds.right, 40);
}

TEST_F(DrawingAdjustmentTest, ActivationShowsAndDeactivationHidesTheWindowWhileOn)
{
    // Sent straight to the dispatcher target, the way the application's own activation events
    // arrive.
    auto send = [](EventKind kind) {
        EventRef event = nullptr;
        CreateEvent(nullptr, kEventClassApplication, kind, 0, kEventAttributeNone, &event);
        SendEventToEventTarget(event, GetEventDispatcherTarget());
        ReleaseEvent(event);
    };
    // Activating the application while the window is off does not show it.
    send(kEventAppActivated);
    EXPECT_FALSE(trl::ui->IsShown());
    Button(1);
    ASSERT_TRUE(trl::ui->IsShown());
    send(kEventAppDeactivated);
    RunFor(0.5); // the fade
    EXPECT_FALSE(trl::ui->IsShown());
    send(kEventAppActivated);
    EXPECT_TRUE(trl::ui->IsShown());
}

TEST_F(DrawingAdjustmentTest, TheSplashIsShownOnTheFirstStartOnly)
{
    trl::TerminateValueAdjustment();
    std::string bundle = TRELVO_IL_BUNDLE "/";
    // Clearing the preference makes the next start count as the first.
    CFPreferencesSetAppValue(CFSTR("BannerShown"), kCFBooleanFalse, CFSTR("com.karvesta.trelvo.ilplugin"));
    trl::InitValueAdjustment(bundle.data());
    ASSERT_NE(trl::uiSplash, nullptr);
    EXPECT_TRUE(trl::uiSplash->IsShown());
    // Showing the splash sets the preference, so the next start sees it and makes no splash.
    EXPECT_TRUE(CFPreferencesGetAppBooleanValue(CFSTR("BannerShown"), CFSTR("com.karvesta.trelvo.ilplugin"), nullptr));
    trl::TerminateValueAdjustment();
    trl::InitValueAdjustment(bundle.data());
    EXPECT_EQ(trl::uiSplash, nullptr);
}

TEST_F(DrawingAdjustmentTest, TheResourceSetUpTakesThePlugInsBundleAndSetsTheDebugThrowAction)
{
    trl::TerminateValueAdjustment();
    // Cleared first so the assertion below can only pass if initialisation set the action to 3.
    PPx::SetDebugThrowAction(0);
    std::string bundle = TRELVO_IL_BUNDLE "/";
    trl::InitValueAdjustment(bundle.data());
    EXPECT_EQ(PPx::GetDebugThrowAction(), 3);
    EXPECT_NE(trl::ui, nullptr);
}

TEST_F(DrawingAdjustmentTest, TheBundleFallsBackToThePlugInFolderBesideTheHost)
{
    const std::string host = "/x/Applications/Adobe Illustrator CS2/Adobe Illustrator CS2.app/Contents/MacOS/Adobe Illustrator CS2";
    // A non-empty given path is returned unchanged.
    EXPECT_EQ(trl::PluginBundlePath("/given/", host), "/given/");
    // An empty path is derived from the host executable's path: it goes up out of the application
    // bundle and appends the plug-in's folder and bundle name.
    EXPECT_EQ(trl::PluginBundlePath("", host), "/x/Applications/Adobe Illustrator CS2/Plug-ins/Trelvo/Trelvo IL 1.2.0.aip/");
    // No given path and a host path outside the expected layout give an empty string.
    EXPECT_EQ(trl::PluginBundlePath(nullptr, "/usr/bin/other"), "");

    // This test program is no drawing host: without a path there is no window, and button 1 does nothing.
    trl::TerminateValueAdjustment();
    // A one-byte buffer holding an empty string stands for no path at all.
    char empty[1] {};
    trl::InitValueAdjustment(empty);
    EXPECT_EQ(trl::ui, nullptr);
    Button(1);
    EXPECT_FALSE(vc.InValueAdjustment());
}

TEST_F(DrawingAdjustmentTest, MissingSuitesEndTheOperationWithTheirErrorAndReleaseTheOthers)
{
    host::AddArt({0, 10, 10, 0});
    host::SelectArt({0});
    host::SetSuiteMissing(kAIPathSuite, true);
    // The bounds write stops with the missing suite's error before touching the art.
    EXPECT_EQ(SelectedArt::Instance().SetArtBoundsValue(SelectedArt::kCentreX, 50), kSPSuiteNotFoundError);
    EXPECT_EQ(host::Art()[0].bounds.left, 0);
    host::SetSuiteMissing(kAIPathSuite, false);
    host::SetSuiteMissing(kAIMatchingArtSuite, true);
    EXPECT_EQ(SelectedArt::Instance().Set(), kSPSuiteNotFoundError);
    // A failed Set keeps the list it already held.
    EXPECT_EQ(SelectedArt::Instance().Count(), 1); // the previous selection stays
    host::SetSuiteMissing(kAIMatchingArtSuite, false);
    for (int i = 0; i < 3; ++i)
        SelectedArt::Instance().Set();
    // Each Set replaces the held list, so three calls leave only the current list's block
    // allocated.
    EXPECT_EQ(host::OutstandingMemoryBlocks(), 1);
}

}
