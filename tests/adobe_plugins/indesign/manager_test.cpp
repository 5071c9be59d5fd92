/*
 * Tests the adjustment manager's singleton and its feedback window against the page-layout model:
 * which favourites the attribute menu lists, how the button and ring steps start, change and end
 * an adjustment session, how slider ranges come from the spread, how the window's monitor refuses
 * foreign records and values, and how host events hide and show the window. The fixture restores
 * gTools, the selection utility, the manager's window and session and the recording helper before
 * each test, since all of them outlive a test. Select makes the model's selection and the
 * selection utility's window items agree. The last test covers how attribute records parse and
 * write their numbers.
 */
#include "IDAttrText.h"
#include "IDDocHelper.h"
#include "IDHudletMonitor.h"
#include "IDZephrinManager.h"
#include "IDZephrinManagerHooks.h"

#include "HudletMac.h"
#include "layout_fixture.h"
#include "recording_helper.h"
#include "selection_test_friend.h"

#include "standin/core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Friend = IDComputeSelectionUtilsTestFriend;
using qvx::IDZephrinManager;

// The tests index gTools[0] for the geometry tool's attributes and gTools[1] for the text tool's.
constexpr IDToolId G = kCorvantIDGeometryTool;
constexpr IDToolId T = kCorvantIDTextTool;
// A copy of gTools taken at static initialisation, copied back in SetUp because tests change
// favourites and last active attributes.
const auto kPristineTools = std::to_array(gTools);

class AdjustmentManager : public LayoutFixture {
protected:
    void SetUp() override
    {
        LayoutFixture::SetUp();
        std::copy(kPristineTools.begin(), kPristineTools.end(), gTools);
        Friend::Clear();
        // The manager lives across tests, so its window, session state and shown flag are reset by
        // hand.
        M().disposeFeedbackView();
        M()._adjState.reset();
        M()._shouldFeedbackViewBeShown = false;
        RecordingHelper::Made().Clear();
        standin::ResetBeepCount();
    }
    void TearDown() override
    {
        M().disposeFeedbackView();
        Friend::Clear();
        LayoutFixture::TearDown();
    }

    static IDZephrinManager& M() { return IDZephrinManager::_instance; }
    static RecordingHelper& Helper() { return RecordingHelper::Made(); }
    // Both are reference casts: a window or monitor of another type throws std::bad_cast instead
    // of giving null.
    static Trelvo::HudletMac& Window() { return dynamic_cast<Trelvo::HudletMac&>(*M()._feedbackView); }
    static Trelvo::IDHudletMonitor& Monitor() { return dynamic_cast<Trelvo::IDHudletMonitor&>(*Window().Monitor()); }

    void Select(const std::vector<UID>& items)
    {
        // The model's selection and the selection utility's items for the front window are set
        // together, and that window made current, so both agree on what is selected.
        ASSERT_TRUE(Layout::SelectItems(doc, 1, items));
        const PMString window = qvx::IDDocHelper().frontWindowId();
        Friend::SetWindowItems(window, List(items));
        Friend::SetCurrentWindow(window);
    }

    static std::vector<std::string> MenuTitles() { return AttributeMenuTitles(M()._feedbackView.get()); }
    static std::pair<SInt32, SInt32> SliderRange()
    {
        ControlRef slider = Window()[Trelvo::Hudlet::kSlider];
        return { GetControl32BitMinimum(slider), GetControl32BitMaximum(slider) };
    }
    // The 1-based menu item of a title; a title not in the menu gives the item count plus one.
    static UInt16 ItemOf(const char* title)
    {
        auto titles = MenuTitles();
        return UInt16(std::find(titles.begin(), titles.end(), title) - titles.begin() + 1);
    }
};

TEST_F(AdjustmentManager, WithoutFavouritesTheMenuIsEmptyAndHasNoConfigureItem)
{
    // No favourites: the menu has no items at all, not even the separator and Configure..., yet
    // the manager still counts all 17 attributes of both tools.
    for (Tool& tool : gTools)
        for (Attr& attr : tool.attrs)
            attr.favorite = 0;
    Friend::SetAvailableTools({ G, T });
    ASSERT_EQ(M().initFeedbackView(), 0);
    EXPECT_TRUE(MenuTitles().empty());
    EXPECT_EQ(M()._num_dynAttrs, 17);
    EXPECT_FALSE(Window().IsShown());
}

TEST_F(AdjustmentManager, TheMenuListsTheFavouritesInTableOrderWithConfigureLast)
{
    gTools[0].attrs[7].favorite = 0; // Geom: Shear
    Friend::SetAvailableTools({ G, T });
    M().initFeedbackView();
    const auto titles = MenuTitles();
    // With Shear dropped, 16 favourites remain, geometry's first and text's from index 8, then the
    // separator and Configure..., 18 items.
    ASSERT_EQ(titles.size(), 16u + 2u);
    EXPECT_EQ(titles[0], "Geom: X");
    EXPECT_EQ(titles[6], "Geom: Rotation");
    EXPECT_EQ(titles[7], "Geom: Stroke (pt)");
    EXPECT_EQ(titles[8], "Text: Point Size");
    EXPECT_EQ(titles[15], "Text: Skew Angle");
    EXPECT_EQ(titles[16], "-");
    EXPECT_EQ(titles[17], "Configure...");
    MenuCommand command = 0;
    // Item 18, Configure..., carries the command id 'TrQc'.
    GetMenuItemCommandID(Window().AttributesMenu(), 18, &command);
    EXPECT_EQ(command, MenuCommand('TrQc'));
    // The records: integer ranges and ids, as wide text.
    EXPECT_EQ(M()._c_dynAttrs[2].get_Attribute(), L"2");
    EXPECT_EQ(M()._c_dynAttrs[2].get_MaxValue(), L"5600");
    EXPECT_EQ(M()._c_dynAttrs[8].get_MinValue(), L"0"); // point size 0.1, rounded down
}

TEST_F(AdjustmentManager, TheButtonShowsTheWindowOnTheLastAttributeAndAgainHidesItWithoutASession)
{
    const UID item = Add(ItemKind::GraphicFrame, { 500, 0 }, { 100, 50 });
    Select({ item });
    // Index 2 is Width; the window shows it as menu item 3, being 1-based, with the item's 100 pt
    // width as its value.
    gTools[0].lastActiveAttrIndex = 2; // Geom: Width (pt)
    const auto before = State(item);
    const std::size_t commands = Layout::Commands().size();

    M().toggleStaticValueAdj();
    ASSERT_TRUE(Window().IsShown());
    // The helper records each lighting call: one entry on showing, a second on hiding.
    EXPECT_EQ(Helper().lights, (std::vector<int> { 0x10001 }));
    EXPECT_EQ(M()._adjState._activeToolIndex, 0);
    EXPECT_EQ(M()._adjState._activeAttrIndex, 2);
    EXPECT_EQ(Window().CurrentAttribute(), 3);
    EXPECT_EQ(Window().GetValue(), 100);
    EXPECT_TRUE(M()._shouldFeedbackViewBeShown);

    M().toggleStaticValueAdj();
    EXPECT_FALSE(Window().IsShown());
    EXPECT_EQ(Helper().lights, (std::vector<int> { 0x10001, 0x10000 }));
    // No ring step came between the two presses, so no session began: no end handler was installed
    // or removed, and the model ran no command, leaving the width unchanged.
    EXPECT_EQ(Helper().endHandlerInstalls, 0);
    EXPECT_EQ(Helper().endHandlerRemovals, 0);
    EXPECT_FALSE(M()._shouldFeedbackViewBeShown);
    EXPECT_EQ(State(item).bounds.right, before.bounds.right);
    EXPECT_EQ(State(item).bounds.left, before.bounds.left);
    EXPECT_EQ(Layout::Commands().size(), commands);
}

TEST_F(AdjustmentManager, ARingStepWhileTheWindowIsHiddenDoesNothing)
{
    const UID item = Add(ItemKind::GraphicFrame, { 500, 0 });
    Select({ item });
    qvx::IDComputeSelectionUtils::instance().refreshAvailableToolIds();
    M()._adjState.reset();
    // While the window is not shown the step returns 1 without making the window or starting a
    // session.
    EXPECT_EQ(M().updateAttrWithScroll(1, 1), 1);
    EXPECT_EQ(M()._feedbackView, nullptr);
    EXPECT_FALSE(M()._adjState._isAdjustingValue);
    // With nothing selected no tool is available: 1 as well.
    Friend::Clear();
    EXPECT_EQ(M().updateAttrWithScroll(1, 1), 1);
}

TEST_F(AdjustmentManager, ARingStepWhileShownChangesTheSelectionAndShowsTheValue)
{
    const UID item = Add(ItemKind::GraphicFrame, { 500, 0 }, { 100, 50 });
    Select({ item });
    gTools[0].lastActiveAttrIndex = 2;
    M().toggleStaticValueAdj();
    // Three steps at scale 2 widen the 100 pt item to 106, and the session installs the end
    // handler once.
    ASSERT_EQ(M().updateAttrWithScroll(3, 2), 0);
    EXPECT_TRUE(M()._adjState._isAdjustingValue);
    EXPECT_EQ(Helper().endHandlerInstalls, 1);
    EXPECT_EQ(State(item).bounds.right - State(item).bounds.left, 106);
    EXPECT_EQ(Window().GetValue(), 106);
    // A step down comes with a negative scale too; an extreme scale saturates instead of wrapping.
    struct Case {
        short steps;
        std::int32_t scale;
        int width;
    };
    // From 106, both -1 x -3 and -1 x 3 take off 3, so the step's sign sets the direction whatever
    // the scale's sign; 2 x INT32_MAX saturates at the width's maximum 5600.
    for (const Case& c : { Case { -1, -3, 103 }, Case { -1, 3, 100 }, Case { 2, INT32_MAX, 5600 } }) {
        EXPECT_EQ(M().updateAttrWithScroll(c.steps, c.scale), 0) << c.steps << " x " << c.scale;
        EXPECT_EQ(State(item).bounds.right - State(item).bounds.left, c.width) << c.steps << " x " << c.scale;
    }
    // The button now keeps the change and ends the session.
    M().toggleStaticValueAdj();
    EXPECT_EQ(Helper().endHandlerRemovals, 1);
    EXPECT_FALSE(M()._adjState._isAdjustingValue);
}

TEST_F(AdjustmentManager, TheHostNotificationsReachTheManagerThroughTheHooks)
{
    const UID item = Add(ItemKind::GraphicFrame, { 500, 0 }, { 100, 50 });
    Select({ item });
    gTools[0].lastActiveAttrIndex = 2;
    M().toggleStaticValueAdj();
    ASSERT_EQ(M().updateAttrWithScroll(3, 2), 0);
    EXPECT_TRUE(qvx::zephrin::isFeedbackViewShown());
    EXPECT_TRUE(qvx::zephrin::isAdjustingValue());
    // Ending through the hook clears the session flag that both the manager and the hook report.
    qvx::zephrin::endAttributeAdjustment();
    EXPECT_FALSE(M()._adjState._isAdjustingValue);
    EXPECT_FALSE(qvx::zephrin::isAdjustingValue());
}

TEST_F(AdjustmentManager, AWidthTheModelRefusesMakesNewValueRefuse)
{
    const UID item = Add(ItemKind::GraphicFrame, { 500, 0 }, { 100, 50 });
    Select({ item });
    gTools[0].lastActiveAttrIndex = 2;
    M().toggleStaticValueAdj();
    ASSERT_TRUE(Monitor().BeginNewValueStream(Trelvo::HudletMonitor::kSliderStream));
    EXPECT_TRUE(Monitor().NewValue(150));
    EXPECT_EQ(State(item).bounds.right - State(item).bounds.left, 150);
    // The host refuses, so does the monitor (the window puts its value back).
    Layout::RefuseCommands(standin::pagelayout::CommandKind::Scale, 1);
    EXPECT_FALSE(Monitor().NewValue(5000));
    EXPECT_EQ(State(item).bounds.right - State(item).bounds.left, 150);
    EXPECT_FALSE(M()._adjState._isAdjustingValue);
    // Finishing the stream turns the monitor's stream flag off.
    Monitor().NewValueStreamFinished();
    EXPECT_FALSE(Monitor()._isStreamOn);
}

TEST_F(AdjustmentManager, ChoosingLeadingSetsTheRangeTo0To5000)
{
    Friend::SetAvailableTools({ G, T });
    M().initFeedbackView();
    ASSERT_TRUE(Window().SetAttribute(ItemOf("Text: Leading (pt)")));
    // Leading belongs to the text tool, index 1, and its slider runs from 0 to 5000.
    EXPECT_EQ(SliderRange(), std::make_pair(SInt32(0), SInt32(5000)));
    EXPECT_EQ(M()._adjState._activeToolIndex, 1);
    EXPECT_EQ(gTools[1].attrs[M()._adjState._activeAttrIndex].attrId, kCorvantIDTextAttrLeading);
}

TEST_F(AdjustmentManager, TheXRangeIsTheSpreadInPasteboardCoordinatesWrittenAndParsedBack)
{
    const UID item = Add(ItemKind::GraphicFrame, { 500, 0 }, { 100, 50 });
    Select({ item });
    qvx::IDComputeSelectionUtils::instance().refreshAvailableToolIds();
    // With Y as the last attribute, choosing X is a change, so X's range is worked out from the
    // spread's pasteboard extent, 388 to 1612, written into the record with six decimals and read
    // back as integers for the slider.
    gTools[0].lastActiveAttrIndex = 1; // Y first, so that choosing X is a change
    M()._adjState.reset();
    M().initFeedbackView();
    ASSERT_TRUE(Window().SetAttribute(ItemOf("Geom: X")));
    EXPECT_EQ(gTools[0].attrs[0].minValue, 388);
    EXPECT_EQ(gTools[0].attrs[0].maxValue, 1612);
    EXPECT_EQ(M()._c_dynAttrs[0].get_MinValue(), L"388.000000");
    EXPECT_EQ(M()._c_dynAttrs[0].get_MaxValue(), L"1612.000000");
    EXPECT_EQ(SliderRange(), std::make_pair(SInt32(388), SInt32(1612)));
}

TEST_F(AdjustmentManager, WithoutBoundsThePositionRangeFallsBackAndIsParsedAsIntegers)
{
    Friend::SetAvailableTools({ G });
    // Nothing selected, so there are no bounds and X falls back to -600..600.
    gTools[0].lastActiveAttrIndex = 1;
    M()._adjState.reset();
    M().initFeedbackView();
    ASSERT_TRUE(Window().SetAttribute(ItemOf("Geom: X")));
    EXPECT_EQ(M()._c_dynAttrs[0].get_MinValue(), L"-600.000000");
    EXPECT_EQ(SliderRange(), std::make_pair(SInt32(-600), SInt32(600)));
}

TEST_F(AdjustmentManager, ARecordThatIsNotTheManagersIsRefused)
{
    Friend::SetAvailableTools({ G });
    M().initFeedbackView();
    const auto range = SliderRange();
    IDZephrinManager::DynamicAttribute copy = M()._c_dynAttrs[3];
    // A copy of the manager's own record is refused, as is a default one, and the slider range is
    // left alone; the element itself is accepted.
    EXPECT_FALSE(Monitor().ChangeAttribute(&Window(), copy));
    EXPECT_FALSE(Monitor().ChangeAttribute(&Window(), IDZephrinManager::DynamicAttribute()));
    EXPECT_EQ(SliderRange(), range);
    EXPECT_TRUE(Monitor().ChangeAttribute(&Window(), M()._c_dynAttrs[3]));
}

// The window's array made for text alone; then both tools are available, so the count of
// available attributes (17) exceeds the array's 8 slots.
TEST_F(AdjustmentManager, MoreAvailableAttributesThanSlotsStayInsideTheArray)
{
    Friend::SetAvailableTools({ T });
    M()._adjState.reset();
    M().initFeedbackView();
    ASSERT_EQ(M()._num_dynAttrs, 8);
    Friend::SetAvailableTools({ G, T });
    ASSERT_EQ(M()._adjState.numberOfAvailableAttrs(), 17);

    // The last of the 8 slots maps to text's last attribute, skew angle.
    EXPECT_TRUE(Monitor().ChangeAttribute(&Window(), M()._c_dynAttrs[7]));
    EXPECT_EQ(gTools[1].attrs[M()._adjState._activeAttrIndex].attrId, kCorvantIDTextAttrSkewAngle);
    IDZephrinManager::DynamicAttribute stranger;
    stranger.set_Attribute(L"0");
    EXPECT_FALSE(Monitor().ChangeAttribute(&Window(), stranger));
    // A position attribute whose record is not in the array: nothing rewritten, nothing read past it.
    M()._adjState.select(G, kCorvantIDGeometryXPos);
    // X's record would lie past the 8 slots, so setting its bounds fails, and no record's min
    // gains a decimal point, the mark a bounds rewrite leaves.
    EXPECT_NE(M().setActiveAttrBounds(12), 0);
    for (int i = 0; i < M()._num_dynAttrs; ++i)
        EXPECT_EQ(M()._c_dynAttrs[i].get_MinValue().find(L'.'), std::wstring::npos);
}

TEST_F(AdjustmentManager, TheManagersOwnValuesAreAlwaysAccepted)
{
    Friend::SetAvailableTools({});
    M().initFeedbackView();
    // With no tools the monitor refuses a value from the user, yet accepts it while
    // _isJustUpdatingUI is set.
    EXPECT_FALSE(Monitor().NewValue(7)); // no tools: a value from the user is refused
    Monitor()._isJustUpdatingUI = true;
    EXPECT_TRUE(Monitor().NewValue(7));
    Monitor()._isJustUpdatingUI = false;
    M()._adjState._activeAttrValue = 42;
    // Putting the manager's own value on the window leaves _isJustUpdatingUI clear afterwards.
    M().updateFeedbackViewWithCurrentValue();
    EXPECT_EQ(Window().GetValue(), 42);
    EXPECT_FALSE(Monitor()._isJustUpdatingUI);
}

TEST_F(AdjustmentManager, TheCloseBoxHidesThroughTheMonitor)
{
    const UID item = Add(ItemKind::GraphicFrame, { 500, 0 });
    Select({ item });
    M().toggleStaticValueAdj();
    // The helper is cleared so only the close's lighting call is seen.
    Helper().Clear();
    Monitor().HudletClosed();
    EXPECT_EQ(Helper().lights, (std::vector<int> { 0x10000 }));
    EXPECT_FALSE(M()._shouldFeedbackViewBeShown);
}

void SendApplicationEvent(EventKind kind)
{
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassApplication, kind, 0, kEventAttributeNone, &event);
    SendEventToEventTarget(event, GetApplicationEventTarget());
    ReleaseEvent(event);
}

// The window's own application handlers hide it on deactivation and show it again on activation;
// the manager's flag keeps saying it is meant to be shown.
TEST_F(AdjustmentManager, TheHostsDeactivationHidesTheWindowAndItsActivationBringsItBack)
{
    const UID item = Add(ItemKind::GraphicFrame, { 500, 0 });
    Select({ item });
    M().toggleStaticValueAdj();
    ASSERT_TRUE(Window().IsShown());
    SendApplicationEvent(kEventAppDeactivated);
    EXPECT_FALSE(Window().IsShown());
    EXPECT_TRUE(M()._shouldFeedbackViewBeShown);
    SendApplicationEvent(kEventAppActivated);
    EXPECT_TRUE(Window().IsShown());
    // Hidden for the switch while the window still says it is shown: the flag stays.
    M().feedbackViewWasHidden(qvx::kAppSwitch);
    EXPECT_TRUE(M()._shouldFeedbackViewBeShown);
    M().feedbackViewWasHidden(qvx::kScrollDisc);
    EXPECT_FALSE(M()._shouldFeedbackViewBeShown);
}

// A picture to look at: the window as this plug-in sets it up.
TEST_F(AdjustmentManager, Snapshot)
{
    const UID item = Add(ItemKind::GraphicFrame, { 500, 0 }, { 100, 50 });
    Select({ item });
    gTools[0].lastActiveAttrIndex = 2;
    M().toggleStaticValueAdj();
    standin::toolkit::ClearTextsDrawn();
    // The picture is written into the temporary root and copied out only when
    // TRELVO_STANDIN_SNAPSHOTS names a folder.
    auto snapshot = env.root() / "InDesign-Hudlet.png";
    ASSERT_TRUE(standin::toolkit::SnapshotWindow(Window().GetWindow(), snapshot.c_str()));
    if (const char* folder = std::getenv("TRELVO_STANDIN_SNAPSHOTS"))
        std::filesystem::copy_file(snapshot, std::filesystem::path(folder) / "InDesign-Hudlet.png",
            std::filesystem::copy_options::overwrite_existing);
    CFStringRef title = nullptr;
    CopyWindowTitleAsCFString(Window().GetWindow(), &title);
    EXPECT_EQ(standin::cf::ToUtf8(title), "InDesign");
    CFRelease(title);
    // Some drawn text must hold "Width", the attribute the window shows.
    bool labelDrawn = false;
    for (const auto& text : standin::toolkit::TextsDrawn())
        labelDrawn = labelDrawn || text.text.find(u"Width") != std::u16string::npos;
    EXPECT_TRUE(labelDrawn);
}

// The same window with its attribute menu open over it, as the label's press shows it: the
// favourites, a separator and "Configure...", the current attribute checked and placed at the label.
TEST_F(AdjustmentManager, SnapshotWithTheAttributeMenuOpen)
{
    const UID item = Add(ItemKind::GraphicFrame, { 500, 0 }, { 100, 50 });
    Select({ item });
    gTools[0].lastActiveAttrIndex = 2;
    M().toggleStaticValueAdj();
    WindowRef window = Window().GetWindow();
    // Rendered before the menu opens, as the picture to compare against.
    CGImageRef closed = standin::toolkit::RenderWindow(window);
    ASSERT_NE(closed, nullptr);
    MenuRef menu = Window().AttributesMenu();
    const int items = CountMenuItems(menu);
    ASSERT_GE(items, 3);
    MenuItemAttributes separator = 0;
    // The item before Configure..., the last but one, must be the separator.
    GetMenuItemAttributes(menu, MenuItemIndex(items - 1), &separator);
    ASSERT_TRUE(separator & kMenuItemAttrSeparator);

    CGImageRef open = nullptr;
    // The render runs while the next pop-up is open, and the click on the label is what opens it.
    standin::toolkit::WhileNextPopUpOpen([&] { open = standin::toolkit::RenderWindow(window); });
    standin::toolkit::ClearPopUpsShown();
    HIRect label {};
    HIViewGetFrame(Window()[Trelvo::Hudlet::kLabel], &label);
    standin::toolkit::ClickInWindow(window, CGPointMake(label.origin.x + 10, label.origin.y + 5));
    ASSERT_NE(open, nullptr);
    ASSERT_EQ(standin::toolkit::PopUpsShown().size(), 1u);
    const auto& shown = standin::toolkit::PopUpsShown().front();
    ASSERT_GE(shown.popUpItem, 1);
    // The checked item is the one the pop-up placed at the label, popUpItem being 1-based.
    EXPECT_EQ(shown.marks[shown.popUpItem - 1], checkMark);

    auto snapshot = env.root() / "InDesign-Hudlet-menu.png";
    ASSERT_TRUE(standin::graphics::WritePNGFile(open, snapshot.c_str()));
    if (const char* folder = std::getenv("TRELVO_STANDIN_SNAPSHOTS"))
        std::filesystem::copy_file(snapshot, std::filesystem::path(folder) / "InDesign-Hudlet-menu.png",
            std::filesystem::copy_options::overwrite_existing);

    // The picture takes in the whole menu, every item a row and the separator a thin one, the
    // current item's row at the pop-up's top.
    Rect content {};
    GetWindowBounds(window, kWindowContentRgn, &content);
    const int row = standin::toolkit::ThemeLineHeight(kThemeMenuItemFont) + 4;
    // Every item but one is a full row of line height plus 4, and 8 + 2 is added for the rest;
    // with a line height of 16 and 18 items, 17 x 20 + 10 gives 350.
    const int menuHeight = (items - 1) * row + 8 + 2;
    // The menu is shifted up by the rows above the current item: with popUpItem 3 and rows of 20,
    // its top lies 40 above the pop-up's top.
    const int menuTop = shown.top - (shown.popUpItem - 1) * row;
    const int top = std::min<int>(menuTop, content.top);
    const int bottom = std::max<int>(menuTop + menuHeight, content.bottom);
    EXPECT_EQ(int(CGImageGetHeight(open)), bottom - top);
    EXPECT_GE(CGImageGetWidth(open), CGImageGetWidth(closed));
    // Where the menu covers the window, the pictures differ.
    const int left = std::min<int>(shown.left, content.left);
    // A point 20 to the right of the menu's left edge, just below the window's top, expressed in
    // the open picture, which starts at the smaller top and left.
    const std::size_t x = std::size_t(shown.left - left + 20);
    const std::size_t y = std::size_t(content.top - top + 2);
    EXPECT_NE(standin::graphics::PixelAt(open, x, y),
        standin::graphics::PixelAt(closed, std::size_t(shown.left - content.left + 20), 2));
    CGImageRelease(open);
    CGImageRelease(closed);
    // Closed again, the window's picture is the window alone.
    CGImageRef after = standin::toolkit::RenderWindow(window);
    // Once the menu is closed the render is the window's content height alone.
    EXPECT_EQ(CGImageGetHeight(after), std::size_t(content.bottom - content.top));
    CGImageRelease(after);
}

TEST(AttrText, NumbersAreReadWithWcstolsRulesAndWrittenBounded)
{
    struct Case {
        const wchar_t* text;
        std::optional<std::int32_t> expected;
    };
    // Parsing skips leading spaces and stops at the first non-digit ("7x" is 7, "-600.000000" is
    // -600); no digits give nullopt and out-of-range values are clamped to the int32 limits.
    const Case cases[] = { { L"-600.000000", -600 }, { L"1612.000000", 1612 }, { L"21", 21 }, { L"  7x", 7 },
        { L"", std::nullopt }, { L"abc", std::nullopt }, { L"99999999999", INT32_MAX }, { L"-99999999999", INT32_MIN } };
    for (const Case& c : cases)
        EXPECT_EQ(qvx::ParseAttrNumber(c.text), c.expected) << std::wstring(c.text).size();
    EXPECT_EQ(qvx::FormatAttrReal(-600), L"-600.000000");
    // Reals are written with six decimals, and even 1e20 is kept to 15 characters.
    EXPECT_EQ(qvx::FormatAttrReal(1e20).size(), 15u);
    EXPECT_EQ(qvx::FormatAttrInteger(-5000), L"-5000");
}

}
