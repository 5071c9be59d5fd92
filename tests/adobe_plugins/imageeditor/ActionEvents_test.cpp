/*
 * Tests the action-event helpers against an in-process image-editor host model. Each test checks
 * three things: what the helpers return, the selectedToolClass global they set, and the events the
 * host logs, whose descriptors are compared as the host's text rendering. Every test points the
 * plug-in's sSPBasic and gPlugInRef globals at the editor's message before calling anything. On
 * teardown the test releases the suites the plug-in holds between calls and checks that every
 * suite's acquisitions match its releases. The busy-action test relies on the event loop running
 * while an action plays, so a timer can start a second action mid-play.
 */
#include "BrushToolActivation.h"
#include "PSSuiteHolders.h"
#include "PhotoshopGetValues.h"
#include "ToolbarActivation.h"

#include "standin/events.h"
#include "suitehost/testing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace host = standin::suitehost;

class ActionEventsTest : public ::testing::Test {
protected:
    // The plug-in reaches the host only through these globals, so they must point at this test's
    // editor before any helper runs; selectedToolClass is a global that would otherwise carry the
    // previous test's tool.
    void SetUp() override
    {
        sSPBasic = editor.Message().basic;
        gPlugInRef = editor.Message().self;
        selectedToolClass = 0;
    }
    void TearDown() override
    {
        // Held suites are released before the counts are read; the plug-in keeps suites across
        // calls, so without this each held suite would show one acquisition too many.
        trl::ReleaseHeldSuites();
        for (const auto& [suite, count] : host::SuiteCounts())
            EXPECT_EQ(count.acquired, count.released) << suite;
    }
    const host::LoggedEvent& LastEvent()
    {
        // Returned when the log is empty, so a test that expects an event fails on its fields
        // instead of reading past the end of the log.
        static const host::LoggedEvent none {};
        return host::ActionLog().empty() ? none : host::ActionLog().back();
    }

    suitehost::testing::InProcessImageEditor editor;
};

TEST_F(ActionEventsTest, SelectingAToolPlaysSelectWithItsClass)
{
    // The tool name maps to the class 'ClTl'; the plug-in's global and the host's current tool
    // must agree, and exactly one 'slct' event with a class reference is logged.
    EXPECT_EQ(PlayeventSelectTool("cloneStampTool"), kSPNoError);
    EXPECT_EQ(selectedToolClass, DescriptorClassID('ClTl'));
    EXPECT_EQ(host::CurrentToolClass(), DescriptorClassID('ClTl'));
    ASSERT_EQ(host::ActionLog().size(), 1u);
    EXPECT_EQ(LastEvent().event, DescriptorEventID('slct'));
    EXPECT_EQ(LastEvent().descriptor, "{null=ref[class ClTl]}");
}

TEST_F(ActionEventsTest, UnknownToolAnswersTheHostsErrorAndKeepsTheClass)
{
    ASSERT_EQ(PlayeventSelectTool("eraserTool"), kSPNoError);
    ::testing::internal::CaptureStderr();
    // After 'eraserTool' was selected, an unknown name returns the host's kSPCantPlayError. The
    // code is printed to stderr as a long, and the earlier class 'ErTl' is kept in both places.
    EXPECT_EQ(PlayeventSelectTool("noSuchTool"), kSPCantPlayError);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("error while selecting tool: " + std::to_string(long(kSPCantPlayError)) + "\n"),
        std::string::npos) << err;
    EXPECT_EQ(selectedToolClass, DescriptorClassID('ErTl'));
    EXPECT_EQ(host::CurrentToolClass(), DescriptorClassID('ErTl'));
    // The failed play is still logged, with the host's error as its result.
    EXPECT_EQ(LastEvent().result, kSPCantPlayError);
}

TEST_F(ActionEventsTest, MasterDiameterSetsTheTargetBrushInPixels)
{
    EXPECT_EQ(PlayeventDynamicSetMasterDiameter(25), kSPNoError);
    EXPECT_EQ(host::Brush().at("masterDiameter").unit, DescriptorUnitID('#Pxl'));
    EXPECT_EQ(host::Brush().at("masterDiameter").value, 25);
    EXPECT_EQ(LastEvent().event, DescriptorEventID('setd'));
    EXPECT_EQ(LastEvent().descriptor, "{null=ref[enum Brsh Ordn Trgt]; T   =obj Brsh {masterDiameter=#Pxl 25}}");
    // The host clamps.
    EXPECT_EQ(PlayeventDynamicSetMasterDiameter(9000), kSPNoError);
    EXPECT_EQ(host::Brush().at("masterDiameter").value, 2500);
}

TEST_F(ActionEventsTest, OnePropertyInEachUnit)
{
    // One case per unit code, with fractional and negative values, so each unit is passed through
    // to the host unchanged.
    struct Case {
        const char* property;
        DescriptorUnitID unit;
        double value;
    } cases[] = {
        {"angle", '#Ang', -45}, {"distance", '#Rlt', 12.5}, {"density", '#Rsl', 300}, {"count", '#Nne', 3},
        {"hardness", '#Prc', 60}, {"masterDiameter", '#Pxl', 40}, {"width", '#Mlm', 2.5}, {"size", '#Pnt', 18},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlayeventDynamicSetProperty(c.property, c.unit, c.value), kSPNoError) << c.property;
        ASSERT_TRUE(host::Brush().count(c.property)) << c.property;
        EXPECT_EQ(host::Brush().at(c.property).unit, c.unit) << c.property;
        EXPECT_EQ(host::Brush().at(c.property).value, c.value) << c.property;
    }
    // A unit code outside the known set is rejected rather than passed on.
    EXPECT_NE(PlayeventDynamicSetProperty("hardness", '#Xyz', 1), kSPNoError);
}

TEST_F(ActionEventsTest, ActionPlayedBySetAndName)
{
    host::AddAction("Default Actions", "Vignette");
    EXPECT_EQ(PlayeventPlayAction("Default Actions", "Vignette"), 0);
    EXPECT_EQ(LastEvent().event, DescriptorEventID('Ply '));
    EXPECT_EQ(LastEvent().descriptor, "{null=ref[name Actn \"Vignette\", name ASet \"Default Actions\"]}");
    EXPECT_EQ(LastEvent().result, kSPNoError);
    EXPECT_TRUE(host::Alerts().empty());
}

TEST_F(ActionEventsTest, SecondActionWhileOnePlaysAnswersBusy)
{
    // 'Slow' plays for 2.0 on the host, so the one-shot 0.5 timer fires while it is still playing.
    host::AddAction("Set", "Slow", 2.0);
    host::AddAction("Set", "Quick");
    struct Nested {
        int result = -1;
    } nested;
    EventLoopTimerRef timer = nullptr;
    ASSERT_EQ(InstallEventLoopTimer(GetCurrentEventLoop(), 0.5, 0,
                  [](EventLoopTimerRef, void* data) { static_cast<Nested*>(data)->result = PlayeventPlayAction("Set", "Quick"); },
                  &nested, &timer),
        noErr);
    EXPECT_EQ(PlayeventPlayAction("Set", "Slow"), 0);
    RemoveEventLoopTimer(timer);
    // 1 is the busy answer; the log holds only 'Slow', so 'Quick' never reached the host.
    EXPECT_EQ(nested.result, 1);
    ASSERT_EQ(host::ActionLog().size(), 1u);
    EXPECT_NE(LastEvent().descriptor.find("\"Slow\""), std::string::npos);
    // Once it has finished, the next one plays.
    EXPECT_EQ(PlayeventPlayAction("Set", "Quick"), 0);
}

TEST_F(ActionEventsTest, FailingActionAnswersFourWithTheAlert)
{
    // The fourth argument makes the action fail. The failure returns 4 and raises one alert that
    // names the action; a missing action also returns 4 and adds a second alert.
    host::AddAction("Set", "Broken", 0, true);
    EXPECT_EQ(PlayeventPlayAction("Set", "Broken"), 4);
    ASSERT_EQ(host::Alerts().size(), 1u);
    EXPECT_EQ(host::Alerts()[0], "Could not complete the action\n\"Broken\"");
    EXPECT_EQ(PlayeventPlayAction("Set", "Missing"), 4);
    EXPECT_EQ(host::Alerts().size(), 2u);

    // Without the ADM basic suite the failure still returns 4, but no alert is added.
    host::SetSuiteMissing(kADMBasicSuite, true);
    EXPECT_EQ(PlayeventPlayAction("Set", "Broken"), 4);
    EXPECT_EQ(host::Alerts().size(), 2u);
}

TEST_F(ActionEventsTest, MissingActionSuitesAreErrorsNotSuccess)
{
    // Without the action control suite every entry point fails, selectedToolClass stays 0 and
    // nothing is logged. Stderr is captured because the tool path prints its error there.
    host::SetSuiteMissing(kPSActionControlSuite, true);
    ::testing::internal::CaptureStderr();
    EXPECT_NE(PlayeventSelectTool("blurTool"), kSPNoError);
    ::testing::internal::GetCapturedStderr();
    EXPECT_NE(PlayeventDynamicSetMasterDiameter(10), kSPNoError);
    EXPECT_EQ(PlayeventPlayAction("Set", "Any"), 4);
    EXPECT_EQ(selectedToolClass, 0u);
    EXPECT_TRUE(host::ActionLog().empty());
}

TEST_F(ActionEventsTest, SuitesHeldUntilReleasedOnce)
{
    PlayeventSelectTool("blurTool");
    PlayeventDynamicSetMasterDiameter(10);
    // Suite counts are keyed by suite name plus " v" and the version.
    const auto key = std::string(kPSActionControlSuite) + " v1";
    EXPECT_EQ(host::SuiteCounts().at(key).acquired, 1);
    EXPECT_EQ(host::SuiteCounts().at(key).released, 0);
    // Two calls acquired the suite once; a single release balances it.
    trl::ReleaseHeldSuites();
    EXPECT_EQ(host::SuiteCounts().at(key).released, 1);
}

TEST(PreviousValue, IsFixed)
{
    // The value is 10 whatever the class, key and unit, even all zero.
    EXPECT_EQ(qvx::GetPreviousValueFromPS('BrTl', 'Opct', '#Prc'), 10);
    EXPECT_EQ(qvx::GetPreviousValueFromPS(0, 0, 0), 10);
}

}
