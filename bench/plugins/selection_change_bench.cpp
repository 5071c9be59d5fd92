// A live change of "Geom: X" through the dynamic session (the selection computation, the host's
// suites, utilities and command processor) on 1 and on 50 selected items, against the model's
// bare move command of 1 item. Each step moves the items by one point and back, so they stay
// inside their spread.

#include "IDDynamicsManager.h"
#include "IDDocHelper.h"
#include "selection_test_friend.h"

#include "standin/pagelayout/layout.h"
#include "standin/pagelayout/model.h"
#include "testsupport/temp_environment.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace standin::pagelayout;

// The logs of the model grow with every command: the document is made afresh this often.
constexpr int kRebuildEvery = 4096;

struct Document {
    explicit Document(int count)
    {
        Model::Reset();
        IDComputeSelectionUtilsTestFriend::Clear();
        doc = Model::NewDocument();
        const UID spread = Layout::AddSpread(doc, { 0, 0, 2000, 2000 }, {});
        for (int i = 0; i < count; ++i) {
            ItemSpec spec;
            spec.translation = { 100.0 + 30 * (i % 10), 100.0 + 30 * (i / 10) };
            spec.path = { 0, 0, 20, 20 };
            items.push_back(Layout::AddItem(doc, spread, spec));
        }
        Layout::SelectItems(doc, 1, items);
        InterfacePtr<ILayoutControlData> front(Utils<ILayoutUIUtils>()->QueryFrontLayoutData());
        UIDList list(front->GetDataBase());
        for (UID uid : items)
            list.Append(uid);
        IDComputeSelectionUtilsTestFriend::SetWindowItems(qvx::IDDocHelper().frontWindowId(), list);
    }
    int32 doc = 0;
    std::vector<UID> items;
};

void BM_DoChangeGeomX(benchmark::State& state)
{
    trelvo::test::TempEnvironment env;
    const int count = int(state.range(0));
    auto document = std::make_unique<Document>(count);
    auto& dynamics = qvx::IDDynamicsManager::instance();
    dynamics.beginDynamicSession(kCorvantIDGeometryTool, kCorvantIDGeometryXPos, false);
    const double start = qvx::IDComputeSelectionUtils::instance().getCurrValueForGeomAttr(kCorvantIDGeometryXPos);
    int step = 0;
    for (auto _ : state) {
        const bool out = step % 2 == 0;
        double result = 0;
        if (dynamics.doChange(out ? kInc : kDec, out ? start + 1 : start, &result) != 0)
            state.SkipWithError("change refused");
        if (++step % kRebuildEvery == 0) {
            state.PauseTiming();
            document = std::make_unique<Document>(count);
            dynamics.beginDynamicSession(kCorvantIDGeometryTool, kCorvantIDGeometryXPos, false);
            state.ResumeTiming();
        }
    }
    document.reset();
    Model::Reset();
}
BENCHMARK(BM_DoChangeGeomX)->Arg(1)->Arg(50);

void BM_BareMoveCommand(benchmark::State& state)
{
    trelvo::test::TempEnvironment env;
    auto document = std::make_unique<Document>(1);
    int step = 0;
    for (auto _ : state) {
        const PMReal dx = step % 2 == 0 ? 1 : -1;
        if (Layout::Move(document->doc, document->items, { dx, 0 }) != kSuccess)
            state.SkipWithError("move refused");
        if (++step % kRebuildEvery == 0) {
            state.PauseTiming();
            document = std::make_unique<Document>(1);
            state.ResumeTiming();
        }
    }
    document.reset();
    Model::Reset();
}
BENCHMARK(BM_BareMoveCommand);

}
