/*
 * Tests drawing, hit testing, drag outlines and tracking for cells of text, icon-and-text, icon
 * and pop-up columns. The tests call the row methods directly with cell rectangles and an
 * offscreen bitmap. The fixture clears the toolkit's records of drawn texts, shown pop-ups and
 * queued pop-up choices, so each test reads only what it caused. Rows keep an icon reference from
 * construction until their destructor and hand out an extra one on each CopyIcon. Pop-up rows
 * retain their menu on each copy, which lets the tests check that the menu's count returns to one.
 */
#include "browser_fixture.h"

#include <stdexcept>
#include <vector>

namespace {

using DBx::DataBrowser;
using DBx::PropertyIDType;
using dbxtest::CFText;

// A null text passes through, giving a row that has no text.
CFStringRef NewText(const char* text) { return text ? standin::cf::CreateStringUtf8(text) : nullptr; }

IconRef NewIcon()
{
    IconRef icon = nullptr;
    // The caller owns the icon reference; it stays null if the lookup fails.
    GetIconRef(kOnSystemDisk, kSystemIconsCreator, kGenericDocumentIcon, &icon);
    return icon;
}

// A description column and an icon column.
struct TextRow : dbxtest::Kept<DataBrowser::Item>, DBx::TextPropertyAccessor<'text', true>,
                 DBx::IconPropertyAccessor<'edit', true> {
    explicit TextRow(const char* shown) : text(shown) {}
    // Releases the reference taken by NewIcon when the row was built.
    ~TextRow() override { ReleaseIconRef(icon); }
    CFStringRef CopyText(PropertyIDType<'text'>, const DataBrowser&) const override { return NewText(text); }
    IconRef CopyIcon(PropertyIDType<'edit'>, const DataBrowser&) const override
    {
        // Acquired before it is returned, so the caller's release leaves the row's own reference
        // intact.
        AcquireIconRef(icon);
        return icon;
    }
    const char* text;
    IconRef icon = NewIcon();
};

struct NamedRow : dbxtest::Kept<DataBrowser::Item>, DBx::IconAndTextPropertyAccessor<'ticn', true> {
    explicit NamedRow(const char* shown) : name(shown) {}
    ~NamedRow() override { ReleaseIconRef(icon); }
    IconRef CopyIcon(PropertyIDType<'ticn'>, const DataBrowser&) const override
    {
        AcquireIconRef(icon);
        return icon;
    }
    CFStringRef CopyText(PropertyIDType<'ticn'>, const DataBrowser&) const override { return NewText(name); }
    const char* name;
    IconRef icon = NewIcon();
};

struct PopUpRow : dbxtest::Kept<DataBrowser::Item>, DBx::MenuPropertyAccessor<'hotk'> {
    PopUpRow(MenuRef shown, UInt16 item) : menu(shown), value(item) {}
    MenuRef CopyMenu(PropertyIDType<'hotk'>, const DataBrowser&) const override
    {
        if (menu)
            RetainMenu(menu);
        return menu;
    }
    UInt16 GetValue(PropertyIDType<'hotk'>, const DataBrowser&) const override { return value; }
    // Every requested item is recorded, but it is adopted only when answer is noErr, so a test can
    // make the row refuse a choice.
    OSStatus SetValue(PropertyIDType<'hotk'>, const DataBrowser&, UInt16 item) override
    {
        setValues.push_back(item);
        if (answer == noErr)
            value = item;
        return answer;
    }
    MenuRef menu;
    UInt16 value;
    OSStatus answer = noErr;
    std::vector<UInt16> setValues;
};

Rect RegionBounds(RgnHandle region)
{
    Rect bounds {};
    GetRegionBounds(region, &bounds);
    return bounds;
}

class ColumnDrawing : public dbxtest::BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        // A 320×240 bitmap with 8 bits per component and 4 bytes per pixel, hence 1280 bytes per
        // row.
        canvas = CGBitmapContextCreate(nullptr, 320, 240, 8, 320 * 4, nullptr, kCGImageAlphaPremultipliedFirst);
        standin::toolkit::ClearTextsDrawn();
        standin::toolkit::ClearPopUpsShown();
        standin::toolkit::ClearPopUpChoices();
    }
    void TearDown() override
    {
        CGContextRelease(canvas);
        BrowserTest::TearDown();
    }
    // Returns a static empty record when nothing has been drawn, so callers never index an empty
    // vector.
    const standin::toolkit::DrawnText& LastText()
    {
        static const standin::toolkit::DrawnText none {};
        const auto& texts = standin::toolkit::TextsDrawn();
        return texts.empty() ? none : texts.back();
    }
    void DrawCell(DataBrowser::Item& row, DataBrowserPropertyID property, const CGRect& cell)
    {
        row.Draw(*browser, property, 0, cell, canvas);
    }
    DataBrowserTrackingResult TrackCell(DataBrowser::Item& row, DataBrowserPropertyID property, const CGRect& cell)
    {
        // The press lands 5 points right of and below the cell's origin.
        return row.Track(*browser, property, cell, CGPointMake(cell.origin.x + 5, cell.origin.y + 5), 0);
    }
    bool Hits(DataBrowser::Item& row, DataBrowserPropertyID property, const CGRect& cell, CGFloat x, CGFloat y)
    {
        // The hit rectangle is 1×1 at x, y.
        return row.HitTest(*browser, property, cell, CGRectMake(x, y, 1, 1));
    }
    std::size_t UpdatesOf(const DataBrowser::Item& row)
    {
        std::size_t count = 0;
        for (const auto& call : standin::toolkit::BrowserUpdateCalls(control))
            count += call.property == 'hotk' && call.items == std::vector<DataBrowserItemID> { DataBrowser::IDOf(&row) };
        return count;
    }

    CGContextRef canvas = nullptr;
};

TEST_F(ColumnDrawing, TextCellsHitAndOutlineOnlyTheirShownText)
{
    const CGRect cell = CGRectMake(10, 20, 100, 30);
    TextRow longRow("A description much too long for its column");
    DrawCell(longRow, 'text', cell);
    // Copied so that later drawing cannot change the record being checked.
    const auto drawn = LastText();
    ASSERT_FALSE(drawn.text.empty());
    EXPECT_EQ(drawn.text.back(), u'\u2026') << "shortened at its end";
    EXPECT_EQ(drawn.bounds.left, 10);
    // The text must fit in the 100-wide cell that starts at x 10, so its right edge is at most
    // 110.
    EXPECT_LE(drawn.bounds.right, 110);
    RgnHandle region = NewRgn();
    longRow.GetDragRgn(*browser, 'text', cell, region);
    const Rect outline = RegionBounds(region);
    EXPECT_EQ(outline.left, drawn.bounds.left);
    EXPECT_EQ(outline.top, drawn.bounds.top);
    EXPECT_EQ(outline.right, drawn.bounds.right);
    EXPECT_EQ(outline.bottom, drawn.bounds.bottom);
    DisposeRgn(region);
    // The cell spans y 20 to 50; the text is centred vertically at its own height, so its top lies
    // below 20.
    EXPECT_GT(outline.top, 20) << "the text's height, centred, not the cell's";

    struct Case {
        const char* what;
        const char* text;
        CGFloat x, y;
        bool hit;
    } cases[] = {
        { "on a long text", "A description much too long for its column", 50, 35, true },
        { "above a long text, inside the cell", "A description much too long for its column", 50, 21, false },
        { "on a short text", "ab", 12, 35, true },
        { "right of a short text", "ab", 90, 35, false },
        { "a row without text", nullptr, 12, 35, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextRow row(c.text);
        EXPECT_EQ(Hits(row, 'text', cell, c.x, c.y), c.hit);
        EXPECT_EQ(TrackCell(row, 'text', cell), kDataBrowserContentHit);
    }
}

TEST_F(ColumnDrawing, IconAndNameCellsSplitIntoIconSquareAndText)
{
    const CGRect cell = CGRectMake(10, 20, 100, 16);
    NamedRow row("Menus of the image editor and their commands");
    DrawCell(row, 'ticn', cell);
    const auto drawn = LastText();
    // The icon square is as wide as the cell is high (16), and the text starts 5 after it: 10 + 16
    // + 5 = 31.
    EXPECT_EQ(drawn.bounds.left, 31) << "x + 16 + 5";
    CFMutableStringRef fitted = CFStringCreateMutableCopy(nullptr, 0, CFText(row.name).ref);
    // 84 is the cell's 100 width minus the 16-wide icon square.
    TruncateThemeText(fitted, kThemeViewsFont, kThemeStateActive, 84, truncEnd, nullptr);
    EXPECT_EQ(drawn.text, standin::cf::Characters(fitted)) << "shortened to a width of 84";
    CFRelease(fitted);

    // Hits: the icon by its opaque pixels, the text by its bounds; nothing in the gap.
    NamedRow shortRow("ab");
    struct Case {
        const char* what;
        CGFloat x, y;
        bool hit;
    } cases[] = {
        { "icon centre", 18, 28, true },
        { "transparent icon corner", 10, 20, false },
        { "gap after the icon", 28, 28, false },
        { "the text", 33, 28, true },
        { "right of the text", 80, 28, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Hits(shortRow, 'ticn', cell, c.x, c.y), c.hit);
    }

    // The outline: the icon's shape and the text's rectangle.
    RgnHandle region = NewRgn();
    shortRow.GetDragRgn(*browser, 'ticn', cell, region);
    // Points are {v, h}: these probe the icon centre, the icon corner, the gap and the text.
    EXPECT_TRUE(PtInRgn(Point { 28, 18 }, region));
    EXPECT_FALSE(PtInRgn(Point { 20, 10 }, region));
    EXPECT_FALSE(PtInRgn(Point { 28, 28 }, region));
    EXPECT_TRUE(PtInRgn(Point { 28, 33 }, region));
    const Rect outline = RegionBounds(region);
    EXPECT_EQ(outline.left, 10);
    // The bottom is 20 + 16; the right edge stays short of 60 because "ab" is narrow.
    EXPECT_EQ(outline.bottom, 36);
    EXPECT_LT(outline.right, 60);
    DisposeRgn(region);
}

TEST_F(ColumnDrawing, IconCellsHitAndOutlineTheirOpaquePixels)
{
    TextRow row("x");
    const CGRect cell = CGRectMake(40, 40, 32, 32);
    // The icon fills the 32×32 cell at 40,40, so its centre 56,56 is opaque and its corner is not.
    EXPECT_TRUE(Hits(row, 'edit', cell, 56, 56));
    EXPECT_FALSE(Hits(row, 'edit', cell, 40, 40));
    EXPECT_EQ(TrackCell(row, 'edit', cell), kDataBrowserContentHit);
    // Text and icon outlines added to one region, as the list gathers a dragged row's cells.
    RgnHandle outline = NewRgn();
    RgnHandle cellRegion = NewRgn();
    row.GetDragRgn(*browser, 'edit', cell, cellRegion);
    UnionRgn(outline, cellRegion, outline);
    row.GetDragRgn(*browser, 'text', CGRectMake(80, 40, 100, 32), cellRegion);
    UnionRgn(outline, cellRegion, outline);
    EXPECT_TRUE(PtInRgn(Point { 56, 56 }, outline));
    EXPECT_FALSE(PtInRgn(Point { 41, 41 }, outline));
    // {v, h} again: x 82 lies in the text cell, which starts at 80, and x 170 lies well past the
    // short "x".
    EXPECT_TRUE(PtInRgn(Point { 56, 82 }, outline));
    EXPECT_FALSE(PtInRgn(Point { 56, 170 }, outline));
    DisposeRgn(cellRegion);
    DisposeRgn(outline);
}

TEST_F(ColumnDrawing, PopUpCellsTrackTheirMenu)
{
    MenuRef menu = nullptr;
    CreateNewMenu(7, 0, &menu);
    for (const char* item : { "One", "Two", "Three" })
        AppendMenuItemTextWithCFString(menu, CFText(item).ref, 0, 0, nullptr);
    PopUpRow row(menu, 2);
    // The row is put into a real list so the update calls for its ID can be counted.
    AddColumn('hotk', 120, kDataBrowserCustomType);
    DataBrowser::Item* one[] = { &row };
    browser->AddItems(1, one, nullptr, kDataBrowserItemsPreSorted);
    const CGRect cell = CGRectMake(10, 20, 120, 16);

    DrawCell(row, 'hotk', cell);
    const CGRect widget = DrawFlatPopupMenuWidget(kThemeStateActive, cell, false, nullptr);
    EXPECT_EQ(LastText().text, u"Two");
    // The text starts 2 points after the pop-up widget, whose width the toolkit reports for this
    // cell.
    EXPECT_EQ(LastText().bounds.left, SInt16(10 + widget.size.width + 2));
    // x 125 and y 35 lie inside the cell's 10–130 and 20–36 ranges, near its right end.
    EXPECT_TRUE(Hits(row, 'hotk', cell, 125, 35));

    struct Case {
        const char* what;
        MenuItemIndex choice;
        OSStatus answer;
        std::vector<UInt16> setValues;
        std::size_t refreshes;
    } cases[] = {
        { "the current item chosen again", 2, noErr, { 2 }, 1 },
        { "dismissed", 0, noErr, {}, 0 },
        { "a choice the row refuses", 3, paramErr, { 3 }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        row.setValues.clear();
        row.answer = c.answer;
        const std::size_t before = UpdatesOf(row);
        standin::toolkit::QueuePopUpChoice(c.choice);
        // Tracking a pop-up cell ends the tracking whatever was chosen.
        EXPECT_EQ(TrackCell(row, 'hotk', cell), kDataBrowserStopTracking);
        EXPECT_EQ(row.setValues, c.setValues);
        EXPECT_EQ(UpdatesOf(row) - before, c.refreshes);
        ASSERT_FALSE(standin::toolkit::PopUpsShown().empty());
        const auto& shown = standin::toolkit::PopUpsShown().back();
        EXPECT_EQ(shown.popUpItem, 2);
        ASSERT_EQ(shown.marks.size(), 3u);
        // marks[1] belongs to item 2, the row's value.
        EXPECT_NE(shown.marks[1], 0) << "the current item checked while up";
    }
    CharParameter mark = 0;
    GetItemMark(menu, 2, &mark);
    EXPECT_EQ(mark, 0) << "and unchecked after";
    // Only the reference from CreateNewMenu remains, so every CopyMenu during drawing and tracking
    // was balanced.
    EXPECT_EQ(GetMenuRetainCount(menu), 1u) << "every copy released";

    // No valid menu: nothing pops up and nothing is hit.
    PopUpRow none(nullptr, 1);
    standin::toolkit::ClearPopUpsShown();
    // With a null menu the press misses and no pop-up is shown.
    EXPECT_EQ(TrackCell(none, 'hotk', cell), kDataBrowserNothingHit);
    EXPECT_TRUE(standin::toolkit::PopUpsShown().empty());
    DrawCell(none, 'hotk', cell);
    ReleaseMenu(menu);
    browser.reset();
}


// A row that throws while it answers (rows without a name do) leaves no region of a drag outline
// and no reference to a pop-up cell's menu behind.
TEST_F(ColumnDrawing, ARowThatThrowsLeavesNoRegionOrMenuReferenceBehind)
{
    struct NamelessRow : NamedRow {
        NamelessRow() : NamedRow(nullptr) {}
        CFStringRef CopyText(PropertyIDType<'ticn'>, const DataBrowser&) const override
        {
            // Throws where a name is asked for, in the middle of building the drag outline.
            throw std::runtime_error("no name");
        }
    } nameless;
    // The count of live regions is taken before the call, so any region GetDragRgn creates and
    // then fails to dispose when the throw happens shows up at 743.
    const std::size_t regions = standin::toolkit::RegionsAlive();
    RgnHandle outline = NewRgn();
    EXPECT_ANY_THROW(nameless.GetDragRgn(*browser, 'ticn', CGRectMake(10, 20, 100, 16), outline));
    DisposeRgn(outline);
    EXPECT_EQ(standin::toolkit::RegionsAlive(), regions);

    struct FailingChoiceRow : PopUpRow {
        using PopUpRow::PopUpRow;
        OSStatus SetValue(PropertyIDType<'hotk'>, const DataBrowser&, UInt16) override
        {
            throw std::runtime_error("no such choice");
        }
    };
    MenuRef menu = nullptr;
    CreateNewMenu(7, 0, &menu);
    for (const char* item : { "One", "Two" })
        AppendMenuItemTextWithCFString(menu, CFText(item).ref, 0, 0, nullptr);
    FailingChoiceRow row(menu, 1);
    AddColumn('hotk', 120, kDataBrowserCustomType);
    // Each of the three presses chooses item 2, so SetValue throws after the menu was copied; the
    // retain count at 762 shows every copy was released anyway.
    for (int press = 0; press < 3; ++press) {
        standin::toolkit::QueuePopUpChoice(2);
        EXPECT_ANY_THROW(TrackCell(row, 'hotk', CGRectMake(10, 20, 120, 16)));
    }
    EXPECT_EQ(GetMenuRetainCount(menu), 1u);
    ReleaseMenu(menu);
}
}
