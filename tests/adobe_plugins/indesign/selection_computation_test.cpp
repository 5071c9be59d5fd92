/*
 * Tests the selection computation utilities against the layout model. Each test adds items to the
 * fixture's document and selects them through Select, so the stored window table and the current
 * window agree with the model. It then steps an attribute through modifySelection, or reads one
 * back, and checks the item state, the recorded commands and effects, the beep count and the
 * friend's view of internal state. SetUp and TearDown clear that state because
 * IDComputeSelectionUtils::instance() is one object shared by every test. TextSelection adds a
 * story with a selected range, and WindowTables checks how stored window keys are renumbered as
 * windows of one document open and close.
 */
#include "IDComputeSelectionUtils.h"
#include "IDDocHelper.h"
#include "ITrelvoSuite.h"

#include "layout_fixture.h"
#include "selection_test_friend.h"

#include "standin/core.h"

namespace {

using Friend = IDComputeSelectionUtilsTestFriend;
using qvx::IDComputeSelectionUtils;
using standin::pagelayout::Effect;

constexpr IDToolId G = kCorvantIDGeometryTool;
constexpr IDToolId T = kCorvantIDTextTool;

// The plug-in's own suite as a test sets it up.
class TestTrelvoSuite final : public CPMUnknown<ITrelvoSuite> {
public:
    using CPMUnknown::CPMUnknown;
    // Static so a test can set the answers after the suite has been handed to the layout. A length
    // of -1 means no text selection there, which in the leading test sends the lookup on to the
    // first text frame.
    static inline int64 length = -1;
    static inline PMReal leading = -1.0;
    // The leading test reads only the text length and leading from this suite; the bounds methods
    // just report failure.
    bool16 CanGetGeomXYBounds() override { return 0; }
    ErrorCode GetGeomXYBounds(PMRect&) override { return 1; }
    int64 GetTextSelectionLength() override { return length; }
    PMReal GetTextLeading() override { return leading; }
};

class SelectionComputation : public LayoutFixture {
protected:
    void SetUp() override
    {
        LayoutFixture::SetUp();
        // Clears the singleton's stored windows and state so one test's selections don't carry
        // into the next. The beep counter is reset so each test counts only its own refusals.
        Friend::Clear();
        standin::ResetBeepCount();
    }
    void TearDown() override
    {
        Friend::Clear();
        LayoutFixture::TearDown();
    }

    static IDComputeSelectionUtils& U() { return IDComputeSelectionUtils::instance(); }

    // Selects the items in the front window, as the selection suites record them.
    void Select(const std::vector<UID>& items)
    {
        // The model selection comes first so that frontWindowId names the window now holding the
        // items. The friend then stores the same items under that key and makes it current, as a
        // real selection change would.
        ASSERT_TRUE(Layout::SelectItems(doc, 1, items));
        const PMString window = qvx::IDDocHelper().frontWindowId();
        Friend::SetWindowItems(window, List(items));
        Friend::SetCurrentWindow(window);
    }

    // Steps a geometry attribute with the geometry tool and returns modifySelection's status: 0
    // when applied, otherwise non-zero (1, or a refused command's own status, as RefusalsBeepOnce
    // shows). The result, when given, receives the value modifySelection reports back.
    static int Step(IDAttrId attr, ModificationDirection direction, double value, double* result = nullptr)
    {
        return U().modifySelection(G, attr, direction, value, result);
    }

    // True if any effect recorded since the last Model::Mark has this iid and operation. Tests
    // call Mark just before the step, so earlier effects don't count.
    static bool Logged(uint32 iid, int32 operation)
    {
        for (const Effect& effect : Model::EffectsSinceMark()) {
            if (effect.iid == iid && effect.operation == operation)
                return true;
        }
        return false;
    }
};

TEST_F(SelectionComputation, APositionStepIsClampedTo100)
{
    const UID item = Add(ItemKind::GraphicFrame, { 500, 0 });
    Select({ item });
    const double x = U().getCurrValueForGeomAttr(kCorvantIDGeometryXPos);
    EXPECT_DOUBLE_EQ(x, 550);
    Model::Mark();
    // The target is 500 past the reading of 550, but the move is clamped to 100: translation.x
    // goes from 500 to 600, and the step is issued as a move command.
    EXPECT_EQ(Step(kCorvantIDGeometryXPos, kInc, x + 500), 0);
    EXPECT_DOUBLE_EQ(State(item).translation.x, 600);
    EXPECT_TRUE(Logged(0x2C59, 30));
    EXPECT_EQ(Layout::Commands().back().name, "move");
    // A decreasing y step lands at translation.y -55 and is not refused, so there is no beep.
    // LastDirection keeps kDec.
    EXPECT_EQ(Step(kCorvantIDGeometryYPos, kDec, -30), 0);
    EXPECT_DOUBLE_EQ(State(item).translation.y, -55);
    EXPECT_EQ(standin::BeepCount(), 0u);
    EXPECT_EQ(Friend::LastDirection(), kDec);
}

TEST_F(SelectionComputation, OutOfTheSpreadOnlyStepsBackAreTaken)
{
    const UID item = Add(ItemKind::GraphicFrame, { 1450, 0 });
    Select({ item });
    struct StepCase {
        ModificationDirection direction;
        double by;
        int status;
        double x; // item's left edge afterwards
        IDComputeSelectionUtils::UserActionStatus guard;
    };
    // Each row steps from the current reading by 'by'. The first step takes the item from inside
    // the spread to outside and is allowed. Further outward steps are refused: status 1, a beep,
    // position unchanged, guard kOutOfBounds. Steps back are taken and marked
    // kTryingToRevertOutOfBounds until a step starts from inside again, at 1480, when the guard
    // returns to kOk.
    const StepCase steps[] = {
        { kInc, 100, 0, 1550, IDComputeSelectionUtils::kOk }, // inside before the step: out now
        { kInc, 100, 1, 1550, IDComputeSelectionUtils::kOutOfBounds },
        { kInc, 100, 1, 1550, IDComputeSelectionUtils::kOutOfBounds },
        { kDec, -20, 0, 1530, IDComputeSelectionUtils::kTryingToRevertOutOfBounds },
        { kInc, 100, 1, 1530, IDComputeSelectionUtils::kOutOfBounds },
        { kDec, -50, 0, 1480, IDComputeSelectionUtils::kTryingToRevertOutOfBounds },
        { kDec, -10, 0, 1470, IDComputeSelectionUtils::kOk }, // was inside again before this step
        { kInc, 10, 0, 1480, IDComputeSelectionUtils::kOk },
    };
    unsigned beeps = 0;
    for (const StepCase& s : steps) {
        SCOPED_TRACE(s.x);
        const double x = U().getCurrValueForGeomAttr(kCorvantIDGeometryXPos);
        EXPECT_EQ(Step(kCorvantIDGeometryXPos, s.direction, x + s.by), s.status);
        // Only refused rows beep, so the expected count grows by one for each non-zero status.
        beeps += s.status ? 1 : 0;
        EXPECT_EQ(standin::BeepCount(), beeps);
        EXPECT_DOUBLE_EQ(State(item).translation.x, s.x);
        EXPECT_EQ(Friend::Status(), s.guard);
    }
}

TEST_F(SelectionComputation, SplineScaleStepsByOnePerCentAndReports100)
{
    const UID spline = Add(ItemKind::Spline, { 500, 0 }, { 200, 100 });
    Select({ spline });
    EXPECT_DOUBLE_EQ(U().getCurrValueForGeomAttr(kCorvantIDGeometryXScale), 1.0);
    double result = 0;
    Model::Mark();
    // The value 101 means one per cent up: width 200 becomes 202. The reported result is 100
    // because the change goes into the bounds while xScale stays 1.0.
    ASSERT_EQ(Step(kCorvantIDGeometryXScale, kInc, 101, &result), 0);
    EXPECT_DOUBLE_EQ(result, 100);
    EXPECT_TRUE(Logged(0x1CD, 25));
    EXPECT_NEAR(State(spline).bounds.Width(), 202, 1e-9);
    // Steps compound on the current width: 202 × 1.01 = 204.02, then 99 gives 204.02 × 0.99. The
    // height stays 100 throughout.
    ASSERT_EQ(Step(kCorvantIDGeometryXScale, kInc, 101, &result), 0);
    EXPECT_NEAR(State(spline).bounds.Width(), 204.02, 1e-9);
    ASSERT_EQ(Step(kCorvantIDGeometryXScale, kDec, 99, &result), 0);
    EXPECT_NEAR(State(spline).bounds.Width(), 204.02 * 0.99, 1e-9);
    EXPECT_NEAR(State(spline).bounds.Height(), 100, 1e-9);
    EXPECT_DOUBLE_EQ(State(spline).xScale, 1.0);
    const auto commands = Layout::Commands().size();
    ASSERT_EQ(Step(kCorvantIDGeometryXScale, kIgnoreModificationDir, 100, &result), 0);
    EXPECT_EQ(Layout::Commands().size(), commands); // 100 changes nothing
    EXPECT_EQ(result, 100);
}

TEST_F(SelectionComputation, PlacedContentKeepsItsScale)
{
    const UID placed = Add(ItemKind::PlacedContent, { 500, 0 }, { 100, 100 });
    Select({ placed });
    // Unlike the spline, placed content takes the step into its scale. 150 sets xScale to 1.5 and
    // reads back as the factor 1.5, not as a per cent. The y step of 80 then sets yScale to 0.8
    // and leaves x alone.
    ASSERT_EQ(Step(kCorvantIDGeometryXScale, kIgnoreModificationDir, 150), 0);
    EXPECT_DOUBLE_EQ(State(placed).xScale, 1.5);
    EXPECT_DOUBLE_EQ(State(placed).yScale, 1.0);
    EXPECT_DOUBLE_EQ(U().getCurrValueForGeomAttr(kCorvantIDGeometryXScale), 1.5);
    ASSERT_EQ(Step(kCorvantIDGeometryYScale, kInc, 80), 0);
    EXPECT_DOUBLE_EQ(State(placed).xScale, 1.5);
    EXPECT_DOUBLE_EQ(State(placed).yScale, 0.8);
}

TEST_F(SelectionComputation, RotationAndShearReadBack)
{
    const UID item = Add(ItemKind::GraphicFrame, { 900, 0 }, { 40, 40 });
    Select({ item });
    Model::Mark();
    // The rotation is stored as 190 but reads back as -170, which is 190 - 360. After the kDec
    // step of 180 the reading is -180.
    ASSERT_EQ(Step(kCorvantIDGeometryRotation, kInc, 190), 0);
    EXPECT_TRUE(Logged(0x2C3A, 48));
    EXPECT_DOUBLE_EQ(State(item).rotation, 190);
    EXPECT_NEAR(U().getCurrValueForGeomAttr(kCorvantIDGeometryRotation), -170, 1e-9);
    ASSERT_EQ(Step(kCorvantIDGeometryRotation, kDec, 180), 0);
    EXPECT_NEAR(U().getCurrValueForGeomAttr(kCorvantIDGeometryRotation), -180, 1e-9);
    // Shear logs its own effect and reads back the 30 it was given.
    ASSERT_EQ(Step(kCorvantIDGeometryShear, kInc, 30), 0);
    EXPECT_TRUE(Logged(0x2C34, 28));
    EXPECT_DOUBLE_EQ(U().getCurrValueForGeomAttr(kCorvantIDGeometryShear), 30);

    // A turn that would leave the spread is refused.
    const UID wide = Add(ItemKind::GraphicFrame, { 400, -390 }, { 1200, 20 });
    Select({ wide });
    // Turned by 90, the 1200 by 20 frame is refused: status 1, one beep, rotation still 0.
    EXPECT_EQ(Step(kCorvantIDGeometryRotation, kInc, 90), 1);
    EXPECT_DOUBLE_EQ(State(wide).rotation, 0);
    EXPECT_EQ(standin::BeepCount(), 1u);
}

TEST_F(SelectionComputation, WidthScalesFromTheReferencePointAndAStraightLineIsRefused)
{
    const UID frame = Add(ItemKind::GraphicFrame, { 500, 0 }, { 100, 50 });
    Select({ frame });
    Model::Mark();
    // Width 150 changes the bounds, not xScale, and logs two effects for one step.
    ASSERT_EQ(Step(kCorvantIDGeometryWidth, kInc, 150), 0);
    EXPECT_TRUE(Logged(0x2C5A, 15));
    EXPECT_TRUE(Logged(0x2C34, 18));
    EXPECT_DOUBLE_EQ(State(frame).bounds.left, 500); // default reference point: top left
    EXPECT_DOUBLE_EQ(State(frame).bounds.Width(), 150);
    EXPECT_DOUBLE_EQ(State(frame).xScale, 1.0);

    const UID line = Add(ItemKind::Spline, { 700, 0 }, { 0, 80 });
    Select({ line });
    const auto commands = Layout::Commands().size();
    // The spline has width 0. A width step on it is refused before any command is issued, so the
    // command count is unchanged and there is one beep, while its height can still be set to 100.
    EXPECT_EQ(Step(kCorvantIDGeometryWidth, kInc, 10), 1);
    EXPECT_EQ(Layout::Commands().size(), commands);
    EXPECT_EQ(standin::BeepCount(), 1u);
    EXPECT_EQ(Step(kCorvantIDGeometryHeight, kInc, 100), 0);
    EXPECT_DOUBLE_EQ(State(line).bounds.Height(), 100);
    EXPECT_EQ(Step(kCorvantIDGeometryLength, kInc, 10), 1); // never changes
}

TEST_F(SelectionComputation, RefusalsBeepOnce)
{
    const UID item = Add(ItemKind::GraphicFrame, { 500, 0 });
    EXPECT_EQ(Step(kCorvantIDGeometryXPos, kInc, 10), 1); // nothing selected
    Select({ item });
    // The layout refuses the move with status 7, which modifySelection returns unchanged, and the
    // refused command is still recorded with that status. Tool id 4 is neither geometry nor text
    // and gets 1. Each of the three refusals beeps once, and the item stays at 500.
    Layout::RefuseCommands(standin::pagelayout::CommandKind::Move, 7);
    EXPECT_EQ(Step(kCorvantIDGeometryXPos, kInc, 600), 7);
    EXPECT_EQ(U().modifySelection(IDToolId(4), kCorvantIDGeometryXPos, kInc, 600, nullptr), 1);
    EXPECT_EQ(standin::BeepCount(), 3u);
    EXPECT_EQ(Layout::Commands().back().status, 7);
    EXPECT_DOUBLE_EQ(State(item).translation.x, 500);
}

TEST_F(SelectionComputation, StrokeChangeRestoresTheActiveTool)
{
    const UID item = Add(ItemKind::GraphicFrame, { 500, 0 });
    const UID placed = Add(ItemKind::PlacedContent, { 700, 0 });
    Select({ item });
    Model::SetActiveTool(3);
    EXPECT_DOUBLE_EQ(U().getCurrValueForGeomAttr(kCorvantIDGeometryStroke), 1);
    Model::Mark();
    // The stroke reads 1 before the change. After the step to 4, both the item's stroke and
    // getStroke give 4.
    ASSERT_EQ(Step(kCorvantIDGeometryStroke, kInc, 4), 0);
    EXPECT_TRUE(Logged(0x16D9, 7));
    EXPECT_TRUE(Logged(0x19B, 3)); // the stroke tool, then the remembered one again
    EXPECT_DOUBLE_EQ(State(item).stroke, 4);
    EXPECT_EQ(Model::ActiveTool(), 3); // the stroke tool (19) was chosen meanwhile
    EXPECT_DOUBLE_EQ(U().getStroke(), 4);
    // Without graphic style data the selection's graphic attributes answer.
    Select({ placed });
    EXPECT_DOUBLE_EQ(U().getStroke(), 1);
    // Without workspace data the stroke preparation fails (see the tool chooser tests), so the
    // stroke step is refused with 1.
    Model::SetWorkspaceData(false, false);
    EXPECT_EQ(Step(kCorvantIDGeometryStroke, kInc, 4), 1);
}

class TextSelection : public SelectionComputation {
protected:
    void SetUp() override
    {
        SelectionComputation::SetUp();
        // A text frame with a story, plus a graphic frame for later selections. The frame is first
        // selected as an item, then characters 10 to 20 of the story become the text selection.
        frame = Add(ItemKind::TextFrame, { 500, 0 }, { 200, 200 });
        graphic = Add(ItemKind::GraphicFrame, { 800, 0 });
        story = Story({ frame }, 100, 100);
        Select({ frame });
        ASSERT_TRUE(Layout::SelectText(doc, 1, story, 10, 20));
    }
    UID frame = kInvalidUID;
    UID graphic = kInvalidUID;
    UID story = kInvalidUID;
};

TEST_F(TextSelection, TrackingAndGlyphScaleAreConverted)
{
    Model::Mark();
    // Tracking 50 is stored as 50/1000 = 0.05 on the selected range only. This splits the story
    // into three runs, the middle one covering characters 10 to 19, and reading it back converts
    // to 50 again.
    ASSERT_EQ(U().modifySelection(T, kCorvantIDTextAttrTracking, kInc, 50, nullptr), 0);
    EXPECT_TRUE(Logged(0x277, 28));
    const auto runs = Layout::TextRuns(doc, story);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1].start, 10);
    EXPECT_EQ(runs[1].length, 10);
    EXPECT_DOUBLE_EQ(runs[1].values[2], 0.05);
    EXPECT_DOUBLE_EQ(U().getSelectionCurrentValue(T, kCorvantIDTextAttrTracking), 50);

    // Glyph scale 120 per cent is stored as 1.2 and read back as 120. Point size reads 12 without
    // having been set.
    ASSERT_EQ(U().modifySelection(T, kCorvantIDTextAttrXGlyphScale, kInc, 120, nullptr), 0);
    EXPECT_DOUBLE_EQ(Layout::TextRuns(doc, story)[1].values[1], 1.2);
    EXPECT_DOUBLE_EQ(U().getCurrValueForTextAttr(kCorvantIDTextAttrXGlyphScale), 120);
    EXPECT_DOUBLE_EQ(U().getCurrValueForTextAttr(kCorvantIDTextAttrPointSize), 12);
    EXPECT_EQ(Layout::Commands().back().name, "textattr");
}

TEST_F(TextSelection, LeadingComesFromTheFirstSourceThatHasOne)
{
    // From the text attribute suite.
    ASSERT_TRUE(Layout::SetTextAttribute(doc, story, 10, 20, 0x1B1B, 16));
    EXPECT_DOUBLE_EQ(U().getCurrValueForTextAttr(kCorvantIDTextAttrLeading), 16);
    // Auto leading: the plug-in's selection suite answers.
    ASSERT_TRUE(Layout::SetTextAttribute(doc, story, 10, 20, 0x1B1B, -1));
    // The suite is installed only now, so the first reading came from the attribute alone. With
    // auto leading (-1) and the suite's text length set to 10, the suite's leading of 18 is used.
    Layout::AddSelectionSuite(ITrelvoSuite::kDefaultIID, new TestTrelvoSuite(Layout::SelectionBoss()),
        [](IPMUnknown* p) { delete static_cast<TestTrelvoSuite*>(p); });
    TestTrelvoSuite::length = 10;
    TestTrelvoSuite::leading = 18;
    EXPECT_DOUBLE_EQ(U().getCurrValueForTextAttr(kCorvantIDTextAttrLeading), 18);
    // No text selection there: the first text frame's first line (auto: 1.2 x 12).
    TestTrelvoSuite::length = -1;
    EXPECT_DOUBLE_EQ(U().getCurrValueForTextAttr(kCorvantIDTextAttrLeading), 14.4);
    // Nothing to read at all.
    Select({ graphic });
    EXPECT_DOUBLE_EQ(U().getCurrValueForTextAttr(kCorvantIDTextAttrLeading), 15.0);
}

TEST_F(TextSelection, AvailableToolsFollowTheSelection)
{
    EXPECT_EQ(U().refreshAvailableToolIds(), (std::vector { T })); // a text selection: no geometry
    // Selecting the frame as an item replaces the text selection, and both tools are offered.
    ASSERT_TRUE(Layout::SelectItems(doc, 1, { frame }));
    EXPECT_EQ(U().refreshAvailableToolIds(), (std::vector { G, T }));
    EXPECT_TRUE(U().selectionAllowsText());
    Select({ graphic });
    EXPECT_EQ(U().refreshAvailableToolIds(), (std::vector { G }));
    EXPECT_FALSE(U().selectionAllowsText());
    // Adding a tool that is already listed still leaves one entry.
    U().addAvailableToolId(G);
    EXPECT_EQ(U().availableToolIds().size(), 1u);
    Select({});
    EXPECT_EQ(U().refreshAvailableToolIds(), (std::vector<IDToolId> {}));
    // With nothing selected the two readers differ: getSelectionCurrentValue gives 1.0 for the x
    // position, while getCurrValueForGeomAttr gives kDefaultAttrValue.
    EXPECT_DOUBLE_EQ(U().getSelectionCurrentValue(G, kCorvantIDGeometryXPos), 1.0);
    EXPECT_DOUBLE_EQ(U().getCurrValueForGeomAttr(kCorvantIDGeometryXPos), IDComputeSelectionUtils::kDefaultAttrValue);
}

class WindowTables : public SelectionComputation {
protected:
    // AddRef gives the returned InterfacePtr a reference of its own to release.
    InterfacePtr<IDocument> Document() const
    {
        InterfacePtr<IDocument> document(Utils<ILayoutUIUtils>()->GetFrontDocument());
        document->AddRef();
        return document;
    }
    // Lists each stored window as key=first UID, or key=- when its list is empty, in the table's
    // iteration order.
    static std::vector<std::string> Keys()
    {
        std::vector<std::string> keys;
        for (const auto& [key, items] : Friend::Entries())
            keys.push_back(key.Text() + "=" + (items.Length() ? std::to_string(items.At(0)) : "-"));
        return keys;
    }
    UIDList One(UID uid) const { return List({ uid }); }
};

TEST_F(WindowTables, WindowsOpeningAndClosingRenumberTheStoredSelections)
{
    const PMString id = "/work/Report.pld";
    Friend::SetWindowItems(id, One(101));
    Model::AddWindow(doc);
    // Once a second window opens, the entry stored under the plain id becomes window 2.
    U().documentWindowOpening(id, Document());
    EXPECT_EQ(Keys(), (std::vector<std::string> { "/work/Report.pld:2=101" }));
    Friend::SetWindowItems("/work/Report.pld:1", One(102));
    Model::AddWindow(doc);
    // Opening a third window moves each numbered entry up by one: :1 becomes :2 and :2 becomes :3.
    U().documentWindowOpening(id, nullptr);
    EXPECT_EQ(Keys(), (std::vector<std::string> { "/work/Report.pld:2=102", "/work/Report.pld:3=101" }));

    // Window 1 of 3 closes: 2 and 3 move down.
    U().documentWindowClosing(1, Document());
    Model::CloseWindow(doc, 1);
    EXPECT_EQ(Keys(), (std::vector<std::string> { "/work/Report.pld:1=102", "/work/Report.pld:2=101" }));
    // Window 2 of 2 closes: the remaining one is the plain document id.
    U().documentWindowClosing(2, Document());
    Model::CloseWindow(doc, 2);
    EXPECT_EQ(Keys(), (std::vector<std::string> { "/work/Report.pld=102" }));
    // The last close also makes the plain id the current window and sets the navigation flow to
    // kSelectingAnotherObject.
    EXPECT_EQ(Friend::CurrentWindow(), id);
    EXPECT_EQ(Friend::NavFlow(), IDComputeSelectionUtils::kSelectingAnotherObject);
    EXPECT_EQ(U().availableToolIds(), (std::vector { G })); // geometry whatever the items
}

TEST_F(WindowTables, ClosingWindow1Of2MovesWindow2ToThePlainId)
{
    const PMString id = "/work/Report.pld";
    Model::AddWindow(doc);
    Friend::SetWindowItems("/work/Report.pld:1", One(1));
    Friend::SetWindowItems("/work/Report.pld:2", One(2));
    // Closing window 1 drops its entry. Window 2, the only one left, is then stored under the
    // plain id.
    U().documentWindowClosing(1, Document());
    EXPECT_EQ(Keys(), (std::vector<std::string> { "/work/Report.pld=2" }));
}

TEST_F(WindowTables, TheEntriesOfAClosedDocumentAreDropped)
{
    // A lone window titled "Untitled-n @ 100%" has the number n, so its plain entry would stay.
    Friend::SetWindowItems("/work/Report.pld", One(7));
    const int32 untitled = Model::NewDocument();
    const UID item = Layout::AddItem(untitled, Layout::AddSpread(untitled, { 0, 0, 100, 100 }, {}), {});
    InterfacePtr<ILayoutControlData> front(Utils<ILayoutUIUtils>()->QueryFrontLayoutData());
    UIDList items(front->GetDataBase());
    items.Append(item);
    // The untitled document's key comes from the doc helper, and the test checks it is Untitled-
    // plus the window number, the case the comment above describes.
    const PMString untitledId = qvx::IDDocHelper(Document()).docId();
    Friend::SetWindowItems(untitledId, items);
    InterfacePtr<IWindow> window(Utils<IWindowUtils>()->QueryFrontWindow(front->GetDataBase(), IWindowUtils::kLayoutWindow));
    const int32 number = qvx::IDDocHelper::getWindowNumber(window);
    EXPECT_EQ("Untitled-" + std::to_string(number), untitledId.Text());
    // Closing the window and then the document removes that document's entry and leaves only the
    // other document's.
    U().documentWindowClosing(number, Document());
    Model::CloseDocument(untitled);
    EXPECT_EQ(Keys(), (std::vector<std::string> { "/work/Report.pld=7" }));
}

}
