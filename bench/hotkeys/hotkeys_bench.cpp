// The hot-key collection's start-up: a fresh collection's `init` over 30 application folders of 20
// hot keys each (keyboard, device and mouse buttons; four keyboard combinations shared by every
// application), beside a baseline that only reads and parses the same 30 "~hotkeys" files.

#include "HotKeysFixture.h"

#include <benchmark/benchmark.h>

namespace {

using namespace hotkeys_test;

constexpr int kApplications = 30;

class Setting : public HotKeysFixture {
public:
    void TestBody() override {}
    void Open()
    {
        SetUp();
        ot::Tracer::SetLevel(20);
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

void BM_InitThirtyApplications(benchmark::State& state)
{
    Setting setting;
    setting.Open();
    std::size_t hotKeys = 0;
    for (auto _ : state) {
        auto collection = std::make_unique<HKEHotKeysCollection>();
        collection->init();
        hotKeys = collection->allHotKeys().size();
        state.PauseTiming();
        collection.reset();
        state.ResumeTiming();
    }
    state.counters["hot keys"] = double(hotKeys);
    setting.Close();
}
BENCHMARK(BM_InitThirtyApplications)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// Baseline: the same files read and parsed, nothing built from them.
void BM_BaselineParseThirtyFiles(benchmark::State& state)
{
    Setting setting;
    setting.Open();
    for (auto _ : state) {
        for (int app = 0; app < kApplications; ++app) {
            HotKeys::c_HotKeys records;
            lmx::c_xml_reader_file reader((setting.prefs() / ("App" + std::to_string(app)) / "~hotkeys").string());
            if (records.unmarshal(reader) != lmx::ELMX_OK)
                state.SkipWithError("a file did not parse");
            benchmark::DoNotOptimize(records.size_HotKey());
        }
    }
    setting.Close();
}
BENCHMARK(BM_BaselineParseThirtyFiles)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}

BENCHMARK_MAIN();
