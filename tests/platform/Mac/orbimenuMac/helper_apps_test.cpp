/*
 * Runs the helper-application lookups and launches against fixture bundles that hold real helper
 * programs. The tests cover finding a helper beside the executable (including a dash suffix and an
 * unnamed bundle) and the missing-helper results. They also cover the media-player helper starting
 * once and quitting, and toggling the background program together with its login item. Process
 * starts and ends happen asynchronously, so each one is awaited through the process registry or
 * the running check.
 */
#include "HelperApps.h"
#include "LoginItems.h"
#include "app_fixture.h"
#include "testsupport/wait.h"

#include <standin/launch.h>
#include <standin/process/registry.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Takes ownership of a copied string: converts it, then releases it only when non-null.
std::string Take(CFStringRef s)
{
    std::string text = standin::cf::ToUtf8(s);
    if (s)
        CFRelease(s);
    return text;
}

std::string TakePath(CFURLRef url)
{
    std::string path = standin::cf::PosixPath(url);
    if (url)
        CFRelease(url);
    return path;
}

// Waits for a real process to start or end (not for a timer).
bool WaitFor(const std::function<bool()>& condition)
{
    return trelvo::test::WaitUntil(condition);
}

// Linear search of the process registry for an exact name match.
bool Registered(const std::string& name)
{
    for (auto& record : standin::ListProcesses())
        if (record.name == name)
            return true;
    return false;
}

}

TEST(HelperApps, FindsTheHelperBesideTheExecutable)
{
    // The bundle name carries the suffix "-2", and the helper file is looked up with the same
    // suffix. The reported name at the next check comes back without it.
    AppFixture fixture("Trelvo orbimenu-2");
    fixture.AddHelper("Trelvo orbimenu Helper-2.app");
    CFStringRef name = nullptr;
    CFURLRef appURL = nullptr;
    CFURLRef exe = orbimenu::CopyBackendURL(nullptr, &name, &appURL);
    EXPECT_EQ(Take(name), "Trelvo orbimenu Helper");
    EXPECT_EQ(TakePath(appURL), (fixture.app() / "Contents/MacOS/Trelvo orbimenu Helper-2.app").string());
    EXPECT_EQ(TakePath(exe),
        (fixture.app() / "Contents/MacOS/Trelvo orbimenu Helper-2.app/Contents/MacOS/StandinHelperApp").string());

    // Found through an explicit bundle path too.
    PPx::CFString path(fixture.app().string());
    EXPECT_EQ(TakePath(orbimenu::CopyBackendURL(path.UseRef(), nullptr, nullptr)).empty(), false);
    // The media-player helper is missing: asking throws, starting and stopping say "not found".
    EXPECT_THROW(orbimenu::CopyITunesHelperURL(nullptr, nullptr, nullptr), PPx::RuntimeError);
    // Results differ by state: -2 when the helper is missing, -1 when it exists but is not
    // running, and 0 when it was running and was asked to quit.
    EXPECT_EQ(orbimenu::QuitITunesHelper(nullptr), -2);
    EXPECT_EQ(orbimenu::LaunchITunesHelper(nullptr), kLSApplicationNotFoundErr);
    Boolean found = true;
    EXPECT_FALSE(orbimenu::IsITunesHelperRunning(nullptr, &found));
    EXPECT_FALSE(found);
}

TEST(HelperApps, NameWithoutDashAndBundleWithoutName)
{
    AppFixture plain("Trelvo orbimenu");
    // A plain file of the helper's name is looked for first, then the name with "app".
    plain.AddHelper("Trelvo orbimenu Helper.app");
    CFURLRef appURL = nullptr;
    CFURLRef exe = orbimenu::CopyBackendURL(nullptr, nullptr, &appURL);
    EXPECT_EQ(TakePath(appURL), (plain.app() / "Contents/MacOS/Trelvo orbimenu Helper.app").string());
    EXPECT_NE(exe, nullptr);
    if (exe)
        CFRelease(exe);

    // With no bundle name, the lookup returns null and also overwrites the caller's name with
    // null. The running check and the toggle then both report false.
    AppFixture unnamed("");
    CFStringRef name = CFSTR("untouched");
    EXPECT_EQ(orbimenu::CopyBackendURL(nullptr, &name, nullptr), nullptr);
    EXPECT_EQ(name, nullptr);
    Boolean found = true;
    EXPECT_FALSE(orbimenu::IsBackendRunning(nullptr, &found));
    EXPECT_FALSE(found);
    EXPECT_FALSE(orbimenu::ToggleBackendState(nullptr, nullptr, false));
}

TEST(HelperApps, MediaPlayerHelperStartsOnceAndQuits)
{
    AppFixture fixture("Trelvo orbimenu");
    fixture.AddHelper("Trelvo iTunes Helper.app");
    standin::launch::ResetRecords();
    EXPECT_EQ(orbimenu::QuitITunesHelper(nullptr), -1);
    ASSERT_EQ(orbimenu::LaunchITunesHelper(nullptr), noErr);
    // The launch call returns before the process registers, so the test waits for the registry
    // entry.
    ASSERT_TRUE(WaitFor([] { return Registered("Trelvo iTunes Helper"); }));
    Boolean found = false;
    EXPECT_TRUE(orbimenu::IsITunesHelperRunning(nullptr, &found));
    EXPECT_TRUE(found);
    auto launches = standin::launch::Launches();
    ASSERT_EQ(launches.size(), 1u);
    // The launch is recorded with these flags and a single argument.
    EXPECT_EQ(launches[0].flags, 0x0B00u);
    EXPECT_EQ(launches[0].arguments.size(), 1u);

    // A second launch while the helper runs returns noErr but records no new launch.
    EXPECT_EQ(orbimenu::LaunchITunesHelper(nullptr), noErr);
    EXPECT_EQ(standin::launch::Launches().size(), 1u);

    EXPECT_EQ(orbimenu::QuitITunesHelper(nullptr), 0);
    ASSERT_TRUE(WaitFor([] { return !Registered("Trelvo iTunes Helper"); }));
    EXPECT_FALSE(orbimenu::IsITunesHelperRunning(nullptr, nullptr));
}

TEST(HelperApps, ToggleStartsAndStopsTheBackgroundProgramWithItsLoginItem)
{
    AppFixture fixture("Trelvo orbimenu");
    fs::path helper = fixture.AddHelper("Trelvo orbimenu Helper.app");
    // retain_No makes helperURL adopt the created URL without an extra retain, so it is released
    // once with the wrapper.
    PPx::CFURL helperURL(standin::cf::CreateFileURL(helper.string(), true), PPx::retain_No);

    // Resuming does nothing while the program is not a login item.
    Boolean launched = true;
    EXPECT_TRUE(orbimenu::ToggleBackendState(nullptr, &launched, true));
    EXPECT_FALSE(launched);
    EXPECT_FALSE(UpdateLoginItems(helperURL.UseRef(), nullptr, kJustSeeIfItsThere));

    // Toggling with false while stopped starts the program and adds its login item. The same call
    // while it runs stops it and removes the item, as the next block shows.
    EXPECT_TRUE(orbimenu::ToggleBackendState(nullptr, &launched, false));
    EXPECT_TRUE(launched);
    ASSERT_TRUE(WaitFor([] { return orbimenu::IsBackendRunning(nullptr, nullptr); }));
    EXPECT_TRUE(UpdateLoginItems(helperURL.UseRef(), nullptr, kJustSeeIfItsThere));

    EXPECT_TRUE(orbimenu::ToggleBackendState(nullptr, &launched, false));
    EXPECT_FALSE(launched);
    ASSERT_TRUE(WaitFor([] { return !orbimenu::IsBackendRunning(nullptr, nullptr); }));
    EXPECT_FALSE(UpdateLoginItems(helperURL.UseRef(), nullptr, kJustSeeIfItsThere));

    // A login item that is not running is resumed.
    UpdateLoginItems(helperURL.UseRef(), nullptr, kAddIfNotFound);
    EXPECT_TRUE(orbimenu::ToggleBackendState(nullptr, &launched, true));
    EXPECT_TRUE(launched);
    ASSERT_TRUE(WaitFor([] { return orbimenu::IsBackendRunning(nullptr, nullptr); }));
    EXPECT_TRUE(orbimenu::ToggleBackendState(nullptr, &launched, false));
    ASSERT_TRUE(WaitFor([] { return !orbimenu::IsBackendRunning(nullptr, nullptr); }));
}
