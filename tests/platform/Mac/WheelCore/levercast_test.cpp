// The Levercast hint over a value window and its counter per window title.
#include "hudlet_fixture.h"

#include "Behaviors.h"
#include "HudletSupport.h"

#include <set>

using namespace hudlet_test;
using Trelvo::Hudlet;
using Trelvo::HudletMac;

namespace {

class Levercast : public HudletTest {
protected:
    std::unique_ptr<HudletMac> HintedWindow(const char* title)
    {
        std::set<WindowRef> before;
        for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w))
            before.insert(w);
        auto window = ValueWindow();
        PPx::CFString name(title);
        window->SetName(name.Get());
        window->AddBehavior(Hudlet::kLevercastGraphic);
        for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w))
            if (w != window->GetWindow() && !before.count(w))
                hint = w;
        return window;
    }
    // A press on the slider's thumb, which leaves the value alone.
    static void ClickSlider(HudletMac& window)
    {
        standin::toolkit::ClickInWindow(window.GetWindow(), CGPointMake(85, 42));
    }
    // The click as the slider gets it, whether or not the window would pass it on.
    static void SendSliderClick(HudletMac& window)
    {
        PPx::SysCarbonEvent click(kEventClassControl, kEventControlClick);
        click.SetParameter(kEventParamDirectObject, typeControlRef, window[Hudlet::kSlider]);
        click.SetParameter(kEventParamMouseLocation, typeHIPoint, HIPoint { 385, 242 });
        click.SendTo(GetControlEventTarget(window[Hudlet::kSlider]));
    }
    static std::optional<SInt32> Counter(HudletMac& window)
    {
        return Trelvo::ReadPrefsInteger(window.GetWindow(), Trelvo::kLevercastGraphicTimesShownCounter);
    }
    CGFloat Alpha() const
    {
        CGFloat alpha = -1;
        GetWindowAlpha(hint, &alpha);
        return alpha;
    }
    // Runs the loop for `seconds` in steps of 0.05.
    static void Pass(double seconds)
    {
        for (int i = 0; i < int(seconds * 20 + 0.5); ++i) {
            standin::Clock::Advance(0.05);
            standin::events::RunUntilIdle();
        }
    }

    WindowRef hint = nullptr;
};

TEST_F(Levercast, FirstSliderClickFadesTheHintInAndOut)
{
    auto window = HintedWindow("Brush");
    // Centred over the window, raised by three quarters of its 60-pixel height.
    const Rect r = Bounds(hint);
    EXPECT_EQ(r.left, 300 + 120 - 80);
    EXPECT_EQ(r.top, 200 - 45);
    window->Show(true, Hudlet::kNoFade);
    EXPECT_FALSE(IsWindowVisible(hint));

    ClickSlider(*window);
    EXPECT_EQ(window->GetValue(), 50);
    EXPECT_TRUE(IsWindowVisible(hint));
    EXPECT_EQ(Counter(*window), 1);
    Pass(0.95);
    EXPECT_EQ(Alpha(), 0.0);
    Pass(0.1);
    EXPECT_NEAR(Alpha(), 0.1, 1e-6);
    Pass(0.9);
    EXPECT_NEAR(Alpha(), 1.0, 1e-6);
    // Clicks while holding do not count.
    ClickSlider(*window);
    EXPECT_EQ(Counter(*window), 1);
    Pass(4.9);
    EXPECT_NEAR(Alpha(), 1.0, 1e-6);
    Pass(0.2);
    EXPECT_LT(Alpha(), 1.0);
    Pass(1.0);
    EXPECT_EQ(Alpha(), 0.0);
    EXPECT_EQ(Counter(*window), 1);
    // Armed again: the next click counts.
    ClickSlider(*window);
    EXPECT_EQ(Counter(*window), 2);
}

TEST_F(Levercast, ClicksWhileWaitingCountAndDelay)
{
    auto window = HintedWindow("Brush");
    window->Show(true, Hudlet::kNoFade);
    ClickSlider(*window);
    Pass(0.8);
    ClickSlider(*window);
    EXPECT_EQ(Counter(*window), 2);
    Pass(0.8);
    EXPECT_EQ(Alpha(), 0.0);
    Pass(0.3);
    EXPECT_GT(Alpha(), 0.0);
}

TEST_F(Levercast, CounterAboveNineOrADisabledWindowShowsNothing)
{
    auto window = HintedWindow("Brush");
    Trelvo::WritePrefsInteger(window->GetWindow(), Trelvo::kLevercastGraphicTimesShownCounter, 10);
    window->Show(true, Hudlet::kNoFade);
    ClickSlider(*window);
    EXPECT_FALSE(IsWindowVisible(hint));
    EXPECT_EQ(Counter(*window), 10);

    // Another title counts on its own.
    auto other = HintedWindow("Opacity");
    other->Show(true, Hudlet::kNoFade);
    other->IsEnabled(false, Hudlet::kAllElements);
    SendSliderClick(*other);
    EXPECT_FALSE(IsWindowVisible(hint));
    EXPECT_EQ(Counter(*other), std::nullopt);
    EXPECT_EQ(standin::BeepCount(), 1u);  // the slider still had the click
    other->IsEnabled(true, Hudlet::kAllElements);
    ClickSlider(*other);
    EXPECT_TRUE(IsWindowVisible(hint));
    EXPECT_EQ(Counter(*other), 1);
    EXPECT_EQ(Counter(*window), 10);
}

TEST_F(Levercast, ClosingHidesTheHintAtOnce)
{
    auto window = HintedWindow("Brush");
    window->Show(true, Hudlet::kNoFade);
    ClickSlider(*window);
    Pass(1.5);
    EXPECT_TRUE(IsWindowVisible(hint));
    SendCommand(window->GetWindow(), 'Clos');
    EXPECT_FALSE(IsWindowVisible(hint));
    window.reset();
    Pass(1.0);
}

}
