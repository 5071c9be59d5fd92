// The hot-key collection's start-up: a fresh collection's `init` over 30 application folders of 20
// hot keys each (keyboard, device and mouse buttons; four keyboard combinations shared by every
// application), beside a baseline that only reads and parses the files `init` reads: the bundle's
// "~settings" and the 30 "~hotkeys".

#include "CoreTrace.h"
#include "HotKeysFixture.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

using namespace hotkeys_test;

constexpr int kApplications = 30;

class Setting : public HotKeysFixture {
public:
    void TestBody() override {}
    void Open()
    {
        SetUp();
        qvx::SetCoreTraceLevel(qvx::kTraceLifeCycle);
        const char* modifiers[] = { "command", "command+shift", "control+option" };
        for (int app = 0; app < kApplications; ++app) {
            std::string records;
            for (int i = 0; i < 4; ++i)
                records += HotKeyXml("Shared" + std::to_string(i), "keyboard", std::to_string(100 + i), "command+option");
            for (int i = 0; i < 8; ++i) {
                const int n = app * 8 + i;
                records += HotKeyXml("Key" + std::to_string(i), "keyboard", std::to_string(n % 96), modifiers[n / 96]);
            }
            for (int i = 0; i < 4; ++i)
                records += HotKeyXml("Button" + std::to_string(i), "zephrin", std::to_string(4 << (i % 3)), modifiers[i % 3]);
            for (int i = 0; i < 4; ++i)
                records += HotKeyXml("Click" + std::to_string(i), "mouse", std::to_string(i + 1), i ? "shift" : "");
            writeHotKeys("App" + std::to_string(app), records);
        }
    }
    void Close() { TearDown(); }
};

// Times a fresh collection's init; the number of distinct hot keys it held.
std::size_t TimeInit(benchmark::State& state)
{
    std::size_t hotKeys = 0;
    for (auto _ : state) {
        auto collection = std::make_unique<HKEHotKeysCollection>();
        collection->init();
        hotKeys = collection->allHotKeys().size();
        state.PauseTiming();
        collection.reset();
        state.ResumeTiming();
    }
    return hotKeys;
}

// Times reading and parsing what `init` reads: the "~settings", then the "~hotkeys" of App0 to
// App<applications - 1>.
void TimeParse(benchmark::State& state, const HotKeysFixture& setting, int applications)
{
    for (auto _ : state) {
        Settings::c_Settings settings;
        lmx::c_xml_reader_file settingsReader(setting.settingsFile.string());
        if (settings.unmarshal(settingsReader) != lmx::ELMX_OK)
            state.SkipWithError("the settings did not parse");
        benchmark::DoNotOptimize(settings.size_ProcessNames());
        for (int app = 0; app < applications; ++app) {
            HotKeys::c_HotKeys records;
            lmx::c_xml_reader_file reader((setting.prefs() / ("App" + std::to_string(app)) / "~hotkeys").string());
            if (records.unmarshal(reader) != lmx::ELMX_OK)
                state.SkipWithError("a file did not parse");
            benchmark::DoNotOptimize(records.size_HotKey());
        }
    }
}

void BM_InitThirtyApplications(benchmark::State& state)
{
    Setting setting;
    setting.Open();
    const std::size_t hotKeys = TimeInit(state);
    state.counters["hot keys"] = double(hotKeys);
    setting.Close();
}
BENCHMARK(BM_InitThirtyApplications)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// Baseline: the same files read and parsed, nothing built from them.
void BM_BaselineParseThirtyFiles(benchmark::State& state)
{
    Setting setting;
    setting.Open();
    TimeParse(state, setting, kApplications);
    setting.Close();
}
BENCHMARK(BM_BaselineParseThirtyFiles)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}
// Init and its parse baseline at a growing number of hot keys: ten per application, two of them
// shared by every application, the rest unique keyboard combinations. The ratio of init to
// parsing should not grow with the count.
class Scaled : public HotKeysFixture {
public:
    void TestBody() override {}
    explicit Scaled(int hotKeys) : applications(std::max(1, hotKeys / 10))
    {
        SetUp();
        qvx::SetCoreTraceLevel(qvx::kTraceLifeCycle);
        const char* modifiers[] = { "command", "shift", "control", "option", "command+shift", "command+option",
            "command+control", "control+option", "shift+option", "control+shift", "command+shift+option" };
        int unique = 0;
        for (int app = 0; app < applications; ++app) {
            std::string records;
            for (int i = 0; i < 2; ++i)
                records += HotKeyXml("Shared" + std::to_string(i), "keyboard", std::to_string(120 + i), "command+option+control");
            for (int i = 0; i < 8; ++i, ++unique)
                records += HotKeyXml("Key" + std::to_string(i), "keyboard", std::to_string(unique % 100), modifiers[unique / 100]);
            writeHotKeys("App" + std::to_string(app), records);
        }
    }
    ~Scaled() override { TearDown(); }
    const int applications;
};

void BM_InitHotKeys(benchmark::State& state)
{
    Scaled setting(int(state.range(0)));
    const std::size_t hotKeys = TimeInit(state);
    state.counters["distinct hot keys"] = double(hotKeys);
}
BENCHMARK(BM_InitHotKeys)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// Baseline: the same files read and parsed.
void BM_BaselineParseHotKeys(benchmark::State& state)
{
    Scaled setting(int(state.range(0)));
    TimeParse(state, setting, setting.applications);
}
BENCHMARK(BM_BaselineParseHotKeys)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);


BENCHMARK_MAIN();
