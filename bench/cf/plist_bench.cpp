// Reading property-list files: time against the number of keys (the time per key should stay flat),
// in turns with libxml2's own parse of the same file as the baseline; the refusal of a file over
// the size limit; and the memory a long string costs while it is read.

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <standin/cf.h>
#include <standin/core/read_file.h>

#include "bench_support/paired.h"

#include "testsupport/temp_environment.h"

#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <fstream>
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

// A string just under the size limit: the highest resident memory while it is read, over the
// file's size. The string itself is held in UTF-16, twice the file. Registered first, so that it
// runs in a fresh heap.
void BM_ReadLongString(benchmark::State& state)
{
    trelvo::test::TempEnvironment env;
    const std::size_t size = standin::kMostPropertyListBytes - 1024;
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
        const bool whole = plist && CFGetTypeID(plist) == CFStringGetTypeID()
            && CFStringGetLength(static_cast<CFStringRef>(plist)) == CFIndex(size);
        if (plist)
            CFRelease(plist);
        if (!whole) {
            state.SkipWithError("string not read");
            return;
        }
    }
    state.counters["peak_over_file"] = peak_ratio;
    state.counters["result_over_file"] = result_ratio;
}
BENCHMARK(BM_ReadLongString)->Unit(benchmark::kMillisecond)->Iterations(3);

// Reading the file into dictionary entries, in turns with libxml2 parsing the same file into its
// tree and freeing it. The files stay under the size limit.
void BM_ReadKeys(benchmark::State& state)
{
    trelvo::test::TempEnvironment env;
    const std::int64_t keys = state.range(0);
    const std::string text = KeysDocument(keys);
    if (text.size() > standin::kMostPropertyListBytes) {
        state.SkipWithError("the file is over the size limit");
        return;
    }
    const std::string path = Saved(env.root() / "keys.plist", text);
    // The allocator's own thresholds move with the largest blocks freed so far, so how much of the
    // heap each read gets back from the kernel depended on which cases ran before: fixed here, and
    // freed memory stays for the next read, as in a program that reads more than one file.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    const auto read = [&] {
        return bench_support::TimedCpu([&] {
            CFPropertyListRef plist = standin::cf::ReadPropertyListFile(path, 0);
            const bool whole = plist && CFGetTypeID(plist) == CFDictionaryGetTypeID()
                && CFDictionaryGetCount(static_cast<CFDictionaryRef>(plist)) == keys;
            if (plist)
                CFRelease(plist);
            return whole;
        }, "keys missing");
    };
    const auto parse = [&] {
        return bench_support::TimedCpu([&] {
            xmlDoc* doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_HUGE);
            xmlFreeDoc(doc);
            return doc != nullptr;
        }, "libxml2 did not parse the file");
    };
    // The first read of each grows the heap to the file's size: once, untimed.
    read();
    parse();
    bench_support::MeasurePaired(state, read, parse);
    state.counters["ns_per_key"] = state.counters["median_us"] * 1000 / double(keys);
    state.counters["file_MB"] = double(text.size()) / 1e6;
}
BENCHMARK(BM_ReadKeys)->Arg(10'000)->Arg(40'000)->Arg(150'000)->Unit(benchmark::kMillisecond)->UseManualTime()
    ->Iterations(7);

// A file over the size limit is refused without being read: in turns with reading a file of 100
// keys.
void BM_RefuseOversizedFile(benchmark::State& state)
{
    trelvo::test::TempEnvironment env;
    const std::string large = Saved(env.root() / "large.plist", KeysDocument(1'000'000));
    const std::string small = Saved(env.root() / "small.plist", KeysDocument(100));
    const auto refuse = [&] {
        return bench_support::Timed([&] {
            std::string error;
            CFPropertyListRef plist = standin::cf::ReadPropertyListFile(large, 0, &error);
            if (plist)
                CFRelease(plist);
            return !plist && !error.empty();
        }, "the oversized file was not refused");
    };
    const auto read = [&] {
        return bench_support::Timed([&] {
            CFPropertyListRef plist = standin::cf::ReadPropertyListFile(small, 0);
            if (plist)
                CFRelease(plist);
            return plist != nullptr;
        }, "the small file did not read");
    };
    bench_support::MeasurePaired(state, refuse, read);
    state.counters["file_MB"] = double(fs::file_size(large)) / 1e6;
}
BENCHMARK(BM_RefuseOversizedFile)->Unit(benchmark::kMicrosecond)->UseManualTime();

}
