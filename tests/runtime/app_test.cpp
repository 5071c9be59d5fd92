/*
 * Drives the application object through start, stop, socket commands and hot key loading inside a
 * temporary environment. Each test checks its log lines, the captured standard error and the
 * number of hot keys the event layer holds. The fixture writes a free port into the helper's port
 * preference, builds a current bundle with the hot key settings copied in, and records the 'triv'
 * parameter of each initial-value event. Dispatch hands text straight to processSocketCommand,
 * while some tests go over a real connection to the server that start opens. Work queued for the
 * main loop runs only when a test or the destructor drains it, which lets the tests tell the
 * receiving thread from the main thread.
 */
#include "App.h"
#include "MenuBundle.h"
#include "hotkeys/HKEHotKeysCollection.h"
#include "support/runtime_support.h"
#include "wheel/orbimenuWheel.h"

#include <standin/cocoa.h>
#include <standin/events.h>
#include <standin/opentop/socket.h>
#include <standin/opentop/tracer.h>

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The menu paths that reached the wheel's opener on this thread, read from its "unable to find"
// lines: the test's bundle has no default menus, so every request that names an application
// folder, and every refused one, writes one.
std::vector<std::string> PathsNotFound(const std::string& errors)
{
    // Everything after this prefix, up to the end of the line, is taken as the path, so an empty
    // request yields an empty string.
    const std::string prefix = "Trelvo orbimenu: unable to find ";
    std::vector<std::string> paths;
    std::istringstream lines(errors);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(prefix, 0) == 0)
            paths.push_back(line.substr(prefix.size()));
    return paths;
}

OSStatus RecordInitialValue(EventHandlerCallRef, EventRef event, void* userData)
{
    // Starts at 0, so an event without a 'triv' parameter still records 0 and is counted.
    SInt32 value = 0;
    GetEventParameter(event, 'triv', typeSInt32, nullptr, sizeof value, nullptr, &value);
    // userData is the fixture's initialValues vector, passed when the handler is installed.
    static_cast<std::vector<SInt32>*>(userData)->push_back(value);
    return noErr;
}

class AppTest : public testing::Test {
protected:
    AppTest()
    {
        // 5539 selects the preference entry and port is the value written into it, so the server
        // that start opens listens where Converse later connects.
        port = runtime_test::FreePort();
        runtime_test::WritePortPreference(env, "com.karvesta.trelvo.orbimenuhelper", 5539, port);
        const fs::path resources = menus_test::MakeCurrentBundle(env.root() / "Core.bundle", false);
        // Without this settings file the hot key collection's init throws, as the last hot key
        // test shows by moving it aside.
        fs::copy_file(fs::path(HOTKEYS_RESOURCES) / "~settings", resources / "~settings");
        // Only 'TrLe' events of kind 1 reach RecordInitialValue.
        static const EventTypeSpec kInitialValue = { 'TrLe', 1 };
        InstallEventHandler(GetApplicationEventTarget(), RecordInitialValue, 1, &kInitialValue, &initialValues,
                            &initialValueHandler);
        logPath = (env.home() / "app.log").string();
    }
    ~AppTest() override
    {
        // Removed before the final drain, so events delivered during teardown are no longer
        // recorded.
        RemoveEventHandler(initialValueHandler);
        // Requests still waiting for the main loop open now, so that their openers end.
        standin::events::RunUntilIdle();
        // Cleared so the next test's wait for a wheel, which loops until sCurrentWheel is set,
        // starts with no wheel.
        orbimenuWheel::sCurrentWheel.reset();
    }

    // Must run before start. Level 60 brings in the rec'd and parse'd lines, and the default level
    // leaves them out, as the trace-level test shows.
    void SetTraceLevel(int level)
    {
        fs::create_directories(env.home() / "Library/Preferences");
        std::ofstream(env.home() / "Library/Preferences/com.karvesta.trelvo.orbimenu.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>TraceLevel</key><integer>"
            << level << "</integer></dict></plist>";
    }

    std::vector<std::string> LogLines() const
    {
        std::ifstream in(logPath);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    int CountLines(const std::string& text) const
    {
        int count = 0;
        for (const auto& line : LogLines())
            count += line.find(text) != std::string::npos;
        return count;
    }

    // Writes a menu set's "~hotkeys" with HotKey elements made of (menu, device, virtual key, modifier).
    void WriteHotKeys(const std::string& menuSet, const std::vector<std::array<std::string, 4>>& records)
    {
        const fs::path folder = env.home() / "Library/Preferences/Trelvo orbimenu Preferences" / menuSet;
        fs::create_directories(folder);
        std::ofstream out(folder / "~hotkeys");
        out << "<HotKeys TargetApp=\"" << menuSet << "\">";
        for (const auto& [menu, device, virtualKey, modifier] : records)
            out << "<HotKey><Menu>" << menu << "</Menu><Key>k</Key><Device>" << device << "</Device><Modifier>"
                << modifier << "</Modifier><VirtualKey>" << virtualKey << "</VirtualKey></HotKey>";
        out << "</HotKeys>";
    }

    // m_phkall is static and null until start creates the collection, so this reports 0 before
    // start.
    std::size_t HotKeysHeld() const { return qvx::App::m_phkall ? qvx::App::m_phkall->allHotKeys().size() : 0; }

    void Dispatch(const std::string& message)
    {
        // Copied into a mutable buffer because processSocketCommand takes a non-const char
        // pointer.
        std::string buffer = message;
        app.processSocketCommand(buffer.data());
    }

    trelvo::test::TempEnvironment env;
    int port = 0;
    NSAutoreleasePool pool;
    std::vector<SInt32> initialValues;
    EventHandlerRef initialValueHandler = nullptr;
    std::string logPath;
    // Declared last, so it is destroyed first, while the temporary environment and the pool still
    // exist.
    qvx::App app;
};

}

TEST_F(AppTest, DispatchesByTagPrefix)
{
    ASSERT_EQ(app.start(logPath.c_str()), 1);
    // Only the tag prefix decides the route. An extra character after the name still opens a menu,
    // and a missing or unclosed end tag gives an empty path. Text without '<' and an unknown tag
    // open nothing, which gives four paths from six messages.
    Dispatch("<display_menu>Photoshop/Brushes</display_menu>");
    Dispatch("<display_menuX>Photoshop/Brushes</display_menuX>");
    Dispatch("display_menu");
    Dispatch("<display_menu>");
    Dispatch("<display_menu");
    Dispatch("<nothing>Photoshop</nothing>");
    // Capture starts only now because the dispatches above just queue their menus, and those open
    // when the loop is drained.
    testing::internal::CaptureStderr();
    standin::events::RunUntilIdle();
    EXPECT_EQ(PathsNotFound(testing::internal::GetCapturedStderr()),
        (std::vector<std::string> { "Photoshop/Brushes", "Photoshop/Brushes", "", "" }));

    // Worked values: 12.5 truncates to 12, non-numeric or missing text gives 0, a leading blank
    // and a plus sign are accepted, and out-of-range numbers clamp to the SInt32 limits 2147483647
    // and -2147483648.
    struct Case {
        std::string message;
        SInt32 value;
    } cases[] = {
        { "<set_initial_value>12.5</set_initial_value>", 12 },
        { "<set_initial_value>-3</set_initial_value>", -3 },
        { "<set_initial_value>50.000000</set_initial_value>", 50 },
        { "<set_initial_value>none</set_initial_value>", 0 },
        { "<set_initial_value>", 0 },
        { "<set_initial_value", 0 },
        { "<set_initial_value> +7", 7 },
        { "<set_initial_value>99999999999</set_initial_value>", 2147483647 },
        { "<set_initial_value>-99999999999</set_initial_value>", -2147483647 - 1 },
    };
    for (const auto& c : cases)
        Dispatch(c.message);
    standin::events::RunUntilIdle();
    // Every message, malformed ones included, posts exactly one event.
    ASSERT_EQ(initialValues.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(initialValues[i], cases[i].value) << cases[i].message;
}

TEST_F(AppTest, HotKeyCallbacksRunOnTheMainThread)
{
    WriteHotKeys("Finder", { { "Files", "keyboard", "49", "control" } });
    ASSERT_EQ(app.start(logPath.c_str()), 1);
    ASSERT_EQ(HotKeysHeld(), 1u);
    EXPECT_EQ(standin::events::HotKeyCount(), 1u);
    // The file gets a second record before the update, so the update must reread it to reach two
    // keys.
    WriteHotKeys("Finder", { { "Files", "keyboard", "49", "control" }, { "Tabs", "keyboard", "50", "control" } });
    // The commands arrive from another thread, as a server connection would send them, and must
    // only be queued there.
    std::thread connection([this] {
        Dispatch("<update_cfg>Finder,_System_</update_cfg>");
        Dispatch("<disable_hotkeys></disable_hotkeys>");
    });
    connection.join();
    EXPECT_EQ(HotKeysHeld(), 1u); // nothing ran on the connection's thread
    EXPECT_EQ(standin::events::HotKeyCount(), 1u);
    // Draining runs the update, which loads two keys, and then the disable, which takes every key
    // off the event layer while the collection still holds both.
    standin::events::RunUntilIdle();
    EXPECT_EQ(HotKeysHeld(), 2u);
    EXPECT_EQ(standin::events::HotKeyCount(), 0u);
    // Reenabling installs again whatever the collection holds, which is two keys here.
    Dispatch("<reenable_hotkeys></reenable_hotkeys>");
    standin::events::RunUntilIdle();
    EXPECT_EQ(standin::events::HotKeyCount(), 2u);
}

TEST_F(AppTest, MessagesArriveThroughTheEventServer)
{
    SetTraceLevel(60);
    ASSERT_EQ(app.start(logPath.c_str()), 1);
    auto exchange = runtime_test::Converse(port, "<display_menu>Photoshop/Brushes</display_menu>");
    EXPECT_EQ(exchange.received, "Welcome to the Trelvo input device event server 1.5.0\r\n");
    testing::internal::CaptureStderr();
    // Polls the loop in 10 ms passes, up to 500 passes, until a wheel exists, which means the
    // message was dispatched on the main loop.
    for (int i = 0; i < 500 && !orbimenuWheel::sCurrentWheel; ++i)
        standin::events::RunOnePass(0.01);
    EXPECT_EQ(PathsNotFound(testing::internal::GetCapturedStderr()), std::vector<std::string> { "Photoshop/Brushes" });
    app.stop();
    EXPECT_EQ(CountLines("App::processSocketCommand rec'd: "), 1);
    EXPECT_EQ(CountLines("<display_menu>Photoshop/Brushes</display_menu>"), 2); // the message and showMenu
    EXPECT_EQ(CountLines("App::processSocketCommand parse'd: "), 1);
}

TEST_F(AppTest, StartsOnceAndStopsOnce)
{
    // Stop before start still returns 1. Three stops leave two begin lines and one end line, so
    // only the stops after start reach the log file, and only the first of those finishes the
    // shutdown.
    EXPECT_EQ(app.stop(), 1);
    ASSERT_EQ(app.start(logPath.c_str()), 1);
    HKEHotKeysCollection* made = qvx::App::m_phkall;
    ASSERT_TRUE(made);
    // A second start returns 1 and keeps the same collection, and it logs no second begin line.
    EXPECT_EQ(app.start(logPath.c_str()), 1);
    EXPECT_EQ(qvx::App::m_phkall, made);
    EXPECT_EQ(app.stop(), 1);
    EXPECT_EQ(app.stop(), 1);
    EXPECT_EQ(CountLines("App::start begin"), 1);
    EXPECT_EQ(CountLines("App::stop begin"), 2);
    EXPECT_EQ(CountLines("App::stop end"), 1);
    EXPECT_EQ(CountLines("App::stopDeviceEventManager..."), 1);
    EXPECT_EQ(CountLines("App::registerCallbacks..."), 1);
    // The server is gone: nobody accepts any more.
    EXPECT_EQ(runtime_test::Converse(port, "<display_menu>x</display_menu>", true, 1.0).received, "");
}

TEST_F(AppTest, TakenPortStillMakesTheHotKeys)
{
    WriteHotKeys("Finder", { { "Files", "keyboard", "49", "control" } });
    // Binding the chosen port first makes start's listen fail.
    auto taken = ot::net::ServerSocketFactory::GetDefault()->createServerSocket();
    taken->bind(port);
    testing::internal::CaptureStderr();
    // Start returns 0, yet the hot keys are already installed. The log shows start end and a stop
    // begin line without a stop end line.
    EXPECT_EQ(app.start(logPath.c_str()), 0);
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("cannot listen on port " + std::to_string(port)), std::string::npos) << errors;
    EXPECT_FALSE(app.isRunning());
    EXPECT_EQ(HotKeysHeld(), 1u);
    EXPECT_EQ(standin::events::HotKeyCount(), 1u);
    EXPECT_EQ(CountLines("cannot listen on port " + std::to_string(port)), 1);
    EXPECT_EQ(CountLines("App::start end"), 1);
    EXPECT_EQ(CountLines("App::stop begin"), 1);
    EXPECT_EQ(CountLines("App::stop end"), 0);
    // Closed so that the port is free again when the fixture ends.
    taken->close();
}

TEST_F(AppTest, AButtonNumberThatIsNoNumberLosesOnlyItsRecord)
{
    // Only the record whose virtual key is not a number is skipped. The unfamiliar device name is
    // still kept, which leaves 2 of 3.
    WriteHotKeys("Finder", { { "Files", "keyboard", "49", "control" }, { "Clicks", "mouse", "right", "" },
                               { "Nav", "zephrin", "16", "command" } });
    EXPECT_EQ(app.start(logPath.c_str()), 1);
    EXPECT_TRUE(app.isRunning());
    EXPECT_EQ(HotKeysHeld(), 2u);
    EXPECT_EQ(CountLines("HKE: hot key record skipped: Device=mouse; VirtualKey=right; Modifier=; "), 1);
    EXPECT_EQ(CountLines("App::registerCallbacks..."), 1);
}

TEST_F(AppTest, TraceLevelDecidesWhatIsLogged)
{
    // No trace level is written, so the default level logs start begin but not the bind line or
    // the rec'd line.
    ASSERT_EQ(app.start(logPath.c_str()), 1);
    Dispatch("<display_menu>Photoshop</display_menu>");
    app.stop();
    EXPECT_EQ(CountLines("App::start begin"), 1);
    EXPECT_EQ(CountLines("About to bind the socket"), 0);
    EXPECT_EQ(CountLines("App::processSocketCommand rec'd: "), 0);
}

TEST_F(AppTest, AServerStartedAfterAFailedStartEndsWithTheApplication)
{
    auto taken = ot::net::ServerSocketFactory::GetDefault()->createServerSocket();
    // Reuse lets the server bind this port right after the close below.
    taken->setReuseAddress(true);
    taken->bind(port);
    {
        // Scoped so that the failed object is destroyed before the last Converse checks that
        // nothing serves it.
        qvx::App failed;
        testing::internal::CaptureStderr();
        EXPECT_EQ(failed.start(logPath.c_str()), 0);
        // Only ends the capture; the failure text is not checked here.
        testing::internal::GetCapturedStderr();
        taken->close();
        // The user session switched away and back: the server starts on its own, the flag stays clear.
        EXPECT_EQ(failed.startDeviceEventManager(), 1);
        EXPECT_FALSE(failed.isRunning());
        EXPECT_EQ(runtime_test::Converse(port, "<nothing>x</nothing>").received,
                  "Welcome to the Trelvo input device event server 1.5.0\r\n");
    }
    // Nothing serves (and dispatches to) the application object that is gone.
    EXPECT_EQ(runtime_test::Converse(port, "<update_cfg>Finder</update_cfg>", true, 1.0).received, "");
    // Runs whatever the served connection queued while the object still existed.
    standin::events::RunUntilIdle();
}

TEST_F(AppTest, AnUnopenableLogTracesToStandardErrorAndTheServerStillStarts)
{
    fs::create_directories(logPath); // a folder where the log should be
    testing::internal::CaptureStderr();
    EXPECT_EQ(app.start(logPath.c_str()), 1);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(app.isRunning());
    EXPECT_NE(errors.find("Trelvo orbimenu: cannot open the log file " + logPath + " ("), std::string::npos) << errors;
    EXPECT_NE(errors.find("App::start begin"), std::string::npos) << errors;
    EXPECT_EQ(runtime_test::Converse(port, "<nothing>x</nothing>").received,
              "Welcome to the Trelvo input device event server 1.5.0\r\n");
    app.stop();
    // Tracing fell back to standard error, so it is turned off and its target is cleared before
    // later tests run.
    ot::Tracer::Enable(false);
    ot::Tracer::SetTracer(nullptr);
}

TEST_F(AppTest, HotKeysThatCouldNotLoadAreKeptEmptyUntilTheNextUpdate)
{
    WriteHotKeys("Finder", { { "Files", "keyboard", "49", "control" } });
    const fs::path settings = env.root() / "Core.bundle/Contents/Resources/~settings";
    const fs::path aside = env.root() / "settings-aside";
    fs::rename(settings, aside); // the collection's init throws without it
    ASSERT_EQ(app.start(logPath.c_str()), 1);
    ASSERT_TRUE(qvx::App::m_phkall);
    EXPECT_EQ(HotKeysHeld(), 0u);
    EXPECT_EQ(standin::events::HotKeyCount(), 0u);
    EXPECT_EQ(CountLines("none are installed until the next \"update_cfg\""), 1);
    // Suspending and restoring an empty collection does nothing and breaks nothing.
    Dispatch("<disable_hotkeys>1</disable_hotkeys>");
    Dispatch("<reenable_hotkeys>1</reenable_hotkeys>");
    standin::events::RunUntilIdle();
    EXPECT_EQ(standin::events::HotKeyCount(), 0u);

    fs::rename(aside, settings);
    Dispatch("<update_cfg>Finder</update_cfg>");
    standin::events::RunUntilIdle();
    EXPECT_EQ(HotKeysHeld(), 1u);
    EXPECT_EQ(standin::events::HotKeyCount(), 1u);
}

using HostileLocalTraceLog = AppTest;

TEST_F(HostileLocalTraceLog, TheCoreLogMovesAsideAtItsLimit)
{
    // A log left at its limit by an earlier run: the next line begins a new file.
    std::ofstream(logPath) << std::string(8 * 1024 * 1024 - 10, 'x');
    ASSERT_EQ(app.start(logPath.c_str()), 1);
    // The old file moves to ".1" unchanged.
    EXPECT_EQ(fs::file_size(logPath + ".1"), 8u * 1024 * 1024 - 10);
    // The new file holds only this run's lines, well under 64 KiB.
    EXPECT_LT(fs::file_size(logPath), 64u * 1024);
    EXPECT_EQ(CountLines("App::start begin"), 1);
}
