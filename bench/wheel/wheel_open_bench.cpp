// The wheel opening as the background program does it, headless: from a button-down 'zphr' event
// on the main queue (whose handler hands a menu path to the wheel's opener, as the display manager
// does) to the end of the wheel window's first paint, the skin cached after the first opening.
// Baseline: the same event asking the open wheel only to repaint.

#include "WheelFixture.h"
#include "wheel/orbimenuMgr.h"
#include "wheel/orbimenuWheelMac.h"

#include <benchmark/benchmark.h>

namespace {

using namespace wheel_test;

constexpr EventClass kDeviceClass = 'zphr';
constexpr EventKind kButtonDown = 1;

class Setting : public WheelFixture {
public:
    void TestBody() override {}
    void Open()
    {
        SetUp();
        InstallDefaultSkin();
        const NumberedMenu bench = EightCommandsMenu();
        WriteCommands("Bench", bench.commands);
        WriteFile(menus / "Bench" / "Top", bench.menu);
        standin::toolkit::SetMouseLocation(Point { 400, 600 });
    }
    void Close()
    {
        orbimenuWheelMgr.CloseCurrentMenu();
        // As the manager deletes it: the window's closed notice lets go of the pointer.
        delete orbimenuWheel::sCurrentWheel.get();
        standin::events::RunUntilIdle();
        TearDown();
    }
};

int g_paints = 0;

OSStatus CountPaint(EventHandlerCallRef, EventRef, void*)
{
    ++g_paints;
    return eventNotHandledErr;
}

// The button's handler: opens the menu, or with `repaintOnly` asks the open wheel to redraw.
OSStatus ButtonDown(EventHandlerCallRef, EventRef, void* repaintOnly)
{
    if (*static_cast<bool*>(repaintOnly))
        orbimenuWheel::sCurrentWheel->RequestRedraw();
    else
        orbimenuWheel::OpenMenuWheel("Bench/Top");
    return noErr;
}

void PostButtonDown()
{
    EventRef event = nullptr;
    CreateEvent(nullptr, kDeviceClass, kButtonDown, 0, kEventAttributeUserEvent, &event);
    PostEventToQueue(GetMainEventQueue(), event, kEventPriorityStandard);
    ReleaseEvent(event);
}

// Runs the loop until the wheel has painted once more; false when it never did.
bool UntilPainted()
{
    const int before = g_paints;
    for (int pass = 0; pass < 1000 && g_paints == before; ++pass)
        standin::events::RunOnePass();
    return g_paints != before;
}

void RunOpenings(benchmark::State& state, bool repaintOnly)
{
    Setting setting;
    setting.Open();
    static const EventTypeSpec kButton { kDeviceClass, kButtonDown };
    EventHandlerRef button = nullptr;
    InstallApplicationEventHandler(ButtonDown, 1, &kButton, &repaintOnly, &button);
    // The first opening makes the wheel and loads the skin into the cache.
    orbimenuWheel::OpenMenuWheel("Bench/Top");
    standin::events::RunUntilIdle();
    auto* wheel = dynamic_cast<orbimenuWheelMac*>(orbimenuWheel::sCurrentWheel.get());
    if (!wheel || !wheel->IsVisible())
        state.SkipWithError("the wheel did not open");
    static const EventTypeSpec kDraw { kEventClassControl, kEventControlDraw };
    EventHandlerRef counter = nullptr;
    if (wheel)
        InstallEventHandler(HIObjectGetEventTarget(wheel->Control()), CountPaint, 1, &kDraw, nullptr, &counter);
    for (auto _ : state) {
        if (!wheel)
            break;
        state.PauseTiming();
        if (!repaintOnly) {
            orbimenuWheelMgr.CloseCurrentMenu();
            standin::events::RunUntilIdle();
        }
        state.ResumeTiming();
        PostButtonDown();
        if (!UntilPainted()) {
            state.SkipWithError("the wheel was not painted");
            break;
        }
    }
    if (counter)
        RemoveEventHandler(counter);
    RemoveEventHandler(button);
    setting.Close();
}

void BM_ButtonDownToWheelPainted(benchmark::State& state) { RunOpenings(state, false); }
BENCHMARK(BM_ButtonDownToWheelPainted)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);

void BM_BaselineButtonDownToRepaint(benchmark::State& state) { RunOpenings(state, true); }
BENCHMARK(BM_BaselineButtonDownToRepaint)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);

}
