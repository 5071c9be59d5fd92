/*
 * Each test gets an application bundle under the temporary environment's root. Its Info.plist
 * carries kIdentifier, and every core resource is copied in except Python scripts, the README and
 * the menus folder. A helper application whose executable is the copied helper binary sits inside
 * the bundle's MacOS folder. SetUp points both the main-bundle path and qvx's bundle at that
 * application, so code under test loads its resources from there. TearDown stops the background
 * program if it is running, waits until it reports stopped, and only then empties the main-bundle
 * path.
 */
#pragma once
// The configuration window in this process: a configuration application bundle holding the core's
// resources (without its default menus), with the launcher beside its executable, in a temporary
// HOME; the background program started by a window is stopped again.

#include "HelperApps.h"
#include "QvxMacUtils.h"
#include "config/ConfigEntryPoints.h"
#include "config/CorvantConfigView.h"

#include <standin/cf.h>
#include <standin/toolkit.h>
#include <testsupport/temp_environment.h>
#include <testsupport/wait.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace configtest {

namespace fs = std::filesystem;

// The identifier written into Info.plist; the tests read and write preferences under this same
// identifier, so the two must stay equal.
inline constexpr const char* kIdentifier = "com.karvesta.trelvo.orbimenu";

// The lookup's status is ignored and view starts null, so a signature and number with no matching
// view under the root answer null.
inline HIViewRef Find(WindowRef window, OSType signature, SInt32 number)
{
    HIViewRef view = nullptr;
    HIViewFindByID(HIViewGetRoot(window), HIViewID { signature, number }, &view);
    return view;
}

class ConfigWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = env.root() / "Apps/Trelvo orbimenu.app";
        const fs::path resources = app / "Contents/Resources";
        fs::create_directories(app / "Contents/MacOS");
        fs::create_directories(resources);
        // The identifier is spliced into the plist from kIdentifier, so the bundle and the tests'
        // preference calls name the same application.
        std::ofstream(app / "Contents/Info.plist")
            << "<plist version=\"1.0\"><dict><key>CFBundleName</key><string>Trelvo orbimenu</string>"
               "<key>CFBundleIdentifier</key><string>"
            << kIdentifier
            << "</string><key>CFBundleExecutable</key><string>Trelvo orbimenu</string>"
               "<key>CFBundleHelpBookName</key><string>Trelvo orbimenu Help</string></dict></plist>";
        // An empty file at the path the plist names as the executable, so the bundle has the
        // layout the plist describes.
        std::ofstream(app / "Contents/MacOS/Trelvo orbimenu") << "";
        for (const auto& entry : fs::directory_iterator(CORE_RESOURCES)) {
            const std::string name = entry.path().filename().string();
            // Python scripts, the README and the default menus folder stay out, so a test that
            // needs menu files writes its own.
            if (entry.path().extension() == ".py" || name == "README.md" || name == "menus")
                continue;
            // Recursive, so resource folders are copied with all their contents.
            fs::copy(entry.path(), resources / name, fs::copy_options::recursive);
        }
        const fs::path helper = app / "Contents/MacOS/Trelvo orbimenu Helper.app";
        fs::create_directories(helper / "Contents/MacOS");
        std::ofstream(helper / "Contents/Info.plist")
            << "<plist version=\"1.0\"><dict><key>CFBundleExecutable</key><string>StandinHelperApp</string>"
               "</dict></plist>";
        // The helper's plist names StandinHelperApp as its executable, so the copied binary must
        // carry exactly that file name.
        fs::copy_file(STANDIN_HELPER_APP, helper / "Contents/MacOS/StandinHelperApp");
        // Both lookups are aimed at the bundle built above, so resources found through either one
        // come from the copied files.
        standin::cf::SetMainBundlePath(app.string());
        qvx::SetBundle(PPx::CFString(app.string()).UseRef());
    }
    void TearDown() override
    {
        // Only a running backend is switched off, and the wait keeps it from outliving the test
        // and its temporary HOME.
        if (orbimenu::IsBackendRunning(nullptr, nullptr)) {
            orbimenu::ToggleBackendState(nullptr, nullptr, false);
            trelvo::test::WaitUntil([] { return !orbimenu::IsBackendRunning(nullptr, nullptr); });
        }
        // Emptied so the main-bundle path no longer points into this test's temporary root.
        standin::cf::SetMainBundlePath("");
    }
    // The preferences folder under the temporary HOME, where tests place menu sets and their
    // working copies.
    fs::path Settings() const { return env.home() / "Library/Preferences/Trelvo orbimenu Preferences"; }
    // The background program's application beside the configuration application's executable.
    fs::path Launcher() const { return app / "Contents/MacOS/Trelvo orbimenu Helper.app"; }

    trelvo::test::TempEnvironment env;
    fs::path app;
};

}
