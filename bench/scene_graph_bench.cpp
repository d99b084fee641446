// Building and releasing a scene graph of 1,000,000 nodes (fan-out 8, every leaf carrying a
// small mesh body) against OpenSceneGraph building and releasing a tree of the same shape
// (osg::Group inner nodes, osg::Geode leaves with one osg::Geometry each). Compare the two
// times as a ratio.
//
// Both run on the process heap, and a run leaves it in a state the next one inherits: the first
// build of a process pays for faulting in fresh pages, a later one reuses (and is slowed by the
// scattering of) what the previous release freed, whichever library freed it. Compare medians
// of each library measured in processes of its own, a few processes each:
//   velm_scene_graph_bench --benchmark_filter=VELM --benchmark_repetitions=4
//       --benchmark_min_warmup_time=1 --benchmark_report_aggregates_only=true
// and the same with --benchmark_filter=OSG.
#include <benchmark/benchmark.h>

#include <vector>

#if defined(VELM_BENCH_WITH_OSG)
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Group>
#include <osg/ref_ptr>
#endif

#include "VELMVisualizationRep.h"

namespace {
constexpr int kNodes = 1000000;
constexpr int kFanOut = 8;

// Nodes are numbered breadth first: node i > 0 is a child of node (i - 1) / kFanOut, and a node
// without children is a leaf.
constexpr bool IsLeaf(int i) {
    return static_cast<long long>(i) * kFanOut + 1 >= kNodes;
}

// inner nodes of the tree, held while the tree is built
std::vector<void*>& Parents() {
    static std::vector<void*> parents((kNodes - 1) / kFanOut + 1, nullptr);
    return parents;
}

void BM_VELMBuildAndRelease(benchmark::State& state) {
    std::vector<void*>& parents = Parents();
    for (auto _ : state) {
        VELMDefaultVisualizationSceneGraphNodeHandle root(
            new VELMDefaultVisualizationSceneGraphNode);
        parents[0] = static_cast<VELMDefaultVisualizationSceneGraphNode*>(root);
        for (int i = 1; i < kNodes; ++i) {
            auto* node = new VELMDefaultVisualizationSceneGraphNode;
            if (IsLeaf(i)) {
                auto* body = new VELMDefaultVisualizationMeshBody;
                body->AddFace(new VELMDefaultVisualizationMesh);
                node->SetVisualizationMeshBody(body);
            } else {
                parents[i] = node;
            }
            static_cast<VELMDefaultVisualizationSceneGraphNode*>(parents[(i - 1) / kFanOut])
                ->AddChild(node);
        }
        int count = 0;
        root->GetChildCount(count);
        benchmark::DoNotOptimize(count);
        root = VELMDefaultVisualizationSceneGraphNodeHandle();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_VELMBuildAndRelease)->Unit(benchmark::kMillisecond);

#if defined(VELM_BENCH_WITH_OSG)
void BM_OSGBuildAndRelease(benchmark::State& state) {
    std::vector<void*>& parents = Parents();
    for (auto _ : state) {
        osg::ref_ptr<osg::Group> root(new osg::Group);
        parents[0] = root.get();
        for (int i = 1; i < kNodes; ++i) {
            if (IsLeaf(i)) {
                osg::ref_ptr<osg::Geode> leaf(new osg::Geode);
                leaf->addDrawable(new osg::Geometry);
                static_cast<osg::Group*>(parents[(i - 1) / kFanOut])->addChild(leaf);
            } else {
                osg::ref_ptr<osg::Group> group(new osg::Group);
                parents[i] = group.get();
                static_cast<osg::Group*>(parents[(i - 1) / kFanOut])->addChild(group);
            }
        }
        unsigned int count = root->getNumChildren();
        benchmark::DoNotOptimize(count);
        root = nullptr;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_OSGBuildAndRelease)->Unit(benchmark::kMillisecond);
#endif
} // namespace

BENCHMARK_MAIN();
