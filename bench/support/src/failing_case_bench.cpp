// A program whose one case reports an error: the shared main must fail it.

#include <benchmark/benchmark.h>

namespace {

void BM_ACaseThatFails(benchmark::State& state)
{
    for (auto _ : state)
        state.SkipWithError("the case failed");
}
BENCHMARK(BM_ACaseThatFails);

}
