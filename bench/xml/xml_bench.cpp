// Loading and saving a menu set of 50 menus, and what the record binding costs on top of
// libxml2's own pull reader over the same bytes.

#include <benchmark/benchmark.h>
#include <libxml/xmlreader.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "generated/MenuXML.h"
#include "menus/XMLLoadSave.h"
#include "testsupport/temp_environment.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMenus = 50;

MenuXML::c_Menu MakeMenu(int number)
{
    MenuXML::c_Menu menu;
    menu.set_SrcVersion(L"1.2");
    menu.set_Name(L"Menu " + std::to_wstring(number));
    menu.set_Description(L"Commands for the canvas & layers, set " + std::to_wstring(number));
    menu.get_TargetApp().set_Name(L"Photoshop");
    menu.get_TargetApp().set_Version(L"9.0");
    menu.get_TargetApp().set_Platform(L"Mac");
    for (int slot = 0; slot < 8; ++slot) {
        menu.append_MenuItem();
        if (slot == 7)
            menu.back_MenuItem().set_SubmenuID(L"Sub " + std::to_wstring(number));
        menu.back_MenuItem().set_MenuItemType(L"ps.command." + std::to_wstring(number * 8 + slot));
    }
    menu.set_Skin(L"default");
    return menu;
}

struct MenuSet {
    MenuSet()
    {
        folder = env.root() / "Photoshop";
        fs::create_directories(folder);
        for (int i = 0; i < kMenus; ++i) {
            menus.push_back(MakeMenu(i));
            paths.push_back((folder / ("Menu " + std::to_string(i))).string());
            qvx::SaveXML(&menus.back(), paths.back());
            std::ostringstream text;
            lmx::c_xml_writer writer(text, "\t", "\n");
            menus.back().marshal(writer, "Menu");
            documents.push_back(text.str());
        }
    }

    trelvo::test::TempEnvironment env;
    fs::path folder;
    std::vector<MenuXML::c_Menu> menus;
    std::vector<std::string> paths;
    std::vector<std::string> documents;
};

void BM_LoadMenuSet(benchmark::State& state)
{
    MenuSet set;
    for (auto _ : state) {
        for (const std::string& path : set.paths) {
            std::unique_ptr<MenuXML::c_Menu> menu(qvx::LoadXML<MenuXML::c_Menu>(path));
            benchmark::DoNotOptimize(menu->size_MenuItem());
        }
    }
    state.counters["menus/s"] = benchmark::Counter(static_cast<double>(state.iterations() * kMenus),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoadMenuSet)->Unit(benchmark::kMillisecond);

// Each round writes the other of two versions of every menu: a save of the bytes a file already
// holds does not write.
void BM_SaveMenuSet(benchmark::State& state)
{
    MenuSet set;
    std::vector<MenuXML::c_Menu> changed = set.menus;
    for (MenuXML::c_Menu& menu : changed)
        menu.set_Description(menu.get_Description() + L" (changed)");
    bool second = false;
    for (auto _ : state) {
        second = !second;
        const std::vector<MenuXML::c_Menu>& version = second ? changed : set.menus;
        for (int i = 0; i < kMenus; ++i)
            benchmark::DoNotOptimize(qvx::SaveXML(&version[static_cast<std::size_t>(i)], set.paths[static_cast<std::size_t>(i)]));
    }
    state.counters["menus/s"] = benchmark::Counter(static_cast<double>(state.iterations() * kMenus),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SaveMenuSet)->Unit(benchmark::kMillisecond);

// Baseline for the load: the same 50 files read with libxml2's pull reader, nothing kept.
std::size_t RawPullReadFile(const std::string& path)
{
    std::size_t seen = 0;
    xmlTextReaderPtr reader = xmlReaderForFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!reader)
        return 0;
    while (xmlTextReaderRead(reader) == 1) {
        seen += xmlTextReaderConstName(reader) != nullptr;
        seen += xmlTextReaderConstValue(reader) != nullptr;
    }
    xmlFreeTextReader(reader);
    return seen;
}

void BM_BaselineReadMenuSetFiles(benchmark::State& state)
{
    MenuSet set;
    for (auto _ : state) {
        for (const std::string& path : set.paths)
            benchmark::DoNotOptimize(RawPullReadFile(path));
    }
    state.counters["menus/s"] = benchmark::Counter(static_cast<double>(state.iterations() * kMenus),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BaselineReadMenuSetFiles)->Unit(benchmark::kMillisecond);

// Baseline for the save: the same bytes written to a new file with one write and renamed over each
// menu's file; what the save adds is its lock, its flushes to disk and the rendering of the record.
void BM_BaselineWriteAndRenameMenuSet(benchmark::State& state)
{
    MenuSet set;
    for (auto _ : state) {
        for (int i = 0; i < kMenus; ++i) {
            const std::string& path = set.paths[static_cast<std::size_t>(i)];
            const std::string& bytes = set.documents[static_cast<std::size_t>(i)];
            const std::string temporary = path + ".new";
            const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            const bool written = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
            if (fd >= 0)
                ::close(fd);
            if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
                state.SkipWithError("a menu could not be written");
                return;
            }
        }
    }
    state.counters["menus/s"] = benchmark::Counter(static_cast<double>(state.iterations() * kMenus),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BaselineWriteAndRenameMenuSet)->Unit(benchmark::kMillisecond);

// libxml2's pull reader alone: every node visited with its name and value, nothing kept.
std::size_t RawPullRead(const std::string& document)
{
    std::size_t seen = 0;
    xmlTextReaderPtr reader = xmlReaderForMemory(document.data(), static_cast<int>(document.size()), nullptr, nullptr,
                                                 XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    while (xmlTextReaderRead(reader) == 1) {
        seen += xmlTextReaderConstName(reader) != nullptr;
        seen += xmlTextReaderConstValue(reader) != nullptr;
        while (xmlTextReaderMoveToNextAttribute(reader) == 1)
            seen += xmlTextReaderConstValue(reader) != nullptr;
    }
    xmlFreeTextReader(reader);
    return seen;
}

std::size_t BindingRead(const std::string& document)
{
    MenuXML::c_Menu menu;
    lmx::c_xml_reader reader(document.data(), document.size());
    menu.unmarshal(reader);
    return menu.size_MenuItem();
}

// Both readers over the same 50 documents in one run; the counter "ratio" is binding / raw.
void BM_BindingAgainstRawReader(benchmark::State& state)
{
    MenuSet set;
    using Clock = std::chrono::steady_clock;
    Clock::duration raw{};
    Clock::duration binding{};
    for (auto _ : state) {
        const auto start = Clock::now();
        for (const std::string& document : set.documents)
            benchmark::DoNotOptimize(RawPullRead(document));
        const auto middle = Clock::now();
        for (const std::string& document : set.documents)
            benchmark::DoNotOptimize(BindingRead(document));
        const auto end = Clock::now();
        raw += middle - start;
        binding += end - middle;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["raw_us"] = std::chrono::duration<double, std::micro>(raw).count() / iterations;
    state.counters["binding_us"] = std::chrono::duration<double, std::micro>(binding).count() / iterations;
    state.counters["ratio"] = std::chrono::duration<double>(binding) / std::chrono::duration<double>(raw);
}
BENCHMARK(BM_BindingAgainstRawReader)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
