/*
 * Tests the CorvantCocoaUtils helpers: tilde and whitespace path normalisation, subfolder listing,
 * the user Logs folder, creation and fallback of the log file, script execution, opening files,
 * one-time Cocoa set-up and the accessibility check. Each fixture test runs the Cocoa start-up
 * inside a TempEnvironment whose home replaces the user's. Recorders in the standin namespaces
 * count launches, alerts, pools and the accessibility state.
 */
#include "AccessibilityCheck.h"
#include "CorvantCocoaUtils.h"

#include <standin/ax.h>
#include <standin/files.h>
#include <standin/launch.h>
#include <standin/notification.h>
#include <standin/ppx.h>
#include <testsupport/hostile_files.h>
#include <testsupport/temp_environment.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class CocoaUtils : public testing::Test {
protected:
    // Start-up acts only once per process, so for every test after the first this call changes
    // nothing.
    CocoaUtils() { CocoaSetup(kQvxCocoaStartup); }

    static std::string Utf8(CFStringRef string) { return standin::cf::ToUtf8(string); }
    std::string Expand(const std::string& path)
    {
        PPx::CFString text(path);
        return Utf8(StringByExpandingTildeInPath(text.UseRef()));
    }

    trelvo::test::TempEnvironment env;
};

// The password database's home for the current user, which differs from the environment's home;
// empty when there is no entry.
std::string PasswordHome()
{
    passwd* entry = getpwuid(getuid());
    return entry ? entry->pw_dir : "";
}

}

TEST_F(CocoaUtils, NormalisesPaths)
{
    fs::create_directories(env.home() / "Library");
    std::ofstream(env.home() / "notes.txt") << "x";
    const std::string home = env.home().string();
    std::string me = getpwuid(getuid())->pw_name;
    std::string passwordHome = PasswordHome();
    // "~user" resolves through the password database, not the environment, and gets a trailing
    // slash only when that folder exists.
    const std::string passwordExpected = passwordHome + (fs::is_directory(passwordHome) ? "/" : "");
    struct Case {
        std::string input;
        std::string expected;
    } cases[] = {
        { "~/Library", home + "/Library/" },
        { " \t~/Library/\r\n ", home + "/Library/" },
        { "~", home + "/" },
        { "~" + me, passwordExpected },
        { home + "/notes.txt", home + "/notes.txt" },
        { home + "/missing", home + "/missing" },
        { home + "/missing/", home + "/missing/" },
        { "~nosuchuser_trelvo/x", "~nosuchuser_trelvo/x" },
        { " \n ", "" },
        { "/", "/" },
    };
    // Traced rules: surrounding spaces, tabs, CR and LF are trimmed; "~" becomes the home folder;
    // an existing folder ends in "/"; a file or missing path keeps its form, trailing slash
    // included; an unknown ~user stays as written; whitespace alone gives "".
    for (const auto& c : cases)
        EXPECT_EQ(Expand(c.input), c.expected) << "input: \"" << c.input << "\"";
    EXPECT_EQ(StdStringByExpandingTildeInPath("~/Library", kCFStringEncodingUTF8), home + "/Library/");
}

TEST_F(CocoaUtils, ListsOnlySubFolders)
{
    fs::path folder = env.home() / "Sets";
    fs::create_directories(folder / "Photoshop");
    fs::create_directories(folder / "_System_");
    std::ofstream(folder / "settings.xml") << "<x/>";
    CFMutableArrayRef found = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    // Returns the array it was given after appending the full paths of subfolders only; the order
    // is not fixed, hence the set.
    EXPECT_EQ(DirectoriesAtPath(CFSTR("~/Sets"), found), found);
    std::set<std::string> paths;
    for (CFIndex i = 0; i < CFArrayGetCount(found); ++i)
        paths.insert(Utf8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(found, i))));
    EXPECT_EQ(paths, (std::set<std::string> { folder.string() + "/Photoshop", folder.string() + "/_System_" }));

    // A missing folder and a plain file each add nothing, so the count stays at 2.
    DirectoriesAtPath(CFSTR("~/Nowhere"), found);
    DirectoriesAtPath(CFSTR("~/Sets/settings.xml"), found);
    EXPECT_EQ(CFArrayGetCount(found), 2);
    CFRelease(found);
}

TEST_F(CocoaUtils, FindsTheUserLogsFolder)
{
    // The result ends in "/", and the Logs folder is created when missing.
    CFStringRef logs = GetStandardFolderFullPath(kLogsFolderType, kUserDomain);
    ASSERT_NE(logs, nullptr);
    EXPECT_EQ(Utf8(logs), (env.home() / "Library/Logs").string() + "/");
    EXPECT_TRUE(fs::is_directory(env.home() / "Library/Logs"));
}

TEST_F(CocoaUtils, LogFileHasItsModeFromTheFirstRun)
{
    // Under umask 077 a new file would get mode 0600, so the 0644 checked below shows that the
    // mode is set explicitly. The umask is restored right away for later tests.
    mode_t saved = umask(077);
    std::string name = "Trelvoorbimenu.log";
    std::string path = GetCorvantLogFullPath(name);
    umask(saved);
    EXPECT_EQ(path, (env.home() / "Library/Logs/Trelvoorbimenu.log").string());
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644u);
}

// What is at the log's place and is no regular file (a named pipe, a link) is neither waited for
// nor changed.
TEST_F(CocoaUtils, LogPathLeavesWhatIsNoRegularFileAlone)
{
    std::string name = "Trelvoorbimenu.log";
    const fs::path log = env.home() / "Library/Logs/Trelvoorbimenu.log";
    fs::create_directories(log.parent_path());
    std::string path;
    // A named pipe at the log path must not block the call the way opening it for writing would
    // wait for a reader; the path is still returned.
    EXPECT_TRUE(trelvo::test::ReturnsDespiteNamedPipe(log, [&] { path = GetCorvantLogFullPath(name); }));
    EXPECT_EQ(path, log.string());
    fs::remove(log);
    const fs::path target = env.root() / "elsewhere";
    std::ofstream(target) << "x";
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    // Through a symlink to a 0600 file the path is still returned, and the target keeps mode 0600,
    // so the log's mode is not applied through the link.
    fs::create_symlink(target, log);
    EXPECT_EQ(GetCorvantLogFullPath(name), log.string());
    struct stat status {};
    ASSERT_EQ(stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(CocoaUtils, LogFallsBackToTheHomeFolder)
{
    // A plain file named Library blocks ~/Library/Logs, so the log goes straight into the home
    // folder.
    std::ofstream(env.home() / "Library") << "not a folder";
    std::string name = "Trelvoorbimenu.log";
    EXPECT_EQ(GetCorvantLogFullPath(name), (env.home() / "Trelvoorbimenu.log").string());
}

TEST_F(CocoaUtils, RunsScriptsThroughTheRunner)
{
    SInt32 result = -5;
    // A script's integer result lands in result, and the status is 0.
    EXPECT_EQ(AppleScriptCocoaExec(CFSTR("return 7"), nullptr, &result), 0);
    EXPECT_EQ(result, 7);

    CFDictionaryRef error = nullptr;
    testing::internal::CaptureStderr();
    // A failing script returns -1, leaves result at its earlier 7, fills error with the message
    // and app name, and logs both keys to stderr as "key: value; ".
    int status = AppleScriptCocoaExec(CFSTR("tell application \"iTunes\" to error \"Volume is out of range.\""),
                                      &error, &result);
    std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, -1);
    EXPECT_EQ(result, 7);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(Utf8(static_cast<CFStringRef>(CFDictionaryGetValue(error, NSAppleScriptErrorMessage))),
              "Volume is out of range.");
    EXPECT_EQ(Utf8(static_cast<CFStringRef>(CFDictionaryGetValue(error, NSAppleScriptErrorAppName))), "iTunes");
    EXPECT_NE(logged.find("NSAppleScriptErrorMessage: Volume is out of range.; NSAppleScriptErrorAppName: iTunes"),
              std::string::npos) << logged;

    // Null error and result pointers are accepted; a script that does not compile still gives -1.
    EXPECT_EQ(AppleScriptCocoaExec(CFSTR("do something odd"), nullptr, nullptr), -1);
}

// The set-up happens once per process, and other tests of this program set it up first: the
// check runs in a fresh copy of the program of its own.
TEST(CocoaSetupOnce, MakesOnePoolAndLoadsCocoaOnce)
{
    // With the threadsafe style the child re-executes the program and runs only this test, so
    // nothing else has done set-up there. EXPECT failures in the child go unreported, so the
    // verdict travels as the exit code and the stderr text.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const unsigned pools = standin::cocoa::PoolsCreated();
            const unsigned loads = standin::cocoa::ApplicationLoads();
            CocoaSetup(kQvxCocoaStartup);
            CocoaSetup(kQvxCocoaStartup);
            bool held = standin::cocoa::PoolsCreated() == pools + 1 && standin::cocoa::ApplicationLoads() == loads + 1;
            CocoaSetup(kQvxCocoaShutdown);
            CocoaSetup(kQvxCocoaShutdown);
            CocoaSetup(kQvxCocoaStartup);
            CocoaSetup(static_cast<CocoaOp>(7));
            held = held && standin::cocoa::PoolsCreated() == pools + 1;
            std::fprintf(stderr, held ? "one pool, one load\n" : "set up more than once\n");
            std::exit(held ? 0 : 1);
        },
        testing::ExitedWithCode(0), "one pool, one load");
}

TEST_F(CocoaUtils, OpensFilesWithTheWorkspace)
{
    fs::create_directories(env.home() / "Doc.prefPane");
    standin::launch::ResetRecords();
    PPx::CFString pane((env.home() / "Doc.prefPane").string());
    // An existing path is recorded once as an opened URL; a missing path and an unknown
    // application name both give NO.
    EXPECT_EQ(OpenFileWithCocoa(pane.UseRef()), YES);
    ASSERT_EQ(standin::launch::OpenedURLs().size(), 1u);
    EXPECT_NE(standin::launch::OpenedURLs()[0].find("Doc.prefPane"), std::string::npos);
    PPx::CFString missing((env.home() / "Missing.prefPane").string());
    EXPECT_EQ(OpenFileWithCocoa(missing.UseRef()), NO);
    EXPECT_EQ(LaunchAppWithCocoa("No Such Application"), NO);
    // Surrounding spaces are trimmed and "~" expanded before the existence check.
    EXPECT_TRUE(isFileExisting(CFSTR(" ~/Doc.prefPane ")));
    EXPECT_FALSE(isFileExisting(CFSTR("~/Missing")));
}

TEST_F(CocoaUtils, AssistiveAccessOffOpensTheUniversalAccessPaneAndAlerts)
{
    EXPECT_EQ(trl::VerifyConfiguration(), 0);
    standin::ax::SetAPIEnabled(false);
    // While access is off and the pane is missing, the check throws. Once the pane exists it opens
    // the pane, shows one alert and returns -1.
    EXPECT_THROW(trl::VerifyAccessibilityAPIEnabled(), PPx::RuntimeError);

    fs::path pane = env.system_root() / "System/Library/PreferencePanes/UniversalAccessPref.prefPane";
    fs::create_directories(pane);
    standin::launch::ResetRecords();
    EXPECT_EQ(trl::VerifyAccessibilityAPIEnabled(), -1);
    ASSERT_EQ(standin::launch::OpenedURLs().size(), 1u);
    EXPECT_NE(standin::launch::OpenedURLs()[0].find("UniversalAccessPref.prefPane"), std::string::npos);
    EXPECT_EQ(standin::notification::ShownAlerts().size(), 1u);
    // Restores the alert records and the enabled state, so later tests start from the defaults.
    standin::notification::Reset();
    standin::ax::SetAPIEnabled(true);
}

TEST(OpenTopStringValue, RunsMessageTextAndTypeTogether)
{
    ot::IOException error("pipe broken");
    // The expected text holds the message and the type name run together, twice over, joined by ":
    // ".
    EXPECT_EQ(qvx::stringValue(error), "pipe brokenIOException: pipe brokenIOException");
}
