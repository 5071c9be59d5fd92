// A device button injected at a real TrelvoHelper until the background program's event server
// dispatches the "display_menu" message that its hot key asks for, beside two baselines measured
// in the same run: the same injection until the device event reaches the main loop (a button
// without hot key), and a "display_menu" message sent straight to the event server.

#include "App.h"
#include "DeviceEventClient.h"
#include "MenuBundle.h"
#include "ZephrinInterface.h"
#include "hotkeys/HKEHotKeysCollection.h"
#include "support/runtime_support.h"
#include "testsupport/temp_environment.h"
#include "trelvo_helper/helper_process.h"

#include <standin/cocoa.h>
#include <standin/events.h>
#include <standin/opentop/tracer.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Counts the messages the event server dispatched as "display_menu".
class DispatchCounter : public ot::Tracer {
public:
    std::atomic<int> dispatched { 0 };

protected:
    void traceMessage(short section, short, const std::string& text) override
    {
        if (section == 16 && text == "display_menu")
            ++dispatched;
    }
};

struct Program {
    trelvo::test::TempEnvironment env;
    NSAutoreleasePool pool;
    std::unique_ptr<trelvo_helper::testing::HelperProcess> helper;
    std::unique_ptr<qvx::App> application;
    ot::RefPtr<DispatchCounter> counter = ot::MakeRef<DispatchCounter>();
    std::atomic<int> deviceEvents { 0 };
    EventHandlerRef handler = nullptr;
    bool ready = false;

    Program()
    {
        runtime_test::WritePortPreference(env, "com.karvesta.trelvo.orbimenuhelper", 5539, runtime_test::FreePort());
        const fs::path resources = menus_test::MakeCurrentBundle(env.root() / "Core.bundle", false);
        fs::copy_file(fs::path(HOTKEYS_RESOURCES) / "~settings", resources / "~settings");
        const fs::path sets = env.home() / "Library/Preferences/Trelvo orbimenu Preferences/_System_";
        fs::create_directories(sets);
        std::ofstream(sets / "~hotkeys") << "<HotKeys TargetApp=\"_System_\"><HotKey><Menu>Main</Menu><Key>3</Key>"
                                            "<Device>zephrin</Device><VirtualKey>16</VirtualKey></HotKey></HotKeys>";
        helper = std::make_unique<trelvo_helper::testing::HelperProcess>();
        if (!qvx::InitTrelvoDevice('****', false, 1, 0x1C))
            return;
        for (int i = 0; i < 1000 && qvx::gDeviceState.clientID.load() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        application = std::make_unique<qvx::App>();
        app = application.get();
        if (app->start((env.home() / "core.log").c_str()) != 1)
            return;
        ot::Tracer::SetTracer(counter);
        ot::Tracer::SetLevel(60);
        ot::Tracer::Enable(true);
        // Installed after the engine's handler, so it sees every button first and passes it on.
        static const EventTypeSpec kButtonDown = { kEventClassZephrin, kEventZephrinButtonDown };
        InstallEventHandler(GetApplicationEventTarget(), CountDeviceEvent, 1, &kButtonDown, &deviceEvents, &handler);
        ready = qvx::gDeviceState.clientID.load() != 0;
    }
    ~Program()
    {
        if (handler)
            RemoveEventHandler(handler);
        ot::Tracer::Enable(false);
        ot::Tracer::SetTracer(nullptr);
        app = nullptr;
        application.reset();
        qvx::TerminateTrelvoDevice();
    }

    static OSStatus CountDeviceEvent(EventHandlerCallRef, EventRef, void* count)
    {
        ++*static_cast<std::atomic<int>*>(count);
        return eventNotHandledErr;
    }

    // Runs the main loop until `counter` passes `before` (false after 5 s).
    static bool RunUntilPast(const std::atomic<int>& counter, int before)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (counter.load() <= before) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            standin::events::RunOnePass(0.0005);
        }
        return true;
    }

    static Program& Get()
    {
        static Program program; // one device bridge per process
        return program;
    }
};

// Presses device `button` at the helper, timed until `counter` moves; the release is not timed.
void MeasurePresses(benchmark::State& state, int button, const std::atomic<int>& counter, const char* missing)
{
    Program& program = Program::Get();
    if (!program.ready) {
        state.SkipWithError("the program did not start");
        return;
    }
    for (auto _ : state) {
        const int before = counter.load();
        program.helper->Control({ "button", "down", std::to_string(button) });
        if (!Program::RunUntilPast(counter, before)) {
            state.SkipWithError(missing);
            break;
        }
        state.PauseTiming();
        program.helper->Control({ "button", "up" });
        standin::events::RunUntilIdle();
        state.ResumeTiming();
    }
}

void BM_DeviceButtonToDisplayMenuDispatched(benchmark::State& state)
{
    MeasurePresses(state, 16, Program::Get().counter->dispatched, "no display_menu reached the event server");
}
BENCHMARK(BM_DeviceButtonToDisplayMenuDispatched)
    ->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

// Baseline: the same injection until the device event is on the main loop (button 8 has no hot key).
void BM_BaselineDeviceButtonToMainLoop(benchmark::State& state)
{
    MeasurePresses(state, 8, Program::Get().deviceEvents, "no device event reached the main loop");
}
BENCHMARK(BM_BaselineDeviceButtonToMainLoop)
    ->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

// Baseline: the core's own sender straight to the event server until the message is dispatched.
void BM_BaselineDisplayMenuSentToDispatched(benchmark::State& state)
{
    Program& program = Program::Get();
    if (!program.ready) {
        state.SkipWithError("the program did not start");
        return;
    }
    for (auto _ : state) {
        const int before = program.counter->dispatched.load();
        qvx::DeviceEventClient::sendDisplayMenuEvent("_System_/Main");
        if (!Program::RunUntilPast(program.counter->dispatched, before)) {
            state.SkipWithError("no display_menu reached the event server");
            break;
        }
    }
}
BENCHMARK(BM_BaselineDisplayMenuSentToDispatched)
    ->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

}
