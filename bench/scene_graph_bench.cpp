// Building the benchmark tree (SceneTree.h: AddChild, SetName, SetVisualizationMeshBody) and
// releasing it through the root's handle, against OpenSceneGraph building and releasing its
// bare tree of the same shape. Both run in one process, so each build inherits the heap the
// other's release left, as in a translator that has done other work before; compare the
// medians as a ratio, repetitions interleaved:
//   --benchmark_repetitions=9 --benchmark_enable_random_interleaving
//   --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <vector>

#include "SceneTree.h"

namespace {
void BM_VELMBuildAndRelease(benchmark::State& state) {
    std::vector<void*> parents;
    for (auto _ : state) {
        VELMDefaultVisualizationSceneGraphNodeHandle root(scene_tree::BuildVELM(parents));
        int count = 0;
        root->GetChildCount(count);
        benchmark::DoNotOptimize(count);
        root = VELMDefaultVisualizationSceneGraphNodeHandle();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * scene_tree::kNodes);
}
BENCHMARK(BM_VELMBuildAndRelease)->Unit(benchmark::kMillisecond);

#if defined(VELM_BENCH_WITH_OSG)
void BM_OSGBuildAndRelease(benchmark::State& state) {
    std::vector<void*> parents;
    for (auto _ : state) {
        osg::ref_ptr<osg::Group> root = scene_tree::BuildOSG(parents);
        unsigned int count = root->getNumChildren();
        benchmark::DoNotOptimize(count);
        root = nullptr;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * scene_tree::kNodes);
}
BENCHMARK(BM_OSGBuildAndRelease)->Unit(benchmark::kMillisecond);
#endif
} // namespace

BENCHMARK_MAIN();
