// SPDX-License-Identifier: Apache-2.0
// Building the benchmark tree (SceneTree.h: AddChild, SetName, SetVisualizationMeshBody) and
// releasing it through the root's handle, against OpenSceneGraph building and releasing its
// bare tree of the same shape. Both run in one process, on a heap that has served earlier work;
// compare the medians as a ratio, repetitions interleaved, or read the ratio that the paired
// benchmark measures within each iteration:
//   --benchmark_repetitions=9 --benchmark_enable_random_interleaving
//   --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "SceneTree.h"

namespace {
// One build of the benchmark tree and its release, for each library.
void BuildAndReleaseVELM(std::vector<void*>& parents) {
    VELMDefaultVisualizationSceneGraphNodeHandle root(scene_tree::BuildVELM(parents));
    int count = 0;
    root->GetChildCount(count);
    benchmark::DoNotOptimize(count);
    root = VELMDefaultVisualizationSceneGraphNodeHandle();
    benchmark::ClobberMemory();
}

#if defined(VELM_BENCH_WITH_OSG)
void BuildAndReleaseOSG(std::vector<void*>& parents) {
    osg::ref_ptr<osg::Group> root = scene_tree::BuildOSG(parents);
    unsigned int count = root->getNumChildren();
    benchmark::DoNotOptimize(count);
    root = nullptr;
    benchmark::ClobberMemory();
}
#endif

// Every build starts from the same kind of heap, whichever library released its tree last: its
// pages touched before, its free memory merged (scene_tree::SettleHeap).
void StartFromSettledHeap(benchmark::State& state) {
    state.PauseTiming();
    // The first build of a process also pays for faulting its pages in: done once, untimed.
    static const bool warmed = [] {
        std::vector<void*> parents;
        BuildAndReleaseVELM(parents);
#if defined(VELM_BENCH_WITH_OSG)
        BuildAndReleaseOSG(parents);
#endif
        return true;
    }();
    benchmark::DoNotOptimize(warmed);
    scene_tree::SettleHeap();
    state.ResumeTiming();
}

// Other work on the machine only ever slows a repetition down, and it comes in spells of a few
// seconds that slow both sides alike: beside the medians, the fastest repetition of each side
// gives a ratio that such a spell moves less.
double Fastest(const std::vector<double>& times) {
    return *std::min_element(times.begin(), times.end());
}

// One library's build and release, every iteration from a settled heap.
void TimeBuildAndRelease(benchmark::State& state, void (*work)(std::vector<void*>&)) {
    std::vector<void*> parents;
    for (auto _ : state) {
        StartFromSettledHeap(state);
        work(parents);
    }
    state.SetItemsProcessed(state.iterations() * scene_tree::kNodes);
}

void BM_VELMBuildAndRelease(benchmark::State& state) {
    TimeBuildAndRelease(state, BuildAndReleaseVELM);
}
BENCHMARK(BM_VELMBuildAndRelease)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);

#if defined(VELM_BENCH_WITH_OSG)
void BM_OSGBuildAndRelease(benchmark::State& state) {
    TimeBuildAndRelease(state, BuildAndReleaseOSG);
}
BENCHMARK(BM_OSGBuildAndRelease)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);

// Both libraries in turn in every iteration, each from a settled heap and timed on its own,
// the one to go first alternating. A spell of other work that slows one of a pair slows the
// other as well, so the counter "ratio" (our time over OpenSceneGraph's, summed over the
// repetition) stays put where the two separate medians jump.
void BM_VELMOverOSGBuildAndRelease(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    std::vector<void*> parents;
    Clock::duration ours{};
    Clock::duration theirs{};
    auto timed = [&](void (*work)(std::vector<void*>&), Clock::duration& total) {
        StartFromSettledHeap(state);
        const Clock::time_point start = Clock::now();
        work(parents);
        total += Clock::now() - start;
    };
    bool oursFirst = true;
    for (auto _ : state) {
        if (oursFirst) {
            timed(BuildAndReleaseVELM, ours);
            timed(BuildAndReleaseOSG, theirs);
        } else {
            timed(BuildAndReleaseOSG, theirs);
            timed(BuildAndReleaseVELM, ours);
        }
        oursFirst = !oursFirst;
    }
    state.counters["ratio"] =
        std::chrono::duration<double>(ours) / std::chrono::duration<double>(theirs);
}
BENCHMARK(BM_VELMOverOSGBuildAndRelease)->Unit(benchmark::kMillisecond);
#endif
} // namespace

BENCHMARK_MAIN();
