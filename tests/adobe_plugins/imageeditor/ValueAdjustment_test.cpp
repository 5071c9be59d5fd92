// The value adjustment against the image editor's model in this process, with the plug-in's
// bundle as the build lays it out. The bridge and the device helper run in
// value_adjustment_device_test.
#include "value_adjustment_fixture.h"

#include "FBMonitorImpl.h"
#include "TrelvoEventMarker.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using namespace value_adjustment_test;

// On the first start only the image editor's bundle has been set and the window titled "psplugin"
// is hidden. Button 1 shows it in kWait, and one second of the run loop brings it to kZephrinNav
// with the first row's four options and the master diameter, 13, in a slider of 1 to 2500.
TEST_F(ValueAdjustment, ButtonOneShowsTheWindowWithTheOptionReadFromTheHost)
{
    EXPECT_EQ(gBundlesSet, std::vector<std::string> {IMAGEEDITOR_BUNDLE});
    CFStringRef name = nullptr;
    // CopyWindowTitleAsCFString hands back a copy the caller owns, which the CFRelease below
    // balances.
    CopyWindowTitleAsCFString(Window().GetWindow(), &name);
    EXPECT_EQ(standin::cf::ToUtf8(name), "psplugin");
    CFRelease(name);
    EXPECT_FALSE(Window().IsShown());

    Button(1);
    EXPECT_TRUE(trl::gNavigationState.staticAdjustment);
    EXPECT_TRUE(Window().IsShown());
    EXPECT_EQ(Window().GetDisplayState(true), Hudlet::kWait);
    RunFor(1.0);
    EXPECT_EQ(Window().GetDisplayState(true), Hudlet::kZephrinNav);
    EXPECT_EQ(MenuTitles(), (std::vector<std::string> {"Master Diameter", "Hardness", "Opacity", "Flow"}));
    EXPECT_EQ(Window().GetValue(), 13);
    EXPECT_EQ(Slider(GetControl32BitValue), 13);
    EXPECT_EQ(Slider(GetControl32BitMinimum), 1);
    EXPECT_EQ(Slider(GetControl32BitMaximum), 2500);
    // Choose counts from 1: 3 picks the third title, "Opacity", and the slider's maximum follows
    // that option's range, 100.
    Choose(3);
    EXPECT_EQ(Window().GetValue(), 100);
    EXPECT_EQ(Slider(GetControl32BitMaximum), 100);

    // Clearing the drawn texts first leaves only what the snapshot draws for the label scan below.
    standin::toolkit::ClearTextsDrawn();
    const auto snapshot = env.root() / "ImageEditor-Levercast.png";
    ASSERT_TRUE(standin::toolkit::SnapshotWindow(Window().GetWindow(), snapshot.c_str()));
    // The snapshot is copied out only when TRELVO_STANDIN_SNAPSHOTS is set; overwrite_existing
    // lets a later run replace an earlier file.
    if (const char* folder = std::getenv("TRELVO_STANDIN_SNAPSHOTS"))
        std::filesystem::copy_file(snapshot, std::filesystem::path(folder) / "ImageEditor-Levercast.png",
            std::filesystem::copy_options::overwrite_existing);
    bool labelDrawn = false;
    // Any drawn text that contains "Opacity" as a substring counts as the label.
    for (const auto& text : standin::toolkit::TextsDrawn())
        labelDrawn = labelDrawn || text.text.find(u"Opacity") != std::u16string::npos;
    EXPECT_TRUE(labelDrawn);
}

TEST_F(ValueAdjustment, RingStepsMoveByTheStepTimesTheAmountsSizeTheDiameterAtOnce)
{
    SwitchOn();
    // Each case starts from the value the previous one left, beginning at 13: 13 − 3 = 10, 10 + 3
    // = 13, 13 + 1 = 14, then 14 − 20 = −6 clamps to the minimum 1, and a further −1 stays at 1.
    struct Case {
        SInt16 increment;
        SInt32 amount;
        double diameter;
    };
    // Code 11 value 3 arrives as 'minc' -1, 'mscl' -3: down by 3.
    const Case cases[] {{-1, 3, 10}, {1, 3, 13}, {1, 1, 14}, {-1, 20, 1}, {-1, 1, 1}};
    for (const Case& c : cases) {
        Step(c.increment, c.amount);
        EXPECT_EQ(Diameter(), c.diameter) << c.increment << " x " << c.amount;
        // The window shows the diameter as a whole number.
        EXPECT_EQ(Window().GetValue(), SInt32(c.diameter));
    }
    // Unlike the opacity steps below, diameter steps leave no timer armed.
    EXPECT_EQ(trl::ArmedTimerCount(), 0u) << "the diameter is never written through the bar";
}

TEST_F(ValueAdjustment, ThreeQuickStepsOnOpacityArmThreeTimersAndWriteOnceASecondAfterTheLast)
{
    SwitchOn();
    Choose(3);
    const std::size_t commits = Commits("opacity").size();
    // Steps at 0, 0.3 and 0.6 s, with the loop ending at 0.9 s, arm one timer each, falling due a
    // second after its step, at 1.0, 1.3 and 1.6 s.
    for (int i = 0; i < 3; ++i) {
        Step(-1, 3);
        RunFor(0.3);
    }
    EXPECT_EQ(trl::ArmedTimerCount(), 3u);
    EXPECT_EQ(trl::gValueAdjState.pendingWrites, 3);
    // At 1.5 s the timers due at 1.0 and 1.3 s have fired without writing, and the host still
    // holds 100.
    RunFor(0.6);
    EXPECT_EQ(trl::ArmedTimerCount(), 1u) << "the first two have run without writing";
    EXPECT_EQ(trl::gValueAdjState.pendingWrites, 1);
    EXPECT_EQ(Opacity(), 100);
    // At 1.7 s the last timer has fired and no write is pending; the next second lets the single
    // write of 100 − 3 × 3 = 91 reach the host, adding exactly one commit.
    RunFor(0.2);
    EXPECT_EQ(trl::gValueAdjState.pendingWrites, 0);
    RunFor(1.0);
    EXPECT_EQ(Opacity(), 91);
    EXPECT_EQ(Commits("opacity").size(), commits + 1);
    EXPECT_EQ(trl::ArmedTimerCount(), 0u);
}

TEST_F(ValueAdjustment, TheHandLeavingWritesOneSecondLater)
{
    SwitchOn();
    Choose(3);
    // The two steps total −5. After the hand leaves at 0.5 s one write is pending and none by 1.1
    // s, and the host then holds 100 − 1 − 4 = 95 with no timer left.
    Step(-1, 1);
    Step(-1, 4);
    RunFor(0.5);
    HandLeaves();
    EXPECT_EQ(trl::gValueAdjState.pendingWrites, 1);
    RunFor(0.6);
    EXPECT_EQ(trl::gValueAdjState.pendingWrites, 0) << "the first step's timer wrote";
    RunFor(1.5);
    EXPECT_EQ(Opacity(), 95);
    EXPECT_EQ(trl::ArmedTimerCount(), 0u);
}

TEST_F(ValueAdjustment, AStepWhileANewlyChosenOptionIsReadIsIgnored)
{
    SwitchOn();
    // SetAttribute starts a read of Flow and raises gRefreshing. A step during that read arms no
    // write, and once the read ends the value is the host's 100 with the changed flag clear.
    ASSERT_TRUE(Window().SetAttribute(4)); // Flow
    EXPECT_TRUE(trl::gRefreshing);
    Step(-1, 5);
    EXPECT_EQ(trl::gValueAdjState.pendingWrites, 0);
    RunFor(1.0);
    EXPECT_EQ(Window().GetValue(), 100);
    EXPECT_EQ(trl::vc.GetAttributeValue(), 100);
    EXPECT_FALSE(trl::vc.AttributeValueWasChanged());
}

TEST_F(ValueAdjustment, SwitchingToolsWhileOnReloadsTheListAndSelectsTheFirstOption)
{
    SwitchOn();
    Choose(3);
    ASSERT_TRUE(host::UserSelectsTool("marqueeRectTool"));
    // The tool class is set before SetToolbarID, the same order ValueControlTest's SetUp uses, so
    // the boss moves off toolbar 1 as asserted below.
    selectedToolClass = host::CurrentToolClass();
    boss.SetToolbarID();
    RunFor(1.0);
    ASSERT_NE(boss.GetToolbarID(), 1);
    EXPECT_EQ(trl::vc.GetToolbarID(), boss.GetToolbarID());
    // A separate ValueControl set to the new ID supplies the expected list, apart from the
    // instance the window uses.
    trl::ValueControl row;
    row.setToolbarID(boss.GetToolbarID());
    ASSERT_GT(row.GetNumberOfAttributes(), 0);
    const std::wstring first = row.GetAttributeName(0);
    // The wide name is narrowed one character at a time, which matches the menu's titles for plain
    // ASCII names.
    const std::string firstName(first.begin(), first.end());
    EXPECT_EQ(MenuTitles().front(), firstName);
    EXPECT_EQ(MenuTitles().size(), std::size_t(row.GetNumberOfAttributes()));
    // CurrentAttribute counts from 1 and GetActiveAttributeIndex from 0, so both name the first
    // option.
    EXPECT_EQ(Window().CurrentAttribute(), 1);
    EXPECT_EQ(trl::vc.GetActiveAttributeIndex(), 0);
    EXPECT_EQ(Slider(GetControl32BitMaximum), row.GetAttributeMaxValue(0));
    EXPECT_EQ(Window().GetDisplayState(true), Hudlet::kZephrinNav);
    // While off, a tool change leaves the window alone.
    Button(1);
    // After button 1 has switched off, choosing the paintbrush leaves the marquee tool's titles in
    // the menu.
    ASSERT_TRUE(host::UserSelectsTool("paintbrushTool"));
    selectedToolClass = 'PbTl';
    boss.SetToolbarID();
    EXPECT_EQ(MenuTitles().front(), firstName);
}

TEST_F(ValueAdjustment, ButtonOneButtonTwoOrTheCloseBoxSwitchOffAndWriteAPendingValue)
{
    const std::vector<std::string> ways {"button 1", "button 2", "close box"};
    // Opacity carries over between rounds, so each way expects 2 less than the last: 98, 96, then
    // 94.
    int expected = 100;
    for (const std::string& way : ways) {
        SwitchOn();
        Choose(3);
        Step(-1, 2);
        expected -= 2;
        if (way == "button 1")
            Button(1);
        else if (way == "button 2")
            Button(2);
        else
            ClickCloseBox();
        RunFor(0.5);
        EXPECT_FALSE(trl::vc.InValueAdjustment()) << way;
        EXPECT_FALSE(trl::gNavigationState.staticAdjustment) << way;
        EXPECT_FALSE(Window().IsShown()) << way;
        // At 0.5 s a step's one-second timer has not yet fired, so the value must have been
        // written by the switching off itself.
        EXPECT_EQ(Opacity(), expected) << way << ": written before the second had passed";
        RunFor(1.5);
        EXPECT_EQ(Opacity(), expected) << way;
    }
}

TEST_F(ValueAdjustment, TheWindowFollowsTheHostsActivationWhileOn)
{
    // Before SwitchOn the activation changes show nothing. Once it is on, deactivation hides the
    // window and activation shows it again in kZephrinNav.
    Front(false);
    Front(true);
    EXPECT_FALSE(Window().IsShown()) << "off: activation shows nothing";
    SwitchOn();
    Front(false);
    EXPECT_FALSE(Window().IsShown());
    Front(true);
    EXPECT_TRUE(Window().IsShown());
    EXPECT_EQ(Window().GetDisplayState(true), Hudlet::kZephrinNav);
}

TEST_F(ValueAdjustment, UnmarkedClicksAndKeysAreSwallowedWhileAWriteIsPending)
{
    // Each event is built as a user event; marking it with MarkTrelvoEvent is what lets the
    // handler pass it on below.
    auto make = [](EventClass cls, EventKind kind, bool marked) {
        EventRef event = nullptr;
        CreateEvent(nullptr, cls, kind, 0, kEventAttributeUserEvent, &event);
        if (marked)
            trl::MarkTrelvoEvent(event);
        return event;
    };
    struct Case {
        EventClass cls;
        EventKind kind;
        bool marked;
        SInt16 pending;
        OSStatus result;
    };
    // While any write is pending, one or two alike, unmarked clicks and keys return noErr and are
    // swallowed. A marked event, or any event with nothing pending, gets eventNotHandledErr and
    // goes on to the other handlers.
    const Case cases[] {{kEventClassMouse, kEventMouseDown, false, 1, noErr},
        {kEventClassKeyboard, kEventRawKeyDown, false, 2, noErr},
        {kEventClassMouse, kEventMouseDown, true, 1, eventNotHandledErr},
        {kEventClassKeyboard, kEventRawKeyDown, true, 1, eventNotHandledErr},
        {kEventClassMouse, kEventMouseDown, false, 0, eventNotHandledErr},
        {kEventClassKeyboard, kEventRawKeyDown, false, 0, eventNotHandledErr}};
    for (const Case& c : cases) {
        // The pending count is set directly instead of by steps, so no timer is involved.
        trl::gValueAdjState.pendingWrites = c.pending;
        EventRef event = make(c.cls, c.kind, c.marked);
        EXPECT_EQ(trl::ApplicationEventHandler(nullptr, event, nullptr), c.result)
            << c.kind << " marked " << c.marked << " pending " << c.pending;
        ReleaseEvent(event);
    }
    // Reset to 0 so no pending write is left for the fixture's teardown.
    trl::gValueAdjState.pendingWrites = 0;
}

TEST_F(ValueAdjustment, TheSplashShowsOnTheFirstStartOnly)
{
    // The fixture's start counts as the first start: the splash is up at 150, 150 and the
    // preference file already records BannerShown.
    ASSERT_TRUE(trl::uiSplash);
    EXPECT_TRUE(trl::uiSplash->IsShown());
    Rect bounds {};
    GetWindowBounds(trl::uiSplash->GetWindow(), kWindowStructureRgn, &bounds);
    EXPECT_EQ(bounds.left, 150);
    EXPECT_EQ(bounds.top, 150);
    const auto prefs = env.home() / "Library/Preferences/com.karvesta.trelvo.psplugin.plist";
    std::ifstream file(prefs);
    // The file is read whole through stream iterators; the extra parentheses keep the declaration
    // from parsing as a function.
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("BannerShown"), std::string::npos) << text;

    // After termination and a fresh start the splash stays gone, since the preference written
    // above marks the banner as shown.
    trl::TerminateValueAdjustment();
    EXPECT_FALSE(trl::uiSplash);
    Start();
    EXPECT_FALSE(trl::uiSplash);
}

TEST_F(ValueAdjustment, AReadWithoutANumberWritesNothingUntilALaterReadSucceeds)
{
    SwitchOn();
    Choose(3);
    // The host's copy leaves no plain text: the read answers "Copy error".
    const std::size_t lines = host::WindowLog().size();
    ASSERT_TRUE(Window().SetAttribute(4));
    // A copy has been sent once the window log has grown and its last line begins with "copy ";
    // the loop polls in 10 ms steps for at most a second.
    auto copied = [lines] { return host::WindowLog().size() > lines && host::WindowLog().back().rfind("copy ", 0) == 0; };
    for (int i = 0; i < 100 && !copied(); ++i)
        RunFor(0.01);
    ASSERT_TRUE(copied());
    // With only PNG data on the clipboard the read finds no number. It ends refreshing and sets
    // readFailed, and the window stays in kWait.
    standin::pasteboard::FillClipboard({{"public.png", {1, 2, 3}}});
    RunFor(1.0);
    EXPECT_FALSE(trl::gRefreshing);
    EXPECT_TRUE(trl::gValueAdjState.readFailed);
    EXPECT_EQ(Window().GetDisplayState(true), Hudlet::kWait);
    const auto actions = host::ActionLog().size();
    const auto log = host::WindowLog().size();
    // While readFailed holds, nothing is sent for a step, the window's own value or the hand
    // leaving: the action and window logs keep their sizes and flow stays 100.
    Step(-1, 5);
    Window().SetValue(40);
    EXPECT_EQ(Window().GetValue(), 100) << "the window's value is refused";
    HandLeaves();
    RunFor(2.0);
    EXPECT_EQ(host::ActionLog().size(), actions);
    EXPECT_EQ(host::WindowLog().size(), log);
    EXPECT_EQ(host::Options().at("paintbrushTool.flow"), 100);

    // The next choice reads again, and steps reach the host.
    Choose(3);
    // The new choice clears readFailed and reads again, so the step that follows reaches the host:
    // 100 − 5 = 95.
    EXPECT_FALSE(trl::gValueAdjState.readFailed);
    EXPECT_EQ(Window().GetDisplayState(true), Hudlet::kZephrinNav);
    Step(-1, 5);
    RunFor(2.0);
    EXPECT_EQ(Opacity(), 95);
}

TEST_F(ValueAdjustment, TheValueIsReadAgainWhenTheHostChangedIt)
{
    SwitchOn();
    Choose(3);
    // Typed into the bar's field, as the user would (the click sets the edited flag).
    boss.SetUpanValue(1, "70");
    RunFor(1.0);
    ASSERT_EQ(Opacity(), 70);
    // With the bar's edited flag clear, UpdateFeedbackUI starts no read.
    trl::UpdateFeedbackUI();
    EXPECT_FALSE(trl::gRefreshing) << "the bar was not edited";
    // The edited flag plus a hand-on proximity event starts a read, which picks up the host's 70.
    boss.SetToolbarWasEdited(true);
    Post(kEventZephrinProximity, {{kEventParamZephrinHandOn, 1}});
    EXPECT_TRUE(trl::gRefreshing);
    RunFor(1.0);
    EXPECT_EQ(Window().GetValue(), 70);
}

TEST_F(ValueAdjustment, TearDownWithAWriteBackPendingLeavesNothingToRun)
{
    SwitchOn();
    Choose(3);
    Step(-1, 5);
    // The step's timer and the read under way give two armed timers. Termination disarms both and
    // drops ui, so the step's −5 never reaches the host.
    ASSERT_TRUE(Window().SetAttribute(4)); // and a read under way
    EXPECT_EQ(trl::ArmedTimerCount(), 2u);
    trl::TerminateValueAdjustment();
    EXPECT_EQ(trl::ArmedTimerCount(), 0u);
    EXPECT_FALSE(trl::ui);
    RunFor(3.0);
    EXPECT_EQ(Opacity(), 100);
    // Device input after shut-down reaches nothing.
    Step(-1, 5);
    Button(1);
    EXPECT_FALSE(trl::vc.InValueAdjustment());
    // Starting again ends the test in the started state the fixture began with.
    Start();
}

}
