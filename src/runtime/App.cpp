#include "App.h"

#include "CoreTrace.h"
#include "StandardErrorTracer.h"
#include "DeviceEventManager.h"
#include "EventServerPort.h"
#include "Platform.h"
#include "hotkeys/HKEHandlers.h"
#include "hotkeys/HKEHotKeysCollection.h"

#include <standin/opentop/exception.h>

#include <cstdio>

qvx::App* app = nullptr;

namespace qvx {

HKEHotKeysCollection* App::m_phkall = nullptr;

namespace {

constexpr const char* kTraceHelperName = "Trelvo orbimenu Helper";
constexpr const char* kCoreAppId = "com.karvesta.trelvo.orbimenu";
constexpr std::size_t kAcceptTimeoutMS = 2000;
// The log is rotated to one ".1" file at this size, so nothing written to it fills the disk.
constexpr std::size_t kTraceLogLimit = 8 * 1024 * 1024;

// A session switch reaches the program's application object, whichever others were made.
void StartProgramEventServer()
{
    if (app)
        app->startDeviceEventManager();
}

void StopProgramEventServer()
{
    if (app)
        app->stopDeviceEventManager();
}

void ReportStartFailure(const std::string& reason)
{
    // Said where the user sees it as well: the log may be standard error or nowhere anyone looks.
    const std::string line = "App::start failed: " + reason;
    std::fprintf(stderr, "Trelvo orbimenu: %s\n", line.c_str());
    CoreTrace(kTraceLifeCycle, line);
}

void TraceToStandardError(const char* logPath, const std::string& reason)
{
    std::fprintf(stderr, "Trelvo orbimenu: cannot open the log file %s (%s); tracing to standard error\n", logPath,
                 reason.c_str());
    ot::Tracer::SetTracer(ot::MakeRef<StandardErrorTracer>());
}

void KeepHotKeysEmpty(HKEHotKeysCollection& hotKeys, const std::string& reason)
{
    CoreTrace(kTraceLifeCycle, "App::start: hot keys not loaded: " + reason
                                   + "; none are installed until the next \"update_cfg\"");
    hotKeys.clear();
}

}

App::App()
{
    HKESetSessionHooks({ StartProgramEventServer, StopProgramEventServer });
}

App::~App()
{
    // The hot keys and the managers go even when stopping throws.
    struct Release {
        App& app;
        ~Release()
        {
            if (App::m_phkall == app.m_hotKeys.get())
                App::m_phkall = nullptr;
            app.m_hotKeys.reset();
            app.m_displayManager.reset();
            app.m_eventServer = nullptr;
        }
    } release { *this };
    if (m_running)
        stop();
    else if (m_eventServer)
        // Started on its own after a failed start (a user session switched back): its connections
        // must not outlive this object.
        stopDeviceEventManager();
}

void App::startTrace(const char* logPath)
{
    std::fprintf(stderr, "Opening log file: %s\n", logPath);
    // Tracing that cannot start goes to standard error: the program runs on without its log.
    try {
        ot::Tracer::SetTracer(ot::MakeRef<ot::TraceHelper>(
            kTraceHelperName, "flush limit=" + std::to_string(kTraceLogLimit) + " file=" + logPath));
    } catch (const ot::Exception& error) {
        TraceToStandardError(logPath, error.getMessage());
    } catch (const std::exception& error) {
        TraceToStandardError(logPath, error.what());
    }
    int level = kTraceLifeCycle;
    try {
        level = Platform::instance().GetPrefsFileInteger("TraceLevel", kTraceLifeCycle, kCoreAppId);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Trelvo orbimenu: cannot read the preference \"TraceLevel\" (%s); tracing at level %d\n",
                     error.what(), int(kTraceLifeCycle));
    } catch (...) {
        std::fprintf(stderr, "Trelvo orbimenu: cannot read the preference \"TraceLevel\"; tracing at level %d\n",
                     int(kTraceLifeCycle));
    }
    SetCoreTraceLevel(short(level));
    ot::Tracer::Enable(true);
}

int App::start(const char* logPath)
{
    if (m_running)
        return 1;
    int result = 0;
    try {
        startTrace(logPath);
        CoreTrace(kTraceLifeCycle, "App::start begin");
        startCommandManager();
        startDisplayManager();
        startDeviceEventManager();
        m_running = 1;
        result = 1;
    } catch (const std::exception& error) {
        ReportStartFailure(error.what());
        stop();
    } catch (const ot::Exception& error) {
        ReportStartFailure(error.toString());
        stop();
    } catch (...) {
        ReportStartFailure("unknown exception");
        stop();
    }
    CoreTrace(kTraceLifeCycle, "App::start end");

    // The hot keys work without the event server, so they are made in every case. A collection
    // that could not load (no core bundle, for one) is kept empty: a later "update_cfg" loads again.
    m_phkall = nullptr;
    m_hotKeys = std::make_unique<HKEHotKeysCollection>();
    m_phkall = m_hotKeys.get();
    try {
        m_hotKeys->init();
    } catch (const std::exception& error) {
        KeepHotKeysEmpty(*m_hotKeys, error.what());
    } catch (const ot::Exception& error) {
        KeepHotKeysEmpty(*m_hotKeys, error.toString());
    } catch (...) {
        KeepHotKeysEmpty(*m_hotKeys, "unknown exception");
    }
    registerCallbacks(reloadHotKeys, disableHotKeys, enableHotKeys);
    return result;
}

int App::stop()
{
    CoreTrace(kTraceLifeCycle, "App::stop begin");
    if (!m_running)
        return 1;
    int result = 0;
    try {
        stopDeviceEventManager();
        stopDisplayManager();
        stopCommandManager();
        m_running = 0;
        result = 1;
    } catch (...) {
        result = 0;
    }
    CoreTrace(kTraceLifeCycle, "App::stop end");
    return result;
}

int App::startCommandManager()
{
    // The command manager carries no behaviour: only its trace line is kept.
    CoreTrace(kTraceLifeCycle, "App::startCommandManager...");
    return 1;
}

int App::startDisplayManager()
{
    CoreTrace(kTraceLifeCycle, "App::startDisplayManager...");
    if (!m_displayManager)
        m_displayManager = std::make_unique<DisplayManager>(this);
    return 1;
}

int App::stopCommandManager()
{
    CoreTrace(kTraceLifeCycle, "App::stopCommandManager...");
    return 1;
}

int App::stopDisplayManager()
{
    CoreTrace(kTraceLifeCycle, "App::stopDisplayManager...");
    return 1;
}

int App::startDeviceEventManager()
{
    CoreTrace(kTraceLifeCycle, "App::startDeviceEventManager...");
    const int port = DeviceEventServerPort();
    auto socket = ot::net::ServerSocketFactory::GetDefault()->createServerSocket();
    socket->setReuseAddress(true);
    CoreTrace(kTraceSocketSetUp, "About to bind the socket");
    try {
        socket->bind(port);
    } catch (const ot::Exception& error) {
        // The hot keys still work, but no wheel can open until the server runs.
        std::string line = "Trelvo orbimenu: the event server cannot listen on port " + std::to_string(port) + ": "
            + error.toString();
        std::fprintf(stderr, "%s\n", line.c_str());
        CoreTrace(kTraceLifeCycle, line);
        throw;
    }
    socket->setSoTimeout(kAcceptTimeoutMS);
    m_eventServer = ot::MakeRef<DeviceEventManager>(socket, this);
    m_eventServer->start();
    return 1;
}

int App::stopDeviceEventManager()
{
    CoreTrace(kTraceLifeCycle, "App::stopDeviceEventManager...");
    if (m_eventServer) {
        m_eventServer->stop();
        m_eventServer->join();
        m_eventServer->waitForConnections();
    }
    return 1;
}

}
