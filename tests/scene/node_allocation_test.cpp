// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>

#include "VELMVisualizationRep.h"

namespace {
using Node = VELMDefaultVisualizationSceneGraphNode;
using NodeHandle = VELMDefaultVisualizationSceneGraphNodeHandle;

bool AlignedTo(const void* object, std::uintptr_t alignment) {
    return reinterpret_cast<std::uintptr_t>(object) % alignment == 0;
}

// The default node and mesh body have new and delete of their own; every form a host may write
// still works: host classes of another size or alignment, nothrow and placement new, and the
// alignment of operator new for the classes themselves.
TEST(NodeAllocation, EveryFormOfNewAndDeleteWorks) {
    struct WithPayload : Node {
        char payload[1000];
    };
    struct alignas(64) OverAligned : Node {
        double value = 1.0;
    };
    for (int i = 0; i < 100; ++i) {
        auto* node = new Node;
        auto* body = new (std::nothrow) VELMDefaultVisualizationMeshBody;
        ASSERT_NE(body, nullptr);
        EXPECT_TRUE(AlignedTo(node, 16) && AlignedTo(body, 16));
        NodeHandle hold(node);
        EXPECT_TRUE(node->SetVisualizationMeshBody(body).IsSuccess());

        auto* wide = new WithPayload;
        std::memset(wide->payload, 0x5a, sizeof wide->payload);
        NodeHandle holdWide(wide);
        auto* aligned = new OverAligned;
        EXPECT_TRUE(AlignedTo(aligned, 64));
        NodeHandle holdAligned(aligned);
        EXPECT_TRUE(wide->AddChild(aligned).IsSuccess());
    }
    alignas(Node) unsigned char place[sizeof(Node)];
    Node* placed = new (place) Node;
    EXPECT_TRUE(placed->SetName("placed").IsSuccess());
    placed->~Node();
}
} // namespace
