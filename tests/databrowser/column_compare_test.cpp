/*
 * Tests how rows order by a column through IsLessThan and the property table's compare, mostly
 * with the null browser and finally inside a real list. Rows are Kept so the test owns them.
 * NamedRow pairs an icon-and-text 'ticn' column with a 'shrt' text column, IconRow has only an
 * icon and PopUpRow a menu. The tests cover text order that ignores case and reads numbers, empty
 * names, address order for rows without the compared accessor, separate casts per row class,
 * pop-up order by item text, and the absence of help.
 */
#include "browser_fixture.h"

namespace {

using DBx::DataBrowser;
using DBx::PropertyIDType;
using dbxtest::CFText;

// A row of the icon-and-name kind with a short name column: both sort by text.
struct NamedRow : dbxtest::Kept<DataBrowser::Item>, DBx::IconAndTextPropertyAccessor<'ticn', true>,
                  DBx::TextPropertyAccessor<'shrt', true> {
    explicit NamedRow(const char* text) : name(text) {}
    IconRef CopyIcon(PropertyIDType<'ticn'>, const DataBrowser&) const override { return nullptr; }
    CFStringRef CopyText(PropertyIDType<'ticn'>, const DataBrowser&) const override
    {
        // A null name gives a null text, which the comparison cases expect to sort first;
        // otherwise the caller gets a new string it owns.
        return name ? standin::cf::CreateStringUtf8(name) : nullptr;
    }
    using TextPropertyAccessor<'shrt', true>::CopyText;
    const char* name;
};

struct IconRow : dbxtest::Kept<DataBrowser::Item>, DBx::IconPropertyAccessor<'edit', true> {
    IconRef CopyIcon(PropertyIDType<'edit'>, const DataBrowser&) const override { return nullptr; }
};

struct PopUpRow : dbxtest::Kept<DataBrowser::Item>, DBx::MenuPropertyAccessor<'hotk'> {
    PopUpRow(MenuRef shared, UInt16 item) : menu(shared), value(item) {}
    MenuRef CopyMenu(PropertyIDType<'hotk'>, const DataBrowser&) const override
    {
        // Retained on every copy, so each caller gets its own reference to the shared menu.
        RetainMenu(menu);
        return menu;
    }
    UInt16 GetValue(PropertyIDType<'hotk'>, const DataBrowser&) const override { return value; }
    OSStatus SetValue(PropertyIDType<'hotk'>, const DataBrowser&, UInt16) override { return noErr; }
    MenuRef menu;
    UInt16 value;
};

// Rows are compared here without a real list.
DataBrowser& None() { return DataBrowser::NullDB(); }

// Each case gives whether first sorts before second and whether second sorts before first; equal
// texts give false both ways.
TEST(ColumnCompare, TextOrderIgnoresCaseAndReadsNumbers)
{
    struct Case {
        const char* first;
        const char* second;
        bool firstBefore;
        bool secondBefore;
    } cases[] = {
        { "Item 2", "item 10", true, false },
        { "Apple", "APPLE", false, false },
        { nullptr, "a", true, false },
        { nullptr, nullptr, false, false },
        { "b", "a", false, true },
    };
    for (const Case& c : cases) {
        NamedRow first(c.first);
        NamedRow second(c.second);
        // Null texts are labelled "(none)" in the trace, since a null pointer cannot be appended
        // to a string.
        SCOPED_TRACE(std::string(c.first ? c.first : "(none)") + " / " + (c.second ? c.second : "(none)"));
        EXPECT_EQ(first.IsLessThan(None(), second, 'ticn'), c.firstBefore);
        EXPECT_EQ(second.IsLessThan(None(), first, 'ticn'), c.secondBefore);
    }
}

TEST(ColumnCompare, OtherColumnsAndOtherRowKinds)
{
    NamedRow a("a");
    NamedRow b("b");
    // The 'shrt' texts are equal ("shrt"); a request for another column than the instance's is 0.
    EXPECT_EQ(DBx::propertyTable()['ticn'].compare(&a, &b, None(), 'text'), 0);
    EXPECT_FALSE(a.IsLessThan(None(), b, 'shrt'));
    EXPECT_FALSE(b.IsLessThan(None(), a, 'shrt'));
    // A row without the compared accessor is ordered by address, one way only.
    IconRow icon;
    // Exactly one direction holds, so the fallback order is a strict order and not a tie.
    EXPECT_NE(a.IsLessThan(None(), icon, 'ticn'), icon.IsLessThan(None(), a, 'ticn'));
}

// The same column at another place in the row: a cast remembered for one class must not serve the other.
struct ShiftedRow : dbxtest::Kept<DataBrowser::Item>, DBx::TextPropertyAccessor<'shrt', true>,
                    DBx::IconAndTextPropertyAccessor<'ticn', true> {
    explicit ShiftedRow(const char* text) : name(text) {}
    IconRef CopyIcon(PropertyIDType<'ticn'>, const DataBrowser&) const override { return nullptr; }
    CFStringRef CopyText(PropertyIDType<'ticn'>, const DataBrowser&) const override
    {
        return standin::cf::CreateStringUtf8(name);
    }
    using TextPropertyAccessor<'shrt', true>::CopyText;
    const char* name;
};

TEST(ColumnCompare, RowsOfDifferentClassesCompareByTheirOwnTexts)
{
    // Rows of the two classes alternate in every comparison and repeat three rounds, so a cast
    // kept from an earlier comparison would be reused on the wrong class.
    NamedRow a("a"), c("c");
    ShiftedRow b("b"), d("d");
    for (int round = 0; round < 3; ++round) {
        EXPECT_TRUE(a.IsLessThan(None(), b, 'ticn'));
        EXPECT_TRUE(b.IsLessThan(None(), c, 'ticn'));
        EXPECT_FALSE(d.IsLessThan(None(), c, 'ticn'));
        EXPECT_TRUE(b.IsLessThan(None(), d, 'ticn'));
        EXPECT_FALSE(c.IsLessThan(None(), a, 'ticn'));
    }
}

TEST(ColumnCompare, PopUpRowsSortByTheirCurrentItemsText)
{
    MenuRef menu = nullptr;
    CreateNewMenu(1, 0, &menu);
    // Items 1, 2 and 3 are "Key 10", "key 9" and "Button", so the rows' values pick those texts.
    for (const char* item : { "Key 10", "key 9", "Button" }) {
        CFText text(item);
        AppendMenuItemTextWithCFString(menu, text.ref, 0, 0, nullptr);
    }
    PopUpRow ten(menu, 1);
    PopUpRow nine(menu, 2);
    PopUpRow button(menu, 3);
    // "key 9" sorts before "Key 10": numbers are read by value and case is ignored.
    EXPECT_TRUE(nine.IsLessThan(None(), ten, 'hotk'));
    EXPECT_TRUE(button.IsLessThan(None(), nine, 'hotk'));
    EXPECT_FALSE(ten.IsLessThan(None(), button, 'hotk'));
    ReleaseMenu(menu);
}

TEST(ColumnCompare, RowsWithoutHelpShowNoTag)
{
    NamedRow row("a");
    HMHelpContentRec record {};
    // The record starts out as "no content"; the row must neither fill it in nor report that it
    // provided any.
    record.content[0].contentType = kHMNoContent;
    HMContentProvidedType provided = kHMContentNotProvided;
    row.GetHelpContent(None(), 'ticn', kHMSupplyContent, &provided, &record);
    EXPECT_EQ(provided, kHMContentNotProvided);
    EXPECT_EQ(record.content[0].contentType, HMContentType(kHMNoContent));
}

using ColumnCompareInAList = dbxtest::BrowserTest;

// Rows are added one at a time after the sort column is set; the expected order is the null name,
// then "item 1", "Item 2" and "item 10".
TEST_F(ColumnCompareInAList, TheControlsSortFollowsTheColumn)
{
    std::vector<std::unique_ptr<NamedRow>> named;
    for (const char* text : std::initializer_list<const char*> { "item 10", "Item 2", nullptr, "item 1" })
        named.push_back(std::make_unique<NamedRow>(text));
    browser->SortProperty('ticn');
    for (auto& row : named) {
        DataBrowser::Item* one[] = { row.get() };
        browser->AddItems(1, one, nullptr, 0);
    }
    EXPECT_EQ(browser->NumItems(kDataBrowserItemAnyState, nullptr, false), 4u);
    std::vector<DataBrowser::Item*> order;
    for (DataBrowserTableViewRowIndex i = 0; i < 4; ++i)
        order.push_back((*browser)[i]);
    EXPECT_EQ(order, (std::vector<DataBrowser::Item*> { named[2].get(), named[3].get(), named[1].get(), named[0].get() }));

    // An icon column sorts by address: the same order every time.
    std::vector<std::unique_ptr<IconRow>> icons(6);
    for (auto& icon : icons)
        icon = std::make_unique<IconRow>();
    browser->Target(nullptr);
    browser->SortProperty('edit');
    // The icon rows become children of the first named row, so they are sorted among themselves.
    for (auto& icon : icons) {
        DataBrowser::Item* one[] = { icon.get() };
        browser->AddItems(1, one, named[0].get(), 0);
    }
    browser->Open(named[0].get(), true);
    const auto first = standin::toolkit::BrowserItems(control, DataBrowser::IDOf(named[0].get()));
    // Sorting the same children again must give the order captured at 433.
    browser->Sort(named[0].get(), false);
    EXPECT_EQ(standin::toolkit::BrowserItems(control, DataBrowser::IDOf(named[0].get())), first);
    browser.reset();
}

}
