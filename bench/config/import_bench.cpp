// Importing offered menu sets into an empty working copy, from the sheet's import to the files
// written (the rows built beforehand, as the sheet has them): sets of 100, 1,000 and 10,000 small
// menus with hot keys, and a fan-out of 26 files, 1 MB in all, whose submenus are named over and
// over (the top names eight menus; each menu of three levels of eight names all eight of the next;
// each menu of the last names a 1 MB "Big" eight times). Beside each, in turns, the baseline: the
// offered files read and written into the working copy as the import writes them (each a complete
// new file, flushed to disk with its folder), nothing else. Each starts from an empty working copy,
// emptied outside the timing. Counters: the offer's bytes, the bytes the import wrote (write calls,
// from /proc/self/io) and the microseconds per offered file, which stay level as the offer grows.

#include "QvxMacUtils.h"
#include "bench_support/paired.h"
#include "config/ImportRows.h"
#include "menus/MenuFolders.h"
#include "testsupport/temp_environment.h"

#include <standin/core/replace_file.h>
#include <standin/files.h>
#include <standin/toolkit.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

void Write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string MenuText(const std::string& name, const std::string& description, const std::vector<std::string>& submenus)
{
    std::string menu = "<Menu>\n\t<Name>" + name + "</Name>\n\t<Description>" + description + "</Description>\n";
    for (std::size_t slot = 0; slot < 8; ++slot)
        menu += slot < submenus.size() ? "\t<MenuItem SubmenuID=\"" + submenus[slot] + "\">open</MenuItem>\n"
                                       : "\t<MenuItem>cmd" + std::to_string(slot) + "</MenuItem>\n";
    return menu + "</Menu>\n";
}

// What this process has handed to write calls so far; 0 when the kernel does not say.
std::uint64_t BytesWritten()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
        if (key == "wchar:")
            return value;
    return 0;
}

enum class Shape { kSmallMenus, kFanOut };

struct Offer {
    Offer(Shape shape, int menus)
    {
        const fs::path bundle = env.root() / "Trelvo orbimenu.bundle";
        fs::create_directories(bundle / "Contents" / "Resources" / "menus");
        qvx::SetBundle(PPx::CFString(bundle.string()).UseRef());
        offered = env.root() / "offer.menusets" / "Safari";
        working = env.home() / "Library" / "Preferences" / "Trelvo orbimenu Preferences" / "Safari" / "~temp";
        if (shape == Shape::kSmallMenus)
            SmallMenus(menus);
        else
            FanOut();
        for (const std::string& name : files)
            bytes += fs::file_size(offered / name);
    }
    void Add(const std::string& name, const std::string& text)
    {
        Write(offered / name, text);
        files.push_back(name);
    }
    void SmallMenus(int menus)
    {
        std::string hotKeys = "<HotKeys TargetApp=\"Safari\">\n";
        for (int m = 0; m < menus; ++m) {
            const std::string name = "Menu" + std::to_string(m);
            Add(name, MenuText(name, "menu " + std::to_string(m), {}));
            hotKeys += "\t<HotKey>\n\t\t<Menu>" + name + "</Menu>\n\t\t<Key>" + std::string(1, char('A' + m % 26))
                + "</Key>\n\t\t<Device>keyboard</Device>\n\t\t<Modifier>command+shift</Modifier>\n\t</HotKey>\n";
        }
        Add("~hotkeys", hotKeys + "</HotKeys>\n");
    }
    void FanOut()
    {
        constexpr int kLevels = 3;
        const auto name = [](int level, int n) { return "L" + std::to_string(level) + "-" + std::to_string(n); };
        const auto level = [&](int number) {
            std::vector<std::string> names;
            for (int n = 0; n < 8; ++n)
                names.push_back(number > kLevels ? "Big" : name(number, n));
            return names;
        };
        Add("A", MenuText("A", "top", level(1)));
        for (int number = 1; number <= kLevels; ++number)
            for (int n = 0; n < 8; ++n)
                Add(name(number, n), MenuText(name(number, n), "level " + std::to_string(number), level(number + 1)));
        const std::size_t rest = 1024 * 1024 - (files.size() + 1) * 400;
        Add("Big", MenuText("Big", std::string(rest, 'b'), {}));
    }
    void EmptyWorkingCopy()
    {
        fs::remove_all(working);
        fs::create_directories(working);
    }
    bool WorkingCopyFilled() const
    {
        std::size_t count = 0;
        for (const auto& entry : fs::directory_iterator(working))
            count += entry.is_regular_file() ? 1 : 0;
        return count == files.size();
    }

    trelvo::test::TempEnvironment env;
    fs::path offered;
    fs::path working;
    std::vector<std::string> files;
    std::uintmax_t bytes = 0;
};

void ImportOffer(benchmark::State& state, Shape shape)
{
    Offer offer(shape, int(state.range(0)));
    offer.EmptyWorkingCopy();
    const Rect bounds { 0, 0, 400, 600 };
    WindowRef window = nullptr;
    CreateNewWindow(kDocumentWindowClass, kWindowCompositingAttribute, &bounds, &window);
    ControlRef root = nullptr;
    GetRootControl(window, &root);
    auto browser = std::make_unique<DBx::DataBrowser>(root, Rect { 0, 0, 400, 600 }, kDataBrowserListView, true, true);
    for (DataBrowserPropertyID column : { kImportNameColumn, kImportDescriptionColumn, kImportHotKeyColumn, kImportCheckColumn }) {
        DataBrowserListViewColumnDesc desc {};
        desc.propertyDesc = { column, kDataBrowserCustomType, 0 };
        AddDataBrowserListViewColumn(browser->GetControl(), &desc, kDataBrowserListViewAppendColumn);
    }
    FSRef ref {};
    standin::files::MakeRef(offer.offered.string(), ref);
    PPx::AutoRetained<ImportSet> set(new ImportSet(&ref, nullptr, *browser));
    DBx::DataBrowser::Item* row[] = { set.Get() };
    browser->AddItems(1, row, nullptr, kDataBrowserItemNoProperty);
    browser->Open(set.Get(), true);
    set->Update(*browser);
    // The fan-out's top alone is checked: all the rest comes as its submenus.
    if (shape == Shape::kFanOut) {
        set->SetProperty(ImportItem::CheckTag(), *browser, 0);
        for (const auto& menu : set->Menus())
            if (standin::cf::ToUtf8(menu->Name().Get()) == "A")
                menu->SetProperty(ImportItem::CheckTag(), *browser, 1);
    }
    std::vector<double> written;
    const auto import = [&] {
        offer.EmptyWorkingCopy();
        const std::uint64_t before = BytesWritten();
        const bench_support::Sample sample = bench_support::Timed([&] {
            try {
                UInt32 imported = 0;
                browser->ForEachItem(nullptr, false, kDataBrowserItemAnyState, &ImportSet::Import, &imported);
                return true;
            } catch (...) {
                return false;
            }
        }, "the import failed");
        written.push_back(double(BytesWritten() - before));
        return sample.error || offer.WorkingCopyFilled() ? sample : bench_support::Sample { 0, "the import left files out" };
    };
    const auto copy = [&] {
        offer.EmptyWorkingCopy();
        const bench_support::Sample sample = bench_support::Timed([&] {
            try {
                for (const std::string& name : offer.files) {
                    std::ifstream in(offer.offered / name, std::ios::binary);
                    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                    if (!in || !standin::ReplaceFileContent((offer.working / name).string(), bytes))
                        return false;
                }
                return true;
            } catch (...) {
                return false;
            }
        }, "a file could not be written");
        return sample.error || offer.WorkingCopyFilled() ? sample : bench_support::Sample { 0, "the writes left files out" };
    };
    bench_support::MeasurePaired(state, import, copy);
    state.counters["files"] = double(offer.files.size());
    state.counters["offer_bytes"] = double(offer.bytes);
    state.counters["written_bytes"] = trelvo::test::Median(written);
    state.counters["us_per_file"] = state.counters["median_us"] / double(offer.files.size());
    browser.reset();
    DisposeWindow(window);
}
BENCHMARK_CAPTURE(ImportOffer, SmallMenus, Shape::kSmallMenus)
    ->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(ImportOffer, FanOut, Shape::kFanOut)
    ->Arg(26)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}
