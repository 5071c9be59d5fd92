// Loading and saving a menu set of 50 menus, and what the record binding costs on top of
// libxml2's own pull reader over the same bytes; each in turns with its baseline.

#include "bench_support/paired.h"

#include <benchmark/benchmark.h>
#include <libxml/xmlreader.h>

#include <fcntl.h>
#include <unistd.h>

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

void BM_LoadMenuSet(benchmark::State& state)
{
    MenuSet set;
    const auto load = [&] {
        return bench_support::TimedCpu([&] {
            for (const std::string& path : set.paths) {
                std::unique_ptr<MenuXML::c_Menu> menu(qvx::LoadXML<MenuXML::c_Menu>(path));
                if (!menu)
                    return false;
                benchmark::DoNotOptimize(menu->size_MenuItem());
            }
            return true;
        }, "a menu did not load");
    };
    const auto read = [&] {
        return bench_support::TimedCpu([&] {
            for (const std::string& path : set.paths)
                if (RawPullReadFile(path) == 0)
                    return false;
            return true;
        }, "a file did not read");
    };
    bench_support::MeasurePaired(state, load, read);
}
BENCHMARK(BM_LoadMenuSet)->Unit(benchmark::kMillisecond)->UseManualTime();

// Baseline for the save: the same bytes written to a new file, flushed, renamed over the menu's file
// and the folder flushed, as the save does; what the save adds is its lock, its checks and the
// rendering of the record.
bool WriteFlushAndRename(const std::string& path, const std::string& bytes)
{
    const std::string temporary = path + ".new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ok = ok && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
    const int folder = ::open(fs::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ok = ok && folder >= 0 && ::fsync(folder) == 0;
    if (folder >= 0)
        ::close(folder);
    return ok;
}

// Each save writes the other of two versions of a menu (a save of the bytes a file already holds
// does not write); the baseline writes the same versions' bytes to files of its own. The two go in
// turns file by file: a flush to disk costs what the disk's other writers leave it, which swings far
// more between rounds than between one file and the next.
void BM_SaveMenuSet(benchmark::State& state)
{
    MenuSet set;
    std::vector<MenuXML::c_Menu> changed = set.menus;
    std::vector<std::string> changedDocuments;
    for (MenuXML::c_Menu& menu : changed) {
        menu.set_Description(menu.get_Description() + L" (changed)");
        std::ostringstream text;
        lmx::c_xml_writer writer(text, "\t", "\n");
        menu.marshal(writer, "Menu");
        changedDocuments.push_back(text.str());
    }
    const fs::path baselineFolder = set.env.root() / "Baseline";
    fs::create_directories(baselineFolder);
    std::vector<std::string> baselinePaths;
    for (std::size_t i = 0; i < set.paths.size(); ++i)
        baselinePaths.push_back((baselineFolder / ("Menu " + std::to_string(i))).string());
    std::vector<bool> second(set.paths.size(), false);
    std::vector<bool> baselineSecond(set.paths.size(), false);
    const auto save = [&](std::size_t i) {
        second[i] = !second[i];
        const MenuXML::c_Menu& version = second[i] ? changed[i] : set.menus[i];
        return bench_support::Timed([&] { return qvx::SaveXML(&version, set.paths[i]); }, "a menu could not be saved");
    };
    const auto write = [&](std::size_t i) {
        baselineSecond[i] = !baselineSecond[i];
        const std::string& version = baselineSecond[i] ? changedDocuments[i] : set.documents[i];
        return bench_support::Timed([&] { return WriteFlushAndRename(baselinePaths[i], version); },
            "a menu could not be written");
    };
    bench_support::MeasurePairedInParts(state, set.paths.size(), save, write);
}
BENCHMARK(BM_SaveMenuSet)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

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

// The record binding against libxml2's pull reader over the same 50 documents in memory.
void BM_BindingAgainstRawReader(benchmark::State& state)
{
    MenuSet set;
    const auto over = [&](auto read) {
        return bench_support::TimedCpu([&] {
            for (const std::string& document : set.documents)
                benchmark::DoNotOptimize(read(document));
            return true;
        }, "");
    };
    bench_support::MeasurePaired(state, [&] { return over(BindingRead); }, [&] { return over(RawPullRead); });
}
BENCHMARK(BM_BindingAgainstRawReader)->Unit(benchmark::kMillisecond)->UseManualTime();

}
