#include "App.h"
#include "wheel/orbimenuWheel.h"
#include "support/runtime_support.h"

#include <standin/events.h>
#include <standin/opentop/socket.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;

namespace {

struct HotKeysRecord {
    std::mutex mutex;
    int made = 0;
    std::vector<std::string> calls;
    std::vector<std::thread::id> threads;
    bool failInit = false;
    void add(const std::string& call)
    {
        std::lock_guard lock(mutex);
        calls.push_back(call);
        threads.push_back(std::this_thread::get_id());
    }
};

class RecordingHotKeys : public qvx::HotKeysSeam {
public:
    explicit RecordingHotKeys(HotKeysRecord& record) : mRecord(record) { }
    void init() override
    {
        mRecord.add("init");
        if (mRecord.failInit)
            throw std::runtime_error("VirtualKey unreadable");
    }
    void reloadHotkeysForApp(const std::string& folders) override { mRecord.add("reload:" + folders); }
    void uninstall(bool all) override { mRecord.add(all ? "uninstall:all" : "uninstall"); }
    void install() override { mRecord.add("install"); }

private:
    HotKeysRecord& mRecord;
};

// The menu paths that reached the wheel's opener on this thread, read from its "unable to find"
// lines: the test's bundle has no default menus, so every request that names an application
// folder, and every refused one, writes one.
std::vector<std::string> PathsNotFound(const std::string& errors)
{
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
    SInt32 value = 0;
    GetEventParameter(event, 'triv', typeSInt32, nullptr, sizeof value, nullptr, &value);
    static_cast<std::vector<SInt32>*>(userData)->push_back(value);
    return noErr;
}

class AppTest : public testing::Test {
protected:
    AppTest()
    {
        port = runtime_test::FreePort();
        runtime_test::WritePortPreference(env, "com.karvesta.trelvo.orbimenuhelper", 5539, port);
        qvx::SetHotKeysFactory([this] {
            std::lock_guard lock(hotKeys.mutex);
            ++hotKeys.made;
            return std::make_unique<RecordingHotKeys>(hotKeys);
        });
        static const EventTypeSpec kInitialValue = { 'TrLe', 1 };
        InstallEventHandler(GetApplicationEventTarget(), RecordInitialValue, 1, &kInitialValue, &initialValues,
                            &initialValueHandler);
        logPath = (env.home() / "app.log").string();
    }
    ~AppTest() override
    {
        RemoveEventHandler(initialValueHandler);
        qvx::SetHotKeysFactory(nullptr);
        // Requests still waiting for the main loop open now, so that their openers end.
        standin::events::RunUntilIdle();
        orbimenuWheel::sCurrentWheel.reset();
    }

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

    void Dispatch(const std::string& message)
    {
        std::string buffer = message;
        app.processSocketCommand(buffer.data());
    }

    trelvo::test::TempEnvironment env;
    int port = 0;
    HotKeysRecord hotKeys;
    std::vector<SInt32> initialValues;
    EventHandlerRef initialValueHandler = nullptr;
    std::string logPath;
    qvx::App app;
};

}

TEST_F(AppTest, DispatchesByTagPrefix)
{
    ASSERT_EQ(app.start(logPath.c_str()), 1);
    Dispatch("<display_menu>Photoshop/Brushes</display_menu>");
    Dispatch("<display_menuX>Photoshop/Brushes</display_menuX>");
    Dispatch("display_menu");
    Dispatch("<display_menu>");
    Dispatch("<display_menu");
    Dispatch("<nothing>Photoshop</nothing>");
    testing::internal::CaptureStderr();
    standin::events::RunUntilIdle();
    EXPECT_EQ(PathsNotFound(testing::internal::GetCapturedStderr()),
        (std::vector<std::string> { "Photoshop/Brushes", "Photoshop/Brushes", "", "" }));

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
    ASSERT_EQ(initialValues.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(initialValues[i], cases[i].value) << cases[i].message;
}

TEST_F(AppTest, HotKeyCallbacksRunOnTheMainThread)
{
    ASSERT_EQ(app.start(logPath.c_str()), 1);
    std::thread connection([this] {
        Dispatch("<update_cfg>Photoshop,_System_</update_cfg>");
        Dispatch("<update_cfg></update_cfg>");
        Dispatch("<update_cfg>Pho");
        Dispatch("<disable_hotkeys></disable_hotkeys>");
        Dispatch("<reenable_hotkeys></reenable_hotkeys>");
    });
    connection.join();
    {
        std::lock_guard lock(hotKeys.mutex);
        EXPECT_EQ(hotKeys.calls, std::vector<std::string> { "init" }); // nothing ran on the connection's thread
    }
    standin::events::RunUntilIdle();
    std::lock_guard lock(hotKeys.mutex);
    EXPECT_EQ(hotKeys.calls, (std::vector<std::string> { "init", "reload:Photoshop,_System_", "reload:", "reload:Pho",
                                                         "uninstall:all", "install" }));
    for (auto id : hotKeys.threads)
        EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(AppTest, MessagesArriveThroughTheEventServer)
{
    SetTraceLevel(60);
    ASSERT_EQ(app.start(logPath.c_str()), 1);
    auto exchange = runtime_test::Converse(port, "<display_menu>Photoshop/Brushes</display_menu>");
    EXPECT_EQ(exchange.received, "Welcome to the Trelvo input device event server 1.5.0\r\n");
    testing::internal::CaptureStderr();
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
    EXPECT_EQ(app.stop(), 1);
    ASSERT_EQ(app.start(logPath.c_str()), 1);
    EXPECT_EQ(app.start(logPath.c_str()), 1);
    EXPECT_EQ(hotKeys.made, 1);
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
    auto taken = ot::net::ServerSocketFactory::GetDefault()->createServerSocket();
    taken->bind(port);
    testing::internal::CaptureStderr();
    EXPECT_EQ(app.start(logPath.c_str()), 0);
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("cannot listen on port " + std::to_string(port)), std::string::npos) << errors;
    EXPECT_FALSE(app.isRunning());
    EXPECT_EQ(hotKeys.made, 1);
    EXPECT_EQ(CountLines("cannot listen on port " + std::to_string(port)), 1);
    EXPECT_EQ(CountLines("App::start end"), 1);
    EXPECT_EQ(CountLines("App::stop begin"), 1);
    EXPECT_EQ(CountLines("App::stop end"), 0);
    taken->close();
}

TEST_F(AppTest, UnreadableHotKeysDoNotEndTheStart)
{
    hotKeys.failInit = true;
    EXPECT_EQ(app.start(logPath.c_str()), 1);
    EXPECT_EQ(CountLines("App::start: hot keys not loaded: VirtualKey unreadable"), 1);
    EXPECT_EQ(CountLines("App::registerCallbacks..."), 1);
    EXPECT_TRUE(app.isRunning());
}

TEST_F(AppTest, TraceLevelDecidesWhatIsLogged)
{
    ASSERT_EQ(app.start(logPath.c_str()), 1);
    Dispatch("<display_menu>Photoshop</display_menu>");
    app.stop();
    EXPECT_EQ(CountLines("App::start begin"), 1);
    EXPECT_EQ(CountLines("About to bind the socket"), 0);
    EXPECT_EQ(CountLines("App::processSocketCommand rec'd: "), 0);
}
