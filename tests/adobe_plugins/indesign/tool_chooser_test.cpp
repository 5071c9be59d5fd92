/*
 * Tests the tool chooser singleton against the model's tool list. It covers choosing a tool by a
 * decimal index string or by action ID, reading the active tool's action ID, and preparing the
 * stroke/fill preference before a stroke command. Model::Reset runs around each test because the
 * chooser acts on shared model state.
 */
#include "IDToolChooser.h"

#include "standin/pagelayout/model.h"

#include <gtest/gtest.h>

namespace {

using qvx::IDToolChooser;
using standin::pagelayout::Effect;
using standin::pagelayout::Model;

class ToolChooser : public ::testing::Test {
protected:
    void SetUp() override { Model::Reset(); }
    void TearDown() override { Model::Reset(); }
    IDToolChooser& chooser = IDToolChooser::instance();
};

TEST_F(ToolChooser, ChooseByDecimalIndex)
{
    Model::SetTools({ { "A", 0x100 }, { "B", 0x101 }, { "C", 0x102 } });
    struct Case {
        const char* text;
        int result;
        int32 active;
    };
    // Out-of-range, negative and overflowing indexes return 1 and leave no tool active. Text that
    // isn't a number chooses tool 0, and a leading space is accepted.
    const Case cases[] = {
        { "3", 1, -1 },
        { "-1", 1, -1 },
        { "99999999999", 1, -1 },
        { "2", 0, 2 },
        { "abc", 0, 0 },
        { " 1", 0, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Model::SetActiveTool(-1);
        EXPECT_EQ(chooser.choose(c.text), c.result);
        EXPECT_EQ(Model::ActiveTool(), c.active);
    }
}

TEST_F(ToolChooser, ChooseWithActionIDAndReadTheActiveOne)
{
    Model::SetTools({ { "A", 0x100 }, { "B", 0x101 }, { "C", 0x102 } });
    // With no active tool the action ID reads 0. An unknown ID returns 1 and activates nothing,
    // while 0x101 activates index 1.
    EXPECT_EQ(chooser.activeToolActionID(kToolBoxBoss), 0u);
    EXPECT_EQ(chooser.chooseWithActionID(0x999), 1);
    EXPECT_EQ(Model::ActiveTool(), -1);
    EXPECT_EQ(chooser.chooseWithActionID(0x101), 0);
    EXPECT_EQ(Model::ActiveTool(), 1);
    EXPECT_EQ(chooser.activeToolActionID(kToolBoxBoss), 0x101u);
}

TEST_F(ToolChooser, StrokePreparationNeedsWorkspaceData)
{
    Model::SetWorkspaceData(false, false);
    EXPECT_EQ(chooser.prepareStrokeFillPrefForStrokeCommand(), 1);
    EXPECT_EQ(Model::ActiveTool(), -1);
}

TEST_F(ToolChooser, StrokePreparationClearsTheFirstStateAndActivatesToolNineteen)
{
    struct Case {
        const char* name;
        bool firstState;
        std::optional<std::string> applyTool;
        int32 active;
    };
    // Preparation always leaves the first state false and records the clearing effect only when
    // the state was set. It activates tool 19 unless the apply tool is ApplyStroke.
    const Case cases[] = {
        { "first state set, apply tool none", true, "ApplyNone", 19 },
        { "first state clear, no apply tool", false, std::nullopt, 19 },
        { "apply tool of ours", false, "ApplyStroke", -1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Model::Reset();
        Model::SetWorkspaceData(true, c.firstState);
        Model::SetApplyTool(c.applyTool);
        Model::Mark();
        EXPECT_EQ(chooser.prepareStrokeFillPrefForStrokeCommand(), 0);
        EXPECT_FALSE(Model::WorkspaceFirstState());
        EXPECT_EQ(Model::ActiveTool(), c.active);
        const auto effects = Model::EffectsSinceMark();
        const bool cleared = std::find(effects.begin(), effects.end(), Effect { 0x6E21, 6, "false" }) != effects.end();
        EXPECT_EQ(cleared, c.firstState);
    }
}

TEST_F(ToolChooser, StrokePreparationWithFewerThanTwentyToolsActivatesNothing)
{
    // Tool 19 needs at least twenty tools. With only two, preparation still returns 0 but
    // activates nothing.
    Model::SetTools({ { "A", 0x100 }, { "B", 0x101 } });
    EXPECT_EQ(chooser.prepareStrokeFillPrefForStrokeCommand(), 0);
    EXPECT_EQ(Model::ActiveTool(), -1);
}

}
