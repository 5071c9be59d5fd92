// The plug-ins' copy of the feedback window: the same units compiled with TRELVO_HUDLET_PLUGIN_COPY.

#include "hudlet_fixture.h"

#include <QvxMacUtils.h>

#include <standin/cf.h>

#include <string>
#include <type_traits>

namespace {

// True only if AttachTo can be called with a WindowRef; with the constructor checks below, the
// plug-in build fails to compile if either member is present.
template <class Window>
constexpr bool kCanAttach = requires(Window& window, WindowRef other) { window.AttachTo(other); };

static_assert(!kCanAttach<Trelvo::HudletMac>, "the plug-in copy has no AttachTo");
static_assert(!std::is_constructible_v<Trelvo::HudletMac, Point, CGImageRef, bool>,
    "the plug-in copy has no picture constructor taking a CGImageRef");
static_assert(std::is_constructible_v<Trelvo::HudletMac, Point, CFStringRef, bool>);

// Gives the path of the bundle qvx currently holds, so the tests can show that making and showing
// a window leaves the chosen bundle current.
std::string CurrentBundlePath()
{
    return standin::cf::BundlePath(qvx::GetBundle().UseRef());
}

class PlugInCopy : public hudlet_test::HudletTest { };

TEST_F(PlugInCopy, TakesItsNibAndPicturesFromThePlugInsBundleAndLeavesItCurrent)
{
    // The bundle is made current before any window exists, so the nib and the picture size checked
    // below come from it.
    qvx::SetBundle(CFSTR(TRELVO_INDESIGN_BUNDLE));
    const std::string plugIn = CurrentBundlePath();

    auto window = ValueWindow(10, 0, 20);
    window->AddBehavior(Trelvo::Hudlet::kCloseWidget);
    window->AddBehavior(Trelvo::Hudlet::kLevercastGraphic);
    window->Show(true, Trelvo::Hudlet::kNoFade);

    EXPECT_TRUE(window->IsShown());
    EXPECT_EQ(window->GetValue(), 10);
    const Rect bounds = Bounds(window->GetWindow()); // the size of the bundle's "feedback" picture
    EXPECT_EQ(bounds.right - bounds.left, 240);
    EXPECT_EQ(bounds.bottom - bounds.top, 72);
    EXPECT_EQ(CurrentBundlePath(), plugIn);
    // The framework's bundle was never looked for.
    EXPECT_EQ(CFBundleGetBundleWithIdentifier(CFSTR("com.karvesta.trelvo.feedback")), nullptr);
    window->Show(false, Trelvo::Hudlet::kNoFade);
}

TEST_F(PlugInCopy, ABundleWithoutTheWindowsNibRefusesTheWindow)
{
    // The bundle holds only an empty Resources folder, so the window finds no nib and construction
    // must throw; the bundle must still be current afterwards.
    auto empty = env.root() / "Empty.bundle";
    std::filesystem::create_directories(empty / "Contents" / "Resources");
    qvx::SetBundle(PPx::CFString(empty.c_str()).Get());

    EXPECT_ANY_THROW(ValueWindow());
    EXPECT_EQ(CurrentBundlePath(), empty.string());
}

}
