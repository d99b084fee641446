// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "FailingAllocator.h"
#include "VELMVisualizationRep.h"

namespace {
// This program runs twice: once with every object allocated on its own (VELM_FORCE_NEW, so
// that every object is a point of failure), once with slabs, where only these tests are about
// the slabs themselves. Address sanitizer turns slabs off as well.
bool SlabsOn() {
#if defined(__SANITIZE_ADDRESS__)
    return false;
#else
    return std::getenv("VELM_FORCE_NEW") == nullptr;
#endif
}

// A slab that cannot be had fails the allocation as the global operators would: null from the
// nothrow form, std::bad_alloc from the plain one; and nothing is kept that a later
// allocation would trip over.
TEST(SlabAllocation, SlabThatCannotBeHadFailsTheNew) {
    if (!SlabsOn()) {
        GTEST_SKIP() << "objects are allocated on their own";
    }
    failing_allocator::Begin(1);
    auto* node = new (std::nothrow) VELMDefaultVisualizationSceneGraphNode;
    EXPECT_TRUE(failing_allocator::Failed());
    failing_allocator::End();
    EXPECT_EQ(node, nullptr);

    failing_allocator::Begin(1);
    EXPECT_THROW(delete new VELMDefaultVisualizationMeshBody, std::bad_alloc);
    failing_allocator::End();

    VELMDefaultVisualizationSceneGraphNodeHandle after(new VELMDefaultVisualizationSceneGraphNode);
    EXPECT_TRUE(after->SetName("after").IsSuccess());
}

// A thousand nodes take a few slabs, not a thousand blocks; once the nodes are released their slabs
// are back on the heap, so the next node needs a slab of its own again.
TEST(SlabAllocation, NodesShareSlabsThatGoBackWithTheirLastNode) {
    if (!SlabsOn()) {
        GTEST_SKIP() << "objects are allocated on their own";
    }
    constexpr int kNodes = 1000;
    std::vector<VELMDefaultVisualizationSceneGraphNodeHandle> nodes;
    nodes.reserve(kNodes);
    failing_allocator::Begin(0);
    for (int i = 0; i < kNodes; ++i) {
        nodes.emplace_back(new VELMDefaultVisualizationSceneGraphNode);
    }
    const long forTheNodes = failing_allocator::Count();
    nodes.clear();
    VELMDefaultVisualizationSceneGraphNodeHandle next(new VELMDefaultVisualizationSceneGraphNode);
    const long forTheNext = failing_allocator::End() - forTheNodes;
    EXPECT_LE(forTheNodes, 8) << "a thousand nodes fill four slabs";
    EXPECT_EQ(forTheNext, 1) << "a slab was kept after its last node went";
}
} // namespace
