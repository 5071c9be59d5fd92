/*
 * Tests how a menu request is turned into a menu file and shown. The same menu toggles the wheel,
 * and a different one replaces it in the same wheel object, re-centred on the mouse. A per-user
 * copy takes precedence over the bundle's menus, and full paths open directly. Names from an
 * unknown set fall back to the system menu folder, while names that are not one folder and one
 * file name are refused with a line and no wheel. Requests from another thread wait for the main
 * loop, and a wheel that fails during construction leaves no window behind.
 */
#include "WheelControlFixture.h"

#include <algorithm>
#include <thread>

namespace {

using namespace wheel_test;

using OpenerTest = WheelControlFixture;

// Start of the line Open returns for a menu it cannot find; the requested name follows as given.
const std::string kUnable = "Trelvo orbimenu: unable to find ";

TEST_F(OpenerTest, SameMenuTogglesAndAnotherMenuReplacesItReCentred)
{
    EXPECT_EQ(Open("Safari/Top"), "");
    ASSERT_NE(Wheel(), nullptr);
    EXPECT_TRUE(Wheel()->IsVisible());
    EXPECT_EQ(ShownMenu(), (menus / "Safari" / "Top").string());
    // The 250 by 250 window is centred on the mouse, here at x 600, y 400, giving origin 475, 275.
    EXPECT_TRUE(CGRectEqualToRect(WindowBounds(), CGRectMake(600 - 125, 400 - 125, 250, 250)));
    orbimenuWheel* const first = Wheel();

    // Opening a submenu and then asking for the same menu hides the wheel rather than showing the
    // root.
    Wheel()->OpenSubmenu(Spot(0, 1));
    ASSERT_EQ(Wheel()->OpenLevel(), 1);
    Open("Safari/Top");
    EXPECT_FALSE(Wheel()->IsVisible());

    // Point is vertical then horizontal, so the mouse is at x 200, y 300 and the window origin
    // becomes 75, 175.
    standin::toolkit::SetMouseLocation(Point { 300, 200 });
    Open("Safari/Top");
    EXPECT_TRUE(Wheel()->IsVisible());
    EXPECT_EQ(Wheel()->OpenLevel(), 0); // loaded again at level 0
    EXPECT_TRUE(CGRectEqualToRect(WindowBounds(), CGRectMake(200 - 125, 300 - 125, 250, 250)));

    standin::toolkit::SetMouseLocation(Point { 500, 700 });
    Open("Safari/Other");
    EXPECT_TRUE(Wheel()->IsVisible());
    EXPECT_EQ(ShownMenu(), (menus / "Safari" / "Other").string());
    EXPECT_TRUE(CGRectEqualToRect(WindowBounds(), CGRectMake(700 - 125, 500 - 125, 250, 250)));
    // Switching menus reloads the same wheel object rather than making a new one.
    EXPECT_EQ(Wheel(), first);
}

std::size_t WindowCount()
{
    std::size_t count = 0;
    for (WindowRef window = GetWindowList(); window; window = GetNextWindow(window))
        ++count;
    return count;
}

// The failed timer install makes wheel construction throw. The opener catches the exception and
// prints a notice, and the window count stays unchanged, so the half-built window was disposed.
TEST_F(OpenerTest, AControlThatCannotBeMadeLeavesNoWindow)
{
    const std::size_t before = WindowCount();
    standin::events::FailNextTimerInstall(memFullErr);
    testing::internal::CaptureStderr();
    orbimenuWheel::OpenMenuWheel(PPx::CFString("Safari/Top"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("** unknown exception caught **\n"), std::string::npos);
    EXPECT_EQ(Wheel(), nullptr);
    EXPECT_EQ(WindowCount(), before);
    // The next request makes the wheel.
    EXPECT_EQ(Open("Safari/Top"), "");
    ASSERT_NE(Wheel(), nullptr);
    EXPECT_EQ(WindowCount(), before + 1);
}

TEST_F(OpenerTest, PerUserCopyWinsAndFullPathsOpenDirectly)
{
    // A copy under the user root shadows the bundle's menu of the same name.
    WriteFile(UserRoot() / "Safari" / "Top", MenuXml({ "back" }));
    Open("Safari/Top");
    EXPECT_EQ(ShownMenu(), (UserRoot() / "Safari" / "Top").string());

    const fs::path elsewhere = UserRoot() / "Mail" / "Reading";
    WriteFile(elsewhere, MenuXml({ "reload" }));
    EXPECT_EQ(Open(elsewhere.string()), "");
    EXPECT_EQ(ShownMenu(), elsewhere.string());
    EXPECT_TRUE(Wheel()->IsVisible());
}

using HostileLocalMenuRequest = WheelControlFixture;

// Names from messages: an application without menus, a made-up set, the end of a message cut at
// its limit ("<display_menu>...Main</display_menu>" cut inside the closing tag).
TEST_F(HostileLocalMenuRequest, AnUnknownSetOpensTheSystemMenuAndLeavesNoFolderBehind)
{
    // The _System_ folder holds the fallback menus that unknown sets are expected to open.
    WriteFile(menus / "_System_" / "Main", MenuXml({ "back" }));
    // The system's own preferences folder may be made; nothing inside it is.
    const fs::path preferences = UserRoot().parent_path();
    fs::create_directories(preferences);
    // Recursive, sorted listing, so the before and after comparison ignores iteration order.
    const auto listing = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(preferences))
                names.push_back(entry.path().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const auto before = listing();
    for (const std::string path : { "Preview/Main", "ZzNoSuchSet/Main", "Set/Main</display_menu" }) {
        SCOPED_TRACE(path);
        // The last slash in "Set/Main</display_menu" is the one inside the cut tag, so menu is
        // "display_menu" there, and "Main" for the other two.
        const std::string menu = path.substr(path.rfind('/') + 1);
        Open(path);
        ASSERT_NE(Wheel(), nullptr);
        EXPECT_TRUE(Wheel()->IsVisible());
        EXPECT_EQ(ShownMenu(), (menus / "_System_" / menu).string());
        // Hidden before the next request, because a request for the menu already shown would
        // toggle it off instead of showing it.
        Wheel()->IsVisible(false);
    }
    // No file or folder may appear under the preferences folder from any of the three requests.
    EXPECT_EQ(listing(), before);
}

TEST_F(OpenerTest, PathWithoutApplicationFolderWritesTheLineAndStillOpens)
{
    // A bare name yields the not-found line, yet a wheel is still made and shown.
    EXPECT_EQ(Lines(Open("Top")), std::vector<std::string> { kUnable + "Top" });
    ASSERT_NE(Wheel(), nullptr);
    EXPECT_TRUE(Wheel()->IsVisible());
}

TEST_F(OpenerTest, NamesThatAreNotOnePathComponentAreRefused)
{
    // Each name is either empty or holds a dot component, a leading slash or a trailing slash.
    // Each is refused with the line and leaves no wheel.
    for (const std::string path : { "../Top", "Safari/..", "/Top", "Safari/", "", "Safari/.", "./Top" }) {
        SCOPED_TRACE(path);
        EXPECT_EQ(Lines(Open(path)), std::vector<std::string> { kUnable + path });
        EXPECT_EQ(Wheel(), nullptr);
    }
    // A refused name must not create the user root or a preferences entry under the given name.
    EXPECT_FALSE(fs::exists(UserRoot()));
    EXPECT_FALSE(fs::exists(env.home() / "Library" / "Preferences" / "Top"));
}

TEST_F(OpenerTest, RequestFromAnotherThreadOpensOnTheNextPassOfTheMainLoop)
{
    // A call from another thread only queues the request, so no wheel exists after the join.
    std::thread connection([] { orbimenuWheel::OpenMenuWheel("Safari/Top"); });
    connection.join();
    EXPECT_EQ(Wheel(), nullptr);
    testing::internal::CaptureStderr();
    // Exactly one main-loop pass carries out the queued request. Its stderr output is captured
    // only to keep the test log quiet.
    standin::events::RunOnePass();
    testing::internal::GetCapturedStderr();
    ASSERT_NE(Wheel(), nullptr);
    EXPECT_TRUE(Wheel()->IsVisible());
}

TEST_F(OpenerTest, WheelWithoutSkinIsNotShown)
{
    // Without the default skin folder, Open reports lines and the wheel exists but stays hidden.
    fs::remove_all(resources / "skins" / "default");
    const auto lines = Lines(Open("Safari/Top"));
    EXPECT_FALSE(lines.empty());
    ASSERT_NE(Wheel(), nullptr);
    EXPECT_FALSE(Wheel()->IsVisible());
}

}
