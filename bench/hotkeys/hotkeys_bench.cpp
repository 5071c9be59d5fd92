// The hot-key collection's start-up: a fresh collection's `init` over 30 application folders of 20
// hot keys each (keyboard, device and mouse buttons; four keyboard combinations shared by every
// application), in turns with a baseline that only reads and parses the files `init` reads: the
// bundle's "~settings" and the 30 "~hotkeys".

#include "CoreTrace.h"
#include "HotKeysFixture.h"
#include "bench_support/paired.h"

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

// A fresh collection's init, timed, and the number of distinct hot keys it held.
// Both are timed by CPU time: they do their work in this thread.
bench_support::Sample TimedInit(std::size_t& hotKeys)
{
    auto collection = std::make_unique<HKEHotKeysCollection>();
    const auto sample = bench_support::TimedCpu([&] {
        collection->init();
        return true;
    }, "");
    hotKeys = collection->allHotKeys().size();
    return hotKeys > 0 ? sample : bench_support::Sample { 0, "no hot key was installed" };
}

// Reading and parsing what `init` reads, timed: the "~settings", then the "~hotkeys" of App0 to
// App<applications - 1>.
bench_support::Sample TimedParse(const HotKeysFixture& setting, int applications)
{
    return bench_support::TimedCpu([&] {
        Settings::c_Settings settings;
        lmx::c_xml_reader_file settingsReader(setting.settingsFile.string());
        if (settings.unmarshal(settingsReader) != lmx::ELMX_OK)
            return false;
        benchmark::DoNotOptimize(settings.size_ProcessNames());
        for (int app = 0; app < applications; ++app) {
            HotKeys::c_HotKeys records;
            lmx::c_xml_reader_file reader((setting.prefs() / ("App" + std::to_string(app)) / "~hotkeys").string());
            if (records.unmarshal(reader) != lmx::ELMX_OK)
                return false;
            benchmark::DoNotOptimize(records.size_HotKey());
        }
        return true;
    }, "a file did not parse");
}

// In turns with the baseline: the same files read and parsed, nothing built from them.
void BM_InitThirtyApplications(benchmark::State& state)
{
    Setting setting;
    setting.Open();
    std::size_t hotKeys = 0;
    bench_support::MeasurePaired(state, [&] { return TimedInit(hotKeys); },
        [&] { return TimedParse(setting, kApplications); });
    state.counters["hot keys"] = double(hotKeys);
    setting.Close();
}
BENCHMARK(BM_InitThirtyApplications)->Unit(benchmark::kMillisecond)->UseManualTime();

}
// Init and its parse baseline at a growing number of hot keys: ten per application, two of them
// shared by every application, the rest unique keyboard combinations. The ratio of init to
// parsing should not grow with the count. Besides reading and parsing the files (about 60% of
// init at 1,000 keys), init lists the application folders (about 9%), builds the hot keys and
// their look-up tables (about 20%) and installs them (about 7%): work the parse alone does not do.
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
    std::size_t hotKeys = 0;
    bench_support::MeasurePaired(state, [&] { return TimedInit(hotKeys); },
        [&] { return TimedParse(setting, setting.applications); });
    state.counters["distinct hot keys"] = double(hotKeys);
}
BENCHMARK(BM_InitHotKeys)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseManualTime();
