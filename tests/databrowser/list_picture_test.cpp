// Two wrapped lists as the import sheet shows them, one active and one not, photographed and
// looked at in named points.

#include "browser_fixture.h"

#include "databrowser/DBxCheckbox.h"

#include <algorithm>
#include <filesystem>
#include <memory>

namespace {

using DBx::DataBrowser;
using DBx::ItemNotificationType;
using DBx::PropertyIDType;
using SetBase = DataBrowser::CheckboxContainer<'chbx', DBx::kRegularCheckbox>;
using NestedBase = DataBrowser::NestedCheckboxItem<'chbx', DBx::kRegularCheckbox>;

// The shown columns of a row: icon and name, description, hot key.
struct Shown : DBx::IconAndTextPropertyAccessor<'ticn', true>, DBx::TextPropertyAccessor<'text', true>,
               DBx::MenuPropertyAccessor<'hotk'> {
    // The name and description are kept as the caller's pointers, not copied, so those strings
    // must outlive the row.
    Shown(const char* rowName, const char* rowDescription, OSType iconType, MenuRef keys, UInt16 key)
        : name(rowName), description(rowDescription), menu(keys), value(key)
    {
        // The icon reference obtained here is held for the row's lifetime and released in the
        // destructor.
        GetIconRef(kOnSystemDisk, kSystemIconsCreator, iconType, &icon);
    }
    ~Shown() override { ReleaseIconRef(icon); }
    IconRef CopyIcon(PropertyIDType<'ticn'>, const DataBrowser&) const override
    {
        // The browser gets a reference it owns, so one is acquired for each copy; the row's own
        // reference stays balanced with its destructor.
        AcquireIconRef(icon);
        return icon;
    }
    CFStringRef CopyText(PropertyIDType<'ticn'>, const DataBrowser&) const override
    {
        return standin::cf::CreateStringUtf8(name);
    }
    // Declaring CopyText overloads here hides the menu accessor's own CopyText, which is why that
    // one is brought back by a using-declaration.
    CFStringRef CopyText(PropertyIDType<'text'>, const DataBrowser&) const override
    {
        return standin::cf::CreateStringUtf8(description);
    }
    using MenuPropertyAccessor<'hotk'>::CopyText;
    MenuRef CopyMenu(PropertyIDType<'hotk'>, const DataBrowser&) const override
    {
        // Retained for the same reason as the icon: each copy handed out carries its own
        // reference.
        RetainMenu(menu);
        return menu;
    }
    UInt16 GetValue(PropertyIDType<'hotk'>, const DataBrowser&) const override { return value; }
    // Stores the chosen menu item number, so the hot-key column reads it back through GetValue.
    OSStatus SetValue(PropertyIDType<'hotk'>, const DataBrowser&, UInt16 item) override
    {
        value = item;
        return noErr;
    }
    const char* name;
    const char* description;
    IconRef icon = nullptr;
    MenuRef menu;
    UInt16 value;
};

// A top-level row that both holds nested checkbox rows and shows the same columns as its children.
struct SetRow : SetBase, Shown {
    SetRow(const char* name, MenuRef keys) : Shown(name, "Menu set", kGenericFolderIcon, keys, 1)
    {
        static_cast<const DBx::RetainedObject&>(*this).take_hold();
    }
    // Replaces whatever SetBase does when the container opens with nothing; the using-declaration
    // keeps SetBase's other notification overloads visible.
    void HandleNotification(ItemNotificationType<kDataBrowserContainerOpened>, DataBrowser&, void*) override {}
    using SetBase::HandleNotification;
};

struct MenuRow : NestedBase, Shown {
    // NestedBase receives the parent set and the row's own checked state, which the set's Update
    // later summarises.
    MenuRow(SetRow* set, bool checked, const char* name, const char* description, MenuRef keys, UInt16 key)
        : NestedBase(set, checked), Shown(name, description, kGenericDocumentIcon, keys, key)
    {
        static_cast<const DBx::RetainedObject&>(*this).take_hold();
    }
};

// One list: a mixed set (open), a set all on (open), a set all off (closed); a menu row selected.
struct ImportList {
    // Members start in declaration order, so the browser exists before any row and the three sets
    // exist before the children that take their addresses.
    ImportList(ControlRef root, const Rect& bounds, MenuRef keys)
        : browser(std::make_unique<DataBrowser>(root, bounds, kDataBrowserListView, true, true)),
          mixed("Image editor", keys), on("Page layout", keys), off("Finder", keys),
          brushes(&mixed, true, "Brushes", "Brush sizes and shapes", keys, 2),
          layers(&mixed, false, "Layers", "Layer commands", keys, 3),
          filters(&mixed, true, "Filters", "The most used filters, one per slot", keys, 1),
          pages(&on, true, "Pages", "Page navigation", keys, 4), windows(&off, false, "Windows", "Window list", keys, 1)
    {
        ControlRef control = browser->GetControl();
        SetDataBrowserListViewHeaderBtnHeight(control, 17);
        browser->RowHeight(18);
        browser->AlternateRowStripes(true);
        const ControlFontStyleRec font {};
        struct Column {
            DataBrowserPropertyID property;
            const char* title;
            UInt16 width;
        } columns[] = { { 'disc', "", 26 }, { 'chbx', "", 22 }, { 'ticn', "Menu", 150 }, { 'text', "Description", 150 },
            { 'hotk', "Hot key", 100 } };
        // Each column gets its width in all three size slots, so its width is fixed; 'disc' and
        // 'chbx' have empty titles.
        for (const Column& column : columns) {
            dbxtest::CFText title(column.title);
            browser->AddListViewColumn(title.ref, font, column.width, column.width, column.width, 0,
                { column.property, kDataBrowserCustomType, 0 }, kDataBrowserListViewAppendColumn);
        }
        // Each set is added at the top level on its own call, in the order mixed, on, off.
        for (SetRow* set : { &mixed, &on, &off }) {
            DataBrowser::Item* one[] = { set };
            browser->AddItems(1, one, nullptr, kDataBrowserItemsPreSorted);
        }
        // Children are (true, false, true) under mixed, (true) under on and (false) under off,
        // which gives the three box values checked in the test.
        Add(mixed, { &brushes, &layers, &filters });
        Add(on, { &pages });
        Add(off, { &windows });
        // Add opened every set, so off is closed afterwards, leaving its child hidden.
        browser->Close(&off, true);
        browser->Select(&filters, kDataBrowserItemsAssign);
    }
    // Without this, members would be destroyed in reverse order with the rows first; resetting
    // here removes the browser before the rows it shows.
    ~ImportList() { browser.reset(); }
    void Add(SetRow& set, std::vector<DataBrowser::Item*> rows)
    {
        browser->AddItems(rows.size(), rows.data(), &set, kDataBrowserItemsPreSorted);
        // The set is opened and then updated after its children are in, so its box reflects them.
        browser->Open(&set, true);
        set.Update(*browser);
    }
    Rect Cell(const DataBrowser::Item& row, DataBrowserPropertyID property) const
    {
        Rect cell {};
        // The rectangle comes back relative to the list, which is why the test shifts it by each
        // list's top-left corner.
        GetDataBrowserItemPartBounds(browser->GetControl(), DataBrowser::IDOf(&row), property, 0, &cell);
        return cell;
    }

    std::unique_ptr<DataBrowser> browser;
    SetRow mixed, on, off;
    MenuRow brushes, layers, filters, pages, windows;
};

struct Colour {
    int r, g, b;
};

Colour ColourAt(CGImageRef image, CGFloat x, CGFloat y)
{
    const UInt32 pixel = standin::graphics::PixelAt(image, std::size_t(x), std::size_t(y));
    // Reads the pixel as 0x..RRGGBB: red from bits 16 to 23, green 8 to 15, blue 0 to 7.
    return { int((pixel >> 16) & 0xFF), int((pixel >> 8) & 0xFF), int(pixel & 0xFF) };
}

::testing::AssertionResult Near(Colour seen, UInt32 wanted)
{
    // Each channel may differ by up to 3; for example seen 3A75D6 against wanted 3875D6 differs by
    // 2 in red only, so it passes.
    const Colour want { int((wanted >> 16) & 0xFF), int((wanted >> 8) & 0xFF), int(wanted & 0xFF) };
    if (std::abs(seen.r - want.r) <= 3 && std::abs(seen.g - want.g) <= 3 && std::abs(seen.b - want.b) <= 3)
        return ::testing::AssertionSuccess();
    char text[96];
    std::snprintf(text, sizeof text, "seen %02X%02X%02X, wanted %06X", seen.r, seen.g, seen.b, wanted & 0xFFFFFF);
    return ::testing::AssertionFailure() << text;
}

// The darkest grey in a rectangle: the colour of the text drawn there.
int DarkestIn(CGImageRef image, const Rect& r)
{
    int darkest = 255;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const Colour c = ColourAt(image, x, y);
            // A pixel's brightest channel is its value, and the smallest value wins; a pixel of
            // (0x10, 0x20, 0x30) counts as 0x30, and an empty rectangle gives 255.
            darkest = std::min(darkest, std::max({ c.r, c.g, c.b }));
        }
    return darkest;
}

// Arguments are dx then dy, while Rect is top, left, bottom, right, so dy moves top and bottom and
// dx moves left and right; results wrap in SInt16.
Rect Offset(Rect r, SInt16 dx, SInt16 dy) { return Rect { SInt16(r.top + dy), SInt16(r.left + dx), SInt16(r.bottom + dy), SInt16(r.right + dx) }; }

TEST(ColumnDrawingPicture, TwoListsAsTheImportSheetShowsThem)
{
    WindowRef window = nullptr;
    const Rect bounds { 60, 60, 500, 540 };
    CreateNewWindow(kDocumentWindowClass, kWindowCompositingAttribute, &bounds, &window);
    SetWindowTitleWithCFString(window, CFSTR("Import menu sets"));
    ControlRef root = nullptr;
    GetRootControl(window, &root);
    MenuRef keys = nullptr;
    CreateNewMenu(9, 0, &keys);
    for (const char* key : { "None", "F1", "F2", "Button 3" })
        AppendMenuItemTextWithCFString(keys, dbxtest::CFText(key).ref, 0, 0, nullptr);
    {
        // The lists live in this inner scope so both browsers are gone before the menu is released
        // and the window disposed.
        ImportList active(root, Rect { 10, 10, 210, 470 }, keys);
        ImportList inactive(root, Rect { 225, 10, 425, 470 }, keys);
        // Only this list is deactivated, so the same rows can be compared drawn active and
        // inactive.
        DeactivateControl(inactive.browser->GetControl());
        ShowWindow(window);
        CGImageRef picture = standin::toolkit::RenderWindow(window);
        ASSERT_NE(picture, nullptr);
        // The folder is created first, since writing the PNG into a missing folder would fail.
        std::filesystem::create_directories(DATABROWSER_SNAPSHOTS);
        EXPECT_TRUE(standin::graphics::WritePNGFile(picture, DATABROWSER_SNAPSHOTS "/databrowser-lists.png"));

        // The selected row's band: the highlight colour, the secondary one in the inactive list.
        const Rect activeBand = Offset(active.Cell(active.filters, 'disc'), 10, 10);
        // 10 and 225 are the left and top of the inactive list's bounds, turning its cell into
        // picture coordinates.
        const Rect inactiveBand = Offset(inactive.Cell(inactive.filters, 'disc'), 10, 225);
        // 20 points in stays inside the 26-wide 'disc' cell, sampled at its vertical middle.
        EXPECT_TRUE(Near(ColourAt(picture, activeBand.left + 20, (activeBand.top + activeBand.bottom) / 2), 0x3875D6));
        EXPECT_TRUE(Near(ColourAt(picture, inactiveBand.left + 20, (inactiveBand.top + inactiveBand.bottom) / 2), 0xD4D4D4));
        // Stripes: the second row striped, the first not.
        const Rect first = Offset(active.Cell(active.mixed, 'disc'), 10, 10);
        // mixed is open, so brushes is the second visible row.
        const Rect second = Offset(active.Cell(active.brushes, 'disc'), 10, 10);
        EXPECT_TRUE(Near(ColourAt(picture, first.left + 20, first.top + 2), standin::toolkit::kListBackgroundColour));
        EXPECT_TRUE(Near(ColourAt(picture, second.left + 20, second.top + 2), standin::toolkit::kListStripeColour));

        // Text: black in the active list, grey in the inactive one.
        EXPECT_LE(DarkestIn(picture, Offset(active.Cell(active.layers, 'text'), 10, 10)), 16);
        // Inactive text must be a mid grey from 0x60 to 0x6C, while active text must be 16 or
        // darker.
        const int inactiveText = DarkestIn(picture, Offset(inactive.Cell(inactive.layers, 'text'), 10, 225));
        EXPECT_GE(inactiveText, 0x60);
        EXPECT_LE(inactiveText, 0x6C);

        // The three box values.
        struct Box {
            const char* what;
            const SetRow& set;
            UInt32 centre;
            UInt32 above;
        } boxes[] = {
            { "mixed", active.mixed, standin::toolkit::kCheckBoxMarkColour, standin::toolkit::kCheckBoxFaceColour },
            { "on", active.on, standin::toolkit::kCheckBoxMarkColour, standin::toolkit::kCheckBoxMarkColour },
            { "off", active.off, standin::toolkit::kCheckBoxFaceColour, standin::toolkit::kCheckBoxFaceColour },
        };
        // Two points per box: on has the mark at both, off has face at both, and mixed has the
        // mark only at the centre.
        for (const Box& box : boxes) {
            SCOPED_TRACE(box.what);
            const Rect cell = Offset(active.Cell(box.set, 'chbx'), 10, 10);
            const auto points = standin::toolkit::CheckBoxPointsIn(
                CGRectMake(cell.left, cell.top, cell.right - cell.left, cell.bottom - cell.top));
            EXPECT_TRUE(Near(ColourAt(picture, points.centre.x, points.centre.y), box.centre));
            EXPECT_TRUE(Near(ColourAt(picture, points.aboveCentre.x, points.aboveCentre.y), box.above));
        }
        CGImageRelease(picture);
    }
    // Released only after the lists that handed the menu out are destroyed.
    ReleaseMenu(keys);
    DisposeWindow(window);
    standin::events::RunUntilIdle();
}

}
