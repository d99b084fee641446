// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <functional>

#include "FailingAllocator.h"
#include "VELMVisualizationRep.h"

namespace {
long AllocationsOf(const std::function<void()>& work) {
    failing_allocator::Begin(0);
    work();
    return failing_allocator::End();
}

// A scene of a million nodes is mostly leaves: a node, its body and the body's mesh. Each must
// cost the allocation of the object itself (and the mesh its point set), not one more for every
// list it starts with: those hold their first element without a heap block.
TEST(AllocationCount, EachSceneObjectIsOneBlockUntilItsListsGrow) {
    struct Case {
        const char* what;
        std::function<void()> work;
        long allocations;
    };
    const VELMString longName("a name too long for the string's inner buffer");
    const VELMString noLongerName("another name, of no greater length than that");
    const Case cases[] = {
        {"array with its first element",
         [] {
             VELMDynamicArray<int> ints;
             ints.Add(1);
         },
         0},
        {"node",
         [] {
             VELMDefaultVisualizationSceneGraphNodeHandle n(
                 new VELMDefaultVisualizationSceneGraphNode);
         },
         1},
        {"mesh body",
         [] { VELMDefaultVisualizationMeshBodyHandle b(new VELMDefaultVisualizationMeshBody); }, 1},
        {"mesh and its point set",
         [] { VELMDefaultVisualizationMeshHandle m(new VELMDefaultVisualizationMesh); }, 2},
        {"leaf with a one-mesh body",
         [] {
             VELMDefaultVisualizationSceneGraphNodeHandle node(
                 new VELMDefaultVisualizationSceneGraphNode);
             auto* body = new VELMDefaultVisualizationMeshBody;
             body->AddFace(new VELMDefaultVisualizationMesh);
             node->SetVisualizationMeshBody(body);
         },
         4},
        {"group of eight children: the child list grows out of its inner element into room "
         "for four, then eight",
         [] {
             VELMDefaultVisualizationSceneGraphNodeHandle group(
                 new VELMDefaultVisualizationSceneGraphNode);
             for (int i = 0; i < 8; ++i) {
                 group->AddChild(new VELMDefaultVisualizationSceneGraphNode);
             }
         },
         // the nodes, the child list's two blocks, the list of references the release owes
         1 + 8 + 2 + 1},
        {"renamed node: a name that fits the room of the last is copied into it",
         [&] {
             VELMDefaultVisualizationSceneGraphNodeHandle node(
                 new VELMDefaultVisualizationSceneGraphNode);
             node->SetName(longName);
             node->SetName(noLongerName);
         },
         2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AllocationsOf(c.work), c.allocations) << c.what;
    }
}
} // namespace
