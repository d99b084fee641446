// SPDX-License-Identifier: Apache-2.0
// A full walk of the scene queries: HasPmiVizButNoBRepViz through an exporter holding the
// benchmark tree (SceneTree.h), in which no node is named "PMI", so the PMI search reads every
// node. Beside it, one osg::NodeVisitor pass comparing every node's name with "PMI" over
// OpenSceneGraph's bare tree of the same shape. Each repetition builds its tree again on a
// settled heap (SceneTree.h), where OpenSceneGraph's tree lies most compactly and walks fastest.
// Compare the medians as a ratio; run with
//   --benchmark_repetitions=9 --benchmark_enable_random_interleaving
//   --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <vector>

#if defined(VELM_BENCH_WITH_OSG)
#include <osg/NodeVisitor>
#endif

#include "SceneTree.h"

namespace {
void BM_VELMHasPmiVizButNoBRepViz(benchmark::State& state) {
    std::vector<void*> parents;
    VELMDocument document;
    VELMDefaultVisualizationExporter exporter(document);
    scene_tree::SettleHeap();
    exporter.SetSceneRoot(scene_tree::BuildVELM(parents));
    for (auto _ : state) {
        bool pmiOnly = VELMVizUtils::HasPmiVizButNoBRepViz(&exporter);
        benchmark::DoNotOptimize(pmiOnly);
    }
    state.SetItemsProcessed(state.iterations() * scene_tree::kNodes);
}
BENCHMARK(BM_VELMHasPmiVizButNoBRepViz)->Unit(benchmark::kMillisecond);

#if defined(VELM_BENCH_WITH_OSG)
class PMIFinder : public osg::NodeVisitor {
public:
    PMIFinder() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
    void apply(osg::Node& node) override {
        found = found || node.getName() == "PMI";
        traverse(node);
    }
    bool found = false;
};

void BM_OSGNodeVisitor(benchmark::State& state) {
    std::vector<void*> parents;
    scene_tree::SettleHeap();
    osg::ref_ptr<osg::Group> root = scene_tree::BuildOSG(parents);
    for (auto _ : state) {
        PMIFinder finder;
        root->accept(finder);
        benchmark::DoNotOptimize(finder.found);
    }
    state.SetItemsProcessed(state.iterations() * scene_tree::kNodes);
}
BENCHMARK(BM_OSGNodeVisitor)->Unit(benchmark::kMillisecond);
#endif
} // namespace

BENCHMARK_MAIN();
