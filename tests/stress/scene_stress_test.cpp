// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "VELMDocument.h"
#include "VELMRepType.h"
#include "VELMVisualizationRep.h"

namespace {
using Node = VELMDefaultVisualizationSceneGraphNode;
using NodeHandle = VELMDefaultVisualizationSceneGraphNodeHandle;

// A million nodes at native speed; under the address sanitizer every allocation costs many
// times more, so the sanitized build walks a tree of a tenth the size through the same steps.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kNodes = 100000;
#else
constexpr int kNodes = 1000000;
#endif
constexpr int kFanOut = 8;

// A fan-out-8 tree of default nodes, filled level by level, each leaf holding a PMI body of its
// own; the last leaf is named "PMI". Every node and body counts its destruction. PMI bodies are
// no geometry, so each scene query has to read the whole tree before it answers.
TEST(Stress, MillionNodeTreeCopiedQueriedAndReleased) {
    int destroyed = 0;
    std::vector<Node*> nodes;
    nodes.reserve(kNodes);
    NodeHandle root(new DestructionCounter<Node>(&destroyed));
    root->SetName("Root");
    nodes.push_back(root);
    for (std::size_t parent = 0; nodes.size() < static_cast<std::size_t>(kNodes); ++parent) {
        for (int i = 0; i < kFanOut && nodes.size() < static_cast<std::size_t>(kNodes); ++i) {
            Node* child = new DestructionCounter<Node>(&destroyed);
            ASSERT_EQ(nodes[parent]->AddChild(child), VELM_RESULT_SUCCESS);
            nodes.push_back(child);
        }
    }
    int leaves = 0;
    for (Node* node : nodes) {
        int children = 0;
        node->GetChildCount(children);
        if (children == 0) {
            ASSERT_EQ(node->SetVisualizationPMIBody(
                          new DestructionCounter<VELMDefaultVisualizationPMIBody>(&destroyed)),
                      VELM_RESULT_SUCCESS);
            ++leaves;
        }
    }
    nodes.back()->SetName("PMI");
    ASSERT_GT(leaves, kNodes / 2);

    {
        // The copy shares the root's children: each is held once more, nothing below them is.
        NodeHandle copy(new Node(*root));
        int copied = 0;
        copy->GetChildCount(copied);
        ASSERT_EQ(copied, kFanOut);
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const std::uint64_t expected = i == 0 ? 1 : (i <= kFanOut ? 2 : 1);
            ASSERT_EQ(nodes[i]->GetReferenceCount(), expected) << "node " << i;
        }

        VELMDocument document;
        VELMDefaultVisualizationExporter exporter(document);
        document.SetExportRep(VELMRepType("Visualization"), &exporter);
        ASSERT_EQ(exporter.SetSceneRoot(copy), VELM_RESULT_SUCCESS);
        EXPECT_TRUE(VELMVizUtils::HasNoBRepViz(&document));
        EXPECT_TRUE(VELMVizUtils::HasPmiVizButNoBRepViz(&document));

        // A point body on the last leaf is geometry found only at the far end of the walk.
        VELMDefaultVisualizationPointBody* points =
            new DestructionCounter<VELMDefaultVisualizationPointBody>(&destroyed);
        ASSERT_EQ(nodes.back()->SetVisualizationPointBody(points), VELM_RESULT_SUCCESS);
        EXPECT_FALSE(VELMVizUtils::HasNoBRepViz(&document));
        EXPECT_FALSE(VELMVizUtils::HasPmiVizButNoBRepViz(&document));
        document.SetExportRep(VELMRepType("Visualization"), nullptr);
    }
    EXPECT_EQ(destroyed, 0) << "the copy and the exporter let go of what they shared";
    for (std::size_t i = 1; i <= kFanOut; ++i) {
        EXPECT_EQ(nodes[i]->GetReferenceCount(), 1u);
    }
    EXPECT_EQ(root->GetReferenceCount(), 1u);

    root = NodeHandle();
    EXPECT_EQ(destroyed, kNodes + leaves + 1);
}

// Nodes and mesh bodies share slabs across threads: trees built on one thread are checked and
// released on another while the others go on building. A slot handed out twice, or a free
// list torn by two threads at once, shows as a node with another tree's name or children, or
// as a crash.
TEST(Stress, TreesBuiltOnOneThreadReleasedOnAnother) {
    constexpr int kThreads = 4;
    constexpr int kTrees = 40;
    constexpr int kChildren = 2000;
    std::mutex lock;
    std::deque<std::pair<NodeHandle, std::string>> handedOver;
    int failures = 0;
    auto work = [&](int thread) {
        for (int t = 0; t < kTrees; ++t) {
            const std::string name = std::to_string(thread) + "." + std::to_string(t);
            NodeHandle root(new Node);
            root->SetName(name.c_str());
            for (int c = 0; c < kChildren; ++c) {
                auto* leaf = new Node;
                leaf->SetName(name.c_str());
                leaf->SetVisualizationMeshBody(new VELMDefaultVisualizationMeshBody);
                root->AddChild(leaf);
            }
            std::pair<NodeHandle, std::string> other;
            {
                std::lock_guard<std::mutex> guard(lock);
                handedOver.emplace_back(root, name);
                if (handedOver.size() < 2) {
                    continue;
                }
                other = handedOver.front();
                handedOver.pop_front();
            }
            int count = 0;
            other.first->GetChildCount(count);
            int wrong = count == kChildren ? 0 : 1;
            for (int c = 0; c < count; ++c) {
                VELMVisualizationSceneGraphNode* child = nullptr;
                VELMVisualizationMeshBody* body = nullptr;
                VELMString childName;
                other.first->GetChildAt(c, child);
                child->GetName(childName);
                child->GetVisualizationMeshBody(body);
                wrong += !childName.equals(VELMString(other.second.c_str())) || !body;
            }
            other.first = NodeHandle();
            std::lock_guard<std::mutex> guard(lock);
            failures += wrong;
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back(work, i);
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures, 0);
}
} // namespace
