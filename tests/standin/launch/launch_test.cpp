#include <standin/launch.h>
#include <standin/process/registry.h>
#include <testsupport/temp_environment.h>
#include <testsupport/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Waits for a real process to register (not for a timer).
bool WaitForRegistration(pid_t pid)
{
    // Returns WaitUntil's result, which is true once FindProcess has an entry for the pid.
    return trelvo::test::WaitUntil([pid] { return bool(standin::FindProcess(pid)); });
}

}

TEST(LaunchServices, LaunchesBundlesByArgumentVectorAndRecordsEverythingElse)
{
    trelvo::test::TempEnvironment env;
    // Clears the launch and URL records left by earlier tests, so the counts below start from
    // zero.
    standin::launch::ResetRecords();
    // The bundle name holds shell metacharacters, and the test expects it back intact as the
    // process name. So the name must reach the program as one argument, not through a shell
    // command line.
    fs::path app = env.root() / "Tool; rm -rf x.app";
    fs::create_directories(app / "Contents/MacOS");
    std::ofstream(app / "Contents/Info.plist")
        << "<plist version=\"1.0\"><dict><key>CFBundleExecutable</key><string>StandinHelperApp</string></dict></plist>";
    fs::copy_file(STANDIN_HELPER_APP, app / "Contents/MacOS/StandinHelperApp");

    CFURLRef url = standin::cf::CreateFileURL(app.string(), true);
    CFURLRef launched = nullptr;
    // On success the launched-application output gets the very URL that was opened.
    ASSERT_EQ(LSOpenCFURLRef(url, &launched), noErr);
    EXPECT_TRUE(CFEqual(launched, url));
    auto launches = standin::launch::Launches();
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].executable, (app / "Contents/MacOS/StandinHelperApp").string());
    // The launch record exists at once, but the registry entry comes from the program itself, so
    // the test waits for it before reading the name.
    ASSERT_TRUE(WaitForRegistration(launches[0].pid));
    // The registered name is the bundle's file name without .app, not the executable's name.
    EXPECT_EQ(standin::FindProcess(launches[0].pid)->name, "Tool; rm -rf x");
    kill(launches[0].pid, SIGTERM);

    // A non-file URL is not launched as an application; it is recorded in OpenedURLs instead.
    CFURLRef web = CFURLCreateWithString(nullptr, CFSTR("http://example.com/register"), nullptr);
    EXPECT_EQ(LSOpenCFURLRef(web, nullptr), noErr);
    EXPECT_EQ(standin::launch::OpenedURLs(), std::vector<std::string>{"http://example.com/register"});

    CFURLRef missing = standin::cf::CreateFileURL((env.root() / "none.app").string(), true);
    // The same missing bundle gives fnfErr through LSOpenCFURLRef but kLSApplicationNotFoundErr
    // through LSOpenFromURLSpec.
    EXPECT_EQ(LSOpenCFURLRef(missing, nullptr), fnfErr);
    LSLaunchURLSpec request{missing, nullptr, nullptr, kLSLaunchNoParams, nullptr};
    EXPECT_EQ(LSOpenFromURLSpec(&request, nullptr), kLSApplicationNotFoundErr);
    // The bundle directory exists but has no Info.plist, so there is no executable to find.
    fs::create_directories(env.root() / "Empty.app");
    CFURLRef empty = standin::cf::CreateFileURL((env.root() / "Empty.app").string(), true);
    EXPECT_EQ(LSOpenCFURLRef(empty, nullptr), kLSApplicationNotFoundErr);
    // Neither the web URL nor any of the failed opens added a launch record.
    EXPECT_EQ(standin::launch::Launches().size(), 1u);
    // Each created CF object is released once, including launched, which came back from
    // LSOpenCFURLRef.
    for (CFTypeRef r : {CFTypeRef(url), CFTypeRef(launched), CFTypeRef(web), CFTypeRef(missing), CFTypeRef(empty)})
        CFRelease(r);
}

// A host blocks the termination signals for its own loop; what it launches must still end on them.
TEST(LaunchServices, ALaunchedProgramStartsWithNoSignalBlockedOrIgnored)
{
    trelvo::test::TempEnvironment env;
    sigset_t termination, previous;
    sigemptyset(&termination);
    sigaddset(&termination, SIGTERM);
    sigaddset(&termination, SIGINT);
    // Blocks SIGTERM and SIGINT on this thread and ignores SIGHUP, saving both old states. The
    // spawned child would inherit these unless Spawn resets them.
    pthread_sigmask(SIG_BLOCK, &termination, &previous);
    struct sigaction ignore {}, was {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGHUP, &ignore, &was);
    const fs::path report = env.root() / "signals";
    // With sh -c, the word after the script becomes $0, so $0 is the report path. Writing to a
    // .part file and renaming it means the file appears only once it is complete.
    const pid_t pid = standin::launch::Spawn("/bin/sh",
        { "sh", "-c", "grep -E '^Sig(Blk|Ign)' /proc/self/status > \"$0.part\" && mv \"$0.part\" \"$0\"", report.string() });
    // Both states are restored right after Spawn returns, before any assertion can end the test
    // with them still set.
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    sigaction(SIGHUP, &was, nullptr);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(trelvo::test::WaitUntil([&] { return fs::exists(report); }));
    std::ifstream in(report);
    std::string blocked, ignored;
    std::getline(in, blocked);
    std::getline(in, ignored);
    // The status file lists SigBlk before SigIgn, so the first line is the blocked mask, and it
    // must be all zero.
    EXPECT_EQ(blocked, "SigBlk:\t0000000000000000");
    // The ignored mask is hex after the tab, and signal n is bit n-1, so SIGHUP, signal 1 on
    // Linux, is bit 0. Only SIGHUP is checked, since it is the one this test ignored.
    const unsigned long long ignoredMask = std::stoull(ignored.substr(ignored.find('\t') + 1), nullptr, 16);
    EXPECT_EQ(ignoredMask & (1ull << (SIGHUP - 1)), 0u) << ignored;
}

// Opening a URL returns once its handler is spawned, even one that never registers; an application
// launch returns with the program registered.
TEST(LaunchServices, AURLHandlerIsNotWaitedForAnApplicationIs)
{
    trelvo::test::TempEnvironment env;
    standin::launch::ResetRecords();
    // Writes an Info.plist naming the executable after the bundle, then lets install put a file at
    // Contents/MacOS/<name>, and returns the bundle path.
    const auto makeBundle = [&](const std::string& name, const std::function<void(const fs::path&)>& install) {
        const fs::path bundle = env.root() / (name + ".app");
        fs::create_directories(bundle / "Contents/MacOS");
        std::ofstream(bundle / "Contents/Info.plist") << "<plist version=\"1.0\"><dict><key>CFBundleExecutable</key><string>"
                                                      << name << "</string></dict></plist>";
        install(bundle / "Contents/MacOS" / name);
        return bundle;
    };
    // A handler that sleeps and never registers with the process registry.
    const fs::path silent = makeBundle("Silent", [](const fs::path& exe) {
        std::ofstream(exe) << "#!/bin/sh\nexec sleep 30\n";
        fs::permissions(exe, fs::perms::owner_all);
    });
    const fs::path helper = makeBundle("Helper", [](const fs::path& exe) { fs::copy_file(STANDIN_HELPER_APP, exe); });
    // Routes the trelvo-test scheme to the silent bundle.
    ASSERT_TRUE(standin::launch::SetURLSchemeHandler("trelvo-test", silent.string()));

    CFURLRef page = CFURLCreateWithString(nullptr, CFSTR("trelvo-test://product"), nullptr);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(LSOpenCFURLRef(page, nullptr), noErr);
    // Returning within 2 s shows the open did not wait for the handler to register.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    CFRelease(page);

    CFURLRef app = standin::cf::CreateFileURL(helper.string(), true);
    EXPECT_EQ(LSOpenCFURLRef(app, nullptr), noErr);
    CFRelease(app);
    const auto launches = standin::launch::Launches();
    ASSERT_EQ(launches.size(), 2u);
    // The handler launch is recorded first, and it gets the URL as its last argument.
    EXPECT_EQ(launches[0].arguments.back(), "trelvo-test://product");
    // No wait is needed here, because the application open returned only after the helper
    // registered.
    EXPECT_TRUE(standin::FindProcess(launches[1].pid));
    // Ends both programs, including the sleeping handler, which would otherwise run for 30 s.
    for (const auto& launch : launches)
        kill(launch.pid, SIGTERM);
}

// An application launch succeeds only when the program comes up as an application: one that ends
// first fails, and one that stays silent past the bound fails and is ended.
TEST(LaunchServices, AnApplicationThatDoesNotComeUpFailsToLaunch)
{
    trelvo::test::TempEnvironment env;
    struct Case {
        const char* name;
        const char* script; // empty: the stand-in helper application
        OSStatus status;
    };
    // Ends exits before coming up and Silent never comes up, so both expect -10810; the helper
    // expects noErr.
    for (const Case& c : { Case { "Ends", "#!/bin/sh\nexit 3\n", -10810 },
             Case { "Silent", "#!/bin/sh\nexec sleep 60\n", -10810 }, Case { "Helper", "", noErr } }) {
        SCOPED_TRACE(c.name);
        standin::launch::ResetRecords();
        const fs::path app = env.root() / (std::string(c.name) + ".app");
        fs::create_directories(app / "Contents/MacOS");
        std::ofstream(app / "Contents/Info.plist")
            << "<plist version=\"1.0\"><dict><key>CFBundleExecutable</key><string>Program</string></dict></plist>";
        if (*c.script) {
            std::ofstream(app / "Contents/MacOS/Program") << c.script;
            fs::permissions(app / "Contents/MacOS/Program", fs::perms::owner_all);
        } else {
            fs::copy_file(STANDIN_HELPER_APP, app / "Contents/MacOS/Program");
        }
        CFURLRef url = standin::cf::CreateFileURL(app.string(), true);
        LSLaunchURLSpec request { url, nullptr, nullptr, kLSLaunchNoParams, nullptr };
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(LSOpenFromURLSpec(&request, nullptr), c.status);
        // Every case must return within 8 s, so the bound on a silent program is shorter than
        // that.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(8));
        CFRelease(url);
        const auto launches = standin::launch::Launches();
        // A failed launch still leaves exactly one launch record, holding the spawned pid.
        ASSERT_EQ(launches.size(), 1u);
        const pid_t pid = launches[0].pid;
        if (c.status == noErr) {
            EXPECT_TRUE(standin::FindProcess(pid).has_value());
            kill(pid, SIGTERM);
        } else {
            // Ends exits on its own. Silent must have been ended by the launcher, since the test
            // sends it no signal.
            EXPECT_TRUE(trelvo::test::WaitUntil([pid] { return !standin::IsProcessAlive(pid); }));
        }
    }
}
