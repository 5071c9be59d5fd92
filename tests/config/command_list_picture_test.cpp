// The command list as the configuration window shows it, photographed for a person to look at
// and checked in a few named points.

#include "config_fixture.h"

#include "config/orbimenuCmdMac.h"
#include "FlatPopup.h"
#include "config/RowDrawing.h"
#include "standin/toolkit/databrowser_disclosure.h"
#include "standin/toolkit/databrowser_picture.h"

#include <cairo.h>

#include <filesystem>

namespace {

using configtest::Children;
using configtest::PaletteTest;
using DBx::DataBrowser;
using model_test::Command;

// The three channels of a sampled pixel, each 0 to 255.
struct Colour {
    int r, g, b;
};

// Unpacks a pixel with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, and drops the
// top eight bits, so 0xFFA3ADC2 gives { 0xA3, 0xAD, 0xC2 }.
Colour ColourAt(CGImageRef image, int x, int y)
{
    const UInt32 pixel = standin::graphics::PixelAt(image, std::size_t(x), std::size_t(y));
    return { int((pixel >> 16) & 0xFF), int((pixel >> 8) & 0xFF), int(pixel & 0xFF) };
}

// Allows 3 either way on each channel on its own. { 0xA0, 0xB0, 0xC2 } is near { 0xA3, 0xAD, 0xC2
// }, but { 0x9F, 0xAD, 0xC2 } is not, so small blending differences still pass.
bool Near(Colour seen, Colour wanted)
{
    return std::abs(seen.r - wanted.r) <= 3 && std::abs(seen.g - wanted.g) <= 3 && std::abs(seen.b - wanted.b) <= 3;
}

// Rows that are not orbimenuItemMac give an empty string, which only a search for an empty name
// would match.
std::string NameOf(DataBrowser::Item* row)
{
    auto* item = dynamic_cast<orbimenuItemMac*>(row);
    return item ? standin::cf::ToUtf8(item->Name().Get()) : std::string();
}

// Looks only at the direct children of container, with nullptr meaning the top level. Returns the
// first match in the order Children gives, or nullptr when none matches; the callers assert on
// that.
DataBrowser::Item* Named(ControlRef control, DataBrowser::Item* container, const std::string& name)
{
    for (DataBrowser::Item* row : Children(control, container))
        if (NameOf(row) == name)
            return row;
    return nullptr;
}

using CommandSetRowPicture = PaletteTest;

// Builds the list with the window's three columns and a Safari palette holding a nested set.
// Writes the rendered window to a PNG for a person to look at, then samples band colours in the
// short-name column.
TEST_F(CommandSetRowPicture, TheCommandListAsAPersonSeesIt)
{
    WriteCommands("", "<CommandSet SetName=\"Everywhere\">" + Command("all.copy", "Copy") + "</CommandSet>", "All");
    WriteCommands("Safari",
        "<CommandSet SetName=\"Tabs\">" + Command("tab.new", "New Tab", "<ShortName>Tab+</ShortName>")
            + Command("tab.close", "Close Tab") + "<CommandSet SetName=\"More tabs\">" + Command("tab.more", "More")
            + "</CommandSet></CommandSet>",
        "Safari");
    // The list starts 10 points into the window on each axis. The cell helper below adds that 10
    // to turn list coordinates into picture coordinates.
    HIRect frame = CGRectMake(10, 10, 280, 330);
    HIViewSetFrame(control, &frame);
    SetDataBrowserListViewHeaderBtnHeight(control, 17);
    browser->RowHeight(18);
    AddEditableColumn(kIconAndNameColumn, 170, kDataBrowserCustomType);
    AddEditableColumn(kShortNameColumn, 70);
    AddColumn(kEditButtonColumn, 20, kDataBrowserCustomType);
    // As the window's nib has it: the set rows draw their own triangles, the list none.
    SetDataBrowserListViewDisclosureColumn(control, 'none', true);
    TitleColumn(kIconAndNameColumn, "Command");
    TitleColumn(kShortNameColumn, "Short");
    TitleColumn(kEditButtonColumn, "");
    SizeWindow(window, 300, 350, false);
    browser->SortProperty(kIconAndNameColumn);
    auto palette = Palette("Safari");
    browser->Target(dynamic_cast<orbimenuMenuCmdsMac*>(palette.get()));
    // Runs pending events, so that work queued by Target is done before the rows are searched.
    standin::events::RunUntilIdle();
    DataBrowser::Item* tabs = Named(control, nullptr, "Tabs");
    ASSERT_TRUE(tabs);
    DataBrowser::Item* more = Named(control, tabs, "More tabs");
    DataBrowser::Item* newTab = Named(control, tabs, "New Tab");
    ASSERT_TRUE(more && newTab);
    browser->Select(newTab, kDataBrowserItemsAssign);
    SetWindowTitleWithCFString(window, CFSTR("Commands"));
    ShowWindow(window);
    CGImageRef picture = standin::toolkit::RenderWindow(window);
    ASSERT_NE(picture, nullptr);
    // The snapshot folder is made first, because the PNG is written into it.
    std::filesystem::create_directories(CONFIG_SNAPSHOTS);
    EXPECT_TRUE(standin::graphics::WritePNGFile(picture, CONFIG_SNAPSHOTS "/command-list.png"));

    // Part bounds come in list coordinates. Shifting every edge by 10 matches the frame set above,
    // so a cell whose left is 170 starts at x 180 in the picture.
    auto cell = [&](DataBrowser::Item* row, DataBrowserPropertyID property) {
        Rect r {};
        GetDataBrowserItemPartBounds(control, DataBrowser::IDOf(row), property, 0, &r);
        return Rect { SInt16(r.top + 10), SInt16(r.left + 10), SInt16(r.bottom + 10), SInt16(r.right + 10) };
    };
    // A set in the palette sits on a header band across the row; a deeper set does not.
    const Rect top = cell(tabs, kShortNameColumn);
    EXPECT_TRUE(Near(ColourAt(picture, top.left + 20, (top.top + top.bottom) / 2), { 0xA3, 0xAD, 0xC2 }));
    const Rect deeper = cell(more, kShortNameColumn);
    EXPECT_FALSE(Near(ColourAt(picture, deeper.left + 20, (deeper.top + deeper.bottom) / 2), { 0xA3, 0xAD, 0xC2 }));
    CGImageRelease(picture);

    // While a press on the set is tracked inside its rectangle, its band is the darker one.
    sCurrentlyTracking = dynamic_cast<orbimenuCmdSetMac*>(tabs);
    CGImageRef pressed = standin::toolkit::RenderWindow(window);
    sCurrentlyTracking = nullptr;
    ASSERT_NE(pressed, nullptr);
    EXPECT_TRUE(Near(ColourAt(pressed, top.left + 20, (top.top + top.bottom) / 2), { 0x85, 0x8F, 0xA8 }));
    CGImageRelease(pressed);
    // Detaches the browser from the palette before this test's palette holder releases it.
    browser->Target(nullptr);
}

}

namespace {

// A square PNG of one colour.
void WriteSolidPng(const std::filesystem::path& path, int side, double r, double g, double b)
{
    // Parent folders are made first, because the PNG is written straight to path.
    std::filesystem::create_directories(path.parent_path());
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
    cairo_t* cr = cairo_create(surface);
    // Components run from 0 to 1, so (1, 0, 0) is pure red, which is read back as { 0xFF, 0, 0 }
    // below.
    cairo_set_source_rgb(cr, r, g, b);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
}

using CommandRowPicture = PaletteTest;

TEST_F(CommandRowPicture, AnAdornmentWithoutIconSitsInTheIconSquareButIsNeverHit)
{
    // A 6-pixel red square serves as both the selected and the unselected adornment.
    WriteSolidPng(menus / "Safari" / "icons" / "dot.png", 6, 1, 0, 0);
    WriteCommands("Safari",
        "<CommandSet SetName=\"Tabs\"><CommandSet SetName=\"Deep\">"
            + Command("adorned", "Adorned",
                model_test::Attribute("Size", "px",
                    "<SelectedAdornmentFile>dot.png</SelectedAdornmentFile><UnselectedAdornmentFile>dot.png</UnselectedAdornmentFile>"))
            + Command("bare", "Bare") + "</CommandSet></CommandSet>",
        "Safari");
    SetDataBrowserListViewHeaderBtnHeight(control, 17);
    browser->RowHeight(18);
    AddEditableColumn(kIconAndNameColumn, 200, kDataBrowserCustomType);
    auto palette = Palette("Safari");
    browser->Target(dynamic_cast<orbimenuMenuCmdsMac*>(palette.get()));
    standin::events::RunUntilIdle();
    DataBrowser::Item* deep = Named(control, Named(control, nullptr, "Tabs"), "Deep");
    ASSERT_TRUE(deep);
    // Deep is opened so that its two commands become rows with part bounds of their own.
    browser->Open(deep, true);
    standin::events::RunUntilIdle();
    auto* adorned = dynamic_cast<orbimenuCmdMac*>(Named(control, deep, "Adorned"));
    auto* bare = dynamic_cast<orbimenuCmdMac*>(Named(control, deep, "Bare"));
    ASSERT_TRUE(adorned && bare);
    EXPECT_EQ(adorned->Depth(), 2);

    ShowWindow(window);
    CGImageRef picture = standin::toolkit::RenderWindow(window);
    ASSERT_NE(picture, nullptr);
    Rect r {};
    GetDataBrowserItemPartBounds(control, DataBrowser::IDOf(adorned), kIconAndNameColumn, 0, &r);
    const int height = r.bottom - r.top;
    // Depth 2 with an adornment: 20 points in, the adornment centred in the icon square.
    const int squareCentre = 10 + r.left + 20 + height / 2;
    const int middle = 10 + (r.top + r.bottom) / 2;
    EXPECT_TRUE(Near(ColourAt(picture, squareCentre, middle), { 0xFF, 0, 0 }));
    CGImageRelease(picture);

    // Hit testing leaves the adornment out: the text starts after the depth and the triangle.
    const CGRect cell = CGRectMake(0, 0, 200, height);
    // A 2-by-2 square around the adornment's centre; for a height of 18 it spans x 28 to 30 and y
    // 8 to 10.
    const CGRect onAdornment = CGRectMake(20 + height / 2.0 - 1, height / 2.0 - 1, 2, 2);
    EXPECT_FALSE(adorned->HitTest(orbimenuItemMac::NameTag(), *browser, cell, onAdornment));
    const CGFloat textStart = HierarchyIndent(2, true);
    EXPECT_TRUE(adorned->HitTest(orbimenuItemMac::NameTag(), *browser, cell, CGRectMake(textStart + 2, height / 2.0 - 1, 2, 2)));
    // The bare command has no adornment, yet the same text start holds: 4 points before it is a
    // miss, 2 after it a hit.
    EXPECT_FALSE(bare->HitTest(orbimenuItemMac::NameTag(), *browser, cell, CGRectMake(textStart - 4, height / 2.0 - 1, 2, 2)));
    EXPECT_TRUE(bare->HitTest(orbimenuItemMac::NameTag(), *browser, cell, CGRectMake(textStart + 2, height / 2.0 - 1, 2, 2)));
    browser->Target(nullptr);
}

}
