// What a user reads on the shipped skin: the slot names, the value window and the tweak warning,
// measured on the pictures a person would look at. Text must stand out from what is behind it by a
// contrast of at least 4.5:1 (relative luminance, sRGB).

#include "HudletMac.h"
#include "QvxMacUtils.h"
#include "TrackingFixture.h"
#include "orbimenu/DynamicRelay.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

using namespace wheel_test;

constexpr double kLegible = 4.5;

double Channel(double value)
{
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// A premultiplied pixel seen over a backdrop grey, as relative luminance.
double Luminance(UInt32 argb, double backdrop)
{
    const double alpha = double(argb >> 24) / 255.0;
    auto seen = [&](int shift) { return double((argb >> shift) & 0xFF) + backdrop * (1.0 - alpha); };
    return 0.2126 * Channel(seen(16)) + 0.7152 * Channel(seen(8)) + 0.0722 * Channel(seen(0));
}

double Ratio(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// The contrast of the text inside `area` of the picture: its most frequent colour is the background,
// the pixel farthest from it is the text. Over a white and a black backdrop, the worse of the two.
double TextContrast(CGImageRef picture, CGRect area)
{
    const auto width = double(CGImageGetWidth(picture));
    const auto height = double(CGImageGetHeight(picture));
    const std::size_t left = std::size_t(std::clamp(area.origin.x, 0.0, width));
    const std::size_t top = std::size_t(std::clamp(area.origin.y, 0.0, height));
    const std::size_t right = std::size_t(std::clamp(area.origin.x + area.size.width, 0.0, width));
    const std::size_t bottom = std::size_t(std::clamp(area.origin.y + area.size.height, 0.0, height));
    std::map<UInt32, int> counts;
    for (std::size_t y = top; y < bottom; ++y)
        for (std::size_t x = left; x < right; ++x)
            ++counts[standin::graphics::PixelAt(picture, x, y)];
    if (counts.empty())
        return 0.0;
    const UInt32 background =
        std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    double worst = 1e9;
    for (double backdrop : { 255.0, 0.0 }) {
        const double behind = Luminance(background, backdrop);
        double best = 1.0;
        for (const auto& [pixel, count] : counts)
            best = std::max(best, Ratio(Luminance(pixel, backdrop), behind));
        worst = std::min(worst, best);
    }
    return worst;
}

// Writes the window's snapshot and reads it back, as a person would open it.
CGImageRef Snapshot(WindowRef window, const std::string& name)
{
    fs::create_directories(WHEEL_SNAPSHOTS);
    const fs::path path = fs::path(WHEEL_SNAPSHOTS) / name;
    if (!standin::toolkit::SnapshotWindow(window, path.c_str()))
        return nullptr;
    return standin::graphics::LoadPNGFile(path.c_str());
}

CGRect InWindow(HIViewRef view)
{
    HIRect frame {};
    HIViewGetFrame(view, &frame);
    HIViewConvertRect(&frame, HIViewGetSuperview(view), nullptr);
    return frame;
}

class LegibilityTest : public TrackingFixture {
protected:
    void SetUp() override
    {
        TrackingFixture::SetUp();
        fs::copy(fs::path(WHEEL_RESOURCES) / "English.lproj", resources / "English.lproj", fs::copy_options::recursive);
    }
    Trelvo::HudletMac* Feedback() const { return dynamic_cast<Trelvo::HudletMac*>(Wheel()->FeedbackWindow()); }
    // A slot's text rectangle in the wheel window's picture.
    CGRect TextArea(short hotSpot) const
    {
        const CGRect text = Wheel()->Scale(Wheel()->Skin()->GetLayer(hotSpot, nullptr)->TextBounds());
        Rect window {};
        GetWindowBounds(Wheel()->Window(), kWindowStructureRgn, &window);
        const Point global = Wheel()->GetGlobalPt(text.origin);
        return CGRectMake(global.h - window.left, global.v - window.top, text.size.width, text.size.height);
    }
};

TEST_F(LegibilityTest, SlotNamesStandOutFromTheirSlotsNormalAndUnderTheMouse)
{
    OpenTop();
    CGImageRef normal = Snapshot(Wheel()->Window(), "legibility-wheel.png");
    ASSERT_NE(normal, nullptr);
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_GE(TextContrast(normal, TextArea(Spot(0, slot))), kLegible) << "slot " << slot;
    CGImageRelease(normal);

    Wheel()->Rollover(SlotPoint(0, 3));
    CGImageRef rollover = Snapshot(Wheel()->Window(), "legibility-wheel-rollover.png");
    ASSERT_NE(rollover, nullptr);
    EXPECT_GE(TextContrast(rollover, TextArea(Spot(0, 3))), kLegible);
    CGImageRelease(rollover);
}

TEST_F(LegibilityTest, TheValueWindowShowsAttributeSliderArrowsAndValueLegibly)
{
    StartPhotoshop();
    OpenTop();
    standin::toolkit::QueueMouseSteps({ Drag(At(0, 2), kHover + 0.1) });
    standin::events::SetButtonState(1);
    standin::toolkit::ClickInWindow(Wheel()->Window(), SlotPoint(0, 2));
    Trelvo::HudletMac* window = Feedback();
    ASSERT_NE(window, nullptr);
    // The target's value arrives after the button went up: the window stays for the device.
    standin::events::SetButtonState(0);
    PPx::SysCarbonEvent initial(kEventClassInitialValue, kEventInitialValue);
    initial.SetParameter(kEventParamInitialValue, typeSInt32, SInt32(42));
    initial.SendTo(GetApplicationEventTarget());
    window = Feedback();
    ASSERT_NE(window, nullptr);

    for (auto element : { Trelvo::Hudlet::kSlider, Trelvo::Hudlet::kArrows, Trelvo::Hudlet::kEditField,
             Trelvo::Hudlet::kLabel })
        EXPECT_TRUE(window->ElementIsVisible(element)) << element;
    standin::toolkit::ClearTextsDrawn();
    CGImageRef picture = Snapshot(window->GetWindow(), "legibility-value-window.png");
    ASSERT_NE(picture, nullptr);
    // The command "Size" adjusts its one attribute "Size": the label says it once.
    int sizes = 0;
    for (const auto& text : standin::toolkit::TextsDrawn())
        sizes += text.text.rfind(u"Size", 0) == 0;
    EXPECT_EQ(sizes, 1);
    const CGRect label = InWindow((*window)[Trelvo::Hudlet::kLabel]);
    const CGRect value = InWindow((*window)[Trelvo::Hudlet::kEditField]);
    EXPECT_GE(TextContrast(picture, label), kLegible);
    EXPECT_GE(TextContrast(picture, value), kLegible);
    // Nothing is cut at the window's edges.
    EXPECT_LE(value.origin.x + value.size.width, double(CGImageGetWidth(picture)));
    EXPECT_LE(label.origin.x + label.size.width, double(CGImageGetWidth(picture)));
    CGImageRelease(picture);
}

TEST_F(LegibilityTest, TheTweakWarningIsLegibleAndSaysNoSubmenuOpensBelowAValueCommand)
{
    OpenTop();
    ASSERT_FALSE(Wheel()->OpenSubmenu(Spot(0, 2)));
    Trelvo::HudletMac* warning = Feedback();
    ASSERT_NE(warning, nullptr);
    CGImageRef picture = Snapshot(warning->GetWindow(), "legibility-tweak-warning.png");
    ASSERT_NE(picture, nullptr);
    const CGRect inside = CGRectMake(6, 6, double(CGImageGetWidth(picture)) - 12, double(CGImageGetHeight(picture)) - 12);
    EXPECT_GE(TextContrast(picture, inside), kLegible);
    CGImageRelease(picture);
    const PPx::CFString text(
        CFBundleCopyLocalizedString(qvx::GetBundle().Get(), CFSTR("2ndLevelBlock"), CFSTR("2ndLevelBlock"), nullptr),
        PPx::retain_No);
    EXPECT_EQ(text.GetUTF8(), "No submenu can be opened below a value command.");
}

}
