/*
 * Checks the plug-in's per-toolbar option table against a transcription of the host's bars, then
 * drives ValueControl, which holds one row of that table and reads and writes the active option's
 * value in an in-process host. The table tests need no host; ValueControlTest sets the suite
 * globals, selects the paintbrush and steps a fake clock in 10 ms ticks. A read starts with
 * ReadAttributeValue, which returns how many seconds to run, and its result is then taken from the
 * clipboard as text. WriteAttributeValue starts a write that reaches the host's options or brush
 * only after the loop runs, while steps change only the held value, except for the master
 * diameter, which reaches the brush at once.
 */
#include "BrushToolActivation.h"
#include "PSSuiteHolders.h"
#include "PSTools.h"
#include "PSUIBoss.h"
#include "ToolbarActivation.h"
#include "ValueControl.h"

#include "standin/events.h"
#include "standin/screen_refresh.h"
#include "standin/suitehost/host_windows.h"
#include "suitehost/testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

namespace host = standin::suitehost;

// One option as the table lists it: name, minimum, maximum, control, source, special.
struct Option {
    // The fields are compared in this order with the record's name, minimum, maximum,
    // controlIndex, source and special.
    std::string name;
    int minimum, maximum, control, source, special;
};
// kind is compared with the record's toolbarKind; options are in slot order.
struct Row {
    int kind;
    std::vector<Option> options;
};

// Transcribed row by row from the option list of the host's bars.
std::vector<Row> ExpectedTable()
{
    const Option master {"Master Diameter", 1, 2500, 1, 2, 1};
    const Option diameter {"Diameter", 1, 2500, 1, 2, 1};
    const Option hardness {"Hardness", 0, 100, 2, 2, 2};
    const Option spacing {"Spacing", 1, 1000, 3, 2, 3};
    const Option opacityBar1 {"Opacity", 1, 100, 1, 1, 0};
    const Option flowBar2 {"Flow", 1, 100, 2, 1, 0};
    // Kinds with no entry here, such as 6, 10 and 12, are skipped rather than left empty, so row 6
    // of the table holds kind 7.
    std::vector<Row> rows {
        {1, {master, hardness, opacityBar1, flowBar2}},
        {2, {master, hardness, opacityBar1, flowBar2}},
        {3, {master, hardness, opacityBar1, flowBar2}},
        {4, {master, hardness, opacityBar1, flowBar2}},
        {5, {master, hardness, opacityBar1, flowBar2}},
        {7, {master, hardness, opacityBar1, {"Area", 0, 500, 2, 1, 0}, {"Tolerance", 0, 100, 3, 1, 0}}},
        {8, {{"Feather", 0, 250, 1, 1, 0}}},
        {9, {{"Feather", 0, 250, 1, 1, 0}, {"Width", 1, 256, 2, 1, 0}, {"Edge Contrast", 1, 100, 3, 1, 0},
                {"Frequency", 0, 100, 4, 1, 0}}},
        {11, {opacityBar1, {"Tolerance", 0, 255, 2, 1, 0}}},
        {13, {diameter, hardness, spacing}},
        {14, {diameter, hardness, spacing}},
        {15, {diameter, hardness, spacing, {"Tolerance", 1, 100, 1, 1, 0}}},
        {16, {{"Pupil Size", 1, 100, 1, 1, 0}, {"Darken Amount", 0, 100, 2, 1, 0}}},
        {17, {{"Tolerance", 0, 255, 1, 1, 0}, {"Opacity", 1, 100, 2, 1, 0}}},
        {18, {master, hardness, opacityBar1}},
        {19, {diameter, hardness, spacing, {"Tolerance", 1, 100, 1, 1, 0}}},
        {20, {opacityBar1}},
        {21, {master, hardness, {"Strength", 1, 100, 1, 1, 0}}},
        {22, {master, hardness, {"Strength", 1, 100, 1, 1, 0}}},
        {23, {master, hardness, {"Strength", 1, 100, 1, 1, 0}}},
        {24, {master, hardness, {"Flow", 1, 100, 1, 1, 0}}},
        {25, {master, hardness, {"Exposure", 1, 100, 1, 1, 0}}},
        {26, {master, hardness, {"Exposure", 1, 100, 1, 1, 0}}},
        {27, {{"Feather", 0, 250, 1, 1, 0}}},
        {28, {{"Tolerance", 0, 255, 1, 1, 0}}},
        {29, {{" ", 0, 0, 0, 0, 0}}},
    };
    // The 26 listed rows are padded with 9 rows of kind 0 and no options up to 35, the table's
    // size asserted below.
    rows.resize(35, Row {0, {}});
    return rows;
}

TEST(PSToolsTable, EveryRowAsListed)
{
    const auto expected = ExpectedTable();
    ASSERT_EQ(std::size(trl::pstools), expected.size());
    for (std::size_t row = 0; row < expected.size(); ++row) {
        const trl::PSToolRecord& record = trl::pstools[row];
        // Rows are traced counting from 1.
        SCOPED_TRACE("row " + std::to_string(row + 1));
        EXPECT_EQ(record.toolbarKind, expected[row].kind);
        ASSERT_EQ(record.attributeCount, int(expected[row].options.size()));
        for (int slot = 0; slot < trl::kPSToolSlots; ++slot) {
            const trl::PSToolAttribute& got = record.attributes[slot];
            // Slots past attributeCount must be fully zero: a null name, and the OR of the six
            // numbers is 0 only when each of them is 0.
            if (slot >= record.attributeCount) {
                EXPECT_EQ(got.name, nullptr) << "slot " << slot;
                EXPECT_EQ(got.minimum | got.maximum | got.increment | got.controlIndex | got.source | got.special, 0);
                continue;
            }
            const Option& want = expected[row].options[slot];
            ASSERT_NE(got.name, nullptr);
            EXPECT_EQ(got.name, want.name);
            EXPECT_EQ(got.minimum, want.minimum) << want.name;
            EXPECT_EQ(got.maximum, want.maximum) << want.name;
            // Every listed option steps by 1 except the blank " " of kind 29, which has 0.
            EXPECT_EQ(got.increment, want.name == " " ? 0 : 1) << want.name;
            EXPECT_EQ(got.controlIndex, want.control) << want.name;
            EXPECT_EQ(got.source, want.source) << want.name;
            EXPECT_EQ(got.special, want.special) << want.name;
        }
    }
}

TEST(ValueControlTable, RowsRangesAndIndexes)
{
    // A fresh ValueControl sits on kind 29, whose one blank option has range 0 to 0, so every
    // value clamps to 0.
    trl::ValueControl vc;
    EXPECT_EQ(vc.GetToolbarID(), 29);
    EXPECT_EQ(vc.GetNumberOfAttributes(), 1);
    EXPECT_FALSE(vc.InValueAdjustment());
    EXPECT_FALSE(vc.AttributeValueWasChanged());
    // On the kind-29 row every value is 0.
    for (int value : {-5, 0, 7, 3000}) {
        vc.SetAttributeValue(value);
        EXPECT_EQ(vc.GetAttributeValue(), 0) << value;
    }
    EXPECT_EQ(vc.GetAttributeName(0), L" ");

    vc.setToolbarID(1);
    EXPECT_EQ(vc.GetNumberOfAttributes(), 4);
    EXPECT_EQ(vc.GetAttributeValue(), 1); // the first option's minimum
    EXPECT_EQ(vc.GetAttributeName(0), L"Master Diameter");
    EXPECT_EQ(vc.GetAttributeName(3), L"Flow");
    // Names outside 0 to count − 1 come back empty.
    EXPECT_EQ(vc.GetAttributeName(4), L"");
    EXPECT_EQ(vc.GetAttributeName(-1), L"");
    // Values clamp to the active option's range, here the master diameter's 1 to 2500: 3000 gives
    // 2500 and 0 gives 1.
    vc.SetAttributeValue(3000);
    EXPECT_EQ(vc.GetAttributeValue(), 2500);
    vc.SetAttributeValue(0);
    EXPECT_EQ(vc.GetAttributeValue(), 1);
    vc.SetActiveAttributeIndex(3);
    EXPECT_EQ(vc.GetActiveAttributeIndex(), 3);
    // An out-of-range active index is ignored, and the previous one, 3, stays.
    vc.SetActiveAttributeIndex(4);
    vc.SetActiveAttributeIndex(-1);
    EXPECT_EQ(vc.GetActiveAttributeIndex(), 3);
    // Without an argument the range is that of the active option, Flow, at index 3.
    EXPECT_EQ(vc.GetAttributeMaxValue(), 100);
    EXPECT_EQ(vc.GetAttributeMinValue(1), 0);
    EXPECT_EQ(vc.GetAttributeMaxValue(1), 100);
    // Indexes outside the row give 0 for both ends of the range.
    EXPECT_EQ(vc.GetAttributeMinValue(5), 0);
    EXPECT_EQ(vc.GetAttributeMaxValue(5), 0);
    EXPECT_EQ(vc.GetAttributeMaxValue(-1), 0);

    // Kinds 6, 10 and 12 have no row: the last, empty one, stored as kind 0.
    for (int kind : {6, 10, 12, 99}) {
        // Any kind with no row, 99 as well as the gaps, falls to a kind-0 row with no options,
        // where values clamp to 0.
        vc.setToolbarID(kind);
        EXPECT_EQ(vc.GetToolbarID(), 0) << kind;
        EXPECT_EQ(vc.GetNumberOfAttributes(), 0) << kind;
        EXPECT_EQ(vc.GetAttributeName(0), L"") << kind;
        vc.SetAttributeValue(5);
        EXPECT_EQ(vc.GetAttributeValue(), 0);
    }
}

// The forced update is off for the master diameter (source 2, special 1) and for the blank row
// (source 0). It is on for hardness and spacing (source 2, specials 2 and 3) and for Feather
// (source 1).
TEST(ValueControlTable, ForcedUpdateBySourceAndSpecial)
{
    trl::ValueControl vc;
    vc.setToolbarID(13);
    const bool expected[] {false, true, true}; // diameter by action; hardness, spacing through the panel
    for (int index = 0; index < 3; ++index) {
        vc.SetActiveAttributeIndex(index);
        EXPECT_EQ(vc.AttributeRequiresForcedUpdate(), expected[index]) << index;
    }
    vc.setToolbarID(8);
    EXPECT_TRUE(vc.AttributeRequiresForcedUpdate());
    vc.setToolbarID(29);
    EXPECT_FALSE(vc.AttributeRequiresForcedUpdate());
}

class ValueControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetUp installs the in-process editor's basic suite and plug-in reference in the globals
        // and selects the paintbrush, so SyncToolbarID finds row 1; the clipboard starts with text
        // that is not a number.
        sSPBasic = editor.Message().basic;
        gPlugInRef = editor.Message().self;
        ASSERT_TRUE(host::UserSelectsTool("paintbrushTool"));
        selectedToolClass = 'PbTl';
        boss.SetToolbarID();
        standin::pasteboard::FillClipboardWithText("user text");
    }
    void TearDown() override
    {
        // TearDown drops any timed call still queued on the boss, clears its wait and edited
        // flags, then releases the suites held during the test, so none of these carries into the
        // next test.
        boss.CancelTimedExec();
        boss.SetWaitForRefresh(false);
        boss.SetToolbarWasEdited(false);
        trl::ReleaseHeldSuites();
    }
    void RunFor(double seconds)
    {
        // Runs lround(seconds × 100) ticks, each draining events and then advancing the clock 10
        // ms: 0.6 gives 60 ticks and 0 gives none. The final drain handles what the last tick made
        // due.
        for (int step = 0; step < int(std::lround(seconds * 100)); ++step) {
            standin::events::RunUntilIdle();
            standin::Clock::Advance(0.01);
        }
        standin::events::RunUntilIdle();
    }
    int ReadValue()
    {
        // ReadAttributeValue's return is the time to run before the clipboard holds the value.
        // atoi turns text without a leading number into 0, and the copied string is the caller's
        // to release.
        RunFor(vc.ReadAttributeValue());
        CFStringRef text = vc.CopyClipboardData();
        const int value = std::atoi(standin::cf::ToUtf8(text).c_str());
        CFRelease(text);
        return value;
    }

    suitehost::testing::InProcessImageEditor editor;
    trl::PSUIBoss& boss = trl::PSUIBoss::Instance();
    trl::ValueControl vc;
};

TEST_F(ValueControlTest, OpacitySteppedIsWrittenIntoTheBarsFirstField)
{
    // SyncToolbarID answers true only when it changed the ID, so the second call, with the same
    // tool, gives false.
    EXPECT_TRUE(vc.SyncToolbarID());
    EXPECT_FALSE(vc.SyncToolbarID());
    ASSERT_EQ(vc.GetToolbarID(), 1);
    EXPECT_EQ(vc.GetNumberOfAttributes(), 4);
    // Index 2 is Opacity; its read asks for 0.6 s.
    vc.SetActiveAttributeIndex(2);
    EXPECT_EQ(vc.ReadAttributeValue(), 0.6);
    RunFor(0.6);
    CFStringRef text = vc.CopyClipboardData();
    vc.SetAttributeValue(std::atoi(standin::cf::ToUtf8(text).c_str()));
    CFRelease(text);
    EXPECT_EQ(vc.GetAttributeValue(), 100);
    // Two steps take 100 to 100 − 3 − 4 = 93 and set the changed flag, but nothing reaches the
    // host until the write.
    vc.IncrementAttributeValue(-3);
    vc.IncrementAttributeValue(-4);
    EXPECT_TRUE(vc.AttributeValueWasChanged());
    EXPECT_EQ(host::Options().at("paintbrushTool.opacity"), 100); // nothing written yet
    const auto actions = host::ActionLog().size();
    // Writing clears the changed flag at once; the bar's field holds 93 half a second later, with
    // no host action logged.
    vc.WriteAttributeValue();
    EXPECT_FALSE(vc.AttributeValueWasChanged());
    RunFor(0.5);
    EXPECT_EQ(host::Options().at("paintbrushTool.opacity"), 93);
    EXPECT_EQ(host::ActionLog().size(), actions); // no host action for a bar field
    EXPECT_EQ(ReadValue(), 93);
    // The flow is the bar's second field.
    vc.SetActiveAttributeIndex(3);
    vc.SetAttributeValue(42);
    vc.WriteAttributeValue();
    RunFor(0.5);
    EXPECT_EQ(host::Options().at("paintbrushTool.flow"), 42);
}

TEST_F(ValueControlTest, MasterDiameterChangesTheBrushAtOnceAndTheEndOnlyRedrawsThePreview)
{
    // The master diameter is read through the brush panel, not the bar.
    vc.SyncToolbarID();
    EXPECT_EQ(ReadValue(), 13); // read through the brush panel
    vc.SetAttributeValue(13);
    // Each step writes the brush directly: 13 + 5 = 18, then 18 + 3000 clamps to 2500.
    vc.IncrementAttributeValue(5);
    EXPECT_EQ(host::Brush().at("masterDiameter").value, 18);
    vc.IncrementAttributeValue(3000);
    EXPECT_EQ(vc.GetAttributeValue(), 2500);
    EXPECT_EQ(host::Brush().at("masterDiameter").value, 2500);
    const auto windowLog = host::WindowLog().size();
    // With the boss waiting for a refresh, the write leaves the boss idle and only waits for the
    // preview, which half a second clears without opening the panel.
    boss.SetWaitForRefresh(true);
    vc.WriteAttributeValue();
    EXPECT_FALSE(boss.IsPSUIBossBusy());
    EXPECT_TRUE(vc.WaitingForRefresh());
    RunFor(0.5);
    EXPECT_FALSE(vc.WaitingForRefresh()); // the bar's preview was redrawn
    EXPECT_EQ(host::WindowLog().size(), windowLog); // the panel never opened
    EXPECT_EQ(host::Brush().at("masterDiameter").value, 2500);
}

TEST_F(ValueControlTest, HardnessIsWrittenThroughThePanel)
{
    vc.SyncToolbarID();
    vc.SetActiveAttributeIndex(1);
    vc.SetAttributeValue(60);
    const auto actions = host::ActionLog().size();
    // A hardness step does nothing in the host; only the write does, through the panel, giving 60
    // + 1 = 61.
    vc.IncrementAttributeValue(1);
    EXPECT_EQ(host::ActionLog().size(), actions);
    vc.WriteAttributeValue();
    RunFor(0.5);
    EXPECT_EQ(host::Brush().at("hardness").value, 61);
}

TEST_F(ValueControlTest, ChangedInTheHostReportsAndClearsTheBarsEditedFlag)
{
    // The answer is true when either the boss's edited flag or the control's own flag is set.
    // Asking clears the boss's flag but leaves the control's own.
    EXPECT_FALSE(vc.AttributeValueWasChangedInPS());
    boss.SetToolbarWasEdited(true);
    EXPECT_TRUE(vc.AttributeValueWasChangedInPS());
    EXPECT_FALSE(boss.ToolbarWasEdited());
    EXPECT_FALSE(vc.AttributeValueWasChangedInPS());
    vc.SetAttributeValueWasChangedInPS(true);
    boss.SetToolbarWasEdited(true);
    EXPECT_TRUE(vc.AttributeValueWasChangedInPS());
    EXPECT_FALSE(boss.ToolbarWasEdited());
    EXPECT_TRUE(vc.AttributeValueWasChangedInPS()); // its own flag is the caller's to clear
    vc.SetInValueAdjustment(true);
    EXPECT_TRUE(vc.InValueAdjustment());
}

TEST_F(ValueControlTest, ReadingFinishesARunningWriteFirstAndNothingIsReadOnTheEmptyRow)
{
    vc.SyncToolbarID();
    // The user picks the next option at every step of a write: the written value still lands,
    // and the next option's own value is read afterwards.
    for (const double after : {0.0, 0.1, 0.2, 0.3}) {
        vc.SetActiveAttributeIndex(2);
        vc.SetAttributeValue(50 + int(after * 10));
        vc.WriteAttributeValue();
        RunFor(after);
        EXPECT_TRUE(boss.IsPSUIBossBusy()) << after;
        vc.SetActiveAttributeIndex(3);
        vc.IncrementAttributeValue(1);
        // The read finishes the running write first and drops the pending step, so opacity gets
        // the written value and the clipboard then holds the host's flow.
        EXPECT_EQ(vc.ReadAttributeValue(), 0.6);
        EXPECT_FALSE(vc.AttributeValueWasChanged());
        RunFor(0.6);
        EXPECT_EQ(host::Options().at("paintbrushTool.opacity"), 50 + int(after * 10)) << after;
        CFStringRef text = vc.CopyClipboardData();
        EXPECT_EQ(standin::cf::ToUtf8(text), std::to_string(host::Options().at("paintbrushTool.flow"))) << after;
        CFRelease(text);
    }
    // On the blank row a read asks for 0 s, and neither it nor a write makes the boss busy.
    vc.setToolbarID(29);
    EXPECT_EQ(vc.ReadAttributeValue(), 0);
    EXPECT_FALSE(boss.IsPSUIBossBusy());
    vc.WriteAttributeValue();
    EXPECT_FALSE(boss.IsPSUIBossBusy());
}

}
