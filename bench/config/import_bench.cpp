// Importing a menu set of 50 menus with hot keys into an empty working copy, from the sheet's
// import to the files written (the rows built beforehand, as the sheet has them). Beside it, in
// turns, the baseline: the same files read and written into the working copy as the import writes
// them (each a complete new file, flushed to disk with its folder), nothing else. Each starts from
// an empty working copy, emptied outside the timing.

#include "QvxMacUtils.h"
#include "bench_support/paired.h"
#include "config/ImportRows.h"
#include "menus/MenuFolders.h"
#include "testsupport/temp_environment.h"

#include <standin/core/replace_file.h>
#include <standin/files.h>
#include <standin/toolkit.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kMenus = 50;

void Write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

struct Offer {
    Offer()
    {
        const fs::path bundle = env.root() / "Trelvo orbimenu.bundle";
        fs::create_directories(bundle / "Contents" / "Resources" / "menus");
        qvx::SetBundle(PPx::CFString(bundle.string()).UseRef());
        offered = env.root() / "offer.menusets" / "Safari";
        std::string hotKeys = "<HotKeys TargetApp=\"Safari\">\n";
        for (int m = 0; m < kMenus; ++m) {
            const std::string name = "Menu" + std::to_string(m);
            std::string menu = "<Menu>\n\t<Name>" + name + "</Name>\n\t<Description>menu " + std::to_string(m)
                + "</Description>\n";
            for (int slot = 0; slot < 8; ++slot)
                menu += "\t<MenuItem>cmd" + std::to_string(slot) + "</MenuItem>\n";
            Write(offered / name, menu + "</Menu>\n");
            files.push_back(name);
            hotKeys += "\t<HotKey>\n\t\t<Menu>" + name + "</Menu>\n\t\t<Key>" + std::string(1, char('A' + m % 26))
                + "</Key>\n\t\t<Device>keyboard</Device>\n\t\t<Modifier>command+shift</Modifier>\n\t</HotKey>\n";
        }
        Write(offered / "~hotkeys", hotKeys + "</HotKeys>\n");
        files.push_back("~hotkeys");
        working = env.home() / "Library" / "Preferences" / "Trelvo orbimenu Preferences" / "Safari" / "~temp";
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
};

void ImportSetMerge(benchmark::State& state)
{
    Offer offer;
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
    const auto import = [&] {
        offer.EmptyWorkingCopy();
        const bench_support::Sample sample = bench_support::Timed([&] {
            try {
                UInt32 imported = 0;
                browser->ForEachItem(nullptr, false, kDataBrowserItemAnyState, &ImportSet::Import, &imported);
                return true;
            } catch (...) {
                return false;
            }
        }, "the import failed");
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
    state.counters["menus"] = kMenus;
    browser.reset();
    DisposeWindow(window);
}
BENCHMARK(ImportSetMerge)->Name("ImportSet")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

}
