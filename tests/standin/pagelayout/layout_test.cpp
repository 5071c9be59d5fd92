/*
 * Tests the layout model's command history and the selection suites that act on it. Each test
 * starts from a freshly reset model holding one document, a 1000-unit spread with an identity
 * matrix, and one item translated to (100, 100). Commands made through the transform and selection
 * suites change the model, and the Layout calls read those changes back. Model::Reset runs in both
 * SetUp and TearDown so that global state cannot leak between tests.
 */
#include "standin/pagelayout.h"
#include "standin/pagelayout/layout.h"
#include "standin/pagelayout/model.h"

#include "testsupport/temp_environment.h"

#include <gtest/gtest.h>

namespace {

using namespace standin::pagelayout;

class LayoutModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        Model::Reset();
        doc = Model::NewDocument();
        spread = Layout::AddSpread(doc, { 0, 0, 1000, 1000 }, { 1, 0, 0, 1, 0, 0 });
        ItemSpec spec;
        spec.translation = { 100, 100 };
        item = Layout::AddItem(doc, spread, spec);
    }
    void TearDown() override { Model::Reset(); }

    UIDList List() const
    {
        // The list uses the front layout's database, which is the database of the document SetUp
        // made, so the item's UID resolves there.
        InterfacePtr<ILayoutControlData> front(Utils<ILayoutUIUtils>()->QueryFrontLayoutData());
        UIDList list(front->GetDataBase());
        list.Append(item);
        return list;
    }
    // Returns the item's x translation, which each move shifts and which starts at 100.
    PMReal X() const { return Layout::Item(doc, item)->translation.x; }

    trelvo::test::TempEnvironment env;
    int32 doc = 0;
    UID spread = kInvalidUID;
    UID item = kInvalidUID;
};

TEST_F(LayoutModel, CommandsRecordTheirSequenceAndModeAndUndoByWholeSequences)
{
    Utils<ITransformUtils> transform;
    // This move runs outside any open sequence, so it is recorded with sequence 0.
    ASSERT_EQ(transform->Move(List(), { 10, 0 }, false), kSuccess); // a sequence of its own
    ICommandSequence* sequence = CmdUtils::BeginCommandSequence();
    sequence->SetMode(4);
    const int32 outer = sequence->GetID();
    // The three moves add 10, then 5, then 1, so X goes 100 → 110 → 115 → 116.
    ASSERT_EQ(transform->Move(List(), { 5, 0 }, false), kSuccess);
    {
        // SequenceContext opens a nested sequence for its scope and closes it when inner goes. Its
        // command gets its own sequence id and mode 2.
        CmdUtils::SequenceContext inner;
        inner.Get()->SetMode(2);
        ASSERT_EQ(transform->Move(List(), { 1, 0 }, false), kSuccess);
    }
    ASSERT_EQ(CmdUtils::EndCommandSequence(sequence), kSuccess);
    EXPECT_DOUBLE_EQ(X(), 116);

    const auto commands = Layout::Commands();
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].sequence, 0);
    EXPECT_EQ(commands[1].sequence, outer);
    EXPECT_EQ(commands[1].mode, 4);
    EXPECT_EQ(commands[2].mode, 2);
    EXPECT_NE(commands[2].sequence, commands[1].sequence);
    EXPECT_EQ(commands[0].name, "move");

    // Undo works on whole outer sequences. The 5 and the nested 1 go back together (116 → 110),
    // then the lone 10 (110 → 100), and a third undo finds nothing left.
    ASSERT_TRUE(Layout::Undo()); // the outer sequence, nested one included
    EXPECT_DOUBLE_EQ(X(), 110);
    ASSERT_TRUE(Layout::Undo());
    EXPECT_DOUBLE_EQ(X(), 100);
    EXPECT_FALSE(Layout::Undo());
    // Redo replays the same units in the opposite order: 100 → 110 → 116.
    ASSERT_TRUE(Layout::Redo());
    EXPECT_DOUBLE_EQ(X(), 110);
    ASSERT_TRUE(Layout::Redo());
    EXPECT_DOUBLE_EQ(X(), 116);
    EXPECT_FALSE(Layout::Redo());
}

TEST_F(LayoutModel, ARefusedKindAnswersItsCodeAndChangesNothing)
{
    // While moves are refused with 42, a move returns 42 and leaves X unchanged. The command is
    // still logged with that status, but there is nothing to undo. Setting kSuccess lifts the
    // refusal.
    Layout::RefuseCommands(CommandKind::Move, 42);
    EXPECT_EQ(Layout::Move(doc, { item }, { 10, 0 }), 42);
    EXPECT_DOUBLE_EQ(X(), 100);
    EXPECT_EQ(Layout::Commands().back().status, 42);
    EXPECT_FALSE(Layout::Undo());
    Layout::RefuseCommands(CommandKind::Move, kSuccess);
    EXPECT_EQ(Layout::Move(doc, { item }, { 10, 0 }), kSuccess);
    EXPECT_DOUBLE_EQ(X(), 110);
}

TEST_F(LayoutModel, FramesKeepScalingInTheirPathPlacedContentKeepsItsFactor)
{
    ItemSpec placedSpec;
    placedSpec.kind = ItemKind::PlacedContent;
    placedSpec.xScale = 1.5;
    const UID placed = Layout::AddItem(doc, spread, placedSpec);
    ItemSpec frameSpec;
    // A frame's factor of 1.5 is folded into its path, so its xScale reads 1 and its width is 150.
    // Placed content keeps 1.5 as its factor.
    frameSpec.xScale = 1.5;
    const UID frame = Layout::AddItem(doc, spread, frameSpec);
    EXPECT_DOUBLE_EQ(Layout::Item(doc, placed)->xScale, 1.5);
    EXPECT_DOUBLE_EQ(Layout::Item(doc, frame)->xScale, 1.0);
    EXPECT_DOUBLE_EQ(Layout::Item(doc, frame)->bounds.Width(), 150);

    Layout::SelectItems(doc, 1, { frame, placed });
    Utils<ISelectionUtils> selection;
    InterfacePtr<ITransformSuite> suite(selection->QuerySuite<ITransformSuite>());
    // Scaling to 2 about the origin doubles the frame's path from 150 to 300 while its xScale
    // stays 1. The placed content's factor becomes 2, with width 100 × 2 = 200.
    ASSERT_EQ(suite->ScaleTo({ 0, 0 }, 2, 1), kSuccess);
    EXPECT_DOUBLE_EQ(Layout::Item(doc, frame)->xScale, 1.0);
    EXPECT_DOUBLE_EQ(Layout::Item(doc, frame)->bounds.Width(), 300);
    EXPECT_DOUBLE_EQ(Layout::Item(doc, placed)->xScale, 2.0);
    EXPECT_DOUBLE_EQ(Layout::Item(doc, placed)->bounds.Width(), 200);
}

TEST_F(LayoutModel, SelectionSuitesFollowTheFrontWindow)
{
    Utils<ISelectionUtils> selection;
    InterfacePtr<ISelectionManager> manager(selection->QueryActiveSelection());
    ASSERT_TRUE(manager);
    // The active selection belongs to the front window. A window added after the selection comes
    // to the front with nothing selected, and selecting the unknown UID 9999 fails.
    EXPECT_FALSE(manager->SelectionExists(ClassID(), ISelectionManager::kAnySelection));
    ASSERT_TRUE(Layout::SelectItems(doc, 1, { item }));
    EXPECT_TRUE(manager->SelectionExists(ClassID(), ISelectionManager::kAnySelection));
    Model::AddWindow(doc); // the new window is in front, with nothing selected
    EXPECT_FALSE(manager->SelectionExists(ClassID(), ISelectionManager::kAnySelection));
    EXPECT_FALSE(Layout::SelectItems(doc, 1, { 9999 }));
    Model::CloseDocument(doc);
    // Once the document is closed, no active selection manager is left at all.
    EXPECT_EQ(InterfacePtr<ISelectionManager>(selection->QueryActiveSelection()).get(), nullptr);
}

TEST_F(LayoutModel, TheTextAttributeSuiteReadsOnlyUniformValues)
{
    const UID story = Layout::AddStory(doc, 50, 10);
    // Characters 20..50 get point size 9, while the rest keep the 12 that the read from 0..20
    // returns.
    ASSERT_TRUE(Layout::SetTextAttribute(doc, story, 20, 50, kPointSizeAttr, 9));
    Utils<ISelectionUtils> selection;
    InterfacePtr<ITextAttributeSuite> suite(selection->QuerySuite<ITextAttributeSuite>());
    EXPECT_FALSE(suite->CanApplyAttributes()); // nothing selected
    PMReal value = 0;
    ASSERT_TRUE(Layout::SelectText(doc, 1, story, 0, 20));
    EXPECT_TRUE(suite->GetRealNumberAttribute(ClassID(kPointSizeAttr), value));
    EXPECT_DOUBLE_EQ(value, 12);
    // An attribute the suite does not know reads as false.
    EXPECT_FALSE(suite->GetRealNumberAttribute(ClassID(0x1234), value));
    ASSERT_TRUE(Layout::SelectText(doc, 1, story, 15, 25));
    // Characters 15..25 span both 12 and 9, so there is no uniform value to return.
    EXPECT_FALSE(suite->GetRealNumberAttribute(ClassID(kPointSizeAttr), value)); // mixed
    EXPECT_EQ(suite->ApplyRealNumberAttribute(ClassID(kTrackingAttr), 0.05), kSuccess);
    const auto runs = Layout::TextRuns(doc, story);
    // Applying tracking to 15..25 splits the runs at 15 and 25, leaving four runs: 0–15, 15–20,
    // 20–25 and 25 onwards. Index 2 of a run's values holds the tracking.
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[1].start, 15);
    EXPECT_DOUBLE_EQ(runs[1].values[2], 0.05);
    EXPECT_EQ(Layout::Commands().back().name, "textattr");
}

}
