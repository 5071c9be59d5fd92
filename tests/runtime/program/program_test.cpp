/*
 * Exercises the background program's start and stop, through BeginProgram, EndProgram, run and
 * Initialize, in a temporary environment on a virtual clock. The fixture writes a port preference,
 * creates a preference-pane directory and builds an installed helper bundle around a copied helper
 * executable. Each test then checks one thing: which helper gets launched, how long the start
 * waits, what the trace level lets into the log, what EndProgram reports and in what order, or
 * which status run returns. Every helper the test spawned or the program launched is sent SIGTERM
 * when the fixture is destroyed.
 */
#include "EventServerPort.h"
#include "Program.h"
#include "support/runtime_support.h"
#include "testsupport/wait.h"

#include <standin/ax.h>
#include <standin/events.h>
#include <standin/help.h>
#include <standin/launch.h>
#include <standin/loop.h>
#include <standin/notification.h>
#include <standin/ppx.h>
#include <standin/process/registry.h>

#include <gtest/gtest.h>
#include <testsupport/hostile_files.h>

#include <csignal>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Minimal Info.plist naming the executable under Contents/MacOS, so a launch of the bundle runs
// the copied helper binary.
const char* kHelperPlist = "<plist version=\"1.0\"><dict><key>CFBundleExecutable</key><string>StandinHelperApp</string>"
                           "</dict></plist>";

class Program : public testing::Test {
protected:
    // The virtual clock is switched on before anything reads it, and launch records are cleared
    // last, so Launches() lists only launches made in the test body.
    Program()
    {
        standin::Clock::UseVirtual(true);
        // The helper's port preference gets a port that was free when it was requested.
        runtime_test::WritePortPreference(env, "com.karvesta.trelvo.orbimenuhelper", 5539, runtime_test::FreePort());
        // The pane must exist for the program to open it when assistive access is off;
        // RunReportsAStartUpThatThrew removes it to make the start throw.
        fs::create_directories(env.system_root() / "System/Library/PreferencePanes/UniversalAccessPref.prefPane");
        installedHelper = env.system_root() / "Library/PreferencePanes/Trelvo.prefPane/Contents/Resources/TrelvoHelper.app";
        MakeHelperBundle(installedHelper);
        standin::launch::ResetRecords();
    }
    // Kills both the helpers Start spawned and those the program launched, so no helper outlives
    // the test; the clock returns to real time last.
    ~Program() override
    {
        for (pid_t pid : started)
            kill(pid, SIGTERM);
        for (const auto& launch : standin::launch::Launches())
            kill(launch.pid, SIGTERM);
        standin::Clock::UseVirtual(false);
    }

    static void MakeHelperBundle(const fs::path& bundle)
    {
        fs::create_directories(bundle / "Contents/MacOS");
        std::ofstream(bundle / "Contents/Info.plist") << kHelperPlist;
        // std::filesystem::copy_file throws if the destination exists, so each bundle path can be
        // made only once per fixture.
        fs::copy_file(STANDIN_HELPER_APP, bundle / "Contents/MacOS/StandinHelperApp");
    }

    // Starts a helper process and waits until it is registered.
    void Start(const fs::path& bundle)
    {
        pid_t pid = standin::launch::Spawn((bundle / "Contents/MacOS/StandinHelperApp").string(), { "helper" });
        ASSERT_GT(pid, 0);
        // The pid is recorded before the wait, so the destructor kills it even if the registration
        // wait fails.
        started.push_back(pid);
        ASSERT_TRUE(trelvo::test::WaitUntil([pid] { return bool(standin::FindProcess(pid)); }));
    }

    void SetTraceLevel(int level)
    {
        fs::create_directories(env.home() / "Library/Preferences");
        // Replaces the whole preferences file with one holding only the TraceLevel key.
        std::ofstream(env.home() / "Library/Preferences/com.karvesta.trelvo.orbimenu.plist")
            << "<plist version=\"1.0\"><dict><key>TraceLevel</key><integer>" << level << "</integer></dict></plist>";
    }

    std::string Log() const
    {
        std::ifstream in(env.home() / "Library/Logs/Trelvoorbimenu.log");
        // Yields an empty string while the log does not exist, because an unopened ifstream
        // produces no characters.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string HelperExecutable() const { return (installedHelper / "Contents/MacOS/StandinHelperApp").string(); }

    trelvo::test::TempEnvironment env;
    // Registers the test process itself for as long as the fixture lives.
    std::unique_ptr<standin::ProcessRegistration> registration = standin::RegisterProcess("ProgramTest", 'PrgT', "");
    fs::path installedHelper;
    std::vector<pid_t> started;
};

}

TEST_F(Program, LaunchesTheInstalledHelperAndWaitsBeforeTheBackEnd)
{
    // Starts from 10 so the later check shows BeginProgram set the delay to 2.
    HMSetTagDelay(10);
    UInt32 before = TickCount();
    ASSERT_TRUE(BeginProgram());
    // TickCount counts sixtieths of a second, so at least 250 ticks (over four seconds of virtual
    // time) shows BeginProgram waited before the back end started.
    EXPECT_GE(TickCount() - before, 250u);
    auto launches = standin::launch::Launches();
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(fs::canonical(launches[0].executable), fs::canonical(HelperExecutable()));
    EXPECT_EQ(launches[0].flags, 0x0B00u);
    ASSERT_NE(app, nullptr);
    EXPECT_TRUE(app->isRunning());
    Duration delay = 0;
    HMGetTagDelay(&delay);
    EXPECT_EQ(delay, 2);
    EndProgram();
    // EndProgram clears the global app pointer.
    EXPECT_EQ(app, nullptr);
}

TEST_F(Program, ARunningHelperIsNotLaunchedAgain)
{
    // A helper already running from the installed bundle still leads to the wait, but nothing is
    // launched.
    Start(installedHelper);
    UInt32 before = TickCount();
    ASSERT_TRUE(BeginProgram());
    EXPECT_GE(TickCount() - before, 250u);
    EXPECT_TRUE(standin::launch::Launches().empty());
    EndProgram();
}

TEST_F(Program, AHelperOfTheSameNameFromElsewhereDoesNotCount)
{
    fs::path elsewhere = env.root() / "Elsewhere/TrelvoHelper.app";
    MakeHelperBundle(elsewhere);
    // This helper runs from a bundle outside the installed location, so it must not count: the
    // installed one is still launched.
    Start(elsewhere);
    ASSERT_TRUE(BeginProgram());
    ASSERT_EQ(standin::launch::Launches().size(), 1u);
    EXPECT_EQ(fs::canonical(standin::launch::Launches()[0].executable), fs::canonical(HelperExecutable()));
    EndProgram();
}

TEST_F(Program, TraceLevelSixtyLogsMessagesAndCommands)
{
    SetTraceLevel(60);
    ASSERT_TRUE(BeginProgram());
    // Converse sends the request to the device event server's port; a non-empty reply shows the
    // server is answering.
    auto exchange = runtime_test::Converse(qvx::DeviceEventServerPort(), "<disable_hotkeys></disable_hotkeys>");
    EXPECT_FALSE(exchange.received.empty());
    // Polls the log for the receipt line before the command is sent and the program ends.
    trelvo::test::WaitUntil([&] { return Log().find("App::disableHK rec'd: ") != std::string::npos; });
    std::string target = "Nobody";
    std::string command = "Menu=Open";
    app->execCommand(target, command);
    EndProgram();
    std::string log = Log();
    EXPECT_NE(log.find("App::start begin"), std::string::npos);
    EXPECT_NE(log.find("About to bind the socket"), std::string::npos);
    EXPECT_NE(log.find("<disable_hotkeys></disable_hotkeys>"), std::string::npos);
    EXPECT_NE(log.find("App::execCommand rec'd: "), std::string::npos);
    EXPECT_NE(log.find("Menu=Open"), std::string::npos);
}

TEST_F(Program, WithoutTraceLevelOnlyLifeCycleLines)
{
    ASSERT_TRUE(BeginProgram());
    // At the default level, neither the socket binding nor the handling of this request reaches
    // the log.
    runtime_test::Converse(qvx::DeviceEventServerPort(), "<disable_hotkeys></disable_hotkeys>");
    EndProgram();
    std::string log = Log();
    EXPECT_NE(log.find("App::start begin"), std::string::npos);
    EXPECT_NE(log.find("App::stop end"), std::string::npos);
    EXPECT_EQ(log.find("About to bind the socket"), std::string::npos);
    EXPECT_EQ(log.find("App::processSocketCommand"), std::string::npos);
}

namespace {

struct CloseRecord {
    bool seen = false;
    bool appStoppedFirst = false;
    fs::path log;
};

// Handles the application's 'Pcmd'/'clos' event by reading the log at that moment, so
// appStoppedFirst shows whether App::stop had already ended. Other kinds return eventNotHandledErr
// and pass on.
OSStatus RecordClose(EventHandlerCallRef, EventRef event, void* userData)
{
    auto& record = *static_cast<CloseRecord*>(userData);
    if (GetEventKind(event) != 'clos')
        return eventNotHandledErr;
    record.seen = true;
    std::ifstream in(record.log);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    record.appStoppedFirst = text.find("App::stop end") != std::string::npos;
    return noErr;
}

}

TEST_F(Program, EndProgramReportsTheMediaHelperThenDeletesAndCloses)
{
    CloseRecord record;
    record.log = env.home() / "Library/Logs/Trelvoorbimenu.log";
    static const EventTypeSpec kCommand = { 'Pcmd', 'clos' };
    EventHandlerRef handler = nullptr;
    InstallEventHandler(GetApplicationEventTarget(), RecordClose, 1, &kCommand, &record, &handler);
    ASSERT_TRUE(BeginProgram());
    // Stderr is captured only around EndProgram, so the messages checked are those of the
    // shutdown.
    testing::internal::CaptureStderr();
    EndProgram();
    std::string errors = testing::internal::GetCapturedStderr();
    RemoveEventHandler(handler);
    // The bracketed part after the name is not checked, only its opening and the status -2
    // reported for the media helper.
    EXPECT_NE(errors.find("Trelvo orbimenu: ["), std::string::npos) << errors;
    EXPECT_NE(errors.find("] Error shutting down Trelvo iTunes Helper: -2"), std::string::npos) << errors;
    EXPECT_TRUE(record.seen);
    EXPECT_TRUE(record.appStoppedFirst);
}

TEST_F(Program, AssistiveAccessOffOpensThePaneAndGoesOn)
{
    // With the accessibility API reported off, the start opens the pane by URL and shows one
    // alert, yet keeps running; the notification records are reset afterwards.
    standin::ax::SetAPIEnabled(false);
    ASSERT_TRUE(BeginProgram());
    bool paneOpened = false;
    for (const auto& url : standin::launch::OpenedURLs())
        paneOpened |= url.find("UniversalAccessPref.prefPane") != std::string::npos;
    EXPECT_TRUE(paneOpened);
    EXPECT_EQ(standin::notification::ShownAlerts().size(), 1u);
    EXPECT_TRUE(app->isRunning());
    EndProgram();
    standin::notification::Reset();
}

// The same fixture under another name, grouping tests that put hostile files in the program's way.
class HostileLocalProgram : public Program {};

// A named pipe at the background program's preferences: the start goes on at once without the
// preferences, says why, and the event server answers.
TEST_F(HostileLocalProgram, ANamedPipeAtThePreferencesHoldsNothingUp)
{
    const fs::path preferences = env.home() / "Library/Preferences/com.karvesta.trelvo.orbimenu.plist";
    bool begun = false;
    testing::internal::CaptureStderr();
    // Opening a named pipe with no writer blocks, so this checks that BeginProgram returns within
    // 10000 ms anyway.
    EXPECT_TRUE(trelvo::test::ReturnsDespiteNamedPipe(preferences, [&] { begun = BeginProgram(); },
        std::chrono::milliseconds(10000)));
    ASSERT_TRUE(begun);
    auto exchange = runtime_test::Converse(qvx::DeviceEventServerPort(), "<disable_hotkeys></disable_hotkeys>");
    EXPECT_FALSE(exchange.received.empty());
    EndProgram();
    const std::string said = testing::internal::GetCapturedStderr();
    // The start must name the preferences file and give the reason it was skipped.
    EXPECT_NE(said.find(preferences.string() + " cannot be read (it is not a regular file)"), std::string::npos) << said;
}

TEST_F(Program, RunReportsAStartUpThatThrew)
{
    standin::ax::SetAPIEnabled(false);
    // Assistive access off plus a missing pane makes the start throw; run catches the exception,
    // prints its code and text, and returns kRunEndedByException.
    fs::remove_all(env.system_root() / "System/Library/PreferencePanes/UniversalAccessPref.prefPane");
    testing::internal::CaptureStderr();
    int status = run();
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, kRunEndedByException);
    EXPECT_NE(errors.find("Trelvo orbimenu: ended by PPx::Exception 'cfnr': Nil CF reference"), std::string::npos)
        << errors;
}

TEST_F(Program, AStartThatDoesNotCompleteEndsRunWithStatusOne)
{
    const int port = qvx::DeviceEventServerPort();
    // Holding the event server's port makes App::start fail, so run returns before its loop and
    // the posted quit is never run.
    auto taken = ot::net::ServerSocketFactory::GetDefault()->createServerSocket();
    taken->setReuseAddress(true);
    taken->bind(port);
    standin::RunLoop::Main().Post([] { QuitApplicationEventLoop(); }); // not reached
    testing::internal::CaptureStderr();
    const int status = run();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, kRunNotStarted);
    EXPECT_NE(errors.find("Trelvo orbimenu: App::start failed: "), std::string::npos) << errors;
    // A failed start is undone: the app pointer is cleared and no hot key stays registered.
    EXPECT_EQ(app, nullptr); // shut down again
    EXPECT_EQ(standin::events::HotKeyCount(), 0u);
    // Drains the quit still posted to the main loop so it cannot reach a later test.
    standin::events::RunUntilIdle();
}

TEST_F(Program, RunEndsNormallyWhenTheLoopIsQuit)
{
    // The quit is queued before run, so the loop ends as soon as it starts and run returns 0.
    standin::RunLoop::Main().Post([] { QuitApplicationEventLoop(); });
    EXPECT_EQ(run(), 0);
}

TEST(Initialize, FollowsTheBundleRulesAndRegistersTheHelpBook)
{
    trelvo::test::TempEnvironment env;
    try {
        Initialize(CFSTR(""));
        FAIL() << "no URL can be made of an empty path";
    } catch (const PPx::RuntimeError& error) {
        EXPECT_EQ(error.What(), SInt32('cfnr'));
    }
    fs::create_directories(env.home() / "Plain");
    PPx::CFString plain((env.home() / "Plain").string());
    EXPECT_NO_THROW(Initialize(plain.UseRef()));
    EXPECT_TRUE(standin::help::RegisteredHelpBooks().empty());

    fs::path bundle = env.home() / "Trelvo orbimenu.app";
    fs::create_directories(bundle / "Contents/Resources");
    std::ofstream(bundle / "Contents/Info.plist")
        << "<plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>com.karvesta.trelvo.orbimenu</string>"
           "<key>CFBundleHelpBookName</key><string>Trelvo Help</string></dict></plist>";
    PPx::CFString path(bundle.string());
    Initialize(path.UseRef());
    ASSERT_EQ(standin::help::RegisteredHelpBooks().size(), 1u);
    // Both sides are canonicalised, so symlinks in the temporary root cannot make equal paths
    // compare unequal.
    EXPECT_EQ(fs::canonical(standin::help::RegisteredHelpBooks()[0]), fs::canonical(bundle));
}
