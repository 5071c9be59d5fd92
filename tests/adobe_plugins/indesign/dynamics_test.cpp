#include "IDDynamicsManager.h"
#include "IDDocHelper.h"

#include "layout_fixture.h"
#include "selection_test_friend.h"
#include "support/runtime_support.h"

#include <standin/cf.h>
#include <standin/events.h>

#include <chrono>

// The tick count is 0 after a begin or an abort and 1 after each change.
class IDDynamicsManagerTestFriend {
public:
    static qvx::IDDynamicsManager& M() { return qvx::IDDynamicsManager::instance(); }
    static double CurrentValue() { return M()._currentValue; }
    static double InitValue() { return M()._initValue; }
    static int Ticks() { return M()._currentNumberOfTicks; }
    static void SetInitValue(double value) { M()._initValue = value; }
};

namespace {

using Friend = IDComputeSelectionUtilsTestFriend;
using Dynamics = IDDynamicsManagerTestFriend;
using standin::pagelayout::CommandRecord;

constexpr IDToolId G = kCorvantIDGeometryTool;

class DynamicSessions : public LayoutFixture {
protected:
    void SetUp() override
    {
        LayoutFixture::SetUp();
        Friend::Clear();
    }
    void TearDown() override
    {
        Friend::Clear();
        LayoutFixture::TearDown();
    }

    // Selects the items in the front window, as the selection suites record them; the session
    // makes that window current itself.
    void Select(const std::vector<UID>& items)
    {
        ASSERT_TRUE(Layout::SelectItems(doc, 1, items));
        // The entry is keyed by the front window while the current window points elsewhere, so a
        // session that finds the items must have made the front window current.
        Friend::SetWindowItems(qvx::IDDocHelper().frontWindowId(), List(items));
        Friend::SetCurrentWindow("elsewhere");
    }

    // The messages the core's event server on port 5539 dispatches while this thread's loop runs.
    static std::vector<std::string> Delivered(runtime_test::RecordingDispatcher& app)
    {
        // Gives up after ten seconds, so a lost message fails the comparison instead of hanging.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (app.Messages().empty() && std::chrono::steady_clock::now() < giveUp)
            standin::events::RunOnePass(0.01);
        return app.Messages();
    }

    static qvx::IDDynamicsManager& M() { return qvx::IDDynamicsManager::instance(); }
};

TEST_F(DynamicSessions, ABeginOnPlacedContentSendsItsScaleAndLeavesIt)
{
    runtime_test::RecordingDispatcher app;
    runtime_test::EventServer server(app, 5539);
    ASSERT_EQ(server.port(), 5539);
    standin::pagelayout::ItemSpec spec;
    spec.kind = ItemKind::PlacedContent;
    spec.translation = { 500, 0 };
    // 1.5 is the value the begin must send and leave in place.
    spec.xScale = 1.5;
    const UID placed = Layout::AddItem(doc, spread, spec);
    Select({ placed });

    EXPECT_EQ(M().beginDynamicSession(G, kCorvantIDGeometryXScale, true), 0);
    EXPECT_EQ(Delivered(app), std::vector<std::string> { "<set_initial_value>1.500000</set_initial_value>" });
    EXPECT_DOUBLE_EQ(Dynamics::InitValue(), 1.5);
    EXPECT_DOUBLE_EQ(State(placed).xScale, 1.5);
    EXPECT_DOUBLE_EQ(State(placed).yScale, 1.0);
    const auto commands = Layout::Commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].name, "scale");
    // The begin records exactly one scale command, with mode 4.
    EXPECT_EQ(commands[0].mode, 4);
}

TEST_F(DynamicSessions, ALongValueIsCutToTheBuffer)
{
    runtime_test::RecordingDispatcher app;
    runtime_test::EventServer server(app, 5539);
    // 1e300 in fixed notation runs past 300 digits, longer than the buffer, so the message is cut
    // to 127 characters.
    Dynamics::SetInitValue(1e300);
    EXPECT_EQ(M().asyncSendInitValueToFBA(), kCFSocketSuccess);
    const auto delivered = Delivered(app);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].size(), 127u);
    EXPECT_EQ(delivered[0].rfind("<set_initial_value>1000000", 0), 0u);
}

TEST_F(DynamicSessions, ABeginOnAFrameChangesNothing)
{
    const UID frame = Add(ItemKind::GraphicFrame, { 500, 0 }, { 100, 50 });
    Select({ frame });
    EXPECT_EQ(M().beginDynamicSession(G, kCorvantIDGeometryXScale, false), 0);
    // For a frame, the x-scale starts at 1.0 and no command is issued.
    EXPECT_DOUBLE_EQ(Dynamics::InitValue(), 1.0);
    EXPECT_TRUE(Layout::Commands().empty());
    EXPECT_DOUBLE_EQ(State(frame).bounds.Width(), 100);
    EXPECT_EQ(Friend::CurrentWindow(), qvx::IDDocHelper().frontWindowId());
}

TEST_F(DynamicSessions, EachBeginAndChangeIsOneSequenceAndAnAbortKeepsTheLastChange)
{
    const UID frame = Add(ItemKind::GraphicFrame, { 500, 0 }, { 100, 50 });
    Select({ frame });
    ASSERT_EQ(M().beginDynamicSession(G, kCorvantIDGeometryXPos, false), 0);
    // The frame spans 500 to 600, so its x-position value is the midpoint 550.
    EXPECT_DOUBLE_EQ(Dynamics::InitValue(), 550);
    EXPECT_EQ(Dynamics::Ticks(), 0);
    for (double x : { 560.0, 570.0, 600.0 }) {
        double result = 0;
        // Each change gives back the applied value and sets the ticks to 1, as a fresh sequence.
        ASSERT_EQ(M().doChange(kInc, x, &result), 0);
        EXPECT_DOUBLE_EQ(result, x);
        EXPECT_EQ(Dynamics::Ticks(), 1);
    }
    EXPECT_EQ(M().abortDynamicSession(), 0);
    EXPECT_EQ(Dynamics::Ticks(), 0);
    // Abort keeps the last change. translation.x is the left edge: the value 600 minus half the
    // width of 100 is 550.
    EXPECT_DOUBLE_EQ(State(frame).translation.x, 550);

    const auto commands = Layout::Commands();
    ASSERT_EQ(commands.size(), 4u);
    // The begin's command has mode 4 and each change's has mode 2.
    EXPECT_EQ(commands[0].mode, 4);
    for (std::size_t i = 1; i < commands.size(); ++i) {
        EXPECT_EQ(commands[i].mode, 2);
        EXPECT_NE(commands[i].sequence, commands[i - 1].sequence);
    }
    // Each change is its own sequence: one undo takes back the third alone.
    ASSERT_TRUE(Layout::Undo());
    // One undo restores the second value, 570, whose left edge is 520.
    EXPECT_DOUBLE_EQ(State(frame).translation.x, 520);
}

TEST_F(DynamicSessions, AChangeWithoutAResultPlaceStillUpdatesTheValue)
{
    standin::pagelayout::ItemSpec spec;
    spec.kind = ItemKind::PlacedContent;
    spec.translation = { 500, 0 };
    const UID placed = Layout::AddItem(doc, spread, spec);
    Select({ placed });
    ASSERT_EQ(M().beginDynamicSession(G, kCorvantIDGeometryXScale, false), 0);
    // A null result pointer is allowed, and 160 becomes a scale of 1.6.
    ASSERT_EQ(M().doChange(kInc, 160, nullptr), 0);
    EXPECT_DOUBLE_EQ(Dynamics::CurrentValue(), 1.6);
    EXPECT_DOUBLE_EQ(State(placed).xScale, 1.6);
    EXPECT_DOUBLE_EQ(M().getCurrentValue(G, kCorvantIDGeometryXScale), 1.6);
    M().endDynamicSession();
    // A change after the end goes to the last session's tool and attribute.
    ASSERT_EQ(M().doChange(kInc, 170, nullptr), 0);
    // 170 becomes 1.7, on the ended session's tool and attribute.
    EXPECT_DOUBLE_EQ(State(placed).xScale, 1.7);
}

}
