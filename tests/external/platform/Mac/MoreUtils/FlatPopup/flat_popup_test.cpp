/*
 * Checks the flat pop-up helpers: TextBoxBounds and DrawTextBox, which measure, place and
 * sometimes truncate a themed text in a box; TrackFlatPopupMenu and TrackControlRect, which track
 * a pop-up choice or a mouse press; and DrawFlatPopupMenu and its widget, which draw arrow
 * pictures loaded from the current bundle's resources. The standin toolkit hooks queue pop-up
 * choices and mouse steps and record what was drawn or shown, so results can be checked without a
 * user. The fixture creates a window with a view and swaps the GetCurrentBundle function pointer,
 * restoring it in TearDown so the replacement bundle provider does not leak into other tests.
 */
#include "FlatPopup.h"
#include "QvxMacUtils.h"

#include "testsupport/temp_environment.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

int CharWidth() { return standin::toolkit::ThemeCharWidth(kThemeSmallSystemFont); }
int LineHeight() { return standin::toolkit::ThemeLineHeight(kThemeSmallSystemFont); }

// A text of n characters is n character widths wide in the fixed font.
CFStringRef Text(int n) { return CFStringCreateWithCString(nullptr, std::string(std::size_t(n), 'x').c_str(), kCFStringEncodingUTF8); }

TEST(TextBoxes, JustificationPlacesTheMeasuredText)
{
    // A 4-character text is four character widths wide in the fixed font.
    const int w = CharWidth() * 4;
    const int h = LineHeight();
    const CGRect box = CGRectMake(10, 20, 100, 20);
    // Centred means left + box half-width - text half-width: with character width 7, w = 28, x =
    // 10 + 50 - 14 = 46. Flush right gives 10 + 100 - 28 = 82. An unknown justification such as 7
    // falls back to the left edge.
    const struct {
        SInt16 justification;
        CGFloat x;
    } cases[] = { { teCenter, CGFloat(10 + 50 - w / 2) }, { teFlushRight, CGFloat(10 + 100 - w) }, { teFlushLeft, 10 }, { teFlushDefault, 10 },
        { 7, 10 } };
    for (auto c : cases) {
        CFStringRef text = Text(4);
        const CGRect r = TextBoxBounds(text, kThemeSmallSystemFont, kThemeStateActive, false, box, c.justification);
        EXPECT_EQ(r.origin.x, c.x) << c.justification;
        // The text is centred vertically: box top 20 + half-height 10 - half the line height.
        EXPECT_EQ(r.origin.y, 20 + 10 - h / 2);
        EXPECT_EQ(r.size.width, w);
        CFRelease(text);
    }
}

TEST(TextBoxes, TruncationReplacesTheCallersTextOnlyWithoutWrapping)
{
    // Five character widths, too narrow for a 12-character text.
    const CGRect narrow = CGRectMake(0, 0, CharWidth() * 5, 20);
    CFStringRef original = Text(12);
    CFStringRef text = original;
    // The extra retain keeps the original alive after the call releases the caller's reference, so
    // it can be inspected.
    CFRetain(original); // to look at it after the call released the caller's reference
    // Without wrapping, a text that does not fit is replaced in the caller's variable by a shorter
    // truncated string, which the caller then owns.
    const CGRect r = TextBoxBounds(text, kThemeSmallSystemFont, kThemeStateActive, false, narrow, teFlushLeft);
    EXPECT_LE(r.size.width, narrow.size.width);
    EXPECT_NE(text, original);
    EXPECT_LT(CFStringGetLength(text), 12);
    EXPECT_EQ(CFGetRetainCount(original), 1);
    CFRelease(original);
    CFRelease(text);

    text = Text(12);
    CFStringRef kept = text;
    // With wrapping on, the caller's text is left as it was.
    TextBoxBounds(text, kThemeSmallSystemFont, kThemeStateActive, true, narrow, teFlushLeft);
    EXPECT_EQ(text, kept);
    CFRelease(text);

    CFStringRef none = nullptr;
    // A null text measures to zero width.
    EXPECT_EQ(TextBoxBounds(none, kThemeSmallSystemFont, kThemeStateActive, false, narrow, teFlushLeft).size.width, 0);
}

TEST(TextBoxes, MeasuringOnlyMatchesDrawing)
{
    standin::toolkit::ClearTextsDrawn();
    CFStringRef text = Text(6);
    const CGRect box = CGRectMake(0, 0, 200, 30);
    // The last argument false only measures, so nothing is recorded as drawn.
    const CGRect measured = DrawTextBox(text, kThemeSmallSystemFont, kThemeStateActive, false, box, teCenter, nullptr, false);
    EXPECT_TRUE(standin::toolkit::TextsDrawn().empty());
    const CGRect drawn = DrawTextBox(text, kThemeSmallSystemFont, kThemeStateActive, false, box, teCenter, nullptr, true);
    // Measuring and drawing give the same rectangle.
    EXPECT_TRUE(CGRectEqualToRect(measured, drawn));
    ASSERT_EQ(standin::toolkit::TextsDrawn().size(), 1u);
    EXPECT_TRUE(standin::toolkit::TextsDrawn()[0].toCurrentPort);
    EXPECT_EQ(standin::toolkit::TextsDrawn()[0].bounds.left, SInt16(drawn.origin.x));
    // DrawTextBox does not take over the caller's reference.
    EXPECT_EQ(CFGetRetainCount(text), 1);
    CFRelease(text);
}

class FlatPopups : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Window bounds top 100, left 200; the view lies at 10, 20 inside it.
        Rect bounds { 100, 200, 200, 400 };
        CreateNewWindow(kFloatingWindowClass, kWindowCompositingAttribute, &bounds, &window);
        view = standin::toolkit::NewView(window, { 'appl', 'stxt' }, CGRectMake(10, 20, 150, 30));
        savedBundle = GetCurrentBundle;
    }
    void TearDown() override
    {
        GetCurrentBundle = savedBundle;
        DisposeWindow(window);
    }
    WindowRef window = nullptr;
    ControlRef view = nullptr;
    CFBundleRef (*savedBundle)() = nullptr;
};

TEST_F(FlatPopups, MenuIsPoppedAtTheGlobalPointAndLeavesNoMark)
{
    MenuRef menu = nullptr;
    CreateNewMenu(7, 0, &menu);
    for (const char* title : { "Size", "Hardness", "Opacity" })
        AppendMenuItemTextWithCFString(menu, PPx::CFString(title).Get(), 0, 0, nullptr);
    standin::toolkit::ClearPopUpsShown();
    // The call returns whichever choice was queued, including 0.
    for (MenuItemIndex choice : { 3, 0 }) {
        standin::toolkit::QueuePopUpChoice(choice);
        EXPECT_EQ(TrackFlatPopupMenu(menu, CGPointMake(5.7, 6.2), 2, view), choice);
        // Preset to a non-zero mark, so reading noMark shows the mark was cleared after the
        // pop-up.
        CharParameter mark = 1;
        GetItemMark(menu, 2, &mark);
        EXPECT_EQ(mark, noMark);
    }
    SInt32 markColumn = 0;
    GetThemeMetric(kThemeMetricMenuMarkColumnWidth, &markColumn);
    const auto& shown = standin::toolkit::PopUpsShown().front();
    // Top is window top 100 + view top 20 + the point's y, 6.2 truncated to 6.
    EXPECT_EQ(shown.top, 100 + 20 + 6);
    // Left is 200 + 10 + 5 (from 5.7) minus the mark column width.
    EXPECT_EQ(shown.left, 200 + 10 + 5 - markColumn);
    EXPECT_EQ(shown.popUpItem, 2);
    // Item 2, at marks index 1, carries a check mark while the menu is up.
    EXPECT_EQ(shown.marks[1], checkMark) << "marked while up";
    ReleaseMenu(menu);
}

TEST_F(FlatPopups, TrackingFollowsTheMouseInAndOut)
{
    int item = 0;
    const CGRect rect = CGRectMake(0, 0, 20, 20); // global 210..230 x 120..140
    // Preset, so the test can see whether tracking touches it.
    sCurrentlyTracking = &item;
    // (25, 5) lies outside the 20 by 20 rectangle, so the call returns false without tracking.
    EXPECT_FALSE(TrackControlRect(&item, view, rect, CGPointMake(25, 5), 0));
    EXPECT_EQ(sCurrentlyTracking, &item) << "a press outside leaves it alone";

    static std::vector<void*> seen;
    seen.clear();
    // Out, back in, released inside.
    standin::toolkit::QueueMouseSteps({ { kMouseTrackingMouseDragged, { 130, 260 } }, { kMouseTrackingMouseDragged, { 125, 215 } },
        { kMouseTrackingMouseUp, { 125, 215 } } });
    // A release inside returns true and clears sCurrentlyTracking.
    EXPECT_TRUE(TrackControlRect(&item, view, rect, CGPointMake(5, 5), 0));
    EXPECT_EQ(sCurrentlyTracking, nullptr);

    // A release outside the rectangle returns false.
    standin::toolkit::QueueMouseSteps({ { kMouseTrackingMouseDragged, { 130, 260 } }, { kMouseTrackingMouseUp, { 130, 260 } } });
    EXPECT_FALSE(TrackControlRect(&item, view, rect, CGPointMake(5, 5), 0));
}

void WritePng(const fs::path& path, std::size_t width, std::size_t height, UInt32 colour)
{
    std::vector<UInt32> pixels(width * height, colour);
    CGImageRef image = standin::graphics::CreateImageFromPixels(width, height, pixels.data());
    standin::graphics::WritePNGFile(image, path.c_str());
    CGImageRelease(image);
}

CFBundleRef g_bundle = nullptr;
// Installed as GetCurrentBundle, so the arrows come from whichever test bundle g_bundle points to.
CFBundleRef TestBundle() { return g_bundle; }

// Makes a bundle folder and, if asked, adds 7 by 9 black and white arrow pictures to its
// resources.
CFBundleRef MakeBundle(const fs::path& folder, bool withArrows)
{
    fs::create_directories(folder / "Contents" / "Resources");
    if (withArrows) {
        WritePng(folder / "Contents" / "Resources" / "popupArrows_black.png", 7, 9, 0xFF000000);
        WritePng(folder / "Contents" / "Resources" / "popupArrows_white.png", 7, 9, 0xFFFFFFFF);
    }
    PPx::CFURL url(PPx::CFString(folder.string()).Get(), true);
    return CFBundleCreate(nullptr, url.Get());
}

TEST_F(FlatPopups, ArrowsFollowTheTextAndMissingArrowsAreNoError)
{
    trelvo::test::TempEnvironment env;
    GetCurrentBundle = TestBundle;
    // First without the pictures: the text gets the width minus 2 and the result is empty.
    g_bundle = MakeBundle(env.root() / "Bare.bundle", false);
    standin::toolkit::ClearTextsDrawn();
    CFStringRef label = Text(30);
    const CGRect rect = CGRectMake(0, 0, 100, 20);
    // With no arrow pictures the call draws the label and returns an empty rectangle instead of
    // failing.
    EXPECT_TRUE(CGRectEqualToRect(DrawFlatPopupMenu(label, kThemeSmallSystemFont, kThemeStateActive, rect, teFlushLeft, false, nullptr),
        CGRectZero));
    EXPECT_TRUE(CGRectEqualToRect(DrawFlatPopupMenuWidget(kThemeStateActive, rect, false, nullptr), CGRectZero));

    // The pictures appear later: they are tried again and kept.
    CFRelease(g_bundle);
    g_bundle = MakeBundle(env.root() / "Full.bundle", true);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef context = CGBitmapContextCreate(nullptr, 100, 20, 8, 0, space, kCGImageAlphaPremultipliedFirst);
    CGColorSpaceRelease(space);
    CFStringRef shortLabel = Text(3);
    const CGRect arrows = DrawFlatPopupMenu(shortLabel, kThemeSmallSystemFont, kThemeStateActive, rect, teFlushLeft, true, context);
    // The arrows start 2 points after the 3-character text; with character width 7 that is 23.
    EXPECT_EQ(arrows.origin.x, CharWidth() * 3 + 2.0);
    EXPECT_EQ(arrows.size.width, 7);
    // The 9-point-high picture is centred on the 20-point height: 10 - 4.5.
    EXPECT_EQ(arrows.origin.y, 10 - 4.5);
    CGImageRef drawn = CGBitmapContextCreateImage(context);
    // Dark and active gives the white arrows, seen one pixel inside their left edge.
    EXPECT_EQ(standin::graphics::PixelAt(drawn, std::size_t(arrows.origin.x) + 1, 10), 0xFFFFFFFFu) << "light arrows: dark and active";
    CGImageRelease(drawn);

    // An inactive item on a dark background gets the dark arrows.
    CGContextClearRect(context, CGRectMake(0, 0, 100, 20));
    // Inactive on a dark background gives the black arrows.
    DrawFlatPopupMenuWidget(kThemeStateInactive, CGRectMake(50, 0, 20, 20), true, context);
    drawn = CGBitmapContextCreateImage(context);
    EXPECT_EQ(standin::graphics::PixelAt(drawn, 51, 10), 0xFF000000u);
    CGImageRelease(drawn);
    CGContextRelease(context);
    CFRelease(label);
    CFRelease(shortLabel);
    CFRelease(g_bundle);
}

}

namespace {

TEST(FlatPopupResources, ShippedArrowsDecode)
{
    for (const char* name : { "popupArrows_black.png", "popupArrows_white.png" }) {
        // The shipped pictures are read from the Hudlet folder under TRELVO_RESOURCES.
        const std::string path = std::string(TRELVO_RESOURCES) + "/Hudlet/" + name;
        CGImageRef image = standin::graphics::LoadPNGFile(path.c_str());
        ASSERT_NE(image, nullptr) << path;
        EXPECT_EQ(CGImageGetWidth(image), 7u);
        EXPECT_EQ(CGImageGetHeight(image), 11u);
        // The top-centre pixel has non-zero alpha, while the left-edge pixel at row 5 is entirely
        // zero.
        EXPECT_NE(standin::graphics::PixelAt(image, 3, 0) >> 24, 0u);
        EXPECT_EQ(standin::graphics::PixelAt(image, 0, 5), 0u);
        CGImageRelease(image);
    }
}

}
