#pragma once
// The background program's hot keys against a real TrelvoHelper and a real event server: one
// temporary environment, one helper and one device bridge per process (the bridge starts once per
// process); per test a fresh settings folder, a fresh application object (kept in `app`) and front
// applications played by command servers. What the hot keys open is seen as the "display_menu"
// messages that reach the event server.

#include "App.h"
#include "MenuBundle.h"
#include "ZephrinInterface.h"
#include "command_server/command_server_process.h"
#include "hotkeys/HKEHotKeysCollection.h"
#include "hotkeys/HKEHotKeysCollectionHelper.h"
#include "support/runtime_support.h"
#include "testsupport/wait.h"
#include "trelvo_helper/helper_process.h"
#include "wheel/orbimenuWheel.h"

#include <standin/cocoa.h>
#include <standin/events.h>
#include <standin/opentop/tracer.h>
#include <standin/process/registry.h>
#include <standin/toolkit.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace activation_test {

namespace fs = std::filesystem;

// Keeps the core's lines of every thread; a message is "shown" when the server's showMenu got it.
class MessageTracer : public ot::Tracer {
public:
    std::vector<std::string> shown()
    {
        std::lock_guard lock(m_mutex);
        return m_shown;
    }
    bool has(const std::string& text)
    {
        std::lock_guard lock(m_mutex);
        for (const std::string& line : m_lines)
            if (line == text)
                return true;
        return false;
    }
    std::size_t count(const std::string& text)
    {
        std::lock_guard lock(m_mutex);
        std::size_t n = 0;
        for (const std::string& line : m_lines)
            n += line == text;
        return n;
    }

protected:
    void traceMessage(short section, short, const std::string& text) override
    {
        if (section != 16)
            return;
        std::lock_guard lock(m_mutex);
        m_lines.push_back(text);
        std::string& last = m_lastByThread[std::this_thread::get_id()];
        if (last == "App::showMenu rec'd: ")
            m_shown.push_back(text);
        last = text;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
    std::vector<std::string> m_shown;
    std::map<std::thread::id, std::string> m_lastByThread;
};

struct Shared {
    std::unique_ptr<trelvo::test::TempEnvironment> env;
    std::unique_ptr<trelvo_helper::testing::HelperProcess> helper;
    std::unique_ptr<standin::ProcessRegistration> registration;
    int port = 0;
};

inline Shared& Process()
{
    static Shared shared;
    return shared;
}

// Starts the environment, the helper and the device bridge once for the test program.
class ActivationEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        Shared& shared = Process();
        shared.env = std::make_unique<trelvo::test::TempEnvironment>();
        shared.port = runtime_test::FreePort();
        runtime_test::WritePortPreference(*shared.env, "com.karvesta.trelvo.orbimenuhelper", 5539, shared.port);
        shared.helper = std::make_unique<trelvo_helper::testing::HelperProcess>();
        shared.registration = standin::RegisterProcess("HotKeysTest", 'HkTs', "");
        standin::toolkit::ServeOverProcessSocket();
        ASSERT_TRUE(qvx::InitTrelvoDevice('****', false, 1, 0x1C));
        ASSERT_TRUE(trelvo::test::WaitUntil([] { return qvx::gDeviceState.clientID.load() != 0; }));
    }
    void TearDown() override
    {
        qvx::TerminateTrelvoDevice();
        Shared& shared = Process();
        shared.registration.reset();
        shared.helper.reset();
        shared.env.reset();
    }
};

using Record = std::array<std::string, 4>; // menu, device, virtual key, modifier

class ActivationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::remove_all(sets());
        fs::remove_all(env().root() / "Core.bundle");
        const fs::path resources = menus_test::MakeCurrentBundle(env().root() / "Core.bundle", false);
        fs::copy_file(fs::path(HOTKEYS_RESOURCES) / "~settings", resources / "~settings");
        ot::Tracer::SetTracer(tracer);
        ot::Tracer::SetLevel(60);
        ot::Tracer::Enable(true);
        standin::events::SetKeyModifiers(0);
        HKEHotKeysCollection::resetSeqCountForTests();
    }
    void TearDown() override
    {
        stopApp();
        // Menus asked for wait for the main loop: let the ones a connection thread may still be asking
        // for open, so that their openers end.
        for (int pass = 0; pass < 20; ++pass)
            standin::events::RunOnePass(0.01);
        orbimenuWheel::sCurrentWheel.reset();
        ot::Tracer::Enable(false);
        ot::Tracer::SetTracer(nullptr);
        standin::events::SetKeyModifiers(0);
        EXPECT_EQ(standin::events::HotKeyCount(), 0u) << "a hot key outlived its test";
    }

public:
    static trelvo::test::TempEnvironment& env() { return *Process().env; }
    static trelvo_helper::testing::HelperProcess& helper() { return *Process().helper; }
    static int port() { return Process().port; }
    fs::path sets() const { return env().home() / "Library/Preferences/Trelvo orbimenu Preferences"; }
    std::string folder(const std::string& name) const { return (sets() / name).string(); }

    void writeHotKeysAt(const fs::path& setFolder, const std::vector<Record>& records) const
    {
        fs::create_directories(setFolder);
        std::ofstream out(setFolder / "~hotkeys");
        out << "<HotKeys TargetApp=\"" << setFolder.filename().string() << "\">";
        for (const auto& [menu, device, virtualKey, modifier] : records) {
            out << "<HotKey><Menu>" << menu << "</Menu><Key>k</Key><Device>" << device << "</Device>";
            if (!modifier.empty())
                out << "<Modifier>" << modifier << "</Modifier>";
            out << "<VirtualKey>" << virtualKey << "</VirtualKey></HotKey>";
        }
        out << "</HotKeys>";
    }
    void writeHotKeys(const std::string& set, const std::vector<Record>& records) const
    {
        writeHotKeysAt(sets() / set, records);
    }

    // The background program's application object, started, as `app`.
    void startApp()
    {
        application = std::make_unique<qvx::App>();
        app = application.get();
        ASSERT_EQ(app->start((env().home() / "core.log").c_str()), 1);
        ASSERT_TRUE(qvx::App::m_phkall);
        // The start opened the trace log; this test reads the lines instead.
        ot::Tracer::SetTracer(tracer);
        ot::Tracer::SetLevel(60);
    }
    void stopApp()
    {
        app = nullptr;
        application.reset();
    }
    HKEHotKeysCollection& collection() const { return *qvx::App::m_phkall; }
    HKEHotKeysCollectionHelperMac& collectionHelper() const
    {
        return *static_cast<HKEHotKeysCollectionHelperMac*>(collection().helper());
    }

    // Brings an application of that name to the front (a command server without a port).
    void front(const std::string& name)
    {
        frontProcess = std::make_unique<command_server::testing::CommandServerProcess>(name, std::nullopt);
        standin::SetFrontProcessRecord(frontProcess->pid());
    }

    // Runs the main loop until `count` menus were shown (at most 10 s); the menus shown then.
    std::vector<std::string> waitForShown(std::size_t count)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (tracer->shown().size() < count && std::chrono::steady_clock::now() < deadline)
            standin::events::RunOnePass(0.01);
        return tracer->shown();
    }
    // The menu of the `count`th message shown, waiting for it; empty when none came.
    std::string shownMessage(std::size_t count)
    {
        const auto shown = waitForShown(count);
        return shown.size() >= count ? shown[count - 1] : std::string();
    }
    // Runs the main loop until `done` holds.
    template <class Condition>
    bool runUntil(Condition done)
    {
        return trelvo::test::WaitUntil(done, [] { standin::events::RunOnePass(0.01); });
    }

    // Presses and releases a device button at the helper.
    void pressDeviceButton(int button)
    {
        helper().Control({ "button", "down", std::to_string(button) });
        helper().Control({ "button", "up" });
    }

    static std::string displayMenu(const std::string& path) { return "<display_menu>" + path + "</display_menu>"; }

    NSAutoreleasePool pool;
    ot::RefPtr<MessageTracer> tracer = ot::MakeRef<MessageTracer>();
    std::unique_ptr<qvx::App> application;
    std::unique_ptr<command_server::testing::CommandServerProcess> frontProcess;
};

}
