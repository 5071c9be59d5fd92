// Filling a list one row per call, as the configuration window does: the wrapper queues the rows
// and adds them in one call on the next pass of the loop. The baseline is that one call made
// straight to the same kind of wrapped control with the same IDs, so both pay the rows' added
// notifications and differ only by the batching.

#include "databrowser/DBxItem.h"
#include "standin/toolkit.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kRows = 1000;

// Held by the benchmark, so the lists never delete them.
struct Row : DBx::DataBrowser::Item {
    Row() { static_cast<const DBx::RetainedObject&>(*this).take_hold(); }
};

struct List {
    List()
    {
        const Rect bounds { 0, 0, 400, 400 };
        CreateNewWindow(kDocumentWindowClass, kWindowCompositingAttribute, &bounds, &window);
        GetRootControl(window, &root);
        rows.resize(kRows);
    }
    ~List() { DisposeWindow(window); }

    ControlRef NewControl() { return DBx::DataBrowser::Create(root, Rect { 0, 0, 300, 300 }, kDataBrowserListView, true, true); }

    WindowRef window = nullptr;
    ControlRef root = nullptr;
    std::vector<Row> rows;
};

void WrapperOneCallPerRow(benchmark::State& state)
{
    List list;
    for (auto _ : state) {
        state.PauseTiming();
        ControlRef control = list.NewControl();
        auto browser = std::make_unique<DBx::DataBrowser>(control);
        state.ResumeTiming();
        for (Row& row : list.rows) {
            DBx::DataBrowser::Item* one[] = { &row };
            browser->AddItems(1, one, nullptr, 0);
        }
        standin::events::RunOnePass();
        state.PauseTiming();
        if (standin::toolkit::BrowserItems(control, 0).size() != kRows)
            state.SkipWithError("rows missing");
        browser.reset();
        DisposeControl(control);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BaselineOneControlCall(benchmark::State& state)
{
    List list;
    std::vector<DataBrowserItemID> ids;
    for (Row& row : list.rows)
        ids.push_back(DBx::DataBrowser::IDOf(&row));
    for (auto _ : state) {
        state.PauseTiming();
        ControlRef control = list.NewControl();
        auto browser = std::make_unique<DBx::DataBrowser>(control);
        state.ResumeTiming();
        AddDataBrowserItems(control, 0, ids.size(), ids.data(), 0);
        state.PauseTiming();
        if (standin::toolkit::BrowserItems(control, 0).size() != kRows)
            state.SkipWithError("rows missing");
        browser.reset();
        DisposeControl(control);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(WrapperOneCallPerRow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BaselineOneControlCall)->Unit(benchmark::kMicrosecond);

}

BENCHMARK_MAIN();
