// Reading property-list files: time against the number of keys (the slope should be flat per
// key), with libxml2's own parse of the same bytes measured in the same run as the baseline; and
// the memory a long string costs while it is read.

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <standin/cf.h>

#include "testsupport/temp_environment.h"

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string KeysDocument(std::int64_t keys)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (std::int64_t i = 0; i < keys; ++i)
        text += "\t<key>Item " + std::to_string(i) + "</key>\n\t<integer>" + std::to_string(i) + "</integer>\n";
    return text + "</dict>\n</plist>\n";
}

std::string Saved(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

long StatusKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::strlen(field)));
    return 0;
}

// A 50 MB string: the highest resident memory while it is read, over the file's size. The string
// itself is held in UTF-16, twice the file. Registered first, so that it runs in a fresh heap.
void BM_ReadLongString(benchmark::State& state)
{
    trelvo::test::TempEnvironment env;
    const std::size_t size = 50'000'000;
    const std::string path = Saved(env.root() / "long.plist",
        "<plist version=\"1.0\"><string>" + std::string(size, 'a') + "</string></plist>");
    double peak_ratio = 0, result_ratio = 0;
    for (auto _ : state) {
        // Freed memory the allocator still holds would be reused unseen: give it back first.
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = StatusKilobytes("VmRSS:");
        CFPropertyListRef plist = standin::cf::ReadPropertyListFile(path, 0);
        const long after = StatusKilobytes("VmRSS:");
        peak_ratio = double(StatusKilobytes("VmHWM:") - before) * 1024 / double(size);
        result_ratio = double(after - before) * 1024 / double(size);
        if (!plist || CFStringGetLength(static_cast<CFStringRef>(plist)) != CFIndex(size))
            state.SkipWithError("string not read");
        if (plist)
            CFRelease(plist);
    }
    state.counters["peak_over_file"] = peak_ratio;
    state.counters["result_over_file"] = result_ratio;
}
BENCHMARK(BM_ReadLongString)->Unit(benchmark::kMillisecond)->Iterations(3);

// Per key: reading the file into dictionary entries, and libxml2 parsing the same bytes into its
// tree and freeing it. "ratio" is read / parse.
void BM_ReadKeys(benchmark::State& state)
{
    trelvo::test::TempEnvironment env;
    const std::int64_t keys = state.range(0);
    const std::string text = KeysDocument(keys);
    const std::string path = Saved(env.root() / "keys.plist", text);
    using Clock = std::chrono::steady_clock;
    Clock::duration parse{}, read{};
    for (auto _ : state) {
        const auto start = Clock::now();
        xmlDoc* doc = xmlReadMemory(text.data(), int(text.size()), nullptr, nullptr, XML_PARSE_NONET);
        xmlFreeDoc(doc);
        const auto middle = Clock::now();
        CFPropertyListRef plist = standin::cf::ReadPropertyListFile(path, 0);
        if (CFDictionaryGetCount(static_cast<CFDictionaryRef>(plist)) != keys)
            state.SkipWithError("keys missing");
        CFRelease(plist);
        read += Clock::now() - middle;
        parse += middle - start;
    }
    const double per_key = double(state.iterations()) * double(keys);
    state.counters["read_ns_per_key"] = std::chrono::duration<double, std::nano>(read).count() / per_key;
    state.counters["parse_ns_per_key"] = std::chrono::duration<double, std::nano>(parse).count() / per_key;
    state.counters["ratio"] = std::chrono::duration<double>(read) / std::chrono::duration<double>(parse);
    state.counters["file_MB"] = double(text.size()) / 1e6;
}
BENCHMARK(BM_ReadKeys)->Arg(100'000)->Arg(200'000)->Arg(400'000)->Arg(1'250'000)->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}

BENCHMARK_MAIN();
