/*
 * Checks IDZephrinAdjustmentStatus, which holds the active tool, its active attribute, that tool's
 * position in the available-tools list and the value being adjusted. The status reads the global
 * gTools table and the available-tools list set through IDComputeSelectionUtilsTestFriend, so
 * SetUp restores gTools from a snapshot and empties that list before each test. Tests set the
 * status fields directly, call tap, reset, select, setActiveToolAttrIndex or the update methods,
 * and compare the three indexes through Expect. Values come from a placed item built in the
 * page-layout model, and bounds and failures are observed through the beep count and standard
 * error.
 */
#include "IDZephrinAdjustmentStatus.h"

#include "layout_fixture.h"
#include "selection_test_friend.h"

#include "standin/core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

namespace {

using qvx::IDZephrinAdjustmentStatus;

// Short names for the case tables; the ids are also used directly as subscripts into gTools.
constexpr IDToolId G = kCorvantIDGeometryTool;
constexpr IDToolId T = kCorvantIDTextTool;

// Copy of gTools as first initialised; the favourite ticks and lastActiveAttrIndex values that
// tests edit are restored from it, so no edit carries over to the next test or case.
const auto kPristineTools = std::to_array(gTools);

class AdjustmentStatus : public ::testing::Test {
protected:
    trelvo::test::TempEnvironment env;

    void SetUp() override
    {
        std::copy(kPristineTools.begin(), kPristineTools.end(), gTools);
        // An empty list means no tool is available, so each test that needs tools must name them.
        IDComputeSelectionUtilsTestFriend::SetAvailableTools({});
        IDComputeSelectionUtilsTestFriend::Clear();
        standin::pagelayout::Model::Reset();
        // The update and failure tests count beeps from zero.
        standin::ResetBeepCount();
    }

    void TearDown() override
    {
        IDComputeSelectionUtilsTestFriend::Clear();
        standin::pagelayout::Model::Reset();
    }

    // Current: placed content with both the X scale and the shear `value`.
    static void SelectPlacedContent(double value)
    {
        using namespace standin::pagelayout;
        const int32 doc = Model::NewDocument();
        const UID spread = Layout::AddSpread(doc, { 0, 0, 1000, 1000 }, {});
        ItemSpec spec;
        spec.kind = ItemKind::PlacedContent;
        spec.xScale = value;
        spec.shear = value;
        const UID item = Layout::AddItem(doc, spread, spec);
        // The UIDList must belong to the front layout's database for the selection to name the new
        // item.
        InterfacePtr<ILayoutControlData> front(::Utils<ILayoutUIUtils>()->QueryFrontLayoutData());
        UIDList items(front->GetDataBase());
        items.Append(item);
        IDComputeSelectionUtilsTestFriend::SetWindowItems("current", items);
        IDComputeSelectionUtilsTestFriend::SetCurrentWindow("current");
    }

    // With every favourite cleared, tap and reset pass over this tool altogether.
    static void Untick(IDToolId tool)
    {
        for (Attr& attr : gTools[tool].attrs)
            attr.favorite = 0;
    }

    // Checks the tool index, attribute index and position in the available list, in that order.
    static void Expect(const IDZephrinAdjustmentStatus& s, int tool, int attr, int position)
    {
        EXPECT_EQ(s._activeToolIndex, tool);
        EXPECT_EQ(s._activeAttrIndex, attr);
        EXPECT_EQ(s._availableToolsIndex, position);
    }
};

TEST_F(AdjustmentStatus, StartsWithTheThreeIndexesAtZero)
{
    const IDZephrinAdjustmentStatus s;
    Expect(s, 0, 0, 0);
    EXPECT_FALSE(s._isAdjustingValue);
    EXPECT_EQ(s._adjDirection, kNoMovement);
}

// Starting indexes, then tap's return value and the indexes it leaves.
struct TapCase {
    const char* name;
    std::vector<IDToolId> available;
    int tool, attr, position;
    int result, toolAfter, attrAfter, positionAfter;
};

TEST_F(AdjustmentStatus, TapMovesToTheNextFavourite)
{
    // Geometry's last attribute is 8 and text's is 7; from geometry's last attribute, tap moves to
    // text's first at position 1, or wraps to geometry's first when text is not available. With no
    // tool, tap answers -1 and leaves position -1.
    const TapCase cases[] = {
        { "next attribute of the only tool", { G }, 0, 2, 0, 0, 0, 3, 0 },
        { "last attribute of the only tool wraps to its first", { G }, 0, 8, 0, 0, 0, 0, 0 },
        { "last geometry attribute goes on to text", { G, T }, 0, 8, 0, 0, 1, 0, 1 },
        { "last text attribute wraps to geometry", { G, T }, 1, 7, 1, 0, 0, 0, 0 },
        { "no tool", {}, 0, 0, -1, -1, 0, 0, -1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IDComputeSelectionUtilsTestFriend::SetAvailableTools(c.available);
        IDZephrinAdjustmentStatus s;
        s._activeToolIndex = std::int16_t(c.tool);
        s._activeAttrIndex = std::int16_t(c.attr);
        s._availableToolsIndex = std::int16_t(c.position);
        EXPECT_EQ(s.tap(), c.result);
        Expect(s, c.toolAfter, c.attrAfter, c.positionAfter);
    }
}

TEST_F(AdjustmentStatus, TapSkipsAttributesThatAreNotFavourites)
{
    IDComputeSelectionUtilsTestFriend::SetAvailableTools({ G, T });
    Untick(T);
    // Geometry attribute 3 is no favourite, so a tap from 2 lands on 4.
    gTools[G].attrs[3].favorite = 0;
    IDZephrinAdjustmentStatus s;
    s._activeAttrIndex = 2;
    EXPECT_EQ(s.tap(), 0);
    Expect(s, 0, 4, 0);
    s._activeAttrIndex = 8;
    EXPECT_EQ(s.tap(), 0); // text has none, so back round to geometry's first
    Expect(s, 0, 0, 0);
}

// Nothing ticked: tap answers -1 and keeps the attribute it had, 4, rather than resetting it.
TEST_F(AdjustmentStatus, TapWithNothingTickedLeavesTheStateAsItWas)
{
    IDComputeSelectionUtilsTestFriend::SetAvailableTools({ G });
    Untick(G);
    IDZephrinAdjustmentStatus s;
    s._activeAttrIndex = 4;
    EXPECT_EQ(s.tap(), -1);
    Expect(s, 0, 4, 0);
}

struct ResetCase {
    const char* name;
    std::vector<IDToolId> available;
    // Seeds gTools[T].lastActiveAttrIndex; -1 means the text tool was never used.
    int textLastActive;
    int tool, attr, position;
};

TEST_F(AdjustmentStatus, ResetChoosesTheToolByTheAvailableList)
{
    // Text is chosen when it is the only tool, or when both are available and text has a
    // remembered attribute; geometry wins otherwise. With no tool all three indexes become -1.
    const ResetCase cases[] = {
        { "none", {}, 3, -1, -1, -1 },
        { "geometry only", { G }, 3, 0, 0, 0 },
        { "text only, never used: first favourite", { T }, -1, 1, 0, 0 },
        { "text only, used before", { T }, 3, 1, 3, 0 },
        { "both, text never used", { G, T }, -1, 0, 0, 0 },
        { "both, text used before", { G, T }, 5, 1, 5, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the pristine table, so geometry's remembered attribute is the same
        // in every case.
        std::copy(kPristineTools.begin(), kPristineTools.end(), gTools);
        gTools[T].lastActiveAttrIndex = std::int16_t(c.textLastActive);
        IDComputeSelectionUtilsTestFriend::SetAvailableTools(c.available);
        IDZephrinAdjustmentStatus s;
        s._isAdjustingValue = true;
        s._isValueChanged = true;
        s.reset();
        Expect(s, c.tool, c.attr, c.position);
        EXPECT_FALSE(s._isAdjustingValue);
        EXPECT_FALSE(s._isValueChanged);
    }
}

TEST_F(AdjustmentStatus, ResetReadsTheValueAndScalesArePerCent)
{
    IDComputeSelectionUtilsTestFriend::SetAvailableTools({ G });
    SelectPlacedContent(1.5);
    gTools[G].lastActiveAttrIndex = 4; // X scale
    IDZephrinAdjustmentStatus s;
    s.reset();
    // The X scale is held as 1.5 and read as 150 per cent, while the shear that select switches to
    // reads the raw 1.5.
    EXPECT_DOUBLE_EQ(s._activeAttrValue, 150.0);
    s.select(G, kCorvantIDGeometryShear);
    EXPECT_DOUBLE_EQ(s._activeAttrValue, 1.5);
}

TEST_F(AdjustmentStatus, SwitchingFromTextToGeometryForgetsTheTextAttribute)
{
    IDZephrinAdjustmentStatus s;
    ASSERT_EQ(s.setActiveToolAttrIndex(1, 3), 0);
    ASSERT_EQ(s.setActiveToolAttrIndex(0, 6), 0);
    EXPECT_EQ(gTools[T].lastActiveAttrIndex, -1);
    EXPECT_EQ(gTools[G].lastActiveAttrIndex, 3); // the attribute index held before the switch
    Expect(s, 0, 6, 0);

    IDComputeSelectionUtilsTestFriend::SetAvailableTools({ G, T });
    // Text's remembered attribute was cleared to -1, so with both tools available reset picks
    // geometry.
    s.reset();
    EXPECT_EQ(s._activeToolIndex, 0);
}

TEST_F(AdjustmentStatus, SetActiveToolAttrIndexRefusesIndexesOutOfRange)
{
    IDZephrinAdjustmentStatus s;
    // Only tool indexes 0 and 1 are accepted; each out-of-range pair answers -1 and leaves all
    // indexes at zero.
    for (auto [tool, attr] : { std::pair { -1, 0 }, { 2, 0 }, { 0, -1 }, { 0, 20 } }) {
        EXPECT_EQ(s.setActiveToolAttrIndex(std::int16_t(tool), std::int16_t(attr)), -1);
        Expect(s, 0, 0, 0);
    }
}

// A tool id that is not known, or an attribute id that does not belong to the given tool, maps to
// index 0.
TEST_F(AdjustmentStatus, IndexLookupsAnswerZeroForUnknownIds)
{
    EXPECT_EQ(IDZephrinAdjustmentStatus::getToolIndex(T), 1);
    EXPECT_EQ(IDZephrinAdjustmentStatus::getToolIndex(IDToolId(7)), 0);
    EXPECT_EQ(IDZephrinAdjustmentStatus::getAttrIndex(T, kCorvantIDTextAttrSkewAngle), 7);
    EXPECT_EQ(IDZephrinAdjustmentStatus::getAttrIndex(T, kCorvantIDGeometryShear), 0);
    EXPECT_EQ(IDZephrinAdjustmentStatus::getAttrIndex(G, kCorvantIDGeometryTestAttr), 0);
}

TEST_F(AdjustmentStatus, NumberOfAvailableAttrsSumsTheAvailableTools)
{
    IDZephrinAdjustmentStatus s;
    // No tools gives 0; text contributes 8 attributes and geometry 9, giving 17 together.
    EXPECT_EQ(s.numberOfAvailableAttrs(), 0);
    IDComputeSelectionUtilsTestFriend::SetAvailableTools({ T });
    EXPECT_EQ(s.numberOfAvailableAttrs(), 8);
    IDComputeSelectionUtilsTestFriend::SetAvailableTools({ G, T });
    EXPECT_EQ(s.numberOfAvailableAttrs(), 17);
}

// The argument is the scroll step, or the target value when absolute is set.
struct UpdateCase {
    const char* name;
    bool absolute;
    double start;
    std::int32_t argument;
    double value;
    ModificationDirection direction;
    unsigned beeps;
};

TEST_F(AdjustmentStatus, UpdatesMoveByTheStepAndClampWithOneBeepPerBound)
{
    // The shear stays within -89 to 89: 88 + 5 clamps to 89 with one beep, and INT32_MAX as a
    // target clamps to 89 without overflowing. The direction follows the sign of the change, so
    // the same absolute target gives kNoMovement.
    const UpdateCase cases[] = {
        { "step up ignores the increment", false, 10, 5, 15, kInc, 0 },
        { "step down", false, 10, -3, 7, kDec, 0 },
        { "zero step", false, 10, 0, 10, kNoMovement, 0 },
        { "upper bound", false, 88, 5, 89, kInc, 1 },
        { "lower bound", false, -88, -5, -89, kDec, 1 },
        { "absolute up", true, 10, 40, 40, kInc, 0 },
        { "absolute same", true, 10, 10, 10, kNoMovement, 0 },
        { "absolute beyond the lower bound", true, 10, -1000, -89, kDec, 1 },
        { "absolute beyond the upper bound", true, 10, INT32_MAX, 89, kInc, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        standin::ResetBeepCount();
        IDZephrinAdjustmentStatus s;
        s.select(G, kCorvantIDGeometryShear);
        s._isAdjustingValue = true;
        s._activeAttrValue = c.start;
        EXPECT_EQ(c.absolute ? s.updateWithAbsolute(c.argument) : s.updateWithScroll(c.argument), 0);
        EXPECT_DOUBLE_EQ(s._activeAttrValue, c.value);
        EXPECT_EQ(s._adjDirection, c.direction);
        // The changed flag is set even when the value did not move.
        EXPECT_TRUE(s._isValueChanged);
        EXPECT_EQ(standin::BeepCount(), c.beeps);
    }
}

TEST_F(AdjustmentStatus, UpdatesNeedAnOpenChangeAndAValidAttribute)
{
    IDZephrinAdjustmentStatus s;
    s._activeAttrValue = 3;
    // Without an open adjustment both updates answer -1 and leave the value at 3.
    EXPECT_EQ(s.updateWithScroll(1), -1);
    EXPECT_EQ(s.updateWithAbsolute(9), -1);
    EXPECT_DOUBLE_EQ(s._activeAttrValue, 3);

    s._isAdjustingValue = true;
    s._activeAttrIndex = -1;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(s.updateWithScroll(1), -1);
    EXPECT_EQ(s.updateWithAbsolute(9), -1);
    // Each refused update writes one diagnostic line; the check matches the text after the
    // prefix's closing bracket and expects exactly two lines.
    const std::string err = ::testing::internal::GetCapturedStderr();
    const std::string line = "] Null attribute found while updating current value: state: " + s.stringValue() + "\n";
    EXPECT_NE(err.find(line), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2);
    EXPECT_FALSE(s._isValueChanged);
}

TEST_F(AdjustmentStatus, StringValueText)
{
    IDZephrinAdjustmentStatus s;
    s._isAdjustingValue = true;
    s._activeAttrIndex = 7;
    s._availableToolsIndex = -1;
    s._activeAttrValue = 88.5;
    // The remembered attribute of both tools follows the fields; text's is -1 in the pristine
    // table.
    EXPECT_EQ(s.stringValue(),
        "{_isAdjustingValue=1; _isValueChanged=0; _activeAttrIndex=7; _activeToolIndex=0; _availableToolsIndex=-1; "
        "_activeAttrValue=88.500000} gTools[0].lastActiveAttrIndex=0, gTools[1].lastActiveAttrIndex=-1;");
}

}
