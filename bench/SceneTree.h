// The tree of the scene benchmarks, built the same way for both libraries: 1,000,000 nodes,
// breadth first with fan-out 8 (node i > 0 is a child of node (i - 1) / 8, and a node without
// children is a leaf), the root named "Root", inner nodes "Group", leaves "Mesh".
//
// Ours: default nodes, each leaf carrying a default mesh body. OpenSceneGraph's bare tree:
// osg::Group inner nodes and osg::Geode leaves without drawables. A drawable allocated beside
// every Geode would spread OpenSceneGraph's nodes over twice the memory and slow every walk of
// it, even one that never enters the drawables: the bare tree is the faster, fairer peer.
#pragma once

#include <vector>

#if defined(VELM_BENCH_WITH_OSG)
#include <osg/Geode>
#include <osg/Group>
#include <osg/ref_ptr>
#endif

#include "VELMVisualizationRep.h"

namespace scene_tree {
constexpr int kNodes = 1000000;
constexpr int kFanOut = 8;

constexpr bool IsLeaf(int i) {
    return static_cast<long long>(i) * kFanOut + 1 >= kNodes;
}

// Builds the tree through the public setters; parents holds the inner nodes while it grows.
inline VELMDefaultVisualizationSceneGraphNode* BuildVELM(std::vector<void*>& parents) {
    parents.assign((kNodes - 1) / kFanOut + 1, nullptr);
    auto* root = new VELMDefaultVisualizationSceneGraphNode;
    root->SetName("Root");
    parents[0] = root;
    const VELMString group("Group");
    const VELMString mesh("Mesh");
    for (int i = 1; i < kNodes; ++i) {
        auto* node = new VELMDefaultVisualizationSceneGraphNode;
        if (IsLeaf(i)) {
            node->SetName(mesh);
            node->SetVisualizationMeshBody(new VELMDefaultVisualizationMeshBody);
        } else {
            node->SetName(group);
            parents[static_cast<std::size_t>(i)] = node;
        }
        static_cast<VELMDefaultVisualizationSceneGraphNode*>(
            parents[static_cast<std::size_t>((i - 1) / kFanOut)])
            ->AddChild(node);
    }
    return root;
}

#if defined(VELM_BENCH_WITH_OSG)
inline osg::ref_ptr<osg::Group> BuildOSG(std::vector<void*>& parents) {
    parents.assign((kNodes - 1) / kFanOut + 1, nullptr);
    osg::ref_ptr<osg::Group> root(new osg::Group);
    root->setName("Root");
    parents[0] = root.get();
    for (int i = 1; i < kNodes; ++i) {
        auto* parent =
            static_cast<osg::Group*>(parents[static_cast<std::size_t>((i - 1) / kFanOut)]);
        if (IsLeaf(i)) {
            osg::ref_ptr<osg::Geode> leaf(new osg::Geode);
            leaf->setName("Mesh");
            parent->addChild(leaf);
        } else {
            osg::ref_ptr<osg::Group> group(new osg::Group);
            group->setName("Group");
            parents[static_cast<std::size_t>(i)] = group.get();
            parent->addChild(group);
        }
    }
    return root;
}
#endif
} // namespace scene_tree
