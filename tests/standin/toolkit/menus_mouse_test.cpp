/*
 * Tests the toolkit's menus and mouse tracking by feeding it scripted input. Pop-up choices are
 * queued before PopUpMenuSelect is called, and mouse steps are queued before TrackMouseRegion.
 * Render callbacks are attached to the next pop-up so the window's picture can be captured while
 * the pop-up is still open. Each test builds its own menu, window or region and releases it at the
 * end.
 */
#include "standin/toolkit.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Builds menu ID 130 with one-based items: "Size" at 1, a separator at 2, and "Opacity" with
// command ID 'opac' at 3. The tests rely on these positions.
MenuRef MakeMenu()
{
    MenuRef menu = nullptr;
    CreateNewMenu(130, 0, &menu);
    AppendMenuItemTextWithCFString(menu, CFSTR("Size"), 0, 0, nullptr);
    AppendMenuItemTextWithCFString(menu, CFSTR("-"), kMenuItemAttrSeparator, 0, nullptr);
    AppendMenuItemTextWithCFString(menu, CFSTR("Opacity"), 0, 'opac', nullptr);
    return menu;
}

TEST(Menus, PopUpAnswersTheScriptedChoiceAndRecordsWhatShowed)
{
    MenuRef menu = MakeMenu();
    // Empties the shown-pop-up log so the count of five below covers only this test's calls.
    standin::toolkit::ClearPopUpsShown();
    // The check on item 1 is what later shows up as marks[0] in the log.
    CheckMenuItem(menu, 1, true);
    int opened = 0;
    const EventTypeSpec specs[] = { { kEventClassMenu, kEventMenuEnableItems }, { kEventClassMenu, kEventMenuOpening } };
    // The handler counts both menu events, so five pop-ups that each send both add up to ten.
    InstallEventHandler(GetMenuEventTarget(menu),
        [](EventHandlerCallRef, EventRef, void* data) -> OSStatus {
            ++*static_cast<int*>(data);
            return noErr;
        },
        2, specs, &opened, nullptr);

    const struct {
        MenuItemIndex choice;
        SInt32 result;
    } cases[] = { { 3, (130 << 16) | 3 }, { 0, 0 }, { 2, 0 } /* separator */, { 9, 0 } };
    for (auto c : cases) {
        standin::toolkit::QueuePopUpChoice(c.choice);
        EXPECT_EQ(PopUpMenuSelect(menu, 40, 50, 1), c.result) << "choice " << c.choice;
    }
    // This is the fifth pop-up.
    EXPECT_EQ(PopUpMenuSelect(menu, 40, 50, 1), 0) << "nothing scripted: dismissed";
    EXPECT_EQ(opened, 10);
    ASSERT_EQ(standin::toolkit::PopUpsShown().size(), 5u);
    EXPECT_EQ(standin::toolkit::PopUpsShown()[0].marks[0], checkMark);
    // PopUpMenuSelect takes top before left, so 50 is the left coordinate.
    EXPECT_EQ(standin::toolkit::PopUpsShown()[0].left, 50);
    ReleaseMenu(menu);
    EXPECT_FALSE(IsValidMenu(menu));
}

// The darkest red channel in a band of rows, the text's ink.
unsigned DarkestIn(CGImageRef image, std::size_t x0, std::size_t x1, std::size_t y0, std::size_t y1)
{
    // Starts at white so an empty band returns 0xFF. Ranges are half-open, and bits 16 to 23 of a
    // pixel hold red.
    unsigned darkest = 0xFF;
    for (std::size_t y = y0; y < y1; ++y)
        for (std::size_t x = x0; x < x1; ++x)
            darkest = std::min<unsigned>(darkest, (standin::graphics::PixelAt(image, x, y) >> 16) & 0xFF);
    return darkest;
}

TEST(Menus, AnOpenPopUpShowsOverTheWindowsPictureUntilItCloses)
{
    // Rect is top, left, bottom, right, giving a window 200 wide and 100 tall.
    Rect bounds { 100, 100, 200, 300 };
    WindowRef window = nullptr;
    ASSERT_EQ(CreateNewWindow(kFloatingWindowClass, kWindowNoAttributes, &bounds, &window), noErr);
    ShowWindow(window);
    MenuRef menu = MakeMenu();
    DisableMenuItem(menu, 3);
    CheckMenuItem(menu, 1, true);

    CGImageRef open = nullptr, far = nullptr;
    // Each callback runs during the next pop-up, in queued order: open captures the first pop-up
    // and far the second.
    standin::toolkit::WhileNextPopUpOpen([&] { open = standin::toolkit::RenderWindow(window); });
    standin::toolkit::WhileNextPopUpOpen([&] { far = standin::toolkit::RenderWindow(window); });
    PopUpMenuSelect(menu, 110, 110, 1);
    PopUpMenuSelect(menu, 600, 600, 1); // nowhere near the window
    ASSERT_NE(open, nullptr);
    ASSERT_NE(far, nullptr);
    // Even with the pop-up outside the window, the picture keeps the window's size.
    EXPECT_EQ(CGImageGetWidth(far), 200u);
    EXPECT_EQ(CGImageGetHeight(far), 100u);

    // An item row is the menu font's line height plus 4, and the separator row is 8 tall, so the
    // third item starts at top + row + 8.
    const std::size_t row = std::size_t(standin::toolkit::ThemeLineHeight(kThemeMenuItemFont) + 4);
    const std::size_t top = 11; // the menu's top at 110, inside its frame line
    EXPECT_LT(DarkestIn(open, 26, 80, top, top + row), 0x40u) << "enabled item in black";
    // The separator's grey line lies 4 pixels into its 8-pixel row.
    EXPECT_EQ((standin::graphics::PixelAt(open, 40, top + row + 4) >> 16) & 0xFF, 0xB3u) << "separator line";
    const unsigned disabled = DarkestIn(open, 26, 80, top + row + 8, top + 2 * row + 8);
    EXPECT_GE(disabled, 0x60u) << "disabled item grey";
    EXPECT_LT(disabled, 0xC0u) << "but drawn";
    // Columns 12 to 26 hold the mark, and item text begins at 26.
    EXPECT_LT(DarkestIn(open, 12, 26, top, top + row), 0x40u) << "the check mark";
    EXPECT_GT(DarkestIn(open, 12, 26, top + row + 8, top + 2 * row + 8), 0xC0u) << "no mark";
    CGImageRelease(open);
    CGImageRelease(far);
    ReleaseMenu(menu);
    DisposeWindow(window);
}

TEST(Menus, ItemsAreOneBasedWithPointerWideReferences)
{
    MenuRef menu = MakeMenu();
    int anchor = 0;
    EXPECT_EQ(SetMenuItemRefCon(menu, 3, &anchor), noErr);
    URefCon refCon = nullptr;
    GetMenuItemRefCon(menu, 3, &refCon);
    EXPECT_EQ(refCon, &anchor);
    // Only three items exist, so index 4 is rejected.
    EXPECT_EQ(SetMenuItemRefCon(menu, 4, &anchor), menuItemNotFoundErr);
    MenuItemIndex index = 0;
    EXPECT_EQ(GetIndMenuItemWithCommandID(menu, 'opac', 1, nullptr, &index), noErr);
    EXPECT_EQ(index, 3);
    // Deleting item 1 leaves the separator and Opacity.
    DeleteMenuItem(menu, 1);
    EXPECT_EQ(CountMenuItems(menu), 2);
    ReleaseMenu(menu);
}

TEST(MouseTracking, RegionTrackingReportsEntryExitAndRelease)
{
    RgnHandle region = NewRgn();
    Rect r { 10, 10, 20, 20 };
    RectRgn(region, &r);
    // Only changes are reported. (12,12) is inside while inside starts true, and (31,31) stays
    // outside, so the five steps yield exited, entered and up.
    standin::toolkit::QueueMouseSteps({ { kMouseTrackingMouseDragged, { 12, 12 } }, { kMouseTrackingMouseDragged, { 30, 30 } },
        { kMouseTrackingMouseDragged, { 31, 31 } }, { kMouseTrackingMouseDragged, { 15, 15 } },
        { kMouseTrackingMouseUp, { 15, 15 } } });
    Boolean inside = true;
    MouseTrackingResult result = 0;
    std::vector<MouseTrackingResult> results;
    do {
        TrackMouseRegion(nullptr, region, &inside, &result);
        results.push_back(result);
    } while (result != kMouseTrackingMouseUp);
    EXPECT_EQ(results, (std::vector<MouseTrackingResult> { kMouseTrackingMouseExited, kMouseTrackingMouseEntered,
                           kMouseTrackingMouseUp }));
    EXPECT_TRUE(inside);

    // Nothing scripted: the button is up where the mouse was.
    Point where;
    // With the queue empty, tracking reports the button up at the last position, (15,15).
    TrackMouseLocation(nullptr, &where, &result);
    EXPECT_EQ(result, kMouseTrackingMouseUp);
    EXPECT_EQ(where.h, 15);
    DisposeRgn(region);
}

}
