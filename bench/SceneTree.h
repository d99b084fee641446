// SPDX-License-Identifier: Apache-2.0
// The tree of the scene benchmarks, built the same way for both libraries: 1,000,000 nodes,
// breadth first with fan-out 8 (node i > 0 is a child of node (i - 1) / 8, and a node without
// children is a leaf), the root named "Root", inner nodes "Group", leaves "Mesh".
//
// Ours: default nodes, each leaf carrying a default mesh body. OpenSceneGraph's bare tree:
// osg::Group inner nodes and osg::Geode leaves without drawables. A drawable allocated beside
// every Geode would spread OpenSceneGraph's nodes over twice the memory and slow every walk of
// it, even one that never enters the drawables: the bare tree is the faster, fairer peer.
#pragma once

#include <cstdlib>
#include <vector>

#if defined(VELM_BENCH_WITH_OSG)
#include <osg/Geode>
#include <osg/Group>
#include <osg/ref_ptr>
#endif

#include "VELMVisualizationRep.h"

namespace scene_tree {
// Merges the heap's small free blocks, so that a tree built next is laid out the same way
// whichever library released its tree before.
//
// glibc keeps freed blocks of up to 128 bytes aside, unmerged with their free neighbours, until
// a request of a large block comes; a released tree leaves hundreds of thousands of them
// (OpenSceneGraph's parent lists, our child arrays), which cut the freed memory into pieces of a
// few hundred bytes, and the next tree gets its nodes from pieces scattered over the whole heap:
// several times slower to build, and slower to walk. Which pieces lie where depends on who
// released before, so ratios jumped from one run to the next. A process that does other work
// between scenes asks for large blocks (file buffers, coordinate arrays) all the time, so the
// merged heap is the usual one, and it is the same for both sides.
inline void SettleHeap() {
    // A request of 1 KB or more makes glibc merge the small free blocks first; volatile keeps
    // the compiler from dropping the pair.
    void* volatile large = std::malloc(std::size_t{64} << 10);
    std::free(large);
}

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
