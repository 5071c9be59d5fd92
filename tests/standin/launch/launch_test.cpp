#include <standin/launch.h>
#include <standin/process/registry.h>
#include <testsupport/temp_environment.h>
#include <testsupport/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Waits for a real process to register (not for a timer).
bool WaitForRegistration(pid_t pid)
{
    return trelvo::test::WaitUntil([pid] { return bool(standin::FindProcess(pid)); });
}

}

TEST(LaunchServices, LaunchesBundlesByArgumentVectorAndRecordsEverythingElse)
{
    trelvo::test::TempEnvironment env;
    standin::launch::ResetRecords();
    fs::path app = env.root() / "Tool; rm -rf x.app";
    fs::create_directories(app / "Contents/MacOS");
    std::ofstream(app / "Contents/Info.plist")
        << "<plist version=\"1.0\"><dict><key>CFBundleExecutable</key><string>StandinHelperApp</string></dict></plist>";
    fs::copy_file(STANDIN_HELPER_APP, app / "Contents/MacOS/StandinHelperApp");

    CFURLRef url = standin::cf::CreateFileURL(app.string(), true);
    CFURLRef launched = nullptr;
    ASSERT_EQ(LSOpenCFURLRef(url, &launched), noErr);
    EXPECT_TRUE(CFEqual(launched, url));
    auto launches = standin::launch::Launches();
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].executable, (app / "Contents/MacOS/StandinHelperApp").string());
    ASSERT_TRUE(WaitForRegistration(launches[0].pid));
    EXPECT_EQ(standin::FindProcess(launches[0].pid)->name, "Tool; rm -rf x");
    kill(launches[0].pid, SIGTERM);

    CFURLRef web = CFURLCreateWithString(nullptr, CFSTR("http://example.com/register"), nullptr);
    EXPECT_EQ(LSOpenCFURLRef(web, nullptr), noErr);
    EXPECT_EQ(standin::launch::OpenedURLs(), std::vector<std::string>{"http://example.com/register"});

    CFURLRef missing = standin::cf::CreateFileURL((env.root() / "none.app").string(), true);
    EXPECT_EQ(LSOpenCFURLRef(missing, nullptr), fnfErr);
    LSLaunchURLSpec request{missing, nullptr, nullptr, kLSLaunchNoParams, nullptr};
    EXPECT_EQ(LSOpenFromURLSpec(&request, nullptr), kLSApplicationNotFoundErr);
    fs::create_directories(env.root() / "Empty.app");
    CFURLRef empty = standin::cf::CreateFileURL((env.root() / "Empty.app").string(), true);
    EXPECT_EQ(LSOpenCFURLRef(empty, nullptr), kLSApplicationNotFoundErr);
    EXPECT_EQ(standin::launch::Launches().size(), 1u);
    for (CFTypeRef r : {CFTypeRef(url), CFTypeRef(launched), CFTypeRef(web), CFTypeRef(missing), CFTypeRef(empty)})
        CFRelease(r);
}
