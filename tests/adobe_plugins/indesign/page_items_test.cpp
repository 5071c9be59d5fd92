/*
 * Checks IDPageItemHelper and IDPageItems against small layouts built in LayoutFixture. Each test
 * places groups, frames, splines or stories, wraps their UIDs in a helper or an item list, and
 * compares the results with values worked out from the placed geometry. canModifyAttr and
 * containTextObjects read the document's selection, so those tests set the selection before
 * asking. The last test closes the document, so its final check has to stay after everything that
 * needs the document.
 */
#include "IDPageItemHelper.h"
#include "IDPageItems.h"

#include "layout_fixture.h"

namespace {

using trl::IDPageItemHelper;
using trl::IDPageItems;

class PageItems : public LayoutFixture {
protected:
    // A new helper is built on the fixture's database for each call, so each assertion works from
    // the UID alone.
    IDPageItemHelper Helper(UID item) const { return IDPageItemHelper(Db(), item); }
};

// The walk always takes the first child. Outer holds only inner; inner's first child is innermost,
// because the spline is added after it. Innermost's first child is the frame, so the frame is
// found three levels down and the spline is never reached.
TEST_F(PageItems, AGroupOfGroupsDescendsToItsFirstNonGroup)
{
    const UID outer = Layout::AddGroup(doc, spread);
    const UID inner = Layout::AddGroup(doc, outer);
    const UID innermost = Layout::AddGroup(doc, inner);
    const UID frame = Add(ItemKind::GraphicFrame, { 500, 0 }, { 100, 50 }, innermost);
    Add(ItemKind::Spline, { 600, 0 }, { 10, 10 }, inner);
    EXPECT_EQ(Helper(outer).getFirstNonGroupElemFromGroup(), frame);
    // A non-group returns itself, and its spread is found through all three enclosing groups.
    EXPECT_EQ(Helper(frame).getFirstNonGroupElemFromGroup(), frame);
    EXPECT_EQ(Helper(frame).getSpreadUID(), spread);
    // A group without children stops the walk at the last group reached.
    const UID empty = Layout::AddGroup(doc, spread);
    // With nothing inside, the result is kInvalidUID.
    EXPECT_EQ(Helper(empty).getFirstNonGroupElemFromGroup(), kInvalidUID);
}

// The same item at 1611,395 counts as inside for kPagesBounds with only its top-left corner on a
// page, but not for kSpreadBounds, where one corner outside is enough to fail.
TEST_F(PageItems, CornerTestAgainstPagesAndSpread)
{
    struct Case {
        const char* name;
        PMPoint at;
        PMPoint size;
        IDPageItemHelper::BoundsReference reference;
        bool inside;
    };
    // Items carry a stroke of 1, so half a point lies outside their path.
    const Case cases[] = {
        { "top-left corner alone on a page", { 1611, 395 }, { 100, 100 }, IDPageItemHelper::kPagesBounds, true },
        { "entirely on the pasteboard", { 0, 0 }, { 100, 100 }, IDPageItemHelper::kPagesBounds, false },
        { "entirely on the pasteboard, spread", { 0, 0 }, { 100, 100 }, IDPageItemHelper::kSpreadBounds, false },
        { "one corner out of the spread", { 1611, 395 }, { 100, 100 }, IDPageItemHelper::kSpreadBounds, false },
        { "edge within 1e-8 of the spread", { 388.5 - 0.5e-8, -395.5 }, { 100, 100 }, IDPageItemHelper::kSpreadBounds, true },
        { "edge 1e-6 beyond the spread", { 388.5 - 1e-6, -395.5 }, { 100, 100 }, IDPageItemHelper::kSpreadBounds, false },
        { "pasteboard reference", { 500, 0 }, { 100, 100 }, IDPageItemHelper::kPasteboardBounds, false },
    };
    // The spread's left edge is at 388 in pasteboard coordinates (see the spreadBounds checks
    // below). With the half-point stroke, an item at 388.5 − 0.5e-8 reaches 0.5e-8 past that edge
    // and still counts as inside, while 1e-6 past counts as outside.
    for (const Case& c : cases) {
        const UID item = Add(ItemKind::GraphicFrame, c.at, c.size);
        EXPECT_EQ(Helper(item).isInsideBounds(c.reference, -1), c.inside) << c.name;
    }
}

// The third argument is how many corners may lie outside. {90,90,110,110} has three corners beyond
// 100, so it fails with 0 and passes with 3. {200,200,300,300} has all four outside and fails even
// with 3. Edges 1e-8 outside still pass with 0.
TEST_F(PageItems, StaticCornerTestCountsCornersOutside)
{
    const PMRect enclosing { 0, 0, 100, 100 };
    struct Case {
        PMRect included;
        unsigned short allowed;
        bool inside;
    };
    const Case cases[] = {
        { { 10, 10, 20, 20 }, 0, true },
        { { 90, 90, 110, 110 }, 0, false },
        { { 90, 90, 110, 110 }, 3, true },
        { { 200, 200, 300, 300 }, 3, false },
        { { -1e-8, 0, 100 + 1e-8, 100 }, 0, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(IDPageItemHelper::isInsideBounds(c.included, enclosing, c.allowed), c.inside);
}

// bounds(box, true) adds the half-point stroke, giving 499.5 instead of 500. spreadBounds returns
// the spread's rectangle: left 388 on the pasteboard and −612 in inner coordinates. An unknown UID
// and a default-built helper both give kFailure.
TEST_F(PageItems, BoundsAndSpreadBoundsInBothCoordinateSystems)
{
    const UID item = Add(ItemKind::GraphicFrame, { 500, 0 }, { 100, 50 });
    PMRect box;
    ASSERT_EQ(Helper(item).bounds(box, false), kSuccess);
    EXPECT_DOUBLE_EQ(box.left, 500);
    EXPECT_DOUBLE_EQ(box.right, 600);
    ASSERT_EQ(Helper(item).bounds(box, true), kSuccess);
    EXPECT_DOUBLE_EQ(box.left, 499.5);
    ASSERT_EQ(Helper(item).spreadBounds(box, IDPageItemHelper::kPasteboard), kSuccess);
    EXPECT_DOUBLE_EQ(box.left, 388);
    ASSERT_EQ(Helper(item).spreadBounds(box, IDPageItemHelper::kInner), kSuccess);
    EXPECT_DOUBLE_EQ(box.left, -612);
    EXPECT_EQ(IDPageItemHelper(Db(), 9999).bounds(box, true), kFailure);
    EXPECT_EQ(IDPageItemHelper().spreadBounds(box, IDPageItemHelper::kInner), kFailure);
}

// isFrame is true for graphic and text frames but false for placed content; an empty list holds no
// geometric objects.
TEST_F(PageItems, KindsOfItems)
{
    const UID graphic = Add(ItemKind::GraphicFrame, { 500, 0 });
    const UID spline = Add(ItemKind::Spline, { 500, 0 });
    const UID placed = Add(ItemKind::PlacedContent, { 500, 0 });
    const UID text = Add(ItemKind::TextFrame, { 500, 0 });
    EXPECT_TRUE(Helper(spline).isSpline());
    EXPECT_FALSE(Helper(graphic).isSpline());
    EXPECT_TRUE(Helper(graphic).isFrame());
    EXPECT_TRUE(Helper(text).isFrame());
    EXPECT_FALSE(Helper(placed).isFrame());
    EXPECT_TRUE(IDPageItems(List({ placed, spline })).containSplines());
    EXPECT_TRUE(IDPageItems(List({ placed, graphic })).containSplines()); // any frame counts
    EXPECT_FALSE(IDPageItems(List({ placed })).containSplines());
    EXPECT_FALSE(IDPageItems(UIDList()).containGeomObjects());
    EXPECT_TRUE(IDPageItems(List({ graphic })).containGeomObjects());
}

// With the geometry tool, position, size and scale can be changed only on the plain item, while
// rotation, shear and stroke work on both. Length, the test attribute, a text attribute and tool 5
// are always refused.
TEST_F(PageItems, CanModifyAttrFollowsTheRules)
{
    const UID plain = Add(ItemKind::GraphicFrame, { 500, 0 });
    standin::pagelayout::ItemSpec anchoredSpec;
    anchoredSpec.anchored = true;
    const UID anchored = Layout::AddItem(doc, spread, anchoredSpec);
    constexpr IDToolId G = kCorvantIDGeometryTool;
    struct Case {
        IDToolId tool;
        IDAttrId attr;
        bool plain;
        bool anchored;
    };
    const Case cases[] = {
        { G, kCorvantIDGeometryXPos, true, false },
        { G, kCorvantIDGeometryYPos, true, false },
        { G, kCorvantIDGeometryWidth, true, false },
        { G, kCorvantIDGeometryHeight, true, false },
        { G, kCorvantIDGeometryLength, false, false },
        { G, kCorvantIDGeometryXScale, true, false },
        { G, kCorvantIDGeometryYScale, true, false },
        { G, kCorvantIDGeometryRotation, true, true },
        { G, kCorvantIDGeometryShear, true, true },
        { G, kCorvantIDGeometryStroke, true, true },
        { G, kCorvantIDGeometryTestAttr, false, false },
        { G, kCorvantIDTextAttrPointSize, false, false },
        { IDToolId(5), kCorvantIDGeometryStroke, false, false },
        { kCorvantIDTextTool, kCorvantIDTextAttrPointSize, false, false }, // no text in the selection
    };
    // `which` is 0 for the plain item and 1 for the anchored one, and selects the expected column;
    // each list is made the selection before it is asked.
    for (const auto& [items, which] : { std::pair { std::vector { plain }, 0 }, { std::vector { anchored }, 1 } }) {
        ASSERT_TRUE(Layout::SelectItems(doc, 1, items));
        for (const Case& c : cases) {
            EXPECT_EQ(IDPageItems(List(items)).canModifyAttr(c.tool, c.attr), which ? c.anchored : c.plain)
                << "tool " << c.tool << " attr " << c.attr << (which ? " anchored" : " plain");
        }
    }
}

// The first and middle frames share a story and count as threaded. The lone frame, alone in its
// story, does not, and neither does the frame with no story.
TEST_F(PageItems, ThreadedFramesAndTheirText)
{
    const UID first = Add(ItemKind::TextFrame, { 400, 0 });
    const UID middle = Add(ItemKind::TextFrame, { 600, 0 });
    const UID last = Add(ItemKind::TextFrame, { 800, 0 });
    const UID lone = Add(ItemKind::TextFrame, { 1100, 0 });
    const UID empty = Add(ItemKind::TextFrame, { 1300, 0 });
    const UID graphic = Add(ItemKind::GraphicFrame, { 1300, 200 });
    const UID story = Story({ first, middle, last }, 250, 100);
    const UID loneStory = Story({ lone }, 30, 100);
    EXPECT_TRUE(Helper(middle).isThreadedTextFrame());
    EXPECT_TRUE(Helper(first).isThreadedTextFrame());
    EXPECT_FALSE(Helper(lone).isThreadedTextFrame());
    EXPECT_FALSE(Helper(empty).isThreadedTextFrame());

    // The middle frame spans 100 to 200. kOneCharSpan ends one past the start, at 101, and a
    // graphic frame has no text, so it reports start −1.
    const auto range = Helper(middle).getTextRange(IDPageItemHelper::kTextFrameSpan);
    EXPECT_EQ(range.start, 100);
    EXPECT_EQ(range.end, 200);
    EXPECT_EQ(Helper(middle).getTextRange(IDPageItemHelper::kOneCharSpan).end, 101);
    EXPECT_EQ(Helper(graphic).getTextRange(IDPageItemHelper::kTextFrameSpan).start, -1);

    // The middle frame's text starts at 100: its attribute and first line are read there.
    ASSERT_TRUE(Layout::SetTextAttribute(doc, story, 100, 250, 0x1B03, 20));
    // This value starts at 140, after the middle frame's first line at 100, so that frame keeps
    // its auto leading while the last frame, after 200, reads 30.
    ASSERT_TRUE(Layout::SetTextAttribute(doc, story, 140, 250, 0x1B1B, 30));
    EXPECT_DOUBLE_EQ(Helper(middle).getTextAttrForFrame(ClassID(0x1B03)), 20);
    EXPECT_DOUBLE_EQ(Helper(middle).getTextLeadingForFrame(), 24); // auto: 1.2 x 20
    EXPECT_DOUBLE_EQ(Helper(last).getTextLeadingForFrame(), 30);
    // Untouched text reads 12. Class 0x1234, a graphic frame and a frame without a story all give
    // −1.0.
    EXPECT_DOUBLE_EQ(Helper(lone).getTextAttrForFrame(ClassID(0x1B03)), 12);
    EXPECT_DOUBLE_EQ(Helper(lone).getTextAttrForFrame(ClassID(0x1234)), -1.0);
    EXPECT_DOUBLE_EQ(Helper(graphic).getTextAttrForFrame(ClassID(0x1B03)), -1.0);
    EXPECT_DOUBLE_EQ(Helper(graphic).getTextLeadingForFrame(), -1.0);
    EXPECT_DOUBLE_EQ(Helper(empty).getTextLeadingForFrame(), -1.0);
    (void)loneStory;
}

// containTextObjects first asks the selection: a text selection makes any non-empty list report
// text. With only items selected, it looks at the items themselves, and firstTextFrame returns the
// first text frame in the list or kInvalidUID.
TEST_F(PageItems, TextObjectsByTheSuiteAndByTheItems)
{
    const UID text = Add(ItemKind::TextFrame, { 400, 0 });
    const UID graphic = Add(ItemKind::GraphicFrame, { 600, 0 });
    const UID story = Story({ text }, 50, 100);

    // By the suite: a text selection makes any non-empty list hold text.
    ASSERT_TRUE(Layout::SelectText(doc, 1, story, 5, 10));
    EXPECT_TRUE(IDPageItems(List({ graphic })).containTextObjects());
    EXPECT_FALSE(IDPageItems(List({})).containTextObjects());
    // By the items: the suite has no text to offer.
    ASSERT_TRUE(Layout::SelectItems(doc, 1, { graphic }));
    EXPECT_TRUE(IDPageItems(List({ graphic, text })).containTextObjects());
    EXPECT_FALSE(IDPageItems(List({ graphic })).containTextObjects());
    EXPECT_EQ(IDPageItems(List({ graphic, text })).firstTextFrame().uid(), text);
    EXPECT_EQ(IDPageItems(List({ graphic })).firstTextFrame().uid(), kInvalidUID);
}

// The items span 500–800 by 0–200, so their centre is 650,100. An empty list counts as having no
// anchored items.
TEST_F(PageItems, AnchoringCentreAndReferencePoint)
{
    const UID a = Add(ItemKind::GraphicFrame, { 500, 0 }, { 100, 100 });
    const UID b = Add(ItemKind::GraphicFrame, { 700, 100 }, { 100, 100 });
    standin::pagelayout::ItemSpec anchoredSpec;
    anchoredSpec.anchored = true;
    const UID anchored = Layout::AddItem(doc, spread, anchoredSpec);
    EXPECT_TRUE(IDPageItems(List({ a, b })).areAllNotAnchored());
    EXPECT_FALSE(IDPageItems(List({ a, anchored })).areAllNotAnchored());
    EXPECT_TRUE(IDPageItems(List({})).areAllNotAnchored());
    const PMPoint centre = IDPageItems(List({ a, b })).center();
    EXPECT_DOUBLE_EQ(centre.x, 650);
    EXPECT_DOUBLE_EQ(centre.y, 100);

    // A result of 0 means the front layout's reference point was set, which is read back below as
    // kCenter.
    ASSERT_EQ(IDPageItems(List({ a, b })).setRefPointToCenter(nullptr), 0);
    InterfacePtr<ILayoutControlData> front(Utils<ILayoutUIUtils>()->QueryFrontLayoutData());
    PMPoint point;
    ReferencePointPosition position = kTopLeft;
    Utils<IRefPointUIUtils>()->GetReferencePoint(front, point, position);
    EXPECT_EQ(position, kCenter);
    // With the document closed, the same call returns 1.
    Model::CloseDocument(doc);
    EXPECT_EQ(IDPageItems(List({ a })).setRefPointToCenter(nullptr), 1);
}

}
