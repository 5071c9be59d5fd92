// A live change of "Geom: X" through the dynamic session (the selection computation, the host's
// suites, utilities and command processor) on 1 and on 50 selected items, against the model's
// bare move command of 1 item, the two in turns. The page model is the host's one global model:
// each case resets it and makes its own two documents, the selection's in front and the bare
// move's behind it. Each step moves the items by one point and back, so they stay inside their
// spread.

#include "IDDynamicsManager.h"
#include "IDDocHelper.h"
#include "selection_test_friend.h"

#include "bench_support/paired.h"
#include "standin/pagelayout/layout.h"
#include "standin/pagelayout/model.h"
#include "testsupport/temp_environment.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace standin::pagelayout;

// The logs of the model grow with every command: the documents are made afresh this often.
constexpr int kRebuildEvery = 1024;

std::vector<UID> AddItems(int32 doc, int count)
{
    const UID spread = Layout::AddSpread(doc, { 0, 0, 2000, 2000 }, {});
    std::vector<UID> items;
    for (int i = 0; i < count; ++i) {
        ItemSpec spec;
        spec.translation = { 100.0 + 30 * (i % 10), 100.0 + 30 * (i / 10) };
        spec.path = { 0, 0, 20, 20 };
        items.push_back(Layout::AddItem(doc, spread, spec));
    }
    return items;
}

// A model of its own: the bare move's document of one item, and in front of it the document of
// `count` selected items in a dynamic session on "Geom: X".
struct Documents {
    explicit Documents(int count)
    {
        Model::Reset();
        IDComputeSelectionUtilsTestFriend::Clear();
        bareDoc = Model::NewDocument();
        bareItems = AddItems(bareDoc, 1);
        doc = Model::NewDocument();
        items = AddItems(doc, count);
        Model::BringToFront(doc);
        Layout::SelectItems(doc, 1, items);
        InterfacePtr<ILayoutControlData> front(Utils<ILayoutUIUtils>()->QueryFrontLayoutData());
        UIDList list(front->GetDataBase());
        for (UID uid : items)
            list.Append(uid);
        IDComputeSelectionUtilsTestFriend::SetWindowItems(qvx::IDDocHelper().frontWindowId(), list);
        qvx::IDDynamicsManager::instance().beginDynamicSession(kCorvantIDGeometryTool, kCorvantIDGeometryXPos, false);
        start = qvx::IDComputeSelectionUtils::instance().getCurrValueForGeomAttr(kCorvantIDGeometryXPos);
    }
    ~Documents() { Model::Reset(); }
    Documents(const Documents&) = delete;
    Documents& operator=(const Documents&) = delete;

    int32 bareDoc = 0;
    std::vector<UID> bareItems;
    int32 doc = 0;
    std::vector<UID> items;
    double start = 0;
};

void BM_DoChangeGeomX(benchmark::State& state)
{
    trelvo::test::TempEnvironment env;
    const int count = int(state.range(0));
    auto documents = std::make_unique<Documents>(count);
    auto& dynamics = qvx::IDDynamicsManager::instance();
    int changes = 0;
    int moves = 0;
    const auto change = [&] {
        if (changes > 0 && changes % (2 * kRebuildEvery) == 0) {
            // The old model goes before the new one is made: each resets the one global model.
            documents.reset();
            documents = std::make_unique<Documents>(count);
        }
        const bool out = changes++ % 2 == 0;
        return bench_support::TimedCpu([&] {
            double result = 0;
            return dynamics.doChange(out ? kInc : kDec, out ? documents->start + 1 : documents->start, &result) == 0;
        }, "change refused");
    };
    const auto move = [&] {
        const PMReal dx = moves++ % 2 == 0 ? 1 : -1;
        return bench_support::TimedCpu([&] {
            return Layout::Move(documents->bareDoc, documents->bareItems, { dx, 0 }) == kSuccess;
        }, "move refused");
    };
    bench_support::MeasurePaired(state, change, move);
    documents.reset();
}
BENCHMARK(BM_DoChangeGeomX)->Arg(1)->Arg(50)->Unit(benchmark::kMicrosecond)->UseManualTime();

}
