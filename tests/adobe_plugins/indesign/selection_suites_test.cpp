/*
 * Tests the plug-in's selection suites as SuiteFixture installs them. The abstract suite on the
 * selection boss asks the concrete suite for the active selection kind (defaults, layout or text).
 * Selection changes store the selected items under the front window's key and call the adjustment
 * manager hooks. Each test builds items or text, selects them, and checks bounds, text length and
 * leading, the stored items, the recorded hook calls and broadcasts. ListedSuite is registered as
 * an extra suite to check the order in which the abstract suite asks its suites and how their
 * answers combine.
 */
#include "TrelvoHelper.h"
#include "selection_test_friend.h"
#include "suite_fixture.h"

#include <gmock/gmock.h>

namespace {

using Friend = IDComputeSelectionUtilsTestFriend;
using standin::pagelayout::ConcreteSelection;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr IDToolId G = kCorvantIDGeometryTool;
constexpr IDToolId T = kCorvantIDTextTool;

// Copies a UIDList into a vector so gmock matchers such as ElementsAre can compare it.
std::vector<UID> Uids(const UIDList& list)
{
    std::vector<UID> uids;
    for (int32 i = 0; i < list.Length(); ++i)
        uids.push_back(list.At(i));
    return uids;
}

class SelectionSuites : public SuiteFixture {
protected:
    // The items stored under the front window's key, or empty when the selection computation has
    // no entry for that key.
    std::vector<UID> StoredForFrontWindow() const
    {
        const auto it = Friend::Entries().find(FrontWindowKey());
        return it == Friend::Entries().end() ? std::vector<UID>() : Uids(it->second);
    }
};

TEST_F(SelectionSuites, NothingSelectedWritesTheSpreadLineAndKeepsTheDefaultBounds)
{
    ASSERT_EQ(Layout::ActiveConcreteSelection(), ConcreteSelection::Defaults);
    InterfacePtr<ITrelvoSuite> suite = AbstractSuite();
    ASSERT_TRUE(suite);
    EXPECT_TRUE(suite->CanGetGeomXYBounds());
    PMRect bounds { 1, 2, 3, 4 };
    ::testing::internal::CaptureStderr();
    // With nothing selected the defaults suite answers. It claims it can give bounds, yet
    // GetGeomXYBounds returns 1 after writing one line to stderr. It leaves bounds of -600 to 600
    // on both axes in place of the 1, 2, 3, 4 passed in, and text length and leading are both -1.
    EXPECT_EQ(suite->GetGeomXYBounds(bounds), 1);
    const std::string line = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(line, ::testing::MatchesRegex("Trelvo: \\[[0-9]+\\] ISpread is NULL for elemUID=[0-9]+; classId=[0-9]+\n"));
    EXPECT_DOUBLE_EQ(bounds.left, -600);
    EXPECT_DOUBLE_EQ(bounds.top, -600);
    EXPECT_DOUBLE_EQ(bounds.right, 600);
    EXPECT_DOUBLE_EQ(bounds.bottom, 600);
    EXPECT_EQ(suite->GetTextSelectionLength(), -1);
    EXPECT_EQ(suite->GetTextLeading(), -1.0);
}

TEST_F(SelectionSuites, ADocumentWithoutSpreadsCannotGiveBounds)
{
    // A new document with no spreads makes CanGetGeomXYBounds false. After Model::Reset there is
    // no suite on the selection boss at all, so AbstractSuite is null.
    Model::NewDocument();
    EXPECT_FALSE(AbstractSuite()->CanGetGeomXYBounds());
    Model::Reset();
    EXPECT_FALSE(AbstractSuite());
}

TEST_F(SelectionSuites, AnItemOnTheSecondSpreadGivesThatSpreadsPages)
{
    // The second spread is translated by 1000, 1000 and holds two pages side by side. The bounds
    // returned are the union of those pages, 388 to 1612 by 604 to 1396, not the item's own box.
    const UID second = Layout::AddSpread(doc, { -612, -396, 612, 396 }, { 1, 0, 0, 1, 1000, 1000 });
    Layout::AddPage(doc, second, { 388, 604, 1000, 1396 });
    Layout::AddPage(doc, second, { 1000, 604, 1612, 1396 });
    standin::pagelayout::ItemSpec spec;
    spec.translation = { 500, 700 };
    const UID item = Layout::AddItem(doc, second, spec);
    ASSERT_TRUE(Layout::SelectItems(doc, 1, { item }));
    ASSERT_EQ(Layout::ActiveConcreteSelection(), ConcreteSelection::Layout);
    PMRect bounds;
    EXPECT_EQ(AbstractSuite()->GetGeomXYBounds(bounds), 0);
    EXPECT_DOUBLE_EQ(bounds.left, 388);
    EXPECT_DOUBLE_EQ(bounds.top, 604);
    EXPECT_DOUBLE_EQ(bounds.right, 1612);
    EXPECT_DOUBLE_EQ(bounds.bottom, 1396);
}

TEST_F(SelectionSuites, TextLengthAndLeadingComeFromTheTextSuite)
{
    const UID frame = Add(ItemKind::TextFrame, { 400, 0 });
    const UID story = Story({ frame }, 100, 100);
    // Characters 30 to 30 make an insertion point, so the length is 0, and the leading reads 14.4.
    ASSERT_TRUE(Layout::SelectText(doc, 1, story, 30, 30));
    ASSERT_EQ(Layout::ActiveConcreteSelection(), ConcreteSelection::Text);
    InterfacePtr<ITrelvoSuite> suite = AbstractSuite();
    EXPECT_EQ(suite->GetTextSelectionLength(), 0) << "an insertion point";
    EXPECT_DOUBLE_EQ(suite->GetTextLeading(), 14.4);
    // Lines are 40 characters long; a line's leading is its first character's.
    ASSERT_TRUE(Layout::SetTextAttribute(doc, story, 40, 50, standin::pagelayout::kLeadingAttr, 20));
    // The range 45 to 52 starts in the line beginning at character 40, whose first character now
    // has leading 20, so the reading is 20. The length is 52 - 45 = 7.
    ASSERT_TRUE(Layout::SelectText(doc, 1, story, 45, 52));
    EXPECT_EQ(suite->GetTextSelectionLength(), 7);
    EXPECT_DOUBLE_EQ(suite->GetTextLeading(), 20);
}

TEST_F(SelectionSuites, TextAcrossThreadedFramesListsBothGraphicFramesInParcelOrder)
{
    // The later frame is added first, so the expected order (earlier, then later) shows the stored
    // items follow the story's frames, not the order of creation. Characters 5 to 20 span both
    // frames; 16 to 20 lie only in the later one. A text selection offers the text tool only.
    const UID later = Add(ItemKind::TextFrame, { 600, 0 });
    const UID earlier = Add(ItemKind::TextFrame, { 400, 0 });
    const UID story = Story({ earlier, later }, 30, 15);
    ASSERT_TRUE(Layout::SelectText(doc, 1, story, 5, 20));
    EXPECT_THAT(StoredForFrontWindow(), ElementsAre(earlier, later));
    EXPECT_THAT(Friend::U().availableToolIds(), ElementsAre(T));
    ASSERT_TRUE(Layout::SelectText(doc, 1, story, 16, 20));
    EXPECT_THAT(StoredForFrontWindow(), ElementsAre(later));
}

TEST_F(SelectionSuites, TextOnAPathGivesThePathsMainSpline)
{
    const UID spline = Add(ItemKind::Spline, { 400, 0 });
    const UID onPath = Add(ItemKind::TextOnPath, { 400, 0 });
    ASSERT_TRUE(Layout::PutOnPath(doc, onPath, spline));
    const UID story = Story({ onPath }, 20, 20);
    ASSERT_TRUE(Layout::SelectText(doc, 1, story, 0, 5));
    // The stored item is the spline the text runs along, not the text-on-path item itself.
    EXPECT_THAT(StoredForFrontWindow(), ElementsAre(spline));
}

TEST_F(SelectionSuites, AGraphicFrameIsFoundUpTheHierarchyOfATextFrame)
{
    const UID frame = Add(ItemKind::TextFrame, { 400, 0 });
    const auto content = Layout::Item(doc, frame);
    ASSERT_TRUE(content);
    InterfacePtr<IGraphicFrameData> data { Db(), frame };
    ASSERT_TRUE(data);
    // Starting from the text content's ITextFrame, the helper finds its way back to the graphic
    // frame; a null frame gives kInvalidUID.
    InterfacePtr<ITextFrame> textFrame { Db(), data->GetTextContentUID() };
    EXPECT_EQ(TrelvoHelper::FindAssociatedGraphicFrame(textFrame), frame);
    InterfacePtr<ITextFrame> none;
    EXPECT_EQ(TrelvoHelper::FindAssociatedGraphicFrame(none), kInvalidUID);
}

TEST_F(SelectionSuites, ASelectionChangeEndsTheAdjustmentBeforeTheToolsAreRecomputed)
{
    const UID frame = Add(ItemKind::TextFrame, { 400, 0 });
    Story({ frame }, 10, 10);
    const UID box = Add(ItemKind::GraphicFrame, { 600, 0 });
    // The tools are preset to text only, so the snapshot taken in the end-adjustment hook shows
    // the old list. The adjustment ends while the list is still T, and only then are the tools
    // recomputed to G and T.
    Friend::SetAvailableTools({ T });
    ASSERT_TRUE(Layout::SelectItems(doc, 1, { frame, box }));
    EXPECT_THAT(calls, ElementsAre("endAttributeAdjustment", "selectionChanged"));
    ASSERT_EQ(toolsAtEnd.size(), 1u);
    EXPECT_THAT(toolsAtEnd[0], ElementsAre(T));
    EXPECT_THAT(Friend::U().availableToolIds(), ElementsAre(G, T));
    EXPECT_THAT(StoredForFrontWindow(), ElementsAre(frame, box));
    EXPECT_EQ(Friend::CurrentWindow(), FrontWindowKey());
    EXPECT_EQ(Friend::NavFlow(), qvx::IDComputeSelectionUtils::kSelectingAnotherObject);
}

TEST_F(SelectionSuites, ASelectionInAWindowBehindTellsNobody)
{
    ASSERT_TRUE(Model::AddWindow(doc));
    const UID box = Add(ItemKind::GraphicFrame, { 600, 0 });
    // With window 1 brought forward, a selection made in window 2 reaches none of the hooks.
    ASSERT_TRUE(Model::SelectWindow(doc, 1));
    ASSERT_TRUE(Layout::SelectItems(doc, 2, { box }));
    EXPECT_THAT(calls, IsEmpty());
}

TEST_F(SelectionSuites, UndoOfACommandOnSelectedItemsReportsTheSuitesData)
{
    const UID selected = Add(ItemKind::GraphicFrame, { 400, 0 });
    const UID other = Add(ItemKind::GraphicFrame, { 600, 0 });
    ASSERT_TRUE(Layout::SelectItems(doc, 1, { selected }));

    // Moving an unselected item broadcasts nothing, on do or on undo. Moving the selected item
    // broadcasts the same single value on do, undo and redo.
    ASSERT_EQ(Layout::Move(doc, { other }, { 5, 0 }), kSuccess);
    EXPECT_THAT(Layout::LastBroadcast(), IsEmpty());
    ASSERT_TRUE(Layout::Undo());
    EXPECT_THAT(Layout::LastBroadcast(), IsEmpty());

    ASSERT_EQ(Layout::Move(doc, { selected }, { 5, 0 }), kSuccess);
    EXPECT_THAT(Layout::LastBroadcast(), ElementsAre(0xC2D00u));
    ASSERT_TRUE(Layout::Undo());
    EXPECT_THAT(Layout::LastBroadcast(), ElementsAre(0xC2D00u));
    ASSERT_TRUE(Layout::Redo());
    EXPECT_THAT(Layout::LastBroadcast(), ElementsAre(0xC2D00u));
}

TEST_F(SelectionSuites, AnAttributeChangeUpdatesAShownIdleWindowOnly)
{
    const UID box = Add(ItemKind::GraphicFrame, { 400, 0 });
    ASSERT_TRUE(Layout::SelectItems(doc, 1, { box }));
    // Only a shown feedback view with no adjustment in progress gets selectionAttrChanged. A
    // hidden view, or a shown one while adjusting, gets nothing.
    const struct {
        bool shown;
        bool adjusting;
        bool told;
    } cases[] = { { false, false, false }, { true, true, false }, { true, false, true } };
    for (const auto& c : cases) {
        calls.clear();
        feedbackShown = c.shown;
        adjusting = c.adjusting;
        ASSERT_EQ(Layout::Move(doc, { box }, { 1, 0 }), kSuccess);
        EXPECT_EQ(calls == std::vector<std::string> { "selectionAttrChanged" }, c.told) << c.shown << c.adjusting;
    }
}

// A suite listed after the active one: asked first.
class ListedSuite final : public CPMUnknown<ITrelvoSuite> {
public:
    using CPMUnknown::CPMUnknown;
    // Static so each test can set the answers and read the call log of instances the layout
    // creates. The asked vector records the order of calls. GetGeomXYBounds also moves toMove in
    // document doc and keeps that command's sequence, so a test can see the call really ran.
    static inline std::vector<std::string> asked;
    static inline bool16 canGet = 0;
    static inline int64 length = 0;
    static inline ErrorCode error = 0;
    static inline int32 sequence = -1;
    static inline UID toMove = kInvalidUID;
    static inline int32 doc = 0;
    bool16 CanGetGeomXYBounds() override
    {
        asked.push_back("can");
        return canGet;
    }
    ErrorCode GetGeomXYBounds(PMRect& outBounds) override
    {
        asked.push_back("bounds");
        outBounds = { 1, 2, 3, 4 };
        standin::pagelayout::Layout::Move(doc, { toMove }, { 1, 0 });
        sequence = standin::pagelayout::Layout::Commands().back().sequence;
        return error;
    }
    int64 GetTextSelectionLength() override
    {
        asked.push_back("length");
        return length;
    }
    PMReal GetTextLeading() override { return 0.0; }
};

TEST_F(SelectionSuites, TheAbstractSuiteAsksTheLastListedFirst)
{
    // Registers ListedSuite as an extra implementation with its factory, its destroyer and its
    // size.
    Layout::ListExtraSuite(ITrelvoSuite::kDefaultIID, { ImplementationID(1),
        [](IPMUnknown* boss) -> IPMUnknown* { return new ListedSuite(boss); },
        [](IPMUnknown* p) { delete static_cast<ListedSuite*>(p); }, sizeof(ListedSuite) });
    const UID box = Add(ItemKind::GraphicFrame, { 400, 0 });
    ListedSuite::asked.clear();
    ListedSuite::doc = doc;
    ListedSuite::toMove = box;
    InterfacePtr<ITrelvoSuite> suite = AbstractSuite();

    // A length of 0 from the listed suite is passed over and the defaults suite's -1 comes back; 7
    // is returned as is. CanGetGeomXYBounds is true even though the listed suite says 0. The log
    // shows the listed suite was asked each time.
    ListedSuite::length = 0;
    EXPECT_EQ(suite->GetTextSelectionLength(), -1) << "the defaults suite answers after";
    ListedSuite::length = 7;
    EXPECT_EQ(suite->GetTextSelectionLength(), 7);
    ListedSuite::canGet = 0;
    EXPECT_TRUE(suite->CanGetGeomXYBounds());
    EXPECT_THAT(ListedSuite::asked, ElementsAre("length", "length", "can"));

    ASSERT_TRUE(Layout::SelectItems(doc, 1, { box }));
    PMRect bounds;
    // With the box selected, an error from the listed suite is returned at once: its bounds (right
    // = 3) stay, and the layout suite is not reached. With no error, the layout suite runs after
    // it and overwrites the bounds (right 1612).
    ListedSuite::error = 5;
    EXPECT_EQ(suite->GetGeomXYBounds(bounds), 5);
    EXPECT_DOUBLE_EQ(bounds.right, 3) << "the layout suite was not called";
    EXPECT_NE(ListedSuite::sequence, 0);
    ListedSuite::error = 0;
    EXPECT_EQ(suite->GetGeomXYBounds(bounds), 0);
    EXPECT_DOUBLE_EQ(bounds.right, 1612) << "the layout suite wrote last";
    EXPECT_NE(ListedSuite::sequence, 0);
}

}
