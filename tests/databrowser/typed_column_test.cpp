/*
 * Checks the typed column accessors, which turn a row's GetData and SetData for a property ID into
 * calls to typed methods such as CopyText, CopyIcon, CopyMenu, GetValue and SetValue.
 * BrowserItemData records each value a getter sets and the order of its setter calls, which is how
 * the tests see what reached the control. Copy methods hand back a reference that the accessor
 * consumes, and a null result makes GetData report errDataBrowserPropertyNotSupported. The get/set
 * functions for a property ID live in a shared table, and the row class constructed most recently
 * decides which accessor serves that ID for every row.
 */
#include "browser_fixture.h"

namespace {

using DBx::DataBrowser;
using DBx::PropertyIDType;
using standin::toolkit::BrowserItemData;
using dbxtest::CFText;
using dbxtest::Text;

// An import-style row: the 'shrt' column left as it comes, 'text' and 'hotk' from fields.
struct TextRow : virtual DataBrowser::Item,
                 DBx::TextPropertyAccessor<'shrt', true>,
                 DBx::TextPropertyAccessor<'text', true>,
                 DBx::TextPropertyAccessor<'hotk', true> {
    // Returns a new copy of the field, or null, which GetData reports as not supported and leaves
    // with no setters called.
    CFStringRef CopyText(PropertyIDType<'text'>, const DataBrowser&) const override
    {
        return text ? CFStringCreateCopy(nullptr, text) : nullptr;
    }
    // Gives the same fixed text each time; a new string is created on every call because the
    // caller takes ownership.
    CFStringRef CopyText(PropertyIDType<'hotk'>, const DataBrowser&) const override
    {
        return standin::cf::CreateStringUtf8("import key");
    }
    using TextPropertyAccessor<'shrt', true>::CopyText;
    // Starts null, so the 'text' column is unsupported until a string is assigned.
    CFStringRef text = nullptr;
};

// A row that accepts renaming of its 'text' cell.
struct RenamableRow : TextRow {
    using TextPropertyAccessor<'shrt', true>::SetText;
    using TextPropertyAccessor<'hotk', true>::SetText;
    // Only the 'text' column accepts edits, and it stores them as UTF-8; the using-declarations
    // keep the other columns' SetText from being hidden by this override.
    OSStatus SetText(PropertyIDType<'text'>, const DataBrowser&, const CFStringRef& value) override
    {
        renamed = Text(value);
        return noErr;
    }
    std::string renamed;
};

struct IconNameRow : virtual DataBrowser::Item, DBx::IconAndTextPropertyAccessor<'ticn', true> {
    // Acquires the icon before returning it, so the caller receives a reference of its own.
    IconRef CopyIcon(PropertyIDType<'ticn'>, const DataBrowser&) const override
    {
        if (icon)
            AcquireIconRef(icon);
        return icon;
    }
    IconTransformType GetIconTransform(PropertyIDType<'ticn'>, const DataBrowser&) const override { return kTransformSelected; }
    // Text appears only while named is true; null text makes GetData fail after the icon and
    // transform have already been set.
    CFStringRef CopyText(PropertyIDType<'ticn'>, const DataBrowser&) const override
    {
        return named ? standin::cf::CreateStringUtf8("Name") : nullptr;
    }
    IconRef icon = nullptr;
    bool named = true;
};

// A menu-list-style row: the hot-key column is a pop-up menu.
struct MenuRow : virtual DataBrowser::Item, DBx::MenuPropertyAccessor<'hotk'> {
    // Menu with two items, "None" as item 1 and "Key" as item 2; value holds a 1-based item number
    // and starts at "Key".
    MenuRow()
    {
        CreateNewMenu(1, 0, &menu);
        for (const char* item : { "None", "Key" }) {
            CFText text(item);
            AppendMenuItemTextWithCFString(menu, text.ref, 0, 0, nullptr);
        }
    }
    ~MenuRow() override { ReleaseMenu(menu); }
    // Retains before returning, so the accessor can release its copy without freeing the row's
    // menu.
    MenuRef CopyMenu(PropertyIDType<'hotk'>, const DataBrowser&) const override
    {
        RetainMenu(menu);
        return menu;
    }
    UInt16 GetValue(PropertyIDType<'hotk'>, const DataBrowser&) const override { return value; }
    OSStatus SetValue(PropertyIDType<'hotk'>, const DataBrowser&, UInt16 item) override
    {
        value = item;
        return noErr;
    }
    MenuRef menu = nullptr;
    UInt16 value = 2;
};

struct FlagRow : DataBrowser::EditableItem {
    // An editable-kind row that answers not editable.
    bool IsEditable() const override { return false; }
};

// Each test here calls rows against the null browser, because none of these accessors needs a real
// control.
DataBrowser& None() { return DataBrowser::NullDB(); }

TEST(TypedColumn, TextGetAndSetFollowOwnership)
{
    TextRow row;
    {
        BrowserItemData data;
        EXPECT_EQ(row.GetData(None(), 'shrt', &data), noErr);
        // Without an override, the default CopyText gives the four-character property ID as text.
        EXPECT_EQ(Text(data.text), "shrt") << "an unoverridden column shows its property ID";
    }
    {
        // A null text hands nothing to the control.
        BrowserItemData data;
        EXPECT_EQ(row.GetData(None(), 'text', &data), errDataBrowserPropertyNotSupported);
        EXPECT_TRUE(data.setters.empty());
    }
    CFText typed("typed");
    // Baseline retain count, used to follow who holds the offered text.
    const CFIndex before = CFGetRetainCount(typed.ref);
    {
        // Not editable: the text read from the control is still released.
        BrowserItemData data;
        // The record keeps its own hold on the offered text, which is the +1 seen while it is
        // alive.
        data.OfferText(typed.ref);
        // TextRow has no SetText for 'text', so the edit is refused.
        EXPECT_EQ(row.SetData(None(), 'text', &data), errDataBrowserPropertyNotSupported);
        EXPECT_EQ(CFGetRetainCount(typed.ref), before + 1) << "only the item-data record holds it";
    }
    // Destroying the record drops its hold even though the edit was refused.
    EXPECT_EQ(CFGetRetainCount(typed.ref), before);

    RenamableRow renamable;
    BrowserItemData data;
    data.OfferText(typed.ref);
    // The RenamableRow override receives the offered text and accepts it.
    EXPECT_EQ(renamable.SetData(None(), 'text', &data), noErr);
    EXPECT_EQ(renamable.renamed, "typed");
}

TEST(TypedColumn, IconAndNameGetsIconTransformAndTextInOneCall)
{
    IconRef icon = nullptr;
    ASSERT_EQ(GetIconRef(kOnSystemDisk, kSystemIconsCreator, kGenericDocumentIcon, &icon), noErr);
    IconNameRow row;
    row.icon = icon;
    // When named, the icon, transform and text setters run in that order with noErr; when unnamed,
    // the icon and transform are still set but the status is not supported.
    struct Case {
        bool named;
        OSStatus status;
        std::vector<BrowserItemData::Kind> setters;
    } cases[] = {
        { true, noErr, { BrowserItemData::kIcon, BrowserItemData::kIconTransform, BrowserItemData::kText } },
        { false, errDataBrowserPropertyNotSupported, { BrowserItemData::kIcon, BrowserItemData::kIconTransform } },
    };
    for (const Case& c : cases) {
        row.named = c.named;
        BrowserItemData data;
        EXPECT_EQ(row.GetData(None(), 'ticn', &data), c.status);
        EXPECT_EQ(data.setters, c.setters);
        EXPECT_EQ(data.icon, icon);
        EXPECT_EQ(data.transform, kTransformSelected);
    }
    {
        // An edit of the name reaches SetText, which this row does not override.
        BrowserItemData data;
        CFText typed("new");
        data.OfferText(typed.ref);
        // IconNameRow inherits the default SetText for 'ticn', which refuses the edit.
        EXPECT_EQ(row.SetData(None(), 'ticn', &data), errDataBrowserPropertyNotSupported);
    }
    ReleaseIconRef(icon);
}

TEST(TypedColumn, MenuCellMovesTheMenuAndItemNumber)
{
    MenuRow row;
    BrowserItemData data;
    EXPECT_EQ(row.GetData(None(), 'hotk', &data), noErr);
    // A menu cell sets the menu first and then the current item number.
    EXPECT_EQ(data.setters, (std::vector { BrowserItemData::kMenu, BrowserItemData::kValue }));
    EXPECT_EQ(data.menu, row.menu);
    EXPECT_EQ(data.value, 2);

    BrowserItemData choice;
    // 65537 is 0x10001; only its low 16 bits, 1, reach SetValue, which selects "None".
    choice.OfferValue(65537);
    EXPECT_EQ(row.SetData(None(), 'hotk', &choice), noErr);
    EXPECT_EQ(row.value, 1) << "only the low 16 bits name the item";

    // The text of the current menu item, and the menu is released again.
    const ItemCount held = GetMenuRetainCount(row.menu);
    // CopyText for a menu cell gives the current item's title: value 1 gives "None". Owned
    // releases the string.
    DBx::Owned<CFStringRef> text(row.CopyText(PropertyIDType<'hotk'>(), None()));
    EXPECT_EQ(Text(text.Get()), "None");
    // The menu the accessor copied internally has been released, so the retain count is back to
    // its earlier value.
    EXPECT_EQ(GetMenuRetainCount(row.menu), held);
}

TEST(TypedColumn, TheRowClassBuiltLastDecidesForAPropertyID)
{
    using MenuMethods = DBx::MenuPropertyAccessor<'hotk'>;
    using TextMethods = DBx::RefCountedPropertyAccessor<CFStringRef, 'hotk'>;
    // Constructing a MenuRow installs the menu accessor's getter for 'hotk'.
    auto menuRow = std::make_unique<MenuRow>();
    EXPECT_EQ(DBx::propertyTable()['hotk'].get, &MenuMethods::GetItemData);
    // Constructing a TextRow then replaces it with the reference-counted text getter for the same
    // ID.
    auto importRow = std::make_unique<TextRow>();
    EXPECT_EQ(DBx::propertyTable()['hotk'].get, &TextMethods::GetItemData);
    {
        // Text methods in force: the menu row gives the text of its current item.
        BrowserItemData data;
        // menuRow is now served by the text getter, so its CopyText for 'hotk' gives the current
        // item, 2, as "Key".
        EXPECT_EQ(menuRow->GetData(None(), 'hotk', &data), noErr);
        EXPECT_EQ(Text(data.text), "Key");
    }
    // A new MenuRow puts the menu getter back for every row.
    MenuRow again;
    EXPECT_EQ(DBx::propertyTable()['hotk'].get, &MenuMethods::GetItemData);
    {
        // Menu methods in force: a text-only row gets the fallbacks.
        BrowserItemData data;
        // TextRow has no CopyMenu of its own, so the menu getter finds only fallbacks and sets
        // nothing.
        EXPECT_EQ(importRow->GetData(None(), 'hotk', &data), errDataBrowserPropertyNotSupported);
        EXPECT_TRUE(data.setters.empty());
    }
}

TEST(TypedColumn, BooleanPropertiesOfTheRowKinds)
{
    FlagRow row;
    struct Case {
        DataBrowserPropertyID property;
        OSStatus status;
        Boolean value;
    } cases[] = {
        { kDataBrowserItemNoProperty, noErr, false },
        { kDataBrowserItemIsEditableProperty, noErr, false },
        // Selectability is answered only by rows that have that column.
        { kDataBrowserItemIsSelectableProperty, errDataBrowserPropertyNotSupported, false },
    };
    for (const Case& c : cases) {
        BrowserItemData data;
        // Starts true, so a call that fails is seen to leave the value alone.
        data.boolean = true;
        EXPECT_EQ(row.GetData(None(), c.property, &data), c.status) << c.property;
        // Only a noErr answer may change the boolean; a refusal must leave the preset true.
        EXPECT_EQ(data.boolean, c.status == noErr ? c.value : true) << c.property;
    }
    BrowserItemData set;
    set.OfferBoolean(true);
    // Setting the editable property is refused, even though reading it succeeds.
    EXPECT_EQ(row.SetData(None(), kDataBrowserItemIsEditableProperty, &set), errDataBrowserPropertyNotSupported);
}

}
