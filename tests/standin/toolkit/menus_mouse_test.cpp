#include "standin/toolkit.h"

#include <gtest/gtest.h>

namespace {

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
    standin::toolkit::ClearPopUpsShown();
    CheckMenuItem(menu, 1, true);
    int opened = 0;
    const EventTypeSpec specs[] = { { kEventClassMenu, kEventMenuEnableItems }, { kEventClassMenu, kEventMenuOpening } };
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
    EXPECT_EQ(PopUpMenuSelect(menu, 40, 50, 1), 0) << "nothing scripted: dismissed";
    EXPECT_EQ(opened, 10);
    ASSERT_EQ(standin::toolkit::PopUpsShown().size(), 5u);
    EXPECT_EQ(standin::toolkit::PopUpsShown()[0].marks[0], checkMark);
    EXPECT_EQ(standin::toolkit::PopUpsShown()[0].left, 50);
    ReleaseMenu(menu);
    EXPECT_FALSE(IsValidMenu(menu));
}

TEST(Menus, ItemsAreOneBasedWithPointerWideReferences)
{
    MenuRef menu = MakeMenu();
    int anchor = 0;
    EXPECT_EQ(SetMenuItemRefCon(menu, 3, &anchor), noErr);
    URefCon refCon = nullptr;
    GetMenuItemRefCon(menu, 3, &refCon);
    EXPECT_EQ(refCon, &anchor);
    EXPECT_EQ(SetMenuItemRefCon(menu, 4, &anchor), menuItemNotFoundErr);
    MenuItemIndex index = 0;
    EXPECT_EQ(GetIndMenuItemWithCommandID(menu, 'opac', 1, nullptr, &index), noErr);
    EXPECT_EQ(index, 3);
    DeleteMenuItem(menu, 1);
    EXPECT_EQ(CountMenuItems(menu), 2);
    ReleaseMenu(menu);
}

TEST(MouseTracking, RegionTrackingReportsEntryExitAndRelease)
{
    RgnHandle region = NewRgn();
    Rect r { 10, 10, 20, 20 };
    RectRgn(region, &r);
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
    TrackMouseLocation(nullptr, &where, &result);
    EXPECT_EQ(result, kMouseTrackingMouseUp);
    EXPECT_EQ(where.h, 15);
    DisposeRgn(region);
}

}
