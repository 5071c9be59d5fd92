#pragma once
// The background program's one application object: it starts and stops the event server and the
// hot keys, dispatches every event-server message and sends commands to their targets.

#include "CommandClient.h"
#include "DisplayManager.h"

#include <menus/seams/Application.h>
#include <standin/opentop/ref.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class HKEHotKeysCollection;

namespace qvx {

class DeviceEventManager;

class App : public orbimenu::Application {
public:
    using ReloadCallback = void (*)(const std::string& menuSetFolders);
    using SwitchCallback = void (*)();

    App();
    // Stops a running application, then releases the hot keys and the managers.
    ~App() override;
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Opens the trace log at `logPath`, starts the managers and the event server (1; 0 when they
    // failed) and, in every case, makes the hot-key collection. 1 at once when running.
    int start(const char* logPath);
    // 1 when stopped (or not running), 0 when stopping threw.
    int stop();

    // Called on the event server's connection threads.
    void processSocketCommand(char* message);
    int showMenu(char* message);
    void reloadHKConfig(const char* message);
    void disableHKs();
    void enableHKs();

    // Main thread; blocks for one command exchange.
    int execCommand(char* target, char* command);
    int execCommand(const std::string& applicationName, const std::string& commandText) override;

    // Null arguments keep the callbacks registered before.
    void registerCallbacks(ReloadCallback reload, SwitchCallback disable, SwitchCallback enable);

    int startDeviceEventManager();
    int stopDeviceEventManager();

    static void startTrace(const char* logPath);

    // Hand their request to the main thread, where the collection lives.
    static void reloadHotKeys(const std::string& menuSetFolders);
    static void disableHotKeys();
    static void enableHotKeys();

    // The hot-key collection of the running application, for the static callbacks.
    static HKEHotKeysCollection* m_phkall;

    bool isRunning() const { return m_running != 0; }

private:
    int startCommandManager();
    int startDisplayManager();
    int stopCommandManager();
    int stopDisplayManager();

    std::int32_t m_running = 0;
    ot::RefPtr<DeviceEventManager> m_eventServer;
    std::unique_ptr<DisplayManager> m_displayManager;
    // Read on the connection threads, which may already run while start registers them.
    std::atomic<ReloadCallback> m_reloadCallback { nullptr };
    std::atomic<SwitchCallback> m_disableCallback { nullptr };
    std::atomic<SwitchCallback> m_enableCallback { nullptr };
    std::unique_ptr<HKEHotKeysCollection> m_hotKeys;
    CommandClient m_commandClient;
};

// The value of a "set_initial_value" message: the integer after its 19-character opening tag, read
// as atoi reads (saturating at the 32-bit limits); 0 for a shorter message or no digits.
std::int32_t InitialValueOf(const char* message);

}

// The background program's one application object: set by the program's start-up, deleted (and
// cleared) by its shut-down; null in any other process.
extern qvx::App* app;
