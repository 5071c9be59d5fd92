/*
 * Tests the current-bundle helpers, the lookup of the Universal Access preference pane and the
 * creation of a frameless overlay window.
 */
#include "bundle_fixture.h"

#include "FBAAlert.h"
#include "QvxWindowUtils.h"

#include <gtest/gtest.h>

#include <tuple>

TEST(CurrentBundle, FollowsSetBundleAndThrowsWhenNull)
{
    BundleFixture fixture("\"Untitled\" = \"Sans titre\";");
    // GetCurrentBundle must return the very reference qvx::GetBundle holds, and lookups must read
    // the fixture's strings file.
    EXPECT_EQ(GetCurrentBundle(), qvx::GetBundle().Get());
    EXPECT_EQ(qvx::GetBundle().CopyLocalizedString(CFSTR("Untitled"), nullptr).GetUTF8(), "Sans titre");

    PPx::CFString nowhere((fixture.env().root() / "missing").string());
    // A bundle path that does not exist leaves an invalid bundle. GetCurrentBundle then throws
    // PPx::RuntimeError with code 'cfnr', constructing an alert throws as well, and LSLaunchItem
    // returns fnfErr.
    qvx::SetBundle(nowhere.UseRef());
    EXPECT_FALSE(qvx::GetBundle().IsValid());
    try {
        GetCurrentBundle();
        FAIL();
    } catch (const PPx::RuntimeError& e) {
        EXPECT_EQ(e.What(), SInt32('cfnr'));
    }
    EXPECT_THROW(trl::NoPluginFBAAlert(5540), PPx::RuntimeError);
    EXPECT_EQ(qvx::LSLaunchItem(nowhere.UseRef()), fnfErr);
}

TEST(CurrentBundle, UniversalAccessPaneIsInTheSystemDomain)
{
    trelvo::test::TempEnvironment env;
    PPx::FSObject pane = qvx::UnivAccessPrefPane();
    EXPECT_TRUE(pane.IsValid());
    // The pane is found under the environment's system root, not under the user's home.
    EXPECT_EQ(pane.GetPOSIXPath(), (env.system_root() / "System/Library/PreferencePanes/UniversalAccessPref.prefPane").string());
}

TEST(OverlayWindow, IsAFramelessCustomWindow)
{
    Rect bounds = {10, 20, 110, 220};
    const WindowAttributes attributes = kWindowStandardHandlerAttribute | kWindowCompositingAttribute;
    WindowRef window = qvx::CreateOverlayWindow(attributes, bounds, kOverlayWindowClass);
    ASSERT_NE(window, nullptr);
    // The window must use the simple definition proc, meaning no frame, and must keep the
    // requested class, attributes and structure bounds unchanged.
    EXPECT_EQ(standin::toolkit::WindowDefinitionProc(window), kWindowSimpleProc);
    WindowClass windowClass = 0;
    GetWindowClass(window, &windowClass);
    EXPECT_EQ(windowClass, kOverlayWindowClass);
    WindowAttributes made = 0;
    GetWindowAttributes(window, &made);
    EXPECT_EQ(made, attributes);
    Rect placed {};
    GetWindowBounds(window, kWindowStructureRgn, &placed);
    EXPECT_EQ(std::tie(placed.top, placed.left, placed.bottom, placed.right), std::tie(bounds.top, bounds.left, bounds.bottom, bounds.right));
    DisposeWindow(window);
}
