// Filling a list one row per call, as the configuration window does: the wrapper queues the rows
// and adds them in one call on the next pass of the loop. The baseline is that one call made
// straight to the same kind of wrapped control with the same IDs, so both pay the rows' added
// notifications and differ only by the batching.

#include "databrowser/DBxItem.h"
#include "standin/toolkit.h"

#include "bench_support/paired.h"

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

// In turns with the baseline: the rows added to a new wrapped control in one call.
void WrapperOneCallPerRow(benchmark::State& state)
{
    List list;
    std::vector<DataBrowserItemID> ids;
    for (Row& row : list.rows)
        ids.push_back(DBx::DataBrowser::IDOf(&row));
    // Fills a new control with `fill` timed; false when rows are missing afterwards.
    const auto timedFill = [&](auto fill) {
        ControlRef control = list.NewControl();
        auto browser = std::make_unique<DBx::DataBrowser>(control);
        const auto sample = bench_support::Timed([&] {
            fill(control, *browser);
            return true;
        }, "");
        const bool whole = standin::toolkit::BrowserItems(control, 0).size() == kRows;
        browser.reset();
        DisposeControl(control);
        return whole ? sample : bench_support::Sample { 0, "rows missing" };
    };
    const auto oneCallPerRow = [&] {
        return timedFill([&](ControlRef, DBx::DataBrowser& browser) {
            for (Row& row : list.rows) {
                DBx::DataBrowser::Item* one[] = { &row };
                browser.AddItems(1, one, nullptr, 0);
            }
            standin::events::RunOnePass();
        });
    };
    const auto oneControlCall = [&] {
        return timedFill([&](ControlRef control, DBx::DataBrowser&) {
            AddDataBrowserItems(control, 0, ids.size(), ids.data(), 0);
        });
    };
    bench_support::MeasurePaired(state, oneCallPerRow, oneControlCall);
    state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(WrapperOneCallPerRow)->Unit(benchmark::kMicrosecond)->UseManualTime();

}
