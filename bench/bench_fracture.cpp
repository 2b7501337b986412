// Fracturing cost: one cube at the common debris amounts, and the whole ten-template set that a
// change of the debris amount rebuilds (five two-slot sets, then five single-slot sets).
#include <benchmark/benchmark.h>

#include "platform/fracture/VoronoiFracture.h"

namespace {

void BM_FractureCube(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    uint32_t seed = 0;
    for (auto _ : state) {
        auto fragments = demolab::FractureCube({count, seed++ % 1000u});
        benchmark::DoNotOptimize(fragments.data());
    }
    state.counters["fragments"] = static_cast<double>(count);
}
BENCHMARK(BM_FractureCube)->Arg(4)->Arg(8)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

void BM_TemplateSet(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    uint32_t seed = 0;
    for (auto _ : state) {
        for (int model = 0; model < 10; ++model) {
            auto fragments = demolab::FractureCube({count, seed++ % 1000u, model < 5});
            benchmark::DoNotOptimize(fragments.data());
        }
    }
}
BENCHMARK(BM_TemplateSet)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);

}  // namespace
