// A device button injected at a real TrelvoHelper until the background program's event server
// dispatches the "display_menu" message that its hot key asks for, in turns with one of two
// baselines: the same injection until the device event reaches the main loop (a button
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

#include "bench_support/paired.h"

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
bench_support::Sample Press(Program& program, int button, const std::atomic<int>& counter, const char* missing)
{
    const int before = counter.load();
    const auto sample = bench_support::Timed([&] {
        program.helper->Control({ "button", "down", std::to_string(button) });
        return Program::RunUntilPast(counter, before);
    }, missing);
    program.helper->Control({ "button", "up" });
    standin::events::RunUntilIdle();
    return sample;
}

// The core's own sender straight to the event server, timed until the message is dispatched.
bench_support::Sample SendDisplayMenu(Program& program)
{
    const int before = program.counter->dispatched.load();
    return bench_support::Timed([&] {
        qvx::DeviceEventClient::sendDisplayMenuEvent("_System_/Main");
        return Program::RunUntilPast(program.counter->dispatched, before);
    }, "no display_menu reached the event server");
}

// Button 16's hot key, in turns with one of the baselines: the same injection until the device
// event is on the main loop (button 8 has no hot key), or a display_menu message sent straight.
void MeasureActivation(benchmark::State& state, bool straightBaseline)
{
    Program& program = Program::Get();
    if (!program.ready) {
        state.SkipWithError("the program did not start");
        return;
    }
    const auto activation = [&] {
        return Press(program, 16, program.counter->dispatched, "no display_menu reached the event server");
    };
    const auto baseline = [&] {
        return straightBaseline ? SendDisplayMenu(program)
                                : Press(program, 8, program.deviceEvents, "no device event reached the main loop");
    };
    bench_support::MeasurePaired(state, activation, baseline);
}

void BM_DeviceButtonToDisplayMenuDispatched(benchmark::State& state) { MeasureActivation(state, false); }
BENCHMARK(BM_DeviceButtonToDisplayMenuDispatched)->Unit(benchmark::kMicrosecond)->UseManualTime();

void BM_DeviceButtonAgainstDisplayMenuSent(benchmark::State& state) { MeasureActivation(state, true); }
BENCHMARK(BM_DeviceButtonAgainstDisplayMenuSent)->Unit(benchmark::kMicrosecond)->UseManualTime();

}
