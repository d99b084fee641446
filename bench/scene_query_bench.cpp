// A full walk of the scene queries: HasPmiVizButNoBRepViz through an exporter holding a tree of
// 1,000,000 nodes (fan-out 8, inner nodes named "Group", leaves named "Mesh" carrying a small
// mesh body, no node named "PMI"), so the PMI search reads every node. Beside it, on a tree of
// the same shape, an osg::NodeVisitor comparing every node's name with "PMI" (osg::Group inner
// nodes, osg::Geode leaves with one osg::Geometry each). In OpenSceneGraph 3.6 a drawable is a
// node too, so the visitor also enters each Geode's Geometry; the second visitor stops at the
// Geode, reading exactly as many nodes as our walk. Compare the times as ratios.
#include <benchmark/benchmark.h>

#include <vector>

#if defined(VELM_BENCH_WITH_OSG)
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Group>
#include <osg/NodeVisitor>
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

VELMDefaultVisualizationSceneGraphNode* BuildVELMTree() {
    std::vector<VELMDefaultVisualizationSceneGraphNode*> nodes(kNodes, nullptr);
    nodes[0] = new VELMDefaultVisualizationSceneGraphNode;
    nodes[0]->SetName(VELMVisualizationSceneGraphNode::VELM_VIS_NODE_GROUP);
    for (int i = 1; i < kNodes; ++i) {
        auto* node = new VELMDefaultVisualizationSceneGraphNode;
        if (IsLeaf(i)) {
            node->SetName(VELMVisualizationSceneGraphNode::VELM_VIS_NODE_MESH);
            auto* body = new VELMDefaultVisualizationMeshBody;
            body->AddFace(new VELMDefaultVisualizationMesh);
            node->SetVisualizationMeshBody(body);
        } else {
            node->SetName(VELMVisualizationSceneGraphNode::VELM_VIS_NODE_GROUP);
        }
        nodes[i] = node;
        nodes[(i - 1) / kFanOut]->AddChild(node);
    }
    return nodes[0];
}

void BM_VELMHasPmiVizButNoBRepViz(benchmark::State& state) {
    VELMDocument document;
    VELMDefaultVisualizationExporter exporter(document);
    exporter.SetSceneRoot(BuildVELMTree());
    for (auto _ : state) {
        bool pmiOnly = VELMVizUtils::HasPmiVizButNoBRepViz(&exporter);
        benchmark::DoNotOptimize(pmiOnly);
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_VELMHasPmiVizButNoBRepViz)->Unit(benchmark::kMillisecond);

#if defined(VELM_BENCH_WITH_OSG)
osg::ref_ptr<osg::Group> BuildOSGTree() {
    std::vector<osg::Group*> groups((kNodes - 1) / kFanOut + 1, nullptr);
    osg::ref_ptr<osg::Group> root(new osg::Group);
    root->setName("Group");
    groups[0] = root.get();
    for (int i = 1; i < kNodes; ++i) {
        osg::Group* parent = groups[(i - 1) / kFanOut];
        if (IsLeaf(i)) {
            osg::ref_ptr<osg::Geode> leaf(new osg::Geode);
            leaf->setName("Mesh");
            leaf->addDrawable(new osg::Geometry);
            parent->addChild(leaf);
        } else {
            osg::ref_ptr<osg::Group> group(new osg::Group);
            group->setName("Group");
            groups[i] = group.get();
            parent->addChild(group);
        }
    }
    return root;
}

class PMIFinder : public osg::NodeVisitor {
public:
    explicit PMIFinder(bool enterDrawables)
        : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN), m_enterDrawables(enterDrawables) {}
    void apply(osg::Node& node) override {
        found = found || node.getName() == "PMI";
        traverse(node);
    }
    void apply(osg::Geode& geode) override {
        found = found || geode.getName() == "PMI";
        if (m_enterDrawables) {
            traverse(geode);
        }
    }
    bool found = false;

private:
    bool m_enterDrawables;
};

void OSGWalk(benchmark::State& state, bool enterDrawables) {
    osg::ref_ptr<osg::Group> root = BuildOSGTree();
    for (auto _ : state) {
        PMIFinder finder(enterDrawables);
        root->accept(finder);
        benchmark::DoNotOptimize(finder.found);
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}

void BM_OSGNodeVisitorEveryNode(benchmark::State& state) {
    OSGWalk(state, true);
}
BENCHMARK(BM_OSGNodeVisitorEveryNode)->Unit(benchmark::kMillisecond);

void BM_OSGNodeVisitorToTheGeodes(benchmark::State& state) {
    OSGWalk(state, false);
}
BENCHMARK(BM_OSGNodeVisitorToTheGeodes)->Unit(benchmark::kMillisecond);
#endif
} // namespace

BENCHMARK_MAIN();
