/*
 * Drives MenuInfoSingleton::execMenuItem and its helpers against the menus of an image editor run
 * in this process, checking each call's result, which items were pressed and how a hidden menu bar
 * is shown and hidden again. Paths are strings with "^" between titles; "<a|b>" lists alternative
 * titles and a trailing "*" matches a title prefix. Presses are read back from standin::ax records
 * as Press values, so a whole sequence compares with one EXPECT_EQ. The fixture makes the
 * preference pane directory the access check opens and clears launch and alert records. Tests on
 * the hidden bar advance the clock and run pending events so the hide timer fires.
 */
#include "MenuAccess.h"

#include "standin/toolkit/menubar.h"
#include "standin/toolkit/menus.h"
#include "standin/launch.h"
#include "standin/notification.h"
#include "suitehost/testing.h"
#include "testsupport/temp_environment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using standin::toolkit::MenuBarChange;

// One recorded press: the path as the host's current titles spell it, and whether the item ran or
// was refused. The defaulted == lets whole vectors of presses be compared.
struct Press {
    std::string path;
    bool run;
    bool operator==(const Press&) const = default;
};

// Lets gtest print a failing vector of presses readably, e.g. "^File^Close run" or "^File^Save
// refused".
std::ostream& operator<<(std::ostream& out, const Press& press)
{
    return out << press.path << (press.run ? " run" : " refused");
}

// Copies only the path and run flag of each record. Records keep building up until
// standin::ax::ClearPresses, so a test that makes several calls sees them all in order.
std::vector<Press> Presses()
{
    std::vector<Press> presses;
    for (const auto& record : standin::ax::Presses())
        presses.push_back({record.path, record.run});
    return presses;
}

// The returned CFString is owned by the caller, who must CFRelease it. A nullptr allocator selects
// the default one.
CFStringRef Make(const char* text) { return CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8); }

class MenuAccessTest : public ::testing::Test {
protected:
    MenuAccessTest()
    {
        // The access check opens the Universal Access pane of the system's preference panes.
        std::filesystem::create_directories(
            env.system_root() / "System/Library/PreferencePanes/UniversalAccessPref.prefPane");
        // Launch and alert records are cleared so that AccessOffAnswersDisabledForEveryCall can
        // count exactly the URLs its own calls opened.
        standin::launch::ResetRecords();
        standin::notification::Reset();
    }
    // Alerts are cleared again so that none are left over for the next test.
    ~MenuAccessTest() override { standin::notification::Reset(); }

    // Passes the flags in execMenuItem's order: show the menu bar, reuse the cached item, check
    // enabled, force update. The temporary CFString is released after the call.
    AXError Exec(const char* path, bool showMenuBar, bool reuseCached, bool checkEnabled, bool forceUpdate)
    {
        // A null path is passed on as nullptr, which is what the "null path" case and the
        // reuse-cached calls without a path depend on.
        CFStringRef text = path ? Make(path) : nullptr;
        const AXError result
            = MenuInfoSingleton::instance().execMenuItem(text, showMenuBar, reuseCached, checkEnabled, forceUpdate);
        if (text)
            CFRelease(text);
        return result;
    }
    // Retitles an item that is found by its current path. A failed ASSERT returns only from this
    // helper, and the test then goes on.
    void Rename(const char* path, const char* title)
    {
        MenuItemIndex index = 0;
        MenuRef menu = host.MenuOf(path, &index);
        ASSERT_NE(menu, nullptr) << path;
        CFStringRef text = Make(title);
        SetMenuItemTextWithCFString(menu, index, text);
        CFRelease(text);
    }
    // The clock is advanced before pending events run, so any timer due within the span fires
    // inside this call.
    void Advance(double seconds)
    {
        standin::Clock::Advance(seconds);
        standin::events::RunUntilIdle();
    }

    trelvo::test::TempEnvironment env;
    suitehost::testing::InProcessImageEditor host;
};

// One row of PathsAndFlags: the path and two of the flags passed to Exec, the expected AXError,
// and exactly the presses that call should record.
struct PathCase {
    const char* name;
    const char* path;
    bool checkEnabled;
    bool forceUpdate;
    AXError result;
    std::vector<Press> presses;
};

TEST_F(MenuAccessTest, PathsAndFlags)
{
    // Traced from the rows: matching ignores letter case and a missing leading "^". A middle part
    // whose item has no submenu is skipped. With force update, "^Apple^" is pressed before the
    // target. A disabled item is pressed and refused when unchecked, but is never pressed when
    // checked.
    const PathCase cases[] = {
        {"leading delimiter", "^File^Close", false, false, kAXErrorSuccess, {{"^File^Close", true}}},
        {"no leading delimiter", "File^Close", false, false, kAXErrorSuccess, {{"^File^Close", true}}},
        {"lower case", "^file^close", false, false, kAXErrorSuccess, {{"^File^Close", true}}},
        {"degree sign", "^Edit^Transform^Rotate 180°", true, false, kAXErrorSuccess,
            {{"^Edit^Transform^Rotate 180°", true}}},
        {"choices", "^Image^Rotate Canvas^<90° CW|90 CW>", false, false, kAXErrorSuccess,
            {{"^Image^Rotate Canvas^90° CW", true}}},
        {"prefix", "^Image^Rotate Canvas^<9*>", false, false, kAXErrorSuccess,
            {{"^Image^Rotate Canvas^90° CW", true}}},
        {"prefix of menu titles", "^<Ima*>^<Can*>", false, false, kAXErrorSuccess, {{"^Image^Canvas Size...", true}}},
        {"middle part without submenu", "^Image^Image Size...^Trim...", false, false, kAXErrorSuccess,
            {{"^Image^Trim...", true}}},
        {"unknown part", "^Image^Sharpen", false, false, kAXErrorIllegalArgument, {}},
        {"unknown menu", "^Filter^Blur", false, false, kAXErrorIllegalArgument, {}},
        {"null path", nullptr, false, false, kAXErrorIllegalArgument, {}},
        {"empty path", "", false, false, kAXErrorIllegalArgument, {}},
        {"force-update path", "^Apple^", true, false, kAXErrorSuccess, {{"^Apple^", true}}},
        {"force-update path and flag", "^Apple^", false, true, kAXErrorSuccess, {{"^Apple^", true}}},
        {"force update first", "^Edit^Copy", false, true, kAXErrorSuccess, {{"^Apple^", true}, {"^Edit^Copy", true}}},
        {"disabled, unchecked", "^File^Save", false, false, kAXErrorFailure, {{"^File^Save", false}}},
        {"disabled, checked", "^File^Save", true, false, kAXErrorFailure, {}},
        {"disabled in a submenu, checked", "^Edit^Transform^Again", true, false, kAXErrorFailure, {}},
    };
    // Presses are cleared for each row, so every expected list holds only that row's call.
    for (const PathCase& c : cases) {
        standin::ax::ClearPresses();
        EXPECT_EQ(Exec(c.path, false, false, c.checkEnabled, c.forceUpdate), c.result) << c.name;
        EXPECT_EQ(Presses(), c.presses) << c.name;
    }
}

TEST_F(MenuAccessTest, ChoicesFindTheItemWhicheverTitleTheHostUses)
{
    // After the rename only the second alternative matches. The recorded path carries the host's
    // new title.
    Rename("^Image^Rotate Canvas^90° CW", "90 CW");
    EXPECT_EQ(Exec("^Image^Rotate Canvas^<90° CW|90 CW>", true, false, false, false), kAXErrorSuccess);
    EXPECT_EQ(Presses(), (std::vector<Press> {{"^Image^Rotate Canvas^90 CW", true}}));
}

TEST_F(MenuAccessTest, TitlesOutsideTheRomanTextCountAsEmpty)
{
    // Both renamed titles become unmatchable: the Cyrillic one and the 500-byte one.
    Rename("^Edit^Cut", "Вырезать");
    Rename("^Edit^Copy", std::string(500, 'C').c_str());
    EXPECT_EQ(Exec("^Edit^Вырезать", false, false, false, false), kAXErrorIllegalArgument);
    EXPECT_EQ(Exec(("^Edit^" + std::string(500, 'C')).c_str(), false, false, false, false), kAXErrorIllegalArgument);
    // An empty last part finds the first of them.
    EXPECT_EQ(Exec("^Edit^", false, false, false, false), kAXErrorSuccess);
    // The press is recorded under the item's real title, even though the path matched it as empty.
    EXPECT_EQ(Presses(), (std::vector<Press> {{"^Edit^Вырезать", true}}));
    // 499 bytes still convert.
    Rename(("^Edit^" + std::string(500, 'C')).c_str(), std::string(499, 'C').c_str());
    standin::ax::ClearPresses();
    EXPECT_EQ(Exec(("^Edit^" + std::string(499, 'c')).c_str(), false, false, false, false), kAXErrorSuccess);
    EXPECT_EQ(Presses().size(), 1u);
}

TEST_F(MenuAccessTest, ReuseCachedPressesTheLastFoundItem)
{
    // This first call caches Scale. Each reuseCached call after it presses Scale, whatever path it
    // is given, nullptr included.
    ASSERT_EQ(Exec("^Edit^Transform^Scale", false, false, false, false), kAXErrorSuccess);
    EXPECT_EQ(Exec("^File^Close", false, true, false, false), kAXErrorSuccess);
    EXPECT_EQ(Exec(nullptr, false, true, false, false), kAXErrorSuccess);
    EXPECT_EQ(Presses(), (std::vector<Press> {{"^Edit^Transform^Scale", true}, {"^Edit^Transform^Scale", true},
                             {"^Edit^Transform^Scale", true}}));
    // A failed look-up keeps the cached item.
    EXPECT_EQ(Exec("^Edit^Nothing", false, false, false, false), kAXErrorIllegalArgument);
    // With checkEnabled set, the cached Scale passes the enabled check, so the reuse succeeds.
    EXPECT_EQ(Exec(nullptr, false, true, true, false), kAXErrorSuccess);
    EXPECT_EQ(Presses().back().path, "^Edit^Transform^Scale");
}

TEST_F(MenuAccessTest, AccessOffAnswersDisabledForEveryCall)
{
    // With the API disabled, every call fails before any look-up, whatever its flags.
    standin::ax::SetAPIEnabled(false);
    EXPECT_EQ(Exec("^File^Close", true, false, false, false), kAXErrorAPIDisabled);
    EXPECT_EQ(Exec(nullptr, false, true, false, false), kAXErrorAPIDisabled);
    EXPECT_EQ(Exec("^Apple^", false, false, false, true), kAXErrorAPIDisabled);
    EXPECT_TRUE(Presses().empty());
    // Every refusal opened the Universal Access preferences and alerted the user.
    ASSERT_EQ(standin::launch::OpenedURLs().size(), 3u);
    EXPECT_NE(standin::launch::OpenedURLs()[0].find("UniversalAccessPref.prefPane"), std::string::npos);
    EXPECT_FALSE(standin::notification::ShownAlerts().empty());
}

// Trace: the hidden bar is shown with screen updates disabled (depth 1). At 0.09 s it is still
// shown. At 0.11 s the tenth-of-a-second timer has fired, hiding it and restoring updates.
TEST_F(MenuAccessTest, HiddenMenuBarIsShownForThePressAndHiddenAfterATenthOfASecond)
{
    HideMenuBar();
    standin::toolkit::ClearMenuBarHistory();
    EXPECT_EQ(Exec("^File^Close", true, false, false, false), kAXErrorSuccess);
    EXPECT_EQ(Presses(), (std::vector<Press> {{"^File^Close", true}}));
    EXPECT_TRUE(IsMenuBarVisible());
    EXPECT_EQ(standin::toolkit::ScreenUpdatesDisabledDepth(), 1);
    Advance(0.09);
    EXPECT_TRUE(IsMenuBarVisible());
    EXPECT_EQ(standin::toolkit::ScreenUpdatesDisabledDepth(), 1);
    Advance(0.02);
    EXPECT_FALSE(IsMenuBarVisible());
    EXPECT_EQ(standin::toolkit::ScreenUpdatesDisabledDepth(), 0);
    EXPECT_EQ(standin::toolkit::MenuBarHistory(), (std::vector<MenuBarChange> {MenuBarChange::shown, MenuBarChange::hidden}));
}

// The first timer is due at 0.10 s. The second call at 0.05 s finds the bar visible, so by 0.11 s
// there is one hide only and the history holds two entries.
TEST_F(MenuAccessTest, EveryHideTimerStandsAlone)
{
    HideMenuBar();
    standin::toolkit::ClearMenuBarHistory();
    EXPECT_EQ(Exec("^File^Close", true, false, false, false), kAXErrorSuccess);
    Advance(0.05);
    // Visible again by then: the second command neither shows nor arms a timer of its own.
    EXPECT_EQ(Exec("^File^Open...", true, false, false, false), kAXErrorSuccess);
    Advance(0.06);
    EXPECT_FALSE(IsMenuBarVisible());
    EXPECT_EQ(standin::toolkit::ScreenUpdatesDisabledDepth(), 0);
    EXPECT_EQ(standin::toolkit::MenuBarHistory().size(), 2u);
}

// No shown or hidden change is recorded, and updates are never disabled, even after a full second.
TEST_F(MenuAccessTest, VisibleMenuBarIsNeitherShownNorHidden)
{
    standin::toolkit::ClearMenuBarHistory();
    EXPECT_EQ(Exec("^File^Close", true, false, false, false), kAXErrorSuccess);
    Advance(1.0);
    EXPECT_TRUE(IsMenuBarVisible());
    EXPECT_EQ(standin::toolkit::ScreenUpdatesDisabledDepth(), 0);
    EXPECT_TRUE(standin::toolkit::MenuBarHistory().empty());
}

// Timer installation fails with memFullErr, and its code is printed to stderr. The press still
// goes through, and updates are re-enabled at once with the bar left visible.
TEST_F(MenuAccessTest, RefusedHideTimerLeavesTheBarVisibleAndUpdatesOn)
{
    HideMenuBar();
    standin::events::FailNextTimerInstall(memFullErr);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Exec("^File^Close", true, false, false, false), kAXErrorSuccess);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("InstallEventLoopTimer error: -108\n"), std::string::npos) << err;
    EXPECT_EQ(Presses(), (std::vector<Press> {{"^File^Close", true}}));
    Advance(1.0);
    EXPECT_TRUE(IsMenuBarVisible());
    EXPECT_EQ(standin::toolkit::ScreenUpdatesDisabledDepth(), 0);
}

// Each AXUIElementRef returned by a *Copy call is owned here and released at the end. The element
// below an item with a submenu is its menu, a menu maps to itself, a leaf item maps to nullptr,
// and isItemEnabled(nullptr) is false.
TEST_F(MenuAccessTest, LevelBelowAndEnabledState)
{
    MenuInfoSingleton& menus = MenuInfoSingleton::instance();
    CFStringRef path = Make("^Edit^Transform");
    AXUIElementRef transform = menus.getAXItemCopy(path);
    CFRelease(path);
    ASSERT_NE(transform, nullptr);
    AXUIElementRef below = menus.getMenuElementCopy(transform);
    ASSERT_NE(below, nullptr);
    AXUIElementRef same = menus.getMenuElementCopy(below); // a menu is its own level
    EXPECT_TRUE(CFEqual(same, below));
    EXPECT_TRUE(menus.isItemEnabled(transform));
    EXPECT_FALSE(menus.isItemEnabled(nullptr));
    CFStringRef leafPath = Make("^Edit^Copy");
    AXUIElementRef leaf = menus.getAXItemCopy(leafPath);
    CFRelease(leafPath);
    EXPECT_EQ(menus.getMenuElementCopy(leaf), nullptr);
    EXPECT_EQ(CFStringCompare(menus.menuPathDelimiter(), CFSTR("^"), 0), kCFCompareEqualTo);
    for (AXUIElementRef element : {transform, below, same, leaf})
        CFRelease(element);
}

}
